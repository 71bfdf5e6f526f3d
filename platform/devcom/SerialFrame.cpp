/*
 * Turns a Frame into the bytes of a request or response and back, and gives the two layouts that a
 * scanner looks for. encode and decode use the same fixed offsets, so a field moved in one must
 * move in the other. Neither checks the values: the sender keeps the data in step with the
 * register count, and decode relies on getting a whole frame.
 */
#include "platform/devcom/SerialFrame.h"

namespace tvk::devcom::serial {

FrameFormat requestFormat()
{
    return FrameFormat{kRequestStart0, kRequestStart1, kHeaderSize, 14, 2, kMaxData};
}

FrameFormat responseFormat()
{
    return FrameFormat{kResponseStart0, kResponseStart1, kHeaderSize, 14, 2, kMaxData};
}

QByteArray encode(const Frame& f)
{
    QByteArray b;
    b.reserve(kHeaderSize + f.data.size() + 2);
    b.append(static_cast<char>(f.response ? kResponseStart0 : kRequestStart0));
    b.append(static_cast<char>(f.response ? kResponseStart1 : kRequestStart1));
    putLe16(b, f.ident);
    b.append(static_cast<char>(f.multipoint));
    b.append(static_cast<char>(f.sequence));
    b.append(static_cast<char>(f.function | (f.response ? kFnResponse : 0)));
    b.append(static_cast<char>(f.position));
    b.append(static_cast<char>(f.table));
    b.append(static_cast<char>(f.status));
    putLe16(b, f.first);
    putLe16(b, f.count);
    // The length is that of the data, not worked out from count: a read request for 2 registers
    // carries no data and gives 0 (18 bytes in all), a write of 2 gives 4 (22 bytes).
    putLe16(b, static_cast<uint16_t>(f.data.size()));
    b.append(f.data);
    appendFrameCrc(b);
    return b;
}

Frame decode(const QByteArray& b, bool response)
{
    Frame f;
    f.response = response;
    f.ident = getLe16(b, 2);
    f.multipoint = static_cast<uint8_t>(b[4]);
    f.sequence = static_cast<uint8_t>(b[5]);
    // Strips the response bit, so 0x81 becomes 0x01 and compares directly with kFnRead.
    f.function = static_cast<uint8_t>(b[6]) & static_cast<uint8_t>(~kFnResponse);
    f.position = static_cast<uint8_t>(b[7]);
    f.table = static_cast<uint8_t>(b[8]);
    f.status = static_cast<uint8_t>(b[9]);
    f.first = getLe16(b, 10);
    f.count = getLe16(b, 12);
    const int n = getLe16(b, 14);
    f.data = b.mid(kHeaderSize, n);
    return f;
}

QString describe(const Frame& f)
{
    const QString what = f.function == kFnRead ? QStringLiteral("read")
        : f.function == kFnWrite               ? QStringLiteral("write")
                                               : QStringLiteral("function %1").arg(f.function);
    const QString where = f.position == 0 ? QStringLiteral("table") : QStringLiteral("channel");
    return QStringLiteral("%1 pos %2 %3 %4 R%5 count %6")
        .arg(what)
        .arg(f.position)
        .arg(where)
        .arg(f.table)
        .arg(f.first)
        .arg(f.count);
}

} // namespace tvk::devcom::serial
