/*
 * Converts between what the drive's registers and process words hold and what a page shows or
 * takes as typed: register bits and ticks, current tables and curves, 32-bit positions, physical
 * units and numbers as text. The functions keep no state; the only statics are constant tables,
 * built at first use. Most conversions come in pairs that undo each other, so the two halves must
 * change together. Input that gives no result comes back as nullopt, and the functions that word a
 * refusal return an empty text when the entry is taken.
 */
#include "views/termhw/stepper/StepperRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/forms/DecimalSeparator.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "views/termhw/pagebase/EditPattern.h"

namespace tvk::termhw::stepper {

namespace {

// The distance between the signed and the unsigned reading of one 32-bit register pair.
constexpr double kTwo32 = 4294967296.0;
constexpr double kPi = 3.141592654;

} // namespace

// The mode sits in bits 3 and 4, so 0x18 gives 3 and 0x10 gives 2.
int modeOfFeature(int32_t r32)
{
    return (r32 & 0x18) >> 3;
}

// Gives the mode bits alone, so the caller has to merge them into the rest of the register.
// Position 2 gives 16 (0x10), which modeOfFeature reads as 2; a position outside 1..3 gives mode
// 0.
int32_t featureOfMode(int position)
{
    return position >= 1 && position <= 3 ? position * 8 : 0;
}

bool boxChecked(int32_t reg, int bit, bool inverted)
{
    const bool set = (reg >> bit) & 1;
    return inverted ? !set : set;
}

// Undoes boxChecked for the same bit and the same inversion, and leaves the other bits alone. An
// inverted box that is ticked clears its bit.
int32_t withBox(int32_t reg, int bit, bool inverted, bool checked)
{
    const bool set = inverted ? !checked : checked;
    return set ? (reg | (1 << bit)) : (reg & ~(1 << bit));
}

bool featureInverted(int bit)
{
    return bit == 2 || bit == 11 || bit == 14;
}

bool feature2Inverted(int bit)
{
    return bit == 4 || bit == 5;
}

// Bits 3 and 4 are left out because they hold the mode (modeOfFeature), and bit 5 has no box
// either.
const std::vector<int>& featureBits()
{
    static const std::vector<int> bits{0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return bits;
}

const std::vector<int>& feature2Bits()
{
    static const std::vector<int> bits{0, 1, 2, 3, 4, 5, 14, 15};
    return bits;
}

// Bits 12 and 13 have no entry in feature2Bits; a register put together from the boxes alone would
// lose them.
int32_t feature2Kept(int32_t r52)
{
    return r52 & 0x3000;
}

// Four table entries of 4 bits each go into one register, the lowest index in the lowest bits: 1,
// 2, 3, 4 give 0x4321. Higher bits of an entry are cut off. The index is not checked, so reg * 4 +
// 3 must lie within the table.
uint16_t packCurrentRegister(const CurrentTable& t, int reg)
{
    const size_t n = static_cast<size_t>(reg) * 4;
    return static_cast<uint16_t>((t[n] & 0xF) | ((t[n + 1] * 16) & 0xF0) | ((t[n + 2] * 256) & 0xF00)
                                 | ((t[n + 3] * 4096) & 0xF000));
}

void unpackCurrentRegister(CurrentTable& t, int reg, int32_t value)
{
    for (int k = 0; k < 4; ++k)
        t[static_cast<size_t>(reg * 4 + k)] = (value >> (4 * k)) & 0xF;
}

// A quarter sine wave in 64 steps, rounded to the 0..15 that 4 bits hold: entry 0 is 0, entry 32
// is 10.6 rounded to 11, entry 63 is 15.
const std::array<uint8_t, 64>& sineTemplate()
{
    static const std::array<uint8_t, 64> table = [] {
        std::array<uint8_t, 64> t{};
        for (int i = 0; i < 64; ++i)
            t[static_cast<size_t>(i)] =
                static_cast<uint8_t>(roundHalfEven(std::fabs(15.0 * std::sin(0.5 * kPi * i / 64.0))));
        return t;
    }();
    return table;
}

// Options count from the finest step width, step codes from the coarsest: option 0 is code 6 (64
// microsteps per full step), option 6 is code 0 (full step).
int stepCodeOfOption(int m)
{
    return 6 - m;
}

// The table entries a step width uses, evenly spaced and ending at 63: option 4 gives 15, 31, 47,
// 63, option 6 gives 63 alone. An option outside 0..6 gives none.
std::vector<int> stepIndices(int m)
{
    std::vector<int> out;
    if (m < 0 || m > 6)
        return out;
    const int count = 1 << (6 - m);
    for (int j = 0; j < count; ++j)
        out.push_back((j + 1) * (1 << m) - 1);
    return out;
}

// One quarter turn of 90 degrees shared among the entries of stepIndices, so option 4 gives 22.5.
double stepWidthDegrees(int m)
{
    return m < 0 || m > 6 ? 0 : 90.0 / (1 << (6 - m));
}

// Draws one electrical turn as steps, at 10 units per table value, so the largest value 15 meets
// the 150 of referenceSine. Coil 0 starts at x = 30, the other 90 degrees later. An option outside
// 0..6 leaves just the start and end points on the zero line.
std::vector<QPointF> coilStaircase(const CurrentTable& table, int m, int coil)
{
    std::vector<QPointF> points;
    QPointF p(coil == 0 ? 30 : 120, 0);
    if (m == 6 && coil == 1)
        p = QPointF(30, 0);
    points.push_back(p);
    // Adds the vertical edge at the present x, then the level stretch of width w; p carries the
    // end over to the next step.
    auto step = [&](double w, double y) {
        points.emplace_back(p.x(), y);
        p = QPointF(p.x() + w, y);
        points.push_back(p);
    };
    auto value = [&](int index) { return static_cast<double>(table[static_cast<size_t>(index)]); };
    if (m >= 0 && m <= 5) {
        const std::vector<int> idx = stepIndices(m);
        const double w = stepWidthDegrees(m);
        // The table holds a quarter wave, so four passes make the turn: up and back down with
        // negative y, then the same with positive y. The falling passes read the indices
        // backwards.
        for (int pass = 0; pass < 4; ++pass) {
            const double sign = pass < 2 ? -10.0 : 10.0;
            const bool rising = pass % 2 == 0;
            for (size_t i = 0; i < idx.size(); ++i)
                step(w, sign * value(idx[rising ? i : idx.size() - 1 - i]));
        }
    } else if (m == 6) {
        // At full step this coil starts at x = 30 too and stands at zero for the first 90 degrees,
        // which brings its pulses back to the 90 degree shift.
        if (coil == 1)
            step(90, 0);
        const double top = value(63) * 10.0;
        step(90, -top);
        step(90, 0);
        step(90, top);
        step(90, 0);
    }
    points.emplace_back(p.x(), 0);
    return points;
}

std::vector<QPointF> referenceSine(int coil)
{
    std::vector<QPointF> points;
    const double x0 = coil == 0 ? 30 : 120;
    for (int d = 0; d <= 360; ++d)
        points.emplace_back(x0 + d, -150.0 * std::sin(d * kPi / 180.0));
    return points;
}

// The masks drop whatever sign the cells carry above 16 bits, which would otherwise spill from the
// low word into the high one. Low 0xFFFE with high 0xFFFF gives -2; joinUnsigned makes 4294967294
// of the same pair.
int32_t joinSigned(int32_t low, int32_t high)
{
    return static_cast<int32_t>(static_cast<uint32_t>(((high & 0xFFFF) << 16) | (low & 0xFFFF)));
}

double joinUnsigned(int32_t low, int32_t high)
{
    return static_cast<double>(high & 0xFFFF) * 65536.0 + static_cast<double>(low & 0xFFFF);
}

void splitSigned(int64_t value, int32_t& low, int32_t& high)
{
    // Rounds the high word down, also below zero, so that the low word comes out as 0..65535: -1
    // gives high -1 and low 65535, both stored as 0xFFFF. Plain division would give high 0, and
    // the pair would read as 65535.
    const int64_t h = value >= 0 ? value / 65536 : -((-value + 65535) / 65536);
    high = static_cast<int32_t>(h & 0xFFFF);
    low = static_cast<int32_t>((value - h * 65536) & 0xFFFF);
}

// A held position is the unsigned reading of the pair. The masks in splitSigned make the signed
// and the unsigned reading give the same words: 4294967295 and -1 both end as 0xFFFF, 0xFFFF.
void splitHeld(double held, int32_t& low, int32_t& high)
{
    splitSigned(roundHalfEven(held), low, high);
}

double signedView(double held)
{
    return held > 2147483647.0 ? held - kTwo32 : held;
}

std::optional<double> positionEntry(double typed)
{
    // Written as a negated range test so that a NaN, which fails every comparison, is refused as
    // well.
    if (!(typed >= kPositionEntryMin && typed <= kPositionEntryMax))
        return std::nullopt;
    if (typed >= 0)
        return typed;
    // Rounded before the wrap to the unsigned reading: -5 becomes 4294967291, while -0.4 becomes 0
    // and not 2^32, which no register pair can hold.
    const double whole = static_cast<double>(roundHalfEven(typed));
    return whole < 0 ? whole + kTwo32 : 0.0;
}

// Steps in the signed view, so that going down from 0 gives -1 (held as 4294967295) and going up
// from there returns to 0. The ends hold the value rather than letting it wrap to the other sign.
double positionStep(double held, bool up)
{
    double v = signedView(held);
    if (up)
        v = std::min(v + 1, 2147483647.0);
    else
        v = std::max(v - 1, -2147483647.0);
    return v < 0 ? v + kTwo32 : v;
}

std::optional<int32_t> rateEntry(double typed)
{
    if (!(typed >= 0 && typed <= kRegisterMax))
        return std::nullopt;
    return static_cast<int32_t>(roundHalfEven(typed));
}

int32_t rateStep(int32_t value, bool up)
{
    if (up)
        return value < 2046 ? value + 1 : value;
    return value > 0 ? value - 1 : value;
}

// Takes microsteps per second. The factor is 2^ev * 65536 / clock, so each 1 more in ev halves the
// speed that one register value stands for. velocityFromRegister must keep the same factor, since
// values are converted both ways.
double velocityToRegister(double v, double ev, double clock)
{
    return std::pow(2.0, ev) * v * 2048.0 * 32.0 / clock;
}

double velocityFromRegister(double reg, double ev, double clock)
{
    return clock * reg / (std::pow(2.0, ev) * 2048.0 * 32.0);
}

// The clock enters squared here and once for velocities. accelFromRegister is the exact inverse
// and must keep the same exponent ea + ev + 29.
double accelToRegister(double a, double ea, double ev, double clock)
{
    return std::pow(2.0, ea + ev + 29) * a / (clock * clock);
}

double accelFromRegister(double reg, double ea, double ev, double clock)
{
    return clock * clock * reg / std::pow(2.0, ea + ev + 29);
}

// Goes from mm through revolutions and full steps to microsteps, then to register units: index 2
// is an acceleration, 0 and 1 are velocities. A value of 0 becomes register value 1, and anything
// beyond the range ends at kRegisterMax.
std::optional<int32_t> pathControlRegister(double value, int index, const Mechanics& m)
{
    if (!m.valid() || value < 0 || !std::isfinite(value) || index < 0 || index > 2)
        return std::nullopt;
    double x = value / m.feedPerRev * m.fullSteps * m.microsteps;
    x = index == 2 ? accelToRegister(x, m.ea, m.ev, m.clock) : velocityToRegister(x, m.ev, m.clock);
    if (x == 0)
        x = 1;
    const int64_t r = roundHalfEven(x);
    return static_cast<int32_t>(std::min<int64_t>(r, kRegisterMax));
}

// With an encoder the counts are its increments, otherwise microsteps. At a feed of 5 mm, 2000
// counts of a 4000-increment encoder give 2.5 mm, and so do 6400 counts at 64 microsteps and 200
// full steps.
std::optional<double> countsToMm(double counts, const Mechanics& m, bool encoderFeedback)
{
    if (m.feedPerRev <= 0)
        return std::nullopt;
    if (encoderFeedback)
        return m.encoderIncrements > 0 ? std::optional<double>(counts / m.encoderIncrements * m.feedPerRev)
                                       : std::nullopt;
    if (m.microsteps <= 0 || m.fullSteps <= 0)
        return std::nullopt;
    return counts / m.microsteps / m.fullSteps * m.feedPerRev;
}

// The inverse of countsToMm, rounded to whole counts. Only the feed is checked, so the step or
// encoder counts must be usable; positionEntryReason makes sure of that through positionRangeMm
// before it calls this.
std::optional<int32_t> mmToCounts(double mm, const Mechanics& m, bool encoderFeedback)
{
    if (m.feedPerRev <= 0 || !std::isfinite(mm))
        return std::nullopt;
    const double counts = encoderFeedback ? mm / m.feedPerRev * m.encoderIncrements
                                          : mm / m.feedPerRev * m.fullSteps * m.microsteps;
    // Compared as 64 bits before narrowing, so a position too large for the register pair is
    // refused and does not wrap.
    const int64_t r = roundHalfEven(counts);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<MmRange> positionRangeMm(const Mechanics& m, bool encoderFeedback)
{
    const std::optional<double> low = countsToMm(std::numeric_limits<int32_t>::min(), m, encoderFeedback);
    const std::optional<double> high = countsToMm(std::numeric_limits<int32_t>::max(), m, encoderFeedback);
    if (!low || !high)
        return std::nullopt;
    // At three decimals and inside: each limit, typed, gives counts within the pair.
    return MmRange{std::ceil(*low * 1000.0) / 1000.0, std::floor(*high * 1000.0) / 1000.0};
}

// Returns an empty text and sets counts when the entry is taken; on a refusal counts keeps its
// value. With offsetCounts the entry is a distance from that position and counts receives the sum,
// otherwise it is the target itself. The range comes first because the later messages name its
// limits.
QString positionEntryReason(const QString& field, const QString& text, const Mechanics& m, bool encoderFeedback,
                            std::optional<int32_t> offsetCounts, int32_t languageId, int32_t& counts,
                            const QString& offsetText)
{
    const std::optional<MmRange> range = positionRangeMm(m, encoderFeedback);
    if (!range)
        return captionedText(field, lang::pick(languageId,
                                               QStringLiteral("\"%1\" lässt sich ohne Vorschub und Schrittzahl nicht in "
                                                              "Schritte umrechnen"),
                                               QStringLiteral("\"%1\" cannot be turned into steps without a feed and a "
                                                              "step count"))
                                        .arg(text.trimmed()));
    const QString min = formatNumber(range->min, 3, 3, languageId) + QStringLiteral(" mm");
    const QString max = formatNumber(range->max, 3, 3, languageId) + QStringLiteral(" mm");
    if (text.trimmed().isEmpty())
        return emptyReason(field, min, max, languageId);
    const std::optional<double> mm = readNumber(text, languageId);
    if (!mm)
        return notANumberReason(field, text, min, max, languageId);
    const std::optional<int32_t> typed = mmToCounts(*mm, m, encoderFeedback);
    if (!typed)
        return outOfRangeReason(field, text, min, max, languageId);
    if (!offsetCounts) {
        counts = *typed;
        return {};
    }
    // Both parts fit in 32 bits but their sum may not, so it is formed and checked in 64 bits.
    const int64_t sum = static_cast<int64_t>(*typed) + *offsetCounts;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
        const QString actual = (offsetText.trimmed().isEmpty()
                                    ? formatNumber(countsToMm(*offsetCounts, m, encoderFeedback).value_or(0), 3, 3, languageId)
                                    : offsetText.trimmed())
            + QStringLiteral(" mm");
        return captionedText(field, lang::pick(languageId,
                                               QStringLiteral("\"%1\" von der Ist-Position %2 aus liegt nicht zwischen %3 "
                                                              "und %4"),
                                               QStringLiteral("\"%1\" from the actual position %2 is not between %3 and %4"))
                                        .arg(text.trimmed(), actual, min, max));
    }
    counts = static_cast<int32_t>(sum);
    return {};
}

// One register unit of r39 is 16 slider units. A slider up to one unit beyond the limit is left as
// it is: with r39 = 100, 1616 passes and 1617 becomes 1600, and likewise below zero. The 64-bit m
// keeps the products from overflowing.
int32_t limitSlider(int32_t value, int32_t r39)
{
    const int64_t m = r39;
    if (value > (m + 1) * 16)
        return static_cast<int32_t>(m * 16);
    if (value < -(m + 1) * 16)
        return static_cast<int32_t>(-(m * 16));
    return value;
}

// Full slider travel 32767 stands for register value 2047; the sign of the slider stays in the
// speed.
std::optional<double> sliderSpeed(int32_t slider, const Mechanics& m)
{
    if (!m.valid())
        return std::nullopt;
    const double reg = slider / 32767.0 * 2047.0;
    return velocityFromRegister(reg, m.ev, m.clock) / m.microsteps / m.fullSteps * m.feedPerRev;
}

int32_t jogValue(bool right, int index)
{
    const int32_t v = index == 1 ? 200 : 50;
    return right ? v : -v;
}

// Doubling ends at 6400 in either direction, which both start values of jogValue meet exactly: 50
// after seven doublings, 200 after five.
int32_t jogDoubled(int32_t value)
{
    return value > -6400 && value < 6400 ? value * 2 : value;
}

const std::array<const char*, 6>& pdNames()
{
    static const std::array<const char*, 6> names{"Ctrl", "Velocity", "ExtCtrl", "Status", "Position", "ExtStatus"};
    return names;
}

// Applied twice it gives the value back, so packing and unpacking use the same swap.
uint16_t swapBytes(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

namespace {
// A bit offset within a process-image word; a station without process data gives none (-1), and
// then the words are taken as they stand.
int wordBit(int bit)
{
    return bit >= 0 && bit < 16 ? bit : 0;
}
} // namespace

// Lays control byte, velocity and extended control into three words from their bit offsets a, b
// and c. With b = 0 velocity and extended control each fill a word. Otherwise they straddle two:
// at a = 0, b = c = 8, without the byte swap, 0x21, 0x1234 and 0xABCD give 0x3421, 0xCD12, 0x00AB.
std::array<uint16_t, 3> packOutputs(int32_t ctrl, int32_t velocity, int32_t extCtrl, int a, int b, int c,
                                    bool motorola)
{
    a = wordBit(a);
    b = wordBit(b);
    c = wordBit(c);
    uint32_t w0 = a == 0 ? static_cast<uint32_t>(ctrl & 0xFF) : (static_cast<uint32_t>(ctrl) << a) & ~0xFFu;
    uint32_t w1 = 0;
    uint32_t w2 = 0;
    uint16_t v = static_cast<uint16_t>(velocity < 0 ? velocity + 65536 : velocity);
    uint16_t e = static_cast<uint16_t>(extCtrl);
    if (motorola) {
        v = swapBytes(v);
        e = swapBytes(e);
    }
    if (b != 0) {
        w0 += static_cast<uint32_t>(v & 0xFF) << b;
        w1 = ((static_cast<uint32_t>(v) >> b) & 0xFF) + (static_cast<uint32_t>(e & 0xFF) << c);
        w2 = (static_cast<uint32_t>(e) >> c) & 0xFF;
    } else {
        w1 = v;
        w2 = e;
    }
    return {static_cast<uint16_t>(w0), static_cast<uint16_t>(w1), static_cast<uint16_t>(w2)};
}

// Undoes packOutputs for the same offsets and byte order: 0x3421, 0xCD12, 0x00AB give back 0x21,
// 0x1234 and 0xABCD. The velocity is read as a signed word, the extended control as unsigned.
DriveOutputs unpackOutputs(const std::array<int32_t, 3>& w, int a, int b, int c, bool motorola)
{
    a = wordBit(a);
    b = wordBit(b);
    c = wordBit(c);
    const uint32_t w0 = static_cast<uint16_t>(w[0]);
    const uint32_t w1 = static_cast<uint16_t>(w[1]);
    const uint32_t w2 = static_cast<uint16_t>(w[2]);
    DriveOutputs out;
    out.ctrl = static_cast<int32_t>((w0 >> a) & 0xFF);
    uint16_t v = 0;
    uint16_t e = 0;
    if (b != 0) {
        v = static_cast<uint16_t>(((w0 >> b) & 0xFF) | ((w1 & 0xFF) << b));
        e = static_cast<uint16_t>(((w1 >> c) & 0xFF) | ((w2 & 0xFF) << c));
    } else {
        v = static_cast<uint16_t>(w1);
        e = static_cast<uint16_t>(w2);
    }
    if (motorola) {
        v = swapBytes(v);
        e = swapBytes(e);
    }
    out.velocity = static_cast<int16_t>(v);
    out.extCtrl = e;
    return out;
}

DriveInputs unpackInputs(const std::array<int32_t, 3>& i, int s, int p, int e, bool motorola)
{
    s = wordBit(s);
    p = wordBit(p);
    e = wordBit(e);
    DriveInputs in;
    in.status = s != 0 ? (i[0] >> s) & 0xFF : i[0] & 0xFF;
    // A shifted position pushes the extended status across the last two words: with e = 8, 0xCD12
    // and 0x00AB give 0xABCD. Otherwise it has the third word to itself.
    if (p != 0)
        in.extStatus = ((i[1] & 0xFF00) >> e) + ((i[2] & 0xFF) << e);
    else
        in.extStatus = i[2] & 0xFFFF;
    in.extStatus &= 0xFFFF;
    if (motorola)
        in.extStatus = swapBytes(static_cast<uint16_t>(in.extStatus));
    return in;
}

QString errorInfoText(int32_t extStatus, bool english)
{
    static const char* const en[] = {"- Overtemperature", "- Undervoltage", "- Open load A", "- Open load B",
                                     "- Overcurrent A", "- Overcurrent B", "- No control power",
                                     "- Configuration error"};
    static const char* const de[] = {"- Übertemperatur", "- Unterspannung", "- offener Anschluss A",
                                     "- offener Anschluss B", "- Überstrom A", "- Überstrom B",
                                     "- keine Steuerspannung", "- Konfigurationsfehler"};
    QString text = QStringLiteral("\n");
    if ((extStatus & 0xFF00) == 0)
        return text + (english ? QStringLiteral("There are actually no errors.") : QStringLiteral("Es liegen keine Fehler vor."))
            + QStringLiteral("\t\n");
    // Bits 8..15 pick entries 0..7 of the tables, so 0x0300 lists the first two; both languages
    // must keep the same order. The low byte plays no part.
    for (int bit = 8; bit < 16; ++bit)
        if (extStatus & (1 << bit))
            text += QString::fromUtf8(english ? en[bit - 8] : de[bit - 8]) + QStringLiteral("\t\n");
    return text;
}

// Three separate thresholds, filled in the member order of FirmwareGate: 0x3342 gives false, true,
// true.
FirmwareGate firmwareGate(int32_t r9)
{
    return {r9 < 0x3341, r9 < 0x3343, r9 < 0x3344};
}

// Compares the first six characters only, so names with a suffix after the type match too.
bool isQT2791(const QString& deviceName)
{
    return deviceName.left(6) == QLatin1String("QT2791");
}

double maxCoilCurrent(const QString& deviceName)
{
    return isQT2791(deviceName) ? 1.5 : 5.0;
}

// The blocks overlap on purpose: mode 1 takes part in the first and the last, mode 3 in the first
// and the second. Mode 2 keeps the defaults of ModeControls. The two flags count in mode 3 alone.
ModeControls modeControls(int mode, bool decelerationTicked, bool processDataInfo)
{
    ModeControls c;
    if (mode == 1 || mode == 3) {
        c.velocityRows = true;
        c.calculationsCovered = false;
        if (mode == 3) {
            c.ramps = true;
            c.commissioningCovered = !processDataInfo;
        } else {
            c.forceLinear = true;
        }
    }
    if (mode == 3) {
        c.targets = true;
        c.emergencyRow = true;
        c.homingRows = true;
        c.autoStart = true;
        c.autoStop = true;
        c.feature2 = true;
        c.decelerationRow = decelerationTicked;
    }
    if (mode == 0 || mode == 1) {
        c.autoStop = true;
        c.emergencyRow = true;
    }
    return c;
}

QLocale numberLocale(int32_t languageId)
{
    return forms::interfaceLocale(languageId);
}

// Writes maxDecimals, then cuts trailing zeros down to minDecimals: with 0 and 3, 2.500 becomes
// 2.5 and 4.000 becomes 4. Without a decimal point nothing is cut, or 100 would shrink to 1.
QString formatNumber(double value, int minDecimals, int maxDecimals, int32_t languageId)
{
    const QLocale l = numberLocale(languageId);
    QString t = l.toString(value, 'f', maxDecimals);
    const qsizetype point = t.indexOf(l.decimalPoint());
    while (point >= 0 && t.size() - point - 1 > minDecimals && t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (point >= 0 && t.size() - 1 == point)
        t.chop(1);
    return t;
}

std::optional<double> readNumber(const QString& text, int32_t languageId)
{
    return forms::interfaceNumber(text, languageId);
}

// Reads saved text regardless of the interface language: 1,5 and 1.5 both give 1.5. A text with
// both signs, such as 1,234.5, ends up with two points and is refused, as are infinity and NaN.
std::optional<double> readSavedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    QString swapped = t;
    swapped.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(swapped, &ok);
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

// An empty text means the entry is taken. A fraction is reported before the range, with a flag for
// lying outside as well: in 0..10, 2.5 is not whole, 12.5 is not whole and outside, and 12 is out
// of range.
QString wholeEntryReason(const QString& field, const QString& text, const std::optional<double>& typed, double min,
                         double max, int32_t languageId)
{
    const QString minText = QString::number(static_cast<qint64>(min));
    const QString maxText = QString::number(static_cast<qint64>(max));
    if (!typed)
        return notANumberReason(field, text, minText, maxText, languageId);
    const bool outside = !(*typed >= min && *typed <= max);
    if (*typed != std::floor(*typed))
        return notWholeReason(field, text, minText, maxText, outside, languageId);
    if (outside)
        return outOfRangeReason(field, text, minText, maxText, languageId);
    return {};
}

} // namespace tvk::termhw::stepper
