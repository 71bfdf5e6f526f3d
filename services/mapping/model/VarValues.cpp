/*
 * Turns the little-endian bytes of a process variable into text or a number, parses text back into
 * bytes, and gives the numeric range of a type code. Apart from raw hex text, the work rests on
 * mapping the code to an internal kind that fixes width, signedness and format, so codes sharing a
 * kind are shown alike. Nothing is kept between calls. When bytes are read, too few for the kind
 * yield an empty text or 0, not a partial value.
 */
#include "services/mapping/model/VarValues.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

namespace {

enum class Kind { Bit, I8, U8, I16, U16, I32, U32, I64, U64, F32, F64, I24, U24, Other };

// Several codes share one kind, such as 5, 34 and 38 for unsigned 16-bit. An unlisted code becomes
// Other, which formatValue shows as plain hex bytes and valueAsNumber turns into 0.
Kind kindOf(int type)
{
    switch (type) {
    case 1: return Kind::Bit;
    case 2: return Kind::I8;
    case 3: case 31: case 32: case 33: return Kind::U8;
    case 4: return Kind::I16;
    case 5: case 34: case 38: return Kind::U16;
    case 6: return Kind::I32;
    case 7: case 35: case 36: case 39: return Kind::U32;
    case 8: return Kind::I64;
    case 9: case 37: return Kind::U64;
    case 10: return Kind::F32;
    case 11: return Kind::F64;
    case 21: return Kind::I24;
    case 22: return Kind::U24;
    default: return Kind::Other;
    }
}

int byteCount(Kind k)
{
    switch (k) {
    case Kind::Bit: case Kind::I8: case Kind::U8: return 1;
    case Kind::I16: case Kind::U16: return 2;
    case Kind::I24: case Kind::U24: return 3;
    case Kind::I32: case Kind::U32: case Kind::F32: return 4;
    case Kind::I64: case Kind::U64: case Kind::F64: return 8;
    case Kind::Other: return 0;
    }
    return 0;
}

// Goes through uint8_t so that a byte of 0x80 or more does not sign-extend into the higher bits:
// FE FF becomes 0xFFFE. The caller must have checked that count bytes are there.
uint64_t little(const QByteArray& bytes, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return v;
}

QString printf1(const char* format, auto... values)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return QString::fromLatin1(buffer);
}

} // namespace

QString formatValue(int type, const QByteArray& bytes, int bitInByte, int mode)
{
    if (bytes.isEmpty())
        return QString();
    const Kind k = kindOf(type);
    if (k == Kind::Other)
        return bytesToHexText(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()));
    if (bytes.size() < byteCount(k))
        return QString();
    // Just the low three bits of bitInByte count, and the bit comes from the first byte: 13 picks
    // its bit 5.
    if (k == Kind::Bit)
        return (static_cast<uint8_t>(bytes[0]) >> (bitInByte & 7)) & 1 ? QStringLiteral("1") : QStringLiteral("0");
    const uint64_t raw = little(bytes, byteCount(k));
    if (k == Kind::F32) {
        float f;
        std::memcpy(&f, bytes.constData(), 4);
        return printf1("%f  (%e)", static_cast<double>(f), static_cast<double>(f));
    }
    if (k == Kind::F64) {
        double d;
        std::memcpy(&d, bytes.constData(), 8);
        return printf1("%lf  (%le)", d, d);
    }
    // The format strings expect 64-bit arguments. raw holds the bytes of the type without sign
    // extension, s the same value extended from the type's width: the byte FE as I8 gives 0xFE
    // (-2) for kBoth, FE for kHex and -2 for kDecimal.
    struct Formats {
        const char* both;
        const char* hex;
        const char* dec;
        bool isSigned;
    };
    Formats f{};
    int64_t s = 0;
    switch (k) {
    case Kind::I8: f = {"0x%02" PRIX64 " (%" PRId64 ")", "%02" PRIX64, "%" PRId64, true}; s = static_cast<int8_t>(raw); break;
    case Kind::U8: f = {"0x%02" PRIX64 " (%" PRIu64 ")", "%02" PRIX64, "%" PRIu64, false}; break;
    case Kind::I16: f = {"0x%04" PRIX64 " (%" PRId64 ")", "%04" PRIX64, "%" PRId64, true}; s = static_cast<int16_t>(raw); break;
    case Kind::U16: f = {"0x%04" PRIX64 " (%" PRIu64 ")", "%04" PRIX64, "%" PRIu64, false}; break;
    case Kind::I32: f = {"0x%08" PRIX64 " (%" PRId64 ")", "%08" PRIX64, "%" PRId64, true}; s = static_cast<int32_t>(raw); break;
    case Kind::U32: f = {"0x%08" PRIX64 " (%" PRIu64 ")", "%08" PRIX64, "%" PRIu64, false}; break;
    case Kind::I64: f = {"0x%016" PRIX64 " (%" PRId64 ")", "%016" PRIX64, "%" PRId64, true}; s = static_cast<int64_t>(raw); break;
    case Kind::U64: f = {"0x%016" PRIX64 " (%" PRIu64 ")", "%016" PRIX64, "%" PRIu64, false}; break;
    // Three bytes without sign extension, as the device sends them.
    case Kind::I24: case Kind::U24: f = {"0x%06" PRIX64 " (%" PRIu64 ")", "%06" PRIX64, "%" PRIu64, false}; break;
    default: return QString();
    }
    switch (mode) {
    case kBoth: return f.isSigned ? printf1(f.both, raw, s) : printf1(f.both, raw, raw);
    case kHex: return printf1(f.hex, raw);
    case kDecimal: return f.isSigned ? printf1(f.dec, s) : printf1(f.dec, raw);
    default: return QString();
    }
}

// A double holds integers exactly up to 2^53, so larger 64-bit values may come back rounded. 0 is
// also the answer for an unknown type or too few bytes.
double valueAsNumber(int type, const QByteArray& bytes, int bitInByte)
{
    const Kind k = kindOf(type);
    if (k == Kind::Other || bytes.size() < byteCount(k) || bytes.isEmpty())
        return 0;
    const uint64_t raw = little(bytes, byteCount(k));
    switch (k) {
    case Kind::Bit: return (raw >> (bitInByte & 7)) & 1;
    case Kind::I8: return static_cast<int8_t>(raw);
    case Kind::I16: return static_cast<int16_t>(raw);
    case Kind::I32: return static_cast<int32_t>(raw);
    case Kind::I64: return static_cast<double>(static_cast<int64_t>(raw));
    case Kind::U64: return static_cast<double>(raw);
    case Kind::F32: { float f; std::memcpy(&f, bytes.constData(), 4); return f; }
    case Kind::F64: { double d; std::memcpy(&d, bytes.constData(), 8); return d; }
    default: return static_cast<double>(raw);
    }
}

// destination is replaced at once, so a failed parse does not leave its earlier content; look at
// ok before using it. Malformed text fails with an empty message.
ParseResult parseValue(int type, const QString& text, int mode, QByteArray& destination, int size)
{
    ParseResult result;
    destination = QByteArray(std::max(size, 0), '\0');
    // Handled before the type is looked at, so it also works for codes without a number form. The
    // text must describe exactly size bytes.
    if (mode == kHexBytes) {
        int count = size;
        if (hexTextByteCount(text) != size || size <= 0)
            return result;
        result.ok = hexTextToBytes(text, reinterpret_cast<uint8_t*>(destination.data()), count);
        return result;
    }
    const Kind k = kindOf(type);
    if (k == Kind::Other || (type == 33)) {
        result.message = QStringLiteral("Cannot convert this type of variable!");
        return result;
    }
    if ((mode != kDecimal && mode != kHex) || size < 1)
        return result;
    const QByteArray latin = text.toLatin1();
    const char* in = latin.constData();
    // Writes the low n bytes, lowest first, and stops at size. Where size exceeds the type, the
    // zeros from above remain: 5 as a 16-bit value in four bytes is 05 00 00 00.
    auto store = [&](uint64_t v, int n) {
        for (int i = 0; i < n && i < size; ++i)
            destination[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    if (k == Kind::Bit) {
        if (text == QLatin1String("1") || text == QLatin1String("0")) {
            store(text == QLatin1String("1") ? 1 : 0, 1);
            result.ok = true;
        }
        return result;
    }
    // Floating kinds are read by the same rule in both modes, so kHex changes nothing here. F32 is
    // parsed as a double and then narrowed.
    if (k == Kind::F32 || k == Kind::F64) {
        double d = 0;
        if (std::sscanf(in, "%lf", &d) != 1)
            return result;
        if (k == Kind::F32) {
            const float f = static_cast<float>(d);
            std::memcpy(destination.data(), &f, std::min(size, 4));
        } else {
            std::memcpy(destination.data(), &d, std::min(size, 8));
        }
        result.ok = true;
        return result;
    }
    const bool isSigned = k == Kind::I8 || k == Kind::I16 || k == Kind::I32 || k == Kind::I64;
    uint64_t v = 0;
    int read = 0;
    // Hex input gives the bit pattern whatever the sign of the type: FF for I8 stores the same
    // byte as -1 in decimal. sscanf accepts a 0x prefix and ignores text behind the number.
    if (mode == kHex) {
        unsigned long long x = 0;
        read = std::sscanf(in, "%llx", &x);
        v = x;
    } else if (isSigned) {
        long long x = 0;
        read = std::sscanf(in, "%lld", &x);
        v = static_cast<uint64_t>(x);
    } else {
        unsigned long long x = 0;
        read = std::sscanf(in, "%llu", &x);
        v = x;
    }
    if (read != 1)
        return result;
    // The type's own low bytes are kept, without a range check: 300 for a one-byte type stores 2C.
    store(v, byteCount(k));
    result.ok = true;
    return result;
}

double valueMinimum(int type)
{
    switch (kindOf(type)) {
    case Kind::I8: return -128;
    case Kind::I16: return -32768;
    case Kind::I32: return -2147483648.0;
    case Kind::I64: return -9223372036854775808.0;
    case Kind::F32: case Kind::F64: return -1000000;
    case Kind::I24: return -8388608;
    default: return 0;
    }
}

// The 64-bit limits have no exact double: the signed one rounds to 2^63 and the unsigned one to
// 2^64. Floating types get a fixed bound of a million, not the limit of their format.
double valueMaximum(int type)
{
    switch (kindOf(type)) {
    case Kind::Bit: return 1;
    case Kind::I8: return 127;
    case Kind::U8: return 255;
    case Kind::I16: return 32767;
    case Kind::U16: return 65535;
    case Kind::I32: return 2147483647;
    case Kind::U32: return 4294967295.0;
    case Kind::I64: return 9223372036854775807.0;
    case Kind::U64: return 18446744073709551615.0;
    case Kind::F32: case Kind::F64: return 1000000;
    case Kind::I24: return 8388607;
    case Kind::U24: return 16777215;
    case Kind::Other: return 0;
    }
    return 0;
}

bool hasNumericRange(int type)
{
    // An unlisted code has 0 for both bounds, so it would fail the comparison as well.
    const bool listed = (type >= 1 && type <= 11) || type == 21 || type == 22 || (type >= 31 && type <= 39);
    return listed && valueMaximum(type) > valueMinimum(type);
}

} // namespace tvk::mapping
