/*
 * Turns a device address or a register value into the texts of a grid row, and an entered text
 * back into a value. Zone and description come from a linear search through two constant tables.
 * An entry takes one path: readEntry picks the number format from the column, and parseEntry
 * narrows the result to a value or nothing.
 */
#include "views/term/serialcomm/UltimaRules.h"

#include "viewkit/ModDataConvert.h"

namespace tvk::term::ultima {

namespace {

// Both ends belong to the range: 99 is still "Identification", 100 is already "Statistics".
struct Range {
    int first;
    int last;
    const char* text;
};

// The ranges join without a gap from 0 to 19999, so an address in between always finds its zone; a
// changed limit must be moved in the neighbouring row too.
const Range kZones[] = {
    {0, 99, "Identification"},      {100, 449, "Statistics"},       {450, 499, "Monitoring"},
    {500, 599, "undefined"},        {600, 649, "Configuration"},    {650, 699, "Setting"},
    {700, 714, "Command"},          {715, 999, "undefined"},        {1000, 1099, "HMI Monitoring"},
    {1100, 1199, "HMI Command"},    {1200, 19999, "undefined"},
};

// Unlike the zones, these ranges leave gaps: address 460 finds a text, address 480 falls between
// 473 and 490 and gets "-".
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
    // Only a negative address gets here.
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

RegisterEntry readEntry(Column column, const QString& text)
{
    const EntryFormat format = column == Column::Hex ? EntryFormat::Hexadecimal
        : column == Column::Unsigned                 ? EntryFormat::Decimal
                                                     : EntryFormat::Binary;
    return RegisterEntry::read(text, format, kUnsignedWord);
}

std::optional<int32_t> parseEntry(Column column, const QString& text)
{
    const RegisterEntry e = readEntry(column, text);
    if (!e.ok())
        return std::nullopt;
    return static_cast<int32_t>(e.value());
}

} // namespace tvk::term::ultima
