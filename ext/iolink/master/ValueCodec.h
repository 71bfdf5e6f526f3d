#pragma once
// The bytes of an IO-Link parameter and the value texts of its data items. A whole variable is
// byteLength bytes, most significant first; an item's bitOffset counts from the least significant
// bit of the last byte. A single item (read or written by its subindex) stands alone from byte 0.
#include <QByteArray>

#include "ext/iolink/iodd/DeviceDescription.h"

namespace tvk::iolink {

// Whether the variable, or the item alone, is within what an ISDU carries (0 to 232 octets): only
// then is it encoded for a write.
bool fitsIsdu(const IOLINKVARIABLE& variable);
bool fitsIsdu(const IOLINKDATAITEM& item);

// Sets the value of every item of the variable from its bytes; items that lie outside the bytes
// keep their value.
void decodeVariable(IOLINKVARIABLE& variable, const QByteArray& bytes);
// The variable's byteLength bytes with every item's value in place (items sharing bytes are or'ed);
// empty for a variable beyond what an ISDU carries.
QByteArray encodeVariable(const IOLINKVARIABLE& variable);
// One item alone: decoded from the start of the bytes (never past them, whatever its length),
// encoded as ceil(bitLength / 8) bytes (empty for an item beyond what an ISDU carries).
void decodeItem(IOLINKDATAITEM& item, const QByteArray& bytes);
QByteArray encodeItem(const IOLINKDATAITEM& item);

} // namespace tvk::iolink
