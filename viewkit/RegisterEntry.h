#pragma once
// What a user types for a register. The text is read in the format of its field and checked
// against the field's range as typed, before anything is cut or rounded: it is taken whole, or it
// is refused with a message that names the field, the text and the range (in the field's format),
// and nothing is written. An emptied field is no entry at all: the caller puts back what the field
// showed and writes nothing. A field hands its text over as it stands: no keystroke is dropped
// before it comes here, so that what is refused is what the user sees.
//
// Every path from a typed text to a register write goes through here, so that a value beyond 16
// bits can never be cut to its low bits and written, and an empty cell never becomes 0.
#include <cstdint>
#include <QString>

namespace tvk {

enum class EntryFormat {
    Decimal,      // an optional sign and decimal digits ("-1", "70000"); a fraction ("2.5", "12,5") is no whole number
    Hexadecimal,  // hex digits with an optional "0x" in front; blanks between them are skipped ("0x 01F4")
    Binary,       // the digits 0 and 1; blanks between them are skipped (" 0000 0001 1111 0100")
};

struct EntryRange {
    int64_t min;
    int64_t max;
    bool contains(int64_t v) const { return v >= min && v <= max; }
};

// The ranges of a register word: unsigned 0..65535, signed -32768..32767 (written as its two's
// complement).
inline constexpr EntryRange kUnsignedWord{0, 65535};
inline constexpr EntryRange kSignedWord{-32768, 32767};

class RegisterEntry {
public:
    enum class Outcome {
        Value,       // a number of the format within the range
        Empty,       // nothing but blanks: put back what the field showed, write nothing
        NotANumber,  // not a number of the field's format
        OutOfRange,  // a number of the format outside the range
        NotWhole,    // a decimal number with a fraction (after "." or ","), within the range or not
    };

    // Reads text in the format and checks it against the range. A number too long for 64 bits is
    // out of range, not "no number".
    static RegisterEntry read(const QString& text, EntryFormat format, EntryRange range);
    // A number that the caller read from text in a form of its own (a script file's), checked
    // against the range as read() checks it; the message shows the text.
    // The format is the one the caller read the text in; the message gives the range in it.
    static RegisterEntry ofValue(const QString& text, int64_t value, EntryRange range,
                                 EntryFormat format = EntryFormat::Decimal);

    Outcome outcome() const { return m_outcome; }
    bool ok() const { return m_outcome == Outcome::Value; }
    bool empty() const { return m_outcome == Outcome::Empty; }
    // A refused entry: not a number, out of range or not whole (an empty entry is not refused: it is
    // no entry).
    bool refused() const
    {
        return m_outcome == Outcome::NotANumber || m_outcome == Outcome::OutOfRange || m_outcome == Outcome::NotWhole;
    }
    // A fraction that lies outside the range as well ("255.5" for 0..255).
    bool beyondRange() const { return m_beyond; }

    // The number as typed (Value only).
    int64_t value() const { return m_value; }
    // The register word of the value: a negative value as its 16-bit two's complement (-1: 0xFFFF).
    uint16_t word() const { return static_cast<uint16_t>(m_value & 0xFFFF); }

    const QString& text() const { return m_text; }
    EntryRange range() const { return m_range; }
    EntryFormat format() const { return m_format; }
    // A limit of the range as the field shows its numbers: decimal, "0x00FF" in a hexadecimal field
    // (as many digits as the maximum needs, whole bytes), groups of four bits in a binary one.
    QString limitText(int64_t limit) const { return formatLimit(limit, m_format, m_range); }
    static QString formatLimit(int64_t limit, EntryFormat format, EntryRange range);

    // Why the entry is refused, for a message, in the language (7 German, 9 English), without the
    // closing sentence; the range in the field's format:
    //   `<field>: "<text>" ist keine Zahl; erwartet wird eine Zahl zwischen <min> und <max>`
    //   `<field>: "<text>" liegt nicht zwischen <min> und <max>`
    //   `<field>: "<text>" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen <min> und <max>`
    //   `<field>: "<text>" ist keine ganze Zahl und liegt nicht zwischen <min> und <max>`
    // Empty for an entry that is not refused.
    QString reason(const QString& field, int32_t languageId) const;
    // The whole message of a refused entry: the reason and "Es wurde nichts geschrieben." (English:
    // "Nothing was written.").
    QString refusal(const QString& field, int32_t languageId) const;
    // For a field that a form cannot write without (its Apply writes every field): the message of
    // an emptied one, `<field>: kein Wert eingegeben; erwartet wird eine Zahl zwischen <min> und
    // <max>. Es wurde nichts geschrieben.` (English: "<field>: no value entered; enter a number
    // between <min> and <max>. Nothing was written."). Empty for an entry that is not empty.
    QString emptyRefusal(const QString& field, int32_t languageId) const;
    // For such a field: why the entry is not taken, emptyRefusal() or refusal(); empty for a value.
    QString notTakenMessage(const QString& field, int32_t languageId) const
    {
        return empty() ? emptyRefusal(field, languageId) : refusal(field, languageId);
    }

private:
    static void readFraction(RegisterEntry& e, const QString& whole, const QString& fraction, bool negative,
                             EntryRange range);

    Outcome m_outcome = Outcome::Empty;
    int64_t m_value = 0;
    bool m_beyond = false;
    QString m_text;
    EntryRange m_range{0, 0};
    EntryFormat m_format = EntryFormat::Decimal;
};

// The reasons of a refused entry for a field that reads its number in a form of its own (a decimal
// in the user's notation, a range shown in the field's unit): worded as reason() words them.
// `<field>: "<text>" ist keine Zahl` (without a range), and with the range the field takes,
// `<field>: "<text>" ist keine Zahl; erwartet wird eine Zahl zwischen <min> und <max>` (for a field
// without a most, an empty max: `... eine Zahl ab <min>`).
QString notANumberReason(const QString& field, const QString& text, int32_t languageId);
QString notANumberReason(const QString& field, const QString& text, const QString& min, const QString& max,
                         int32_t languageId);
// An emptied field that a form cannot do without: `<field>: kein Wert eingegeben; erwartet wird eine
// Zahl zwischen <min> und <max>` (for a field without a most, an empty max: `... eine Zahl ab <min>`).
QString emptyReason(const QString& field, const QString& min, const QString& max, int32_t languageId);
// An emptied field whose value stays (it shows it again and it is taken): `<field>: kein Wert
// eingegeben; es bleibt <value>` (English `<field>: nothing typed; <value> stays`).
QString keptValueText(const QString& field, const QString& value, int32_t languageId);
// `<field>: "<text>" liegt nicht zwischen <min> und <max>`.
QString outOfRangeReason(const QString& field, const QString& text, const QString& min, const QString& max,
                         int32_t languageId);
// A fraction typed into a field that takes whole numbers only: `<field>: "<text>" ist keine ganze
// Zahl; erwartet wird eine ganze Zahl zwischen <min> und <max>`, or, for a fraction outside the
// range, `<field>: "<text>" ist keine ganze Zahl und liegt nicht zwischen <min> und <max>`.
QString notWholeReason(const QString& field, const QString& text, const QString& min, const QString& max,
                       bool beyondRange, int32_t languageId);

// A number the field's register cannot hold because it lies between two of its steps (it is never
// rounded without a word): `<field>: "<text>" liegt zwischen zwei Schritten des Feldes: <low> oder
// <high>` (English `... lies between two steps of the field: <low> or <high>`).
QString betweenStepsReason(const QString& field, const QString& text, const QString& low, const QString& high,
                           int32_t languageId);

// For such a field: a number below the least of a field without a most, `<field>: "<text>" ist
// kleiner als <min>`.
QString belowMinimumReason(const QString& field, const QString& text, const QString& min, int32_t languageId);

// A pair of fields of which the first may not lie beyond the second (a start and its end, a first
// and a last register, a lower and an upper bound), each taken on its own: `<first>: "<text>"
// liegt hinter <second> ("<text>")`. The message names both fields and what each holds, so that
// the user sees which of the two to change; neither field is changed to fit the other.
QString orderReason(const QString& firstField, const QString& firstText, const QString& secondField,
                    const QString& secondText, int32_t languageId);

// A field's caption followed by a text about it: "R7: text", or "Value: text" for a caption that
// ends in a colon of its own ("Value:"); the text alone when there is no caption.
QString captionedText(const QString& caption, const QString& text);

// The closing sentence of every refused entry: "Es wurde nichts geschrieben." / "Nothing was written."
QString nothingWrittenText(int32_t languageId);
// A refusal's whole message: the reason, ". " and that closing sentence.
QString refusalText(const QString& reason, int32_t languageId);

} // namespace tvk
