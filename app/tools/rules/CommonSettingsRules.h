#pragma once
// The common coupler settings in registers R0..R11 of a coupler's table 0: the PLC interface and
// the channel of the diagnostic messages (R1), the terminal-bus switches (R2), the four process
// images (R3..R6), the process-image offsets (R7, R8), the waiting times after SYNC_0/SYNC_1 (R9,
// R10) and the old terminal configuration (R11 bit 0). Bits without a control are kept as read.
//
// Codes without an option of their own (code 4 of the diagnostic channel, code 3 of the error
// reactions) are kept on Apply as long as the user leaves the option that shows them.
#include <array>
#include <cstdint>

namespace tvk::tools {

struct ProcessImageSettings {
    // Bits 0..7: image active, auto configuration, analyse complex terminals, Motorola (complex),
    // Motorola (digital), word alignment, free-running input image, free-running output image.
    std::array<bool, 8> flags{};
    int fieldbusReaction = 0;   // option: 0 leave the Y-bus cycle, 1 clear outputs, 2 outputs as is
    int ybusReaction = 0;       // option: 0 leave data exchange, 1 reset inputs, 2 inputs as is
};

struct CommonSettings {
    bool plcInterface = false;
    int diagnosticChannel = 0;  // option index 0 (fieldbus channel), 1 (diagnostic interface), 3 (cyclic); -1 none
    bool autoReset = false;
    bool deviceDiagnostics = false;
    bool diagnosticsInImage = false;
    std::array<ProcessImageSettings, 4> images{};
    int32_t masterSlave = 0;
    int32_t slaveMaster = 0;
    int32_t waitAfterSync0 = 0;
    int32_t waitAfterSync1 = 0;
    bool oldTerminalConfiguration = false;
};

class CommonSettingsRules {
public:
    static constexpr int kTable = 0;
    static constexpr int kCount = 12;
    using Registers = std::array<int32_t, kCount>;

    static CommonSettings decode(const Registers& regs);
    // The registers to write: those read, with the settings put into the bits that have controls.
    // A clear "old terminal configuration" clears R11 bit 0.
    static Registers encode(const Registers& read, const CommonSettings& settings);

    // R1 bits 1..2 to the option shown (-1: code 4, no option) and back; an option that still shows
    // the code read keeps it.
    static int diagnosticOptionOf(int code);
    static int diagnosticCode(int option, int codeRead);
    // Bits 8..9 or 10..11 of a process-image register to the option shown (code 3 shows as option 0)
    // and back; the option that still shows the code read keeps it.
    static int reactionOptionOf(int code);
    static int reactionCode(int option, int codeRead);

    // Whether the process-image registers R3..R6 differ.
    static bool processImageChanged(const Registers& before, const Registers& after);
};

} // namespace tvk::tools
