#pragma once
// The rules of the stepper motor page as plain code: register encodings of the four register
// pages, the 32-bit positions in register pairs, unit conversions of velocity and acceleration
// registers, the target inputs and jog steps, the coil current table with its sine template and
// step widths, the packing of the process data, the firmware gating and the operating-mode matrix.
// The page binds these to its controls; the tests use them without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <QLocale>
#include <QPointF>
#include <QString>

namespace tvk::termhw::stepper {

// --- Registers ---
inline constexpr int kRegActualLow = 0;      // R0, R1: actual position
inline constexpr int kRegSetpointLow = 2;    // R2, R3: set-point position
inline constexpr int kRegTemperature = 6;
inline constexpr int kRegScaling = 18;       // bits 0..3 Ea, bits 4..7 Ev
inline constexpr int kRegFirst = 32;
inline constexpr int kRegLast = 63;
inline constexpr int kPageUser = 0;
inline constexpr int kPageCurrentTable = 1;
inline constexpr int kPageTargets = 2;
inline constexpr int kPageVeloAccel = 3;
inline constexpr uint16_t kCmdSoftwareReset = 0x8000;
inline constexpr uint16_t kCmdFactorySettings = 0x7000;
inline constexpr uint16_t kCmdHoming = 0x0520;
inline constexpr double kClock = 16000000.0;
inline constexpr double kDefaultFactorSpeed = 2;
inline constexpr double kDefaultFactorAccel = 7;
inline constexpr int32_t kRegisterMax = 2047;

// Timers of the page (milliseconds).
inline constexpr int kDriveTickMs = 500;
inline constexpr int kJogDoubleMs = 3000;

// R32 bits 3..4: the operating mode, the list position 0..3.
int modeOfFeature(int32_t r32);
int32_t featureOfMode(int position);

// A check box of a feature register: checked while its bit is set, or, for an inverted bit,
// while it is clear.
bool boxChecked(int32_t reg, int bit, bool inverted);
int32_t withBox(int32_t reg, int bit, bool inverted, bool checked);
// Inverted bits of R32 (watchdog, encoder feedback, input filter) and R52 (reference inputs).
bool featureInverted(int bit);
bool feature2Inverted(int bit);
// The bits of R32 and R52 that have a control.
const std::vector<int>& featureBits();    // 0, 1, 2, 6..15 (bit 5 is the ramp option)
const std::vector<int>& feature2Bits();   // 0..5, 14, 15
// R52 as the write-all starts it: bits 12 and 13 as read, every other bit 0.
int32_t feature2Kept(int32_t r52);

// --- Coil current table: page 1, R32..R47, four 4-bit values per register ---
using CurrentTable = std::array<int32_t, 64>;
uint16_t packCurrentRegister(const CurrentTable& table, int reg);   // reg 0..15 (R32 + reg)
void unpackCurrentRegister(CurrentTable& table, int reg, int32_t value);
// The sine template: |15 sin(pi/2 n / 64)| to the nearest whole number.
const std::array<uint8_t, 64>& sineTemplate();

// Step width m (option index 0 "1/64" .. 6 "1/1"): R46 code 6 - m, the table indices the chart
// uses and the width of one step in electrical degrees.
int stepCodeOfOption(int m);
std::vector<int> stepIndices(int m);
double stepWidthDegrees(int m);

// The chart's geometry: x 0..490, y -159..161 (downwards); value v at -10 v / +10 v.
inline constexpr double kChartWidth = 490;
inline constexpr double kChartTop = -159;
inline constexpr double kChartHeight = 320;
// The staircase of a coil (0 A, 1 B) as the polyline of its corner points, left to right.
std::vector<QPointF> coilStaircase(const CurrentTable& table, int m, int coil);
// The reference sine of a coil, 361 points.
std::vector<QPointF> referenceSine(int coil);

// --- 32-bit values in register pairs ---
// The signed value of a low and a high word.
int32_t joinSigned(int32_t low, int32_t high);
// The unsigned value 0..4294967295.
double joinUnsigned(int32_t low, int32_t high);
// A signed value into its low and high word (floor division by 65536).
void splitSigned(int64_t value, int32_t& low, int32_t& high);
// A held target (0..4294967295, may carry a fraction): rounded half to even, then split.
void splitHeld(double held, int32_t& low, int32_t& high);
// The signed view of a held target.
double signedView(double held);

// --- Target inputs ---
// A typed position: nothing outside -2147483648 .. 4294967295 as typed; a negative value takes its
// two's complement (rounded to a whole number first), a positive one is held as typed.
inline constexpr double kPositionEntryMin = -2147483648.0;
inline constexpr double kPositionEntryMax = 4294967295.0;
std::optional<double> positionEntry(double typed);
// A spin step from the held value; the new held value.
double positionStep(double held, bool up);
// A typed velocity or acceleration: nothing outside 0..2047 as typed (the registers' range); else
// rounded once (a half to the even neighbour).
std::optional<int32_t> rateEntry(double typed);
// A spin step from the text's value: down stops at 0, up at 2046.
int32_t rateStep(int32_t value, bool up);

// --- Unit conversions (Ev, Ea the exponents of R18, f the clock) ---
double velocityToRegister(double microstepsPerSecond, double ev, double clock = kClock);
double velocityFromRegister(double reg, double ev, double clock = kClock);
double accelToRegister(double microstepsPerSecond2, double ea, double ev, double clock = kClock);
double accelFromRegister(double reg, double ea, double ev, double clock = kClock);

struct Mechanics {
    double feedPerRev = 0;      // mm
    double fullSteps = 0;       // per revolution
    double microsteps = 0;      // per full step
    double encoderIncrements = 0;
    double ev = kDefaultFactorSpeed;
    double ea = kDefaultFactorAccel;
    double clock = kClock;
    bool valid() const { return feedPerRev > 0 && fullSteps > 0 && microsteps > 0; }
};

// A path-control limit (index 0 "V min", 1 "V max" in mm/s, 2 "A max" in mm/s²) as its register
// value (R38 + index): 0 becomes 1; nothing when the mechanics give no conversion (a feed, full
// step or microstep count of 0).
std::optional<int32_t> pathControlRegister(double value, int index, const Mechanics& m);

// Counts (microsteps, or encoder increments with encoder feedback) and millimetres.
std::optional<double> countsToMm(double counts, const Mechanics& m, bool encoderFeedback);
std::optional<int32_t> mmToCounts(double mm, const Mechanics& m, bool encoderFeedback);

// The millimetres a position field takes: those whose counts fit the register pair of a position
// (a signed 32-bit value), at the field's three decimals, so that each limit is taken as typed.
// Nothing when the mechanics give no conversion.
struct MmRange {
    double min = 0;
    double max = 0;
};
std::optional<MmRange> positionRangeMm(const Mechanics& m, bool encoderFeedback);

// Why a position typed in millimetres into the field (a target or the actual position) cannot be
// turned into counts, naming the field, the text and the range in mm; empty when it can, and then
// counts holds them. For a relative target the actual position is added: `offsetCounts` its counts,
// `offsetText` as the page shows it in mm; a sum beyond the register pair is refused too, with the
// actual position named as shown.
QString positionEntryReason(const QString& field, const QString& text, const Mechanics& m, bool encoderFeedback,
                            std::optional<int32_t> offsetCounts, int32_t languageId, int32_t& counts,
                            const QString& offsetText = {});

// --- Online drive ---
// The slider limit by R39: beyond (m + 1) x 16 becomes m x 16 (with the sign).
int32_t limitSlider(int32_t value, int32_t r39);
// The commanded speed in mm/s of a slider value; nothing without mechanics.
std::optional<double> sliderSpeed(int32_t slider, const Mechanics& m);
// The jog value of a button: right (+) or left (-), index 0 slow, 1 fast.
int32_t jogValue(bool right, int index);
// One doubling of the fast jog: values strictly between -6400 and 6400 double.
int32_t jogDoubled(int32_t value);

struct PdPlace {
    int table = -1;
    int word = -1;
    int bit = -1;
};
// The six process-data variables in their order: Ctrl, Velocity, ExtCtrl, Status, Position, ExtStatus.
const std::array<const char*, 6>& pdNames();
uint16_t swapBytes(uint16_t value);
// The three output words of Ctrl, Velocity and ExtCtrl with the bit offsets of Ctrl, Velocity and
// ExtCtrl (8 for the byte-packed layout, 0 for words).
std::array<uint16_t, 3> packOutputs(int32_t ctrl, int32_t velocity, int32_t extCtrl, int ctrlBit, int veloBit,
                                    int extCtrlBit, bool motorola);
// Ctrl, Velocity and ExtCtrl of the three output words as the coupler holds them (packOutputs undone):
// the drive as it was left, also by another program.
struct DriveOutputs {
    int32_t ctrl = 0;
    int32_t velocity = 0;   // signed
    int32_t extCtrl = 0;
};
DriveOutputs unpackOutputs(const std::array<int32_t, 3>& words, int ctrlBit, int veloBit, int extCtrlBit, bool motorola);
struct DriveInputs {
    int32_t status = 0;
    int32_t extStatus = 0;
};
DriveInputs unpackInputs(const std::array<int32_t, 3>& words, int statusBit, int positionBit, int extStatusBit,
                         bool motorola);

// Control and status bits.
inline constexpr int32_t kCtrlEnable = 0x01;
inline constexpr int32_t kCtrlStart = 0x04;
inline constexpr int32_t kCtrlReset = 0x40;
inline constexpr int32_t kExtCtrlNoMixedDecay = 0x0200;
inline constexpr int32_t kExtCtrlSetPosition = 0x0400;
inline constexpr int32_t kExtCtrlSetPositionClear = 0x2400;
inline constexpr int32_t kStatusReady = 0x01;
inline constexpr int32_t kStatusLoadAngle = 0x0E;
inline constexpr int32_t kStatusWarning = 0x20;
inline constexpr int32_t kStatusError = 0x40;
inline constexpr int32_t kExtStatusInput1 = 0x0001;
inline constexpr int32_t kExtStatusInput2 = 0x0002;
inline constexpr int32_t kExtStatusPositionTaken = 0x0004;
inline constexpr int32_t kExtStatusTargetReached = 0x0008;

// The error list of ExtStatus bits 8..15.
QString errorInfoText(int32_t extStatus, bool english);

// --- Firmware and type ---
struct FirmwareGate {
    bool below3A = false;   // no deceleration, homing, targets, break contacts
    bool below3C = false;   // no position latch, idle status
    bool below3D = false;   // no reference inputs
};
FirmwareGate firmwareGate(int32_t r9);
bool isQT2791(const QString& deviceName);
double maxCoilCurrent(const QString& deviceName);

// --- Operating modes ---
struct ModeControls {
    bool ramps = false;            // optRamp(0), optRamp(1) enabled
    bool forceLinear = false;      // optRamp(0) selected
    bool velocityRows = false;     // rows 38..41
    bool emergencyRow = false;     // row 50
    bool homingRows = false;       // rows 53, 54
    bool decelerationRow = false;  // row 58
    bool targets = false;          // target rows, reference position, headings
    bool autoStart = false;        // chkFeature(0)
    bool autoStop = false;         // chkFeature(1)
    bool feature2 = false;         // chkFeature2(0, 1, 4, 5)
    bool calculationsCovered = true;
    bool commissioningCovered = true;
};
ModeControls modeControls(int mode, bool decelerationTicked, bool processDataInfo);

// The notation of the page's numbers, shown and typed: the interface language's (languageId 7: the
// decimal comma, any other: the point), whatever the machine's number settings; no group separators.
QLocale numberLocale(int32_t languageId);
// A number in that notation with at least minDecimals and at most maxDecimals digits after the
// separator ("0.0##" is 1, 3).
QString formatNumber(double value, int minDecimals, int maxDecimals, int32_t languageId);

// A number the user typed, in that notation: the other language's separator is a group separator
// there, never a decimal point ("1,000" in English and "1.000" in German are no numbers). Nothing
// for a text that is no number.
std::optional<double> readNumber(const QString& text, int32_t languageId);
// A number of a saved text, which may carry either '.' or ',' as its decimal separator.
std::optional<double> readSavedNumber(const QString& text);

// Why a number typed into a field whose register holds whole units from min to max (a register
// value, a coil current step, a position in steps) is refused, naming the field, the text and the
// range; empty when it is taken. A text that is no number (typed: nothing), a fraction ("14.6": no
// whole number, and beyond the range as well where it is) and a whole number outside the range are
// refused: a fraction is never rounded into a register value the user did not type.
QString wholeEntryReason(const QString& field, const QString& text, const std::optional<double>& typed, double min,
                         double max, int32_t languageId);

} // namespace tvk::termhw::stepper
