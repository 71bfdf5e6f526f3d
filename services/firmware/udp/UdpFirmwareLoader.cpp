/*
 * Downloads a flash image to a coupler over UDP by giving the base loader's sector transfer an
 * emulated byte channel. DownloadOverUdp reads the file, sends the start request, erases when the
 * reply calls for it, pauses, runs DownloadSectors and sends the end request. During the transfer
 * sendBytes gathers sector headers and data into frames, sendFrame sends one and waits for its
 * reply, and receiveBytes hands out a made-up acknowledgement per sector. m_pendingReply ties
 * these together: a sector's acknowledgement must be read before the next byte is taken.
 */
#include "services/firmware/udp/UdpFirmwareLoader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "platform/wait/Wait.h"
#include "interfaces/FirmwareCodes.h"
#include "services/firmware/image/FlashLayout.h"

namespace tvk::firmware {

namespace {

constexpr int kMaxAttempts = 1000;
constexpr int kMaxErasePolls = 10000;
// Replies to control requests are read into this many bytes; recvfrom cuts off the rest of a
// longer datagram.
constexpr int kControlBuffer = 200;

} // namespace

UdpFirmwareLoader::UdpFirmwareLoader(FlashImage& image, LoaderPort& port)
    : FirmwareLoader(image, port), m_send(udp::kBufferSize, 0), m_receive(udp::kBufferSize, 0)
{
}

UdpFirmwareLoader::~UdpFirmwareLoader()
{
    closeSocket();
}

void UdpFirmwareLoader::closeSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

bool UdpFirmwareLoader::sendDatagram(const uint8_t* bytes, int length)
{
    if (m_socket < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(m_ip);
    const ssize_t n = ::sendto(m_socket, bytes, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to),
                               sizeof to);
    return n == length;
}

// Returns the length of the first non-empty datagram from the coupler's own address and port, or
// -1 on time-out, cancel or socket error. emptyOnly can become true only when the wait ran out, so
// after a cancel the caller has to ask timing() itself.
int UdpFirmwareLoader::awaitReply(std::vector<uint8_t>& buffer, bool* emptyOnly)
{
    bool sawEmpty = false;
    if (emptyOnly)
        *emptyOnly = false;
    const auto none = [&] {
        if (emptyOnly)
            *emptyOnly = sawEmpty;
        return -1;
    };
    // One time-out for the whole wait: datagrams from elsewhere do not extend it. The wait looks
    // at the user's cancel and tells the silence in slices of at most 100 ms.
    QElapsedTimer clock;
    clock.start();
    resetSilence();
    for (int attempt = 0; attempt < kMaxAttempts && m_socket >= 0; ++attempt) {
        int r = 0;
        pollfd pfd{m_socket, POLLIN, 0};
        for (;;) {
            if (timing().cancelled())
                return -1;
            const int left = wait::restMs(m_replyTimeoutMs, clock.elapsed());
            if (left == 0)
                return none();
            const int64_t before = clock.elapsed();
            do {
                // The slice is the smaller of the time left and 100 ms: with 250 ms left it waits
                // 100, with 30 left 30. A signal repeats the poll with the same slice.
                r = ::poll(&pfd, 1, std::min(left, 100));
            } while (r < 0 && errno == EINTR);
            if (r != 0)
                break;
            addSilence(clock.elapsed() - before);
        }
        if (r < 0)
            return -1;   // an error of the socket
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n < 0)
            return -1;
        if (from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != m_ip || ntohs(from.sin_port) != m_port)
            continue;   // not the coupler: no reply
        // A UDP datagram may carry no data, so 0 is not the end of a connection; it is noted for
        // the caller's message and the wait goes on.
        if (n == 0) {
            sawEmpty = true;
            timing().wait(1);
            continue;
        }
        return static_cast<int>(n);
    }
    return none();   // only empty or foreign datagrams
}

// Sends one control request, without a repeat, and judges its reply. failure is the number
// returned for a missing, short or wrong answer, which the detail text tells apart. reply and raw
// are filled only on success.
int32_t UdpFirmwareLoader::exchange(const std::vector<uint8_t>& request, int minimumBytes, uint16_t command,
                                    int32_t failure, udp::Reply* reply, std::vector<uint8_t>* raw)
{
    if (!sendDatagram(request.data(), static_cast<int>(request.size())))
        return failure;
    std::vector<uint8_t> buffer(kControlBuffer, 0);
    bool emptyOnly = false;
    const int n = awaitReply(buffer, &emptyOnly);
    if (n < 0) {
        // Asked first because awaitReply gives -1 for a cancel too, which would otherwise be
        // reported as a silent coupler.
        if (timing().cancelled())
            return code::kCancelled;
        // A wrong answer is told apart from silence.
        setDetail(emptyOnly ? inLanguage("Der Koppler hat nur mit leeren Datagrammen geantwortet.",
                                         "The coupler answered with empty datagrams only.")
                            : inLanguage("Der Koppler hat nicht innerhalb von %1 ms geantwortet.",
                                         "The coupler did not answer within %1 ms.")
                                  .arg(m_replyTimeoutMs));
        return failure;
    }
    const udp::Reply r = udp::decodeReply(buffer.data(), n, minimumBytes, command);
    if (r.status == udp::Reply::Status::Short) {
        setDetail(inLanguage("Die Antwort des Kopplers ist zu kurz (%1 Bytes, erwartet werden mindestens %2).",
                             "The coupler's answer is too short (%1 bytes, at least %2 expected).")
                      .arg(n)
                      .arg(minimumBytes));
        return failure;
    }
    if (r.status != udp::Reply::Status::Ok) {
        setDetail(inLanguage("Der Koppler hat mit dem Befehlswort %1 geantwortet, erwartet wurde %2.",
                             "The coupler answered with the command word %1 where %2 was expected.")
                      .arg(r.words[2])
                      .arg(command));
        return failure;
    }
    if (reply)
        *reply = r;
    if (raw)
        raw->assign(buffer.begin(), buffer.begin() + n);
    return code::kOk;
}

int32_t UdpFirmwareLoader::DownloadOverUdp(const QString& path, uint32_t couplerIp, uint16_t udpPort,
                                           const uint16_t startWords[4], int headerParameter, int initialBlockSize)
{
    m_phase = 1;
    clearDetail();
    keepStepsAsTheyCome(true);
    reach(Reached::Nothing);
    // Neither 0, 1 nor 2, so takeByte and receiveBytes refuse everything until onTransferStart
    // opens the channel with 0.
    m_pendingReply = 0xFFFF;
    m_headerIndex = 0;
    m_headerLength = (headerParameter == 2 || headerParameter == 5) ? 4 : 3;
    m_frameBytes = m_sectorBytes = 0;
    m_haveLastSector = false;
    m_frameFailed = false;
    m_framesSent = 0;
    m_blockSize = initialBlockSize;
    std::fill(m_send.begin(), m_send.end(), 0);
    std::fill(m_receive.begin(), m_receive.end(), 0);
    m_ip = couplerIp;
    m_port = udpPort;

    // These checks come before the socket is opened, so a run they refuse sends the coupler
    // nothing.
    if (!imageFileReadable(path))
        return code::kFileMissingUdp;
    if (const int32_t e = image().readHexFile(path, code::kFileMissingUdp))
        return e;
    // The coupler's loader takes a prefix byte in every sector header: only the erasing family's
    // download sends one.
    if (m_headerLength == 4 && !isErasingFamily(image().flashType))
        return code::kUdpFlashType;
    if (const int32_t e = refuseWhileLeftInBootLoader())
        return e;

    closeSocket();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return code::kSocket;

    // A wait the user ended says what became of the coupler by how far the run got.
    auto ended = [this](int32_t e) {
        closeSocket();
        if (e == code::kCancelled)
            return cancelledBeforeWriting();
        keepWhatAFailureLeft();
        return e;
    };
    udp::Reply reply;
    keepCommandGoingOut();
    // Recorded before the request goes out: the coupler may act on it even when its reply is lost.
    reach(Reached::CommandSent);
    if (const int32_t e = exchange(udp::startDownload(startWords), 10, udp::kCmdStartDownload,
                                   code::kStartDownload, &reply))
        return ended(e);
    if (reply.words[3] != 0 || reply.words[4] != 4) {
        setDetail(inLanguage("Die Antwort des Kopplers auf den Start passt nicht (Wort 3 = %1, Wort 4 = %2; erwartet "
                             "werden 0 und 4).",
                             "The coupler's answer to the start does not fit (word 3 = %1, word 4 = %2; 0 and 4 "
                             "expected).")
                      .arg(reply.words[3])
                      .arg(reply.words[4]));
        return ended(code::kStartDownload);
    }
    reach(Reached::BootLoader);
    // Ten bytes were enough for this reply, so words 5 and 6 may be missing and read as 0: the
    // erase is then skipped, and a block size of 0 makes each sector a frame of its own.
    m_blockSize = reply.words[6];
    m_phase = (reply.words[5] == 2 || reply.words[5] == 5) ? 10 : 2;

    if (m_phase == 10) {
        port().onFlashIdentified(0, 0);
        // From the erase request on the flash may be erased, answered or not.
        reach(Reached::EraseAsked);
        if (const int32_t e = exchange(udp::eraseFlash(guardWord()), 6, udp::kCmdEraseFlash, code::kErase))
            return ended(e);
        m_phase = 11;
        // An unfinished erase must still be answered at each poll, since a poll without a valid
        // reply ends the run. keepAlive runs after every twentieth poll.
        for (int poll = 0; poll < kMaxErasePolls && m_phase != 2; ++poll) {
            if (timing().cancelled())
                return ended(code::kCancelled);
            std::vector<uint8_t> raw;
            if (const int32_t e = exchange(udp::checkEraseState(), 8, udp::kCmdCheckEraseState, code::kErase,
                                           nullptr, &raw))
                return ended(e);
            if (udp::eraseFinished(raw.data(), static_cast<int>(raw.size()))) {
                m_phase = 2;
                break;
            }
            timing().wait(1);
            if ((poll + 1) % 20 == 0)
                port().keepAlive();
        }
        if (m_phase != 2) {
            // The flash is not erased: writing now would corrupt it.
            return ended(code::kErase);
        }
    }

    // Five seconds in steps of 100 ms, each ending at its place on the clock: a step that ends
    // late shortens the next one instead of adding to the pause.
    QElapsedTimer pause;
    pause.start();
    for (int i = 0; i < 50; ++i) {
        if (timing().cancelled())
            return ended(code::kCancelled);
        port().keepAlive();
        if (const int step = wait::nextStepMs((i + 1) * 100, pause.elapsed(), 100))
            timing().wait(step);
    }

    const int32_t result = DownloadSectors(false, false, false);
    if (result != 0 || m_frameFailed) {
        closeSocket();
        // A frame whose wait the user ended is no failure of the coupler.
        if (result != code::kCancelledDownload && timing().cancelled())
            return cancelledDownload(sectorsConfirmed());
        // A frame that failed at the end-of-download header, which the download does not report.
        tellStoppedDownload();
        if (!leftInBootLoader().known())
            setLeftInBootLoader({LeftState::Kind::Stopped, sectorsConfirmed(), sectorsToWrite()});
        return result != 0 ? result : code::kFramingFrame;
    }
    const std::vector<uint8_t> end = udp::endOfDownload();
    // No reply is awaited, and the result of the run does not depend on this datagram.
    sendDatagram(end.data(), static_cast<int>(end.size()));
    closeSocket();
    return code::kOk;
}

// Opens the emulated channel: 0 lets takeByte accept the first header, and m_sectorSize must be
// set before data arrives because it decides where a sector ends. The base class is called last,
// with the framing ready.
void UdpFirmwareLoader::onTransferStart(uint32_t total, uint32_t sectorSize)
{
    m_pendingReply = 0;
    m_headerIndex = 0;
    m_sectorSize = sectorSize;
    m_sequence = 0;
    m_confirmedSectors = 0;
    FirmwareLoader::onTransferStart(total, sectorSize);
}

// Sends the frame collected in m_send and waits for its reply, without a second try. The data
// already lies behind the 14 header bytes, so two 256-byte sectors go out as 526 bytes. A failure
// sets m_frameFailed and closes the socket, which makes later frames fail without a further wait.
int32_t UdpFirmwareLoader::sendFrame()
{
    udp::downloadHeader(m_send.data(), static_cast<uint16_t>(m_frameBytes), m_sequence,
                        static_cast<uint16_t>(m_frameAddress & 0xFFFF), static_cast<uint8_t>(m_frameAddress >> 16));
    ++m_sequence;
    const int length = static_cast<int>(m_frameBytes) + udp::kDownloadHeader;
    const uint32_t sectorsInFrame = m_sectorSize > 0 ? m_frameBytes / m_sectorSize : 0;
    m_frameBytes = 0;
    ++m_framesSent;
    if (!sendDatagram(m_send.data(), length)) {
        m_frameFailed = true;
        closeSocket();
        return code::kFramingFrame;
    }
    const int n = awaitReply(m_receive);
    // A default Reply has the status Short, so silence takes the same failure path as a bad
    // answer.
    const udp::Reply r = n < 0 ? udp::Reply{} : udp::decodeReply(m_receive.data(), n, 8, udp::kCmdDownload);
    if (r.status != udp::Reply::Status::Ok) {
        m_frameFailed = true;
        closeSocket();
        return code::kFramingFrame;
    }
    // Sectors count as confirmed only here; the acknowledgement from receiveBytes may come while
    // the sector still waits in m_send.
    m_confirmedSectors += sectorsInFrame;
    return code::kOk;
}

// Stops at the first byte refused; the bytes before it stay taken. A call must not run past the
// end of a sector, since takeByte then wants the acknowledgement read first.
int32_t UdpFirmwareLoader::sendBytes(const uint8_t* buffer, int count)
{
    if (count < 1)
        return code::kFramingCount;
    for (int i = 0; i < count; ++i) {
        if (const int32_t e = takeByte(buffer[i]))
            return e;
    }
    return code::kOk;
}

int32_t UdpFirmwareLoader::takeByte(uint8_t b)
{
    if (m_pendingReply != 0)
        return code::kFramingPending;
    if (m_headerIndex < m_headerLength) {
        // Gives the low address byte index 0 for both header lengths: with four bytes the prefix
        // gets -1, with three the first byte gets 0. The address bytes 00 20 01 build 0x012000.
        const int index = m_headerIndex++ - (m_headerLength - 3);
        if (index < 0)
            return code::kOk;   // the prefix byte
        if (index == 0)
            m_sectorAddress = (m_sectorAddress & ~0xFFu) | b;
        else if (index == 1)
            m_sectorAddress = (m_sectorAddress & ~0xFF00u) | static_cast<uint32_t>(b) << 8;
        else
            m_sectorAddress = (m_sectorAddress & 0xFFFFu) | static_cast<uint32_t>(b) << 16;
        if (index < 2)
            return code::kOk;
        m_sectorBytes = 0;
        const bool end = m_sectorAddress == 0x00A000;
        // A frame carries one start address, so it can grow only by the sector that follows
        // directly, within the same 64 KB segment. With 256-byte sectors, 0x020000 follows
        // 0x01FF00 but changes the segment, so the old frame goes out first. The address 0x00A000
        // sends off whatever is still collected.
        if (m_frameBytes > 0
            && (end || !m_haveLastSector || m_lastSectorAddress + m_sectorSize != m_sectorAddress
                || (m_lastSectorAddress >> 16) != (m_sectorAddress >> 16))) {
            if (const int32_t e = sendFrame())
                return e;
        }
        if (m_frameBytes == 0)
            m_frameAddress = m_sectorAddress;
        return code::kOk;
    }
    // Keeps the write inside m_send; a sector larger than 16370 bytes is refused here.
    if (m_frameBytes >= static_cast<uint32_t>(udp::kMaxFrameData))
        return code::kFramingFrame;
    m_send[udp::kDownloadHeader + m_frameBytes++] = b;
    if (++m_sectorBytes == m_sectorSize) {
        m_lastSectorAddress = m_sectorAddress;
        m_haveLastSector = true;
        m_pendingReply = 1;
        m_headerIndex = 0;
        // The max keeps a negative block size from turning into a huge unsigned limit.
        const uint32_t limit = std::min<uint32_t>(static_cast<uint32_t>(std::max(m_blockSize, 0)),
                                                  static_cast<uint32_t>(udp::kMaxFrameData));
        // The frame goes out as soon as one more sector would not fit: with a limit of 1024 and
        // 256-byte sectors, 768 + 256 still fits, but 1024 + 256 does not, so it is sent after the
        // fourth.
        if (m_frameBytes + m_sectorSize > limit)
            return sendFrame();
    }
    return code::kOk;
}

// Plays the two-byte answer to a sector, one byte per call: '$' while m_pendingReply is 1, '5'
// while it is 2, then 0 lets takeByte go on. A read of another length or at another time fails and
// changes nothing.
int32_t UdpFirmwareLoader::receiveBytes(uint8_t* buffer, int count)
{
    if (count != 1) {
        if (m_pendingReply == 1)
            return code::kEmulationCount1;
        if (m_pendingReply == 2)
            return code::kEmulationCount2;
        return code::kEmulationIdle;
    }
    if (m_pendingReply == 1) {
        buffer[0] = '$';
        m_pendingReply = 2;
        return code::kOk;
    }
    if (m_pendingReply == 2) {
        buffer[0] = '5';
        m_pendingReply = 0;
        return code::kOk;
    }
    return code::kEmulationIdle;
}

} // namespace tvk::firmware
