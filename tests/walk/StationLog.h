#pragma once
// The simulated station's request log as the walk over every view reads it (tarvik-sim --log FILE
// --log-values): the requests since a mark, the writes among them, and the writes the README lets a
// live view make as it closes.
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>

namespace tvk::test::walk {

class StationLog {
public:
    explicit StationLog(QString path) : m_path(std::move(path)) {}

    // Where the log ends now.
    qint64 mark() const;
    // The requests logged since a mark, without their time ("serial: write pos 4 channel 0 R33 count 1
    // -> ComErrNo values 605").
    QStringList since(qint64 mark) const;
    // The writes logged since a mark.
    QStringList writesSince(qint64 mark) const;
    // Waits until the log has not grown for quietMs and idle() holds then (the program's queues of
    // transfers are empty: a write queued behind a request the station has not answered yet comes
    // after any quiet spell), at most maxMs. False when the time was up first.
    bool settle(int quietMs, int maxMs, const std::function<bool()>& idle = {}) const;

    // A register read the station answered: where, from which register, how many.
    struct Read {
        int position = 0;
        int table = 0;   // the table, or a terminal's channel
        int first = 0;
        int count = 0;
    };
    // The register reads logged since a mark that the station answered.
    std::vector<Read> readsSince(qint64 mark) const;

    // A request that writes: registers, or a device-access service of the station (not the bytes of
    // a raw link, nor a service request of the command table that only reads, docs/devcom-protocol.md).
    static bool isWrite(const QString& request);
    // A write that leaves a register other than it was: one that writes back what the register
    // holds changes nothing, nor do the brackets around writes and reads (a terminal's code word,
    // page select and bus select, the coupler's command table).
    static bool changesData(const QString& request);
    // A write the README names for a live view that closes: the online-monitoring lease command
    // (taken, renewed or given back: table 99 R1..R2 = 1 and the lease, then R0 the command), and the
    // zeros the I/O channel view leaves in the output registers it watched (tables 110 and 112).
    static bool isLiveViewsClosingWrite(const QString& request, bool holdsLease, bool zerosOutputs);
    // The DALI master views' watchdog, which keeps the coupler's command-table lease alive while they
    // are open (table 99 R0..R2: the setting WatchdogCommandWord, 1 and the lease in milliseconds).
    static bool isWatchdogWrite(const QString& request);

private:
    QString m_path;
};

} // namespace tvk::test::walk
