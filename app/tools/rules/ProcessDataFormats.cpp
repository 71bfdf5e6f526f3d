#include "app/tools/rules/ProcessDataFormats.h"

#include "app/core/AppStrings.h"
#include "app/tools/rules/RegisterTableRules.h"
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
    const int32_t v = value & 0xFFFF;
    switch (format) {
    case Hexadecimal:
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

bool ProcessDataFormats::failsTest(int format, const QString& text)
{
    switch (format) {
    case Hexadecimal:
    case HexPlain:
        return !ModDataConvert::fIsHex(text);
    case Integer16:
        return !ModDataConvert::fIsDecSigned(text);
    case Unsigned16:
        return !ModDataConvert::fIsDec(text);
    case Binary:
        return !ModDataConvert::fIsBin(text);
    default:
        return false;
    }
}

std::optional<uint16_t> ProcessDataFormats::parse(int format, const QString& text)
{
    bool ok = false;
    switch (format) {
    case Hexadecimal:
    case HexPlain:
        return RegisterTableRules::parseCell(RegisterTableRules::Hex, text);
    case Integer16: {
        if (!ModDataConvert::fIsDecSigned(text))
            return std::nullopt;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < -32768 || value > 32767)
            return std::nullopt;
        return static_cast<uint16_t>(value & 0xFFFF);
    }
    case Unsigned16: {
        if (!ModDataConvert::fIsDec(text))
            return std::nullopt;
        const qlonglong value = text.trimmed().toLongLong(&ok);
        if (!ok || value > 0x7FFFFFFF)
            return std::nullopt;
        return static_cast<uint16_t>(value & 0xFFFF);
    }
    case Binary:
        return RegisterTableRules::parseCell(RegisterTableRules::Bits, text);
    default:
        return std::nullopt;
    }
}

} // namespace tvk::tools
