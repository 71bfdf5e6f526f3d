// Reading and writing data of an IO-Link device behind a port of the master: through the
// device-access library in the host (directly or tunnelled through a gateway), or through the
// command interface in the registers of the master terminal QT6004.
#include <algorithm>
#include <cstring>
#include <vector>
#include <QElapsedTimer>
#include <QThread>

#include "ext/iolink/master/GxExtPP.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/NelmFrame.h"
#include "platform/wait/OffWindow.h"

namespace tvk::iolink {

namespace {

// Why the write that ends a register request is not looked at.
constexpr char kEndIsBestEffort[] = "ending the command is best effort; the request's own outcome is told";

// Registers of the command interface.
constexpr int kRegCommand = 32;
constexpr int kRegStatus = 33;
constexpr int kRegIndex = 34;
constexpr int kRegLengthSubindex = 35;
constexpr uint16_t kCommandPage = 8;
constexpr uint16_t kCommandStart = 1;
constexpr uint16_t kCommandEnd = 2;
constexpr uint16_t kStatusRunning = 1;
constexpr uint16_t kStatusDone = 2;
constexpr uint16_t kStatusError = 3;

uint16_t commandFor(bool write, uint32_t indexGroup, uint16_t portNumber)
{
    const uint16_t n = portNumber & 3;
    if (indexGroup == kGroupIdentification && !write)
        return static_cast<uint16_t>((n + 1) * 0x1000);
    if (indexGroup == kGroupParameter)
        return static_cast<uint16_t>(write ? (n + 1) * 0x100 : (n + 1) * 0x10);
    return 2;
}

void putLe16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLe32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (at + static_cast<size_t>(i) < b.size() ? b[at + static_cast<size_t>(i)] : 0);
    return v;
}

// A step of a request without a usable answer: the terminal did not answer it, or its answer was
// one that does not belong to it (another request's).
QString unanswered(const QString& step, int32_t code)
{
    if (code == ComErrOtherAnswer)
        return step.startsWith(QLatin1String("after "))
            ? QStringLiteral("the master terminal's answer %1 does not belong to it").arg(step)
            : QStringLiteral("the master terminal's answer to %1 does not belong to it").arg(step);
    return QStringLiteral("the master terminal did not answer %1").arg(step);
}

} // namespace

QString isduErrorMeaning(uint32_t code)
{
    // The error codes of a device's answer as the IO-Link standard names them.
    static const struct {
        uint16_t code;
        const char* text;
    } meanings[] = {
        {0x8000, "device application error, no details"},
        {0x8011, "index not available"},
        {0x8012, "subindex not available"},
        {0x8020, "service temporarily not available"},
        {0x8021, "service temporarily not available, local control"},
        {0x8022, "service temporarily not available, device control"},
        {0x8023, "access denied"},
        {0x8030, "parameter value out of range"},
        {0x8031, "parameter value above limit"},
        {0x8032, "parameter value below limit"},
        {0x8033, "parameter length overrun"},
        {0x8034, "parameter length underrun"},
        {0x8035, "function not available"},
        {0x8036, "function temporarily unavailable"},
        {0x8040, "invalid parameter set"},
        {0x8041, "inconsistent parameter set"},
        {0x8082, "application not ready"},
    };
    for (const auto& m : meanings)
        if (m.code == code)
            return QString::fromLatin1(m.text);
    return {};
}

uint32_t CGxExtPP::ReadDeviceData(const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                                  uint32_t length, uint8_t* buffer)
{
    if (hostMode)
        return hostRequest(false, address, indexGroup, indexOffset, length, buffer, nullptr);
    if (registerMode)
        return registerRequest(false, address, indexGroup, indexOffset, length, buffer, nullptr);
    return ended(Ended::NoWay, kResultNoStatus);
}

uint32_t CGxExtPP::WriteDeviceData(const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                                   uint32_t length, const uint8_t* data)
{
    if (hostMode)
        return hostRequest(true, address, indexGroup, indexOffset, length, nullptr, data);
    if (registerMode)
        return registerRequest(true, address, indexGroup, indexOffset, length, nullptr, data);
    return ended(Ended::NoWay, kResultNoStatus);
}

uint32_t CGxExtPP::ended(Ended how, uint32_t result, int32_t detail)
{
    m_ended = how;
    m_lastResult = result;
    m_lastDetail = detail;
    if (how != Ended::Done || result != 0)
        m_lastReplyLength = 0;
    return result;
}

bool CGxExtPP::lastRequestLostItsAnswer() const
{
    if (m_ended == Ended::Done)
        return false;
    return !(m_ended == Ended::ErrorUnread && m_lastDetail == ComErrNo);
}

QString CGxExtPP::lastFailure() const
{
    auto hex = [](uint32_t v, int digits) {
        return QStringLiteral("0x") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    };
    switch (m_ended) {
    case Ended::Done: {
        if (m_lastResult == 0)
            return {};
        // The code as it came back: the device's error word sits in the low half of a result, a
        // code of the upper half alone is shown as that half.
        const uint32_t high = m_lastResult >> 16;
        const uint32_t low = m_lastResult & 0xFFFF;
        const QString code = high == 0 ? hex(low, 4) : low == 0 ? hex(high, 4) : hex(m_lastResult, 8);
        const QString meaning = isduErrorMeaning(high == 0 ? low : low == 0 ? high : 0);
        return QStringLiteral("Errorcode: ") + code + (meaning.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(meaning));
    }
    case Ended::NoWay:
        return QStringLiteral("the master is reached neither through the host nor through its registers");
    case Ended::PortNotOpened:
        return QStringLiteral("the device-access port could not be opened");
    case Ended::NotThisMaster:
        return QStringLiteral("the address is not one of this master's ports");
    case Ended::NotOnRegisters:
        return QStringLiteral("the master terminal's registers carry no request for this address");
    case Ended::PageSelect:
        if (comErrAnswerLost(m_lastDetail))
            return QStringLiteral("%1 (%2, %3); the request was not started")
                .arg(unanswered(QStringLiteral("the page select"), m_lastDetail), comErrText(m_lastDetail),
                     hex(static_cast<uint32_t>(m_lastDetail), 4));
        return QStringLiteral("the master terminal did not take the page select (%1, %2)")
            .arg(comErrText(m_lastDetail), hex(static_cast<uint32_t>(m_lastDetail), 4));
    case Ended::NoAnswer:
        // The request was started: a write may have reached the device.
        if (m_lastWrite)
            return unanswered(QStringLiteral("after the request"), m_lastDetail) + QStringLiteral(": ")
                + answerLostText(m_lastDetail, 9);
        return QStringLiteral("%1 (%2)").arg(unanswered(QStringLiteral("after the request"), m_lastDetail),
                                             comErrText(m_lastDetail));
    case Ended::NotStarted:
        if (comErrAnswerLost(m_lastDetail))
            return QStringLiteral("%1 (R%2, %3); the request was not started")
                .arg(unanswered(QStringLiteral("the request's set-up"), m_lastDetail))
                .arg(m_lastRegister)
                .arg(comErrText(m_lastDetail));
        return QStringLiteral("the master terminal did not take the request's set-up (R%1, %2); the request was not started")
            .arg(m_lastRegister)
            .arg(comErrText(m_lastDetail));
    case Ended::AnswerUnread:
        return QStringLiteral("the master terminal's answer could not be read whole (R%1, %2); nothing was read")
            .arg(m_lastRegister)
            .arg(comErrText(m_lastDetail));
    case Ended::ErrorUnread:
        if (m_lastDetail == ComErrNo)
            return QStringLiteral("the device refused the request without an error code");
        return QStringLiteral("the device refused the request; its error code could not be read (R%1, %2)")
            .arg(m_lastRegister)
            .arg(comErrText(m_lastDetail));
    case Ended::ShortAnswer:
        // Without its result a write's answer says nothing of the device: it may have taken it.
        if (m_lastWrite)
            return QStringLiteral("the gateway's answer came cut short (%1 of %2 octets); the device may have taken the "
                                  "write")
                .arg(m_lastDetail)
                .arg(m_lastExpectedLength);
        return QStringLiteral("the gateway's answer came cut short (%1 of %2 octets); nothing was read")
            .arg(m_lastDetail)
            .arg(m_lastExpectedLength);
    case Ended::StillRunning:
        return QStringLiteral("the master terminal kept the request running for %1 ms").arg(statusPollTimeoutMs);
    case Ended::NoStatus:
        // A status the request never gives (0 after the terminal or its coupler restarted): a write
        // may have reached the device before.
        if (m_lastWrite)
            return QStringLiteral("the master terminal answered with status %1, neither done nor error; the device may "
                                  "have taken the write")
                .arg(m_lastDetail);
        return QStringLiteral("the master terminal answered with status %1, neither done nor error").arg(m_lastDetail);
    }
    return {};
}

QString CGxExtPP::lastFailureSuffix() const
{
    const QString failure = lastFailure();
    if (failure.isEmpty())
        return failure;
    return (m_ended == Ended::Done ? QStringLiteral(" ") : QStringLiteral(": ")) + failure;
}

uint32_t CGxExtPP::hostRequest(bool write, const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                               uint32_t length, uint8_t* buffer, const uint8_t* data)
{
    m_lastWrite = write;
    m_lastReplyLength = 0;
    if (NelmPortOpen() == 0)
        return ended(Ended::PortNotOpened, kResultNoPort);
    uint32_t result = 0;
    if (gatewayNetId.netId[0] != 0) {
        PexilAddress local;
        if (NelmGetLocalAddress(&local) != 0) {
            // No local address to answer to: nothing is sent (an unset source would misroute the reply).
            ignoreResult(NelmPortClose(), "closing the library port after a request that was not sent");
            return ended(Ended::PortNotOpened, kResultNoPort);
        }
        std::vector<uint8_t> request(44 + (write ? length + 2 : 0), 0);
        std::memcpy(request.data(), address.netId, 6);
        putLe16(request, 6, address.port);
        std::memcpy(request.data() + 8, local.netId, 6);
        putLe16(request, 14, local.port);
        putLe16(request, 16, write ? devcom::nelm::kCmdWrite : devcom::nelm::kCmdRead);
        putLe16(request, 18, 4);
        putLe32(request, 20, write ? 12 + length : 12);
        putLe32(request, 24, 0);
        putLe32(request, 28, invokeId++);
        putLe32(request, 32, indexGroup);
        putLe32(request, 36, indexOffset);
        putLe32(request, 40, length);
        if (write && length > 0)
            std::memcpy(request.data() + 44, data, length);
        PexilAddress gateway = gatewayNetId;
        gateway.port = kTunnelPort;
        std::vector<uint8_t> reply(write ? 36 : length + 42, 0);
        const int32_t rc = NelmSyncReadWriteReq(&gateway, 1, 2, static_cast<uint32_t>(reply.size()), reply.data(),
                                                static_cast<uint32_t>(request.size()), request.data());
        if (rc != 0) {
            result = static_cast<uint32_t>(rc);
        } else {
            // Only what the gateway sent is taken: an answer without its result, or a read's whose
            // length names more octets than came, is no answer (its missing octets are no zeros).
            const uint32_t got = std::min(NelmLastReadLength(), static_cast<uint32_t>(reply.size()));
            if (got < 36) {
                ignoreResult(NelmPortClose(), "closing the library port; the short answer is told");
                m_lastExpectedLength = 36;
                return ended(Ended::ShortAnswer, kResultShortAnswer, static_cast<int32_t>(got));
            }
            result = getLe32(reply, 32);
            if (!write && result == 0) {
                const uint32_t stated = got >= 40 ? getLe32(reply, 36) : 0;
                if (got < 40 || stated > got - 40) {
                    ignoreResult(NelmPortClose(), "closing the library port; the short answer is told");
                    m_lastExpectedLength = got < 40 ? 40 : 40 + stated;
                    return ended(Ended::ShortAnswer, kResultShortAnswer, static_cast<int32_t>(got));
                }
                const uint32_t count = std::min(stated, length);
                std::memcpy(buffer, reply.data() + 40, count);
                m_lastReplyLength = count;
            }
        }
    } else if (write) {
        result = static_cast<uint32_t>(NelmSyncWriteReq(&address, indexGroup, indexOffset, length, data));
    } else {
        // The library says how many bytes the device answered.
        result = static_cast<uint32_t>(NelmSyncReadReq(&address, indexGroup, indexOffset, length, buffer));
        m_lastReplyLength = result == 0 ? std::min(NelmLastReadLength(), length) : 0;
    }
    ignoreResult(NelmPortClose(), "closing the library port after the request; its result is taken");
    return ended(Ended::Done, result);
}

uint32_t CGxExtPP::registerRequest(bool write, const PexilAddress& address, uint32_t indexGroup,
                                   uint32_t indexOffset, uint32_t length, uint8_t* buffer, const uint8_t* data)
{
    if (!std::equal(masterNetId.begin(), masterNetId.end(), address.netId))
        return ended(Ended::NotThisMaster, kResultNotThisMaster);
    // Only the ports of the master are reached through its registers; requests for the master's
    // own configuration objects belong to the host, and the port registers carry those settings.
    if (address.port < kFirstPortNumber || address.port > kFirstPortNumber + 3)
        return ended(Ended::NotOnRegisters, kResultNotOnRegisters);
    // The request with its status polls runs off the window's thread; the box is the window's.
    const uint32_t result = wait::offWindowThreadResult(
        [&] { return registerTransfer(write, address, indexGroup, indexOffset, length, buffer, data); });
    if (m_ended == Ended::PageSelect)
        noCommunication();
    return result;
}

uint32_t CGxExtPP::registerTransfer(bool write, const PexilAddress& address, uint32_t indexGroup,
                                    uint32_t indexOffset, uint32_t length, uint8_t* buffer, const uint8_t* data)
{
    m_lastWrite = write;
    m_lastReplyLength = 0;
    const int32_t select = writeReg(kRegPage, kCommandPage);
    if (select != ComErrNo)
        return ended(Ended::PageSelect, static_cast<uint32_t>(select), select);
    // The request's set-up: the index, length and a write's data. Every register of it must have
    // been taken before the command starts the request, or the device would get another request
    // than the one asked for; a set-up that failed starts nothing.
    int page = kCommandPage;
    int32_t setup = writeReg(kRegCommand, kCommandStart);
    int setupRegister = kRegCommand;
    const auto step = [&](int reg, uint16_t value) {
        if (setup != ComErrNo)
            return;
        setup = writeReg(reg, value);
        setupRegister = reg;
    };
    if (indexGroup == kGroupParameter) {
        step(kRegIndex, static_cast<uint16_t>(indexOffset >> 16));
        step(kRegLengthSubindex, static_cast<uint16_t>((length << 8) + (indexOffset & 0xFF)));
    }
    if (write) {
        const uint32_t words = (length + 1) / 2;
        for (uint32_t i = 4; i < 4 + words && setup == ComErrNo; ++i) {
            if (i % 16 == 0) {
                page = static_cast<int>(kCommandPage + i / 16);
                step(kRegPage, static_cast<uint16_t>(page));
            }
            const uint32_t k = 2 * (i - 4);
            const uint16_t low = data[k];
            const uint16_t high = k + 1 < length ? data[k + 1] : 0;
            step(static_cast<int>(32 + i % 16), static_cast<uint16_t>(low | (high << 8)));
        }
    }
    // Back to page 8 after a write's data: the command goes to R32 of page 8 only, never into a
    // data word of another page, so a select not taken starts nothing.
    bool onCommandPage = true;
    if (page != kCommandPage) {
        const int32_t back = writeReg(kRegPage, kCommandPage);
        onCommandPage = back == ComErrNo;
        if (setup == ComErrNo && !onCommandPage) {
            setup = back;
            setupRegister = kRegPage;
        }
    }
    if (setup != ComErrNo) {
        if (onCommandPage)
            ignoreResult(writeReg(kRegCommand, kCommandEnd), kEndIsBestEffort);
        m_lastRegister = setupRegister;
        return ended(Ended::NotStarted, kResultNotStarted, setup);
    }
    const int32_t started = writeReg(kRegCommand, commandFor(write, indexGroup, address.port));
    if (!comErrAnswerLost(started) && started != ComErrNo) {
        // Refused or not sent: the command never reached the device.
        ignoreResult(writeReg(kRegCommand, kCommandEnd), kEndIsBestEffort);
        m_lastRegister = kRegCommand;
        return ended(Ended::NotStarted, kResultNotStarted, started);
    }

    uint16_t status = 0;
    int32_t statusRead = readReg(kRegStatus, status);
    QElapsedTimer clock;
    clock.start();
    while (statusRead == ComErrNo && status == kStatusRunning && clock.elapsed() < statusPollTimeoutMs) {
        QThread::msleep(1);
        statusRead = readReg(kRegStatus, status);
    }
    if (statusRead != ComErrNo) {
        // No status is no status "neither done nor error": the terminal stopped answering. The
        // command's own code tells more when its answer was lost already.
        ignoreResult(writeReg(kRegCommand, kCommandEnd), kEndIsBestEffort);
        const int32_t code = comErrAnswerLost(started) ? started : statusRead;
        return ended(Ended::NoAnswer, kResultNoAnswer, code);
    }

    // The answer's registers: every one of them read, or the answer is not taken at all (a word
    // not read is no zero the device sent).
    int32_t answerCode = ComErrNo;
    const auto answerWord = [&](int reg) -> uint16_t {
        uint16_t value = 0;
        if (answerCode != ComErrNo)
            return 0;
        answerCode = readReg(reg, value);
        if (answerCode != ComErrNo)
            m_lastRegister = reg;
        return value;
    };
    const auto answerPage = [&](int p) {
        if (answerCode != ComErrNo)
            return;
        answerCode = writeReg(kRegPage, static_cast<uint16_t>(p));
        if (answerCode != ComErrNo)
            m_lastRegister = kRegPage;
    };

    uint32_t result = kResultNoStatus;
    Ended how = Ended::NoStatus;
    if (status == kStatusRunning) {
        result = kResultTimeout;
        how = Ended::StillRunning;
    } else if (!write) {
        if (status == kStatusDone || status == kStatusError) {
            const uint32_t replyLength = answerWord(kRegLengthSubindex) >> 8;
            const uint32_t words = (replyLength + 1) / 2;
            std::vector<uint8_t> reply(2 * words, 0);
            page = kCommandPage;
            for (uint32_t k = 0; k < words && answerCode == ComErrNo; ++k) {
                if ((k + 4) % 16 == 0) {
                    page = static_cast<int>(kCommandPage + (k + 4) / 16);
                    answerPage(page);
                }
                const uint16_t w = answerWord(static_cast<int>(32 + (k + 4) % 16));
                reply[2 * k] = static_cast<uint8_t>(w);
                reply[2 * k + 1] = static_cast<uint8_t>(w >> 8);
            }
            // The reply is read whole by now; the end command goes to page 8 only.
            if (page != kCommandPage)
                onCommandPage = writeReg(kRegPage, kCommandPage) == ComErrNo;
            if (answerCode != ComErrNo) {
                how = status == kStatusError ? Ended::ErrorUnread : Ended::AnswerUnread;
                result = status == kStatusError ? kResultErrorUnread : kResultNoAnswer;
            } else if (status == kStatusError) {
                // A refusal whose error word says nothing is still a refusal.
                result = getLe32(reply, 0);
                if (replyLength < 2 || result == 0)
                    result = kResultErrorUnread;
                how = result == kResultErrorUnread ? Ended::ErrorUnread : Ended::Done;
            } else {
                if (replyLength % 2)
                    reply[replyLength] = 0;   // the pad byte after the data
                // Into the caller's buffer goes at most what it asked for, the pad byte included
                // only when it lies inside that length.
                // An empty reply copies nothing (and has no data to copy from).
                if (const size_t count = std::min<size_t>(reply.size(), length); count > 0)
                    std::memcpy(buffer, reply.data(), count);
                m_lastReplyLength = std::min(replyLength, length);
                result = 0;
                how = Ended::Done;
            }
        }
    } else if (status == kStatusDone) {
        result = 0;
        how = Ended::Done;
    } else if (status == kStatusError) {
        const uint16_t low = answerWord(36);
        const uint16_t high = answerWord(37);
        result = (static_cast<uint32_t>(high) << 16) | low;
        how = Ended::Done;
        if (answerCode != ComErrNo || result == 0) {
            result = kResultErrorUnread;
            how = Ended::ErrorUnread;
        }
    }
    if (onCommandPage)
        ignoreResult(writeReg(kRegCommand, kCommandEnd), kEndIsBestEffort);
    return ended(how, result, how == Ended::AnswerUnread || how == Ended::ErrorUnread ? answerCode : status);
}

} // namespace tvk::iolink
