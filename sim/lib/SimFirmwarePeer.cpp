/*
 * Plays the coupler's side of a UDP firmware download on loopback, plus the console commands that
 * set its faults and start it. One thread polls the socket, and run() hands each datagram to
 * answer(), which decodes it as little-endian words, changes the shared SimFlash and sends its
 * words back through reply(). The expected order is start, erase, repeated erase-state queries,
 * downloads, end. Console calls come from outside that thread, so the peer's fault settings are
 * guarded by a mutex and its link rate, erase request, block size and counters are atomics.
 */
#include "sim/lib/SimFirmwarePeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

// Reads the little-endian word number index, counted in words rather than bytes. A word that isn't
// wholly inside the datagram reads as 0: index 2 needs bytes 4 and 5, so a length of 5 gives 0.
uint16_t wordAt(const uint8_t* b, int length, int index)
{
    return 2 * index + 1 < length ? static_cast<uint16_t>(b[2 * index] | b[2 * index + 1] << 8) : 0;
}

// Returns a bound descriptor that the caller must close, or -1 with the reason in error (which may
// be null). The descriptor is closed here when bind fails.
int loopbackSocket(uint16_t port, QString* error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("firmware peer: socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (error)
            *error = QStringLiteral("firmware peer: bind 127.0.0.1:%1: %2")
                         .arg(port)
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SimFirmwarePeer::SimFirmwarePeer(std::shared_ptr<SimFlash> flash) : m_flash(std::move(flash)) {}

SimFirmwarePeer::~SimFirmwarePeer()
{
    stop();
}

bool SimFirmwarePeer::start(uint16_t port, QString* error)
{
    // A repeated start must first join the old thread, because assigning to a joinable std::thread
    // ends the program.
    stop();
    m_socket = loopbackSocket(port, error);
    if (m_socket < 0)
        return false;
    // A second socket on a port chosen by the kernel; the otheraddress fault sends its replies
    // from here, so they arrive from a port the client didn't address.
    m_foreign = loopbackSocket(0, error);
    if (m_foreign < 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    // With port 0 the kernel picks the number, so the bound port has to be read back for port().
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
    // stop() above left the flag set; it must be cleared before the thread starts, or run() would
    // return at once.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimFirmwarePeer::stop()
{
    // The thread has to be joined before the sockets are closed, since it may still be polling or
    // sending on them. The wait for an idle thread is about one poll timeout, 50 ms. Setting both
    // descriptors to -1 lets stop() be called again, as the destructor does.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_foreign >= 0)
        ::close(m_foreign);
    m_socket = m_foreign = -1;
}

void SimFirmwarePeer::setFault(const QString& fault, int after)
{
    std::lock_guard lock(m_mutex);
    // Lower case, because the serving thread compares against lower-case fault names.
    m_fault = fault.trimmed().toLower();
    m_faultAfter = after;
}

void SimFirmwarePeer::run()
{
    // Replies are timed to the microsecond: no slack for this thread's sleeps.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<uint8_t> buffer(65536);
    while (!m_stop) {
        pollfd pfd{m_socket, POLLIN, 0};
        // The bounded wait is what lets the loop notice m_stop when no datagram comes.
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n < 0)
            continue;
        // Taken before the request is handled, so that handling time counts towards the simulated
        // link time instead of adding to it.
        m_received = std::chrono::steady_clock::now();
        answer(buffer.data(), static_cast<int>(n), &from, fromLength);
    }
}

// Sends the words low byte first to the requester, after the link delay if a rate is set. It runs
// on the serving thread, so a delayed reply also holds up the next request.
void SimFirmwarePeer::reply(const std::vector<uint16_t>& words, const void* to, unsigned toLength, int requestBytes)
{
    QString fault;
    {
        std::lock_guard lock(m_mutex);
        fault = m_fault;
    }
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    if (const int64_t rate = m_linkRate.load(); rate > 0) {
        // Request and reply as frames on the link (28 bytes of headers each), from the request's
        // arrival on.
        const int64_t bits = static_cast<int64_t>(requestBytes + 28 + static_cast<int>(bytes.size()) + 28) * 8;
        // Rounded up to whole microseconds: a 6-byte request with a 14-byte reply is 76 bytes or
        // 608 bits with headers, which at 10,000,000 bits per second takes 60.8 and waits 61.
        std::this_thread::sleep_until(m_received + std::chrono::microseconds((bits * 1000000 + rate - 1) / rate));
    }
    const int fd = fault == QLatin1String("otheraddress") ? m_foreign : m_socket;
    ::sendto(fd, bytes.data(), bytes.size(), 0, static_cast<const sockaddr*>(to), toLength);
}

void SimFirmwarePeer::answer(const uint8_t* b, int length, const void* from, unsigned fromLength)
{
    QString fault;
    int after = 0;
    {
        std::lock_guard lock(m_mutex);
        fault = m_fault;
        after = m_faultAfter;
    }
    // A request needs at least three words: 2, 0 and the command. Anything else is dropped without
    // a reply.
    if (fault == QLatin1String("noanswer") || length < 6 || wordAt(b, length, 0) != 2 || wordAt(b, length, 1) != 0)
        return;
    const uint16_t command = wordAt(b, length, 2);
    // The badsum fault flips one bit of the echoed command, so command 2 is answered as 0x42; the
    // request itself is still carried out.
    const uint16_t answered = fault == QLatin1String("badsum") ? static_cast<uint16_t>(command ^ 0x40) : command;
    switch (command) {
    case 1:   // StartDownload
        ++m_starts;
        m_frames = 0;
        m_finished = false;
        // Sends a burst of zero-length datagrams in place of the reply, and leaves the flash
        // unerased.
        if (fault == QLatin1String("empty")) {
            for (int i = 0; i < 1000; ++i)
                ::sendto(m_socket, b, 0, 0, static_cast<const sockaddr*>(from), fromLength);
            return;
        }
        if (m_eraseRequest != 2 && m_eraseRequest != 5)
            m_flash->erase();   // a coupler that erases without being asked
        // The last two words tell the client the erase request and the block size.
        reply({3, 0, answered, 0, 4, m_eraseRequest.load(), m_blockSize.load()}, from, fromLength, length);
        return;
    case 10:   // EraseFlash
        // The erase is only scheduled here. Without the guard word the reply is the same, but no
        // erase is scheduled.
        if (wordAt(b, length, 4) == family::kEraseGuardWord) {
            m_erasing = true;
            m_eraseDone = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_flash->eraseMs);
        }
        reply({3, 0, answered}, from, fromLength, length);
        return;
    case 11: {   // CheckEraseState
        bool done = false;
        // The flash is erased by the first query at or past the deadline, not in the background,
        // so data downloaded before that query would be wiped. With an eraseMs of 200, a query
        // after 150 ms is answered 1, 0 and one after 200 ms 0, 2.
        if (m_erasing && fault != QLatin1String("erasenever") && std::chrono::steady_clock::now() >= m_eraseDone) {
            m_flash->erase();
            m_erasing = false;
        }
        done = !m_erasing && fault != QLatin1String("erasenever");
        reply({3, 0, answered, static_cast<uint16_t>(done ? 0 : 1), static_cast<uint16_t>(done ? 2 : 0), 0}, from,
              fromLength, length);
        return;
    }
    case 2: {   // Download
        if (length < 14)
            return;
        // Takes the smaller of the declared length and what really arrived after the 14-byte
        // header: 128 declared in a 78-byte datagram gives 64. The address is 24 bits, low byte
        // first, so bytes 80 01 00 mean 0x180.
        const int dataBytes = std::min<int>(wordAt(b, length, 3), length - 14);
        const uint32_t address = static_cast<uint32_t>(b[12]) << 16 | b[11] << 8 | b[10];
        if (fault == QLatin1String("stall") && m_frames >= after)
            return;   // the coupler stopped: the datagram is neither written nor answered
        // Frames count from 0 since the last start: with after at 3, frames 0 to 2 are written and
        // the fourth fails. A failed frame still counts, a stalled one doesn't.
        const int frame = m_frames++;
        const bool failNow = fault == QLatin1String("writeerror") && frame >= after;
        if (!failNow)
            m_flash->write(address, b + 14, dataBytes);
        reply({3, 0, failNow ? static_cast<uint16_t>(0x7F) : answered, static_cast<uint16_t>(dataBytes)}, from,
              fromLength, length);
        return;
    }
    // The end command gets no reply; its effect shows only in the two finished flags.
    case 100:   // end of download
        m_finished = true;
        m_flash->finished = true;
        return;
    default:
        return;
    }
}

} // namespace tvk::sim

namespace tvk::sim {

// Returns nothing for words that aren't a firmware command, so the caller can try others; a
// malformed one gives an error text instead.
std::optional<QString> firmwareConsoleCommand(Station& station, SimFirmwarePeer* peer, const QStringList& w)
{
    const QString cmd = w.value(0).toLower();
    if (cmd == QLatin1String("bootstrap")) {
        if (!enterBootStrap(station))
            return QStringLiteral("error: the coupler has no flash (station option FlashType)");
        return QStringLiteral("ok bootstrap");
    }
    if (cmd != QLatin1String("firmware-fault"))
        return std::nullopt;
    static const QStringList kinds{"none",         "noanswer", "badsum", "writeerror", "erasenever",
                                   "otheraddress", "empty",    "stall"};
    const QString kind = w.value(1).toLower();
    bool ok = kinds.contains(kind);
    int after = 0;
    // The count needs exactly four words: "firmware-fault stall after 3" gives 3, while
    // "firmware-fault stall 3" is rejected.
    if (ok && w.size() > 2)
        after = w.value(2) == QLatin1String("after") && w.size() == 4 ? w.value(3).toInt(&ok) : (ok = false, 0);
    if (!ok || after < 0)
        return QStringLiteral("error: firmware-fault KIND [after N], KIND one of ") + kinds.join(QLatin1Char(' '));
    const QString value = kind == QLatin1String("none") ? QString() : kind;
    // The fault goes to three places: the station's options, the existing flash and the UDP peer,
    // which keeps its own copy.
    station.options[QStringLiteral("FirmwareFault")] = value;
    station.options[QStringLiteral("FirmwareFaultAfter")] = QString::number(after);
    // A boot loader already waiting (a coupler put into boot-strap mode) meets the fault in this
    // load, not only in the next one.
    if (const std::shared_ptr<SimFlash> flash = stationFlash(station)) {
        flash->fault = value;
        flash->faultAfter = after;
    }
    if (peer)
        peer->setFault(value, after);
    return QStringLiteral("ok firmware-fault %1").arg(kind);
}

// Returns null when there is no flash or no socket, with the reason in line. The peer shares the
// station's flash object, so what arrives over UDP is what other users of that flash read.
std::unique_ptr<SimFirmwarePeer> startFirmwarePeer(Station& station, uint16_t port, QString& line)
{
    std::shared_ptr<SimFlash> flash = stationFlash(station);
    if (!flash) {
        line = QStringLiteral("firmware-udp: none (the coupler has no flash)");
        return nullptr;
    }
    auto peer = std::make_unique<SimFirmwarePeer>(flash);
    QString error;
    if (!peer->start(port, &error)) {
        line = QStringLiteral("firmware-udp: none (%1)").arg(error);
        return nullptr;
    }
    line = QStringLiteral("firmware-udp: 127.0.0.1:%1").arg(peer->port());
    return peer;
}

} // namespace tvk::sim
