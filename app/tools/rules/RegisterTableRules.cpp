/*
 * Turns register values into the texts of the table's value columns and reads edited cells back.
 * The text functions cut a value to its low 16 bits first, the span readCell takes back, so a
 * shown word reads back as the same word.
 */
#include "app/tools/rules/RegisterTableRules.h"

#include <algorithm>

#include "viewkit/ModDataConvert.h"

namespace tvk::tools {

std::optional<RegisterEntry> RegisterTableRules::readCell(int column, const QString& text)
{
    switch (column) {
    case Hex: return RegisterEntry::read(text, EntryFormat::Hexadecimal, kUnsignedWord);
    case Unsigned: return RegisterEntry::read(text, EntryFormat::Decimal, kUnsignedWord);
    case Bits: return RegisterEntry::read(text, EntryFormat::Binary, kUnsignedWord);
    default: return std::nullopt;
    }
}

QString RegisterTableRules::cellName(int row, int column)
{
    const char* heading = column == Hex ? "HEX" : column == Unsigned ? "UINT" : "BIN";
    return QStringLiteral("R%1 (%2)").arg(row).arg(QLatin1String(heading));
}

QString RegisterTableRules::hexText(int32_t value)
{
    // The mask drops the sign extension of a negative value: -1 becomes 0xFFFF, not eight digits.
    return ModDataConvert::fValToHexWord(value & 0xFFFF).toString();
}

QString RegisterTableRules::unsignedText(int32_t value)
{
    return QString::number(value & 0xFFFF);
}

QString RegisterTableRules::bitsText(int32_t value)
{
    return ModDataConvert::fValToBin(value & 0xFFFF).toString();
}

QString RegisterTableRules::offsetText(int reg)
{
    // Offsets up to 999 get equal width: 5 gives "005".
    return QStringLiteral("%1").arg(reg, 3, 10, QLatin1Char('0'));
}

int RegisterTableRules::limitRows(int32_t length)
{
    // A negative length gives 0 rows, 300 gives 256.
    return std::clamp<int32_t>(length, 0, kMaxRows);
}

} // namespace tvk::tools
