// The stepper page's rules without a window: register encodings, 32-bit positions, target inputs,
// unit conversions, process-data packing, jog values, firmware gating, the mode matrix, the coil
// current table and its chart, and the calculator.
#include <gtest/gtest.h>

#include "views/termhw/stepper/StepperCalculator.h"
#include "views/termhw/stepper/StepperRules.h"
#include "views/termhw/stepper/StepperTransfer.h"
#include "interfaces/DevErr.h"

namespace tvk::termhw::stepper {
namespace {

TEST(StepperRegisters, ModeAndFeatureBits)
{
    EXPECT_EQ(modeOfFeature(0x0018), 3);
    EXPECT_EQ(modeOfFeature(0x0010), 2);
    EXPECT_EQ(modeOfFeature(0xFFE7), 0);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(modeOfFeature(featureOfMode(p)), p);
    // Inverted boxes are checked while their bit is clear.
    EXPECT_TRUE(boxChecked(0x0000, 2, true));
    EXPECT_FALSE(boxChecked(0x0004, 2, true));
    EXPECT_EQ(withBox(0, 11, true, false), 0x0800);
    EXPECT_EQ(withBox(0x0800, 11, true, true), 0);
    // R52 keeps bits 12 and 13 only.
    EXPECT_EQ(feature2Kept(0x3FC3), 0x3000);
}

TEST(StepperRegisters, CurrentTablePacksFourValuesPerRegister)
{
    CurrentTable t{};
    unpackCurrentRegister(t, 1, 0x4321);
    EXPECT_EQ((std::vector<int32_t>{t[4], t[5], t[6], t[7]}), (std::vector<int32_t>{1, 2, 3, 4}));
    t[60] = 15;
    t[61] = 0;
    t[62] = 15;
    t[63] = 0;
    EXPECT_EQ(packCurrentRegister(t, 15), 0x0F0F);
    // Values above 4 bits do not leak into the neighbours.
    t[0] = 0x1F;
    t[1] = 1;
    EXPECT_EQ(packCurrentRegister(t, 0) & 0xFF, 0x1F);
}

TEST(StepperRegisters, SineTemplate)
{
    const auto& s = sineTemplate();
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[2], 1);
    EXPECT_EQ(s[32], 11);
    EXPECT_EQ(s[53], 14);
    for (int i = 54; i < 64; ++i)
        EXPECT_EQ(s[static_cast<size_t>(i)], 15) << i;
    const std::array<int, 16> first{0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s[static_cast<size_t>(i)], first[static_cast<size_t>(i)]) << i;
}

TEST(StepperRegisters, PositionsInRegisterPairs)
{
    struct Case {
        int64_t value;
        int32_t low, high;
    } cases[] = {{-5, 0xFFFB, 0xFFFF}, {65536, 0, 1}, {-70000, 0xEE90, 0xFFFE}, {-1, 0xFFFF, 0xFFFF},
                 {-65536, 0, 0xFFFF}, {2147483647, 0xFFFF, 0x7FFF}};
    for (const auto& c : cases) {
        int32_t low = -1, high = -1;
        splitSigned(c.value, low, high);
        EXPECT_EQ(low, c.low) << c.value;
        EXPECT_EQ(high, c.high) << c.value;
        EXPECT_EQ(joinSigned(low, high), static_cast<int32_t>(c.value));
    }
    EXPECT_EQ(joinSigned(0, 0x8000), INT32_MIN);
    EXPECT_DOUBLE_EQ(joinUnsigned(0xFFFF, 0xFFFF), 4294967295.0);
    EXPECT_DOUBLE_EQ(signedView(4294967295.0), -1.0);
    // A held target with a fraction is rounded half to even before the split.
    const std::tuple<double, int32_t, int32_t> held[] = {{65535.5, 0, 1}, {1.5, 2, 0}, {4294967295.0, 0xFFFF, 0xFFFF},
                                                         {196608, 0, 3}};
    for (const auto& [v, low, high] : held) {
        int32_t l = -1, h = -1;
        splitHeld(v, l, h);
        EXPECT_EQ(l, low) << v;
        EXPECT_EQ(h, high) << v;
    }
}

TEST(StepperTargets, PositionEntryAndSteps)
{
    // A typed signed value takes its 32-bit two's complement (a fraction rounded first); a number
    // outside -2147483648 .. 4294967295 as typed is refused, not limited.
    const std::pair<double, std::optional<double>> entries[] = {
        {-1, 4294967295.0},      {-1.5, 4294967294.0},        {-0.4, 0.0},
        {-2147483648.0, 2147483648.0}, {4294967295.0, 4294967295.0}, {12.5, 12.5},
        {4294967296.0, std::nullopt}, {5000000000.0, std::nullopt}, {4294967295.4, std::nullopt},
        {-2147483649.0, std::nullopt}, {-5e12, std::nullopt},
    };
    for (const auto& [typed, held] : entries) {
        const std::optional<double> v = positionEntry(typed);
        ASSERT_EQ(v.has_value(), held.has_value()) << std::fixed << typed;
        if (v)
            EXPECT_DOUBLE_EQ(*v, *held) << std::fixed << typed;
    }
    EXPECT_DOUBLE_EQ(positionStep(4294967295.0, true), 0);
    EXPECT_DOUBLE_EQ(positionStep(0, false), 4294967295.0);
    EXPECT_DOUBLE_EQ(positionStep(2147483647.0, true), 2147483647.0);
    // From -2147483648 both arrows give -2147483647.
    EXPECT_DOUBLE_EQ(positionStep(2147483648.0, true), 2147483649.0);
    EXPECT_DOUBLE_EQ(positionStep(2147483648.0, false), 2147483649.0);
}

// A position typed in mm is taken when its counts fit the register pair, at the field's three
// decimals; otherwise the field, the text and the range are named (with encoder feedback the range
// follows the encoder's increments; without a feed nothing can be converted, and that is said).
TEST(StepperTargets, PositionEntryNamesFieldTextAndRange)
{
    Mechanics m;
    m.feedPerRev = 100;
    m.fullSteps = 200;
    m.microsteps = 32;
    m.encoderIncrements = 4000;
    const struct {
        bool encoder;
        const char* text;
        std::optional<int32_t> offset;
        int32_t counts;      // when taken
        const char* reason;  // empty: taken
    } cases[] = {
        {false, "10", std::nullopt, 640, ""},
        {false, "-33554432", std::nullopt, INT32_MIN, ""},
        {false, "33554431.984", std::nullopt, INT32_MAX, ""},
        {false, "33554432", std::nullopt, 0, "Target: \"33554432\" is not between -33554432.000 mm and 33554431.984 mm"},
        // English: the comma is a group separator, never a decimal point.
        {false, "1,5", std::nullopt, 0, "Target: \"1,5\" is not a number; enter a number between -33554432.000 mm and 33554431.984 mm"},
        {false, "1.5", std::nullopt, 96, ""},
        {false, "x", std::nullopt, 0, "Target: \"x\" is not a number; enter a number between -33554432.000 mm and 33554431.984 mm"},
        {false, " ", std::nullopt, 0, "Target: no value entered; enter a number between -33554432.000 mm and 33554431.984 mm"},
        {false, "10", 100, 740, ""},
        {false, "33554431.984", 1, 0, "Target: \"33554431.984\" from the actual position 0.016 mm is not between "
                                      "-33554432.000 mm and 33554431.984 mm"},
        {true, "100", std::nullopt, 4000, ""},
        {true, "53687092", std::nullopt, 0, "Target: \"53687092\" is not between -53687091.200 mm and 53687091.175 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t counts = -1;
        const QString why = positionEntryReason(QStringLiteral("Target"), QLatin1String(c.text), m, c.encoder, c.offset, 9, counts);
        EXPECT_EQ(why.toStdString(), c.reason);
        if (why.isEmpty())
            EXPECT_EQ(counts, c.counts);
    }
    int32_t counts = -1;
    EXPECT_EQ(positionEntryReason(QStringLiteral("Ziel-Position 1"), QStringLiteral("5"), Mechanics{}, false, std::nullopt, 7,
                                  counts)
                  .toStdString(),
              "Ziel-Position 1: \"5\" lässt sich ohne Vorschub und Schrittzahl nicht in Schritte umrechnen");
}

TEST(StepperTargets, RateEntryAndSteps)
{
    // The registers hold 0..2047: a number outside as typed is refused; one inside is rounded once.
    const std::pair<double, std::optional<int32_t>> entries[] = {
        {12, 12}, {0, 0}, {2047, 2047}, {2046.5, 2046}, {12.5, 12}, {13.5, 14},
        {3000, std::nullopt}, {2047.4, std::nullopt}, {-5, std::nullopt}, {-0.4, std::nullopt},
    };
    for (const auto& [typed, reg] : entries)
        EXPECT_EQ(rateEntry(typed), reg) << typed;
    const std::tuple<int32_t, bool, int32_t> steps[] = {{0, false, 0}, {2045, true, 2046}, {2046, true, 2046},
                                                        {2047, true, 2047}, {2047, false, 2046}};
    for (const auto& [from, up, to] : steps)
        EXPECT_EQ(rateStep(from, up), to) << from << (up ? " up" : " down");
}

TEST(StepperUnits, RegisterConversions)
{
    // One velocity unit is 61.03515625 microsteps per second with the default scaling.
    EXPECT_DOUBLE_EQ(velocityFromRegister(1, 2), 61.03515625);
    EXPECT_DOUBLE_EQ(velocityToRegister(61.03515625, 2), 1);
    EXPECT_NEAR(accelToRegister(accelFromRegister(14, 7, 2), 7, 2), 14, 1e-9);

    Mechanics m;
    m.feedPerRev = 100;
    m.fullSteps = 200;
    m.microsteps = 32;
    // V max 0 becomes register value 1; a negative or useless mechanics refuses.
    EXPECT_EQ(pathControlRegister(0, 1, m), 1);
    EXPECT_EQ(pathControlRegister(1000, 1, m), 1049);
    EXPECT_EQ(pathControlRegister(200, 2, m), 14);
    EXPECT_FALSE(pathControlRegister(-3, 1, m).has_value());
    Mechanics noFeed = m;
    noFeed.feedPerRev = 0;
    EXPECT_FALSE(pathControlRegister(10, 0, noFeed).has_value());
    Mechanics noSteps = m;
    noSteps.fullSteps = 0;
    EXPECT_FALSE(pathControlRegister(10, 0, noSteps).has_value());
    EXPECT_FALSE(sliderSpeed(100, noSteps).has_value());
    EXPECT_FALSE(mmToCounts(1, noFeed, false).has_value());

    // mm and counts, with and without encoder feedback.
    m.encoderIncrements = 4000;
    EXPECT_EQ(mmToCounts(10, m, false), 640);
    EXPECT_EQ(mmToCounts(10, m, true), 400);
    EXPECT_DOUBLE_EQ(*countsToMm(640, m, false), 10);
    EXPECT_FALSE(mmToCounts(1e12, m, false).has_value());
}

TEST(StepperDrive, SliderLimitSpeedAndJog)
{
    EXPECT_EQ(limitSlider(1616, 100), 1616);
    EXPECT_EQ(limitSlider(1617, 100), 1600);
    EXPECT_EQ(limitSlider(-1617, 100), -1600);
    EXPECT_EQ(limitSlider(16, 0), 16);
    EXPECT_EQ(limitSlider(17, 0), 0);

    Mechanics m;
    m.feedPerRev = 100;
    m.fullSteps = 200;
    m.microsteps = 32;
    // Full scale is register 2047: 124938.96 microsteps/s, 19.52 revolutions, 1952.17 mm/s.
    EXPECT_NEAR(*sliderSpeed(32767, m), 1952.171, 1e-3);

    EXPECT_EQ(jogValue(true, 0), 50);
    EXPECT_EQ(jogValue(true, 1), 200);
    EXPECT_EQ(jogValue(false, 0), -50);
    EXPECT_EQ(jogValue(false, 1), -200);
    // Doubling: 200 400 ... 6400, then it stays; 6399 still doubles.
    int32_t v = 200;
    std::vector<int32_t> seen;
    for (int i = 0; i < 7; ++i)
        seen.push_back(v = jogDoubled(v));
    EXPECT_EQ(seen, (std::vector<int32_t>{400, 800, 1600, 3200, 6400, 6400, 6400}));
    EXPECT_EQ(jogDoubled(6399), 12798);
    EXPECT_EQ(jogDoubled(-6399), -12798);
    EXPECT_EQ(jogDoubled(-6400), -6400);
}

TEST(StepperDrive, ProcessDataPacking)
{
    // Byte-packed outputs with Ctrl 0x05, Velocity -2, ExtCtrl 0x0400.
    EXPECT_EQ(packOutputs(0x05, -2, 0x0400, 0, 8, 8, false), (std::array<uint16_t, 3>{0xFE05, 0x00FF, 0x0004}));
    EXPECT_EQ(packOutputs(0x05, -2, 0x0400, 0, 8, 8, true), (std::array<uint16_t, 3>{0xFF05, 0x04FE, 0x0000}));
    // Word layout.
    EXPECT_EQ(packOutputs(0x05, -2, 0x0400, 0, 0, 0, false), (std::array<uint16_t, 3>{0x0005, 0xFFFE, 0x0400}));
    EXPECT_EQ(packOutputs(0x05, -2, 0x0600, 0, 0, 0, false)[2], 0x0600);
    EXPECT_EQ(packOutputs(0, -1, 0, 0, 0, 0, true)[1], 0xFFFF);
    EXPECT_EQ(packOutputs(0, -256, 0, 0, 0, 0, true)[1], 0x00FF);
    // Inputs: the mirror image of the outputs.
    const DriveInputs packed = unpackInputs({0x3441, 0x0812, 0x0080}, 0, 8, 8, false);
    EXPECT_EQ(packed.status, 0x41);
    EXPECT_EQ(packed.extStatus, 0x8008);
    const DriveInputs swapped = unpackInputs({0x0001, 0, 0x0180}, 0, 0, 0, true);
    EXPECT_EQ(swapped.extStatus, 0x8001);
    EXPECT_EQ(unpackInputs({0x0F00, 0, 0}, 8, 0, 0, false).status, 0x0F);
    // A station without process data gives no bit offsets (-1): the words are taken as they stand.
    EXPECT_EQ(unpackInputs({0x0F41, 0, 0x0180}, -1, -1, -1, false).status, 0x41);
    EXPECT_EQ(unpackInputs({0x0F41, 0, 0x0180}, -1, -1, -1, false).extStatus, 0x0180);
    EXPECT_EQ(packOutputs(0x05, -2, 0x0400, -1, -1, -1, false), (std::array<uint16_t, 3>{0x0005, 0xFFFE, 0x0400}));
}

// The output words as the coupler holds them give back what was packed into them, in every layout:
// the page takes a drive it finds running.
TEST(StepperDrive, OutputWordsUnpackedGiveWhatWasPacked)
{
    struct Case {
        int32_t ctrl, velocity, extCtrl;
        int ctrlBit, veloBit, extBit;
        bool motorola;
    };
    for (const Case& c : {Case{0x01, 3000, 0x0200, 0, 8, 8, false}, Case{0x05, -2, 0x0400, 0, 8, 8, true},
                          Case{0x01, -32768, 0x2600, 0, 0, 0, false}, Case{0x41, 32767, 0x0200, 0, 0, 0, true},
                          Case{0x01, 16784, 0, -1, -1, -1, false}}) {
        SCOPED_TRACE(std::to_string(c.velocity) + (c.motorola ? " motorola" : " intel") + " bits "
                     + std::to_string(c.veloBit));
        const auto words = packOutputs(c.ctrl, c.velocity, c.extCtrl, c.ctrlBit, c.veloBit, c.extBit, c.motorola);
        const DriveOutputs back =
            unpackOutputs({words[0], words[1], words[2]}, c.ctrlBit, c.veloBit, c.extBit, c.motorola);
        EXPECT_EQ(back.ctrl, c.ctrl);
        EXPECT_EQ(back.velocity, c.velocity);
        EXPECT_EQ(back.extCtrl, c.extCtrl);
    }
    // The drive a user found running: R0 = 0x9001, R1 = 0x0041 in the byte-packed layout.
    const DriveOutputs found = unpackOutputs({0x9001, 0x0041, 0}, 0, 8, 8, false);
    EXPECT_EQ(found.ctrl, 0x01);
    EXPECT_EQ(found.velocity, 0x4190);
}

TEST(StepperDrive, ErrorList)
{
    EXPECT_EQ(errorInfoText(0x00FF, true), QStringLiteral("\nThere are actually no errors.\t\n"));
    EXPECT_EQ(errorInfoText(0x8100, true), QStringLiteral("\n- Overtemperature\t\n- Configuration error\t\n"));
    EXPECT_EQ(errorInfoText(0x4000, false), QStringLiteral("\n- keine Steuerspannung\t\n"));
}

TEST(StepperTypes, FirmwareAndType)
{
    const std::tuple<int32_t, bool, bool, bool> cases[] = {{0, true, true, true},
                                                           {0x3341, false, true, true},
                                                           {0x3343, false, false, true},
                                                           {0x3344, false, false, false},
                                                           {0x3441, false, false, false}};
    for (const auto& [cell, a, c, d] : cases) {
        const FirmwareGate g = firmwareGate(cell);
        EXPECT_EQ(g.below3A, a) << std::hex << cell;
        EXPECT_EQ(g.below3C, c) << std::hex << cell;
        EXPECT_EQ(g.below3D, d) << std::hex << cell;
    }
    EXPECT_DOUBLE_EQ(maxCoilCurrent(QStringLiteral("QT2791-0000")), 1.5);
    EXPECT_DOUBLE_EQ(maxCoilCurrent(QStringLiteral("QT2791")), 1.5);
    EXPECT_DOUBLE_EQ(maxCoilCurrent(QStringLiteral("QT2793-0000")), 5.0);
    EXPECT_DOUBLE_EQ(maxCoilCurrent(QString()), 5.0);
}

TEST(StepperTypes, ModeMatrix)
{
    struct Row {
        int mode;
        bool ramps, linear, velocity, emergency, homing, targets, autoStart, autoStop, feature2, calcOpen, commOpen;
    } rows[] = {
        {0, false, false, false, true, false, false, false, true, false, false, false},
        {1, false, true, true, true, false, false, false, true, false, true, false},
        {2, false, false, false, false, false, false, false, false, false, false, false},
        {3, true, false, true, true, true, true, true, true, true, true, true},
    };
    for (const Row& r : rows) {
        const ModeControls c = modeControls(r.mode, true, true);
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(c.ramps, r.ramps);
        EXPECT_EQ(c.forceLinear, r.linear);
        EXPECT_EQ(c.velocityRows, r.velocity);
        EXPECT_EQ(c.emergencyRow, r.emergency);
        EXPECT_EQ(c.homingRows, r.homing);
        EXPECT_EQ(c.targets, r.targets);
        EXPECT_EQ(c.autoStart, r.autoStart);
        EXPECT_EQ(c.autoStop, r.autoStop);
        EXPECT_EQ(c.feature2, r.feature2);
        EXPECT_EQ(!c.calculationsCovered, r.calcOpen);
        EXPECT_EQ(!c.commissioningCovered, r.commOpen);
        EXPECT_EQ(c.decelerationRow, r.mode == 3);
    }
    EXPECT_FALSE(modeControls(3, false, true).decelerationRow);
    EXPECT_TRUE(modeControls(3, true, false).commissioningCovered);
}

TEST(StepperChart, StepWidthsAndStaircase)
{
    EXPECT_EQ(stepIndices(4), (std::vector<int>{15, 31, 47, 63}));
    EXPECT_EQ(stepIndices(1).front(), 1);
    EXPECT_EQ(stepIndices(1).size(), 32u);
    EXPECT_EQ(stepIndices(0).size(), 64u);
    EXPECT_DOUBLE_EQ(stepWidthDegrees(0), 1.40625);
    EXPECT_DOUBLE_EQ(stepWidthDegrees(6), 90);
    EXPECT_EQ(stepCodeOfOption(0), 6);
    EXPECT_EQ(stepCodeOfOption(6), 0);

    CurrentTable t{};
    t[63] = 12;
    // Full steps: coil A -120 from 30 to 120, 0 to 210, +120 to 300, 0 to 390.
    const std::vector<QPointF> a = coilStaircase(t, 6, 0);
    const std::vector<QPointF> expectA{{30, 0}, {30, -120}, {120, -120}, {120, 0}, {210, 0}, {210, 120},
                                       {300, 120}, {300, 0}, {390, 0}, {390, 0}};
    EXPECT_EQ(a, expectA);
    const std::vector<QPointF> b = coilStaircase(t, 6, 1);
    EXPECT_EQ(b.front(), QPointF(30, 0));
    EXPECT_EQ(b[2], QPointF(120, 0));
    EXPECT_EQ(b.back(), QPointF(480, 0));
    // Every step width spans one period; an all-zero table stays on the axis.
    CurrentTable zero{};
    for (int m = 0; m <= 5; ++m) {
        const std::vector<QPointF> p = coilStaircase(zero, m, 0);
        EXPECT_DOUBLE_EQ(p.back().x(), 390) << m;
        for (const QPointF& q : p)
            EXPECT_EQ(q.y(), 0);
    }
    const std::vector<QPointF> s = referenceSine(1);
    EXPECT_EQ(s.size(), 361u);
    EXPECT_NEAR(s[90].y(), -150, 1e-6);
    EXPECT_EQ(s.front().x(), 120);
}

// A saved text carries either decimal separator; a typed one is read, and a shown one written, in the
// interface's language whatever the machine's number settings, and a group separator is never a
// decimal point.
TEST(StepperNumbers, SavedTextsTakeEitherSeparatorTypedOnesTheirLanguages)
{
    EXPECT_EQ(readSavedNumber(QStringLiteral("100,0")), 100.0);
    EXPECT_EQ(readSavedNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_FALSE(readSavedNumber(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(readSavedNumber(QString()).has_value());

    struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const struct {
        const char* text;
        int language;
        std::optional<double> read;
    } cases[] = {
        {"1,000", 9, std::nullopt}, {"1.000", 7, std::nullopt}, {"2.500", 7, std::nullopt},
        {"1,5", 7, 1.5},            {"1.5", 9, 1.5},           {"1.5", 7, std::nullopt},
        {"1,5", 9, std::nullopt},   {" 1000 ", 7, 1000.0},     {"abc", 9, std::nullopt},
        {"", 7, std::nullopt},      {"-0,25", 7, -0.25},       {"1e3", 9, std::nullopt},
        {"1E3", 7, std::nullopt},
    };
    for (const QLocale& machine : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                   QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(machine);
        for (const auto& c : cases)
            EXPECT_EQ(readNumber(QLatin1String(c.text), c.language), c.read)
                << c.text << " " << c.language << " " << machine.name().toStdString();
        EXPECT_EQ(formatNumber(1234.5, 1, 3, 7), QStringLiteral("1234,5")) << machine.name().toStdString();
        EXPECT_EQ(formatNumber(1234.5, 1, 3, 9), QStringLiteral("1234.5")) << machine.name().toStdString();
        EXPECT_EQ(readNumber(formatNumber(0.125, 3, 3, 7), 7), 0.125);
    }
}

std::array<std::optional<double>, kBoxCount> workedExample()
{
    return {1.2, 100, 200, 4000, 10, 1000, 200, 32767, 200};
}

TEST(StepperCalculator, WorkedExample)
{
    StepperCalculator c;
    c.maxCoilCurrent = 1.5;
    UserRegisters regs{};
    c.calculate(2, 0, 0, regs, workedExample());
    EXPECT_EQ(c.stepCode, 5);
    EXPECT_DOUBLE_EQ(c.microstepsPerRev, 6400);
    EXPECT_EQ(c.q[kMinVelocity][0], 10);
    EXPECT_EQ(c.q[kMaxVelocity][0], 1049);
    EXPECT_EQ(c.q[kMaxAcceleration][0], 14);
    EXPECT_EQ(c.q[kMaxDeceleration][0], 14);
    EXPECT_NEAR(c.q[kMinVelocity][1], 9.537, 5e-4);
    EXPECT_NEAR(c.q[kMinVelocity][3], 19.073, 5e-4);
    EXPECT_NEAR(c.q[kMaxVelocity][1], 1000.404, 5e-4);
    EXPECT_NEAR(c.q[kMaxAcceleration][1], 203.727, 5e-4);
    EXPECT_NEAR(c.q[kMaxAcceleration][3], 407.454, 5e-4);
    EXPECT_NEAR(c.q[kVelocityLimit][1], 1952.171, 5e-4);
    EXPECT_NEAR(c.accelLimit[1], 29787.770, 5e-3);
    EXPECT_DOUBLE_EQ(c.scaleFactor, 0.015625);
    EXPECT_NEAR(c.referenceVelocity, 1952.17133464, 1e-7);
    EXPECT_NEAR(c.q[kActVelocity][1], 1000.404, 5e-4);
    EXPECT_NEAR(c.q[kActVelocity][4], 10.004, 5e-4);
    EXPECT_NEAR(c.actualPercent, 100.0, 1e-9);
    EXPECT_NEAR(c.currentPercent, 80.0, 1e-9);
    const std::map<int, int32_t> out = c.registerValues();
    EXPECT_EQ(out.at(46), 5);
    EXPECT_EQ(out.at(35), 80);
    EXPECT_EQ(out.at(36), 80);
    EXPECT_EQ(out.at(39), 1049);
    EXPECT_EQ(out.at(33), 200);

    // Mode 0 shows the registers' meaning: the boxes' velocities give way to the registers'.
    regs[33] = 200;
    regs[39] = 1049;
    regs[46] = 5;
    EXPECT_NEAR(c.calculate(0, kMaxVelocity, 1, regs, workedExample()), 1000.404, 5e-4);
}

TEST(StepperCalculator, LimitsAndRefusals)
{
    UserRegisters regs{};
    {
        // Above the full-step limit: code 0 and R39 2047; at or below the limit of code 6: code 6.
        StepperCalculator c;
        auto boxes = workedExample();
        boxes[kBoxMaxVelocity] = 100000;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_EQ(c.stepCode, 0);
        EXPECT_EQ(c.registerValues().at(39), 2047);
        boxes[kBoxMaxVelocity] = 900;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_EQ(c.stepCode, 6);
    }
    {
        // A minimum velocity whose register comes out 0 goes out as 1; a huge acceleration as 2047.
        StepperCalculator c;
        auto boxes = workedExample();
        boxes[kBoxMinVelocity] = 0.4;
        boxes[kBoxMaxAccel] = 1e9;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_EQ(c.q[kMinVelocity][0], 0);
        EXPECT_EQ(c.registerValues().at(38), 1);
        EXPECT_EQ(c.registerValues().at(40), 2047);
    }
    {
        // A coil current above the maximum is capped at 100 %; 0 gives 0 %.
        StepperCalculator c;
        c.maxCoilCurrent = 1.5;
        auto boxes = workedExample();
        boxes[kBoxCurrent] = 3;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_TRUE(c.currentCapped);
        EXPECT_DOUBLE_EQ(c.box[kBoxCurrent], 1.5);
        EXPECT_EQ(c.registerValues().at(35), 100);
    }
    {
        // Feed and full steps of 0, a negative velocity, a box without a number: the values stand.
        StepperCalculator c;
        c.calculate(2, 0, 0, regs, workedExample());
        auto boxes = workedExample();
        boxes[kBoxMaxVelocity] = -500;
        boxes[kBoxMinVelocity] = std::nullopt;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_DOUBLE_EQ(c.box[kBoxMaxVelocity], 1000);
        EXPECT_DOUBLE_EQ(c.box[kBoxMinVelocity], 10);
        EXPECT_EQ(c.registerValues().at(39), 1049);
        boxes = workedExample();
        boxes[kBoxFeed] = 0;
        boxes[kBoxFullSteps] = 0;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_FALSE(c.mechanics().valid());
        for (const auto& [reg, value] : c.registerValues())
            EXPECT_GE(value, 0) << reg;
        // Box 7: above 32767 is 32767; a negative value counts by its magnitude.
        boxes = workedExample();
        boxes[kBoxProcessData] = -16384;
        c.calculate(2, 0, 0, regs, boxes);
        EXPECT_NEAR(c.actualPercent, 50.0, 1e-2);
    }
    StepperCalculator c;
    EXPECT_EQ(c.calculate(0, 7, 1, regs, workedExample()), 0);
    EXPECT_EQ(c.calculate(0, 1, 5, regs, workedExample()), 0);
}

// A Transfer's steps told in English: a refused part lets the others go on, a loss ends it with
// nothing read back, and a close not sent leaves the code word perhaps set.
TEST(StepperTransfer, EachStepIsToldAsItWent)
{
    struct Case {
        const char* what;
        std::vector<int32_t> parts;   // codes of the parts A, B, C in turn (a part after the end is not written)
        int32_t close;
        bool readBack;
        bool endedByLoss;
        QStringList lines;
        QString summary;
    };
    const Case cases[] = {
        {"clean", {ComErrNo, ComErrNo, ComErrNo}, ComErrNo, true, false, {}, QString()},
        {"B refused", {ComErrNo, ComErrRegResponse, ComErrNo}, ComErrNo, true, false,
         {QStringLiteral("B: not taken (ComErrRegResponse).")},
         QStringLiteral("Written and confirmed: A, C; not taken: B. Everything was read back.")},
        {"B lost", {ComErrNo, ComErrTimeout1, ComErrNo}, ComErrNo, false, true,
         {QStringLiteral("B: no usable answer (ComErrTimeout1); the station may have taken the write. Nothing more was written.")},
         QStringLiteral("Written and confirmed: A; without an answer, perhaps taken: B; not written: C. Not read back: the "
                        "terminal does not answer. The fields keep what you entered; what the terminal holds now is known "
                        "only once it is read again.")},
        {"close not sent", {ComErrNo, ComErrNo, ComErrNo}, ComErrNotSent, false, true,
         {QStringLiteral("Code word R31 = 0: not sent (ComErrNotSent); nothing reached the station; the code word may still be set.")},
         QStringLiteral("Every register was written and confirmed. Not read back: the terminal does not answer. The fields "
                        "show what was written and confirmed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferOutcome out(9);
        const char* names[] = {"A", "B", "C"};
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const QString name = QLatin1String(names[i]);
            if (out.ended())
                out.notWritten(name, name);
            else
                out.part(name, name, c.parts[i]);
        }
        out.close(c.close);
        EXPECT_EQ(out.endedByLoss(), c.endedByLoss);
        ReadBack back;
        back.asked = !out.endedByLoss();
        EXPECT_EQ(back.asked, c.readBack);
        EXPECT_EQ(out.lines(), c.lines);
        EXPECT_EQ(out.summary(back), c.summary);
        EXPECT_EQ(out.confirmed(QStringLiteral("A")), true);
        EXPECT_EQ(out.confirmed(QStringLiteral("B")), c.parts[1] == ComErrNo);
    }
}

} // namespace
} // namespace tvk::termhw::stepper
