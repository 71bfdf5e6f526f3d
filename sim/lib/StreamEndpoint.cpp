/*
 * Bytes from a transport collect in m_buffer, where process() cuts out complete requests, checks
 * their length and checksum, and hands each to answerFrame() or answerTelegram(). These carry the
 * request out on the shared Station, build the answer and pass it through applyFault(), which may
 * damage or withhold it. What is still incomplete stays in the buffer for the next input(). A
 * disconnect fault leaves only a flag, which the transport collects with takeDisconnect() after
 * input().
 */
#include "sim/lib/StreamEndpoint.h"

#include <vector>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/Crc16.h"
#include "platform/devcom/SerialFrame.h"
#include "sim/lib/RequestLog.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::devcom;

namespace {

constexpr uint8_t kTelegramStart0 = 0xFD;
constexpr uint8_t kTelegramStart1 = 0x02;
constexpr int kTelegramHeader = 10;
// Ten header bytes and the two bytes of the sum, with no values between them.
constexpr int kTelegramMin = 12;
// The length byte bounds every telegram: a read answer holds at most 121 registers.
constexpr int kTelegramMax = 255;
// (255 - 12) / 2 = 121 registers, rounded down; such an answer is 12 + 242 = 254 bytes long.
constexpr int kTelegramMaxReadCount = (kTelegramMax - kTelegramMin) / 2;

// The caller gives the size so that a received telegram can be summed without its own last two
// bytes. A telegram has at most 253 bytes before the sum, 253 * 255 = 64515, so the 16 bits do not
// wrap.
uint16_t byteSum(const QByteArray& b, qsizetype size)
{
    uint32_t sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum += static_cast<uint8_t>(b[i]);
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// Gives the index of the first such pair, or -1. A lone first byte at the end of the buffer does
// not match; process() keeps it until its partner arrives.
qsizetype findStart(const QByteArray& b, uint8_t s0, uint8_t s1)
{
    for (qsizetype i = 0; i + 1 < b.size(); ++i) {
        if (static_cast<uint8_t>(b[i]) == s0 && static_cast<uint8_t>(b[i + 1]) == s1)
            return i;
    }
    return -1;
}

} // namespace

StreamEndpoint::StreamEndpoint(Station& station, QString transport, RequestLog* log, FaultPlan* faults)
    : m_station(station), m_transport(std::move(transport)), m_log(log), m_faults(faults)
{
}

void StreamEndpoint::log(const QString& text)
{
    if (m_log)
        m_log->write(m_transport, text);
}

// m_sinceInput may keep running, because input() looks at it only when the buffer holds something.
void StreamEndpoint::reset()
{
    m_buffer.clear();
    m_disconnect = false;
}

// Reading clears the flag, so one fault drops one link and not the next one too.
bool StreamEndpoint::takeDisconnect()
{
    const bool d = m_disconnect;
    m_disconnect = false;
    return d;
}

QByteArray StreamEndpoint::pollOutput()
{
    return m_station.rawMode() ? m_station.takeRawOutput() : QByteArray();
}

QByteArray StreamEndpoint::input(const QByteArray& bytes)
{
    // Tested before the new bytes are appended, so that they start afresh and are not taken for
    // the rest of an abandoned request. The timer restarts with each input: a slow request
    // survives as long as no single gap exceeds 200 ms.
    if (!m_buffer.isEmpty() && m_sinceInput.isValid() && m_sinceInput.elapsed() > kIdleResetMs) {
        log(QStringLiteral("dropped %1 bytes of an incomplete request").arg(m_buffer.size()));
        m_buffer.clear();
    }
    m_sinceInput.start();
    m_buffer.append(bytes);
    QByteArray out = process();
    // The bound applies after process() has taken out the complete requests, so a large burst of
    // whole requests is answered and not dropped.
    if (m_buffer.size() > kMaxBuffered) {
        log(QStringLiteral("dropped %1 bytes beyond the input bound").arg(m_buffer.size()));
        m_buffer.clear();
    }
    return out;
}

// Each pass consumes one request or some useless bytes, or returns because more input is needed.
// The answers to several requests received together are joined in their order.
QByteArray StreamEndpoint::process()
{
    QByteArray out;
    for (;;) {
        // Tested in each pass: if the request just handled put the station in raw mode, the bytes
        // behind it must reach the boot loader unparsed.
        if (m_station.rawMode()) {
            if (!m_buffer.isEmpty()) {
                m_station.rawInput(m_buffer);
                m_buffer.clear();
            }
            out += m_station.takeRawOutput();
            return out;
        }
        const qsizetype frameAt = findStart(m_buffer, serial::kRequestStart0, serial::kRequestStart1);
        const qsizetype telegramAt = findStart(m_buffer, kTelegramStart0, kTelegramStart1);
        qsizetype at = frameAt;
        bool telegram = false;
        // The pattern that comes first wins, so that requests of both kinds are handled in stream
        // order. With a frame at 12 and a telegram at 4, the telegram is taken and the frame waits
        // for the next pass.
        if (telegramAt >= 0 && (frameAt < 0 || telegramAt < frameAt)) {
            at = telegramAt;
            telegram = true;
        }
        if (at < 0) {
            // Keep a last byte that may begin a start pattern.
            const uint8_t last = m_buffer.isEmpty() ? 0 : static_cast<uint8_t>(m_buffer.back());
            const bool keep = last == serial::kRequestStart0 || last == kTelegramStart0;
            // For seven bytes ending in FD, six are dropped. When only that byte is left, drop is
            // 0 and nothing is logged.
            const qsizetype drop = m_buffer.size() - (keep ? 1 : 0);
            if (drop > 0)
                log(QStringLiteral("skipped %1 bytes without a start pattern").arg(drop));
            m_buffer.remove(0, drop);
            return out;
        }
        if (at > 0) {
            log(QStringLiteral("skipped %1 bytes before a start pattern").arg(at));
            m_buffer.remove(0, at);
        }
        if (!telegram) {
            if (m_buffer.size() < serial::kHeaderSize)
                return out;
            // The fixed offsets below hold because the start pattern is now at index 0. An
            // impossible length means the pattern was chance; without this test the loop could
            // wait for data that never comes.
            const int n = getLe16(m_buffer, 14);
            if (n > serial::kMaxData) {
                m_buffer.remove(0, 1);
                continue;
            }
            const qsizetype total = serial::kHeaderSize + n + 2;
            if (m_buffer.size() < total)
                return out;
            // The CRC leaves out the two start bytes and its own two bytes, hence total - 4.
            const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(m_buffer.constData()) + 2,
                                       static_cast<size_t>(total - 4));
            if (crc != getLe16(m_buffer, total - 2)) {
                log(QStringLiteral("request with a bad CRC, not answered"));
                // Only one byte goes, not the whole span, because a genuine request may begin
                // inside what looked like a frame.
                m_buffer.remove(0, 1);
                continue;
            }
            const QByteArray frame = m_buffer.left(total);
            m_buffer.remove(0, total);
            out += answerFrame(frame);
        } else {
            if (m_buffer.size() < 3)
                return out;
            const int n = static_cast<uint8_t>(m_buffer[2]);
            // Besides rejecting chance patterns, this guarantees that answerTelegram() can index
            // the ten header bytes and that n - 2 is not negative.
            if (n < kTelegramMin) {
                m_buffer.remove(0, 1);
                continue;
            }
            if (m_buffer.size() < n)
                return out;
            if (byteSum(m_buffer, n - 2) != getLe16(m_buffer, n - 2)) {
                log(QStringLiteral("telegram with a bad sum, not answered"));
                m_buffer.remove(0, 1);
                continue;
            }
            const QByteArray t = m_buffer.left(n);
            m_buffer.remove(0, n);
            out += answerTelegram(t);
        }
    }
}

// Expects a whole frame whose CRC process() has checked. Requests for another address or during a
// restart return before a fault is taken, so they do not use up the planned count.
QByteArray StreamEndpoint::answerFrame(const QByteArray& bytes)
{
    const serial::Frame req = serial::decode(bytes, false);
    const QString what = serial::describe(req);
    if (req.multipoint != m_station.multipoint) {
        log(what + QStringLiteral(": for multipoint %1, not answered").arg(req.multipoint));
        return {};
    }
    if (!m_station.available()) {
        log(what + QStringLiteral(": coupler restarting, not answered"));
        return {};
    }
    if (m_faults)
        m_faults->noteHandled(QStringLiteral("%1 %2 %3 %4 %5")
                                  .arg(req.function == serial::kFnWrite ? QStringLiteral("write") : QStringLiteral("read"))
                                  .arg(req.position)
                                  .arg(req.table)
                                  .arg(req.first)
                                  .arg(req.count));
    const Fault fault = m_faults ? m_faults->take() : Fault::None;
    // The answer starts as a copy, so position, table, first register and count repeat the
    // request. The ident is the station's own, even when the request is refused for a wrong one.
    serial::Frame resp = req;
    resp.response = true;
    resp.ident = m_station.identWord;
    resp.data.clear();
    resp.status = ComErrNo;
    std::vector<int> before;   // what a write's registers held, for the log
    if (req.ident != m_station.identWord) {
        resp.status = ComErrIdent;
    } else if (req.function == serial::kFnRead) {
        // A read must carry no data; a refused or failed read is answered with the status and no
        // values.
        if (req.count == 0 || req.count > serial::kMaxRegisters || !req.data.isEmpty()) {
            resp.status = ComErrDataLength;
        } else {
            std::vector<uint16_t> values(req.count);
            resp.status = static_cast<uint8_t>(m_station.read(req.position, req.table, req.first, req.count, values.data()));
            if (resp.status == ComErrNo) {
                for (uint16_t v : values)
                    putLe16(resp.data, v);
            }
        }
    } else if (req.function == serial::kFnWrite) {
        if (req.count == 0 || req.data.size() != 2 * req.count) {
            resp.status = ComErrDataLength;
        } else {
            std::vector<uint16_t> values(req.count);
            for (int i = 0; i < req.count; ++i)
                values[static_cast<size_t>(i)] = getLe16(req.data, 2 * i);
            // Has to happen before the write, which replaces the values the log wants to show.
            if (m_log && m_log->values())
                before = m_station.peekRange(req.position, req.table, req.first, req.count);
            resp.status = static_cast<uint8_t>(m_station.write(req.position, req.table, req.first, req.count, values.data()));
        }
    } else {
        resp.status = ComErrRegResponse;
    }
    log(what + QStringLiteral(" -> %1").arg(comErrText(resp.status))
        + (fault != Fault::None ? QStringLiteral(" [fault %1]").arg(faultName(fault)) : QString())
        + (req.function == serial::kFnWrite && m_log ? m_log->registersText(req.data, before) : QString()));
    // These kinds change fields and so come before encoding; the others work on the encoded bytes
    // in applyFault(). The log line above already holds the true result.
    switch (fault) {
    case Fault::WrongIdent: resp.ident = static_cast<uint16_t>(resp.ident ^ 0xFFFF); break;
    case Fault::WrongMultipoint: resp.multipoint = static_cast<uint8_t>(resp.multipoint + 1); break;
    case Fault::Mismatch: resp.first = static_cast<uint16_t>(resp.first + 1); break;
    default: break;
    }
    return applyFault(fault, serial::encode(resp));
}

QByteArray StreamEndpoint::answerTelegram(const QByteArray& t)
{
    const int n = static_cast<uint8_t>(t[2]);
    const uint8_t multipoint = static_cast<uint8_t>(t[4]);
    const int count = static_cast<uint8_t>(t[5]);
    const uint8_t marker = static_cast<uint8_t>(t[6]);
    const int position = static_cast<uint8_t>(t[7]);
    const uint8_t tableByte = static_cast<uint8_t>(t[8]);
    const int first = static_cast<uint8_t>(t[9]);
    const bool isWrite = (tableByte & 0x80) != 0;
    // Table byte 0xE3 is a write to table 0x63 = 99.
    const int tableNo = tableByte & 0x7F;
    const QString what = QStringLiteral("telegram %1 pos %2 table %3 R%4 count %5")
                             .arg(isWrite ? QStringLiteral("write") : QStringLiteral("read"))
                             .arg(position)
                             .arg(tableNo)
                             .arg(first)
                             .arg(count);
    if (marker != 'R' || multipoint != m_station.multipoint || !m_station.available()) {
        log(what + QStringLiteral(": not answered"));
        return {};
    }
    int32_t err = ComErrNo;
    std::vector<uint16_t> values(static_cast<size_t>(count));
    std::vector<int> before;   // what a write's registers held, for the log
    bool controlBlock = false;
    if (isWrite) {
        // A write of 4 registers must be 12 + 8 = 20 bytes long, which also keeps the loop below
        // inside the telegram.
        if (count == 0 || n != kTelegramMin + 2 * count) {
            err = ComErrDataLength;
        } else {
            for (int i = 0; i < count; ++i)
                values[static_cast<size_t>(i)] = getLe16(t, kTelegramHeader + 2 * i);
            controlBlock = position == 0 && tableNo == family::kCommandTable && first == 0 && count == 4
                && values[0] == family::kCmdFirmwareEntry && values[1] == 1 && values[2] == family::kEraseGuardWord
                && values[3] == 0;
            if (m_log && m_log->values())
                before = m_station.peekRange(position, tableNo, first, count);
            err = m_station.write(position, tableNo, first, count, values.data());
        }
    } else if (count == 0 || count > kTelegramMaxReadCount || n != kTelegramMin) {
        err = ComErrDataLength;   // an answer that long would not fit its length byte
    } else {
        err = m_station.read(position, tableNo, first, count, values.data());
    }
    // The write has been carried out, but the fault plan is not asked, so a planned fault waits
    // for a later request.
    if (controlBlock) {
        log(what + QStringLiteral(": boot-loader entry -> %1").arg(comErrText(err)));
        return {};
    }
    const Fault fault = m_faults ? m_faults->take() : Fault::None;
    log(what + QStringLiteral(" -> %1").arg(comErrText(err))
        + (fault != Fault::None ? QStringLiteral(" [fault %1]").arg(faultName(fault)) : QString())
        + (isWrite && m_log ? m_log->registersText(t.mid(kTelegramHeader, 2 * count), before) : QString()));
    QByteArray a;
    a.append(static_cast<char>(0x02));
    a.append(static_cast<char>(0xFD));
    a.append('\0');   // length, set below
    a.append(t[3]);
    a.append(static_cast<char>(multipoint));
    a.append(static_cast<char>(count));
    a.append('R');
    a.append(static_cast<char>(position));
    // A refused request to table 100 (0x64) comes back as 0xE4; after a successful write the bit
    // is clear, unlike in the request.
    a.append(static_cast<char>(tableNo | (err != ComErrNo ? 0x80 : 0)));
    a.append(static_cast<char>(first));
    if (!isWrite && err == ComErrNo) {
        for (uint16_t v : values)
            putLe16(a, v);
    }
    // The two added bytes are the sum, not yet appended. The length must be in place first because
    // the sum covers it.
    a[2] = static_cast<char>(a.size() + 2);   // at most kTelegramMax: longer reads are refused above
    putLe16(a, byteSum(a, a.size()));
    return applyFault(fault, a);
}

// Serves both protocols, as each ends in a two-byte checksum. The kinds that answerFrame() puts
// into fields leave the bytes unchanged here.
QByteArray StreamEndpoint::applyFault(Fault fault, QByteArray answer)
{
    switch (fault) {
    case Fault::NoAnswer:
        return {};
    case Fault::BadCrc:
        // XOR with a value other than zero is certain to change the byte, so the checksum cannot
        // match by luck.
        answer[answer.size() - 1] = static_cast<char>(answer[answer.size() - 1] ^ 0x5A);
        return answer;
    case Fault::Garbage:
        return QByteArray(answer.size(), '\x3C');
    case Fault::Truncate:
        return answer.left(answer.size() / 2);
    case Fault::Disconnect:
        // No bytes are sent; the transport learns of the drop through takeDisconnect().
        m_disconnect = true;
        return {};
    default:
        return answer;
    }
}

} // namespace tvk::sim
