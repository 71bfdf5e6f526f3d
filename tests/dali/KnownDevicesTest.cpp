// The known-device list and its 64 registry slots per terminal.
#include <gtest/gtest.h>

#include "platform/registry/RegAccess.h"
#include "support/TempDir.h"
#include "views/dali/main/KnownDevices.h"

namespace tvk::test {

using namespace tvk::dali;

// Every test works on terminal 4. The store is built from m_reg, so m_reg has to stay declared
// before it.
class DaliStore : public testing::Test {
protected:
    void put(int n, const QString& name, const QString& value)
    {
        m_reg.CreateRegString(HKEY_CURRENT_USER, m_store.slotKey(4, n), name, value);
    }
    QString get(int n, const char* name)
    {
        QString v;
        m_reg.ReadRegString(HKEY_CURRENT_USER, m_store.slotKey(4, n), QString::fromLatin1(name), v);
        return v;
    }

    ScopedRegistry m_scoped;
    RegAccess m_reg;
    DeviceStore m_store{m_reg, QStringLiteral("TvkTermQT6481")};
};

// A device is stored in the slot numbered by its short address, written with two digits, so
// address 7 goes to key 07. Saving also writes the slots without a device, with short address -1
// and random address 0.
TEST_F(DaliStore, SlotsRoundTripAndEmptySlotsAreWrittenAsSuch)
{
    KnownDevices list;
    clsDevice d = KnownDevices::at(7);
    d.m_nRandomAddress = 9000000;
    list.add(d);
    list.add(KnownDevices::at(12, true));
    m_store.save(4, list);
    EXPECT_EQ(m_store.slotKey(4, 7), QStringLiteral("Software\\Tarvik\\Views\\TvkTermQT6481\\Terminal_4\\Devices\\07"));
    EXPECT_EQ(get(7, "Short Address"), QStringLiteral("7"));
    EXPECT_EQ(get(7, "Random Address"), QStringLiteral("9000000"));
    EXPECT_EQ(get(7, "DALI Conflict"), QStringLiteral("0"));
    EXPECT_EQ(get(12, "DALI Conflict"), QStringLiteral("1"));
    EXPECT_EQ(get(63, "Short Address"), QStringLiteral("-1"));
    EXPECT_EQ(get(0, "Random Address"), QStringLiteral("0"));

    KnownDevices back;
    ASSERT_TRUE(m_store.read(4, back));
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.find(7)->m_nRandomAddress, 9000000);
    EXPECT_EQ(back.find(7)->m_nNewShortAddress, 7);
    EXPECT_TRUE(back.find(12)->m_bDALIConflict);

    // Another library keeps its own list.
    KnownDevices other;
    DeviceStore qt6401(m_reg, QStringLiteral("TvkTermQT6401"));
    // Reading succeeds even where this library has stored nothing, so a true result does not mean
    // that devices were found.
    ASSERT_TRUE(qt6401.read(4, other));
    EXPECT_EQ(other.count(), 0);
}

TEST_F(DaliStore, SlotsThatDoNotNameAnAddressAreSkipped)
{
    // 64 is one past the last short address, 63, and -1 marks an empty slot. Text in the short
    // address only skips the slot. Slots 5 and 6 both name address 5, which shows that the stored
    // value counts on reading, not the slot number.
    const std::pair<int, const char*> stored[] = {{1, "64"}, {2, "-1"}, {3, "abc"}, {4, "70000"}, {5, "5"}, {6, "5"}};
    for (const auto& [n, text] : stored)
        put(n, QStringLiteral("Short Address"), QString::fromLatin1(text));
    put(6, QStringLiteral("Random Address"), QStringLiteral("77"));
    KnownDevices list;
    ASSERT_TRUE(m_store.read(4, list));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.find(5)->m_nRandomAddress, 0) << "the first slot naming 5 wins";

    // Saving clears the duplicate: the list holds only address 5, so slot 6 is rewritten as empty.
    m_store.save(4, list);
    EXPECT_EQ(get(6, "Short Address"), QStringLiteral("-1"));
    EXPECT_EQ(get(5, "Short Address"), QStringLiteral("5"));
}

// Slots are read in ascending order. Slot 2 is taken, slot 9 fails on its conflict value and is
// not added, and slot 11 is never reached, which leaves one device.
TEST_F(DaliStore, ANonNumericValueEndsTheReadingAndSaysWhere)
{
    put(2, QStringLiteral("Short Address"), QStringLiteral("2"));
    put(9, QStringLiteral("Short Address"), QStringLiteral("9"));
    put(9, QStringLiteral("DALI Conflict"), QStringLiteral("yes"));
    put(11, QStringLiteral("Short Address"), QStringLiteral("11"));
    KnownDevices list;
    QString error;
    EXPECT_FALSE(m_store.read(4, list, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("DALI Conflict")));
    EXPECT_EQ(list.count(), 1) << "what was read before stays";
}

TEST_F(DaliStore, LoggingSwitchesAreOnForNumbersOtherThanZero)
{
    // The text counts as a whole number: "0.4" and "abc" leave the switch off, while a negative
    // number turns it on. The mapping switch stays off because its value is never written.
    const std::pair<const char*, bool> values[] = {{"0", false}, {"abc", false}, {"1", true}, {"-5", true}, {"0.4", false}};
    for (const auto& [text, on] : values) {
        m_reg.CreateRegString(HKEY_CURRENT_USER, m_store.settingsKey(), QStringLiteral("EnableLoggingAddressing"), QString::fromLatin1(text));
        LoggingSwitches s;
        m_store.readLogging(s);
        EXPECT_EQ(s.addressing, on) << text;
        EXPECT_FALSE(s.mappingData);
    }
}

} // namespace tvk::test
