/*
 * Turns net ids and frames into text or bytes and back. encode and decode share one fixed layout
 * of header, data and CRC, and frameFormat describes it to the scanner that cuts frames out of a
 * byte stream. Received bytes go through that scanner first, then to decode.
 */
#include "platform/devcom/NelmFrame.h"

#include <QStringList>

namespace tvk::devcom::nelm {

// Blanks around the whole text are dropped. "1.2.3.4.5.6" parses; "1.2.3.4.5" has too few parts,
// and "1.2.3.4.5.256" has a part above 255.
std::optional<NetId> parseNetId(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 6)
        return std::nullopt;
    NetId id{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 10);
        if (!ok || v > 255 || parts[i].isEmpty())
            return std::nullopt;
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return id;
}

QString formatNetId(const NetId& id)
{
    QStringList parts;
    for (uint8_t b : id)
        parts << QString::number(b);
    return parts.join(QLatin1Char('.'));
}

FrameFormat frameFormat()
{
    // 40 and 4 are the position and width of the data length field, from which the scanner can
    // tell where a frame ends.
    return FrameFormat{kStart0, kStart1, kHeaderSize, 40, 4, kMaxData};
}

namespace {

void putAddress(QByteArray& b, const Address& a)
{
    for (uint8_t v : a.netId)
        b.append(static_cast<char>(v));
    putLe16(b, a.port);
}

Address getAddress(const QByteArray& b, qsizetype at)
{
    Address a;
    for (int i = 0; i < 6; ++i)
        a.netId[static_cast<size_t>(i)] = static_cast<uint8_t>(b[at + i]);
    a.port = getLe16(b, at + 6);
    return a;
}

} // namespace

QByteArray encode(const Frame& f)
{
    QByteArray b;
    b.reserve(kHeaderSize + f.data.size() + 2);
    b.append(static_cast<char>(kStart0));
    b.append(static_cast<char>(kStart1));
    b.append(static_cast<char>(kVersion));
    // A read request has the command byte 0x01, its reply 0x81.
    b.append(static_cast<char>(f.command | (f.reply ? kCmdReply : 0)));
    putLe32(b, f.invokeId);
    putAddress(b, f.target);
    putAddress(b, f.source);
    putLe32(b, f.indexGroup);
    putLe32(b, f.indexOffset);
    putLe32(b, f.readLength);
    putLe32(b, f.result);
    putLe32(b, static_cast<uint32_t>(f.data.size()));
    b.append(f.data);
    // Has to come last, since the CRC covers the data as well as the header.
    appendFrameCrc(b);
    return b;
}

// Needs a complete frame, as the scanner hands it out: the fields are read at fixed positions.
Frame decode(const QByteArray& b)
{
    Frame f;
    const uint8_t cmd = static_cast<uint8_t>(b[3]);
    f.reply = (cmd & kCmdReply) != 0;
    f.command = cmd & static_cast<uint8_t>(~kCmdReply);
    f.invokeId = getLe32(b, 4);
    f.target = getAddress(b, 8);
    f.source = getAddress(b, 16);
    f.indexGroup = getLe32(b, 24);
    f.indexOffset = getLe32(b, 28);
    f.readLength = getLe32(b, 32);
    f.result = getLe32(b, 36);
    // The length field ends the data, so the two CRC bytes behind it stay out.
    f.data = b.mid(kHeaderSize, static_cast<qsizetype>(getLe32(b, 40)));
    return f;
}

QString describe(const Frame& f)
{
    const char* names[] = {"?", "read", "write", "readwrite"};
    // Commands above 3 have no entry in the table and show as "?".
    const QString what = QString::fromLatin1(f.command <= 3 ? names[f.command] : "?");
    return QStringLiteral("%1 %2:%3 group 0x%4 offset 0x%5 read %6 data %7")
        .arg(what, formatNetId(f.target.netId))
        .arg(f.target.port)
        .arg(f.indexGroup, 0, 16)
        .arg(f.indexOffset, 0, 16)
        .arg(f.readLength)
        .arg(f.data.size());
}

} // namespace tvk::devcom::nelm
