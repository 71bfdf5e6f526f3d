#pragma once
// The stepper motor terminal (2791) of the simulated station, with a
// motion model that its process image drives.
//
// Registers of channel 0: R0/R1 the actual position (signed 32 bits, low word first), R2/R3 the
// set-point position, R4 the register page that R32..R63 show (0 user registers, 1 coil current
// table, 2 target positions, 3 target velocities and accelerations), R6 the temperature, R7
// commands (0x8000 software reset, 0x7000 factory settings, 0x0520 homing; cleared when taken),
// R18 the scaling (Ev in bits 4..7, Ea in bits 0..3). R32..R63 of every page open to the page code
// word (family::kStepperPageCodeWord) in R31, and to the station's terminal code word.
//
// Process image: three output words Ctrl, Velocity, ExtCtrl and three input words Status,
// Position, ExtStatus, byte-packed (Ctrl byte 0, Velocity bytes 1..2, ExtCtrl bytes 3..4; Status
// byte 0, Position bytes 1..2, ExtStatus bytes 3..4), INTEL order; in tables 110 and 114 at the
// terminal's word of the station layout, or at the Option "imageWord".
//
// Motion: with Ctrl bit 0 (enable) the motor follows the velocity output (32767 = register value
// 2047 of the terminal's velocity units); Ctrl bit 2 runs to the set-point position (or home to 0
// after the homing command) at the velocity of R39 and reports the arrival in ExtStatus bit 3;
// ExtCtrl bit 10 takes R2/R3 as the actual position (ExtStatus bit 2). The velocity changes at most
// by Option "accel" microsteps/s² (default 200000). Option "stuck" = "on" keeps the motor turning
// whatever it is told. Status bit 0 reports ready (Option "ready" = "off": never).
#include <array>
#include <cstdint>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class StepperTerminal : public TerminalBehaviour {
public:
    explicit StepperTerminal(Terminal& t);

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override;
    void beforeRead(Terminal& t, int channel, int first, int count) override;
    void advance(Terminal& t, int milliseconds) override;
    void reset(Terminal& t) override;
    bool ownsProcessImage() const override { return true; }

    // The process image.
    void takeOutputs(const uint16_t* words);
    void putInputs(uint16_t* words) const;
    int imageWord = -1;   // -1: the terminal's word of the station layout

    // The motion model.
    int32_t position() const;
    double velocity() const { return m_velocity; }
    bool enabled() const { return (m_ctrl & 0x01) != 0; }
    int32_t velocityOutput() const { return m_velocityOut; }
    // Sets error bits (ExtStatus 8..15) and the error flag of Status; a reset pulse clears them.
    void raiseError(uint16_t extStatusBits);
    uint16_t page(int page, int reg) const { return m_pages[static_cast<size_t>(page)][static_cast<size_t>(reg - 32)]; }
    int softwareResets = 0;

private:
    void factory();
    void mirror(Terminal& t);
    double commanded(double dtSeconds);

    std::array<std::array<uint16_t, 32>, 4> m_pages{};
    double m_position = 0;
    double m_velocity = 0;
    double m_accel = 200000;
    bool m_stuck = false;
    bool m_ready = true;
    bool m_homing = false;
    bool m_zeroDefaults = false;
    int32_t m_ctrl = 0;
    int32_t m_velocityOut = 0;
    int32_t m_extCtrl = 0;
    int32_t m_extStatus = 0;
    bool m_error = false;
    int32_t m_setpoint = 0;
};

} // namespace tvk::sim
