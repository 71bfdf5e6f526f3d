#pragma once
// The dialog that asks how many copies of a terminal to add: a label (the order number), the
// "&Multiple:" field with its spin button, OK and Cancel. The field's number is kept within the
// bounds when it loses the focus and on OK.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tvk::forms {
class SpinButton;
}

namespace tvk::offline {

// The field's text as a count: a decimal number kept within lower..upper; other text counts as 0.
int countFromText(const QString& text, int lower, int upper);

class CountDialog : public QDialog {
    Q_OBJECT
public:
    CountDialog(int value, int upper, int lower, const QString& label, const QString& caption, QWidget* owner);

    int value() const { return m_value; }
    QLineEdit* field() const { return m_field; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void correct();

    QLabel* m_label;
    QLineEdit* m_field;
    forms::SpinButton* m_spin;
    int m_value;
    int m_upper;
    int m_lower;
};

} // namespace tvk::offline
