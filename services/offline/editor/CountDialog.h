#pragma once
// The dialog that asks how many copies of a terminal to add: a label (the order number), the
// "&Multiple:" field with its spin button, OK and Cancel. The field keeps what was typed; OK takes
// a whole number within the bounds or refuses the text with a message that names the field, the
// text and the bounds, and the dialog stays open.
#include <optional>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tvk::forms {
class SpinButton;
}

namespace tvk::offline {

// The field's text as a count: a whole decimal number within lower..upper (blanks around it);
// nothing for any other text.
std::optional<int> countFromText(const QString& text, int lower, int upper);
// Why the text is no count within lower..upper, naming the field (English or German).
QString countRefusal(const QString& text, int lower, int upper, bool english);

class CountDialog : public QDialog {
    Q_OBJECT
public:
    CountDialog(int value, int upper, int lower, const QString& label, const QString& caption, QWidget* owner);

    int value() const { return m_value; }
    QLineEdit* field() const { return m_field; }

    void accept() override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    forms::SpinButton* m_spin;
    int m_value;
    int m_upper;
    int m_lower;
};

} // namespace tvk::offline
