#pragma once
// The two small dialogs of the saved tree: a saved device's position (with its type shown) and a
// saved table's length (with its number shown). A drop-down with an edit field offers the usual
// values; OK is possible while the text is a value in range.
#include <functional>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tvk::offline::sync {

class PropertyDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Position, Length };

    // Position: value the device's position, shown the type; coupler when position is 0.
    // Length: value the table's length, shown the number; the device position picks the title.
    PropertyDialog(Kind kind, int language, int value, int shown, int devicePos, QWidget* owner);

    // The number a text gives: its decimal digits, blanks around them allowed; 0 (in no range) for
    // an empty text or one holding anything else.
    static int typedValue(const QString& text);
    static bool inRange(Kind kind, int value);

    int chosen() const { return m_chosen; }
    QComboBox* choice() const { return m_choice; }
    QPushButton* okButton() const { return m_ok; }

    // Runs the dialog; the chosen value, or nothing when cancelled. A hook answers in place of the
    // user (tests type into the field and click a button there).
    using Hook = std::function<void(PropertyDialog&)>;
    static Hook setHook(Hook hook);
    static std::optional<int> run(Kind kind, int language, int value, int shown, int devicePos, const QPoint& at,
                                  QWidget* owner);

private:
    void textChanged(const QString& text);

    Kind m_kind;
    int m_chosen = 0;
    QComboBox* m_choice;
    QLineEdit* m_shown;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace tvk::offline::sync
