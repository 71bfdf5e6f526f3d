/*
 * Translates between controller register words and the bytes, names, modes and texts the Ethernet
 * views show. The functions keep no state between calls, so they can be called in any order. On
 * reading, table words pass through the unpacking functions and reportedMode to the fields. On
 * Apply, packName and modeWord build the words that ViewToData puts into table 100.
 */
#include "views/term/ethernet/EthernetRules.h"

#include <QStringList>

#include "viewkit/Captions.h"
#include "viewkit/TypedName.h"

namespace tvk::term::ethernet {

std::array<int32_t, 2> packAddress(const std::array<int, 4>& b)
{
    return {packBytes(b[0], b[1]), packBytes(b[2], b[3])};
}

std::array<int, 4> addressBytes(int32_t first, int32_t second)
{
    return {lowByte(first), highByte(first), lowByte(second), highByte(second)};
}

// Registers past the end of the name are filled with zeros, so a shorter name leaves no tail of
// the old one. With the view's 19 characters and 10 registers, the twentieth byte stays 0 as
// terminator.
void packName(const QString& name, int maxChars, std::span<int32_t> registers)
{
    const QString text = name.left(maxChars);
    std::vector<int> bytes(registers.size() * 2, 0);
    for (qsizetype i = 0; i < text.size() && static_cast<size_t>(i) < bytes.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A character above 0xFF does not fit one byte and becomes 0, where unpackName would end
        // the name.
        bytes[static_cast<size_t>(i)] = c <= 0xFF ? c : 0;
    }
    for (size_t k = 0; k < registers.size(); ++k)
        registers[k] = packBytes(bytes[2 * k], bytes[2 * k + 1]);
}

QString unpackName(std::span<const int32_t> registers)
{
    QString name;
    for (int32_t reg : registers) {
        for (int b : {lowByte(reg), highByte(reg)}) {
            if (b == 0)
                return name;
            name.append(QChar(static_cast<char16_t>(b)));
        }
    }
    return name;
}

QString nameRefusal(const QString& name, int maxChars, int32_t languageId)
{
    return TypedName::read(name, maxChars).rule(languageId);
}

QString macText(const EthernetBlock& block, const QString& separator)
{
    // The bytes are taken from index 5 down to 0, so block[5] is printed first.
    QStringList parts;
    for (int i = 5; i >= 0; --i)
        parts << QStringLiteral("%1").arg(block[static_cast<size_t>(i)] & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(separator);
}

QString modeCaption(Mode mode)
{
    switch (mode) {
    case Mode::FixedIp:
        return QStringLiteral("FIXED IP");
    case Mode::BootP:
        return QStringLiteral("BOOTP");
    case Mode::Dhcp:
        return QStringLiteral("DHCP");
    case Mode::BootPSave:
        return QStringLiteral("BOOTP & SAVE");
    }
    return {};
}

std::optional<Mode> modeOfCaption(const QString& caption)
{
    // Captions match exactly, with or without the suffix that statusCaption adds; an empty caption
    // gives no mode.
    for (int m = 0; m < kModeCount; ++m) {
        const Mode mode = static_cast<Mode>(m);
        if (caption == modeCaption(mode) || caption == modeCaption(mode) + QStringLiteral(" is valid"))
            return mode;
    }
    return std::nullopt;
}

int32_t modeWord(Mode mode)
{
    // The written numbering: 1 fixed, 2 BootP, 3 BootP and save, 4 DHCP.
    static constexpr int kNumber[kModeCount] = {1, 2, 4, 3};
    // The table is indexed by the enumerator's value, so reordering Mode means reordering it too.
    const int n = kNumber[static_cast<int>(mode)];
    // The high byte is the complement of the number: DHCP is 4, giving 0xFB04.
    return n | ((~n & 0xFF) << 8);
}

// This numbering differs from modeWord's: DHCP is reported as 2 but written as 4, so a reported
// word cannot be written back as a mode. Bit 15 may be set or clear; any other value gives no
// mode.
std::optional<Mode> reportedMode(int32_t r0)
{
    // The reported numbering: 1 fixed, 2 DHCP, 3 BootP, 4 BootP and save.
    switch (r0 & 0xFFFF) {
    case 1:
    case 0x8001:
        return Mode::FixedIp;
    case 2:
    case 0x8002:
        return Mode::Dhcp;
    case 3:
    case 0x8003:
        return Mode::BootP;
    case 4:
    case 0x8004:
        return Mode::BootPSave;
    default:
        return std::nullopt;
    }
}

QString statusCaption(int32_t r0, bool withValid)
{
    const auto mode = reportedMode(r0);
    if (!mode)
        return {};
    QString caption = modeCaption(*mode);
    if (withValid && reportedValid(r0))
        caption += QStringLiteral(" is valid");
    return caption;
}

bool netIdInStateTable(const QString& model)
{
    return model == QLatin1String("9850") || model == QLatin1String("9853") || model == QLatin1String("9855");
}

QString netIdText(int32_t r0, int32_t r1, int32_t r2)
{
    QStringList parts;
    for (int32_t reg : {r0, r1, r2})
        parts << QString::number(lowByte(reg)) << QString::number(highByte(reg));
    return parts.join(u'.');
}

bool netIdNamesStation(int32_t r0, int32_t r1, int32_t r2)
{
    // The mask limits the test to the low 16 bits, so sign extension above them does not count.
    return ((r0 | r1 | r2) & 0xFFFF) != 0;
}

SwitchMode switchMode(int32_t value, bool profiNetModel)
{
    // Bits 8 and 9 decide: 0x100 gives BootP, 0x200 Dhcp, and 0x300 ProfiNet on a ProfiNet model
    // but BootP elsewhere.
    const bool nine = (value >> 8) & 1;
    const bool ten = (value >> 9) & 1;
    if (!nine && !ten)
        return SwitchMode::Specific;
    if (nine && ten && profiNetModel)
        return SwitchMode::ProfiNet;
    if (nine)
        return SwitchMode::BootP;
    return SwitchMode::Dhcp;
}

QString switchStatusText(SwitchMode mode)
{
    switch (mode) {
    case SwitchMode::Specific:
        return QStringLiteral("Specific IP settings active");
    case SwitchMode::ProfiNet:
        return QStringLiteral("ProfiNET active");
    case SwitchMode::BootP:
        return QStringLiteral("BootP active");
    case SwitchMode::Dhcp:
        return QStringLiteral("DHCP active");
    }
    return {};
}

QString inProcessText(SwitchMode mode)
{
    switch (mode) {
    case SwitchMode::ProfiNet:
        return QStringLiteral("ProfiNET still in process.");
    case SwitchMode::BootP:
        return QStringLiteral("BootP still in process.");
    case SwitchMode::Dhcp:
        return QStringLiteral("DHCP still in process.");
    case SwitchMode::Specific:
        break;
    }
    return {};
}

std::array<int, 4> dnsBytes(int32_t r8, int32_t r9, bool registerOrder)
{
    if (registerOrder)
        return addressBytes(r8, r9);
    // Without register order all four bytes come reversed, starting with the high byte of r9.
    return {highByte(r9), lowByte(r9), highByte(r8), lowByte(r8)};
}

} // namespace tvk::term::ethernet
