// The firmware download benchmark: downloads an image of 512 KiB (by default) into the simulated
// station, once through the serial path (the update path, the station's answers delayed as on a
// line of 115200 baud) and once over UDP (the simulated coupler's replies delayed as on a 10 Mbit/s
// link), and prints per path the bytes, the wall time of the download and its ratio to the link's
// floor: the time the download's bytes take on that link (serial: 11 bits a byte, sector headers,
// data and answers; UDP: every datagram and its reply with 28 bytes of headers), which no download
// over that link can beat. The UDP line also shows the whole call with the protocol's fixed pause.
//
//   tarvik-firmware-bench [--kib N] [--baud RATE] [--udp-rate BITS] [--only serial|udp]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "interfaces/DeviceFamily.h"
#include "BenchSupport.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/paths/AppPaths.h"
#include "services/firmware/service/FirmwareService.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/SimFirmwarePeer.h"
#include "sim/lib/Station.h"

using namespace tvk;
using bench::fail;
using bench::out;

namespace {

// Builds a synthetic hex image and a station file in a temporary folder, then times one firmware
// update of that image per path and prints each time beside a computed minimum. Both paths go
// through the same service call. The serial one talks to a separate simulator process, while the
// UDP one keeps station, peer and device in this process. In each, watch is connected and the
// clock started before the call, so that the service's start signal can mark where the download
// begins. The byte counts rest on the sector total that signal carries, and the first failure ends
// the run.
QByteArray record(int type, uint16_t address, const QByteArray& data)
{
    QByteArray b;
    // The length takes a single byte, so data may hold at most 255 bytes; the callers pass 2 or
    // 32.
    b.append(static_cast<char>(data.size())).append(static_cast<char>(address >> 8));
    b.append(static_cast<char>(address & 0xFF)).append(static_cast<char>(type)).append(data);
    unsigned sum = 0;
    for (char c : b)
        sum += static_cast<uint8_t>(c);
    // The checksum makes all bytes of the record add up to 0 modulo 256. For type 4, address 0 and
    // data 00 02 the sum is 2 + 4 + 2 = 8, which gives F8 and the line :020000040002F8. The outer
    // mask turns 0x100 into 0 when the sum's low byte is already 0.
    b.append(static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF));
    return ":" + b.toHex().toUpper() + "\n";
}

// Flash type 5 (1 MiB, 128-byte sectors, erasing family): kib KiB of data from 0x20000 on, the
// descriptor in the last segment the data reaches.
QByteArray benchImage(int kib)
{
    const uint32_t start = 0x20000;
    const uint32_t end = start + static_cast<uint32_t>(kib) * 1024;
    QByteArray image(static_cast<qsizetype>(end - start), 0);
    // The product alone repeats after 256 bytes, so the shifted term adds one for every 512 bytes
    // to make later blocks differ: byte 0 is 0, while byte 512 is (6656 + 1) & 0xFF = 1.
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 13 + (i >> 9)) & 0xFF);
    const uint32_t descriptor = ((end - 1) & 0xFF0000u) + 0xFF00;
    // Addresses are absolute flash addresses; subtracting start turns them into offsets in the
    // image. The bytes overwrite the pattern, so this must come before the records are cut from
    // it.
    auto put = [&](uint32_t at, std::initializer_list<uint8_t> bytes) {
        int k = 0;
        for (uint8_t b : bytes)
            image[static_cast<qsizetype>(at - start) + k++] = static_cast<char>(b);
    };
    put(descriptor, {0, 0, 0x34, 0x12});
    put(descriptor + 120, {5, 0, 0xFA, 0xFF});
    QByteArray hex;
    // No address has segment -1, so the first pass of the loop writes an address record before any
    // data.
    int segment = -1;
    for (uint32_t a = start; a < end; a += 32) {
        // A data record carries only the low 16 bits of its address, so the upper half goes ahead
        // in a type 4 record whenever it changes. Address 0x20000 gives segment 2, and 512 KiB
        // from there need eight such records, for segments 2 to 9. As 32 divides 64 KiB, no data
        // record crosses a segment border.
        if (static_cast<int>(a >> 16) != segment) {
            segment = static_cast<int>(a >> 16);
            hex += record(4, 0, QByteArray(1, 0) + QByteArray(1, static_cast<char>(segment)));
        }
        hex += record(0, static_cast<uint16_t>(a & 0xFFFF), image.mid(a - start, 32));
    }
    return hex + ":00000001FF\n";
}

// A start of -1 means that the download never began, which main treats as a failure even if the
// call reports success.
struct Timing {
    QElapsedTimer wall;
    qint64 downloadStartNs = -1;
    int sectors = 0;
};

// The lambda keeps a reference to t, so t must live for as long as the service can emit the
// signal. The wall clock must be running by then, as the start is read from it.
void watch(firmware::FirmwareService& service, Timing& t)
{
    QObject::connect(&service, &firmware::FirmwareService::OnDownloadStart, [&t](int total) {
        t.downloadStartNs = t.wall.nsecsElapsed();
        t.sectors = total;
    });
}

// A negative field width aligns the path to the left, the positive ones align the figures to the
// right, matching the heading main prints. A floor of 0 prints a ratio of 0 instead of dividing by
// it.
void line(const QString& path, qint64 bytes, double wallMs, double floorMs, const QString& note = {})
{
    out() << QStringLiteral("%1 %2 %3 %4 %5%6\n")
                 .arg(path, -22)
                 .arg(bytes, 10)
                 .arg(QStringLiteral("%1 ms").arg(wallMs, 0, 'f', 0), 11)
                 .arg(QStringLiteral("%1 ms").arg(floorMs, 0, 'f', 0), 11)
                 .arg(floorMs > 0 ? wallMs / floorMs : 0.0, 11, 'f', 3)
                 .arg(note);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Downloads a firmware image into the simulated station over the "
                                                    "serial path and UDP and compares the wall time with the floor."));
    parser.addHelpOption();
    const QCommandLineOption kibOpt(QStringLiteral("kib"), QStringLiteral("Image size in KiB (1..800)."),
                                    QStringLiteral("n"), QStringLiteral("512"));
    const QCommandLineOption baudOpt(QStringLiteral("baud"), QStringLiteral("The serial line's baud rate."),
                                     QStringLiteral("rate"), QStringLiteral("115200"));
    const QCommandLineOption rateOpt(QStringLiteral("udp-rate"), QStringLiteral("The Ethernet link, bits per second."),
                                     QStringLiteral("bits"), QStringLiteral("10000000"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("Run one path: serial or udp."),
                                     QStringLiteral("path"));
    parser.addOptions({kibOpt, baudOpt, rateOpt, onlyOpt});
    parser.process(app);
    bool ok1 = false, ok2 = false, ok3 = false;
    const int kib = parser.value(kibOpt).toInt(&ok1);
    const int baud = parser.value(baudOpt).toInt(&ok2);
    const qint64 rate = parser.value(rateOpt).toLongLong(&ok3);
    // Baud and rate are divisors in the floors below, so zero must not get past this check.
    if (!ok1 || kib < 1 || kib > 800 || !ok2 || baud <= 0 || !ok3 || rate <= 0)
        return fail(QStringLiteral("--kib 1..800, --baud and --udp-rate need positive numbers"));
    const QString only = parser.value(onlyOpt);

    // Declared ahead of everything that uses it, so the folder with image, station file, line link
    // and logs is removed last.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString imagePath = dir.filePath(QStringLiteral("bench.hex"));
    {
        // The inner scope closes the file, which flushes it, before the service opens the image by
        // its path.
        QFile f(imagePath);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the image"));
        f.write(benchImage(kib));
    }
    const QString stationPath = dir.filePath(QStringLiteral("station.xml"));
    {
        QFile f(stationPath);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the station file"));
        // Both paths load this file, so they get the same flash type, the one benchImage builds
        // for, and the same EraseMs. Neither floor has a term for erasing.
        f.write("<Station name=\"firmware bench\"><Coupler type=\"3880\" class=\"0x0001\" firmware=\"0xB500\">"
                "<Option name=\"FlashType\" value=\"5\"/><Option name=\"EraseMs\" value=\"100\"/>"
                "</Coupler></Station>\n");
    }
    // Serves the heading only, 4096 for 512 KiB; the rows count the sectors the service reported.
    const qint64 sectors = static_cast<qint64>(kib) * 1024 / 128;
    out() << "Firmware download of " << kib << " KiB (" << sectors << " sectors of 128 bytes, flash type 5)\n";
    out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(QStringLiteral("path"), -22)
                 .arg(QStringLiteral("bytes"), 10)
                 .arg(QStringLiteral("wall time"), 11)
                 .arg(QStringLiteral("floor"), 11)
                 .arg(QStringLiteral("wall/floor"), 11);
    int result = 0;

    if (only.isEmpty() || only == QLatin1String("serial")) {
        const QString link = dir.filePath(QStringLiteral("line"));
        QProcess sim;
        QString simError;
        const QStringList simArguments{QStringLiteral("--station"), stationPath, QStringLiteral("--link"), link,
                                       QStringLiteral("--no-tcp"), QStringLiteral("--baud"), QString::number(baud),
                                       QStringLiteral("--firmware-port"), QStringLiteral("0")};
        if (!bench::startSim(sim, simArguments, &simError))
            return fail(simError);
        // Points serial device 1 at the simulator's link, matching the port number set below, and
        // has to be in place before the port is opened.
        qputenv("TARVIK_SERIAL_DEVICE_1", link.toLocal8Bit());
        devcom::SerialDeviceObj device;
        device.params().setPort(1);
        device.params().setBaud(baud);
        device.params().setTimeout(500);
        if (device.PortOpen() == 0)
            return fail(QStringLiteral("cannot open the simulated station's line ") + link);
        firmware::FirmwareService service;
        service.setLogFolder(dir.path());
        Timing t;
        watch(service, t);
        t.wall.start();
        // Starts as a failure, so a call that returns without setting it is not taken for a
        // finished download.
        int32_t ret = -1;
        const int32_t hr = service.SrvFirmwareUpdate(&device, imagePath, 0, 0, -1, 0, &ret);
        // Taken before the port is closed and the simulator stopped, so neither adds to the
        // measured time.
        const qint64 endNs = t.wall.nsecsElapsed();
        ignoreResult(device.PortClose(), "closing the bench's line; the figures are taken");
        bench::stopSim(sim);
        // Checked only after the clean-up, so a failed download also leaves the port closed and
        // the simulator stopped.
        if (hr < 0 || ret != 0 || t.downloadStartNs < 0)
            return fail(QStringLiteral("the serial download ended with %1 (call %2)").arg(ret).arg(hr));
        // Each sector: prefix and three address bytes, the data, the two answer bytes; then the end.
        const qint64 bytes = static_cast<qint64>(t.sectors) * (4 + 128 + 2) + 4;
        // With 4096 sectors the line carries 4096 * 134 + 4 = 548868 bytes, which at 11 bits each
        // and 115200 baud take about 52409 ms.
        const double floorMs = static_cast<double>(bytes) * 11.0 * 1000.0 / baud;
        line(QStringLiteral("serial %1 baud").arg(baud), bytes, (endNs - t.downloadStartNs) / 1e6, floorMs);
    }

    if (only.isEmpty() || only == QLatin1String("udp")) {
        QString error;
        std::unique_ptr<sim::Station> station = sim::Station::loadFile(stationPath, &error);
        if (!station)
            return fail(error);
        // Device and peer work on this one station. Both are declared after it and so are
        // destroyed before it.
        std::shared_ptr<sim::Station> shared(std::move(station));
        sim::SimFirmwarePeer peer(sim::stationFlash(*shared));
        peer.setLinkRate(rate);
        if (!peer.start(0, &error))
            return fail(error);
        sim::SimDeviceObj device(shared, sim::SimDeviceObj::LinkKind::Nelm);
        device.nelmParams()->setNetId(QStringLiteral("127.0.0.1.1.1"));
        firmware::FirmwareService service;
        service.setLogFolder(dir.path());
        // The peer was started with port 0, so its actual port is known only after start and is
        // passed on here.
        service.setUdpPort(peer.port());
        Timing t;
        watch(service, t);
        t.wall.start();
        int32_t ret = -1;
        const int32_t hr = service.SrvFirmwareUpdate(&device, imagePath, 0, 0, -1, 0, &ret);
        const qint64 endNs = t.wall.nsecsElapsed();
        if (hr < 0 || ret != 0 || t.downloadStartNs < 0)
            return fail(QStringLiteral("the UDP download ended with %1 (call %2)").arg(ret).arg(hr));
        const int frames = peer.downloadFrames();
        const qint64 data = static_cast<qint64>(t.sectors) * 128;
        // Every datagram (14-byte header, data) and its 8-byte reply, each with 28 bytes of headers.
        const qint64 bytes = data + static_cast<qint64>(frames) * (14 + 28 + 8 + 28);
        // Headers and replies add 78 bytes per datagram. If 512 KiB went out in 1000 datagrams,
        // that would be 524288 + 78000 = 602288 bytes, or about 482 ms at 10 Mbit/s.
        const double floorMs = static_cast<double>(bytes) * 8.0 * 1000.0 / static_cast<double>(rate);
        line(QStringLiteral("udp %1 Mbit/s").arg(static_cast<double>(rate) / 1e6), bytes,
             (endNs - t.downloadStartNs) / 1e6, floorMs, QStringLiteral("  (%1 datagrams)").arg(frames));
        // The whole call waits 5 s after the start by the protocol.
        line(QStringLiteral("udp whole call"), bytes, endNs / 1e6, floorMs + 5000.0,
             QStringLiteral("  (floor with the 5 s pause)"));
    }
    out().flush();
    return result;
}
