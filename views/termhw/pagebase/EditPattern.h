#pragma once
// The edit pattern of the register pages: an edit field with its spin button and its register
// cell. The spin value is the master: a typed text becomes a spin value (entry scale, rounded),
// the spin value becomes the cell (storage factor, rounded), and the field shows the cell (display
// scale, format and unit). A text that is no plain number, or a number that lies outside the
// spin's limits as typed (before anything is rounded), is refused: spin and cell stay as they were
// and the field shows the cell again. A number inside is rounded once.
//
// A cell read from the device keeps the register's exact value until the user changes the field,
// so an Apply without a change writes back what was read, whatever the scales round.
#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>

namespace tvk::termhw {

// To the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
int64_t roundHalfEven(double value);

// A number at the decimals a field shows (a half to the even neighbour); -1 decimals: as it is.
// Limits are compared with what was typed at these decimals, so the limit a field or a message
// shows is itself taken.
double atDecimals(double value, int decimals);

// A plain number in the interface language's notation (languageId 7: the decimal comma, any other:
// the point), whatever the machine's number settings; languageId 0: in the locale given. Blanks
// around it allowed. Nothing for an empty text, a text with a unit or group separators (the other
// language's separator among them), or any other text.
std::optional<double> plainNumber(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);

struct FieldScale {
    double storage = 1;          // cell = spin value x storage, rounded
    double display = 1;          // the number shown = cell x display
    int decimals = -1;           // digits after the separator; -1: the cell as plain decimal text
    QString unit;                // appended to the number as it stands (" ms", " A")
    double entry = 1;            // spin value = typed number x entry, rounded
    int entryQuantum = 0;        // > 0: the typed number is lowered to a multiple of it (5: 12 -> 10)
    bool zeroBecomesOne = false; // a typed number whose integer part is 0 counts as 1
};

struct FieldSpec {
    int reg = 0;                 // the register (and cell) of the field
    FieldScale scale;
    int min = 0;                 // the spin's limits
    int max = 65535;
    int increment = 1;
    int initial = 0;             // the spin's value before anything is read
    bool isSigned = false;       // a register value above 32767 is held as value - 65536
};

class EditField {
public:
    explicit EditField(const FieldSpec& spec = {});

    // NotWhole: a fraction typed into a field whose register holds the number typed (no scale).
    // BetweenSteps: a number with more digits than the field keeps (8,55 in a field of tenths): it
    // is refused naming the two steps beside it, never rounded without a word.
    enum class Entry { Taken, Unchanged, NotANumber, OutOfLimits, NotWhole, BetweenSteps };

    const FieldSpec& spec() const { return m_spec; }
    int spin() const { return m_spin; }
    int32_t cell() const { return m_cell; }
    int min() const { return m_spec.min; }
    int max() const { return m_spec.max; }
    void setLimits(int min, int max);
    void setSigned(bool isSigned) { m_spec.isSigned = isSigned; }

    // A register value read from the device (its low 16 bits, signed where the field is): the cell
    // keeps it exactly; the spin takes the matching value when that lies within its limits.
    void load(int32_t registerValue);
    // The spin set to a value (arrows, or an accepted entry); refused outside the limits.
    bool setSpin(int value);
    // A typed text, as the field loses the focus. The shown text itself changes nothing. The
    // number is checked against the limits as the user typed it, in the field's unit and with
    // the decimals the field shows (so the maximum as shown is taken), and then rounded once to
    // the field's resolution; a field whose register holds the number typed refuses a fraction.
    // languageId: the interface language, in whose notation the number is read (plainNumber).
    Entry enter(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);
    // Whether the register holds the number as typed (no scale, no rule of its own): such a field
    // takes whole numbers only.
    bool wholeUnits() const;
    // The limits as the user types them: the spin's limits in the field's unit, at the decimals the
    // field takes a typed number at (those it shows, or more where it takes finer steps: thousandths
    // of a volt in a field that shows hundredths), each the nearest such number that is itself
    // taken (never one rounded outward beyond the spin's limit).
    double typedMin() const;
    double typedMax() const;
    QString limitText(double typedLimit, const QLocale& locale) const;
    // Why an entry was refused, for a message, the limits as the field shows them: `<field>:
    // "<text>" ist keine Zahl; erwartet wird eine Zahl zwischen <min> und <max>`, `<field>:
    // "<text>" liegt nicht zwischen <min> und <max>` or `<field>: "<text>" ist keine ganze Zahl…`;
    // empty for an entry that was not refused.
    QString reason(Entry result, const QString& field, const QString& text, int32_t languageId,
                   const QLocale& locale = QLocale()) const;

    // The text of the cell by the display scale, format and unit.
    QString text(const QLocale& locale) const;
    // The 16 bits a write sends.
    uint16_t word() const { return static_cast<uint16_t>(m_cell & 0xFFFF); }

    // The parts of the pattern on their own.
    static QString displayText(const FieldScale& scale, int32_t cell, const QLocale& locale);
    static std::optional<int64_t> entryToSpin(const FieldScale& scale, const QString& text,
                                              const QLocale& locale = QLocale());
    // The typed number through the entry scale, not yet rounded; nothing for a text that is no
    // plain number or lies beyond 32 bits.
    static std::optional<double> entryValue(const FieldScale& scale, const QString& text,
                                            const QLocale& locale = QLocale(), int32_t languageId = 0);
    static int32_t spinToCell(const FieldScale& scale, int spin);
    static int64_t spinOfCell(const FieldScale& scale, int32_t cell);
    static int32_t fromRegister(uint16_t word, bool isSigned)
    {
        return isSigned && word > 32767 ? int32_t(word) - 65536 : int32_t(word);
    }

private:
    FieldSpec m_spec;
    bool m_beyond = false;   // the last entry refused as no whole number lay outside the limits too
    double m_lowStep = 0;    // the numbers beside the last entry refused as between two steps
    double m_highStep = 0;
    int m_spin = 0;
    int32_t m_cell = 0;
};

} // namespace tvk::termhw
