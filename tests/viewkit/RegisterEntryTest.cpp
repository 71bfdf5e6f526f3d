// What a user types for a register: taken as typed, refused with a message, or no entry at all.
#include <gtest/gtest.h>

#include "viewkit/RegisterEntry.h"

using namespace tvk;
using Outcome = RegisterEntry::Outcome;

namespace {

// A row pairs one typed text with the format and range it is read under and the result expected.
// Rows whose outcome is not Value carry zeros in the last two fields, which the loop below leaves
// unchecked.
struct Case {
    const char* text;
    EntryFormat format;
    // Part of the input, because the range decides the outcome as much as the text does: "-1" is
    // out of range for kUnsignedWord but a value for kSignedWord.
    EntryRange range;
    Outcome outcome;
    // Wider than a register, so that the number as typed can be told from its 16-bit form: for
    // "-1" in a signed register this is -1 while the word is 0xFFFF.
    int64_t value;   // Value only
    // The bit pattern for the register, with negative numbers in two's complement: -32768 becomes
    // 0x8000.
    uint16_t word;   // Value only
};

// Lets a failed comparison print the outcome by name. A new enumerator needs its own case here,
// since the table test compares these names and not the enumerators themselves.
const char* nameOf(Outcome o)
{
    switch (o) {
    case Outcome::Value: return "Value";
    case Outcome::Empty: return "Empty";
    case Outcome::NotANumber: return "NotANumber";
    case Outcome::OutOfRange: return "OutOfRange";
    case Outcome::NotWhole: return "NotWhole";
    }
    // Reached only by a value outside the cases above; it also gives the function a result on
    // every path.
    return "?";
}

} // namespace

// Runs one table of texts through RegisterEntry::read. Size alone never makes a text NotANumber:
// digits beyond what 64 bits hold still give OutOfRange. Nor does length alone make it too large:
// a binary 1 with leading zeros past 16 digits is still 1. Cut to 16 bits, 70000 would pass as
// 4464, which is why the first rows insist on a refusal.
TEST(RegisterEntry, TakesWhatFitsRefusesTheRestAndNeverCutsTo16Bits)
{
    constexpr auto Dec = EntryFormat::Decimal;
    constexpr auto Hex = EntryFormat::Hexadecimal;
    constexpr auto Bin = EntryFormat::Binary;
    const Case cases[] = {
        // The values that once reached the device cut to their low 16 bits.
        {"70000", Dec, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"9999999", Dec, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"-1", Dec, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"0x1FFFF", Hex, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"10000000000000001", Bin, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"99999999999999999999999", Dec, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        {"FFFFFFFFFFFFFFFFFFFF", Hex, kUnsignedWord, Outcome::OutOfRange, 0, 0},
        // An emptied cell is no entry, whatever its format.
        {"", Dec, kUnsignedWord, Outcome::Empty, 0, 0},
        {"   ", Hex, kUnsignedWord, Outcome::Empty, 0, 0},
        {" ", Bin, kUnsignedWord, Outcome::Empty, 0, 0},
        // The ends of the ranges, and a signed register's two's complement.
        {"65535", Dec, kUnsignedWord, Outcome::Value, 65535, 0xFFFF},
        {"0", Dec, kUnsignedWord, Outcome::Value, 0, 0},
        {" 42 ", Dec, kUnsignedWord, Outcome::Value, 42, 42},
        {"+7", Dec, kUnsignedWord, Outcome::Value, 7, 7},
        {"-1", Dec, kSignedWord, Outcome::Value, -1, 0xFFFF},
        {"-32768", Dec, kSignedWord, Outcome::Value, -32768, 0x8000},
        {"-32769", Dec, kSignedWord, Outcome::OutOfRange, 0, 0},
        {"32768", Dec, kSignedWord, Outcome::OutOfRange, 0, 0},
        {"400", Dec, EntryRange{1, 399}, Outcome::OutOfRange, 0, 0},
        // Hexadecimal and binary as the grids show them.
        {"0x 01F4", Hex, kUnsignedWord, Outcome::Value, 500, 500},
        {"01f4", Hex, kUnsignedWord, Outcome::Value, 500, 500},
        {"0XFFFF", Hex, kUnsignedWord, Outcome::Value, 0xFFFF, 0xFFFF},
        {" 0000 0001 1111 0100", Bin, kUnsignedWord, Outcome::Value, 500, 500},
        {"00000000000000001", Bin, kUnsignedWord, Outcome::Value, 1, 1},
        // A fraction is no whole number, with either separator; it is never cut to its whole part.
        {"12.5", Dec, kUnsignedWord, Outcome::NotWhole, 0, 0},
        {"1,5", Dec, kUnsignedWord, Outcome::NotWhole, 0, 0},
        {"12,0", Dec, kUnsignedWord, Outcome::NotWhole, 0, 0},
        {".5", Dec, kUnsignedWord, Outcome::NotWhole, 0, 0},
        {"-0.5", Dec, kSignedWord, Outcome::NotWhole, 0, 0},
        {"99999999999999999999.5", Dec, kUnsignedWord, Outcome::NotWhole, 0, 0},
        // Texts of no number of the format.
        {"1.2.3", Dec, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"1.2,3", Dec, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {".", Dec, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"-,", Dec, kSignedWord, Outcome::NotANumber, 0, 0},
        {"-", Dec, kSignedWord, Outcome::NotANumber, 0, 0},
        {"1 2", Dec, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"abc", Dec, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"0x", Hex, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"12G4", Hex, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"-1", Hex, kUnsignedWord, Outcome::NotANumber, 0, 0},
        {"0102", Bin, kUnsignedWord, Outcome::NotANumber, 0, 0},
    };
    for (const Case& c : cases) {
        // The range goes into the read itself, so the entry already knows its outcome and no
        // separate range check follows.
        const RegisterEntry e = RegisterEntry::read(QString::fromUtf8(c.text), c.format, c.range);
        // The format is part of the trace because the same text occurs under more than one: "-1"
        // is out of range in an unsigned decimal field, yet no number at all in hexadecimal.
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" format " << static_cast<int>(c.format));
        EXPECT_STREQ(nameOf(e.outcome()), nameOf(c.outcome));
        // The number and the word are compared only for rows that expect a value; for the others
        // the zeros in the table say nothing about the entry.
        if (c.outcome == Outcome::Value) {
            EXPECT_EQ(e.value(), c.value);
            EXPECT_EQ(e.word(), c.word);
        }
        // Empty is neither a value nor a refusal. Code that tests refused() alone therefore lets
        // an emptied field through, and a form that needs the field has to ask for that case
        // separately.
        EXPECT_EQ(e.refused(), c.outcome == Outcome::NotANumber || c.outcome == Outcome::OutOfRange
                                   || c.outcome == Outcome::NotWhole);
    }
}

// The language is an argument of the message, not of the read, so one entry can be told in either:
// 7 gives German and 9 gives English.
TEST(RegisterEntry, TheMessageNamesTheFieldTheTextAndTheRangeInBothLanguages)
{
    const RegisterEntry far = RegisterEntry::read(QStringLiteral("70000"), EntryFormat::Decimal, kUnsignedWord);
    // A refusal is put together from the caption, the typed text in quotes, the bounds of the
    // range the entry was read with, and the closing sentence that nothing was written.
    EXPECT_EQ(far.refusal(QStringLiteral("R7"), 7),
              QStringLiteral("R7: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."));
    EXPECT_EQ(far.refusal(QStringLiteral("R7"), 9),
              QStringLiteral("R7: \"70000\" is not between 0 and 65535. Nothing was written."));

    // The blanks around the text are dropped before it is quoted: " x1 " appears as "x1" in both
    // messages.
    const RegisterEntry word = RegisterEntry::read(QStringLiteral(" x1 "), EntryFormat::Decimal, kSignedWord);
    EXPECT_EQ(word.refusal(QStringLiteral("Haltezeit"), 7),
              QStringLiteral("Haltezeit: \"x1\" ist keine Zahl; erwartet wird eine Zahl zwischen -32768 und 32767. "
                             "Es wurde nichts geschrieben."));
    EXPECT_EQ(word.refusal(QStringLiteral("Hold time"), 9),
              QStringLiteral("Hold time: \"x1\" is not a number; enter a number between -32768 and 32767. Nothing was written."));

    // What is taken, or is no entry, has nothing to say.
    EXPECT_TRUE(RegisterEntry::read(QStringLiteral("5"), EntryFormat::Decimal, kUnsignedWord).refusal(QStringLiteral("R1"), 7).isEmpty());
    EXPECT_TRUE(RegisterEntry::read(QString(), EntryFormat::Decimal, kUnsignedWord).refusal(QStringLiteral("R1"), 9).isEmpty());
}

TEST(RegisterEntry, AnEmptiedFieldThatAFormNeedsIsToldWithItsRange)
{
    // Blanks alone count as empty. The upper bound is far above 65535, so a range is not confined
    // to what one register holds.
    const RegisterEntry empty = RegisterEntry::read(QStringLiteral("  "), EntryFormat::Decimal, EntryRange{1, 2147483647});
    // refusal() returns an empty string for an empty entry, so this message has a method of its
    // own, which still names the range the entry was read with.
    EXPECT_EQ(empty.emptyRefusal(QStringLiteral("Timeout"), 7),
              QStringLiteral("Timeout: kein Wert eingegeben; erwartet wird eine Zahl zwischen 1 und 2147483647. "
                             "Es wurde nichts geschrieben."));
    EXPECT_EQ(empty.emptyRefusal(QStringLiteral("Timeout"), 9),
              QStringLiteral("Timeout: no value entered; enter a number between 1 and 2147483647. Nothing was written."));
    // Why an entry is not taken, whichever way it is not.
    EXPECT_EQ(empty.notTakenMessage(QStringLiteral("Timeout"), 9), empty.emptyRefusal(QStringLiteral("Timeout"), 9));
    // Zero is a number but lies below the least of 1, so this entry is refused rather than empty
    // and takes the other way through notTakenMessage().
    const RegisterEntry low = RegisterEntry::read(QStringLiteral("0"), EntryFormat::Decimal, EntryRange{1, 9});
    EXPECT_EQ(low.notTakenMessage(QStringLiteral("Timeout"), 9),
              QStringLiteral("Timeout: \"0\" is not between 1 and 9. Nothing was written."));
    // For a value that is taken the message is empty, so one call covers all three situations:
    // empty, refused and taken.
    EXPECT_TRUE(RegisterEntry::read(QStringLiteral("5"), EntryFormat::Decimal, EntryRange{1, 9})
                    .notTakenMessage(QStringLiteral("Timeout"), 9)
                    .isEmpty());
    // Only an empty entry has this to say.
    for (const char* text : {"5", "70000", "x"})
        EXPECT_TRUE(RegisterEntry::read(QString::fromLatin1(text), EntryFormat::Decimal, kUnsignedWord)
                        .emptyRefusal(QStringLiteral("R1"), 7)
                        .isEmpty())
            << text;
}

TEST(RegisterEntry, ANumberReadInAFormOfItsOwnIsCheckedAgainstTheRangeAsTyped)
{
    // Spans the signed and the unsigned reading of a word together, so -1 and 65535 are both
    // inside it although they share the bit pattern 0xFFFF.
    const EntryRange scriptWord{-32768, 65535};
    // The text and the number are handed over separately: 11170 in hexadecimal is 70000. The
    // number is what gets checked against the range, while the message quotes the text as typed.
    const RegisterEntry far = RegisterEntry::ofValue(QStringLiteral("11170"), 70000, scriptWord);
    EXPECT_TRUE(far.refused());
    // reason() stops before the closing sentence and has no full stop of its own, unlike
    // refusal().
    EXPECT_EQ(far.reason(QStringLiteral("Register 040"), 7),
              QStringLiteral("Register 040: \"11170\" liegt nicht zwischen -32768 und 65535"));
    const RegisterEntry negative = RegisterEntry::ofValue(QStringLiteral("-1"), -1, scriptWord);
    // An assertion that ends the test, because the word below means something only for an entry
    // that was taken.
    ASSERT_TRUE(negative.ok());
    EXPECT_EQ(negative.word(), 0xFFFF);
    EXPECT_TRUE(RegisterEntry::ofValue(QStringLiteral("-32769"), -32769, scriptWord).refused());
}

// These free functions serve fields that RegisterEntry does not read. The bounds arrive as
// finished text, so the caller chooses decimals and separator, and 6553,5 is shown exactly as
// given.
TEST(RegisterEntry, AFieldOfItsOwnFormIsRefusedInTheSameWords)
{
    // A decimal field whose range is shown in its unit, as the user types it.
    EXPECT_EQ(outOfRangeReason(QStringLiteral("Kalibrierintervall"), QStringLiteral(" 6553,6 "), QStringLiteral("0,0"),
                               QStringLiteral("6553,5"), 7),
              QStringLiteral("Kalibrierintervall: \"6553,6\" liegt nicht zwischen 0,0 und 6553,5"));
    EXPECT_EQ(outOfRangeReason(QStringLiteral("Gain:"), QStringLiteral("16.5"), QStringLiteral("0.0000"),
                               QStringLiteral("15.9998"), 9),
              QStringLiteral("Gain: \"16.5\" is not between 0.0000 and 15.9998"));
    // No range is passed here, so the sentence ends after saying that the text is no number,
    // without naming what to enter.
    EXPECT_EQ(notANumberReason(QStringLiteral("Nennlast"), QStringLiteral("70 kg"), 7),
              QStringLiteral("Nennlast: \"70 kg\" ist keine Zahl"));
    // The same words as an entry read here.
    const RegisterEntry far = RegisterEntry::read(QStringLiteral("70000"), EntryFormat::Decimal, kUnsignedWord);
    // Compares the two results with each other instead of with a fixed string, so the wording of
    // entries and of these free functions cannot drift apart unnoticed.
    EXPECT_EQ(far.reason(QStringLiteral("R7"), 9),
              outOfRangeReason(QStringLiteral("R7"), QStringLiteral("70000"), QStringLiteral("0"), QStringLiteral("65535"), 9));
}

TEST(RegisterEntry, ACaptionThatEndsInAColonIsFollowedByOneBlank)
{
    // Hides the Case at the top of the file within this test only; the rows here need a caption
    // and a language instead of a format and range.
    struct Case {
        const char* field;
        int language;
        const char* message;
    };
    const Case cases[] = {
        {"Value:", 9, "Value: \"abc\" is not a number; enter a number between 0 and 65535. Nothing was written."},
        {"Wert:", 7, "Wert: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"Gain: ", 9, "Gain: \"abc\" is not a number; enter a number between 0 and 65535. Nothing was written."},
        {"R35", 9, "R35: \"abc\" is not a number; enter a number between 0 and 65535. Nothing was written."},
    };
    // One entry serves all rows, as only the caption and the language vary.
    const RegisterEntry e = RegisterEntry::read(QStringLiteral("abc"), EntryFormat::Decimal, kUnsignedWord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A colon or a trailing blank in the caption is not doubled: "Gain: " and "Value:" both
        // lead to one colon and one blank, and "R35" is given its colon.
        EXPECT_EQ(e.refusal(QString::fromUtf8(c.field), c.language), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(captionedText(QStringLiteral("Value:"), QStringLiteral("x")), QStringLiteral("Value: x"));
    EXPECT_EQ(captionedText(QStringLiteral("Value"), QStringLiteral("x")), QStringLiteral("Value: x"));
    // Without a caption the text stands alone, with no leading colon or blank.
    EXPECT_EQ(captionedText(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

// Each way of refusing an entry says what was typed and what the field takes, in the field's own
// format and in either language: no number, out of range, no whole number within or outside the
// range, and an emptied field that a form needs.
TEST(RegisterEntry, ARefusalNamesTheRangeInTheFormatOfTheField)
{
    constexpr auto Dec = EntryFormat::Decimal;
    constexpr auto Hex = EntryFormat::Hexadecimal;
    constexpr auto Bin = EntryFormat::Binary;
    // Shows that the digits of a hexadecimal bound follow the range: 255 is written 0xFF, while
    // the bounds of a whole word take four digits.
    const EntryRange byte{0, 255};
    const struct {
        const char* text;
        EntryFormat format;
        EntryRange range;
        int language;
        // An empty string is expected for the empty entry. For fractions the wording depends on
        // the number as typed, not on its whole part: 255.5 is above 255 and is told both faults,
        // although cutting it would give 255. 255.0 equals the bound, so it is only not whole.
        // Likewise -32768.5 lies outside the signed range and -32767.5 inside.
        const char* reason;
    } cases[] = {
        {"10000", Hex, kUnsignedWord, 7, "HEX: \"10000\" liegt nicht zwischen 0x0000 und 0xFFFF"},
        {"10000", Hex, kUnsignedWord, 9, "HEX: \"10000\" is not between 0x0000 and 0xFFFF"},
        {"1FF", Hex, byte, 9, "HEX: \"1FF\" is not between 0x00 and 0xFF"},
        {"0xG1", Hex, kUnsignedWord, 7,
         "HEX: \"0xG1\" ist keine Zahl; erwartet wird eine Zahl zwischen 0x0000 und 0xFFFF"},
        {"1 0000 0000 0000 0000", Bin, kUnsignedWord, 9,
         "HEX: \"1 0000 0000 0000 0000\" is not between 0000 0000 0000 0000 and 1111 1111 1111 1111"},
        {"", Dec, byte, 9, ""},
        {"abc", Dec, byte, 9, "HEX: \"abc\" is not a number; enter a number between 0 and 255"},
        {"2.5", Dec, byte, 7, "HEX: \"2.5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255"},
        {"2,5", Dec, byte, 9, "HEX: \"2,5\" is not a whole number; enter a whole number between 0 and 255"},
        {"255.5", Dec, byte, 7, "HEX: \"255.5\" ist keine ganze Zahl und liegt nicht zwischen 0 und 255"},
        {"255.0", Dec, byte, 9, "HEX: \"255.0\" is not a whole number; enter a whole number between 0 and 255"},
        {"-0.5", Dec, byte, 9, "HEX: \"-0.5\" is not a whole number and not between 0 and 255"},
        {"10.5", Dec, EntryRange{1, 10}, 9, "HEX: \"10.5\" is not a whole number and not between 1 and 10"},
        {"0.5", Dec, EntryRange{1, 10}, 9, "HEX: \"0.5\" is not a whole number and not between 1 and 10"},
        {"-32768.5", Dec, kSignedWord, 9, "HEX: \"-32768.5\" is not a whole number and not between -32768 and 32767"},
        {"-32767.5", Dec, kSignedWord, 9,
         "HEX: \"-32767.5\" is not a whole number; enter a whole number between -32768 and 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RegisterEntry e = RegisterEntry::read(QString::fromUtf8(c.text), c.format, c.range);
        // The caption is the same for every row, decimal and binary ones included; the format of
        // the bounds comes from the entry, not from the caption.
        EXPECT_EQ(e.reason(QStringLiteral("HEX"), c.language), QString::fromUtf8(c.reason));
    }
    // An emptied field that a form cannot do without is told its range in the field's format too.
    EXPECT_EQ(RegisterEntry::read(QString(), Hex, kUnsignedWord).emptyRefusal(QStringLiteral("R1"), 9),
              QStringLiteral("R1: no value entered; enter a number between 0x0000 and 0xFFFF. Nothing was written."));
}

// The closing sentence follows a reason with one full stop, whether the reason brings its own or not.
TEST(RegisterEntry, TheClosingSentenceFollowsOneFullStop)
{
    // The rows cover a reason without a full stop, one ending in a stop after a bracket, and one
    // ending in a stop after a closing quotation mark. Only the first is given a stop before the
    // closing sentence.
    const struct {
        const char* reason;
        int language;
        const char* message;
    } cases[] = {
        {"R7: 70000 is out of range", 9, "R7: 70000 is out of range. Nothing was written."},
        {"The address mode in force is not known (table 120 was not read).", 9,
         "The address mode in force is not known (table 120 was not read). Nothing was written."},
        {"Wähle eine unter „Ethernet Status“.", 7, "Wähle eine unter „Ethernet Status“. Es wurde nichts geschrieben."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalText(QString::fromUtf8(c.reason), c.language), QString::fromUtf8(c.message)) << c.reason;
}
