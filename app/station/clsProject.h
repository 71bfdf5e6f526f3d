#pragma once
// The project's online state. Setting Online is the login and the logout: going online opens the
// port of the device object and proves the connection with test reads of the coupler before the
// project is declared online; going offline restores the coupler's write protection at the
// developer level and closes the port. Both raise ProjectStateChangeOnline, whose handler (the
// online handler) runs to its end before the setter returns.
#include <cstdint>
#include <QObject>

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

signals:
    void ProjectStateChange();   // never raised
    void ProjectStateChangeOnline(bool online);

private:
    clsProject() = default;
    void login();
    void logout();

    bool m_online = false;
    int32_t m_lastResult = 0;
};

} // namespace tvk::app
