// The scan benchmark: scans a station of the simulated station program through the serial
// transport, its answers delayed as on a line of the given baud rate, once with an empty
// description cache and once with every description cached, and prints per scan the device round
// trips, the wall time and its ratio to the link-time floor: the time the requests and answers of
// those round trips take on the line (11 bits a byte), which no scan over that line can beat. Where
// the time goes: "in calls" is the time spent inside the device object's calls (the line, the
// simulated station's turnaround and the wake-ups on either side), "own" the program's work between
// the calls (descriptions built and written, the station document). The last row, "bare line",
// sends the same round trips through a bare pseudo-terminal whose other end answers each request
// with as many bytes, timed as the simulated station times them: what it takes over the floor is
// what the kernel's hand-offs cost on this machine, with neither the program nor the simulated
// station on either side.
//
//   tarvik-scan-bench [--station FILE] [--baud RATE]      (defaults: stations/bench64.xml, 38400)
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/modDevice.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceObjForwarder.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/devcom/SerialFrame.h"
#include "platform/paths/AppPaths.h"
#include "platform/xml/Xml.h"

using namespace tvk;
using bench::fail;
using bench::out;

namespace {

// The round trips of the simulated station's request log, from a line on.
struct Trip {
    int request = 0;
    int answer = 0;
};

struct Traffic {
    int roundTrips = 0;
    qint64 bytes = 0;   // requests and answers together
    std::vector<Trip> trips;
};

Traffic trafficOf(const QString& logPath, int fromLine, int* lineCount)
{
    static const QRegularExpression request(
        QStringLiteral(R"(serial: (read|write) pos \d+ (?:table|channel) \d+ R\d+ count (\d+) -> (\w+))"));
    Traffic t;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return t;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    *lineCount = static_cast<int>(lines.size());
    const int frame = devcom::serial::kHeaderSize + 2;   // header and CRC
    for (const QString& line : lines.mid(fromLine)) {
        const QRegularExpressionMatch m = request.match(line);
        if (!m.hasMatch())
            continue;
        const bool read = m.captured(1) == QLatin1String("read");
        const int data = 2 * m.captured(2).toInt();
        const bool ok = m.captured(3) == QLatin1String("ComErrNo");
        ++t.roundTrips;
        const Trip trip{frame + (read ? 0 : data), frame + (read && ok ? data : 0)};
        t.bytes += trip.request + trip.answer;
        t.trips.push_back(trip);
    }
    return t;
}

// The device object of the scan, counting the time spent inside its register calls.
class TimedDevice : public devcom::DeviceObjForwarder {
public:
    using DeviceObjForwarder::DeviceObjForwarder;
    qint64 insideNs() const { return m_insideNs; }

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, int32_t* cells) override
    {
        return timed([&] { return DeviceObjForwarder::VbRegSyncReadReq(p, t, f, c, cells); });
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const int32_t* cells) override
    {
        return timed([&] { return DeviceObjForwarder::VbRegSyncWriteReq(p, t, f, c, cells); });
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, uint16_t* words) override
    {
        return timed([&] { return DeviceObjForwarder::RegSyncReadReq(p, t, f, c, words); });
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const uint16_t* words) override
    {
        return timed([&] { return DeviceObjForwarder::RegSyncWriteReq(p, t, f, c, words); });
    }

private:
    template <typename Call>
    int32_t timed(Call call)
    {
        QElapsedTimer timer;
        timer.start();
        const int32_t result = call();
        m_insideNs += timer.nsecsElapsed();
        return result;
    }

    qint64 m_insideNs = 0;
};

qint64 monotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Reads until `size` bytes came or the line is gone; false when it is.
bool readFull(int fd, int size)
{
    char buf[1024];
    int got = 0;
    while (got < size) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 2000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<int>(size - got, sizeof buf)));
        if (n > 0)
            got += static_cast<int>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

bool writeFull(int fd, int size)
{
    const std::vector<char> bytes(static_cast<size_t>(size), 0x55);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(size - done));
        if (n > 0)
            done += static_cast<int>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

// The round trips through a bare pseudo-terminal (see above); the wall time in ms, or -1.
double bareLineMs(const std::vector<Trip>& trips, int baud)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return -1;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        return -1;
    }
    for (const int fd : {master, slave}) {
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    const double byteUs = 11.0 * 1e6 / baud;
    std::atomic<bool> stationOk{true};
    std::thread station([&] {
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        for (const Trip& trip : trips) {
            if (!readFull(master, trip.request)) {
                stationOk = false;
                return;
            }
            // As the simulated station: the request is through one line time after it was seen,
            // the answer one line time after that.
            const qint64 due = monotonicUs() + static_cast<qint64>((trip.request + trip.answer) * byteUs);
            const timespec at{static_cast<time_t>(due / 1000000), static_cast<long>(due % 1000000) * 1000};
            while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
            }
            if (trip.answer > 0 && !writeFull(master, trip.answer)) {
                stationOk = false;
                return;
            }
        }
    });
    QElapsedTimer wall;
    wall.start();
    bool ok = true;
    for (const Trip& trip : trips) {
        ok = writeFull(slave, trip.request) && (trip.answer == 0 || readFull(slave, trip.answer));
        if (!ok)
            break;
    }
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    if (!ok)
        ::close(master);   // ends the station's wait
    station.join();
    ::close(slave);
    if (ok)
        ::close(master);
    return ok && stationOk ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scans a station of tarvik-sim through the serial transport and "
                                                    "compares the wall time with the link-time floor."));
    parser.addHelpOption();
    const QCommandLineOption stationOpt(QStringLiteral("station"), QStringLiteral("The station file."),
                                        QStringLiteral("file"),
                                        paths::programFolder() + QStringLiteral("/stations/bench64.xml"));
    const QCommandLineOption baudOpt(QStringLiteral("baud"), QStringLiteral("The line's baud rate."),
                                     QStringLiteral("rate"), QStringLiteral("38400"));
    parser.addOptions({stationOpt, baudOpt});
    parser.process(app);
    bool ok = false;
    const int baud = parser.value(baudOpt).toInt(&ok);
    if (!ok || baud <= 0)
        return fail(QStringLiteral("--baud needs a positive baud rate"));
    const QString stationFile = parser.value(stationOpt);

    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString link = dir.filePath(QStringLiteral("station"));
    const QString log = dir.filePath(QStringLiteral("requests.log"));

    // The simulated station, its answers delayed as on the line.
    QProcess sim;
    QString simError;
    const QStringList simArguments{QStringLiteral("--station"), stationFile, QStringLiteral("--link"), link,
                                   QStringLiteral("--no-tcp"), QStringLiteral("--baud"), QString::number(baud),
                                   QStringLiteral("--log"), log};
    if (!bench::startSim(sim, simArguments, &simError))
        return fail(simError);

    // The program's scan with its own catalogues, a fresh description cache and output folder.
    station::StationContext ctx;
    ctx.programFolder = paths::programFolder();
    ctx.resourceFolder = ctx.programFolder;
    ctx.deviceCacheFolder = dir.filePath(QStringLiteral("cache"));
    ctx.writableFolder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(ctx.writableFolder);
    station::TerminalResource catalogue(ctx.programFolder);
    ctx.terminalResource = &catalogue;
    station::RefList refList;
    refList.fLoadRefList(ctx.programFolder + QStringLiteral("/RefList.xml"));
    ctx.refList = &refList;

    qputenv("TARVIK_SERIAL_DEVICE_1", link.toLocal8Bit());
    devcom::SerialDeviceObj device;
    ISerialLinkParams* params = device.serialParams();
    params->setPort(1);
    params->setBaud(baud);
    params->setTimeout(500);
    params->setIdentWord(family::kIdentWord);
    if (device.PortOpen() == 0)
        return fail(QStringLiteral("cannot open the simulated station's line ") + link);

    out() << "Scan of " << QFileInfo(stationFile).fileName() << " through the serial transport, answers delayed as at "
          << baud << " baud (11 bits a byte)\n";
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                 .arg(QStringLiteral("scan"), -12)
                 .arg(QStringLiteral("devices"), 8)
                 .arg(QStringLiteral("round trips"), 12)
                 .arg(QStringLiteral("wall time"), 10)
                 .arg(QStringLiteral("floor"), 10)
                 .arg(QStringLiteral("wall/floor"), 11)
                 .arg(QStringLiteral("in calls"), 10)
                 .arg(QStringLiteral("own"), 8);
    int logLines = 0;
    trafficOf(log, 0, &logLines);
    int result = 0;
    std::vector<Trip> trips;
    for (const QString& scan : {QStringLiteral("cold cache"), QStringLiteral("warm cache")}) {
        xml::Node station;
        TimedDevice timed(&device);
        QElapsedTimer wall;
        wall.start();
        station::ModDevice(ctx).fScanStation(&timed, station);
        const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        const double insideMs = static_cast<double>(timed.insideNs()) / 1e6;
        const int from = logLines;
        const Traffic t = trafficOf(log, from, &logLines);
        const double floorMs = static_cast<double>(t.bytes) * 11.0 * 1000.0 / baud;
        if (trips.empty())
            trips = t.trips;
        const int devices = station ? static_cast<int>(station.selectNodes(QStringLiteral("Devices/Device")).size()) : 0;
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                     .arg(scan, -12)
                     .arg(devices, 8)
                     .arg(t.roundTrips, 12)
                     .arg(QStringLiteral("%1 ms").arg(wallMs, 0, 'f', 0), 10)
                     .arg(QStringLiteral("%1 ms").arg(floorMs, 0, 'f', 0), 10)
                     .arg(floorMs > 0 ? wallMs / floorMs : 0.0, 11, 'f', 2)
                     .arg(QStringLiteral("%1 ms").arg(insideMs, 0, 'f', 0), 10)
                     .arg(QStringLiteral("%1 ms").arg(wallMs - insideMs, 0, 'f', 0), 8);
        if (ctx.storage.linkFailures.any()) {
            out() << "  the link lost " << ctx.storage.linkFailures.count << " requests: the figures do not count\n";
            result = 1;
        }
    }
    ignoreResult(device.PortClose(), "closing the bench's line; the figures are taken");
    // The cold scan's round trips once more through a bare pseudo-terminal.
    qint64 bareBytes = 0;
    for (const Trip& trip : trips)
        bareBytes += trip.request + trip.answer;
    const double bareFloorMs = static_cast<double>(bareBytes) * 11.0 * 1000.0 / baud;
    const double bareMs = bareLineMs(trips, baud);
    if (bareMs < 0) {
        out() << "bare line: the pseudo-terminal failed\n";
        result = 1;
    } else {
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                     .arg(QStringLiteral("bare line"), -12)
                     .arg(QString(), 8)
                     .arg(static_cast<int>(trips.size()), 12)
                     .arg(QStringLiteral("%1 ms").arg(bareMs, 0, 'f', 0), 10)
                     .arg(QStringLiteral("%1 ms").arg(bareFloorMs, 0, 'f', 0), 10)
                     .arg(bareFloorMs > 0 ? bareMs / bareFloorMs : 0.0, 11, 'f', 2);
    }
    out().flush();
    bench::stopSim(sim);
    return result;
}
