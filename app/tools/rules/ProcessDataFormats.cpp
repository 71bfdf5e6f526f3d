/*
 * Shows a 16-bit process value in a chosen format and reads typed text back under the same format.
 * Both directions switch on the format number, so a new format needs a case in each.
 */
#include "app/tools/rules/ProcessDataFormats.h"

#include "app/core/AppStrings.h"
#include "viewkit/ModDataConvert.h"

namespace tvk::tools {

QStringList ProcessDataFormats::names()
{
    QStringList list;
    for (int id = 820; id <= 824; ++id)
        list << app::appString(id);
    return list;
}

QString ProcessDataFormats::format(int format, int32_t value)
{
    // Only the low word is shown; 0xFFFF reads 65535 unsigned and -1 as Integer16.
    const int32_t v = value & 0xFFFF;
    switch (format) {
    case Hexadecimal:
        // toUpper also raises the x of the prefix, so the replace puts it back: 0x1A2B ends as "0x
        // 1A2B".
        return QStringLiteral("0x %1%2")
            .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
            .toUpper()
            .replace(QLatin1String("0X "), QLatin1String("0x "));
    case HexPlain:
        return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
    case Integer16:
        return QString::number(static_cast<int16_t>(v));
    case Binary:
        return ModDataConvert::fValToBin(v).toString();
    default:
        return QString::number(v);
    }
}

std::optional<RegisterEntry> ProcessDataFormats::read(int format, const QString& text)
{
    switch (format) {
    case Hexadecimal:
    case HexPlain: return RegisterEntry::read(text, EntryFormat::Hexadecimal, kUnsignedWord);
    case Integer16: return RegisterEntry::read(text, EntryFormat::Decimal, kSignedWord);
    case Unsigned16: return RegisterEntry::read(text, EntryFormat::Decimal, kUnsignedWord);
    case Binary: return RegisterEntry::read(text, EntryFormat::Binary, kUnsignedWord);
    // An unknown format yields no entry here, although format still shows it as unsigned decimal.
    default: return std::nullopt;
    }
}

} // namespace tvk::tools
