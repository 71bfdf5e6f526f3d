#include "app/tools/rules/RegisterTableRules.h"

#include <algorithm>

#include "viewkit/ModDataConvert.h"

namespace tvk::tools {

std::optional<uint16_t> RegisterTableRules::parseCell(int column, const QString& text)
{
    switch (column) {
    case Hex: {
        if (!ModDataConvert::fIsHex(text))
            return std::nullopt;
        // The cell accepts blanks between the digits ("0x00 0B"); the hex reader stops at the first
        // blank, so they go before it reads, and every digit typed counts.
        QString digits = text;
        digits.remove(QLatin1Char(' '));
        const QVariant v = ModDataConvert::fHexToVal(digits);
        if (!v.isValid())
            return std::nullopt;
        return static_cast<uint16_t>(v.toLongLong() & 0xFFFF);
    }
    case Unsigned: {
        if (!ModDataConvert::fIsDec(text))
            return std::nullopt;
        bool ok = false;
        const qulonglong v = text.trimmed().toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        return static_cast<uint16_t>(v & 0xFFFF);
    }
    case Bits: {
        if (!ModDataConvert::fIsBin(text))
            return std::nullopt;
        const QVariant v = ModDataConvert::fBinToVal(text);
        return static_cast<uint16_t>(v.isValid() ? v.toLongLong() & 0xFFFF : 0);
    }
    default:
        return std::nullopt;
    }
}

QString RegisterTableRules::hexText(int32_t value)
{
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
    return QStringLiteral("%1").arg(reg, 3, 10, QLatin1Char('0'));
}

int RegisterTableRules::limitRows(int32_t length)
{
    return std::clamp<int32_t>(length, 0, kMaxRows);
}

} // namespace tvk::tools
