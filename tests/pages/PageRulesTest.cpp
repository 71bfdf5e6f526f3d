// The plain rules of the page base: the edit pattern (entry, limits, storage and display scales,
// rounding), the bits the boxes of a register map show and compose, the library's own conversions
// and the bar's width.
#include <gtest/gtest.h>

#include "views/termhw/pagebase/DataConvert.h"
#include "views/termhw/pagebase/EditPattern.h"
#include "views/termhw/pagebase/MyProgBar.h"
#include "views/termhw/pagebase/RegisterMap.h"

namespace tvk::termhw {
namespace {

// Runs small tables of cases through the conversion rules, with no station or terminal behind
// them. The text tests build a FieldSpec, load a register value into the cell of an EditField,
// type a text through enter and compare both the verdict and the cell, so a refusal that still
// changed the cell would fail. The register tests go the other way as well, from a word to ticked
// boxes and from boxes back to a word. The two locales are needed because English and German swap
// the roles of point and comma.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The two factors are inverse: a typed number times the divisor gives the cell, and the cell
// divided by it gives the number shown. With a divisor of 100, "3.12" becomes 312 and 312 is shown
// as 3.12. The limits min and max are register values, not typed ones.
FieldSpec scaled(double divisor, int decimals, const char* unit, int min = 0, int max = 65535)
{
    FieldSpec f{33, {}, min, max, 1, 0, false};
    f.scale.display = 1 / divisor;
    f.scale.decimals = decimals;
    f.scale.unit = QLatin1String(unit);
    f.scale.entry = divisor;
    return f;
}

// Here the number of the spin and the cell differ by the storage factor: 100 becomes 32767, and 50
// gives 16383.5, which rounds to the even 16384. The limits 0 to 100 are therefore percents,
// unlike those of scaled().
FieldSpec percentOf32767()
{
    FieldSpec f{37, {}, 0, 100, 1, 10, false};
    f.scale.storage = 327.67;
    f.scale.display = 1 / 327.67;
    f.scale.decimals = 0;
    f.scale.unit = QStringLiteral(" %");
    return f;
}

// An exact half goes to the even side for both signs: 2.5 falls to 2 while 3.5 rises to 4.
// Ordinary rounding away from zero would give 3 and -3 for the first and third case.
TEST(EditPattern, RoundsHalvesToTheEvenNeighbour)
{
    const std::pair<double, int64_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {122.5, 122}, {0.49, 0}, {983.0, 983}};
    for (const auto& [v, r] : cases)
        EXPECT_EQ(roundHalfEven(v), r) << v;
}

TEST(EditPattern, TypedTextsBecomeCellsOrAreRefused)
{
    // One row is a field, a text typed into it and the outcome. The cell is compared for refused
    // texts too, where it has to be the loaded 100 still.
    struct Case {
        const char* what;
        FieldSpec spec;
        const char* text;
        QLocale locale;
        EditField::Entry result;
        int32_t cell;   // the cell afterwards (it starts at the register value 100)
    };
    // The quantum lowers an accepted number to a multiple of 5, so 12 is stored as 10. The range
    // is tested first: 62 would be lowered to a permitted 60, yet it is refused.
    FieldSpec tripClass{52, {}, 5, 60, 5, 5, false};
    tripClass.scale.unit = QStringLiteral(" sec");
    tripClass.scale.entryQuantum = 5;
    // With this flag an integer part of 0 is replaced by 1 before the other tests. That is why "0"
    // passes a minimum of 1, and why "0.4" is taken as 1 instead of being refused as a fraction.
    FieldSpec tn{45, {}, 1, 65535, 1, 1, false};
    tn.scale.zeroBecomesOne = true;
    // The cell counts tens of milliseconds: 1000 typed is stored as 100. The largest number that
    // can be typed is 655350, so 655350.4 is out of limits although it would round to the
    // register's 65535.
    FieldSpec timeout{36, {}, 0, 65535, 1, 0, false};
    timeout.scale.display = 10;
    timeout.scale.decimals = 0;
    timeout.scale.unit = QStringLiteral(" ms");
    timeout.scale.entry = 0.1;
    // Entry is scaled but display is not, so the field shows the register itself. Typing 6553.5
    // stores 65535; 6553.6 would need 65536 and is refused.
    FieldSpec voltage{36, {}, 0, 65535, 1, 0, false};
    voltage.scale.entry = 10;
    // Without an entry scale the cell holds the typed number itself, and a fraction is refused
    // before the range is looked at: 4095.4 is reported as NotWhole, not as OutOfLimits.
    const FieldSpec constant{-1, {}, 0, 4095, 1, 0, false};
    const FieldSpec plain{35, {}, 0, 65535, 1, 0, false};
    const FieldSpec offset{33, {}, -32768, 32767, 1, 0, true};
    // For scaled fields the range comes before the step test: 6553.54 has a digit too many for
    // tenths, but is reported as OutOfLimits. The limit is the maximum as shown. For the gain,
    // 65535 / 4096 is shown as 15.9998; typed back, that is about 65535.2 in register units and is
    // still taken as 65535, while 15.99984 is refused.
    const Case cases[] = {
        {"gain x 4096, a half", scaled(4096, 4, ""), "0.5", kEnglish, EditField::Entry::Taken, 2048},
        {"gain with the German comma", scaled(256, 4, ""), "1,5", kGerman, EditField::Entry::Taken, 384},
        {"a point under German settings is no plain number", scaled(256, 4, ""), "1.5", kGerman,
         EditField::Entry::NotANumber, 100},
        // More digits than the field keeps: refused, never rounded.
        {"x 10, a hundredth in a field of tenths", scaled(10, 1, " %", 0, 1000), "12.25", kEnglish,
         EditField::Entry::BetweenSteps, 100},
        {"tenths, German", scaled(10, 1, " s"), "8,55", kGerman, EditField::Entry::BetweenSteps, 100},
        {"hundredths", scaled(100, 2, " A"), "3.125", kEnglish, EditField::Entry::BetweenSteps, 100},
        {"hundredths, as many digits as kept", scaled(100, 2, " A"), "3.12", kEnglish, EditField::Entry::Taken, 312},
        {"gain x 4096 at the four decimals shown, rounded once", scaled(4096, 4, ""), "1.2346", kEnglish,
         EditField::Entry::Taken, 5057},
        {"x 1000", scaled(1000, 2, " V"), "12.5", kEnglish, EditField::Entry::Taken, 12500},
        {"a text with its unit", scaled(100, 2, " Ohm"), "1.50 Ohm", kEnglish, EditField::Entry::NotANumber, 100},
        {"an empty text", scaled(100, 2, " Ohm"), "", kEnglish, EditField::Entry::NotANumber, 100},
        {"an exponent is no number as typed", scaled(10, 1, " s"), "1e1", kEnglish, EditField::Entry::NotANumber, 100},
        {"above the limits", FieldSpec{33, {}, -32768, 32767, 1, 0, true}, "70000", kEnglish,
         EditField::Entry::OutOfLimits, 100},
        {"below the limits", FieldSpec{34, {}, 0, 65535, 1, 0, false}, "-5", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"trip class lowered to a multiple of 5", tripClass, "12", kEnglish, EditField::Entry::Taken, 10},
        {"integer part 0 counts as 1", tn, "0", kEnglish, EditField::Entry::Taken, 1},
        {"a time-out in ms becomes units of 10 ms", timeout, "1000", kEnglish, EditField::Entry::Taken, 100},
        {"a percent becomes 327.67 per percent", percentOf32767(), "100", kEnglish, EditField::Entry::Taken, 32767},
        {"50 percent", percentOf32767(), "50", kEnglish, EditField::Entry::Taken, 16384},
        // The range is checked on the number as typed, before it is rounded once: each of these
        // lies beyond its field as typed but would round into it.
        {"filter constant above, no whole number", constant, "4095.4", kEnglish, EditField::Entry::NotWhole, 100},
        {"filter constant, below", constant, "-0.4", kEnglish, EditField::Entry::NotWhole, 100},
        {"filter constant, inside", constant, "4094.6", kEnglish, EditField::Entry::NotWhole, 100},
        {"filter constant, whole", constant, "4095", kEnglish, EditField::Entry::Taken, 4095},
        {"a plain register", plain, "65535.4", kEnglish, EditField::Entry::NotWhole, 100},
        {"a plain register, German notation", plain, "12,5", kGerman, EditField::Entry::NotWhole, 100},
        {"a signed register", offset, "-32768.2", kEnglish, EditField::Entry::NotWhole, 100},
        {"a signed register, inside", offset, "-32767.5", kEnglish, EditField::Entry::NotWhole, 100},
        {"a signed register, whole", offset, "-32768", kEnglish, EditField::Entry::Taken, -32768},
        {"tenths, beyond the shown maximum", scaled(10, 1, " s"), "6553.54", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"tenths, the shown maximum", scaled(10, 1, " s"), "6553.5", kEnglish, EditField::Entry::Taken, 65535},
        {"gain, the shown maximum", scaled(4096, 4, ""), "15.9998", kEnglish, EditField::Entry::Taken, 65535},
        {"gain, beyond the shown maximum", scaled(4096, 4, ""), "15.99984", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"a time-out in ms", timeout, "655350.4", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"a percent", percentOf32767(), "100.4", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"trip class above, before it is lowered to a multiple of 5", tripClass, "62", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"trip class, a fraction above", tripClass, "60.4", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"trip class below", tripClass, "4", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"an integer part 0 counts as 1 before the range", tn, "0.4", kEnglish, EditField::Entry::Taken, 1},
        {"a field showing the register of a number typed x 10", voltage, "6553.6", kEnglish, EditField::Entry::OutOfLimits, 100},
        {"the same, its maximum", voltage, "6553.5", kEnglish, EditField::Entry::Taken, 65535},
        {"a register holding the number typed takes no fraction", plain, "12.5", kEnglish, EditField::Entry::NotWhole, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new field for each row, so that no row sees the cell left by the one before.
        EditField f(c.spec);
        f.load(100);
        EXPECT_EQ(f.enter(QLatin1String(c.text), c.locale), c.result);
        EXPECT_EQ(f.cell(), c.cell);
    }
}

TEST(EditPattern, ARefusedEntryIsToldWithTheRangeAsTheFieldShowsIt)
{
    // The entry with language 7 and the message with the same language belong together: enter
    // gives the verdict, and reason is handed that verdict and the typed text again to put them
    // into words.
    EditField tenths(scaled(10, 1, " s"));
    // A number with more digits than the field keeps names the two beside it.
    ASSERT_EQ(tenths.enter(QStringLiteral("8,55"), kGerman, 7), EditField::Entry::BetweenSteps);
    // The neighbours are one step of the last kept decimal apart, 8,5 and 8,6 around 8,55, and are
    // written with the unit and the separator of the locale.
    EXPECT_EQ(tenths.reason(EditField::Entry::BetweenSteps, QStringLiteral("Kalibrierintervall"), QStringLiteral("8,55"), 7, kGerman),
              QStringLiteral("Kalibrierintervall: \"8,55\" liegt zwischen zwei Schritten des Feldes: 8,5 s oder 8,6 s"));
    EditField hundredths(scaled(100, 2, " A"));
    ASSERT_EQ(hundredths.enter(QStringLiteral("3.125"), kEnglish, 9), EditField::Entry::BetweenSteps);
    EXPECT_EQ(hundredths.reason(EditField::Entry::BetweenSteps, QStringLiteral("I"), QStringLiteral("3.125"), 9, kEnglish),
              QStringLiteral("I: \"3.125\" lies between two steps of the field: 3.12 A or 3.13 A"));
    // No entry came before this verdict: reason works out the range from the field's own limits,
    // here 0 and 65535 divided by 10 and written with one decimal.
    EXPECT_EQ(tenths.reason(EditField::Entry::OutOfLimits, QStringLiteral("Kalibrierintervall"), QStringLiteral("6553,6"), 7, kGerman),
              QStringLiteral("Kalibrierintervall: \"6553,6\" liegt nicht zwischen 0,0 und 6553,5"));
    EditField gain(scaled(4096, 4, ""));
    EXPECT_EQ(gain.reason(EditField::Entry::OutOfLimits, QStringLiteral("Gain"), QStringLiteral("16"), 9, kEnglish),
              QStringLiteral("Gain: \"16\" is not between 0.0000 and 15.9998"));
    EditField constant{FieldSpec{-1, {}, 0, 4095, 1, 0, false}};
    EXPECT_EQ(constant.reason(EditField::Entry::NotANumber, QStringLiteral("Filter constant"), QStringLiteral("12 kg"), 9, kEnglish),
              QStringLiteral("Filter constant: \"12 kg\" is not a number; enter a number between 0 and 4095"));
    // The range in the message follows the entry scale even where the display has none: 65535 / 10
    // is told as 6553.5, the largest number the user may type.
    FieldSpec voltage{36, {}, 0, 65535, 1, 0, false};
    voltage.scale.entry = 10;
    EXPECT_EQ(EditField(voltage).reason(EditField::Entry::OutOfLimits, QStringLiteral("U"), QStringLiteral("7000"), 9, kEnglish),
              QStringLiteral("U: \"7000\" is not between 0 and 6553.5"));
    // A verdict of Taken has nothing to explain, so the text is empty and a caller can use that as
    // the sign that no message is due.
    EXPECT_TRUE(constant.reason(EditField::Entry::Taken, QStringLiteral("Filter constant"), QStringLiteral("12"), 9, kEnglish).isEmpty());
}

// The decimal separator of the interface language is taken beside that of the user's number
// settings: "12,5" in the German interface on a machine that writes "12.5", and the other way round.
TEST(EditPattern, TheInterfaceLanguagesSeparatorIsTakenAsWell)
{
    // Accepting a second separator must not let group separators in: "1.250,5" stays refused even
    // though both its characters are known, one from the number settings and one from the
    // language. Where settings and language agree, the other separator is refused too.
    const struct {
        const char* text;
        QLocale locale;
        int32_t languageId;   // 0: the number settings only
        EditField::Entry result;
        int32_t cell;
    } cases[] = {
        {"1,5", kEnglish, 7, EditField::Entry::Taken, 384},
        {"1,5", kEnglish, 9, EditField::Entry::NotANumber, 100},
        {"1,5", kEnglish, 0, EditField::Entry::NotANumber, 100},
        {"1.5", kGerman, 9, EditField::Entry::Taken, 384},
        {"1.5", kGerman, 7, EditField::Entry::NotANumber, 100},
        {"1,5", kGerman, 7, EditField::Entry::Taken, 384},
        {"1.250,5", kEnglish, 7, EditField::Entry::NotANumber, 100},
    };
    // The same text appears in several rows, so the trace names the locale and the language id to
    // tell them apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.locale.name().toStdString() << " " << c.languageId);
        EditField f(scaled(256, 4, ""));
        f.load(100);
        EXPECT_EQ(f.enter(QLatin1String(c.text), c.locale, c.languageId), c.result);
        EXPECT_EQ(f.cell(), c.cell);
    }
}

TEST(EditPattern, ShowsTheCellByItsDisplayScale)
{
    struct Case {
        FieldSpec spec;
        uint16_t reg;
        QLocale locale;
        const char* text;
    };
    FieldSpec timeout{36, {}, 0, 65535, 1, 0, false};
    timeout.scale.display = 10;
    timeout.scale.decimals = 0;
    timeout.scale.unit = QStringLiteral(" ms");
    // A signed field reads 40000 as 40000 - 65536 = -25536. The others multiply by the display
    // factor and then cut to the decimals: 1234 with divisor 100 is 12.3 or 12.34, and 16384 /
    // 327.67 = 50.002 is shown as 50.
    const Case cases[] = {
        {FieldSpec{33, {}, -32768, 32767, 1, 0, true}, 65535, kEnglish, "-1"},
        {FieldSpec{33, {}, -32768, 32767, 1, 0, true}, 40000, kEnglish, "-25536"},
        {scaled(256, 4, ""), 384, kGerman, "1,5000"},
        {scaled(100, 1, " A"), 1234, kEnglish, "12.3 A"},
        {scaled(100, 2, " A"), 1234, kEnglish, "12.34 A"},
        {scaled(10, 1, " %"), 10000, kGerman, "1000,0 %"},
        {timeout, 50, kGerman, "500 ms"},
        {percentOf32767(), 16384, kEnglish, "50 %"},
    };
    for (const Case& c : cases) {
        EditField f(c.spec);
        f.load(c.reg);
        EXPECT_EQ(f.text(c.locale), QString::fromUtf8(c.text)) << c.reg;
    }
}

TEST(EditPattern, AFieldLeftAloneKeepsTheExactRegisterValue)
{
    // 1000 shows as 3 %; neither leaving the shown text nor reading it again changes the cell.
    EditField percent(percentOf32767());
    // The shown text has lost digits: 1000 / 327.67 is 3.05. Storing the shown 3 again would give
    // 983, so merely passing through the field would alter the register.
    percent.load(1000);
    EXPECT_EQ(percent.text(kEnglish), QStringLiteral("3 %"));
    EXPECT_EQ(percent.spin(), 3);
    // A text with its unit is normally refused as no number. It passes here because it equals the
    // shown text, a case that is settled before the text is read as a number.
    EXPECT_EQ(percent.enter(QStringLiteral("3 %"), kEnglish), EditField::Entry::Unchanged);
    EXPECT_EQ(percent.cell(), 1000);
    // A register value beyond the spin's limits stays in the cell and goes out as read.
    EditField current{FieldSpec{36, {}, 0, 1500, 1, 1, false}};
    // The spin keeps its starting value of 1 because 3000 exceeds its maximum of 1500, while the
    // cell and the word to be written stay at 3000.
    current.load(3000);
    EXPECT_EQ(current.spin(), 1);
    EXPECT_EQ(current.word(), 3000);
    // A signed field writes its low 16 bits.
    EditField offset{FieldSpec{33, {}, -32768, 32767, 1, 0, true}};
    // 0xFFFF loads as -1 in the signed cell, and the word written is 0xFFFF again, so reading and
    // writing back is lossless.
    offset.load(0xFFFF);
    EXPECT_EQ(offset.cell(), -1);
    EXPECT_EQ(offset.word(), 0xFFFF);
}

TEST(EditPattern, TheSpinRefusesValuesOutsideItsLimits)
{
    // A value beyond the limits is refused, not clamped: after 600 the spin still stands at its
    // start of 10, not at 500. The maximum itself is allowed.
    EditField f{FieldSpec{37, {}, 10, 500, 1, 10, false}};
    EXPECT_FALSE(f.setSpin(600));
    EXPECT_EQ(f.spin(), 10);
    EXPECT_TRUE(f.setSpin(500));
    EXPECT_EQ(f.cell(), 500);
}

TEST(RegisterMap, BoxesShowAndComposeTheirBitsWithTheirSense)
{
    // Boxes 1 and 2 are inverted, so they are ticked while their bit is clear. The last box
    // belongs to register 33 and must have no influence when register 32 is composed.
    const std::vector<BoxDef> boxes = {{0, 0, false, {}}, {2, 2, true, {}}, {15, 15, true, {}}, {4, 4, false, {}, 0, 33}};
    EXPECT_TRUE(boxChecked(boxes[1], 0x0000));
    EXPECT_FALSE(boxChecked(boxes[1], 0x0004));
    EXPECT_FALSE(boxChecked(boxes[2], 0x8000));
    struct Case {
        int32_t kept;
        std::vector<bool> checked;   // boxes of R32 in order
        int32_t result;
    };
    // In the third row 0xFFFF loses bits 2 and 15, whose inverted boxes are ticked, and becomes
    // 0x7FFB. Bit 4 stays set there, which shows that the box of register 33 was left out.
    const Case cases[] = {
        {0, {false, false, false}, 0x8004},          // unchecked inverted boxes set their bits
        {0, {true, true, true}, 0x0001},
        {0xFFFF, {true, true, true}, 0x7FFB},         // kept bits stay, the boxes' own follow the boxes
        {0x0040, {false, true, true}, 0x0040},
    };
    for (const Case& c : cases) {
        // The callback supplies the state of a box, found by its index. The cast to bool gives
        // both return statements the same type, which the deduced return type of the lambda
        // requires.
        const int32_t v = composeBits(boxes, 32, c.kept, [&](const BoxDef& b) {
            for (size_t i = 0; i < 3; ++i) {
                if (boxes[i].index == b.index)
                    return bool(c.checked[i]);
            }
            return false;
        });
        EXPECT_EQ(v, c.result) << std::hex << c.kept;
    }
}

TEST(DataConvert, BitTestsAndSignedReadingHoldForEveryBitAndValue)
{
    // Bit 31 is the sign bit and must be found in a negative value. Bit numbers outside 0 to 31
    // give false, even for -1, where every bit is set.
    const std::tuple<int32_t, int, bool> bits[] = {
        {0x8000, 15, true}, {0x8000, 31, false}, {int32_t(0x80000000), 31, true}, {0x40000000, 31, false},
        {0x40000000, 30, true}, {1, 0, true}, {-1, 32, false}, {-1, -1, false},
    };
    for (const auto& [v, n, r] : bits)
        EXPECT_EQ(fIsBitSet(v, n), r) << std::hex << v << " bit " << std::dec << n;
    // Just the values 32768 to 65535 are folded, by subtracting 65536. Anything that does not fit
    // an unsigned 16 bit word, such as 70000 or -32769, comes back unchanged.
    const std::pair<int32_t, int32_t> signedCases[] = {
        {65535, -1}, {32768, -32768}, {32767, 32767}, {70000, 70000}, {-1, -1}, {-32768, -32768}, {-32769, -32769},
        {-70000, -70000}, {0, 0},
    };
    for (auto [v, r] : signedCases) {
        // The function changes its argument as well as returning the result, so it works on a copy
        // and v still names the input in a failure message.
        int32_t x = v;
        EXPECT_EQ(fValToSigned16(x), r) << v;
        EXPECT_EQ(x, r) << v;
    }
}

TEST(DataConvert, HexTextsSkipTheBlanksBetweenTheirDigits)
{
    // Blanks between the digits are skipped (the main program's reading stops at them); reading
    // ends at the first other character.
    const std::pair<const char*, double> cases[] = {
        {"1 2", 18},     {" 0x1A ", 26},   {"0x 1 f", 31}, {"ff ff", 65535}, {"FFFFFFFF", -1}, {"7fff\tffff", 2147483647},
        {"12-3", 18},    {"ZZ", 0},        {"", 0},        {"0x", 0},        {"1\n0", 16},
    };
    for (const auto& [text, value] : cases) {
        const QVariant v = fHexToVal(QString::fromLatin1(text));
        // Validity is asserted first because an invalid QVariant also converts to 0, which would
        // pass for the rows that expect 0.
        ASSERT_TRUE(v.isValid()) << text;
        EXPECT_EQ(v.toDouble(), value) << text;
    }
    // Blanks do not count, so this is the nine digit number 0x100000000. It is reported as
    // invalid, while eight digits are read as signed: FFFFFFFF gives -1.
    EXPECT_FALSE(fHexToVal(QStringLiteral("1 0000 0000")).isValid()) << "beyond 32 bits";
}

TEST(MyProgBar, TheBarIsTheValuesShareOfMaxAndNeverNegative)
{
    // The width is inner times value over max: 100 * 1 / 4 = 25. A max of 0 gives the full width
    // instead of a division by zero, and a negative value gives 0.
    const std::tuple<int, int32_t, int32_t, int> widths[] = {
        {70, 7, 7, 70}, {70, 7, 0, 0}, {70, 0, 3, 70}, {70, 7, -3, 0}, {0, 7, 7, 0}, {100, 4, 1, 25},
    };
    for (const auto& [inner, max, value, w] : widths)
        EXPECT_EQ(MyProgBar::barWidth(inner, max, value), w) << inner << " " << max << " " << value;

    MyProgBar bar;
    bar.resize(80, 20);
    bar.setMax(7);
    bar.setValue(9);
    // The value is held at max, so 9 is read back as 7 and the bar fills its whole inner width, 74
    // of the 80 pixels.
    EXPECT_EQ(bar.Value(), 7);
    auto* shape = bar.findChild<QWidget*>(QStringLiteral("Shape_1"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width(), 80 - 2 - 4);
    bar.setValue(-5);
    EXPECT_EQ(shape->width(), 0);
    // Negative bounds are raised to 0.
    bar.setMax(-5);
    bar.setMin(-5);
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_EQ(bar.Min(), 0);
}

} // namespace
} // namespace tvk::termhw
