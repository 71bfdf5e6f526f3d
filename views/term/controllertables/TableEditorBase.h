#pragma once
// The base of the controller table editors: one table of the controller (position 0) in a register
// image, listed entry by entry in ListView1, one entry at a time chosen in comboDeviceName and
// edited in the fields below it. Add stores the fields into the chosen entry, Remove clears its
// address, Clean all (after a question) clears the whole table; each writes the table back between
// the two write-protection requests, offers to reboot the controller and reads the table back.
//
// What the table says goes: the editor reads and writes the registers that the device description
// gives for the table, one register per call, and stops at the first register the controller
// refuses, naming it; the protection is set again on every path and the table is read back. While
// the table could not be read, nothing is written (the editor would overwrite the controller's
// entries with what it never saw). An entry that does not lie wholly within the table the
// description gives is never stored: the controller has no registers for it, so its row shows
// nothing but what was read and is greyed. Offline the commands change only the editor's image.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <QColor>
#include <QHash>
#include <QPoint>

#include "interfaces/DeviceObj.h"
#include "interfaces/Service.h"
#include "viewkit/LockedFocus.h"
#include "viewkit/ViewBase.h"
#include "views/term/controllertables/TableLayouts.h"
#include "interfaces/Discard.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk {
class TimedWait;
} // namespace tvk

namespace tvk::term::tables {

// The texts and the picture that tell the two editors apart.
struct EditorLook {
    const char* titleDe;     // lblDevices
    const char* titleEn;
    const char* listDe;      // frmZugriff
    const char* listEn;
    const char* column3De;   // third column of ListView1
    const char* column3En;
    const char* pictureText; // under the key of Picture1
    QColor keyColor;
};

class TableEditorBase : public ViewBase {
    Q_OBJECT
public:
    ~TableEditorBase() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // Shows the entry under the latest mouse press on the list.
    void SelectEntryInList();
    // "Clean all": asks, then clears the whole table on the controller.
    void DefaultSettings();

    const RegisterImage& image() const { return m_image; }
    const TableLayout& layout() const { return m_layout; }
    // The registers read and written from R0: the table's length in the device description.
    int32_t readCount() const { return m_readCount; }
    int chosenEntry() const { return m_chosen; }
    // The entries 1..n that lie within the table the description gives (all before it is known).
    int entriesInTable() const;
    // True while the editor waits for the controller after a reboot request.
    bool waiting() const { return m_wait != nullptr; }

protected:
    TableEditorBase(const TableLayout& layout, const EditorLook& look, QWidget* parent = nullptr);

    // Builds the common controls; returns frmSettings, on which the editor adds its own fields
    // below the address fields (from top 1200 twips on) within the given frame height.
    QGroupBox* buildForm(int settingsHeight);
    // Runs once the editor's controls stand: the list of the all-zero image, no device call.
    void UserControl_Initialize();

    // What each editor adds to the entry's fields; false when one of them is refused (the user
    // has been told): nothing is then stored or written.
    virtual bool readOwnFields(EntryFields& fields) = 0;
    // The third column of the list row of the entry shown.
    virtual void showOwnColumn(const QString& text) = 0;
    // Remove: the fields that become "0" besides the address.
    virtual void clearOwnFields() {}

    void setFieldText(const QString& name, const QString& text);
    QString fieldText(const QString& name) const;
    // The byte in a field, captioned by the label named captionLabel: a number from 0 to 255 as
    // typed. Otherwise the user is told that nothing was written, and nothing is returned; an
    // emptied field gets back what it showed.
    std::optional<int> takeByte(const QString& field, const QString& captionLabel);
    QString pick(const QString& german, const QString& english) const;

private:
    void InitLanguage(int32_t languageId);
    void ReadRegisters();
    TVK_NODISCARD bool WriteRegisters();
    void DataToView();
    // The fields into the chosen entry, and R0 recounted; false (nothing changed) when a field is refused.
    bool ViewToData();
    void refreshDisplay();
    void showRow(int row);
    // The entry of the list's row chosen (in the chooser, its fields shown), as a click chooses it.
    void chooseRow(QTreeWidgetItem* item);
    bool mayChange();
    // False (the user told) when the chooser names no entry.
    bool entryChosen();
    // False (the user told) when the chooser names an entry beyond the table.
    bool entryInTable();
    void commit();
    void readBack();
    void setBusy(bool busy, int percent = 0);
    void showState(const QString& problem);
    void tell(const QString& text);

    void cmdSave_Click();
    void cmdRemove_Click();
    void comboDeviceName_Click();

    bool eventFilter(QObject* watched, QEvent* event) override;

    const TableLayout& m_layout;
    EditorLook m_look;
    std::unique_ptr<IService> m_service;
    RegisterImage m_image{};
    int32_t m_readCount = 0;
    int32_t m_position = -1;
    int32_t m_languageId = 7;
    bool m_online = false;
    bool m_tableRead = false;
    int m_chosen = 0;
    QPoint m_pressPosition;
    QHash<QString, QString> m_shownFields;   // what each edit field last showed
    TimedWait* m_wait = nullptr;
    LockedFocus m_focus;

    QTreeWidget* m_list = nullptr;
    QComboBox* m_chooser = nullptr;
    QGroupBox* m_listFrame = nullptr;
    QGroupBox* m_settings = nullptr;
    QLabel* m_state = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace tvk::term::tables
