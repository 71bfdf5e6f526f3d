#pragma once
// The viewer of a module's log: the text held in the log's buffer, read-only, with an OK button.
// "Report" is part of the form but stays hidden. OK ends it with 1, Escape and the close box with 2.
#include <functional>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tvk::native {

class LOG_CReport;

class LogDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    LogDialog(const LOG_CReport& log, QWidget* owner);

    // Shows the log modally over owner; returns kOk or kCancel.
    static int run(const LOG_CReport& log, QWidget* owner);

    // Tests: the hook gets the shown dialog instead of a modal loop and answers it.
    using Hook = std::function<void(LogDialog&)>;
    static Hook setHook(Hook hook);

    QPlainTextEdit* textBox() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* reportButton() const { return m_report; }

private:
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_report;
};

} // namespace tvk::native
