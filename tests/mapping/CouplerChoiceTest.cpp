// The coupler definition a mapping creates, by class, Raylink-style bit, compact flag and type.
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/entry/CouplerChoice.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/IoConfigDoc.h"

using namespace tvk::mapping;

namespace {

// Puts sub into the top byte above the type, so word(101, 2952) is 0x65000B88. The type has to
// stay below 2^24, or its bits would mix with sub.
constexpr uint32_t word(uint32_t sub, uint32_t type)
{
    return (sub << 24) | type;
}

TEST(CouplerChoice, Table)
{
    // The catalogue knows a single word, 2952 with sub 101. That lets the two class 2 rows for
    // 2952 differ: option 0 yields the 101 word, option 0x04 the 100 word. The 2951 row, which has
    // no 101 entry, also expects 100.
    TermDescriptions catalogue;
    auto key101 = std::make_unique<TermDesc>();
    key101->typeWord = word(101, 2952);
    catalogue.add(std::move(key101));

    // The first five fields are the arguments of chooseCoupler, the rest is what it must return.
    struct Case {
        uint16_t cls;
        uint16_t option;
        bool compact;
        uint16_t ownType;
        uint16_t r201;
        const char* line;
        CouplerModel model;
        CouplerDevice device;
        int boxType;
        uint32_t builtIn;
        int result;
    };
    // Bit 0x20 together with compact is refused with -6 for classes 2, 0x20, 0x120 and 0x100, but
    // gives Sercos for class 1. Own type 5000 is DeviceNet only while bit 0x04 is clear; with it
    // the row expects Profibus. For classes 0x20 and 0x120 the built-in type is 2950 although the
    // own type is 2951. Class 0x201 matches no single known class and ends with -3, its trace line
    // showing the value in decimal, 513.
    const Case cases[] = {
        {1, 0x20, true, 3880, 0, "HV7700", CouplerModel::Sercos, CouplerDevice::Sercos, 3013, 0, 0},
        {0x400, 0x20, false, 3880, 0, "HV2500", CouplerModel::Raylink, CouplerDevice::Raylink, 20, 0, 0},
        {1, 0, false, 5800, 0, "HV5800", CouplerModel::CanOpen, CouplerDevice::Card, 5004, 0, 0},
        {1, 0, true, 5850, 0, "HV5800", CouplerModel::CanOpen, CouplerDevice::Card, 5004, 0, 0},
        {1, 0, false, 5000, 0, "HV5000", CouplerModel::DeviceNet, CouplerDevice::Card, 5204, 0, 0},
        {1, 0x04, false, 5000, 0, "HV3800", CouplerModel::Profibus, CouplerDevice::Card, 1010, 0, 0},
        {1, 0, false, 5100, 0, "HV3800", CouplerModel::Profibus, CouplerDevice::Card, 1010, 0, 0},
        {1, 0, false, 5200, 0, "HV3800", CouplerModel::Profibus, CouplerDevice::Card, 1010, 0, 0},
        {2, 0x20, true, 2951, 2951, "RG???? (Kompakt und WORD-Align)", CouplerModel::None, CouplerDevice::Card, 0, 0, -6},
        {2, 0x20, false, 2951, 2951, "RG2500", CouplerModel::Raylink, CouplerDevice::Raylink, 40, word(100, 2951), 0},
        {2, 0, false, 2952, 2952, "RG3800", CouplerModel::Profibus, CouplerDevice::Card, 1030, word(101, 2952), 0},
        {2, 0x04, false, 2952, 2952, "RG3800", CouplerModel::Profibus, CouplerDevice::Card, 1030, word(100, 2952), 0},
        {0x20, 0x20, true, 2951, 0, "RH???? (Kompakt und WORD-Align)", CouplerModel::None, CouplerDevice::Card, 0, 0, -6},
        {0x20, 0x20, false, 2951, 0, "RH2500", CouplerModel::Raylink, CouplerDevice::Raylink, 41, word(100, 2950), 0},
        {0x20, 0, true, 2951, 0, "RH3800", CouplerModel::Profibus, CouplerDevice::Card, 1031, word(100, 2950), 0},
        {0x120, 0x20, true, 2951, 0, "RHC???? (Kompakt und WORD-Align)", CouplerModel::None, CouplerDevice::Card, 0, 0, -6},
        {0x120, 0x20, false, 2951, 0, "RHC0520", CouplerModel::RaylinkController, CouplerDevice::Raylink, 42, word(100, 2950), 0},
        {0x120, 0, false, 2951, 0, "RHC9820", CouplerModel::ProfibusController, CouplerDevice::Card, 1032, word(100, 2950), 0},
        {0x100, 0x20, true, 3850, 0, "NW???? (Kompakt und WORD-Align)", CouplerModel::None, CouplerDevice::Card, 0, 0, -6},
        {0x200, 0x20, false, 3850, 0, "NW2550", CouplerModel::RaylinkController, CouplerDevice::Raylink, 21, 0, 0},
        {0x800, 0, true, 3850, 0, "NW3850", CouplerModel::ProfibusController, CouplerDevice::Card, 1011, 0, 0},
        {0x201, 0, false, 9550, 0, "Register 246 unbekannt: 513", CouplerModel::None, CouplerDevice::Card, 0, 0, -3},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.line) + " class " + std::to_string(c.cls));
        const CouplerChoice choice = chooseCoupler(c.cls, c.option, c.compact, c.ownType, c.r201, catalogue);
        EXPECT_EQ(choice.traceLine.toStdString(), c.line);
        EXPECT_EQ(choice.result, c.result);
        // A refused choice is held only to its trace line and result, so the model, device, box
        // type and built-in type in the -6 and -3 rows are fillers that are not compared.
        if (c.result != 0)
            continue;
        EXPECT_EQ(choice.model, c.model);
        EXPECT_EQ(choice.device, c.device);
        EXPECT_EQ(choice.boxType, c.boxType);
        EXPECT_EQ(choice.builtInType, c.builtIn);
    }
}

// Adds nothing to MappingTest; it gives these tests a suite name of their own while they share its
// map call and its m_intf.
class CreatedCoupler : public tvk::test::MappingTest {};

// What the chosen definition reports: its fieldbus (the catalogue column its terminals use).
TEST_F(CreatedCoupler, FieldbusOfEachDefinition)
{
    struct Case {
        uint16_t cls;
        uint16_t option;
        uint16_t ownType;
        int bus;
        int boxType;
    };
    // The rows show the option changing the bus as well as the box: class 1 with own type 3880 is
    // bus 1 and box 1010 with option 0, but bus 0 and box 20 with 0x20.
    const Case cases[] = {
        {1, 0, 3880, 1, 1010}, {1, 0, 5800, 4, 5004}, {1, 0, 5000, 5, 5204},
        {1, 0x20, 3880, 0, 20}, {0x100, 0, 3850, 1, 1011}, {0x200, 0x20, 3850, 0, 21},
    };
    for (const Case& c : cases) {
        auto t = tvk::test::CouplerTables::coupler(c.cls, c.ownType, {0x8401});
        // Entry 3 of table 0 carries the option. It is written after the helper has filled the
        // tables, which would otherwise overwrite it, and before map reads them.
        t.t0[3] = c.option;
        map(t);
        ASSERT_NE(m_intf->coupler(), nullptr);
        EXPECT_EQ(m_intf->coupler()->fieldbusIndex(), c.bus);
        EXPECT_EQ(m_intf->coupler()->boxType, c.boxType);
        // The count is asserted first because the next line indexes the first terminal. That
        // terminal must report the same bus as its coupler.
        ASSERT_EQ(m_intf->coupler()->terminalCount(), 1);
        EXPECT_EQ(m_intf->coupler()->terminals()[0]->fieldbusIndex, c.bus);
    }
}

// A fieldbus box (class 2) maps its own module only: table 9 ends after it whatever was passed.
TEST_F(CreatedCoupler, BoxMapsItsOwnModuleOnly)
{
    auto t = tvk::test::CouplerTables::coupler(2, 2951, {0x8401, 0x8402, 0x8801});
    // Entry 201 repeats the own type, as the r201 column does in the class 2 rows of the table
    // test.
    t.t0[201] = 2951;
    const tvk::test::MapResult r = map(t);
    // Table 9 holds the bare type 2951 and then a zero that ends the list, although three terminal
    // words were passed in. The model's terminal carries the same type with sub 100 in its top
    // byte, 0x64000B87.
    EXPECT_EQ(t.t9[1], 2951);
    EXPECT_EQ(t.t9[2], 0);
    ASSERT_NE(m_intf->coupler(), nullptr);
    ASSERT_EQ(m_intf->coupler()->terminalCount(), 1);
    EXPECT_EQ(m_intf->coupler()->terminals()[0]->typeWord, word(100, 2951));
    EXPECT_EQ(r.count, 8);   // four channels of one input and one output each
}

} // namespace
