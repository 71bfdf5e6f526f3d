/*
 * Turns a scan's register image and type list into device names and flags. couplerName() also
 * corrects the storage while it works: R246, R250 and cells 0 and 250 of the type list may change.
 * scanFlags() reads some of the same cells and takes the finished name, so it belongs after
 * couplerName(). The functions for the terminal positions keep no state and work on a position's
 * word and the box flags alone.
 */
#include "app/station/StationNaming.h"

#include "interfaces/DeviceFamily.h"

namespace tvk::station::naming {

namespace {

constexpr int kR50 = 50, kR51 = 51, kR53 = 53;
constexpr int kR201 = 201, kR202 = 202, kR203 = 203;
constexpr int kR245 = 245, kR246 = 246, kR247 = 247, kR248 = 248, kR250 = 250, kR254 = 254;

// Drops the upper half of the 32-bit cell, so a cell of -1 compares equal to 0xFFFF.
int word16(int32_t cell) { return static_cast<int>(cell & 0xFFFF); }

QString last(const QString& text, int n) { return text.right(n); }
QString first(const QString& text, int n) { return text.left(n); }

// Prefix of a coupler with the family's identification word, by its class (low byte of R246).
QString prefixByClass(ScanStorage& s)
{
    auto& regs = s.glngCouplerRegs;
    auto& types = s.glngTypeList;
    const int r246 = word16(regs[kR246]);
    // The low byte goes first and the high byte counts only when no case matches. 1056 is 0x0420,
    // so it gives "RH" by its low byte 32; couplerName() turns that into "VK" for types 1850, 1852
    // and 1853.
    switch (r246 & 0xFF) {
    case 1: {
        const int r247 = word16(regs[kR247]);
        if (r247 == 0 || r247 == 1)
            return QStringLiteral("HV");
        if (r247 == 2)
            return QStringLiteral("NH");
        // The empty prefix lets the name begin with the type number, unless a bit test in
        // couplerName() sets another prefix.
        return {};
    }
    case 2:
        if (types[0] == 3850) {
            // Stored back, so the later bit tests and scanFlags() no longer see class 2.
            regs[kR246] = 256;
            return QStringLiteral("NW");
        }
        return QStringLiteral("RG");
    case 4: return QStringLiteral("VX");
    case 8: return QStringLiteral("YS");
    case 16: return QStringLiteral("VD");
    case 32: return QStringLiteral("RH");
    case 64: return QStringLiteral("YM");
    default:
        // Compared as a whole: 0x0300 has two bits set, matches no case and gives "HV".
        switch (r246 & 0xFF00) {
        case 256: return QStringLiteral("NW");
        case 512: return QStringLiteral("HV");
        case 1024: return QStringLiteral("VK");
        case 2048: return QStringLiteral("NW");
        default: return QStringLiteral("HV");
        }
    }
}

// The numbers do not mean the same as in R246: 512 gives "VX" here but "HV" in prefixByClass().
QString prefixByFamilyWord(int r254)
{
    switch (r254) {
    case 0xFFFF: return QStringLiteral("HV");
    case 2: return QStringLiteral("NH");
    case 256: return QStringLiteral("NW");
    case 512: return QStringLiteral("VX");
    case 4096: return QStringLiteral("YK");
    default: return QStringLiteral("HV");
    }
}

// prefix & type & "-" & suffix (R250, 0xFFFF counting as 0).
QString typeSuffixName(ScanStorage& s, const QString& prefix)
{
    auto& regs = s.glngCouplerRegs;
    if (word16(regs[kR250]) == 0xFFFF)
        regs[kR250] = 0;
    return prefix + QString::number(s.glngTypeList[0]) + QLatin1Char('-') + padded(word16(regs[kR250]), 4);
}

} // namespace

// Pads but never cuts: 7 becomes "0007" with four digits, and 12345 stays as it is. A negative
// number is returned unpadded, as the zeros would land before its sign.
QString padded(int value, int digits)
{
    QString text = QString::number(value);
    if (value < 0)
        return text;
    return text.rightJustified(digits, QLatin1Char('0'));
}

// Call it once per scan, since its changes feed back: an identified type 1853 with R246 = 1024
// gives "VK1850-0003" and stores type 1850, from which a second call would make "VK1850-0002".
QString couplerName(ScanStorage& s)
{
    auto& regs = s.glngCouplerRegs;
    auto& types = s.glngTypeList;
    if (types[0] == 0)
        return QStringLiteral("Unknown");

    const bool identified = word16(regs[kR248]) == family::kIdentWord;
    if (!identified) {
        const QString prefix = prefixByFamilyWord(word16(regs[kR254]));
        // A zero word is a bus end to positionKind(), so lastTerminalPosition() stops before
        // position 250 on these types.
        if (types[0] == 3880 || types[0] == 3580)
            types[250] = 0;
        return typeSuffixName(s, prefix);
    }

    // Has to precede prefixByClass(), which reads R246. The value also sets the 0x400 bit tested
    // below, so this type ends as "VK1850-0001".
    if (types[0] == 1851)
        regs[kR246] = 1024;
    QString prefix = prefixByClass(s);
    // Both test patterns must be present before R53 replaces the type; the new type also reaches
    // the rules below and scanFlags().
    if ((prefix == QLatin1String("NW") || prefix == QLatin1String("HV"))
        && word16(regs[kR50]) == family::kCouplerTestPattern1 && word16(regs[kR51]) == family::kCouplerTestPattern2)
        types[0] = word16(regs[kR53]);

    // Read only now, because the steps above may have rewritten R246.
    const int r246 = word16(regs[kR246]);
    // The last digit moves into the suffix: 1852 becomes type 1850 with R250 = 2.
    if ((r246 & 0x400) && (types[0] == 1851 || types[0] == 1852 || types[0] == 1853)) {
        prefix = QStringLiteral("VK");
        regs[kR250] = types[0] % 10;
        types[0] = 1850;
    } else if ((r246 & 0x400) && types[0] == 1850) {
        prefix = QStringLiteral("VK");
        regs[kR250] = r246 == 1024 ? 2 : (r246 == 1056 ? 3 : 1);
    } else if (r246 & 0x200) {
        // Replaces whatever the class gave: 0x0220 starts as "RH", becomes "NJ" and so skips the
        // box form of the name below.
        prefix = QStringLiteral("NJ");
        regs[kR250] = 0;
    }

    QString name;
    if (prefix == QLatin1String("RH") || prefix == QLatin1String("RG") || prefix == QLatin1String("YM")) {
        // With "RH", R246 = 0x0120, R201 = 2301, R202 = 110 and R203 = 0 the name is
        // "RH2301-C110-0000"; any other high byte puts a B there.
        const QChar letter = (r246 & 0xFF00) == 256 ? QLatin1Char('C') : QLatin1Char('B');
        name = prefix + padded(word16(regs[kR201]), 4) + QLatin1Char('-') + letter + padded(word16(regs[kR202]), 3)
            + QLatin1Char('-') + padded(word16(regs[kR203]), 4);
    } else {
        name = typeSuffixName(s, prefix);
    }
    // Swaps the two prefix letters and keeps the nine characters after them: "HV3992-0000" becomes
    // "YM3992-0000".
    if (name.startsWith(QLatin1String("HV3992")) && (word16(regs[kR246]) & 0xFF) == 48)
        name = QStringLiteral("YM") + name.mid(2, 9);
    return name;
}

int selCompIdFromR245(int r245)
{
    switch (r245) {
    case 32: return 1;
    case 64: return 2;
    case 128: return 3;
    default: return 0;
    }
}

ScanFlags scanFlags(const ScanStorage& s, const QString& couplerName)
{
    const int r246 = word16(s.glngCouplerRegs[kR246]);
    const int cls = r246 & 0xFF;
    ScanFlags f;
    // 1056 has the low byte 32 and would pass the class test, so it is excluded; boxStation and
    // boxNaming are never both set.
    f.boxStation = r246 != 1056 && (cls == 2 || cls == 32) && s.glngTypeList[0] != 3850;
    f.boxNaming = r246 == 1056;
    f.couplerBox = couplerName.startsWith(QLatin1String("RH"));
    f.selCompId = selCompIdFromR245(word16(s.glngCouplerRegs[kR245]));
    return f;
}

// With a box flag the coded words are 0 to 127, otherwise those with bit 15 set. 0x8203 is
// therefore coded for a terminal but not for a box.
bool isCodedWord(int word, bool anyBoxFlag)
{
    if (anyBoxFlag)
        return (word & 0xFF00) == 0 && (word & 0x80) == 0;
    return (word & 0x8000) != 0;
}

// Bits 8 to 14 hold the size and bits 0 and 1 the direction: 0x8402 gives "QT2xx4-0000". An
// unlisted size is shown in brackets, as 0x8602 gives "QT2xxx-0000(6)".
QString codedTerminalName(int word)
{
    const int bits = (word >> 8) & 0x7F;
    const int direction = word & 0x3;
    const QString b = QString::number(bits);
    const bool small = bits == 2 || bits == 4 || bits == 8;
    switch (direction) {
    case 1:
        if (small) return QStringLiteral("QT1xx") + b + QStringLiteral("-0000");
        if (bits == 16) return QStringLiteral("QT1xxx-0000");
        if (bits == 32) return QStringLiteral("QV15x4-0000");
        if (bits == 64) return QStringLiteral("QV15x8-0000");
        return QStringLiteral("QT1xxx-0000(") + b + QLatin1Char(')');
    case 2:
        if (small) return QStringLiteral("QT2xx") + b + QStringLiteral("-0000");
        if (bits == 16) return QStringLiteral("QT2xxx-0000");
        if (bits == 32) return QStringLiteral("QV2554-0000");
        if (bits == 64) return QStringLiteral("QV2558-0000");
        return QStringLiteral("QT2xxx-0000(") + b + QLatin1Char(')');
    case 3:
        if (bits == 2) return QStringLiteral("QT20x2-0000");
        // Bit 2 separates two modules of equal size: 0x8407 gives "QT1082-0000", 0x8403
        // "QT2082-0000".
        if (bits == 4) return (word & 0x4) ? QStringLiteral("QT1082-0000") : QStringLiteral("QT2082-0000");
        if (bits == 8) return QStringLiteral("QT20x8-0000");
        return QStringLiteral("QT20xx-0000(") + b + QLatin1Char(')');
    default:   // 0: inputs and outputs of a combined module
        if (bits == 2) return QStringLiteral("QV2122-0000");
        if (bits == 4) return QStringLiteral("QV1124-0000");
        if (bits == 8) return QStringLiteral("QT1479-0000");
        return QStringLiteral("QT20xx-0000(") + b + QLatin1Char(')');
    }
}

QString codedBoxName(int word, bool boxStation)
{
    // Bit 4 picks the unit that both counts are multiplied by. 0x18 means unit 8, two input units
    // and no outputs, so 16 inputs and "QT1xxx-0000".
    const int unit = (word & 0x10) ? 8 : 2;
    const int outputs = (word & 0x3) * unit;
    const int inputs = ((word >> 2) & 0x3) * unit;
    if (inputs > 0 && outputs == 0)
        return inputs == 16 ? QStringLiteral("QT1xxx-0000") : QStringLiteral("RJ15xx-0000");
    if (inputs == 0 && outputs > 0)
        return outputs == 16 ? QStringLiteral("QT2xxx-0000") : QStringLiteral("RJ25xx-0000");
    if (inputs > 0 && outputs > 0) {
        // With both directions present only the inputs choose the name; 6, 16 and 24 take the
        // default.
        switch (inputs) {
        case 2: return QStringLiteral("RJ29xx-0000");
        case 4: return boxStation ? QStringLiteral("RJ29xx-0000") : QStringLiteral("QT2082-0000");
        case 8: return QStringLiteral("RJ22xx-0000");
        default: return QStringLiteral("RJ2xxx-0000");
        }
    }
    return QStringLiteral("RJ2xxx-0000");
}

QString suffixText(int r29)
{
    const int value = (r29 & 0xFFFF) == 0xFFFF ? 0 : (r29 & 0xFFFF);
    return padded(value, 4);
}

QString typeNumberName(int typeNumber, const QString& suffix, bool anyBoxFlag)
{
    if (typeNumber >= 1000)
        return (anyBoxFlag ? QStringLiteral("RJ") : QStringLiteral("QT")) + QString::number(typeNumber)
            + QLatin1Char('-') + last(suffix, 4);
    // The second suffix character lands in both parts: 653 with "0010" gives "775-653_000-010".
    return QStringLiteral("775-") + QString::number(typeNumber) + QStringLiteral("_0") + first(suffix, 2)
        + QLatin1Char('-') + last(suffix, 3);
}

QString applyRenames(const QString& name, int word, const QString& suffix)
{
    static const char* const qvTypes[] = {"2334", "3351", "3352", "3382", "6771"};
    QString result = name;
    for (const char* type : qvTypes) {
        if (result.startsWith(QStringLiteral("QT") + QLatin1String(type))) {
            result = QStringLiteral("QV") + QLatin1String(type) + QLatin1Char('-') + last(suffix, 4);
            break;
        }
    }
    // codedTerminalName() gives "QT20x2" for other words too, such as 0x8207; those keep the name.
    if (result.startsWith(QLatin1String("QT20x2")) && word == 0x8203)
        result = QStringLiteral("QT2121-0000");
    return result;
}

// Returns first - 1 when the first position is already the bus end, and 255 when no end is found.
// Words behind the end are not looked at.
int lastTerminalPosition(const std::array<int32_t, 256>& typeList, int first, bool anyBoxFlag)
{
    int last = first - 1;
    for (int p = first; p <= 255; ++p) {
        if (positionKind(typeList[static_cast<size_t>(p)], anyBoxFlag) == PositionKind::BusEnd)
            break;
        last = p;
    }
    return last;
}

PositionKind positionKind(int word, bool anyBoxFlag)
{
    // Zero is kept from isCodedWord(), whose box rule would accept it, and so comes out as the bus
    // end.
    if (word != 0 && isCodedWord(word, anyBoxFlag))
        return PositionKind::Coded;
    if (word == 0 || word == 0xFFFF)
        return PositionKind::BusEnd;
    return PositionKind::TypeNumber;
}

// Depends on the word before the end: 8180 or 8551 there, or a box flag, means that no terminal is
// added.
bool addsBusEndTerminal(int previousWord, bool anyBoxFlag)
{
    return !(previousWord == 8180 || previousWord == 8551 || anyBoxFlag);
}

} // namespace tvk::station::naming
