// The layouts of the controller's routing table and access list: entry packing, row texts, the
// occupancy count in R0, the entry names and the conversion of the edit fields.
#include <gtest/gtest.h>

#include "views/term/controllertables/TableLayouts.h"

namespace tvk::test {

using namespace tvk::term::tables;

namespace {

// Builds an image in which each cell not listed is zero, so a case names just the registers that
// matter to it. Register numbers index the image directly and unchecked, so they must lie within
// it; if one is listed twice, the later value wins.
RegisterImage imageOf(std::initializer_list<std::pair<int, int32_t>> cells)
{
    RegisterImage image{};
    for (const auto& [reg, value] : cells)
        image[static_cast<size_t>(reg)] = value;
    return image;
}

// Every cell a value of its own, so that a register changed by mistake shows.
RegisterImage sentinelImage()
{
    RegisterImage image{};
    for (size_t c = 0; c < image.size(); ++c)
        image[c] = static_cast<int32_t>(0x4000 + c);
    return image;
}

QString row(const TableLayout& layout, const RegisterImage& image, int entry)
{
    return rowTexts(layout, image, entry).join(u'|');
}

} // namespace

// Entry n takes its address from R(6n-5) and R(6n-4) and its flags from R(6n-1), so entry 3 reads
// R13, R14 and R17. Each address register holds two bytes, low byte first: 266 is 1 * 256 + 10 and
// gives "10.1", 770 is 3 * 256 + 2 and gives "2.3". In the flags, bit 1 stands for TCP/IP and bit
// 2 for UDP/IP; a value of 4 sets neither and leaves the column empty.
TEST(ControllerTableLayouts, AccessListRowsShowAddressAndFlags)
{
    const struct {
        RegisterImage image;
        int entry;
        const char* expected;
    } cases[] = {
        {imageOf({{1, 266}, {2, 770}, {5, 1}}), 1, "PC 1|10.1.2.3|TCP/IP"},
        {imageOf({{1, 266}, {5, 2}}), 1, "PC 1|10.1.0.0|UDP/IP"},
        {imageOf({{5, 3}}), 1, "PC 1|0.0.0.0|TCP/IP & UDP/IP"},
        {imageOf({{5, 4}}), 1, "PC 1|0.0.0.0|"},
        {imageOf({{5, 257}}), 1, "PC 1|0.0.0.0|TCP/IP"},   // only the low byte counts
        {imageOf({{5, 0}}), 1, "PC 1|0.0.0.0|"},
        {imageOf({{13, 0xA8C0}, {14, 0x0501}, {17, 2}}), 3, "PC 3|192.168.1.5|UDP/IP"},
        // The last entry: R235, R236 and R239; R240 and the unused cells are never shown.
        {imageOf({{235, 0x0201}, {236, 0x0403}, {239, 3}, {240, 1}, {241, 0xFFFF}}), 40, "PC 40|1.2.3.4|TCP/IP & UDP/IP"},
        {RegisterImage{}, 17, "PC 17|0.0.0.0|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(row(kAccessList, c.image, c.entry), QString::fromLatin1(c.expected));
    }
}

// The registers hold the net id first, in three registers, then the address in two, while the row
// shows the address before the net id. The sixth register of an entry is set to 0xFFFF in two
// cases to prove that it does not reach the text.
TEST(ControllerTableLayouts, RoutingRowsShowAddressAndNetId)
{
    const struct {
        RegisterImage image;
        int entry;
        const char* expected;
    } cases[] = {
        {RegisterImage{}, 1, "PC 1|0.0.0.0|0.0.0.0.0.0"},
        {imageOf({{1, 1 * 256 + 5}}), 1, "PC 1|0.0.0.0|5.1.0.0.0.0"},
        {imageOf({{1, 0xA8C0}, {2, 0x0A01}, {3, 0x0101}, {4, 0xA8C0}, {5, 0x0A01}, {6, 0xFFFF}}), 1,
         "PC 1|192.168.1.10|192.168.1.10.1.1"},
        // Entry n from R(10n−9): entry 10 from R91..R95.
        {imageOf({{91, 0x0201}, {92, 0x0403}, {93, 0x0605}, {94, 0x0807}, {95, 0x0A09}, {96, 0xFFFF}}), 10,
         "PC 10|7.8.9.10|1.2.3.4.5.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(row(kRoutingTable, c.image, c.entry), QString::fromLatin1(c.expected));
    }
}

// The result 0 means that the text names no entry. The same text can be valid for one table only:
// "PC 11" is entry 11 of the access list but lies past the 10 routing entries.
TEST(ControllerTableLayouts, ChooserTextsNameAnEntryOnlyExactly)
{
    const struct {
        const char* text;
        int access;
        int routing;
    } cases[] = {
        {"PC 1", 1, 1},   {"PC 3", 3, 3},  {"PC 10", 10, 10}, {"PC 11", 11, 0}, {"PC 40", 40, 0},
        {"PC 41", 0, 0},  {"PC 0", 0, 0},  {"pc 3", 0, 0},    {"PC 03", 0, 0},  {"PC  3", 0, 0},
        {" PC 3", 0, 0},  {"PC 3 ", 0, 0}, {"", 0, 0},        {"PC", 0, 0},     {"PC -1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(entryOfName(QString::fromLatin1(c.text), kAccessList.entries), c.access);
        EXPECT_EQ(entryOfName(QString::fromLatin1(c.text), kRoutingTable.entries), c.routing);
    }
    EXPECT_EQ(entryName(7), QStringLiteral("PC 7"));
}

// Surrounding blanks and a plus sign are accepted, hexadecimal and exponent forms are not. A
// fraction is reported ahead of the range, so "255.5" is NotWhole, and a number too large for 32
// bits is still OutOfRange rather than NotANumber.
TEST(ControllerTableLayouts, AFieldIsAByteAsTypedOrRefused)
{
    using Outcome = RegisterEntry::Outcome;
    const struct {
        const char* text;
        Outcome outcome;
        int byte;
    } cases[] = {
        {"192", Outcome::Value, 192},   {"0", Outcome::Value, 0},          {"255", Outcome::Value, 255},
        {" 7 ", Outcome::Value, 7},     {"+9", Outcome::Value, 9},         {"256", Outcome::OutOfRange, 0},
        {"300", Outcome::OutOfRange, 0}, {"-1", Outcome::OutOfRange, 0},   {"9999999999", Outcome::OutOfRange, 0},
        {"2.5", Outcome::NotWhole, 0},  {"255.5", Outcome::NotWhole, 0},  {"x", Outcome::NotANumber, 0},
        {"1e3", Outcome::NotANumber, 0},
        {"0x10", Outcome::NotANumber, 0}, {"", Outcome::Empty, 0},         {"  ", Outcome::Empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RegisterEntry e = byteEntry(QString::fromLatin1(c.text));
        EXPECT_EQ(static_cast<int>(e.outcome()), static_cast<int>(c.outcome));
        // The value is compared for accepted texts only; the 0 in the refused cases is a filler.
        if (e.ok())
            EXPECT_EQ(e.value(), c.byte);
    }
}

TEST(ControllerTableLayouts, StoringAnAccessEntryChangesOnlyItsAddressAndFlags)
{
    RegisterImage image = sentinelImage();
    const RegisterImage before = image;
    // The empty braces are the net id, which the access list does not store.
    storeEntry(kAccessList, image, 3, EntryFields{{10, 1, 2, 3}, {}, kUdp});
    EXPECT_EQ(image[13], 266);
    EXPECT_EQ(image[14], 770);
    // The flags replace the whole register: nothing of the earlier 0x4011 remains in the high
    // byte.
    EXPECT_EQ(image[17], 2);
    // The loop includes R0, so storing must leave the occupancy count alone; bringing it up to
    // date is the job of recount.
    for (size_t c = 0; c < image.size(); ++c) {
        if (c != 13 && c != 14 && c != 17)
            EXPECT_EQ(image[c], before[c]) << "cell " << c;
    }
    // An entry that the chooser does not name stores nothing.
    for (int entry : {0, 41, -1}) {
        RegisterImage other = before;
        storeEntry(kAccessList, other, entry, EntryFields{{1, 1, 1, 1}, {}, kTcp});
        EXPECT_EQ(other, before) << entry;
    }
}

TEST(ControllerTableLayouts, StoringARoutingEntryChangesOnlyItsNetIdAndAddress)
{
    RegisterImage image = sentinelImage();
    const RegisterImage before = image;
    // The fields are given as address, then net id, the reverse of their order in the registers:
    // the net id goes to R91..R93 and the address to R94 and R95. For example, 192 and 168 become
    // 0xA8 * 256 + 0xC0 = 0xA8C0.
    storeEntry(kRoutingTable, image, 10, EntryFields{{192, 168, 1, 5}, {1, 2, 3, 4, 5, 6}, kNoFlags});
    EXPECT_EQ(image[91], 0x0201);
    EXPECT_EQ(image[92], 0x0403);
    EXPECT_EQ(image[93], 0x0605);
    EXPECT_EQ(image[94], 0xA8C0);
    EXPECT_EQ(image[95], 0x0501);
    for (size_t c = 0; c < image.size(); ++c) {
        if (c < 91 || c > 95)
            EXPECT_EQ(image[c], before[c]) << "cell " << c;
    }
    // Entry 11 would start at R101, which still exists in the image, so the refusal has to come
    // from the table's number of entries and not from the image size.
    RegisterImage other = before;
    storeEntry(kRoutingTable, other, 11, EntryFields{{1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, kNoFlags});
    EXPECT_EQ(other, before);
}

TEST(ControllerTableLayouts, AnEntryCountsWhenItsFirstRegisterIsSet)
{
    // Access list: 0.0.5.6 does not count, 1.0.0.0 without flags does.
    RegisterImage access = imageOf({{0, 99}, {2, 0x0605}, {7, 1}, {235, 0x0100}, {5, 3}});
    // R7 starts entry 2 and R235 starts entry 40, which makes two. Entry 1 has R2 and R5 set but
    // R1 zero, so it is left out, and the old 99 in R0 is overwritten, not added to.
    recount(kAccessList, access);
    EXPECT_EQ(access[0], 2);
    // Routing table: a net id starting with two zero bytes is empty whatever else the entry holds.
    RegisterImage routing = imageOf({{0, 7}, {2, 0x0101}, {4, 0xA8C0}, {11, 0x0001}, {91, 0x0100}});
    // The two counted entries are 2, from R11, and 10, from R91, where only the high byte is set:
    // the register is tested as a whole, not by its low byte.
    recount(kRoutingTable, routing);
    EXPECT_EQ(routing[0], 2);
    // Registers beyond the last entry play no part.
    RegisterImage beyond = imageOf({{101, 1}, {105, 1}});
    recount(kRoutingTable, beyond);
    EXPECT_EQ(beyond[0], 0);
}

TEST(ControllerTableLayouts, CleanAllClearsTheTablesCells)
{
    // Starting from cells that are all nonzero makes any cell that was not cleared visible.
    RegisterImage access = sentinelImage();
    cleanAll(kAccessList, access);
    // For the access list the whole image is cleared, including the count in R0 and the cells
    // after R240.
    EXPECT_EQ(access, RegisterImage{});

    RegisterImage routing = sentinelImage();
    cleanAll(kRoutingTable, routing);
    EXPECT_EQ(routing[0], 0);
    // Clearing the routing table reaches R110, beyond R100 where the ten registers of entry 10
    // end; from R111 on the cells must keep their values.
    EXPECT_EQ(routing[110], 0);
    EXPECT_EQ(routing[111], 0x4000 + 111);
    EXPECT_EQ(routing[255], 0x4000 + 255);
}

} // namespace tvk::test
