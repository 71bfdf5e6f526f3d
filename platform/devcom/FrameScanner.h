#pragma once
// Finds frames in a byte stream: a two-byte start pattern, a fixed header that holds the length of
// the data part, the data, and a CRC-16 (Crc16.h) over everything after the start pattern, sent low
// byte first. Bytes before a start pattern are skipped and counted; a header whose data length
// exceeds the bound is a false start and is skipped as well, so the scanner resynchronises on the
// next start pattern and never holds more than one frame of the largest size plus one read.
#include <cstddef>
#include <cstdint>
#include <QByteArray>

namespace tvk::devcom {

struct FrameFormat {
    uint8_t start0 = 0;
    uint8_t start1 = 0;
    int headerSize = 0;     // bytes from the start pattern to the first data byte
    int lengthOffset = 0;   // offset of the data length in the header (little-endian)
    int lengthSize = 2;     // 2 or 4 bytes
    int maxData = 0;        // largest data part accepted
    int frameSize(int dataSize) const { return headerSize + dataSize + 2; }
};

class FrameScanner {
public:
    explicit FrameScanner(const FrameFormat& format) : m_format(format) {}

    enum class Event {
        None,     // no complete frame yet
        Frame,    // a frame with a good CRC: frame() holds its bytes
        BadCrc,   // a complete frame whose CRC fails; its first byte was skipped
    };

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    Event next();
    const QByteArray& frame() const { return m_frame; }

    // Bytes skipped because they belonged to no frame (since construction or clear()).
    qint64 skippedBytes() const { return m_skipped; }
    // A start pattern was seen and its frame is not complete yet.
    bool partial() const { return !m_buffer.isEmpty(); }
    qsizetype pending() const { return m_buffer.size(); }
    void clear();

private:
    void skip(qsizetype n);
    FrameFormat m_format;
    QByteArray m_buffer;
    QByteArray m_frame;
    qint64 m_skipped = 0;
};

// Little-endian helpers of the frame codecs.
inline uint16_t getLe16(const QByteArray& b, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
inline uint32_t getLe32(const QByteArray& b, qsizetype at)
{
    return static_cast<uint32_t>(getLe16(b, at)) | (static_cast<uint32_t>(getLe16(b, at + 2)) << 16);
}
inline void putLe16(QByteArray& b, uint16_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
inline void putLe32(QByteArray& b, uint32_t v)
{
    putLe16(b, static_cast<uint16_t>(v & 0xFFFF));
    putLe16(b, static_cast<uint16_t>(v >> 16));
}
// Appends the CRC of everything after the start pattern.
void appendFrameCrc(QByteArray& frame);

} // namespace tvk::devcom
