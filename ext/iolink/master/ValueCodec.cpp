#include "ext/iolink/master/ValueCodec.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <QRegularExpression>

#include "ext/iolink/master/NumberText.h"
#include "platform/forms/DecimalSeparator.h"

namespace tvk::iolink {

namespace {

bool isInteger(const QString& typeName)
{
    return typeName.contains(QLatin1String("INT")) || typeName.contains(QLatin1String("BOOL"));
}

bool isFloat(const QString& typeName) { return typeName.contains(QLatin1String("Float")); }
bool isString(const QString& typeName) { return typeName == QLatin1String("String"); }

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

// The bit count after a type prefix ("UINT16" -> 16); 64 when none is given or it is out of range.
int bitsAfter(const QString& typeName, const QString& prefix)
{
    const qsizetype where = typeName.indexOf(prefix);
    const int n = typeName.mid(where + prefix.size()).toInt();
    return n > 0 && n <= 64 ? n : 64;
}

struct IntegerType {
    bool isSigned = false;
    int bits = 64;
};

// The type of an integer item: the bits after its type prefix, or fewer when the item has fewer in
// its record, since no more than those are written.
IntegerType integerType(const IOLINKDATAITEM& item)
{
    if (item.typeName.contains(QLatin1String("BOOL")))
        return {false, 1};
    const bool isUnsigned = item.typeName.contains(QLatin1String("UINT"));
    const int n = bitsAfter(item.typeName, isUnsigned ? QStringLiteral("UINT") : QStringLiteral("INT"));
    return {!isUnsigned, item.bitLength > 0 && item.bitLength < n ? item.bitLength : n};
}

bool isUtf8(const IOLINKDATAITEM& item) { return item.encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0; }
bool isAscii(const IOLINKDATAITEM& item) { return item.encoding.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0; }

QString encodingName(const IOLINKDATAITEM& item)
{
    return isUtf8(item) ? QStringLiteral("UTF-8") : isAscii(item) ? QStringLiteral("US-ASCII") : QStringLiteral("Latin-1");
}

// The bytes of a string value in its encoding; nothing when a character has no byte in it. The
// text shown for bytes that are no text stands for those bytes.
std::optional<QByteArray> stringBytes(const IOLINKDATAITEM& item, const QString& text)
{
    if (!item.heldBytes.isEmpty() && text == heldBytesText(item, item.heldBytes))
        return item.heldBytes;
    if (isUtf8(item)) {
        QByteArray bytes = text.toUtf8();
        // A lone surrogate has no bytes in UTF-8: it would be sent as a replacement character.
        if (QString::fromUtf8(bytes) != text)
            return std::nullopt;
        return bytes;
    }
    const char16_t limit = isAscii(item) ? 128 : 256;
    if (!std::all_of(text.begin(), text.end(), [limit](QChar c) { return c.unicode() < limit; }))
        return std::nullopt;
    return text.toLatin1();
}

// The text of a string's bytes, up to the first zero byte; nothing when they are no text in the
// string's encoding (a byte sequence it has no character for, or bytes after the zero that ends
// the text), since the text would not give the same bytes again.
std::optional<QString> stringOf(const IOLINKDATAITEM& item, const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    if (end >= 0 && std::any_of(bytes.begin() + end, bytes.end(), [](char c) { return c != 0; }))
        return std::nullopt;
    if (isUtf8(item)) {
        const QString decoded = QString::fromUtf8(text);
        if (decoded.toUtf8() != text)
            return std::nullopt;
        return decoded;
    }
    if (isAscii(item) && std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 128; }))
        return std::nullopt;
    return QString::fromLatin1(text);
}

// The bytes of an octet text: pairs of hexadecimal digits at the character positions 0-1, 3-4 ...
// (the character between two pairs is not read); nothing for any other text.
std::optional<QByteArray> octetBytes(const QString& text)
{
    QString body = text;
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (body.isEmpty() || body.size() % 3 != 2)
        return std::nullopt;
    static const QRegularExpression hexPair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    QByteArray out;
    for (qsizetype k = 0; k + 1 < body.size(); k += 3) {
        const QString pair = body.mid(k, 2);
        if (!hexPair.match(pair).hasMatch())
            return std::nullopt;
        out.append(static_cast<char>(pair.toUInt(nullptr, 16)));
    }
    return out;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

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
    } else if (isFloat(item.typeName)) {
        const uint32_t bits = (static_cast<uint32_t>(at(b, q)) << 24) | (at(b, q + 1) << 16) | (at(b, q + 2) << 8) | at(b, q + 3);
        item.value = floatText(bits);
    } else if (isString(item.typeName)) {
        const qsizetype count = std::min<qsizetype>(item.bitLength / 8, available);
        QByteArray bytes = count > 0 ? b.mid(q, count) : QByteArray();
        item.heldBytes.clear();
        if (const std::optional<QString> text = stringOf(item, bytes)) {
            item.value = *text;
        } else {
            // Shown as bytes, and written back as they came while the value is not edited.
            while (!bytes.isEmpty() && bytes.back() == 0)
                bytes.chop(1);
            item.heldBytes = bytes;
            item.value = heldBytesText(item, bytes);
        }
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

// Encodes the item (its value checked by unencodable()) into the bytes at q; an integer as n bytes,
// masked to its bits, and shifted left by s when placed is set. Nothing is written past the bytes given.
void encodeAt(const IOLINKDATAITEM& item, QByteArray& b, qsizetype q, qsizetype n, int s, bool placed)
{
    if (isInteger(item.typeName)) {
        uint64_t v = integerBits(item, item.value).value_or(0);
        // Only the item's bits: a negative number of fewer bits than its bytes is not sign-extended
        // into bits that are not the item's (a 12-bit -2048 read from 08 00 goes back as 08 00).
        v &= mask(item.bitLength);
        if (placed)
            v <<= s;
        // Only the last eight of the n bytes carry bits of the value; the others stay 0.
        for (qsizetype i = std::max<qsizetype>(n - 8, 0); i < n; ++i) {
            const qsizetype shift = 8 * (n - 1 - i);
            orByte(b, q + i, static_cast<uint8_t>(v >> shift));
        }
    } else if (isFloat(item.typeName)) {
        const uint32_t bits = floatBits(item.value).value_or(0);
        for (int i = 0; i < 4; ++i)
            orByte(b, q + i, static_cast<uint8_t>(bits >> (24 - 8 * i)));
    } else if (isString(item.typeName)) {
        const QByteArray text = stringBytes(item, item.value).value_or(QByteArray());
        for (qsizetype i = 0; i < item.bitLength / 8 && i < text.size(); ++i)
            orByte(b, q + i, static_cast<uint8_t>(text[i]));
    } else {
        const QByteArray octets = octetBytes(item.value).value_or(QByteArray());
        for (qsizetype i = 0; i < octets.size() && i < item.bitLength / 8; ++i)
            orByte(b, q + i, static_cast<uint8_t>(octets[i]));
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

// Clears the item's bits in the whole variable's bytes (the item placed by placement()), so that
// its value can be or'ed in over bytes read before.
void clearBits(QByteArray& b, const IOLINKDATAITEM& item)
{
    if (item.bitLength <= 0)
        return;
    const int64_t low = item.bitOffset;
    const int64_t high = low + item.bitLength - 1;
    // Byte k from the end holds the bits 8k to 8k + 7; only the bytes the variable has.
    const int64_t last = std::min<int64_t>(high / 8, static_cast<int64_t>(b.size()) - 1);
    for (int64_t k = low / 8; k <= last; ++k) {
        const int64_t from = std::max<int64_t>(low, 8 * k) - 8 * k;
        const int64_t to = std::min<int64_t>(high, 8 * k + 7) - 8 * k;
        const uint8_t bits = static_cast<uint8_t>(((1u << (to - from + 1)) - 1) << from);
        const qsizetype i = b.size() - 1 - static_cast<qsizetype>(k);
        b[i] = static_cast<char>(static_cast<uint8_t>(b[i]) & ~bits);
    }
}

} // namespace

QString floatText(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isinf(f))
        return f > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (std::isnan(f))
        return bits == 0x7FC00000u ? QStringLiteral("nan")
                                   : QStringLiteral("nan(0x%1)").arg(QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper());
    // Six decimals, unless they lose what single precision keeps of the number (its sign included:
    // a negative zero stays one).
    // Written with a point whatever the locale of the process says.
    char text[128];
    const auto fixed = std::to_chars(text, text + sizeof text, static_cast<double>(f), std::chars_format::fixed, 6);
    float back = 0;
    std::from_chars(text, fixed.ptr, back);
    if (back == f && std::signbit(back) == std::signbit(f))
        return QString::fromLatin1(text, fixed.ptr - text);
    const auto general = std::to_chars(text, text + sizeof text, static_cast<double>(f), std::chars_format::general, 9);
    return QString::fromLatin1(text, general.ptr - text);
}

std::optional<uint32_t> floatBits(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("inf") || t == QLatin1String("+inf"))
        return 0x7F800000u;
    if (t == QLatin1String("-inf"))
        return 0xFF800000u;
    if (t == QLatin1String("nan"))
        return 0x7FC00000u;
    static const QRegularExpression payload(QStringLiteral("^nan\\(0x([0-9A-Fa-f]{8})\\)$"));
    if (const QRegularExpressionMatch m = payload.match(t); m.hasMatch()) {
        const uint32_t bits = m.captured(1).toUInt(nullptr, 16);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f))
            return std::nullopt;
        return bits;
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    // Rounded once, to the nearest single-precision number (the shortest text of a number gives
    // its bits again), with a point as the decimal separator whatever the locale says and the sign
    // of a zero kept. A number too small for single precision is a zero; one too large is none.
    const QByteArray latin = t.toLatin1();
    const char* first = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    const char* last = latin.constData() + latin.size();
    float f = 0;
    const auto read = std::from_chars(first, last, f);
    if (read.ptr != last)
        return std::nullopt;
    if (read.ec == std::errc::result_out_of_range) {
        double d = 0;
        const auto wide = std::from_chars(first, last, d);
        if (wide.ptr != last || !(std::fabs(d) < 1.0))
            return std::nullopt;
        f = std::signbit(d) ? -0.0f : 0.0f;
    } else if (read.ec != std::errc() || !std::isfinite(f)) {
        return std::nullopt;
    }
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::optional<uint32_t> typedFloatBits(const QString& text, const QLocale& locale, int32_t languageId)
{
    const std::optional<QString> point = forms::withDecimalPoint(text.trimmed(), locale, languageId);
    if (!point)
        return std::nullopt;
    return floatBits(*point);
}

QString heldBytesText(const IOLINKDATAITEM& item, const QByteArray& bytes)
{
    QString text = QStringLiteral("(not %1 text)").arg(encodingName(item));
    for (const char c : bytes)
        text += QString::asprintf(" %02X", static_cast<uint8_t>(c));
    return text;
}

HeldBytesEntry readHeldBytesText(const IOLINKDATAITEM& item, const QString& text)
{
    const QString note = heldBytesText(item, {});
    const QString t = text.trimmed();
    if (!t.startsWith(note))
        return {};
    HeldBytesEntry entry{true, std::nullopt};
    const QStringList pairs = t.mid(note.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression hexPair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    QByteArray bytes;
    for (const QString& pair : pairs) {
        if (!hexPair.match(pair).hasMatch())
            return entry;
        bytes.append(static_cast<char>(pair.toUInt(nullptr, 16)));
    }
    if (!bytes.isEmpty())
        entry.bytes = bytes;
    return entry;
}

std::optional<uint64_t> integerBits(const IOLINKDATAITEM& item, const QString& text)
{
    const NumberEntry entry = ReadNumberEntry(text);
    const IntegerType type = integerType(item);
    if (type.isSigned) {
        const std::optional<int64_t> v = entry.asSigned();
        const int64_t max = type.bits >= 64 ? INT64_MAX : (int64_t{1} << (type.bits - 1)) - 1;
        const int64_t min = type.bits >= 64 ? INT64_MIN : -(int64_t{1} << (type.bits - 1));
        if (!v || *v < min || *v > max)
            return std::nullopt;
        return static_cast<uint64_t>(*v);
    }
    const std::optional<uint64_t> v = entry.asUnsigned();
    if (!v || *v > mask(type.bits))
        return std::nullopt;
    return *v;
}

std::pair<QString, QString> integerRange(const IOLINKDATAITEM& item)
{
    const IntegerType type = integerType(item);
    if (!type.isSigned)
        return {QStringLiteral("0"), QString::number(mask(type.bits))};
    const int64_t max = type.bits >= 64 ? INT64_MAX : (int64_t{1} << (type.bits - 1)) - 1;
    const int64_t min = type.bits >= 64 ? INT64_MIN : -(int64_t{1} << (type.bits - 1));
    return {QString::number(min), QString::number(max)};
}

QString unencodable(const IOLINKDATAITEM& item)
{
    const QString& type = item.typeName;
    const QString who = QLatin1Char('"') + item.name + QLatin1Char('"');
    if (isString(type)) {
        const std::optional<QByteArray> bytes = stringBytes(item, item.value);
        if (!bytes)
            return QStringLiteral("the value %1 of %2 holds characters beyond %3").arg(quoted(item.value), who, encodingName(item));
        if (bytes->size() > item.bitLength / 8)
            return QStringLiteral("the value %1 of %2 is longer than its %3 bytes").arg(quoted(item.value), who).arg(item.bitLength / 8);
        return {};
    }
    if (item.value.trimmed().isEmpty())
        return QStringLiteral("%1 has no value").arg(who);
    if (isInteger(type)) {
        if (integerBits(item, item.value))
            return {};
        const auto [min, max] = integerRange(item);
        return QStringLiteral("the value %1 of %2 is no number from %3 to %4").arg(quoted(item.value), who, min, max);
    }
    if (isFloat(type)) {
        if (floatBits(item.value))
            return {};
        return QStringLiteral("the value %1 of %2 is no single-precision number").arg(quoted(item.value), who);
    }
    const std::optional<QByteArray> octets = octetBytes(item.value);
    if (!octets)
        return QStringLiteral("the value %1 of %2 is no pairs of hexadecimal digits").arg(quoted(item.value), who);
    if (octets->size() > item.bitLength / 8)
        return QStringLiteral("the value %1 of %2 is longer than its %3 bytes").arg(quoted(item.value), who).arg(item.bitLength / 8);
    return {};
}

bool fitsIsdu(const IOLINKVARIABLE& variable)
{
    return variable.byteLength >= 0 && variable.byteLength <= kIsduMaxOctets;
}

bool fitsIsdu(const IOLINKDATAITEM& item)
{
    return item.bitLength >= 0 && item.bitLength <= kIsduMaxBits;
}

bool liesWithin(const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item)
{
    qsizetype q, n;
    int s;
    return placement(variable, item, q, n, s);
}

void decodeVariable(IOLINKVARIABLE& variable, const QByteArray& bytes)
{
    if (fitsIsdu(variable))
        variable.readBytes = bytes.left(variable.byteLength).leftJustified(variable.byteLength, '\0');
    for (IOLINKDATAITEM& item : variable.items) {
        qsizetype q, n;
        int s;
        if (placement(variable, item, q, n, s) && q < bytes.size()) {
            decodeAt(item, bytes, q, n, s);
            item.current = true;
        }
    }
}

QByteArray encodeVariable(const IOLINKVARIABLE& variable)
{
    if (!fitsIsdu(variable))
        return {};
    // The bytes last read (or zeros), with the bits of every item cleared before any is or'ed in:
    // items that share bytes are combined, and the bits no item covers stay as read.
    QByteArray bytes = variable.readBytes.size() == variable.byteLength ? variable.readBytes
                                                                        : QByteArray(variable.byteLength, '\0');
    for (const IOLINKDATAITEM& item : variable.items) {
        qsizetype q, n;
        int s;
        if (!placement(variable, item, q, n, s))
            continue;
        if (!unencodable(item).isEmpty())
            return {};
        clearBits(bytes, item);
    }
    for (const IOLINKDATAITEM& item : variable.items) {
        qsizetype q, n;
        int s;
        if (placement(variable, item, q, n, s))
            encodeAt(item, bytes, q, n, s, true);
    }
    return bytes;
}

namespace {

QByteArray encodedItem(const IOLINKDATAITEM& item)
{
    const qsizetype n = (item.bitLength + 7) / 8;
    QByteArray bytes(n, '\0');
    encodeAt(item, bytes, 0, n, 0, false);
    return bytes;
}

} // namespace

void decodeItem(IOLINKDATAITEM& item, const QByteArray& bytes)
{
    const qsizetype n = (static_cast<qsizetype>(qMax(item.bitLength, 0)) + 7) / 8;
    decodeAt(item, bytes, 0, n, 0);
    item.current = true;
    if (!isInteger(item.typeName) || !fitsIsdu(item))
        return;
    // An integer's bytes may hold more than its bits give back (a Boolean held as FF, a UINT4 as
    // F3): they are kept, and go back as read while the value is not edited.
    const QByteArray read = bytes.left(n);
    item.heldBytes = read.size() == n && encodedItem(item) != read ? read : QByteArray();
}

QByteArray encodeItem(const IOLINKDATAITEM& item)
{
    if (!fitsIsdu(item) || !unencodable(item).isEmpty())
        return {};
    if (isInteger(item.typeName) && !item.heldBytes.isEmpty()) {
        IOLINKDATAITEM held = item;
        decodeAt(held, item.heldBytes, 0, item.heldBytes.size(), 0);
        if (integerBits(item, held.value) == integerBits(item, item.value))
            return item.heldBytes;
    }
    return encodedItem(item);
}

} // namespace tvk::iolink
