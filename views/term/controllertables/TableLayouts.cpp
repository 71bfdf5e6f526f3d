/*
 * Translates between the 256-cell register image of one controller table and what the editor shows
 * or takes from its fields. The functions work from the layout handed to them, so one set of code
 * serves both tables, and an offset of -1 leaves a column out. Single entries are read through
 * cellAt and written through put, which both check the cell number. storeEntry leaves R0 alone, so
 * the count there is stale until recount has run.
 */
#include "views/term/controllertables/TableLayouts.h"

#include <algorithm>


namespace tvk::term::tables {

// Entry 40 ends at R240; cleaning still covers the whole image, the cells behind the last entry
// included.
const TableLayout kAccessList{.table = 3,
                              .entries = 40,
                              .stride = 6,
                              .netIdOffset = -1,
                              .addressOffset = 0,
                              .flagsOffset = 4,
                              .cleanCells = 256};

// Entry 10 ends at R100, but cleaning clears R0 to R110; cells from R111 on keep their values.
const TableLayout kRoutingTable{.table = 2,
                                .entries = 10,
                                .stride = 10,
                                .netIdOffset = 0,
                                .addressOffset = 3,
                                .flagsOffset = -1,
                                .cleanCells = 111};

namespace {

constexpr const char* kFlagTexts[4] = {"", "TCP/IP", "UDP/IP", "TCP/IP & UDP/IP"};

int32_t cellAt(const RegisterImage& image, int reg)
{
    return reg >= 0 && reg < static_cast<int>(image.size()) ? image[static_cast<size_t>(reg)] : 0;
}

void put(RegisterImage& image, int reg, int32_t value)
{
    if (reg >= 0 && reg < static_cast<int>(image.size()))
        image[static_cast<size_t>(reg)] = value;
}

} // namespace

int TableLayout::entriesWithin(int registers) const
{
    // R0 holds the count and belongs to no entry, so it is taken off before dividing. With a
    // stride of 6, 61 registers hold 10 entries, but 60 hold only 9, as the tenth would lack its
    // last register.
    if (registers <= 1 || stride <= 0)
        return 0;
    return std::min(entries, (registers - 1) / stride);
}

QString entryName(int entry)
{
    return QStringLiteral("PC ") + QString::number(entry);
}

int entryOfName(const QString& text, int entries)
{
    for (int n = 1; n <= entries; ++n) {
        if (text == entryName(n))
            return n;
    }
    return 0;
}

RegisterEntry byteEntry(const QString& text)
{
    return RegisterEntry::read(text, EntryFormat::Decimal, kByteRange);
}

int32_t packBytes(int low, int high)
{
    return (low & 0xFF) + 256 * (high & 0xFF);
}

QString bytesText(const RegisterImage& image, int firstRegister, int registers)
{
    QStringList parts;
    for (int r = firstRegister; r < firstRegister + registers; ++r) {
        const int32_t v = cellAt(image, r);
        // Bits above the low 16 are ignored, so a sign-extended value gives the same two bytes.
        parts << QString::number(v & 0xFF) << QString::number((v >> 8) & 0xFF);
    }
    return parts.join(u'.');
}

QString flagsText(int32_t flagsRegister)
{
    const int low = flagsRegister & 0xFF;
    // The range test also guards the array index: a low byte of 5 gives an empty text.
    return low >= kTcp && low <= kTcpUdp ? QString::fromLatin1(kFlagTexts[low]) : QString();
}

int flagsOfText(const QString& text)
{
    for (int f = kTcp; f <= kTcpUdp; ++f) {
        if (text == QLatin1String(kFlagTexts[f]))
            return f;
    }
    return kNoFlags;
}

QStringList rowTexts(const TableLayout& layout, const RegisterImage& image, int entry)
{
    const int first = layout.firstRegister(entry);
    QStringList row{entryName(entry), bytesText(image, first + layout.addressOffset, 2)};
    if (layout.flagsOffset >= 0)
        row << flagsText(cellAt(image, first + layout.flagsOffset));
    else if (layout.netIdOffset >= 0)
        row << bytesText(image, first + layout.netIdOffset, 3);
    return row;
}

void storeEntry(const TableLayout& layout, RegisterImage& image, int entry, const EntryFields& fields)
{
    // put alone would not stop a wrong number: entry 41 of the access list would start at R241,
    // still inside the image.
    if (entry < 1 || entry > layout.entries)
        return;
    const int first = layout.firstRegister(entry);
    if (layout.netIdOffset >= 0) {
        for (int i = 0; i < 3; ++i)
            put(image, first + layout.netIdOffset + i,
                packBytes(fields.netId[static_cast<size_t>(2 * i)], fields.netId[static_cast<size_t>(2 * i + 1)]));
    }
    put(image, first + layout.addressOffset, packBytes(fields.address[0], fields.address[1]));
    put(image, first + layout.addressOffset + 1, packBytes(fields.address[2], fields.address[3]));
    if (layout.flagsOffset >= 0)
        put(image, first + layout.flagsOffset, fields.flags);
}

int occupiedEntries(const TableLayout& layout, const RegisterImage& image)
{
    int count = 0;
    for (int n = 1; n <= layout.entries; ++n) {
        // This register holds octets 1 and 2 in the access list, but net id bytes 1 and 2 in the
        // routing table.
        if (cellAt(image, layout.firstRegister(n)) > 0)
            ++count;
    }
    return count;
}

void recount(const TableLayout& layout, RegisterImage& image)
{
    image[0] = occupiedEntries(layout, image);
}

void cleanAll(const TableLayout& layout, RegisterImage& image)
{
    // R0 is among the cleared cells, so the count is 0 without a recount.
    for (int c = 0; c < layout.cleanCells && c < static_cast<int>(image.size()); ++c)
        image[static_cast<size_t>(c)] = 0;
}

} // namespace tvk::term::tables
