#pragma once
// The progress window of a flow: the log, a progress bar and a Close button that the flow enables
// when it has ended. While it is open the rest of the program takes no input; the flow pumps the
// event queue between steps so that the window paints and its button works.
#include <functional>
#include <QWidget>

#include "services/offline/tablesync/SyncFlows.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tvk::offline::sync {

class ProgressWindow : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    ProgressWindow(QWidget* owner, int language);
    ~ProgressWindow() override;

    void open(const QString& title, int steps) override;
    void log(const QString& text) override;
    void step(int n) override;
    void pump() override;
    void waitForClose() override;
    void linger(int milliseconds) override;
    void close() override;

    QPlainTextEdit* logView() const { return m_log; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* closeButton() const { return m_close; }
    // The whole log as shown.
    QString logText() const { return m_text; }

    // Called when a flow waits for the Close button (tests press it here).
    using WaitHook = std::function<void(ProgressWindow&)>;
    static WaitHook setWaitHook(WaitHook hook);

private:
    QWidget* m_owner;
    QPlainTextEdit* m_log;
    QProgressBar* m_bar;
    QPushButton* m_close;
    QString m_text;
    bool m_closed = false;
};

} // namespace tvk::offline::sync
