/*
 * Cuts frames out of a byte stream that arrives in pieces of any size. append collects bytes and
 * next consumes them from the front; call next until it gives None, as one read may complete
 * several frames. frame() stays valid until the next good frame or clear.
 */
#include "platform/devcom/FrameScanner.h"

#include "platform/devcom/Crc16.h"

namespace tvk::devcom {

void appendFrameCrc(QByteArray& frame)
{
    // The frame must already hold its two start bytes, which the CRC leaves out.
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(frame.constData()) + 2,
                               static_cast<size_t>(frame.size() - 2));
    putLe16(frame, crc);
}

void FrameScanner::append(const char* data, qsizetype size)
{
    if (size > 0)
        m_buffer.append(data, size);
}

void FrameScanner::clear()
{
    m_buffer.clear();
    m_frame.clear();
    m_skipped = 0;
}

void FrameScanner::skip(qsizetype n)
{
    m_buffer.remove(0, n);
    m_skipped += n;
}

FrameScanner::Event FrameScanner::next()
{
    for (;;) {
        // Look for the start pattern; a lone first byte at the end may be the beginning of one.
        qsizetype at = -1;
        for (qsizetype i = 0; i + 1 < m_buffer.size(); ++i) {
            if (static_cast<uint8_t>(m_buffer[i]) == m_format.start0
                && static_cast<uint8_t>(m_buffer[i + 1]) == m_format.start1) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            const bool keepLast = !m_buffer.isEmpty()
                && static_cast<uint8_t>(m_buffer.back()) == m_format.start0;
            skip(m_buffer.size() - (keepLast ? 1 : 0));
            return Event::None;
        }
        if (at > 0)
            skip(at);
        if (m_buffer.size() < m_format.headerSize)
            return Event::None;
        const uint32_t dataSize = m_format.lengthSize == 4 ? getLe32(m_buffer, m_format.lengthOffset)
                                                           : getLe16(m_buffer, m_format.lengthOffset);
        // Compared unsigned before the cast to int: a length of 0xFFFFFFFF would otherwise become
        // -1 and pass.
        if (dataSize > static_cast<uint32_t>(m_format.maxData)) {
            skip(1);   // a false start or a frame beyond the bound: resynchronise after it
            continue;
        }
        const qsizetype total = m_format.frameSize(static_cast<int>(dataSize));
        if (m_buffer.size() < total)
            return Event::None;
        // Two start bytes and two CRC bytes are left out: a total of 20 checks 16 bytes and finds
        // the CRC at offset 18.
        const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(m_buffer.constData()) + 2,
                                   static_cast<size_t>(total - 4));
        if (crc != getLe16(m_buffer, total - 2)) {
            // Only one byte goes, so a good frame that begins inside the bad one is still found.
            skip(1);
            return Event::BadCrc;
        }
        m_frame = m_buffer.left(total);
        m_buffer.remove(0, total);
        return Event::Frame;
    }
}

} // namespace tvk::devcom
