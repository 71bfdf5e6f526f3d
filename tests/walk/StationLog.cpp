#include "StationLog.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "interfaces/DeviceFamily.h"

namespace tvk::test::walk {

namespace {

// The command register's codes of the lease: the live views' lease, the stepper page's (the
// setting's default), and 0 with which the stepper page gives its lease back.
constexpr int kStepperLeaseCommand = 13;

// "serial: write pos 0 table 110 R0 count 2 -> ComErrNo values 0 0 was 1 0": the position, the table
// or channel, the first register, the values and what the registers held before, of a register
// write on the serial line.
const QRegularExpression kRegisterWrite(QStringLiteral(
    R"(^\w+: (?:telegram )?write pos (\d+) (?:table|channel) (\d+) R(\d+) count \d+ -> \w+(?: \[fault \w+\])? values ([\d ]+) was ([\d ?]+)$)"));

QList<int> numbers(const QString& text)
{
    QList<int> out;
    for (const QString& n : text.split(u' ', Qt::SkipEmptyParts))
        out << n.toInt();
    return out;
}

} // namespace

qint64 StationLog::mark() const
{
    return QFileInfo(m_path).size();
}

QStringList StationLog::since(qint64 mark) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // "12:34:56.789 serial: ...": the time left out.
        const qsizetype space = line.indexOf(u' ');
        out << (space > 0 ? line.mid(space + 1) : line);
    }
    return out;
}

QStringList StationLog::writesSince(qint64 mark) const
{
    QStringList out;
    for (const QString& request : since(mark)) {
        if (isWrite(request))
            out << request;
    }
    return out;
}

bool StationLog::settle(int quietMs, int maxMs, const std::function<bool()>& idle) const
{
    QElapsedTimer all;
    all.start();
    qint64 size = mark();
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        if (quiet.elapsed() >= quietMs && (!idle || idle()))
            return true;
        if (all.elapsed() >= maxMs)
            return false;
        QTest::qWait(10);
        const qint64 now = mark();
        if (now != size) {
            size = now;
            quiet.restart();
        }
    }
}

std::vector<StationLog::Read> StationLog::readsSince(qint64 mark) const
{
    // "serial: read pos 2 channel 0 R32 count 16 -> ComErrNo", "serial: telegram read pos 0 table 110 R0 ..."
    static const QRegularExpression read(
        QStringLiteral(R"(^\w+: (?:telegram )?read pos (\d+) (?:table|channel) (\d+) R(\d+) count (\d+) -> ComErrNo$)"));
    std::vector<Read> out;
    for (const QString& request : since(mark)) {
        const QRegularExpressionMatch m = read.match(request);
        if (m.hasMatch())
            out.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return out;
}

bool StationLog::isWrite(const QString& request)
{
    static const QRegularExpression write(QStringLiteral(R"(^\w+: (?:telegram )?(?:read)?write )"));
    if (!write.match(request).hasMatch())
        return false;
    // The bytes of a raw link carry a protocol of their own, not the station's registers.
    if (request.contains(QStringLiteral(" group 0x5101 ")))
        return false;
    // A service request of the command table that only reads (the checksum, the station id, the
    // state of the cycle-time measurement, the Ethernet block, the address switches).
    const QRegularExpressionMatch m = kRegisterWrite.match(request);
    if (m.hasMatch() && m.captured(1).toInt() == 0 && m.captured(2).toInt() == family::kCommandTable
        && m.captured(3).toInt() == 0) {
        const QList<int> values = numbers(m.captured(4));
        static const QList<int> kReadingCommands = {5, 7, 8, 10, 11, 12};
        if (values.size() == 4 && kReadingCommands.contains(values[0]))
            return false;
    }
    return true;
}

bool StationLog::changesData(const QString& request)
{
    if (!isWrite(request))
        return false;
    const QRegularExpressionMatch m = kRegisterWrite.match(request);
    if (!m.hasMatch())
        return true;   // a write of another kind: no telling what it leaves
    const int position = m.captured(1).toInt();
    const int table = m.captured(2).toInt();
    const int first = m.captured(3).toInt();
    // The brackets around a write or a read: a terminal's code word, page select and bus select
    // (which side's firmware R9 shows), the coupler's commands.
    if (position == 0 && table == family::kCommandTable)
        return false;
    const QList<int> values = numbers(m.captured(4));
    const QStringList before = m.captured(5).split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int reg = first + static_cast<int>(i);
        if (position > 0 && (reg == family::kRegCodeWord || reg == family::kRegPageSelect || reg == family::kRegBusSelect))
            continue;
        if (before.value(i) != QString::number(values[i]))
            return true;
    }
    return false;
}

bool StationLog::isLiveViewsClosingWrite(const QString& request, bool holdsLease, bool zerosOutputs)
{
    const QRegularExpressionMatch m = kRegisterWrite.match(request);
    if (!m.hasMatch() || m.captured(1).toInt() != 0)
        return false;
    const int table = m.captured(2).toInt();
    const int first = m.captured(3).toInt();
    const QList<int> values = numbers(m.captured(4));
    if (holdsLease && table == family::kCommandTable) {
        const auto leaseCommand = [](int v) {
            return v == family::kCmdMonitorLease || v == kStepperLeaseCommand || v == 0;
        };
        if (first == 1 && values.size() == 2)
            return values[0] == 1 || (values[0] == 0 && values[1] == 0);
        if (first == 0 && values.size() == 1)
            return leaseCommand(values[0]);
        if (first == 0 && values.size() == 3)
            return leaseCommand(values[0]) && (values[1] == 1 || (values[1] == 0 && values[2] == 0));
        return false;
    }
    if (zerosOutputs && (table == 110 || table == 112))
        return std::all_of(values.begin(), values.end(), [](int v) { return v == 0; });
    return false;
}

bool StationLog::isWatchdogWrite(const QString& request)
{
    // The setting's default: the walk's program keeps it.
    constexpr int kWatchdogCommandWord = 0x0100;
    const QRegularExpressionMatch m = kRegisterWrite.match(request);
    if (!m.hasMatch() || m.captured(1).toInt() != 0 || m.captured(2).toInt() != family::kCommandTable
        || m.captured(3).toInt() != 0)
        return false;
    const QList<int> values = numbers(m.captured(4));
    return values.size() == 3 && values[0] == kWatchdogCommandWord && values[1] == 1;
}

} // namespace tvk::test::walk
