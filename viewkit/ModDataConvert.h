#pragma once
// Tests and conversions of the texts in which register values are shown and entered: hexadecimal
// with or without "0x", decimal, signed decimal and bit strings. Arguments are values as the
// grids and fields hold them (a text or a number); a conversion that fails gives an empty value
// (QVariant()). Texts are trimmed of blanks only.
#include <cstdint>
#include <QString>
#include <QVariant>

namespace tvk::ModDataConvert {

// Trim, capitals; when "0X" occurs anywhere the text's first two characters are dropped and the
// rest is trimmed again; true when every remaining character is a hex digit or a blank.
bool fIsHex(const QVariant& value);
// Trim; true when every character is "0" to "9".
bool fIsDec(const QVariant& value);
// Trim; as fIsDec, where the first character may also be "-".
bool fIsDecSigned(const QVariant& value);
// Trim; true when every character is "0", "1" or a blank.
bool fIsBin(const QVariant& value);

// The text (prefix cut as in fIsHex) read as hexadecimal into a signed 32-bit number (int);
// reading stops at the first character that is not a hex digit (a blank too), no digit gives 0. More than
// 32 bits give an empty value.
QVariant fHexToVal(const QVariant& value);
// The bits read from the last character to the first (blanks skipped, "0"/"1" of rising weight,
// any other character ends the reading) as a number (qlonglong); empty when no bit was read or
// the bits exceed 32.
QVariant fBinToVal(const QVariant& value);
// The 16 lowest bits, the most significant first, in four groups of four, each preceded by a
// blank (" 0001 0010 0011 0100"); empty for a value that is not a whole number.
QVariant fValToBin(const QVariant& value);
// The 16 lowest bits, the most significant first, as 16 characters "0"/"1" without blanks.
QVariant fValToBinNoBlank(const QVariant& value);
// "0x" + (value AND -256) / 256 + (value AND 255) in capital hex digits, each part at least two
// digits ("0x000B", "0x12345"); empty for a value that is not a whole number.
QVariant fValToHexWord(const QVariant& value);
// The value unchanged.
QVariant fValToDec(const QVariant& value);
// -32768..32767 unchanged, 32768..65535 as value - 65536 (a 16-bit short); empty otherwise.
QVariant fValToInt16(const QVariant& value);
// Trim, capitals; true when the text begins with "0X" and every further character is a hex digit.
bool fIsHex0x(const QVariant& value);
// Trim, capitals, prefix cut as in fIsHex; the rest read as an unsigned hexadecimal number of up
// to eight digits into a 32-bit integer ("0xFFFFFFFF" gives -1). 0 when the rest is not such a
// number; callers test the text with fIsHex0x first.
int32_t fHex0xToLong(const QVariant& value);
// Capital hex digits of the 32-bit value, brought to exactly four (leading zeros, or the last four).
QString fValToHex4(int32_t value);

} // namespace tvk::ModDataConvert
