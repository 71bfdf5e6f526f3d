/*
 * Simulates a stepper motor terminal and connects it to the process images of the coupler.
 * Register writes change the parameter pages, the setpoint or the homing state, and the output
 * image brings control bits and a velocity. advance() turns these into motion: commanded() picks
 * the wanted velocity, a ramp limits the change, and mirror() shows position and selected page in
 * the registers of channel 0. StepperImages hands over outputs after a write to the image and
 * fills in inputs before a read. Static registrations at the end make both known to the station.
 */
#include "sim/lib/StepperTerminal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/LiveProcessImages.h"
#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::family;

namespace {

constexpr int kRegActual = 0;
constexpr int kRegSetpoint = 2;
constexpr int kRegTemperature = 6;
constexpr int kRegScaling = 18;
constexpr uint16_t kCmdReset = 0x8000;
constexpr uint16_t kCmdFactory = 0x7000;
constexpr uint16_t kCmdHoming = 0x0520;
constexpr uint16_t kScaling = 0x27;   // Ev 2, Ea 7
constexpr double kClock = 16000000.0;
constexpr int kImageWords = 3;

// An absent option gives the fallback. A present one is on only as "on" or "true" in lower case;
// any other text, "1" included, means off.
bool optionOn(const Terminal& t, const char* name, bool fallback)
{
    const auto it = t.options.find(QLatin1String(name));
    if (it == t.options.end())
        return fallback;
    const QString v = it->second.trimmed();
    return v == QLatin1String("on") || v == QLatin1String("true");
}

// Microsteps per second of a velocity register value with Ev 2.
double velocityOfRegister(double reg)
{
    // Register value 100 gives 16000000 * 100 / 262144, about 6104 microsteps per second.
    return kClock * reg / (4.0 * 2048.0 * 32.0);
}

// The user registers and commands open to the page code word (and, as on every terminal, to the
// station's code word).
bool opened(const Terminal& t, const ChannelRegisters& regs)
{
    return regs[kRegCodeWord] == kStepperPageCodeWord || regs[kRegCodeWord] == t.effectiveCodeWord();
}

} // namespace

StepperTerminal::StepperTerminal(Terminal& t)
{
    m_accel = optionReal(t.options, QStringLiteral("accel")).value_or(200000);
    m_stuck = optionOn(t, "stuck", false);
    m_ready = optionOn(t, "ready", true);
    m_zeroDefaults = !optionOn(t, "defaults", true);
    // -1 means no fixed place: StepperImages then looks the word up in the station layout.
    imageWord = static_cast<int>(optionReal(t.options, QStringLiteral("imageWord")).value_or(-1));
    // The layout register as the terminal answers it: three words each way (R11 low byte 48 bits).
    // A station file that gives its own layout keeps it.
    for (std::vector<ChannelRegisters>* registers : {&t.channels, &t.powerOn})
        for (ChannelRegisters& r : *registers)
            if ((r[family::kRegLayout] & 0xFF) == 0)
                r[family::kRegLayout] = static_cast<uint16_t>(r[family::kRegLayout] | (kImageWords * 16));
    factory();
    mirror(t);
}

// Touches only the pages. The caller has to run mirror() afterwards, or registers 32 to 63 keep
// showing the old contents.
void StepperTerminal::factory()
{
    for (auto& p : m_pages)
        p.fill(0);
    if (m_zeroDefaults)
        return;
    // Page 0: path control with deceleration; 200 full steps, 4000 increments, 50 % coil current,
    // velocities 10 and 1049, accelerations 14, 1/32 steps, currents 100/80/50/30 %.
    const uint16_t user[32] = {0x0018, 200, 4000, 50, 50, 0, 10, 1049, 14, 10, 100, 80, 50, 30, 5, 3,
                               0, 0, 100, 200, 0x0002, 50, 20, 0, 0, 0, 14, 0, 0, 0, 0, 0};
    std::copy(std::begin(user), std::end(user), m_pages[0].begin());
    // Page 1: a sine over the quarter period, four 4-bit values per register.
    for (int r = 0; r < 16; ++r) {
        // The first sample goes in the lowest four bits. Samples 0 to 3 round to 0, 0, 1 and 1, so
        // register 0 becomes 0x1100.
        uint16_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int n = r * 4 + k;
            const auto value = static_cast<uint16_t>(std::lround(std::fabs(15.0 * std::sin(0.5 * M_PI * n / 64.0))));
            v = static_cast<uint16_t>(v | (value & 0xF) << (4 * k));
        }
        m_pages[1][static_cast<size_t>(r)] = v;
    }
    // Page 3: every target at velocity 100 and acceleration 14.
    for (int k = 0; k < 16; ++k) {
        m_pages[3][static_cast<size_t>(k)] = 100;
        m_pages[3][static_cast<size_t>(16 + k)] = 14;
    }
}

// Registers 32 to 63 are a window on the selected page and are overwritten here, so a change lasts
// only if it is also made in m_pages. A page number above 3 shows page 0.
void StepperTerminal::mirror(Terminal& t)
{
    ChannelRegisters& regs = t.channels[0];
    const int p = regs[kRegPageSelect] <= 3 ? regs[kRegPageSelect] : 0;
    for (int i = 0; i < 32; ++i)
        regs[static_cast<size_t>(32 + i)] = m_pages[static_cast<size_t>(p)][static_cast<size_t>(i)];
    // Going through an unsigned type keeps the bit pattern of negative positions: -1 fills both
    // registers with 0xFFFF, low word first.
    const auto pos = static_cast<uint32_t>(position());
    regs[kRegActual] = static_cast<uint16_t>(pos & 0xFFFF);
    regs[kRegActual + 1] = static_cast<uint16_t>(pos >> 16);
    regs[kRegTemperature] = 35;
    regs[kRegScaling] = kScaling;
}

// True means the write was dealt with here, even if it had no effect, as with a page above 3 or a
// locked user register. False leaves the register to the caller.
bool StepperTerminal::writeRegister(Terminal& t, int channel, int reg, uint16_t value)
{
    if (channel != 0)
        return false;
    ChannelRegisters& regs = t.channels[0];
    if (reg == kRegPageSelect) {
        if (value <= 3) {
            regs[kRegPageSelect] = value;
            mirror(t);
        }
        return true;
    }
    if (reg == kRegSetpoint || reg == kRegSetpoint + 1) {
        regs[static_cast<size_t>(reg)] = value;
        // Each half updates the setpoint at once, so between the two writes it combines the new
        // half with the old one.
        m_setpoint = static_cast<int32_t>(static_cast<uint32_t>(regs[kRegSetpoint + 1]) << 16 | regs[kRegSetpoint]);
        return true;
    }
    if (reg == kRegCommand) {
        // A command register back at 0 shows that the command was carried out. Without the code
        // word, reset and factory commands fall through to the last branch and stay readable
        // there.
        if (value == kCmdReset && opened(t, regs)) {
            ++softwareResets;
            regs[kRegCommand] = 0;
        } else if (value == kCmdFactory && opened(t, regs)) {
            factory();
            regs[kRegPageSelect] = 0;
            mirror(t);
            regs[kRegCommand] = 0;
        } else if (value == kCmdHoming) {
            // Needs no code word. It only redirects the next travel to position 0; motion still
            // requires the control bits tested in commanded().
            m_homing = true;
            regs[kRegCommand] = 0;
        } else {
            regs[kRegCommand] = value;
        }
        return true;
    }
    if (reg >= 32 && reg <= 63) {
        if (opened(t, regs)) {
            const int p = regs[kRegPageSelect] <= 3 ? regs[kRegPageSelect] : 0;
            m_pages[static_cast<size_t>(p)][static_cast<size_t>(reg - 32)] = value;
            regs[static_cast<size_t>(reg)] = value;
        }
        return true;
    }
    return false;
}

void StepperTerminal::beforeRead(Terminal& t, int channel, int, int)
{
    if (channel == 0)
        mirror(t);
}

// Clears the process data, the velocity and the error. Position, setpoint and parameter pages
// survive.
void StepperTerminal::reset(Terminal& t)
{
    m_ctrl = m_velocityOut = m_extCtrl = m_extStatus = 0;
    m_velocity = 0;
    m_error = false;
    mirror(t);
}

int32_t StepperTerminal::position() const
{
    // Rounds downwards, so -0.5 becomes -1 and steps stay equally wide on both sides of zero.
    return static_cast<int32_t>(static_cast<int64_t>(std::floor(m_position)));
}

// Only the high byte is taken, as the low byte holds the travel bits. The error stops commanded
// motion until control bit 0x40 or reset() clears it.
void StepperTerminal::raiseError(uint16_t bits)
{
    m_error = true;
    m_extStatus |= bits & 0xFF00;
}

// The fields lie on byte boundaries, not word boundaries: 0x3421 and 0x0012 give control 0x21 and
// velocity 0x1234.
void StepperTerminal::takeOutputs(const uint16_t* w)
{
    m_ctrl = w[0] & 0xFF;
    m_velocityOut = static_cast<int16_t>(static_cast<uint16_t>((w[0] >> 8) | ((w[1] & 0xFF) << 8)));
    m_extCtrl = (w[1] >> 8) | ((w[2] & 0xFF) << 8);
    if (m_ctrl & 0x40) {
        m_error = false;
        m_extStatus &= 0x00FF;
    }
    // Withdrawing the travel bit clears the arrival bit; until then commanded() holds still, even
    // if the setpoint changes.
    if (!(m_ctrl & 0x04)) {
        m_extStatus &= ~0x0008;
    }
    if (m_extCtrl & 0x0400) {
        // Status bit 0x0004 makes the position load once per request. Without it the position
        // would jump back to the setpoint on each output write while 0x0400 stays set.
        if (!(m_extStatus & 0x0004)) {
            m_position = m_setpoint;
            m_extStatus |= 0x0004;
        }
    } else {
        m_extStatus &= ~0x0004;
    }
}

// Mirrors the byte layout of takeOutputs(). Only the low 16 bits of the position fit; the full
// value is in the registers.
void StepperTerminal::putInputs(uint16_t* w) const
{
    int status = 0;
    if (m_ready && !m_error)
        status |= 0x01;
    if (m_error)
        status |= 0x40;
    const int loadAngle = m_velocity != 0 ? 3 : 0;
    status |= loadAngle << 1;
    const auto pos = static_cast<uint16_t>(position() & 0xFFFF);
    w[0] = static_cast<uint16_t>(status | (pos & 0xFF) << 8);
    w[1] = static_cast<uint16_t>((pos >> 8) | (m_extStatus & 0xFF) << 8);
    w[2] = static_cast<uint16_t>((m_extStatus >> 8) & 0xFF);
}

double StepperTerminal::commanded(double dt)
{
    // A stuck terminal ignores enable, errors and outputs: it keeps its velocity, or starts at
    // that of register value 100 when standing.
    if (m_stuck)
        return m_velocity != 0 ? m_velocity : velocityOfRegister(100);
    if (!enabled() || m_error || !m_ready)
        return 0;
    if (m_ctrl & 0x04) {
        if (m_extStatus & 0x0008)
            return 0;
        const double target = m_homing ? 0.0 : static_cast<double>(m_setpoint);
        // At least 1, so that travel still progresses with zeroed pages.
        const double speed = velocityOfRegister(std::max<uint16_t>(m_pages[0][39 - 32], 1));
        const double distance = target - m_position;
        // The rest of the way fits into this step, so the position is set exactly instead of
        // overshooting. With the default 1049 and 10 ms that is within about 640 microsteps.
        if (std::fabs(distance) <= speed * dt) {
            m_position = target;
            m_velocity = 0;
            m_homing = false;
            m_extStatus |= 0x0008;
            return 0;
        }
        return distance > 0 ? speed : -speed;
    }
    // Full scale 32767 corresponds to register value 2047; negative values run backwards.
    return velocityOfRegister(m_velocityOut / 32767.0 * 2047.0);
}

void StepperTerminal::advance(Terminal& t, int milliseconds)
{
    const double dt = milliseconds / 1000.0;
    const double want = commanded(dt);
    // With the default acceleration a 10 ms step changes the velocity by at most 2000.
    const double maxChange = m_accel * dt;
    if (m_stuck)
        m_velocity = want;
    else if (std::fabs(want - m_velocity) <= maxChange)
        m_velocity = want;
    else
        m_velocity += want > m_velocity ? maxChange : -maxChange;
    m_position += m_velocity * dt;
    mirror(t);
}

namespace {

// Moves the process images of the stepper terminals between the coupler's tables and the
// terminals (the coupler takes the online-monitor command itself, as the lease it is).
class StepperImages : public CouplerBehaviour {
public:
    void afterWrite(Station& station, int table, int, int) override
    {
        if (table != kOutputImageTable)
            return;
        const RegisterTable* image = station.table(kOutputImageTable);
        if (!image)
            return;
        // Any write to the output image passes the words to all steppers, whichever registers it
        // touched. A terminal whose three words do not fit into the table is left out.
        forEach(station, [&](StepperTerminal& s, int word) {
            if (word + kImageWords <= image->length())
                s.takeOutputs(&image->values[static_cast<size_t>(word)]);
        });
    }

    void beforeRead(Station& station, int table, int, int) override
    {
        if (table < kInputImageTable || table > kInputImageTable + 3)
            return;
        RegisterTable* image = station.table(table);
        if (!image)
            return;
        forEach(station, [&](StepperTerminal& s, int word) {
            if (word + kImageWords <= image->length())
                s.putInputs(&image->values[static_cast<size_t>(word)]);
        });
    }

private:
    template <class F>
    void forEach(Station& station, F f)
    {
        std::vector<LiveProcessImages::Slot> layoutSlots;
        for (const auto& t : station.terminals()) {
            auto* s = dynamic_cast<StepperTerminal*>(t->behaviour.get());
            if (!s)
                continue;
            int word = s->imageWord;
            // An imageWord from the options is used as given; the search for free words below
            // applies only to the layout.
            if (word < 0) {
                // Its word of the station layout, when the two words behind it are free.
                if (layoutSlots.empty())
                    layoutSlots = LiveProcessImages::layout(station);
                for (const auto& slot : layoutSlots)
                    if (slot.position == t->position && slot.channel == 0)
                        word = slot.outBit / 16;
                for (const auto& slot : layoutSlots) {
                    const bool other = slot.position != t->position || slot.channel != 0;
                    const int first = slot.outBit / 16;
                    const int last = (slot.outBit + std::max(slot.outBits, 1) - 1) / 16;
                    // For word 2, a slot reaching word 3 or 4 is a conflict and the terminal gets
                    // no image exchange. A slot that ends in word 2 itself does not count.
                    if (word >= 0 && other && last > word && first <= word + kImageWords - 1)
                        word = -1;
                }
            }
            if (word >= 0)
                f(*s, word);
        }
    }
};

const StationExtensionRegistration images(
    [](Station&) -> std::unique_ptr<CouplerBehaviour> { return std::make_unique<StepperImages>(); });
// The key is what the station loader looks up: the type number in decimal, or the text of a
// behaviour attribute.
const TerminalRegistration stepperTerminalRegistration(QStringLiteral("2791"),
                                        [](Terminal& t) { return std::make_unique<StepperTerminal>(t); });

} // namespace

} // namespace tvk::sim
