#pragma once
// The rules behind the parameter page of a port: the tree of variables (all of them, or arranged
// by the menus of a user role), the rows of the list for the selected variable with their value
// texts (single values, integers in decimal or hexadecimal, scaled values with units), the checks
// of an edited value, and the transfers of a variable's values to and from the device.
#include <vector>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "interfaces/Language.h"

namespace tvk::iolink {

class CGxExtPP;

enum class ViewMode { AllObjects = 1, Observer = 2, Maintenance = 3, Specialist = 4 };

// One item of the tree: its text, the variable's position (-1 for a menu item) and its parent entry
// (-1 at the root). Menu references point at the entry that shows them by number (index + 1).
// An entry of the variable tree: a menu (its text, data -1) or a variable (data its position; its
// text is made when the entry is shown, ParameterModel::entryText).
struct TreeEntry {
    QString text;
    int data = -1;
    int parent = -1;
};

struct ListRow {
    int itemPos = 0;          // position of the data item in the variable's items
    QString number;           // running row number, "%02d"
    QString subindex;
    QString name;
    QString access;
    QString type;
    QString value;            // as shown
    bool button = false;      // a push button over the value sends buttonValue
    QString buttonCaption;
    const IOLINKMENUREF* ref = nullptr;   // the menu reference that produced the row
};

inline constexpr int kMaxListButtons = 100;
// The rows one list shows at most: a variable's items once for each reference of a menu that names
// it. A real menu shows a record's items a few times; menus of a broken file could ask for their
// product.
inline constexpr int kMaxListRows = 10000;

class ParameterModel {
public:
    explicit ParameterModel(IOLINKDEVICEDESCRIPTION& description) : m_d(description) {}

    ViewMode mode = ViewMode::AllObjects;
    bool hexView = false;
    bool scaledView = false;
    // The interface language (7 German): floats and scaled values are shown with its decimal
    // separator, as they are typed.
    int32_t languageId = 9;
    // Set by fillList when the menu asked for more than kMaxListRows rows: the list shows the first.
    bool rowsCut = false;

    std::vector<TreeEntry> buildTree();
    // The text an entry of the tree shows: a menu's name, or a variable's index and name.
    QString entryText(const TreeEntry& entry) const;
    // The menu of the current role that shows the tree entry (number = index + 1), or null.
    const IOLINKMENU* findShownMenu(int entryNumber) const;
    // Rows of the list for the variable at that position, shown by the tree entry; rewrites the
    // integer values of the model in the current notation.
    std::vector<ListRow> fillList(int variable, int entryNumber);

    IOLINKDEVICEDESCRIPTION& description() { return m_d; }

private:
    std::vector<IOLINKMENU>& roleMenus();
    const std::vector<IOLINKMENU>& roleMenus() const;
    void addMenu(IOLINKMENU& menu, int parent, const QHash<QString, size_t>& byId, std::vector<TreeEntry>& out);

    IOLINKDEVICEDESCRIPTION& m_d;
};

QString ScaledText(const QString& value, const QString& typeName, double gradient, double offset, const QString& unit);

// The result of an edit: the message of a refused value, and whether the edit ends without the
// host's copy being updated.
struct CommitResult {
    QString error;
    bool ended = false;
};
// Checks the text against the item's type and stores it as its value: a number as typed within the
// range of the item's type and bits, or nothing with a message that names the item and the range.
// An emptied cell is refused alike (only a string item takes the empty text). A decimal number may
// be typed with the decimal separator of the user's number settings (locale) or of the interface's
// language (languageId), as every decimal field of the program. In a scaled view the text is a
// scaled number (its unit may follow) read back unscaled by the reference's gradient and offset;
// the range is checked before the number is rounded to the item's integer.
// The refusal is in the interface's language (German unless languageId is English).
CommitResult commitValue(IOLINKDATAITEM& item, const QString& text, const IOLINKMENUREF* scaledBy = nullptr,
                         int32_t languageId = lang::English, const QLocale& locale = QLocale());

// The position of the item's first named value whose number the value text gives (read as typed:
// a text that is no number names none), or -1.
int singleValueIndex(const IOLINKDATAITEM& item, const QString& value);

// The value text of the item's named value at that position, read as singleValueIndex reads it: the
// 32 bits of an unsigned item's named value are a number from 0 to 2^32 - 1, never a negative one.
QString singleValueText(const IOLINKDATAITEM& item, size_t position);

// Transfers of the variable's values; each failure gives one line of the returned log. Rows are the
// list's rows (item position and access text) for item-by-item transfers. A whole-variable write
// reads the variable first when the rows do not show every item of it, and takes the device's
// values for those (refused, naming them, when they cannot be read); a value that cannot be sent as
// it stands (ValueCodec's unencodable()) is not sent, and the log says why.
// notRead, when given, receives the positions of the items a read did not reach (their values are
// the ones from before).
QStringList readVariable(CGxExtPP& master, int port, IOLINKVARIABLE& variable, const std::vector<ListRow>& rows,
                         std::vector<int>* notRead = nullptr);
QStringList writeVariable(CGxExtPP& master, int port, IOLINKVARIABLE& variable, const std::vector<ListRow>& rows);
// Sends the number of the value text as the item's bytes (nothing for a text that is no number of
// the item); an empty text on success.
QString sendButtonValue(CGxExtPP& master, int port, const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item,
                        const QString& value);
// Every value of the description becomes its default.
void setToDefault(IOLINKDEVICEDESCRIPTION& description);

} // namespace tvk::iolink
