#pragma once
// The rules by which the terminal views map register values to their controls and back, kept apart
// from the widgets: the register image, bits shown by check boxes, fields of several bits shown by a
// group of options, the numbers of the entry fields, and the texts built from identity registers.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <QLocale>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::term {

// Register n of the view's channel lives in cell n (its 16-bit value in the low half). Cell 64
// exists and is never used; a register window always lies within cells 0 to 63.
inline constexpr int kImageCells = 65;
using RegisterImage = std::array<int32_t, kImageCells>;

// A check box shows one bit: ticked when the bit is 1.
inline bool bitOf(int32_t cell, int bit) { return (cell >> bit) & 1; }
// A ticked box sets its bit with Or; an unticked one clears it with the 16-bit mask that has only
// this bit clear, which clears bits 16 to 31 of the cell as well.
inline int32_t withBit(int32_t cell, int bit, bool ticked)
{
    return ticked ? (cell | (int32_t(1) << bit)) : (cell & (0xFFFF & ~(int32_t(1) << bit)));
}

// A field of several bits shown by a group of options, option k standing for codes[k].
class CodeField {
public:
    // mask: the field's bits. keep: the bits of the cell that survive when a chosen code is put in
    // (the field's bits are never among them). fallback: the option shown for a code that has no option.
    CodeField(int32_t mask, std::vector<int32_t> codes, int fallback, int32_t keep);

    int32_t mask() const { return m_mask; }
    int optionCount() const { return static_cast<int>(m_codes.size()); }
    int32_t code(int option) const { return m_codes.at(static_cast<size_t>(option)); }

    // The option of the code the cell holds, if there is one.
    std::optional<int> optionOf(int32_t cell) const;
    // The option to show: optionOf, else the fallback.
    int shownOption(int32_t cell) const { return optionOf(cell).value_or(m_fallback); }

    // The cell to write. The code of the selected option goes in (no option selected: code 0),
    // unless the cell holds a code without option and the user chose no option: then the device's
    // code stays, so that an Apply without a change never rewrites it.
    int32_t apply(int32_t cell, int selected, bool userChose) const;

private:
    int32_t m_mask;
    std::vector<int32_t> m_codes;
    int m_fallback;
    int32_t m_keep;
};

// A number typed into an entry field, kept exactly as written: decimal digits with an optional
// sign and fraction, blanks around it. Nothing is rounded until the number becomes a register
// value, so that a range is checked against what was typed and a scaled entry is rounded once.
//
// The fraction follows the decimal separator of the interface language (languageId; the comma in
// German, the point otherwise), whatever the machine's number settings; the other language's
// separator is a group separator there and no part of a number ("1.250,2" and "1.5" are refused in
// German). Without a language (0) the locale's separator is taken, and "." as well.
class FieldNumber {
public:
    // Nothing when the text is empty, is no such number or its whole part is beyond 2^53.
    static std::optional<FieldNumber> parse(const QString& text, const QLocale& locale = QLocale(),
                                            int32_t languageId = 0);

    // The number as a double (exact for the whole part, the fraction as near as a double gets).
    double toDouble() const;
    bool negative() const { return m_negative; }
    // The size of the number without its fraction, and the digits of the fraction without
    // trailing zeros ("12.30": 12 and "3").
    int64_t whole() const { return m_whole; }
    const QString& fraction() const { return m_fraction; }
    // Whether the number has a fraction other than 0 ("12.5"; "12.0" has none).
    bool hasFraction() const { return !m_fraction.isEmpty(); }

    // -1, 0 or 1 as the number is below, equal to or above the bound.
    int compare(int64_t bound) const;
    bool within(int64_t min, int64_t max) const { return compare(min) >= 0 && compare(max) <= 0; }
    // The number divided by step (> 0), rounded to the nearest whole number, a half to the even one.
    int64_t dividedBy(int64_t step) const;
    int64_t rounded() const { return dividedBy(1); }
    // The two multiples of step (> 0) the number lies between, lower first; nothing when the number
    // is a multiple of step itself.
    std::optional<std::pair<int64_t, int64_t>> stepsBeside(int64_t step) const;

private:
    bool m_negative = false;
    int64_t m_whole = 0;    // the size of the number without its fraction
    QString m_fraction;     // the digits of the fraction, without trailing zeros
};

// The register value of an entry that the register holds in units of step: nothing when the entry
// as typed lies outside min..max; else the entry divided by step, rounded to the nearest whole
// number, a half to the even one ("1250.4" in steps of 500 gives 3, "749.6" gives 1).
std::optional<int64_t> scaledEntry(const FieldNumber& entry, int64_t min, int64_t max, int64_t step = 1);

// The number in an entry field rounded to the nearest whole number, a half to the even neighbour;
// nothing when the text is no number (FieldNumber::parse).
std::optional<int64_t> parseFieldNumber(const QString& text, const QLocale& locale = QLocale());
// value / divisor rounded to the nearest whole number, a half to the even neighbour (divisor > 0).
int64_t divideRounded(int64_t value, int64_t divisor);

// The number of channels a layout word R11 gives: its high byte.
inline int channelCountOf(int32_t r11) { return (r11 & 0xFF00) / 256; }
// "Version " + the character of the high byte + " " + the character of the low byte of R9:
// 0x3141 gives "Version 1 A".
QString firmwareCaption(int32_t r9);

// The identity texts of a terminal's Device node.
struct NodeText {
    QString text;
    QString error;   // why there is no text; empty when found
    bool ok() const { return error.isEmpty(); }
    // The text; throws std::runtime_error with the error when there is none.
    const QString& required() const;
};
// The device name: the element "NameCompID" + k, k = SelCompID + 1 rounded (NameCompID1 to 3).
NodeText deviceNameOf(const xml::Node& node);
// The description in a language: the element "Desc" + (1024 + languageId).
NodeText descriptionOf(const xml::Node& node, int32_t languageId);

} // namespace tvk::term
