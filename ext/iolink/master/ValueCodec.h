#pragma once
// The bytes of an IO-Link parameter and the value texts of its data items. A whole variable is
// byteLength bytes, most significant first; an item's bitOffset counts from the least significant
// bit of the last byte. A single item (read or written by its subindex) stands alone from byte 0.
#include <optional>
#include <utility>
#include <QByteArray>
#include <QLocale>

#include "ext/iolink/iodd/DeviceDescription.h"

namespace tvk::iolink {

// Whether the variable, or the item alone, is within what an ISDU carries (0 to 232 octets): only
// then is it encoded for a write.
bool fitsIsdu(const IOLINKVARIABLE& variable);
bool fitsIsdu(const IOLINKDATAITEM& item);

// A value is written back as it was read: an integer of any width (unsigned 64-bit ones up to
// 2^64 - 1), a float as a text that gives its bits again ("inf", "-inf", "nan" and "nan(0x...)" for
// the ones that are no number), a string in the encoding its datatype declares, or as the bytes the
// device gave when they are no text in it (see heldBytes). A value text that
// cannot be encoded faithfully is not encoded at all: unencodable() says why.

// Why the item's value cannot be sent as it stands: no value at all (an integer, float or octet
// item left empty), no number of its type and bits, a float text that is no single-precision
// number, an octet text that is no pairs of hexadecimal digits within its bytes, a string longer
// than its bytes in its encoding. Empty when it can be sent.
QString unencodable(const IOLINKDATAITEM& item);
// The text of a single-precision number as it is shown and read back (the same bits again).
QString floatText(uint32_t bits);
// The bits of a float value text: a decimal number (an exponent may follow) that rounds to a
// single-precision number, or one of the texts floatText gives. Nothing for any other text.
std::optional<uint32_t> floatBits(const QString& text);
// The bits of a float the user typed: what floatBits takes, with the decimal separator of the
// user's number settings (locale) or of the interface language (languageId) in place of the point.
std::optional<uint32_t> typedFloatBits(const QString& text, const QLocale& locale, int32_t languageId);
// The text a string item shows for bytes that are no text in its encoding: the bytes in
// hexadecimal after a note that says so ("(not UTF-8 text) 4D FC 6C").
QString heldBytesText(const IOLINKDATAITEM& item, const QByteArray& bytes);
// A text typed in that form: whether it begins with the item's note, and then the bytes that
// follow it when they are pairs of hexadecimal digits separated by blanks (nothing otherwise).
struct HeldBytesEntry {
    bool note = false;
    std::optional<QByteArray> bytes;
};
HeldBytesEntry readHeldBytesText(const IOLINKDATAITEM& item, const QString& text);
// The integer a value text stands for as a whole 64-bit pattern (a negative number as its two's
// complement), read as typed or not at all; nothing when it is no number or lies outside the
// item's type and bits.
std::optional<uint64_t> integerBits(const IOLINKDATAITEM& item, const QString& text);
// The range of an integer item's type and bits, as texts ("0", "255"; "-128", "127").
std::pair<QString, QString> integerRange(const IOLINKDATAITEM& item);

// Whether the item lies within the variable's byteLength bytes (and has no negative offset or
// length): only such an item is read from or written into the whole variable.
bool liesWithin(const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item);

// Sets the value of every item of the variable from its bytes (each of them then current); items
// that lie outside the bytes keep their value. The variable keeps its byteLength bytes as read (readBytes; what the reply
// lacks is zero).
void decodeVariable(IOLINKVARIABLE& variable, const QByteArray& bytes);
// The variable's byteLength bytes with every item's value in place (items sharing bytes are or'ed)
// over the bytes last read, so that the bits no item covers go back as read (zeros when it was
// never read); empty for a variable beyond what an ISDU carries, or with an item in it that is
// unencodable().
QByteArray encodeVariable(const IOLINKVARIABLE& variable);
// One item alone: decoded from the start of the bytes (never past them, whatever its length),
// encoded as ceil(bitLength / 8) bytes (empty for an item beyond what an ISDU carries, or one that
// is unencodable()).
void decodeItem(IOLINKDATAITEM& item, const QByteArray& bytes);
QByteArray encodeItem(const IOLINKDATAITEM& item);

} // namespace tvk::iolink
