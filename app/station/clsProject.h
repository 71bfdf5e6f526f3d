#pragma once
// The project's online state. Setting Online is the login and the logout: going online opens the
// port of the device object and proves the connection with test reads of the coupler before the
// project is declared online; going offline restores the coupler's write protection at the
// developer level and closes the port. Both raise ProjectStateChangeOnline, whose handler (the
// online handler) runs to its end before the setter returns.
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <QObject>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::app {

class clsProject : public QObject {
    Q_OBJECT
public:
    static constexpr int kTestReadTries = 4;

    // The program's instance, created on first use.
    static clsProject& instance();
    static void release();

    bool Online() const { return m_online; }
    // Login (true) or logout (false) through globals().gobjDevCom and gobjService. Writing the
    // state it already holds does nothing. A login whose port cannot be opened (the device object
    // is missing or fails the call) stays offline and says so in the report box; one whose four
    // test reads all fail stays offline with the port closed again.
    void setOnline(bool online);
    // The link went away while the login's handler ran: the project is offline again and its port
    // closed, without a request to the station and without raising ProjectStateChangeOnline.
    void abandonLogin();

    // The result code of the last device or service call of setOnline.
    int32_t lastResult() const { return m_lastResult; }

    // Closes the port of the device object (the log-out's and the program's end). What the live
    // views queued for the station as they closed (their zeros, the lease given back) goes out
    // first: while any of it waits, the port is closed on a thread of its own and the window goes on
    // answering. When zeros or a give-back got no answer, the report box says so.
    void closePort(const DevComPtr& device);
    // Whether a port is still being closed on its own thread.
    bool portClosing() const { return m_closer.joinable(); }
    // Waits for the port being closed: blocking (the program's end), or with the window's events
    // running (a login that follows a log-out at once).
    void waitForPortClosed();
    void waitForPortClosedAnswering();
    // The report box lines of a close whose leaving transfers were not all answered (none when all were).
    static QStringList leavingReport(bool german, const devcom::LeavingOutcome& outcome);
    // Where those lines go when the report box is gone (the program's end): besides the standard
    // error, to the sink (the note that stands while the port closes; false when it is gone) or,
    // without one, to a box.
    using LeavingSink = std::function<bool(const QStringList& lines)>;
    void setLeavingSink(LeavingSink sink) { m_leavingSink = std::move(sink); }

signals:
    void ProjectStateChange();   // never raised
    void ProjectStateChangeOnline(bool online);

signals:
    // A port closed on its own thread is closed (its report written).
    void portClosed();

public:
    ~clsProject() override;

private:
    clsProject();
    // While the program stays online, what a closing view left and the station did not answer is
    // told as it ends (the leaving transfers' listener calls it on the window's thread).
    void tellLeavingWhileOnline();
    void login();
    void logout();
    // The port closed on its own thread: its result and report (on the window's thread).
    void finishClose();
    void report(const devcom::LeavingOutcome& outcome);

    bool m_online = false;
    bool m_loggingIn = false;
    int32_t m_lastResult = 0;
    std::thread m_closer;
    DevComPtr m_closing;
    std::mutex m_closeMutex;
    bool m_closeEnded = false;
    int32_t m_closeResult = 0;
    devcom::LeavingOutcome m_closeOutcome;
    LeavingSink m_leavingSink;
};

} // namespace tvk::app
