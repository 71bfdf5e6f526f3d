#include "views/term/serialcomm/UltimaRules.h"

#include "viewkit/ModDataConvert.h"

namespace tvk::term::ultima {

namespace {

struct Range {
    int first;
    int last;
    const char* text;
};

const Range kZones[] = {
    {0, 99, "Identification"},      {100, 449, "Statistics"},       {450, 499, "Monitoring"},
    {500, 599, "undefined"},        {600, 649, "Configuration"},    {650, 699, "Setting"},
    {700, 714, "Command"},          {715, 999, "undefined"},        {1000, 1099, "HMI Monitoring"},
    {1100, 1199, "HMI Command"},    {1200, 19999, "undefined"},
};

const Range kDescriptions[] = {
    {50, 83, "Significant"},
    {100, 121, "total"},
    {150, 157, "fault n (actual)"},
    {180, 187, "fault n-1"},
    {210, 217, "fault n-2"},
    {240, 247, "fault n-3"},
    {270, 277, "fault n-4"},
    {450, 473, "fault, status, warning, measurement"},
    {490, 499, "K7 monitoring"},
    {650, 652, "MOP settings"},
    {680, 690, "K7 settings"},
    {700, 703, "K7 command"},
    {704, 705, "MOP command"},
};

} // namespace

QString zoneOf(int address)
{
    if (address >= 20000)
        return QStringLiteral("only in super user mode");
    for (const Range& r : kZones) {
        if (address >= r.first && address <= r.last)
            return QLatin1String(r.text);
    }
    return QStringLiteral("-");
}

QString descriptionOf(int address)
{
    for (const Range& r : kDescriptions) {
        if (address >= r.first && address <= r.last)
            return QLatin1String(r.text);
    }
    return QStringLiteral("-");
}

QString hexText(int32_t value)
{
    return ModDataConvert::fValToHexWord(value).toString();
}

QString binText(int32_t value)
{
    return ModDataConvert::fValToBin(value).toString();
}

QString addressText(int address)
{
    return QStringLiteral("%1 [%2]").arg(address).arg(hexText(address));
}

std::optional<int32_t> parseEntry(Column column, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    uint32_t value = 0;
    switch (column) {
    case Column::Hex: {
        if (!ModDataConvert::fIsHex(text))
            return std::nullopt;
        QString digits = text.trimmed().toUpper();
        if (digits.startsWith(QLatin1String("0X")))
            digits = digits.mid(2);
        for (QChar c : digits) {
            if (c != u' ')
                value = (value << 4) | static_cast<uint32_t>(QString(c).toUInt(nullptr, 16));
        }
        break;
    }
    case Column::Unsigned: {
        const QString digits = text.trimmed();
        if (digits.isEmpty() || !ModDataConvert::fIsDec(digits))
            return std::nullopt;
        for (QChar c : digits)
            value = (value * 10 + static_cast<uint32_t>(c.unicode() - u'0')) & 0xFFFF;
        break;
    }
    case Column::Binary: {
        if (!ModDataConvert::fIsBin(text))
            return std::nullopt;
        const QString bits = text.trimmed();
        int bit = 0;
        for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
            if (*it == u' ')
                continue;
            if (*it == u'1' && bit < 16)
                value |= 1u << bit;
            ++bit;
        }
        break;
    }
    }
    return static_cast<int32_t>(value & 0xFFFF);
}

} // namespace tvk::term::ultima
