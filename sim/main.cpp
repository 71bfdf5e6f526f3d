// tarvik-sim: the simulated station. Serves a station file's coupler and terminals on a
// pseudo-terminal (the serial register protocol) and on a loopback TCP port (the device-access
// protocol), so that the program and its tests talk to something that behaves like a device.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include "interfaces/DeviceFamily.h"
#include "platform/paths/AppPaths.h"
#include "sim/lib/DaliMaster.h"
#include "sim/lib/Faults.h"
#include "sim/lib/NelmServer.h"
#include "sim/lib/RequestLog.h"
#include "sim/lib/SerialServer.h"
#include "sim/lib/SimFirmware.h"
#include "sim/lib/SimFirmwarePeer.h"
#include "sim/lib/SimPanel.h"
#include "sim/lib/Station.h"

using namespace tvk::sim;

namespace {

// Index 1 is written by the signal handler and index 0 is watched by the event loop. Both are -1
// until main() makes the pair, and they are global because a signal handler receives no context.
int g_signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions, which write() is and Qt's are not. The byte
// wakes the notifier in main(), and that ends the event loop in the normal way.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// The flush matters when standard output is a pipe: it is then buffered in blocks, and a test
// waiting for "ready" or for a command's answer would not see the line.
void say(const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Shown by --help. Nothing ties it to Console::execute(), so a command added or changed there has
// to be described here by hand.
const char* kDescription =
    "The simulated station of Tarvik: a coupler with its register tables and a row of terminals,\n"
    "read from a station file, served on a pseudo-terminal (serial register protocol) and on a\n"
    "loopback TCP port (device-access protocol).\n"
    "\n"
    "It prints, one per line: \"serial: /dev/pts/N\", \"link: PATH\" (with --link),\n"
    "\"tcp: ADDRESS:PORT\" and \"ready\". Point the program's COM port at the serial device\n"
    "(e.g. TARVIK_SERIAL_DEVICE_1=/dev/pts/N) or use the device-access channel with the local\n"
    "net id 127.0.0.1.1.1 (TARVIK_NELM_TCP_PORT when the TCP port is not the default).\n"
    "\n"
    "Commands on standard input, one per line (answered with \"ok ...\" or \"error: ...\"):\n"
    "  fault KIND [COUNT]      inject a fault into the next COUNT answers (all when omitted);\n"
    "                          KIND: noanswer badcrc wrongident wrongmultipoint mismatch garbage\n"
    "                          truncate disconnect, or none\n"
    "  fault KIND [COUNT] after N   the same, once N more requests have been answered as usual\n"
    "  fault                   the fault still planned: KIND, answers left to fault, requests to pass\n"
    "  stall MS                the station stops for MS milliseconds: the requests that come meanwhile\n"
    "                          are held and handled in order, late, when it ends (0 ends a stall)\n"
    "  held                    the requests the last stall held, in order: \"ok N: write 0 100 0 2; ...\"\n"
    "                          (read or write, position, table, first register, count)\n"
    "  peek POS TABLE REG      a register (position 0: coupler table; else terminal channel)\n"
    "  poke POS TABLE REG VAL  set a register, bypassing protection and code word\n"
    "  protect on|off          set or abolish the coupler's write protection\n"
    "  inputs hold|run         the process images' inputs keep their values, or ramp and count again\n"
    "  restart                 restart the coupler\n"
    "  status                  write protection, fault in force, the milliseconds left of the\n"
    "                          online-monitoring lease (0: none held) and of the stall (0: none)\n"
    "  bootstrap               the coupler waits in boot-strap mode for a firmware load\n"
    "  firmware-fault KIND [after N]   boot loader and UDP firmware peer fault: none noanswer\n"
    "                          badsum writeerror erasenever otheraddress empty stall\n"
    "  panel key ADDR BIT on|off   a key of the control panel pressed or released (a station with a panel)\n"
    "  panel peek|poke|get|set ...  the panel's dual-port memory, status and counters\n"
    "  quit                    end the program\n"
    "\n"
    "Station files: docs/station-file.md; protocols: docs/devcom-protocol.md.";

// Reads commands inside the Qt event loop, so one command runs to its end before the clock's next
// tick. It owns neither the station, the fault plan nor the peer, which have to exist while the
// loop runs. The peer may be null and is passed on as it is.
class Console : public QObject {
public:
    Console(Station& station, FaultPlan& faults, QObject* parent, SimFirmwarePeer* peer = nullptr)
        : QObject(parent), m_station(station), m_faults(faults), m_peer(peer)
    {
        m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { onInput(); });
    }

private:
    // One read may bring several commands or part of one. After "restart\nsta" the first is
    // executed and "sta" waits in m_line for the rest.
    void onInput()
    {
        char buf[1024];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        // End of input counts as readable, so a notifier left on would fire without pause. The
        // station goes on serving without its console.
        if (n <= 0) {
            // No more commands: standard input is closed, or a terminal this background process
            // may not read.
            m_notifier->setEnabled(false);
            return;
        }
        m_line.append(buf, n);
        qsizetype nl;
        while ((nl = m_line.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(m_line.left(nl)).trimmed();
            // The newline goes too; otherwise the loop would find the same one again.
            m_line.remove(0, nl + 1);
            if (!line.isEmpty())
                say(execute(line));
        }
        // The complete lines are gone by now, so this bounds only an unfinished one.
        if (m_line.size() > 4096)
            m_line.clear();
    }

    // Gives the one line that answers the command. The commands tested here come first, then the
    // firmware, terminal and panel handlers in turn, each giving an empty optional for what is not
    // its own. A new name here therefore hides the same name in a handler.
    QString execute(const QString& line)
    {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only the command word is folded to lower case; words such as on, off, hold and after
        // must match exactly.
        const QString cmd = w.value(0).toLower();
        // Decimal unless prefixed: "0x1F" is 31 and "010" is 10. A missing word clears ok, so
        // callers need no separate check that the argument is there.
        auto num = [&](int i, bool& ok) {
            const QString t = w.value(i);
            return t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
        };
        if (cmd == QLatin1String("fault") && w.size() == 1) {
            // The fault still planned: "ok fault KIND COUNT after N" (COUNT -1: every request).
            return QStringLiteral("ok fault %1 %2 after %3")
                .arg(faultName(m_faults.current()))
                .arg(m_faults.remaining())
                .arg(m_faults.passing());
        }
        if (cmd == QLatin1String("fault")) {
            const auto f = parseFault(w.value(1));
            bool ok = true;
            int next = 2;
            // next moves on only when a count is given. "fault badcrc after 3" leaves it at 2 with
            // count -1; "fault badcrc 2 after 3" sets count 2 and next 3. Either way next then
            // points at "after".
            const int count = w.size() > next && w.value(next) != QLatin1String("after") ? num(next++, ok) : -1;
            int after = 0;
            if (ok && w.size() > next) {
                bool afterOk = false;
                // The exact word count makes "after" without a number, or with words behind it, an
                // error: afterOk then stays false.
                after = w.value(next) == QLatin1String("after") && w.size() == next + 2 ? num(next + 1, afterOk) : 0;
                ok = afterOk && after >= 0;
            }
            if (!f || !ok)
                return QStringLiteral("error: fault KIND [COUNT] [after N], KIND one of ")
                    + faultNames().join(QLatin1Char(' '));
            m_faults.set(*f, count, after);
            return QStringLiteral("ok fault %1").arg(faultName(*f));
        }
        if (cmd == QLatin1String("stall")) {
            bool ok = false;
            const int ms = num(1, ok);
            // The upper limit is ten minutes.
            if (!ok || ms < 0 || ms > 600000 || w.size() != 2)
                return QStringLiteral("error: stall MS, MS 0..600000");
            m_faults.stall(ms);
            return QStringLiteral("ok stall %1").arg(ms);
        }
        if (cmd == QLatin1String("held") && w.size() == 1)
            return QStringLiteral("ok %1%2").arg(m_faults.held().size())
                .arg(m_faults.held().isEmpty() ? QString() : QStringLiteral(": ") + m_faults.held().join(QStringLiteral("; ")));
        if (cmd == QLatin1String("peek") || cmd == QLatin1String("poke")) {
            // peek POS TABLE REG [COUNT]: the registers from REG on; poke POS TABLE REG VALUE...: the
            // values into the registers from REG on. Nothing is changed when one of them is no register.
            const bool poke = cmd == QLatin1String("poke");
            // ok4 starts true because a peek without a count is valid and never sets it.
            bool ok1, ok2, ok3, ok4 = true;
            const int pos = num(1, ok1), table = num(2, ok2), reg = num(3, ok3);
            std::vector<uint16_t> values;
            int count = 1;
            if (poke) {
                // Ends at the first value that is no number or lies outside 0..65535. That value
                // is still pushed, but the command is refused below before it is used.
                for (int i = 4; i < w.size() && ok4; ++i) {
                    const int v = num(i, ok4);
                    ok4 = ok4 && v >= 0 && v <= 0xFFFF;
                    values.push_back(static_cast<uint16_t>(v));
                }
                ok4 = ok4 && !values.empty();
                count = static_cast<int>(values.size());
            } else if (w.size() > 4) {
                count = num(4, ok4);
                ok4 = ok4 && w.size() == 5 && count >= 1 && count <= 0xFFFF;
            }
            if (!ok1 || !ok2 || !ok3 || !ok4 || (!poke && w.size() < 4))
                return QStringLiteral("error: %1 POS TABLE REG%2").arg(cmd, poke ? QStringLiteral(" VALUE...") : QStringLiteral(" [COUNT]"));
            QStringList out;
            // This pass reads the registers for a poke as well, to prove that they exist. If the
            // third of three is missing, the error returns before the first has been written,
            // which is why the writing has a loop of its own.
            for (int i = 0; i < count; ++i) {
                uint16_t v = 0;
                if (!m_station.peek(pos, table, reg + i, v))
                    return QStringLiteral("error: no register %1/%2/%3").arg(pos).arg(table).arg(reg + i);
                // A poke answers with the values asked for, not with values read back.
                out << QString::number(poke ? values[static_cast<size_t>(i)] : v);
            }
            for (int i = 0; poke && i < count; ++i)
                m_station.poke(pos, table, reg + i, values[static_cast<size_t>(i)]);
            return QStringLiteral("ok ") + out.join(QLatin1Char(' '));
        }
        if (cmd == QLatin1String("protect")) {
            if (w.value(1) != QLatin1String("on") && w.value(1) != QLatin1String("off"))
                return QStringLiteral("error: protect on|off");
            m_station.setWriteProtected(w.value(1) == QLatin1String("on"));
            return QStringLiteral("ok protect %1").arg(w.value(1));
        }
        if (cmd == QLatin1String("inputs")) {
            if ((w.value(1) != QLatin1String("hold") && w.value(1) != QLatin1String("run")) || w.size() != 2)
                return QStringLiteral("error: inputs hold|run");
            m_station.setInputsHeld(w.value(1) == QLatin1String("hold"));
            return QStringLiteral("ok inputs %1").arg(w.value(1));
        }
        if (cmd == QLatin1String("restart")) {
            m_station.restart();
            return QStringLiteral("ok restart");
        }
        if (cmd == QLatin1String("status"))
            return QStringLiteral("ok protected=%1 fault=%2 lease=%3 stall=%4")
                .arg(m_station.writeProtected() ? 1 : 0)
                .arg(faultName(m_faults.current()))
                .arg(m_station.monitorLease().leftMs())
                .arg(m_faults.stallLeftMs());
        if (cmd == QLatin1String("quit")) {
            // Deferred to the event loop, so that onInput() can still print the answer.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return QStringLiteral("ok quit");
        }
        // A handler's answer may itself be an error line; what counts here is only that it
        // recognised the command.
        if (const auto answer = firmwareConsoleCommand(m_station, m_peer, w))
            return *answer;
        if (const auto answer = daliConsoleCommand(m_station, w))
            return *answer;
        if (const auto answer = panelConsoleCommand(m_station, w))
            return *answer;
        return QStringLiteral("error: unknown command \"%1\"").arg(cmd);
    }

    Station& m_station;
    FaultPlan& m_faults;
    SimFirmwarePeer* m_peer;
    QSocketNotifier* m_notifier;
    // Raw bytes, decoded only as a whole line, so that a multi-byte character split between two
    // reads stays intact.
    QByteArray m_line;
};

} // namespace

// Checks the options and the station before opening anything, then starts the servers, the clock,
// the firmware peer and the console. A failed start returns 2; otherwise the result is that of the
// event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    const QCommandLineOption stationOpt(QStringList{"s", "station"},
        "The station file (default: stations/demo.xml of the program's resources).", "file");
    const QCommandLineOption linkOpt("link", "Keep a symbolic link to the serial device at this path.", "path");
    const QCommandLineOption noSerialOpt("no-serial", "Do not serve the serial line.");
    const QCommandLineOption noTcpOpt("no-tcp", "Do not serve the device-access protocol.");
    const QCommandLineOption tcpPortOpt("tcp-port",
        QStringLiteral("TCP port of the device-access protocol (default %1; 0 chooses a free port).")
            .arg(tvk::family::kNelmTcpPort), "port");
    const QCommandLineOption tcpAddressOpt("tcp-address", "Address to listen on (default 127.0.0.1).", "address");
    const QCommandLineOption baudOpt("baud",
        "Run the serial line as a UART of this baud rate, 11 bits a byte each way (0: no delay, the default).",
        "rate");
    const QCommandLineOption turnaroundOpt("turnaround",
        "The station's turnaround on the serial line: each answer starts this many microseconds after the "
        "end of its request (default 0).", "us");
    const QCommandLineOption latencyOpt("latency", "Delay every answer by this many milliseconds.", "ms");
    const QCommandLineOption faultOpt("fault",
        "Inject a fault from the start: KIND, KIND:COUNT, optionally followed by @N to let the first N "
        "requests be answered as usual (see the commands below).", "kind");
    const QCommandLineOption logOpt("log", "Write the request log to this file (\"-\": standard error).", "file");
    const QCommandLineOption logValuesOpt("log-values",
        "End each write's line of the request log with the values it wrote (registers in decimal, other bytes in hex).");
    const QCommandLineOption firmwarePortOpt("firmware-port",
        QStringLiteral("UDP port of the firmware peer on 127.0.0.1 (default %1; 0 chooses a free port).")
            .arg(tvk::family::kFirmwareUdpPort), "port");
    parser.addOptions({stationOpt, linkOpt, noSerialOpt, noTcpOpt, tcpPortOpt, tcpAddressOpt, baudOpt,
                       turnaroundOpt, latencyOpt, faultOpt, logOpt, logValuesOpt, firmwarePortOpt});
    parser.process(app);

    // Goes to standard error, as standard output carries the lines that other programs read. It
    // only returns the exit code, so the caller must write return fail(...).
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "tarvik-sim: %s\n", message.toLocal8Bit().constData());
        return 2;
    };
    // Without the option the fallback is given and ok is true. Otherwise ok tells whether the text
    // is a number from 0 to max: for a port, "70000" and "abc" both clear it.
    auto intOption = [&](const QCommandLineOption& o, int fallback, int max, bool& ok) {
        ok = true;
        if (!parser.isSet(o))
            return fallback;
        const int v = parser.value(o).toInt(&ok);
        ok = ok && v >= 0 && v <= max;
        return v;
    };

    const QString stationPath = parser.isSet(stationOpt)
        ? parser.value(stationOpt)
        : tvk::paths::programFolder() + QStringLiteral("/stations/demo.xml");
    QString error;
    // Owned here, while the servers and the console borrow it by reference.
    std::unique_ptr<Station> station = Station::loadFile(stationPath, &error);
    if (!station)
        return fail(error);

    bool ok = true;
    const int tcpPort = intOption(tcpPortOpt, tvk::family::kNelmTcpPort, 65535, ok);
    if (!ok)
        return fail(QStringLiteral("--tcp-port needs a port number 0..65535"));
    const int baud = intOption(baudOpt, 0, 10000000, ok);
    if (!ok)
        return fail(QStringLiteral("--baud needs a baud rate"));
    const int latency = intOption(latencyOpt, 0, 60000, ok);
    if (!ok)
        return fail(QStringLiteral("--latency needs milliseconds 0..60000"));
    const int turnaround = intOption(turnaroundOpt, 0, 60000000, ok);
    if (!ok)
        return fail(QStringLiteral("--turnaround needs microseconds 0..60000000"));

    // One plan shared by both servers and the console, so a fault set by a command applies
    // whichever way the next request arrives.
    FaultPlan faults;
    if (parser.isSet(faultOpt)) {
        // "badcrc:2@5" splits into "badcrc:2" and "5", then into kind and count: five requests
        // pass and the next two answers are damaged. Without a count it is -1, which means every
        // answer; without @N none passes first.
        const QStringList spec = parser.value(faultOpt).split(QLatin1Char('@'));
        const QStringList parts = spec.value(0).split(QLatin1Char(':'));
        const auto f = parseFault(parts.value(0));
        bool countOk = true;
        const int count = parts.size() > 1 ? parts.value(1).toInt(&countOk) : -1;
        bool afterOk = true;
        const int after = spec.size() > 1 ? spec.value(1).toInt(&afterOk) : 0;
        // The size checks refuse surplus parts, as in "badcrc:2:3" or "badcrc@1@2", which would
        // otherwise be ignored.
        if (!f || !countOk || parts.size() > 2 || !afterOk || after < 0 || spec.size() > 2)
            return fail(QStringLiteral("--fault KIND[:COUNT][@N], KIND one of ") + faultNames().join(QLatin1Char(' ')));
        faults.set(*f, count, after);
    }

    RequestLog log;
    // Without --log the log is not opened, but the servers still receive it.
    if (parser.isSet(logOpt) && !log.open(parser.value(logOpt), &error))
        return fail(error);
    log.setValues(parser.isSet(logValuesOpt));

    // The notifier exists before the handlers are installed, so a signal finds a valid descriptor.
    // If the pair cannot be made, SIGINT and SIGTERM keep their default action and end the process
    // at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto* sn = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(sn, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // Writing to a connection or pipe whose reader has gone then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);   // in the background on a terminal, reading fails instead of stopping

    say(QStringLiteral("station: %1 (%2)").arg(station->name, stationPath));
    SerialServer* serial = nullptr;
    if (!parser.isSet(noSerialOpt)) {
        serial = new SerialServer(*station, &faults, &log, &app);
        serial->setBaud(baud);
        // The serial line has one delay in microseconds, so both options are added: --latency 5
        // with --turnaround 300 gives 5300. The TCP server below takes the latency alone.
        serial->setTurnaroundUs(int64_t{latency} * 1000 + turnaround);
        if (!serial->start(parser.value(linkOpt), &error))
            return fail(error);
        say(QStringLiteral("serial: %1").arg(serial->devicePath()));
        if (parser.isSet(linkOpt))
            say(QStringLiteral("link: %1").arg(parser.value(linkOpt)));
        // The device path can change while the station runs. Printing it again in the same form
        // lets a reader of the output follow it.
        QObject::connect(serial, &SerialServer::deviceChanged, &app,
                         [](const QString& path) { say(QStringLiteral("serial: %1").arg(path)); });
    }
    if (!parser.isSet(noTcpOpt)) {
        auto* tcp = new NelmServer(*station, &faults, &log, &app);
        tcp->setLatency(latency);
        const QString address = parser.isSet(tcpAddressOpt) ? parser.value(tcpAddressOpt) : QStringLiteral("127.0.0.1");
        // The cast loses nothing, as intOption() has limited the port to 65535.
        if (!tcp->listen(address, static_cast<quint16>(tcpPort), &error))
            return fail(error);
        // The port is asked of the server because option value 0 lets the system choose one.
        say(QStringLiteral("tcp: %1:%2").arg(address).arg(tcp->port()));
    }

    // Time passes for the behaviours of the terminals and the coupler.
    QTimer clock;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&clock, &QTimer::timeout, &app, [&] {
        // The time is measured, not assumed to be 10 ms, since a busy event loop delays ticks:
        // after a gap of 37 ms the station advances by 37 and keeps up with real time.
        const qint64 ms = elapsed.restart();
        station->advance(static_cast<int>(ms));
    });
    clock.start(10);

    // Filled by startFirmwarePeer(). It is printed as a line of its own, or becomes the reason in
    // the error message when the start is refused.
    QString firmwareLine;
    const std::unique_ptr<SimFirmwarePeer> firmwarePeer = startFirmwarePeer(
        *station, static_cast<uint16_t>(intOption(firmwarePortOpt, tvk::family::kFirmwareUdpPort, 65535, ok)), firmwareLine);
    // A firmware port asked for that cannot be had is refused: a download meant for this station
    // would reach whichever other one holds the port.
    if (!firmwarePeer && parser.isSet(firmwarePortOpt) && stationFlash(*station))
        return fail(QStringLiteral("the firmware port cannot be opened: ") + firmwareLine);
    say(firmwareLine);
    // Created after the peer, whose pointer it needs; the application object owns it.
    new Console(*station, faults, &app, firmwarePeer.get());
    // Comes last, so that whoever waits for this line finds the requested servers open and the
    // console listening.
    say(QStringLiteral("ready"));
    const int rc = app.exec();
    // Done by hand while the station, the fault plan and the log it uses still exist; left to the
    // application object, it would outlive them. With --no-serial the pointer is null and nothing
    // happens.
    delete serial;   // removes the link
    return rc;
}
