#pragma once
// Runs tarvik-sim for a test fixture: starts it on a station file with a free TCP port and a link to
// its pseudo-terminal, reads the device path and port it prints, and sends it console commands.
#include <optional>
#include <vector>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tvk::test {

class SimProcess {
public:
    // stationFile relative to resources/files/stations of the source tree, or an absolute path.
    explicit SimProcess(const QString& stationFile, const QStringList& extraArgs = {});
    ~SimProcess();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString linkPath() const { return m_link; }
    QString serialDevice() const { return m_serial; }
    quint16 tcpPort() const { return m_tcpPort; }
    // The UDP port of its firmware peer; 0 when it has none.
    quint16 firmwarePort() const { return m_firmwarePort; }

    // Sends a console command and returns its answer line ("ok ..." or "error: ...").
    QString command(const QString& line);
    // A coupler table register or terminal channel register as the station holds it; -1 on error.
    int peek(int position, int table, int reg);
    // The requests the station's last stall held (those that came during it, by the station's own
    // clock), in the order it handled them when the stall ended; nullopt when it cannot tell.
    struct HeldRequest {
        QString text;   // as the station lists it
        bool write = false;
        int position = -1, table = -1, first = -1, count = 0;   // -1: not a register request
    };
    std::optional<std::vector<HeldRequest>> heldByLastStall();
    // Waits (the window's loop going on) until the station's stall is over by its own clock and its
    // transports have served what it held; false when it is not over within the time.
    bool waitForStallEnd(int timeoutMs = 10000);
    // Ends the station's process at once, as a station switched off.
    void kill();

private:
    QString readLine(int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_link;
    QString m_serial;
    quint16 m_tcpPort = 0;
    quint16 m_firmwarePort = 0;
    bool m_ok = false;
    QString m_error;
    QByteArray m_pending;
};

} // namespace tvk::test
