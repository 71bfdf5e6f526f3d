#include "ext/iolink/master/ValueCodec.h"

#include <algorithm>
#include <cstring>

#include "ext/iolink/master/NumberText.h"

namespace tvk::iolink {

namespace {

bool isInteger(const QString& typeName)
{
    return typeName.contains(QLatin1String("INT")) || typeName.contains(QLatin1String("BOOL"));
}

uint64_t mask(int bits)
{
    if (bits <= 0)
        return 0;
    return bits >= 64 ? ~0ULL : (1ULL << bits) - 1;
}

uint8_t at(const QByteArray& b, qsizetype i)
{
    return i >= 0 && i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
}

// Decodes the item from the bytes at q; an integer from n bytes shifted right by s. Nothing is
// read past the bytes given, whatever length the item claims.
void decodeAt(IOLINKDATAITEM& item, const QByteArray& b, qsizetype q, qsizetype n, int s)
{
    const qsizetype available = std::max<qsizetype>(b.size() - q, 0);
    if (isInteger(item.typeName)) {
        // Only the last eight bytes reach the 64 bits of the value (the byte before the first of
        // them gives its carry when shifted): the bytes before do not change it.
        uint64_t v = 0;
        for (qsizetype i = std::max<qsizetype>(n - 8, 0); i < n; ++i) {
            uint8_t c = static_cast<uint8_t>(at(b, q + i) >> s);
            if (i > 0 && s > 0)
                c |= static_cast<uint8_t>(at(b, q + i - 1) << (8 - s));
            v = (v << 8) | c;
        }
        v &= mask(item.bitLength);
        if (item.bitLength > 0 && item.bitLength < 64 && ((v >> (item.bitLength - 1)) & 1)
            && item.typeName.startsWith(QLatin1Char('I'))) {
            v |= ~mask(item.bitLength);
            item.value = QString::number(static_cast<qint64>(v));
        } else if (item.bitLength >= 64 && item.typeName.startsWith(QLatin1Char('I'))) {
            item.value = QString::number(static_cast<qint64>(v));
        } else {
            item.value = QString::number(static_cast<quint64>(v));
        }
    } else if (item.typeName.contains(QLatin1String("Float"))) {
        const uint32_t bits = (static_cast<uint32_t>(at(b, q)) << 24) | (at(b, q + 1) << 16) | (at(b, q + 2) << 8) | at(b, q + 3);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        item.value = QString::asprintf("%lf", static_cast<double>(f));
    } else if (item.typeName == QLatin1String("String")) {
        QByteArray text;
        const qsizetype count = std::min<qsizetype>(item.bitLength / 8, available);
        for (qsizetype i = 0; i < count; ++i) {
            const uint8_t c = at(b, q + i);
            if (c == 0)
                break;
            text.append(static_cast<char>(c));
        }
        item.value = QString::fromLatin1(text);
    } else {
        QString text;
        const qsizetype count = std::min<qsizetype>(item.bitLength / 8, available);
        for (qsizetype i = 0; i < count; ++i)
            text += QString::asprintf("%02X ", at(b, q + i));
        item.value = text;
    }
}

void orByte(QByteArray& b, qsizetype i, uint8_t v)
{
    if (i >= 0 && i < b.size())
        b[i] = static_cast<char>(static_cast<uint8_t>(b[i]) | v);
}

// Encodes the item into the bytes at q; an integer as n bytes, masked and shifted left by s when
// placed is set, else as its n least significant bytes as they stand. Nothing is written past the
// bytes given.
void encodeAt(const IOLINKDATAITEM& item, QByteArray& b, qsizetype q, qsizetype n, int s, bool placed)
{
    if (isInteger(item.typeName)) {
        uint64_t v = static_cast<uint64_t>(ParseNumberText(item.value));
        if (placed)
            v = (v & mask(item.bitLength)) << s;
        // Only the last eight of the n bytes carry bits of the value; the others stay 0.
        for (qsizetype i = std::max<qsizetype>(n - 8, 0); i < n; ++i) {
            const qsizetype shift = 8 * (n - 1 - i);
            orByte(b, q + i, static_cast<uint8_t>(v >> shift));
        }
    } else if (item.typeName.contains(QLatin1String("Float"))) {
        const float f = static_cast<float>(ParseRealText(item.value));
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i)
            orByte(b, q + i, static_cast<uint8_t>(bits >> (24 - 8 * i)));
    } else if (item.typeName == QLatin1String("String")) {
        const QByteArray text = item.value.toLatin1();
        for (qsizetype i = 0; i < item.bitLength / 8 && i < text.size(); ++i)
            orByte(b, q + i, static_cast<uint8_t>(text[i]));
    } else {
        const QString text = item.value.toLower();
        qsizetype byte = 0;
        for (qsizetype k = 0; k + 1 < text.size() && byte < item.bitLength / 8; k += 3, ++byte) {
            bool ok = false;
            const uint v = text.mid(k, 2).toUInt(&ok, 16);
            orByte(b, q + byte, ok ? static_cast<uint8_t>(v) : 0);
        }
    }
}

// Where an item lies in its whole variable: position, integer byte count and shift; false for an
// item that lies outside it.
bool placement(const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item, qsizetype& q, qsizetype& n, int& s)
{
    if (item.bitOffset < 0 || item.bitLength < 0)
        return false;
    const qsizetype end = (static_cast<qsizetype>(item.bitLength) + item.bitOffset + 7) / 8;
    q = variable.byteLength - end;
    n = end - item.bitOffset / 8;
    s = item.bitOffset % 8;
    return q >= 0;
}

} // namespace

bool fitsIsdu(const IOLINKVARIABLE& variable)
{
    return variable.byteLength >= 0 && variable.byteLength <= kIsduMaxOctets;
}

bool fitsIsdu(const IOLINKDATAITEM& item)
{
    return item.bitLength >= 0 && item.bitLength <= kIsduMaxBits;
}

void decodeVariable(IOLINKVARIABLE& variable, const QByteArray& bytes)
{
    for (IOLINKDATAITEM& item : variable.items) {
        qsizetype q, n;
        int s;
        if (placement(variable, item, q, n, s) && q < bytes.size())
            decodeAt(item, bytes, q, n, s);
    }
}

QByteArray encodeVariable(const IOLINKVARIABLE& variable)
{
    if (!fitsIsdu(variable))
        return {};
    QByteArray bytes(variable.byteLength, '\0');
    for (const IOLINKDATAITEM& item : variable.items) {
        qsizetype q, n;
        int s;
        if (placement(variable, item, q, n, s))
            encodeAt(item, bytes, q, n, s, true);
    }
    return bytes;
}

void decodeItem(IOLINKDATAITEM& item, const QByteArray& bytes)
{
    decodeAt(item, bytes, 0, (static_cast<qsizetype>(qMax(item.bitLength, 0)) + 7) / 8, 0);
}

QByteArray encodeItem(const IOLINKDATAITEM& item)
{
    if (!fitsIsdu(item))
        return {};
    const qsizetype n = (item.bitLength + 7) / 8;
    QByteArray bytes(n, '\0');
    encodeAt(item, bytes, 0, n, 0, false);
    return bytes;
}

} // namespace tvk::iolink
