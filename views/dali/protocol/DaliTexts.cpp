/*
 * Turns command numbers, receive results, arc power levels and bytes into the text that the log
 * and the views show. A log line joins the time, an address column, the command's wording and, for
 * some commands, a hexadecimal value. The wording is looked up by id: the ranges whose text
 * carries a scene or group number come first, then a table of single ids, and an id found in
 * neither still yields a text that names it. The functions keep no state; times and percentages
 * follow the default locale.
 */
#include "views/dali/protocol/DaliTexts.h"

#include <cmath>
#include <QLocale>

#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::dali {

namespace {

// The number of a scene or group command as its frame carries it.
int carried(int16_t id, uint8_t data)
{
    // With id 16 the scene comes from data, so data 5 gives scene 5; data above 15 gives 0 instead
    // of being masked.
    if (id == 16)
        return data <= 15 ? data : 0;
    // Ids 17 to 31 name the scene themselves, so id 21 gives 5 whatever data holds.
    if (id > 16 && id <= 31)
        return id - 16;
    // The other numbered ranges take the low four bits of data, so the number stays in 0 to 15:
    // data 0x13 gives 3.
    return data & 15;
}

// An id without an entry gives an empty string, which commandText takes as unknown, so no entry
// may have an empty text.
QString fixedText(int16_t id)
{
    switch (id) {
    case -1: return QStringLiteral("direct arc power");
    case 0: return QStringLiteral("off");
    case 1: return QStringLiteral("up");
    case 2: return QStringLiteral("down");
    case 3: return QStringLiteral("step up");
    case 4: return QStringLiteral("step down");
    case 5: return QStringLiteral("recall max level");
    case 6: return QStringLiteral("recall min level");
    case 7: return QStringLiteral("step down and off");
    case 8: return QStringLiteral("on and step up");
    case 32: return QStringLiteral("reset");
    case 33: return QStringLiteral("store actual level in DTR");
    case 42: return QStringLiteral("store DTR as max level");
    case 43: return QStringLiteral("store DTR as min level");
    case 44: return QStringLiteral("store DTR as system level");
    case 45: return QStringLiteral("store DTR as power on level");
    case 46: return QStringLiteral("store DTR as fade time");
    case 47: return QStringLiteral("store DTR as fade rate");
    case 128: return QStringLiteral("store DTR as short address");
    case 144: return QStringLiteral("query status information");
    case 145: return QStringLiteral("query ballast");
    case 146: return QStringLiteral("query lamp failure");
    case 147: return QStringLiteral("query lamp power on");
    case 148: return QStringLiteral("query limit error");
    case 149: return QStringLiteral("query reset state");
    case 150: return QStringLiteral("query missing short address");
    case 151: return QStringLiteral("query version number");
    case 152: return QStringLiteral("query content DTR");
    case 153: return QStringLiteral("query device type");
    case 154: return QStringLiteral("query minimum level");
    case 155: return QStringLiteral("query power failure");
    case 160: return QStringLiteral("query actual level");
    case 161: return QStringLiteral("query max level");
    case 162: return QStringLiteral("query min level");
    case 163: return QStringLiteral("query power on level");
    case 164: return QStringLiteral("query system failure level");
    case 165: return QStringLiteral("query fade time / fade rate");
    case 192: return QStringLiteral("query groups 0-7");
    case 193: return QStringLiteral("query groups 8-15");
    case 194: return QStringLiteral("query random address (H)");
    case 195: return QStringLiteral("query random address (M)");
    case 196: return QStringLiteral("query random address (L)");
    case 256: return QStringLiteral("terminate");
    case 257: return QStringLiteral("data transfer register (DTR)");
    case 258: return QStringLiteral("initialise");
    case 259: return QStringLiteral("randomise");
    case 260: return QStringLiteral("compare");
    case 261: return QStringLiteral("withdraw");
    case 264: return QStringLiteral("search addr H");
    case 265: return QStringLiteral("search addr M");
    case 266: return QStringLiteral("search addr L");
    case 267: return QStringLiteral("program short address");
    case 268: return QStringLiteral("verify short address");
    case 269: return QStringLiteral("query short address");
    case 270: return QStringLiteral("physical selection");
    case 272: return QStringLiteral("enable device type X");
    default: return {};
    }
}

} // namespace

QString commandText(int16_t id, uint8_t data)
{
    const int n = carried(id, data);
    if (id >= 16 && id <= 31)
        return QStringLiteral("go to scene %1").arg(n);
    if (id >= 64 && id <= 79)
        return QStringLiteral("store the DTR as scene %1").arg(n);
    if (id >= 80 && id <= 95)
        return QStringLiteral("remove from scene %1").arg(n);
    if (id >= 96 && id <= 111)
        return QStringLiteral("add to group %1").arg(n);
    if (id >= 112 && id <= 127)
        return QStringLiteral("remove from group %1").arg(n);
    if (id >= 176 && id <= 191)
        return QStringLiteral("query scene level %1").arg(n);
    const QString text = fixedText(id);
    return text.isEmpty() ? QStringLiteral("<unkown command> %1").arg(id) : text;
}

QString logTime(const QDateTime& when)
{
    return QLocale().toString(when, QLocale::ShortFormat);
}

QString CreateDALICommandString(int16_t id, uint8_t data, int16_t addrType, int16_t addr, const QDateTime& when)
{
    QString address;
    // Ids above 255 show a star whatever addrType and addr hold, so this test must come before
    // those on the type. One-digit addresses are padded to five characters, the width of "Bcast";
    // a two-digit one such as A12 makes the line one character longer.
    if (id > 255)
        address = QStringLiteral("*    ");
    else if (addrType == kShort)
        address = addr >= 0 && addr <= 63 ? QStringLiteral("A%1   ").arg(addr) : QStringLiteral("<unkown short address> %1").arg(addr);
    else if (addrType == kGroup)
        address = addr >= 0 && addr <= 15 ? QStringLiteral("G%1   ").arg(addr) : QStringLiteral("<unkown group address> %1").arg(addr);
    else if (addrType == kBroadcast)
        address = QStringLiteral("Bcast");
    else
        address = QStringLiteral("<unkown address type> %1").arg(addrType);

    QString value;
    // These ids print their data byte without a leading zero, so 10 appears as 0xA; for the others
    // value stays empty.
    switch (id) {
    case 257: case 258: case 264: case 265: case 266: case 267: case 268: case 272:
        value = QStringLiteral("    --> 0x") + QString::number(data, 16).toUpper();
        break;
    default:
        break;
    }
    return logTime(when) + QStringLiteral("   ") + address + QStringLiteral("   ") + commandText(id, data) + value
        + QStringLiteral("\r\n");
}

QString resultLogText(int16_t result)
{
    switch (result) {
    case kCollision: return QStringLiteral("collision");
    case kCorruptFrame: return QStringLiteral("corrupt frame");
    case kNoAnswer: return QStringLiteral("timeout");
    case kNoAcknowledge: return QStringLiteral("no acknowledge");
    case kDeviceError: return QStringLiteral("device error");
    case kOffline: return QStringLiteral("offline");
    default: return QStringLiteral("error %1").arg(result);
    }
}

QString LevelToPercentText(int16_t level)
{
    // Level 0 must be answered before the formula, which would give about 0.097 percent for it.
    if (level == 0)
        return QStringLiteral("0");
    if (level >= 255)
        return QStringLiteral("MASK");
    // Levels 1 to 254 run over three decades: 1 gives 10^-1 = 0.1 percent, 254 gives 10^(3-1) =
    // 100, and each step multiplies by about 1.028.
    const double percent = std::pow(10.0, (level - 1) / (253.0 / 3.0) - 1.0);
    const double rounded = std::nearbyint(percent * 1000.0) / 1000.0;   // ties to even
    QString text = QLocale().toString(rounded, 'f', 3);
    const QChar point = QLocale().decimalPoint().at(0);
    // Trailing zeros go first, then a bare point: "100.000" becomes "100." and then "100". The
    // loop stops at the point, so zeros before it stay.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

QString fByteToBin(int32_t value)
{
    QString text;
    // Bits are taken from the lowest up and put in front, so the highest ends on the left; bits
    // above the eighth are ignored.
    for (int i = 0; i < 8; ++i) {
        text.prepend((value >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
        if (i == 3 || i == 7)
            text.prepend(QLatin1Char(' '));
    }
    return text;
}

QString fByteToHex2(int32_t value)
{
    // The mask holds a negative value to two digits too: -1 gives FF, and 5 gives 05.
    return QStringLiteral("%1").arg(value & 255, 2, 16, QLatin1Char('0')).toUpper();
}

int32_t fShiftLeft(int32_t value, int16_t n)
{
    // Shifting as unsigned avoids signed overflow. n must lie in 0 to 31, since the language
    // leaves other shift counts undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(value) << n);
}

} // namespace tvk::dali
