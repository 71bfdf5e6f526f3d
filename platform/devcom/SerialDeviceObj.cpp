#include "platform/devcom/SerialDeviceObj.h"

#include <algorithm>

#include <QElapsedTimer>

#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/QueuedTransfers.h"
#include "platform/wait/OffWindow.h"
#include "platform/wait/Wait.h"

namespace tvk::devcom {

int32_t SerialDeviceObj::PortOpen()
{
    const auto turn = transferTurn();
    const QString path = serialDevicePath(m_params.port());
    // What was queued for the port opened last (open still, or closed since) never goes out on
    // another one.
    if (!m_path.isEmpty() && path != m_path)
        queuedTransfersOpeningEnds(this);
    m_line.close();
    m_path = path;
    m_openError.clear();
    m_portOpened = !m_path.isEmpty() && m_line.open(m_path, m_params.baud(), &m_openError);
    if (m_path.isEmpty())
        m_openError = QStringLiteral("no COM port %1").arg(m_params.port());
    return m_portOpened ? 1 : 0;
}

int32_t SerialDeviceObj::PortClose()
{
    // What was queued for this station before (the zeros and the lease given back of a view that
    // just closed) goes out first, for up to a bound; a job under way then ends whole, and no other
    // starts before the port is closed. Other stations' queues go on.
    closeAfterQueuedTransfers(this, kCloseSettleMs, [this] {
        const auto turn = transferTurn();
        m_line.close();
        m_portOpened = false;
    });
    return ComErrNo;
}

bool SerialDeviceObj::ensureOpen()
{
    if (m_line.isOpen())
        return true;
    if (!m_portOpened)
        return false;
    // The line broke (a device unplugged and plugged in again, a pseudo-terminal replaced): try to
    // open it again. On the window's thread once (the request is then not sent; the next one tries
    // again), never a wait there; elsewhere for up to the time-out, in pauses that end with it.
    const bool once = wait::onWindowThread();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (m_line.open(m_path, m_params.baud(), &m_openError))
            return true;
        if (once)
            return false;
        const int pause = wait::nextStepMs(m_params.effectiveTimeout(), timer.elapsed(), kReopenStepMs);
        if (pause == 0)
            return false;
        wait::sleepFor(pause);
    }
}

int SerialDeviceObj::transferTime(int size) const
{
    const int baud = m_params.baud() > 0 ? m_params.baud() : 19200;
    return static_cast<int>((static_cast<int64_t>(size) * 11 * 1000 + baud - 1) / baud);
}

qint64 SerialDeviceObj::allowance(int size) const
{
    // In 64 bits: the largest time-out (2^31 - 1 ms) plus a line time must not wrap into a deadline
    // that has passed before the request was sent.
    return static_cast<qint64>(m_params.effectiveTimeout()) + transferTime(size);
}

int32_t SerialDeviceObj::transact(serial::Frame& request, serial::Frame& response)
{
    // A multipoint address no telegram carries, or a port that is not open: nothing is sent.
    const int32_t multipoint = m_params.multiPoint();
    if (multipoint < 0 || multipoint > 255)
        return ComErrNotSent;
    if (!ensureOpen())
        return ComErrNotSent;
    request.response = false;
    request.ident = static_cast<uint16_t>(m_params.identWord() & 0xFFFF);
    request.multipoint = static_cast<uint8_t>(multipoint);
    request.sequence = ++m_sequence;
    const QByteArray bytes = serial::encode(request);
    const qint64 timeout = m_params.effectiveTimeout();
    const qint64 sendAllowance = allowance(static_cast<int>(bytes.size()));

    m_line.discardInput();
    if (!m_line.writeAll(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                         wait::restMs(sendAllowance, 0))) {
        m_line.close();
        return ComErrSendTel;
    }

    // The time-out runs until the first byte of the response, counted from the moment the request
    // has left the line; from the first byte on, the response has the time it takes on the line
    // plus the time-out again.
    const int expected = serial::kHeaderSize + (request.function == serial::kFnRead ? 2 * request.count : 0) + 2;
    FrameScanner scanner(serial::responseFormat());
    QElapsedTimer timer;
    timer.start();
    qint64 deadline = sendAllowance;
    bool firstByte = false;
    QByteArray chunk;
    for (;;) {
        const int left = wait::restMs(deadline, timer.elapsed());
        if (left == 0)
            break;
        chunk.clear();
        const SerialLine::ReadStatus st = m_line.readSome(chunk, left);
        if (st == SerialLine::ReadStatus::Closed) {
            m_line.close();
            return ComErrSendTel;
        }
        if (st == SerialLine::ReadStatus::Timeout)
            continue;
        if (!firstByte) {
            firstByte = true;
            deadline = timer.elapsed() + timeout + transferTime(expected);
        }
        scanner.append(chunk);
        for (FrameScanner::Event ev = scanner.next(); ev != FrameScanner::Event::None; ev = scanner.next()) {
            if (ev == FrameScanner::Event::BadCrc)
                return ComErrCRC;
            response = serial::decode(scanner.frame(), true);
            if (response.sequence != request.sequence)
                continue;   // a late response to an earlier request
            if (response.ident != request.ident)
                return ComErrIdent;
            if (response.multipoint != request.multipoint)
                return ComErrMultipoint;
            if (response.status != ComErrNo)
                return response.status <= ComErrReadBackFault ? static_cast<int32_t>(response.status)
                                                              : static_cast<int32_t>(ComErrRegResponse);
            if (response.function != request.function || response.position != request.position
                || response.table != request.table || response.first != request.first
                || response.count != request.count)
                return ComErrOtherAnswer;   // the answer is another request's: ours got none
            const int dataSize = request.function == serial::kFnRead ? 2 * request.count : 0;
            if (response.data.size() != dataSize)
                return ComErrDataLength;
            return ComErrNo;
        }
    }
    if (scanner.partial())
        return ComErrTimeout2;
    if (scanner.skippedBytes() > 0)
        return ComErrStartPattern;
    return ComErrTimeout1;
}

int32_t SerialDeviceObj::readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words)
{
    serial::Frame request;
    request.function = serial::kFnRead;
    request.position = static_cast<uint8_t>(position);
    request.table = static_cast<uint8_t>(tableOrChannel);
    request.first = static_cast<uint16_t>(first);
    request.count = static_cast<uint16_t>(count);
    serial::Frame response;
    const int32_t err = transact(request, response);
    if (err != ComErrNo)
        return err;
    for (int i = 0; i < count; ++i)
        words[i] = getLe16(response.data, 2 * i);
    return ComErrNo;
}

int32_t SerialDeviceObj::writeRegisters(int position, int tableOrChannel, int first, int count,
                                        const uint16_t* words)
{
    serial::Frame request;
    request.function = serial::kFnWrite;
    request.position = static_cast<uint8_t>(position);
    request.table = static_cast<uint8_t>(tableOrChannel);
    request.first = static_cast<uint16_t>(first);
    request.count = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i)
        putLe16(request.data, words[i]);
    serial::Frame response;
    return transact(request, response);
}

int32_t SerialDeviceObj::writeBytes(const uint8_t* buffer, int count)
{
    if (!ensureOpen())
        return ComErrNotSent;
    if (!m_line.writeAll(buffer, static_cast<size_t>(count), wait::restMs(allowance(count), 0))) {
        m_line.close();
        return ComErrSendTel;
    }
    return ComErrNo;
}

int32_t SerialDeviceObj::readBytes(uint8_t* buffer, int count)
{
    if (!ensureOpen())
        return ComErrNotSent;
    QElapsedTimer timer;
    timer.start();
    const qint64 deadline = allowance(count);
    QByteArray got;
    while (got.size() < count) {
        const int left = wait::restMs(deadline, timer.elapsed());
        if (left == 0)
            break;
        QByteArray chunk;
        // Never take more than asked: the rest stays on the line for the next read.
        const SerialLine::ReadStatus st = m_line.readSome(chunk, left, count - static_cast<int>(got.size()));
        if (st == SerialLine::ReadStatus::Closed) {
            m_line.close();
            return ComErrSendTel;
        }
        got.append(chunk);
    }
    const qsizetype n = got.size();
    std::copy_n(reinterpret_cast<const uint8_t*>(got.constData()), n, buffer);
    if (n == 0)
        return ComErrTimeout1;
    return n < count ? ComErrTimeout2 : ComErrNo;
}

PortProbe probeSerialPort(int comPort, int baud)
{
    const QString path = serialDevicePath(comPort);
    if (path.isEmpty())
        return PortProbe::Fails;
    SerialLine line;
    if (line.open(path, baud))
        return PortProbe::Opens;
    return line.heldElsewhere() ? PortProbe::HeldElsewhere : PortProbe::Fails;
}

} // namespace tvk::devcom
