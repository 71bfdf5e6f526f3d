// The panel views' rules as plain code: bits, LED colours, the texts of the dual-port window and the
// data-key dump, the map's grid and the panel device list.
#include <array>
#include <gtest/gtest.h>

#include "platform/xml/Xml.h"
#include "views/panel/rules/PanelRules.h"

using namespace tvk;
using namespace tvk::panel;

// Runs the panel rules as free functions, with no form and no panel behind them. Most tests push a
// table of inputs and expected results through one rule and stream the input into the failure
// message, so a failing row can be found. The device-list and device-node tests instead turn short
// XML texts into nodes with element() and hand them to the readers. Each test builds its own data,
// so their order does not matter.
TEST(PanelBits, ReadAndWriteOneBitOfAByte)
{
    struct Case {
        uint8_t byte;
        int bit;
        bool set;
    };
    const Case cases[] = {
        {0x04, 2, true}, {0x00, 2, false}, {0xFB, 2, false}, {0x80, 7, true},
        {0x01, 0, true}, {0x01, -3, true},   // a bit of 0 or less selects bit 0
        {0xFF, 8, false},                     // no bit of a byte
    };
    // The byte is cast to int for the message because a uint8_t would be streamed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(isBitSet(c.byte, c.bit), c.set) << int(c.byte) << " bit " << c.bit;

    struct Write {
        uint8_t before;
        int bit;
        bool on;
        uint8_t after;
    };
    // The last row asks for bit 9, which a byte does not have, so 0x5A comes back unchanged.
    // Clearing bit 3 of 0xFF takes away 0x08 and leaves 0xF7.
    const Write writes[] = {{0xA0, 0, true, 0xA1}, {0xA1, 0, false, 0xA0}, {0x00, 7, true, 0x80},
                            {0xFF, 3, false, 0xF7}, {0x5A, 9, true, 0x5A}};
    for (const Write& w : writes)
        EXPECT_EQ(withBit(w.before, w.bit, w.on), w.after) << int(w.before) << " bit " << w.bit;
    EXPECT_FALSE(bitMask(8));
    EXPECT_EQ(bitMask(7), uint8_t{0x80});
}

TEST(PanelLed, ColoursOfTheSixteenColourPalette)
{
    struct Case {
        int index;
        QRgb lit, unlit;
    };
    // The unlit colour is the palette entry eight below the lit one: 12 is 0xFF0000 and goes with
    // entry 4, 0x800000.
    const Case cases[] = {{8, 0x808080, 0x000000}, {9, 0x0000FF, 0x000080}, {10, 0x00FF00, 0x008000},
                          {12, 0xFF0000, 0x800000}, {14, 0xFFFF00, 0x808000}, {15, 0xFFFFFF, 0xC0C0C0}};
    for (const Case& c : cases) {
        const auto colours = ledColours(c.index);
        // ASSERT ends the test here, since the next lines dereference the result.
        ASSERT_TRUE(colours) << c.index;
        // rgb() carries the alpha in its top byte, 0xFFFF0000 for opaque red; the mask drops it
        // before comparing.
        EXPECT_EQ(colours->lit.rgb() & 0xFFFFFF, c.lit) << c.index;
        EXPECT_EQ(colours->unlit.rgb() & 0xFFFFFF, c.unlit) << c.index;
    }
    // 7 and 16 are the neighbours of the accepted range.
    for (int refused : {-1, 0, 7, 16})
        EXPECT_FALSE(ledColours(refused)) << refused;
}

TEST(PanelTexts, HexadecimalAndNetIds)
{
    EXPECT_EQ(hexText(0x1234), "0x1234");
    EXPECT_EQ(hexText(0), "0x0");
    // A negative value is cut to the given number of hex digits in two's complement: -1 in four
    // digits is 0xFFFF.
    EXPECT_EQ(hexText(-1, 4), "0xFFFF");
    EXPECT_EQ(hexText(-2, 8), "0xFFFFFFFE");
    const std::array<uint8_t, 6> id{5, 1, 200, 7, 1, 1};
    EXPECT_EQ(netIdText(id), "5.1.200.7.1.1");
    // The flag puts 0 in place of the last number; an id already ending in 0 stays the same.
    EXPECT_EQ(netIdText(id, true), "5.1.200.7.1.0");
    const std::array<uint8_t, 6> zeroLast{5, 1, 2, 3, 1, 0};
    EXPECT_EQ(netIdText(zeroLast, true), "5.1.2.3.1.0");
}

TEST(PanelTexts, DualPortWindowRows)
{
    EXPECT_EQ(dpramOffsetText(0), "0x0000   ");
    EXPECT_EQ(dpramOffsetText(1), "0x0010   ");
    // The argument is a row of 16 bytes: 63 * 16 = 1008 = 0x3F0.
    EXPECT_EQ(dpramOffsetText(63), "0x03F0   ");
    std::array<uint8_t, 16> bytes{};
    bytes[0] = 10;
    bytes[7] = 245;
    bytes[8] = 0x3C;
    const QString data = dpramDataText(bytes);
    // A byte takes two digits and two blanks, the 8th and 16th four blanks: each half is 7 * 4 + 6
    // = 34 characters, two halves 68.
    EXPECT_EQ(data.size(), 68);
    EXPECT_TRUE(data.startsWith("0A  00  "));
    EXPECT_EQ(data.mid(28, 12), "F5    3C  00");   // four blanks between the 8th and the 9th byte
    EXPECT_TRUE(data.endsWith("00    "));
}

TEST(PanelTexts, DataKeyDump)
{
    struct Label {
        int64_t address;
        const char* text;
    };
    // Addresses below 256 get one extra zero before their digits, so the width varies: 8 gives
    // 0x08, but 16 gives 0x010.
    const Label labels[] = {{0, "0x00"}, {8, "0x08"}, {16, "0x010"}, {0xF0, "0x0F0"}, {255, "0x0FF"},
                            {256, "0x100"}, {0x3F0, "0x3F0"}, {0x3F8, "0x3F8"}};
    for (const Label& l : labels)
        EXPECT_EQ(dataKeyRowLabel(l.address), l.text) << l.address;
    EXPECT_EQ(dataKeyCell(0x41), "41");
    EXPECT_EQ(dataKeyCell(0x0A), "0A");
    const std::array<uint8_t, 4> chars{0x41, 0x0A, 0x7F, 0x20};
    // Four bytes give six characters: 0x0A and 0x7F each become a dot and a blank, while A and the
    // space stand for themselves.
    EXPECT_EQ(dataKeyAscii(chars), "A. .  ");
}

TEST(PanelGrid, OneHundredTwips)
{
    struct Case {
        int twips, grid;
    };
    // Ties go to the even hundred: 150 and 250 both give 200, and 350 gives 400.
    const Case cases[] = {{1249, 1200}, {451, 500}, {150, 200}, {250, 200}, {350, 400}, {49, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(snapToGrid(c.twips), c.grid) << c.twips;
}

TEST(PanelImageTest, OnlyTheUsersChangesAreWrittenBack)
{
    PanelImage image;
    image.load(3, 0x11);
    image.change(7, 0x22);
    image.change(300, 0x33);
    // Address 3 was only loaded, and 300 lies beyond the limit of 256, so 7 alone is listed.
    EXPECT_EQ(image.changedAddresses(256), std::vector<int>{7});
    // Loading an address drops its change mark.
    image.load(7, 0x22);
    EXPECT_TRUE(image.changedAddresses(256).empty());
}

namespace {

xml::Node element(xml::Document& doc, const QString& text)
{
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_TRUE(doc.loadXML(text));
    return doc.documentElement();
}

const char* kKey = "<Device DeviceTypeID='1' DevicePosX='100' DevicePosY='200' Color='%1' OutByteOff='6' OutBitOff='%2'"
                   " OutBitLength='1' InByteOff='4' InBitOff='%3' InBitLength='1'/>";

} // namespace

TEST(PanelDeviceList, WidgetSettingsAreReadAndRefusedWhereTheyCannotWork)
{
    struct Case {
        int colour, outBit, inBit;
        bool refused;
    };
    const Case cases[] = {{12, 0, 2, false}, {7, 0, 2, true}, {12, 8, 2, true}, {12, 0, 8, true}, {15, 7, 7, false}};
    for (const Case& c : cases) {
        xml::Document doc;
        // Each arg() fills the lowest-numbered marker left, so the calls must follow the order
        // colour, output bit, input bit.
        const auto spec = readWidgetSpec(element(doc, QString::fromLatin1(kKey).arg(c.colour).arg(c.outBit).arg(c.inBit)));
        ASSERT_TRUE(spec);
        // An empty refusal text means the widget is accepted.
        EXPECT_EQ(!refusal(*spec).isEmpty(), c.refused) << c.colour << " " << c.outBit << " " << c.inBit;
    }
    // A key without an output may have any colour.
    xml::Document doc;
    auto spec = readWidgetSpec(element(doc, QStringLiteral("<Device DeviceTypeID='1' Color='3' OutByteOff='0' OutBitOff='0' "
                                                           "OutBitLength='0' InByteOff='0' InBitOff='1' InBitLength='1'/>")));
    ASSERT_TRUE(spec);
    EXPECT_TRUE(refusal(*spec).isEmpty());
    // A missing or malformed attribute names itself.
    QString error;
    EXPECT_FALSE(readWidgetSpec(element(doc, QStringLiteral("<Device DeviceTypeID='2' Color='0'/>")), &error));
    EXPECT_EQ(error, "OutByteOff is missing");
    EXPECT_FALSE(readPlacement(element(doc, QStringLiteral("<Device DeviceTypeID='2' DevicePosX='x' DevicePosY='1'/>")), &error));
    EXPECT_TRUE(error.contains("DevicePosX"));
}

TEST(PanelDeviceList, WriteProtectionAndNelmPexil)
{
    struct Case {
        const char* attributes;
        std::optional<int> protection;
        bool nelmPexil, hasNelmPexil;
    };
    // The values are read as numbers, so '01' counts as 1, while 'yes' gives no protection value
    // at all. hasNelmPexil tells a missing attribute from one set to 0.
    const Case cases[] = {{"WriteProtection='1' NelmPexil='1'", 1, true, true},
                          {"WriteProtection='01' NelmPexil='0'", 1, false, true},
                          {"WriteProtection='0'", 0, false, false},
                          {"WriteProtection='yes' NelmPexil='01'", std::nullopt, true, true},
                          {"", std::nullopt, false, false}};
    for (const Case& c : cases) {
        xml::Document doc;
        const xml::Node node = element(doc, QStringLiteral("<Device><CfgTool><Devices %1><Device/><Device/></Devices></CfgTool></Device>")
                                                .arg(QString::fromLatin1(c.attributes)));
        const DeviceList list = readDeviceList(node);
        EXPECT_TRUE(list.present);
        EXPECT_EQ(list.writeProtection, c.protection) << c.attributes;
        EXPECT_EQ(list.nelmPexil, c.nelmPexil) << c.attributes;
        EXPECT_EQ(list.hasNelmPexil, c.hasNelmPexil) << c.attributes;
        EXPECT_EQ(list.devices.size(), 2u);
    }
    xml::Document doc;
    EXPECT_FALSE(readDeviceList(element(doc, QStringLiteral("<Device/>"))).present);
}

TEST(PanelDeviceNode, TypeNameAndDescriptionFromChildElements)
{
    xml::Document doc;
    // The attribute of the same name is a decoy: the name must come from the child element.
    const xml::Node node = element(doc, QStringLiteral("<Device NameCompID1='attr'><NameCompID1>VD9590-0000</NameCompID1>"
                                                       "<Desc1031>Bedienpanel</Desc1031><Desc1033>Panel</Desc1033></Device>"));
    EXPECT_EQ(deviceTypeName(node, 0), "VD9590-0000");
    EXPECT_EQ(deviceTypeName(node, 1), "");   // no NameCompID2
    EXPECT_EQ(deviceDescription(node, 9), "Panel");
    // Any id but 9 is the German interface, as for every caption of the program.
    for (int language : {7, 0, 1024})
        EXPECT_EQ(deviceDescription(node, language), "Bedienpanel") << language;
    EXPECT_EQ(typeCaption(node, 0, 9), "VD9590-0000     (Panel)");
    EXPECT_EQ(deviceTypeName(xml::Node(), 0), "");
}
