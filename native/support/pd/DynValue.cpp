/*
 * Converts between raw process-image registers, 32-bit cells and display text. A caller first
 * turns a bit offset, type and byte order into a DYN_CAccess through Init; ReadValue and PutValue
 * then move a cell out of or into an image with that access, while GetValStr and ScanVal turn a
 * cell into text and back without touching an image. The type has to stay the same from Init to
 * the read or write, since the access kind was chosen for its family. ReadValue and PutValue do
 * not check offsets again; they rely on Init having refused what lies outside the 256 registers.
 */
#include "native/support/pd/DynValue.h"

#include "native/support/pd/VarTables.h"

namespace tvk::native {

namespace {

// Byte indexes count the low byte of a register first: index 5 is the high byte of register 2.
uint8_t imageByte(const RegisterImage& image, int index)
{
    const uint16_t r = image[static_cast<size_t>(index / 2)];
    return static_cast<uint8_t>(index % 2 ? r >> 8 : r & 0xff);
}

void setImageByte(RegisterImage& image, int index, uint8_t value)
{
    uint16_t& r = image[static_cast<size_t>(index / 2)];
    // The mask keeps the other half of the register, which may belong to another variable.
    r = index % 2 ? static_cast<uint16_t>((r & 0x00ff) | (value << 8)) : static_cast<uint16_t>((r & 0xff00) | value);
}

int bytesOf(ValueFamily f)
{
    return f == ValueFamily::Word ? 2 : f == ValueFamily::DWord ? 4 : 1;
}

QString binary(uint32_t value, int bits)
{
    QString s;
    for (int i = bits - 1; i >= 0; --i) {
        // A blank precedes each further group of four digits counted from the right, so 0xA5 in 8
        // bits becomes "1010 0101".
        if (i != bits - 1 && (i + 1) % 4 == 0)
            s += QLatin1Char(' ');
        s += (value >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    return s;
}

} // namespace

std::optional<DYN_CAccess> DYN_CAccess::Init(int bitOffset, int type, int endian, LOG_CReport& log)
{
    const ValueFamily f = familyOf(type);
    if (f == ValueFamily::None) {
        log.Put("DYN_CAccess::Init : invalid vt\n");
        return std::nullopt;
    }
    if (f == ValueFamily::Unsupported) {
        log.Put("DYN_CAccess::Init : unsupported vt\n");
        return std::nullopt;
    }
    // The register buffers hold registers 0..255 only: an unset offset or a value reaching past
    // them is refused rather than read or written outside the buffers.
    const int bits = f == ValueFamily::Bit ? 1 : f == ValueFamily::Nibble ? 4 : bytesOf(f) * 8;
    // For a DWord the last accepted offset is 4064 (register 254, bit 0), since 4064 + 32 = 4096.
    if (bitOffset < 0 || bitOffset + bits > 256 * 16) {
        log.Printf("DYN_CAccess::Init : offset %d out of range\n", bitOffset);
        return std::nullopt;
    }
    DYN_CAccess a;
    a.offset.reg = static_cast<uint16_t>(bitOffset / 16);
    a.offset.byte = static_cast<uint16_t>(bitOffset / 8);
    const bool odd = a.offset.byte % 2 != 0;
    // The kind carries what the later access cannot take from the type alone: the bit number, the
    // half of the byte, or the byte order together with odd or even start.
    switch (f) {
    case ValueFamily::Bit:
        a.kind = static_cast<uint8_t>(bitOffset % 16);
        break;
    case ValueFamily::Byte:
        a.kind = kAccessByte;
        break;
    case ValueFamily::Nibble:
        a.kind = bitOffset % 8 == 0 ? kAccessLowNibble : kAccessHighNibble;
        break;
    default:
        // Any endian other than 1 selects Motorola order, so the caller has to make sure that a
        // byte order was read.
        if (endian == 1)
            a.kind = odd ? kAccessIntelOdd : kAccessIntelAligned;
        else
            a.kind = odd ? kAccessMotorolaOdd : kAccessMotorolaAligned;
        break;
    }
    // A value starting on an odd byte touches one register more than its size suggests: a DWord at
    // bit offset 24 has reg 1 and byte 3, its last byte is 6, and 6 / 2 - 1 + 1 gives 3 registers.
    const int lastByte = a.offset.byte + (f == ValueFamily::Bit || f == ValueFamily::Nibble ? 1 : bytesOf(f)) - 1;
    a.registers = lastByte / 2 - a.offset.reg + 1;
    if (lastByte / 2 > 255) {
        log.Printf("DYN_CAccess::Init : offset %d out of range\n", bitOffset);
        return std::nullopt;
    }
    return a;
}

// For a Word or DWord whose access kind does not fit, the answer is 0 without a log line, which
// the caller cannot tell from a real 0.
uint32_t DYN_CValue::ReadValue(const RegisterImage& image, const DYN_CAccess& a, int type, LOG_CReport& log)
{
    uint32_t cell = 0;
    const int b = a.offset.byte;
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        return (image[a.offset.reg] >> (a.kind & 15)) & 1u;
    case ValueFamily::Byte:
        return imageByte(image, b);
    case ValueFamily::Nibble:
        return a.kind == kAccessLowNibble ? imageByte(image, b) & 0x0fu : imageByte(image, b) >> 4;
    case ValueFamily::Word:
        if (a.kind == kAccessIntelAligned)
            return image[a.offset.reg];
        // An odd start straddles two registers, so the word is put together from the high byte of
        // the first and the low byte of the next.
        if (a.kind == kAccessIntelOdd)
            return imageByte(image, b) | (imageByte(image, b + 1) << 8);
        // Motorola order has the high byte at the lower index: a register holding 0x3412 reads as
        // 0x1234.
        if (a.kind == kAccessMotorolaAligned || a.kind == kAccessMotorolaOdd)
            return imageByte(image, b + 1) | (imageByte(image, b) << 8);
        return cell;
    case ValueFamily::DWord:
        if (a.kind == kAccessIntelAligned || a.kind == kAccessIntelOdd) {
            for (int i = 0; i < 4; ++i)
                cell |= static_cast<uint32_t>(imageByte(image, b + i)) << (8 * i);
        } else if (a.kind == kAccessMotorolaAligned || a.kind == kAccessMotorolaOdd) {
            // The last of the four bytes becomes the lowest: registers 0x3412 and 0x7856 give
            // 0x12345678, where the Intel branch gives 0x78563412.
            for (int i = 0; i < 4; ++i)
                cell |= static_cast<uint32_t>(imageByte(image, b + 3 - i)) << (8 * i);
        }
        return cell;
    default:
        log.Put("DYN_CValue::ReadValue : invalid vt\n");
        return cell;
    }
}

// Each refusal returns before the first write, so after -32768 the image is unchanged.
int DYN_CValue::PutValue(RegisterImage& image, uint32_t cell, const DYN_CAccess& a, int type, LOG_CReport& log)
{
    const int b = a.offset.byte;
    const bool intel = a.kind == kAccessIntelAligned || a.kind == kAccessIntelOdd;
    const bool motorola = a.kind == kAccessMotorolaAligned || a.kind == kAccessMotorolaOdd;
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        // Kinds from 16 up are no bit numbers, and shifting by one such as 254 would be undefined.
        if (a.kind > 15)
            return -32768;
        if (cell)
            image[a.offset.reg] = static_cast<uint16_t>(image[a.offset.reg] | (1u << a.kind));
        else
            image[a.offset.reg] = static_cast<uint16_t>(image[a.offset.reg] & ~(1u << a.kind));
        return 1;
    case ValueFamily::Nibble: {
        if (a.kind != kAccessLowNibble && a.kind != kAccessHighNibble)
            return -32768;
        // Only half of the byte belongs to the variable, so the other half is read first and
        // written back as it was.
        const uint8_t old = imageByte(image, b);
        const uint8_t v = static_cast<uint8_t>(cell & 0x0f);
        setImageByte(image, b, a.kind == kAccessLowNibble ? static_cast<uint8_t>((old & 0xf0) | v)
                                                         : static_cast<uint8_t>((old & 0x0f) | (v << 4)));
        return 1;
    }
    case ValueFamily::Byte:
        if (a.kind != kAccessByte)
            return -32768;
        setImageByte(image, b, static_cast<uint8_t>(cell));
        return 1;
    case ValueFamily::Word:
        if (!intel && !motorola)
            return -32768;
        // The low byte of the cell goes to the lower index for Intel and to the higher one for
        // Motorola, the mirror image of ReadValue.
        setImageByte(image, intel ? b : b + 1, static_cast<uint8_t>(cell));
        setImageByte(image, intel ? b + 1 : b, static_cast<uint8_t>(cell >> 8));
        // This is 1 for a word on an even byte and 2 on an odd one; a DWord gives 2 or 3 in the
        // same way.
        return a.registers;
    case ValueFamily::DWord:
        if (!intel && !motorola)
            return -32768;
        for (int i = 0; i < 4; ++i)
            setImageByte(image, intel ? b + i : b + 3 - i, static_cast<uint8_t>(cell >> (8 * i)));
        return a.registers;
    default:
        log.Put("DYN_CValue::WriteValue : invalid vt\n");
        return -32768;
    }
}

QString DYN_CValue::GetValStr(uint32_t cell, int type, int format, LOG_CReport& log)
{
    const bool isUint8Row = type == 3 || type == 31 || type == 32 || type == 33;
    // An unknown format falls back by type: decimal for the types of isUint8Row, hex for the rest.
    if (format != kHex && format != kDecimal && format != kBinary)
        format = isUint8Row ? kDecimal : kHex;
    // Only the digits are put in upper case, the prefix keeps its small x: 0x1f with 4 digits
    // gives "0x001F". ScanVal accepts just that spelling of the prefix.
    auto hex = [](uint32_t v, int digits) {
        return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        return format == kHex ? hex(cell & 0xf, 1) : format == kDecimal ? QString::number(cell) : binary(cell, 1);
    case ValueFamily::Nibble:
        return format == kHex ? hex(cell & 0xf, 1)
               : format == kDecimal ? QString::number(static_cast<int32_t>(cell)) : binary(cell, 4);
    case ValueFamily::Byte: {
        const uint8_t v = static_cast<uint8_t>(cell);
        if (format == kHex)
            return hex(v, 2);
        if (format == kBinary)
            return binary(v, 8);
        // The same cell 0xFF shows as -1 for type 2 and as 255 for the other byte types.
        return type == 2 ? QString::number(static_cast<int8_t>(v)) : QString::number(v);
    }
    case ValueFamily::Word: {
        const uint16_t v = static_cast<uint16_t>(cell);
        if (format == kHex)
            return hex(v, 4);
        if (format == kBinary)
            return binary(v, 16);
        return type == 4 ? QString::number(static_cast<int16_t>(v)) : QString::number(v);
    }
    case ValueFamily::DWord:
        if (format == kHex)
            return hex(cell, 8);
        if (format == kBinary)
            return binary(cell, 32);
        return type == 6 ? QString::number(static_cast<int32_t>(cell)) : QString::number(cell);
    default:
        log.Put("GetValStr: invalid vt\n");
        return QString();
    }
}

// Works in stages: skip leading white space, collect the digits into a 64-bit magnitude, apply the
// sign, check the range of the type, then cut the result to its width. On failure cell stays 0.
int DYN_CValue::ScanVal(uint32_t& cell, int type, int format, const QString& text, LOG_CReport& log)
{
    cell = 0;
    auto fail = [&](int code) {
        log.Put(QStringLiteral("ScanVal: %1 failed\n").arg(text));
        return code;
    };
    const ValueFamily f = familyOf(type);
    if (f == ValueFamily::None || f == ValueFamily::Unsupported) {
        log.Put("DYN_CValue::ScanVal : invalid vt\n");
        return fail(2);
    }
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\r')
                     || text[i] == QLatin1Char('\n')))
        ++i;
    // A sign is accepted only here; hex and binary text give the bit pattern, also for signed
    // types.
    const bool signedDecimal = format == kDecimal && isSignedType(type);
    bool negative = false;
    uint64_t magnitude = 0;
    bool tooBig = false;
    if (format == kHex) {
        if (i + 1 < n && text[i] == QLatin1Char('0') && text[i + 1] == QLatin1Char('x'))
            i += 2;
        for (; i < n; ++i) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(text[i].toLower());
            if (d < 0 || !text[i].isLetterOrNumber())
                return fail(1);
            magnitude = magnitude * 16 + static_cast<uint64_t>(d);
            // The flag has to stick, because magnitude itself can wrap: a 1 followed by sixteen
            // hex zeros is 2^64 and ends as 0. Scanning goes on, so a later invalid character
            // still answers 1 rather than 2.
            tooBig = tooBig || magnitude > 0xffffffffULL;
        }
    } else if (format == kBinary) {
        for (; i < n; ++i) {
            // Blanks between digits are passed over so that the grouped text of GetValStr can be
            // scanned again.
            if (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))
                continue;
            if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('1'))
                return fail(1);
            magnitude = magnitude * 2 + (text[i] == QLatin1Char('1') ? 1 : 0);
            tooBig = tooBig || magnitude > 0xffffffffULL;
        }
    } else {
        if (signedDecimal && i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negative = text[i++] == QLatin1Char('-');
        for (; i < n; ++i) {
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
                return fail(1);
            magnitude = magnitude * 10 + static_cast<uint64_t>(text[i].unicode() - '0');
            // The signed limit is one above the largest positive value to let -2147483648 through;
            // a positive 2147483648 is caught by the range check below.
            tooBig = tooBig || magnitude > (signedDecimal ? 2147483648ULL : 0xffffffffULL);
        }
    }
    if (tooBig)
        return fail(2);
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // Signed decimal text is held against sLo..sHi, everything else against 0..pHi. For type 2
    // that refuses decimal 200 with code 5 but takes hex C8, the same bits as -56.
    auto inRange = [&](int64_t sLo, int64_t sHi, int64_t pHi) {
        return signedDecimal ? value >= sLo && value <= sHi : value >= 0 && value <= pHi;
    };
    int code = 0;
    switch (type) {
    case 1: code = inRange(0, 1, 1) ? 0 : 3; break;
    case 29: code = inRange(0, 15, 15) ? 0 : 4; break;
    case 2: code = inRange(-128, 127, 255) ? 0 : 5; break;
    case 3: case 31: case 32: case 33: code = inRange(0, 255, 255) ? 0 : 6; break;
    case 4: code = inRange(-32768, 32767, 65535) ? 0 : 7; break;
    case 5: case 34: case 38: code = inRange(0, 65535, 65535) ? 0 : 8; break;
    case 6: code = inRange(-2147483648LL, 2147483647LL, 0xffffffffLL) ? 0 : 9; break;
    default: code = inRange(0, 0xffffffffLL, 0xffffffffLL) ? 0 : 10; break;
    }
    if (code != 0)
        return fail(code);
    cell = static_cast<uint32_t>(value);
    // A negative value was sign-extended to 32 bits; cutting it makes -1 in a byte 0xFF, the form
    // ReadValue returns.
    if (f == ValueFamily::Byte)
        cell &= 0xff;
    else if (f == ValueFamily::Word)
        cell &= 0xffff;
    log.Put(QStringLiteral("ScanVal: %1 -> %2 succeeded\n").arg(text, GetValStr(cell, type, format, log)));
    return 0;
}

} // namespace tvk::native
