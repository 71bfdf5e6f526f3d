/*
 * Converts a block of coupler registers to settings and back, keeping no state between calls.
 * decode picks single bits and two-bit codes out of the registers; encode starts from the
 * registers as read and replaces the bits and whole registers a setting covers. Because some codes
 * have no option of their own, the way back also needs the code that was read, which the option is
 * compared with first.
 */
#include "app/tools/rules/CommonSettingsRules.h"

#include <cstddef>

namespace tvk::tools {

using std::size_t;

namespace {

bool bit(int32_t value, int n) { return (value >> n) & 1; }

int32_t withBit(int32_t value, int n, bool on)
{
    return on ? value | (1 << n) : value & ~(1 << n);
}

} // namespace

int CommonSettingsRules::diagnosticOptionOf(int code)
{
    // The mask drops the neighbouring bits, so a whole register may be passed: 0x0D leaves 4 and
    // gives -1.
    switch (code & 6) {
    case 0: return 0;
    case 2: return 1;
    case 6: return 3;
    default: return -1;
    }
}

int CommonSettingsRules::diagnosticCode(int option, int codeRead)
{
    // Code 4 shows as -1, so an option still at -1 returns 4 here; the default below would turn it
    // into 0.
    if (option == diagnosticOptionOf(codeRead))
        return codeRead & 6;
    switch (option) {
    case 1: return 2;
    case 3: return 6;
    default: return 0;
    }
}

int CommonSettingsRules::reactionOptionOf(int code)
{
    return (code & 3) == 3 ? 0 : code & 3;
}

int CommonSettingsRules::reactionCode(int option, int codeRead)
{
    // With code 3 read, option 0 returns 3; with code 1 read, option 0 falls through and returns
    // 0.
    if (option == reactionOptionOf(codeRead))
        return codeRead & 3;
    return option == 1 || option == 2 ? option : 0;
}

CommonSettings CommonSettingsRules::decode(const Registers& r)
{
    CommonSettings s;
    s.plcInterface = bit(r[1], 0);
    s.diagnosticChannel = diagnosticOptionOf(r[1]);
    s.autoReset = bit(r[2], 0);
    s.deviceDiagnostics = bit(r[2], 1);
    s.diagnosticsInImage = bit(r[2], 2);
    for (int k = 0; k < 4; ++k) {
        const int32_t w = r[static_cast<size_t>(3 + k)];
        ProcessImageSettings& image = s.images[static_cast<size_t>(k)];
        for (int b = 0; b < 8; ++b)
            image.flags[static_cast<size_t>(b)] = bit(w, b);
        image.fieldbusReaction = reactionOptionOf(w >> 8);
        image.ybusReaction = reactionOptionOf(w >> 10);
    }
    s.masterSlave = r[7];
    s.slaveMaster = r[8];
    s.waitAfterSync0 = r[9];
    s.waitAfterSync1 = r[10];
    s.oldTerminalConfiguration = bit(r[11], 0);
    return s;
}

CommonSettingsRules::Registers CommonSettingsRules::encode(const Registers& read, const CommonSettings& s)
{
    Registers r = read;
    r[1] = withBit(r[1], 0, s.plcInterface);
    r[1] = (r[1] & ~6) | diagnosticCode(s.diagnosticChannel, read[1]);
    r[2] = withBit(r[2], 0, s.autoReset);
    r[2] = withBit(r[2], 1, s.deviceDiagnostics);
    r[2] = withBit(r[2], 2, s.diagnosticsInImage);
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(3 + k);
        const ProcessImageSettings& image = s.images[static_cast<size_t>(k)];
        int32_t w = read[i];
        for (int b = 0; b < 8; ++b)
            w = withBit(w, b, image.flags[static_cast<size_t>(b)]);
        // The shift brings the code read down to bits 0..1. With 0x0300 read, option 0 keeps
        // 0x0300 and option 2 gives 0x0200.
        w = (w & ~0x300) | (reactionCode(image.fieldbusReaction, read[i] >> 8) << 8);
        w = (w & ~0xC00) | (reactionCode(image.ybusReaction, read[i] >> 10) << 10);
        r[i] = w;
    }
    r[7] = s.masterSlave;
    r[8] = s.slaveMaster;
    r[9] = s.waitAfterSync0;
    r[10] = s.waitAfterSync1;
    r[11] = withBit(r[11], 0, s.oldTerminalConfiguration);
    return r;
}

bool CommonSettingsRules::processImageChanged(const Registers& before, const Registers& after)
{
    // Whole registers are compared, so a difference in a bit without a control counts too.
    for (size_t i = 3; i <= 6; ++i) {
        if (before[i] != after[i])
            return true;
    }
    return false;
}

} // namespace tvk::tools
