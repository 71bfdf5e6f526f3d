#pragma once
// The value rules of a process variable by its type code: the value as text, a text as value
// bytes, the value as a number and the range of the type. Values are little-endian bytes.
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace tvk::mapping {

enum ValueMode : int { kDecimal = 1, kHex = 2, kBoth = 3, kHexBytes = 4 };

// The value text; empty without value bytes or for an unknown mode. bitInByte picks the bit of a
// BIT value.
QString formatValue(int type, const QByteArray& bytes, int bitInByte, int mode);
double valueAsNumber(int type, const QByteArray& bytes, int bitInByte);

struct ParseResult {
    bool ok = false;
    QString message;   // shown to the user when the type cannot be converted
};
// Converts the text into size value bytes (zeroed first).
ParseResult parseValue(int type, const QString& text, int mode, QByteArray& destination, int size);

double valueMinimum(int type);
double valueMaximum(int type);
bool hasNumericRange(int type);

} // namespace tvk::mapping
