// The master's configuration in the host's tree-item XML: the port elements written and read back
// through a stand-in host, the process-data objects of the ports, the start-up commands, and the
// objects the host creates.
#include <gtest/gtest.h>

#include "StandInHost.h"
#include "ext/iolink/host/ProcessDataObjects.h"
#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/master/ParameterModel.h"
#include "ext/iolink/master/ValueCodec.h"
#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"

using namespace tvk;
using namespace tvk::iolink;
using tvk::test::StandInTreeItem;
using tvk::test::slaveXml;

namespace {

// Builds a process-data item from the four fields these tests vary; the rest keep their defaults.
// An offset of -1 stands for an item without a position, as opposed to 0, which places it at the
// lowest bit.
IOLINKDATAITEM item(const char* name, int bits, int offset, const char* type)
{
    IOLINKDATAITEM i;
    i.name = QString::fromLatin1(name);
    i.bitLength = bits;
    i.bitOffset = offset;
    i.typeName = QString::fromLatin1(type);
    return i;
}

// One Entry element as the texts found in the document, so the comparison covers the spelling too:
// "#x6000" is not the same as "0x6000" or 24576. The defaulted comparison lets whole vectors be
// checked with one EXPECT_EQ.
struct Entry {
    QString index, subindex, bits, name, type, swap;
    bool operator==(const Entry&) const = default;
};
// Lets gtest print both entry lists in readable form when a comparison fails. It has to stand in
// the same namespace as Entry to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << e.index.toStdString() << "/" << e.subindex.toStdString() << " " << e.bits.toStdString() << " "
              << e.name.toStdString() << " " << e.type.toStdString() << " swap " << e.swap.toStdString();
}

// Collects the Entry children in document order, which matters because the order is the layout of
// the process data. Children with other names, such as the object's Index and Name, are passed
// over.
std::vector<Entry> entries(const xml::Node& object)
{
    std::vector<Entry> out;
    for (const xml::Node& e : object.childElements(QStringLiteral("Entry"))) {
        // SwapData is an attribute of DataType, not of Entry, so the node is kept for both its
        // text and its attribute.
        const xml::Node type = e.childElement(QStringLiteral("DataType"));
        out.push_back({e.childElement(QStringLiteral("Index")).text(), e.childElement(QStringLiteral("SubIndex")).text(),
                       e.childElement(QStringLiteral("BitLen")).text(), e.childElement(QStringLiteral("Name")).text(),
                       type.text(), type.attribute(QStringLiteral("SwapData"))});
    }
    return out;
}

// The input object of port 1 for the description.
std::vector<Entry> inputEntries(const IOLINKDEVICEDESCRIPTION& d)
{
    // A fresh document and fresh places for each call, so the single TxPdo found below can only
    // come from this description and no earlier case shifts where it is put.
    xml::Document doc;
    doc.loadXML(QStringLiteral("<ProcessData/>"));
    PdoPlaces places;
    // Port numbers count from 0 here but from 1 in the names and texts: 0 is the port whose
    // entries are called "Port1: ...".
    WritePortObjects(doc.documentElement(), 0, d, places);
    return entries(doc.selectSingleNode(QStringLiteral("ProcessData/TxPdo")));
}

// The name of the single entry that covers the whole length when the items cannot be used one by
// one, because there are none, because one has no type, or because the octet string was asked for.
const QString kData = QStringLiteral("Port1: process data");

} // namespace

TEST(IoLinkProcessDataObjects, EntriesOfTheInputObject)
{
    struct Case {
        const char* what;
        // With the top bit set, the low five bits plus one count octets: 0x81 is 2 octets, 0x83 is
        // 4, 0x9F is 32. Without it the number counts bits: 0x02 is 2 bits and 0x0C is 12.
        uint8_t lengthCode;
        int32_t setting;
        std::vector<IOLINKDATAITEM> items;
        // Entries with index #x6000 carry data and count their subindex from 1; entries with index
        // #x0 only fill up. In each case the bit lengths add up to a multiple of 16: the first
        // gives 1 + 1 + 6 + 8 = 16, the time stamp 64 + 1 + 1 + 6 + 8 = 80, and the octet string
        // 240 + 16 = 256.
        std::vector<Entry> expected;
    };
    // SwapData follows the type chosen: 1 for 16-bit numbers, 3 for 32-bit and 64-bit ones, 0 for
    // bits, bytes and octet arrays. In the last case the item takes the top 8 of 56 bits, the 48
    // bits below it have no type, so the port falls back to 7 octets and one BYTE pads 56 to 64.
    const Case cases[] = {
        {"two bits without positions", 0x02, 0, {item("a", 1, -1, "BOOL"), item("b", 1, -1, "BOOL")},
         {{"#x6000", "1", "1", "a", "BOOL", "0"}, {"#x6000", "2", "1", "b", "BOOL", "0"},
          {"#x0", "0", "6", "", "BIT6", "0"}, {"#x0", "0", "8", "", "BYTE", "0"}}},
        {"unsigned 16-bit item", 0x81, 0, {item("v", 16, -1, "UINT16")}, {{"#x6000", "1", "16", "v", "UINT", "1"}}},
        {"signed 16-bit item", 0x81, 0, {item("v", 16, -1, "INT16")}, {{"#x6000", "1", "16", "v", "INT", "1"}}},
        {"signed 32-bit record item", 0x83, 0, {item("v", 32, 0, "INT32")}, {{"#x6000", "1", "32", "v", "DINT", "3"}}},
        {"32 bytes as octet string", 0x9F, port::onlyOctetString, {item("v", 8, 0, "UINT8")},
         {{"#x6000", "1", "240", kData, "ARRAY [0..31] OF USINT", "0"}, {"#x0", "", "16", "", "", ""}}},
        {"record 8@8 and 1@0", 0x81, 0, {item("hi", 8, 8, "UINT8"), item("lo", 1, 0, "BOOL")},
         {{"#x6000", "1", "8", "hi", "BYTE", "0"}, {"#x6000", "2", "1", "lo", "BOOL", "0"},
          {"#x0", "0", "7", "", "BIT7", "0"}}},
        {"no items: the whole length", 0x81, 0, {}, {{"#x6000", "1", "16", kData, "UINT", "1"}}},
        {"no items, no type for 12 bits", 0x0C, 0, {}, {{"#x6000", "1", "16", kData, "ARRAY [0..1] OF USINT", "0"}}},
        {"time stamp first", 0x02, port::timestampInput, {item("a", 1, -1, "BOOL"), item("b", 1, -1, "BOOL")},
         {{"#x6000", "1", "64", "Port1: Timestamp", "ULINT", "3"}, {"#x6000", "2", "1", "a", "BOOL", "0"},
          {"#x6000", "3", "1", "b", "BOOL", "0"}, {"#x0", "0", "6", "", "BIT6", "0"}, {"#x0", "0", "8", "", "BYTE", "0"}}},
        {"item without a type falls back to octets", 0x81, 0, {item("a", 4, -1, "UINT4"), item("b", 12, -1, "UINT12")},
         {{"#x6000", "1", "16", kData, "ARRAY [0..1] OF USINT", "0"}}},
        {"closing gap without a type falls back and is padded", 0x86, 0, {item("v", 8, 48, "UINT8")},
         {{"#x6000", "1", "56", kData, "ARRAY [0..6] OF USINT", "0"}, {"#x0", "0", "8", "", "BYTE", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IOLINKDEVICEDESCRIPTION d;
        d.pdInLengthCode = c.lengthCode;
        d.portSetting = c.setting;
        d.processDataIn.items = c.items;
        // Compares the whole list, so a missing, extra or reordered entry fails as well as a wrong
        // text.
        EXPECT_EQ(inputEntries(d), c.expected);
    }
}

// Checks the order of the objects of several ports, and that writing a port a second time leaves
// neither duplicates nor a changed order.
TEST(IoLinkProcessDataObjects, ObjectsArePlacedInputsFirstAndReplacedPerPort)
{
    xml::Document doc;
    // The foreign element has an index of its own and must keep its place in front; the ports'
    // objects are added beside it and do not replace it.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<ProcessData><Other><Index>#x1a10</Index></Other></ProcessData>")));
    IOLINKDEVICEDESCRIPTION d;
    // Both directions need a length: two octets each way give every port one input and one output
    // object.
    d.pdInLengthCode = 0x81;
    d.pdOutLengthCode = 0x81;
    // The same places go through the four calls, which is how the inputs of a later port still
    // come before the outputs of an earlier one.
    PdoPlaces places;
    for (int n = 0; n < 4; ++n)
        WritePortObjects(doc.documentElement(), n, d, places);
    // Writing port 2 again replaces its objects in place.
    PdoPlaces again;
    // Starts with places that know nothing of the first round, so the existing objects have to be
    // found in the document itself.
    WritePortObjects(doc.documentElement(), 1, d, again);
    QStringList order;
    for (const xml::Node& o : doc.documentElement().childElements())
        order << o.childElement(QStringLiteral("Index")).text();
    // Nine indexes and no more: the foreign one, then 0x1A00 plus the port for the inputs, then
    // 0x1600 plus the port for the outputs. A second #x1a01 or #x1601 would mean that port 2 was
    // appended, not replaced.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("#x1a10 #x1a00 #x1a01 #x1a02 #x1a03 #x1600 #x1601 #x1602 #x1603"))
        << doc.xml().toStdString();
    const xml::Node tx = doc.selectSingleNode(QStringLiteral("ProcessData/TxPdo[Index='#x1a02']"));
    EXPECT_EQ(tx.attribute(QStringLiteral("Sm")), QStringLiteral("3"));
    EXPECT_EQ(tx.childElement(QStringLiteral("Name")).text(), QStringLiteral("IO-Link Port3"));
    // The data index moves by 0x10 for each port: port 3 has n = 2, so its outputs are at 0x7000 +
    // 2 * 0x10 = 0x7020.
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("ProcessData/RxPdo[Index='#x1602']/Entry/Index")).text(), QStringLiteral("#x7020"));
}

class IoLinkTreeItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        master.hostMode = true;
        master.hostTreeItem = &host;
    }
    // Parses the host's present text anew on each call, so a document taken before a write does
    // not show that write. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    xml::Document document() const
    {
        xml::Document doc;
        EXPECT_TRUE(doc.loadXML(host.text));
        return doc;
    }

    // Declared before the master, which holds a pointer to it, so that it is destroyed after the
    // master.
    StandInTreeItem host;
    CGxExtPP master;
};

// Fills one port with as many kinds of content as possible, writes it, checks the document's
// texts, and then reads it into a second master to see that nothing was lost on the way.
TEST_F(IoLinkTreeItem, WrittenPortsReadBackThroughTheHost)
{
    host.text = slaveXml();
    IOLINKDEVICEDESCRIPTION& d = master.ports[1];
    d.fileName = QStringLiteral("sensor.xml");
    d.vendorName = QStringLiteral("Sim Devices Ltd.");
    d.productName = QStringLiteral("Sim Sensor S1");
    d.deviceId = 0x0A0B0C;
    d.vendorId = 0x123;
    d.compatibleId = 0x0102;
    d.ioLinkRevision = 0x11;
    d.isduSupported = 1;
    d.minCycleTimeCode = 0x17;
    d.pdInLengthCode = 0x81;
    // The four named bits together make up 0xF00, so the setting is 0xF17 with the low byte 0x17
    // kept beside them. portChanged is what gets this port's element written; the other three
    // ports do not have it.
    d.portSetting = 0x17 | port::checkDeviceId | port::checkVendorId | port::communicationMode | port::portChanged;
    d.processDataIn.items = {item("Level", 16, -1, "INT16")};
    IOLINKVARIABLE status;
    status.name = QStringLiteral("Status");
    status.id = QStringLiteral("V_Status");
    status.index = 0x40;
    status.byteLength = 3;
    // The variable has 3 octets, thus bits 0 to 23, and this one-bit item sits at the very top of
    // them.
    IOLINKDATAITEM alarm = item("Alarm", 1, 23, "BOOL");
    alarm.subindex = 3;
    alarm.value = QStringLiteral("1");
    alarm.defaultValue = QStringLiteral("0");
    alarm.accessRights = QStringLiteral("rw s");
    alarm.singleValues = {{1, QStringLiteral("On")}};
    status.items = {alarm};
    IOLINKVARIABLE tag;
    tag.id = QStringLiteral("V_Tag");
    tag.index = 0x18;
    IOLINKDATAITEM text = item("Tag", 64, 0, "String");
    text.encoding = QStringLiteral("UTF-8");
    tag.items = {text};
    d.variables = {status, tag};
    IOLINKMENU menu;
    menu.id = QStringLiteral("M_Main");
    menu.name = QStringLiteral("Main");
    IOLINKMENUREF ref;
    ref.variableId = QStringLiteral("V_Status");
    ref.subindex = 3;
    ref.gradient = 0.5;
    ref.unitText = QStringLiteral("°C");
    menu.refs = {ref};
    menu.subMenus = {IOLINKMENU{QStringLiteral("M_Sub"), QStringLiteral("Sub"), {}, {}, {}, 0, 0}};
    d.roleMenus.maintenance = {menu};

    ASSERT_TRUE(master.ApplyPortConfiguration());
    // The document goes back to the host exactly once, in one piece, and not port by port.
    EXPECT_EQ(host.lastRecursive, 1);
    EXPECT_EQ(host.consumed, 1);
    const xml::Document doc = document();
    ASSERT_EQ(doc.selectNodes(QStringLiteral("TreeItem/Xml/Port")).size(), 4u);
    // The flags are written with portChanged still set; it is cleared in memory afterwards, so the
    // host's copy and the master differ in that bit.
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[2]/Flags")).text(), QStringLiteral("0x00000f17"));
    // Twenty octets with the highest octet first: device id 000A0B0C, vendor id 00000123,
    // compatible id 0102, revision 11, ISDU support 01, cycle time 17, input length 81, and the
    // rest zero.
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[2]/DirectParameter")).text(),
              QStringLiteral("000A0B0C00000123010211011781000000000000"));
    // Only the changed port gets process-data objects; its INT16 item maps to a signed PLC type.
    const xml::Node type = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/ProcessData/TxPdo/Entry/DataType"));
    EXPECT_EQ(type.text(), QStringLiteral("INT"));
    EXPECT_EQ(type.attribute(QStringLiteral("SwapData")), QStringLiteral("1"));
    // Port 2 has an input length but no output length, so there is one object and no empty RxPdo.
    EXPECT_EQ(doc.selectNodes(QStringLiteral("TreeItem/EtherCAT/Slave/ProcessData/*")).size(), 1u);
    // One start-up command per port replaces the old ones.
    const xml::NodeList cmds = doc.selectNodes(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/CoE/InitCmds/InitCmd"));
    ASSERT_EQ(cmds.size(), 4u);
    // The index is written in decimal here: 32784 is 0x8010, that is 0x8000 plus 0x10 for the
    // second port. The comment of the command shows the same number in hexadecimal.
    EXPECT_EQ(cmds[1].childElement(QStringLiteral("Index")).text(), QStringLiteral("32784"));
    EXPECT_EQ(cmds[1].childElement(QStringLiteral("Comment")).text(), QStringLiteral("Object 8010"));
    // Numbers go lowest octet first here, unlike in DirectParameter: device id 0x0A0B0C becomes
    // 0C0B0A00 and vendor id 0x123 becomes 23010000. Octet 18, the 03 near the end, is the port
    // mode.
    EXPECT_EQ(cmds[1].childElement(QStringLiteral("Data")).text(), QStringLiteral("0C0B0A0023010000110117008100010200000300"));
    // The bit is cleared once written.
    EXPECT_EQ(master.ports[1].portSetting & port::portChanged, 0);

    // A second master knows only what the host's text tells it; reading back into the first would
    // pass on values that were still in its memory.
    CGxExtPP reader;
    reader.hostMode = true;
    reader.hostTreeItem = &host;
    ASSERT_TRUE(reader.LoadPortConfiguration());
    const std::array<uint8_t, 6> netId{5, 10, 27, 44, 1, 1};
    EXPECT_EQ(reader.masterNetId, netId);
    EXPECT_EQ(reader.masterAddress.netId[2], 27);
    EXPECT_EQ(reader.masterAddress.port, 1004);
    EXPECT_EQ(reader.gatewayNetId.netId[0], 10);
    const IOLINKDEVICEDESCRIPTION& r = reader.ports[1];
    EXPECT_EQ(r.productName, d.productName);
    EXPECT_EQ(r.fileName, d.fileName);
    EXPECT_EQ(r.deviceId, d.deviceId);
    EXPECT_EQ(r.vendorId, d.vendorId);
    EXPECT_EQ(r.compatibleId, d.compatibleId);
    EXPECT_EQ(r.pdInLengthCode, 0x81);
    EXPECT_EQ(r.portSetting, 0xF17);   // stored while the bit was still set
    ASSERT_EQ(r.variables.size(), 2u);
    ASSERT_EQ(r.variables[0].items.size(), 1u);
    // An item without an encoding must come back without one and not take that of the other
    // variable.
    EXPECT_EQ(r.variables[0].items[0].encoding, QString());
    // A string's encoding goes with it, so that the host's copy reads and writes its bytes alike.
    EXPECT_EQ(r.variables[1].items.at(0).encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(r.variables[0].index, 0x40);
    EXPECT_EQ(r.variables[0].items[0].bitOffset, 23);
    EXPECT_EQ(r.variables[0].items[0].singleValues.at(0).text, QStringLiteral("On"));
    ASSERT_EQ(r.roleMenus.maintenance.size(), 1u);
    EXPECT_EQ(r.roleMenus.maintenance[0].refs.at(0).gradient, 0.5);
    EXPECT_EQ(r.roleMenus.maintenance[0].refs.at(0).unitText, QStringLiteral("°C"));
    EXPECT_EQ(r.roleMenus.maintenance[0].subMenus.at(0).name, QStringLiteral("Sub"));
    ASSERT_EQ(r.processDataIn.items.size(), 1u);
    EXPECT_EQ(r.processDataIn.items[0].typeName, QStringLiteral("INT16"));
    // "No position" has to survive as -1; were it read back as 0, the item would become one placed
    // at bit 0.
    EXPECT_EQ(r.processDataIn.items[0].bitOffset, -1);
    EXPECT_TRUE(reader.ports[0].productName.isEmpty());
}

// A string whose bytes are no text goes into the host's copy with its bytes, so that the port read
// back writes the device's bytes again, not the text shown for them; an edit, a reset and a file
// written before the bytes were kept read their texts as before.
TEST_F(IoLinkTreeItem, AStringHeldAsBytesReadsBackAsTheSameBytes)
{
    host.text = slaveXml();
    IOLINKVARIABLE tag;
    tag.id = QStringLiteral("V_Tag");
    tag.index = 0x18;
    tag.byteLength = 8;
    IOLINKDATAITEM text = item("Tag", 64, 0, "String");
    text.encoding = QStringLiteral("UTF-8");
    text.accessRights = QStringLiteral("rw");
    text.defaultValue = QStringLiteral("***");
    tag.items = {text};
    // "Müller" in Latin-1 with two zeros behind it. The octet FC cannot occur in UTF-8, so
    // decodeItem keeps the bytes and shows them in hexadecimal, without the zeros at the end.
    const QByteArray device = QByteArray::fromHex("4dfc6c6c65720000");
    decodeItem(tag.items[0], device);
    ASSERT_EQ(tag.items[0].value, QStringLiteral("(not UTF-8 text) 4D FC 6C 6C 65 72"));
    master.ports[2].variables = {tag};
    master.ports[2].portSetting = port::portChanged;
    ASSERT_TRUE(master.ApplyPortConfiguration());

    // Reads port 3 through a new master each time and returns the item by value, since that master
    // is gone when the lambda ends.
    const auto readBack = [this] {
        CGxExtPP reader;
        reader.hostMode = true;
        reader.hostTreeItem = &host;
        reader.ReadTreeItemXml();
        return reader.ports[2].variables.at(0).items.at(0);
    };
    IOLINKDATAITEM back = readBack();
    EXPECT_EQ(back.value, tag.items[0].value);
    // Six octets are shown, but encodeItem gives back eight: the item's 64 bits are filled up with
    // zeros again.
    EXPECT_EQ(encodeItem(back).toHex(), device.toHex()) << "the device's bytes, not the text shown";
    // Kept because the loop below overwrites the host's document; the later steps each start again
    // from this state.
    const QString withBytes = host.text;

    // Texts the element alone would not give again: blanks alone, carriage returns.
    for (const char* held : {"2020202000000000", "090a200000000000", "610d0a620d000000"}) {
        SCOPED_TRACE(held);
        IOLINKDATAITEM& texts = master.ports[2].variables[0].items[0];
        decodeItem(texts, QByteArray::fromHex(held));
        ASSERT_TRUE(texts.heldBytes.isEmpty()) << "a text";
        // Has to be set again on each pass, because writing the port clears it.
        master.ports[2].portSetting = port::portChanged;
        ASSERT_TRUE(master.ApplyPortConfiguration());
        back = readBack();
        EXPECT_EQ(back.value, texts.value);
        EXPECT_EQ(encodeItem(back).toHex(), QByteArray(held));
    }
    // Puts the original item back, since the loop decoded other strings into the master's copy and
    // the edits further down start from this one.
    master.ports[2].variables = {tag};

    // A file written before: the same element without the bytes reads as its text, as it did.
    host.text = withBytes;
    host.text.replace(QStringLiteral(" Bytes=\"4DFC6C6C6572\""), QString());
    // Guards the replacement above: if the attribute were spelled differently, nothing would be
    // removed and the checks below would test the wrong document.
    ASSERT_NE(host.text, withBytes);
    back = readBack();
    EXPECT_EQ(back.value, tag.items[0].value);
    EXPECT_TRUE(back.heldBytes.isEmpty());
    // Its text changed in the host since: the text stands, the bytes are not taken for it.
    host.text = withBytes;
    host.text.replace(QStringLiteral(">(not UTF-8 text) 4D FC 6C 6C 65 72<"), QStringLiteral(">Tank 2<"));
    back = readBack();
    EXPECT_EQ(back.value, QStringLiteral("Tank 2"));
    EXPECT_TRUE(back.heldBytes.isEmpty());

    // Edited on the page: the typed text replaces the bytes in the host's copy.
    host.text = withBytes;
    // Taken only now, because the assignment to variables above replaces the items and would leave
    // an earlier reference dangling.
    IOLINKDATAITEM& edited = master.ports[2].variables[0].items[0];
    // The typed text is valid UTF-8, where "ü" takes two octets, C3 BC. That makes 7 octets for
    // the six letters and leaves a single zero to fill the 8.
    ASSERT_TRUE(commitValue(edited, QStringLiteral("M\u00fcller")).error.isEmpty());
    // Brings just this value into the host's copy of port 3, with no portChanged and no
    // ApplyPortConfiguration in between.
    master.UpdateHostValue(2, master.ports[2].variables[0], edited);
    back = readBack();
    EXPECT_EQ(back.value, QStringLiteral("M\u00fcller"));
    EXPECT_EQ(encodeItem(back).toHex(), QByteArray("4dc3bc6c6c657200"));
    // Read again and written to the host's copy, then reset: the default, without the bytes.
    decodeItem(edited, device);
    // The bytes must return to the host's copy first; otherwise the reset below would have none to
    // remove and would prove nothing about them.
    master.UpdateHostValue(2, master.ports[2].variables[0], edited);
    EXPECT_EQ(encodeItem(readBack()).toHex(), device.toHex());
    master.ResetHostValues(2);
    back = readBack();
    EXPECT_EQ(back.value, QStringLiteral("***"));
    EXPECT_TRUE(back.heldBytes.isEmpty());
}

// Covers a list with too few ports, and the two forms in which a port's menus can be stored: the
// older UserInterface and the newer UserInterface2.
TEST_F(IoLinkTreeItem, ThreePortElementsBecomeFourAndOlderMenusAreKept)
{
    host.text = slaveXml(QStringLiteral("<Xml><Port><DeviceName>a</DeviceName></Port>"
                                        "<Port><UserInterface><Observer><ObjectId>V_X</ObjectId></Observer></UserInterface></Port>"
                                        "<Port/></Xml>"));
    // No port is marked as changed here. The list does not have four elements, so it is built
    // anew, and the old DeviceName "a" is not carried over.
    ASSERT_TRUE(master.WriteTreeItemXml());
    xml::Document doc = document();
    ASSERT_EQ(doc.selectNodes(QStringLiteral("TreeItem/Xml/Port")).size(), 4u);
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port/DeviceName")).isNull()) << "unchanged ports stay empty";

    host.text = slaveXml(QStringLiteral("<Xml><Port/><Port><UserInterface><Observer><ObjectId>V_X</ObjectId>"
                                        "<Subindex>2</Subindex><Gradient>1.5</Gradient></Observer></UserInterface></Port>"
                                        "<Port/><Port/></Xml>"));
    // With four elements present only port 2 is marked; its product name is what ends up in
    // DeviceName.
    master.ports[1].productName = QStringLiteral("New");
    master.ports[1].portSetting = port::portChanged;
    ASSERT_TRUE(master.WriteTreeItemXml());
    doc = document();
    // The new element keeps its content and the older form of the menus beside it.
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[2]/DeviceName")).text(), QStringLiteral("New"));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[2]/UserInterface/Observer/ObjectId")).text(),
              QStringLiteral("V_X"));
    // The newer form is written even though the master has no menus for this port. This is what
    // lets the reader below tell "no menus" from "only the older form is there".
    EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[2]/UserInterface2")).isNull());

    // Read back, the newer form wins over the older.
    CGxExtPP reader;
    reader.hostMode = true;
    reader.hostTreeItem = &host;
    reader.ReadTreeItemXml();
    // The empty newer form counts: the V_X entry is still in the older one but must not come back
    // as a menu.
    EXPECT_TRUE(reader.ports[1].roleMenus.observer.empty());

    // A port with only the older form reads it as one menu without a name.
    host.text = slaveXml(QStringLiteral("<Xml><Port><UserInterface><Observer><ObjectId>V_X</ObjectId><Subindex>0x2</Subindex>"
                                        "<Gradient>1.5</Gradient></Observer><Observer><ObjectId>V_Y</ObjectId></Observer>"
                                        "</UserInterface></Port></Xml>"));
    reader.ReadTreeItemXml();
    // The two Observer elements are two references of one menu, not two menus. The subindex "0x2"
    // also shows that numbers with a hexadecimal prefix are accepted.
    ASSERT_EQ(reader.ports[0].roleMenus.observer.size(), 1u);
    EXPECT_EQ(reader.ports[0].roleMenus.observer[0].refs.size(), 2u);
    EXPECT_EQ(reader.ports[0].roleMenus.observer[0].refs[0].subindex, 2);
    EXPECT_EQ(reader.ports[0].roleMenus.observer[0].refs[0].gradient, 1.5);
}

// Port elements spread over more than one Xml element are gathered into the first: the document
// written holds exactly four, and they read back as the ports that were written.
TEST_F(IoLinkTreeItem, PortsSpreadOverTwoXmlElementsAreWrittenAsFourInTheFirst)
{
    // The totals are three, four and five. The second case matters most: the number is already
    // right, but the elements are spread over two parents, so counting them alone would not show
    // that the list needs to be rebuilt.
    struct Case {
        const char* name;
        const char* xml;
    };
    const Case cases[] = {
        {"two and one", "<Xml><Port/><Port/></Xml><Xml><Port><DeviceName>b</DeviceName></Port><Keep/></Xml>"},
        {"two and two", "<Xml><Port/><Port/></Xml><Xml><Port/><Port><DeviceName>d</DeviceName></Port><Keep/></Xml>"},
        {"four and one", "<Xml><Port/><Port/><Port/><Port/></Xml><Xml><Port><DeviceName>e</DeviceName></Port><Keep/></Xml>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.text = slaveXml(QString::fromLatin1(c.xml));
        for (int n = 0; n < 4; ++n) {
            // Starts each pass from an empty description and sets the changed bit again, so
            // nothing depends on what the previous case left behind. Port 2 stays unmarked
            // although it has a name in memory.
            master.ports[size_t(n)] = IOLINKDEVICEDESCRIPTION();
            master.ports[size_t(n)].productName = QStringLiteral("P%1").arg(n + 1);
            master.ports[size_t(n)].deviceId = 0x100 + n;
            master.ports[size_t(n)].portSetting = n == 1 ? 0 : port::portChanged;
        }
        ASSERT_TRUE(master.WriteTreeItemXml());
        xml::Document doc = document();
        const xml::NodeList all = doc.selectNodes(QStringLiteral("TreeItem/Xml/Port"));
        ASSERT_EQ(all.size(), 4u);
        // XPath counts from 1, so this is the first Xml element; together with the total of four
        // above, the second one has no Port left.
        EXPECT_EQ(doc.selectNodes(QStringLiteral("TreeItem/Xml[1]/Port")).size(), 4u);
        EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("TreeItem/Xml[2]/Keep")).isNull()) << "the rest stays";

        CGxExtPP reader;
        reader.hostMode = true;
        reader.hostTreeItem = &host;
        reader.ReadTreeItemXml();
        for (int n : {0, 2, 3}) {
            EXPECT_EQ(reader.ports[size_t(n)].productName, master.ports[size_t(n)].productName) << n;
            EXPECT_EQ(reader.ports[size_t(n)].deviceId, master.ports[size_t(n)].deviceId) << n;
        }
        EXPECT_TRUE(reader.ports[1].productName.isEmpty()) << "an unchanged port of a rebuilt list stays empty";
    }
}

// The mode is octet 18 of the 20 in the command's data. The settings leave out portChanged, so the
// command is written for ports that were not changed as well.
TEST_F(IoLinkTreeItem, StartUpCommandDataCarriesThePortMode)
{
    struct Case {
        int32_t setting;
        uint8_t in, out;
        // Without communicationMode the lengths decide: an output gives 02, an input 01, neither
        // 00. With it the low digit is 3; inputZeroOnError adds 80, dataStorage gives 63, and the
        // last combination of bits 33.
        const char* modeByte;
    } cases[] = {
        {0, 0, 0x01, "02"},
        {0, 0x01, 0, "01"},
        {0, 0, 0, "00"},
        {port::communicationMode | port::inputZeroOnError, 0x81, 0, "83"},
        {port::communicationMode | port::dataStorage, 0, 0, "63"},
        {port::communicationMode | port::dataStorage | port::dataStorageUpload | port::timestampInput, 0, 0, "33"},
    };
    for (const Case& c : cases) {
        host.text = slaveXml();
        master.ports[0].portSetting = c.setting;
        master.ports[0].pdInLengthCode = c.in;
        master.ports[0].pdOutLengthCode = c.out;
        ASSERT_TRUE(master.WriteTreeItemXml());
        const QString data = document().selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/CoE/InitCmds/InitCmd/Data")).text();
        // Forty digits are twenty octets; a shorter text would make the cut at digit 36 read
        // something else or nothing.
        ASSERT_EQ(data.size(), 40);
        EXPECT_EQ(data.mid(36, 2), QLatin1String(c.modeByte)) << data.toStdString();
    }
}

// The fallback to octets is an ordinary result and must not end the writing early: the outputs of
// the same port, the next port and the start-up commands come after it.
TEST_F(IoLinkTreeItem, AnOctetFallbackStillWritesTheRestOfTheDocument)
{
    host.text = slaveXml();
    for (int n = 0; n < 2; ++n) {
        IOLINKDEVICEDESCRIPTION& d = master.ports[static_cast<size_t>(n)];
        d.pdInLengthCode = 0x85;   // 48 bits with one byte item at the top: the closing gap has no type
        d.pdOutLengthCode = 0x81;
        // 0x85 means 6 octets, 48 bits. The item covers bits 40 to 47 and leaves a gap of 40 bits
        // below it.
        d.processDataIn.items = {item("v", 8, 40, "UINT8")};
        d.portSetting = port::portChanged;
    }
    ASSERT_TRUE(master.WriteTreeItemXml());
    const xml::Document doc = document();
    EXPECT_EQ(doc.selectNodes(QStringLiteral("TreeItem/EtherCAT/Slave/ProcessData/TxPdo")).size(), 2u);
    EXPECT_EQ(doc.selectNodes(QStringLiteral("TreeItem/EtherCAT/Slave/ProcessData/RxPdo")).size(), 2u);
    EXPECT_EQ(doc.selectNodes(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/CoE/InitCmds/InitCmd")).size(), 4u);
}

// Each failure has to reach the caller as a ComError, whether the document lacks the expected
// nodes, the host refuses to take or give it, or there is no host at all.
TEST_F(IoLinkTreeItem, FailuresOfTheHostAndMissingNodesAreRaised)
{
    // Well-formed XML without a TreeItem, so parsing succeeds and the missing node is what fails.
    host.text = QStringLiteral("<Other/>");
    EXPECT_THROW(master.WriteTreeItemXml(), ComError);
    EXPECT_EQ(host.consumed, 0) << "nothing is handed back";

    host.text = slaveXml();
    host.failConsume = true;
    EXPECT_THROW(master.WriteTreeItemXml(), ComError);
    host.failProduce = true;
    EXPECT_THROW(master.ReadTreeItemXml(), ComError);

    // Host mode is on but no tree item is set, so there is nothing to ask for a document.
    CGxExtPP alone;
    alone.hostMode = true;
    EXPECT_THROW(alone.GetHostDocument(), ComError);
}

TEST_F(IoLinkTreeItem, ReadBackOfAddressesAndPorts)
{
    struct Case {
        const char* what;
        QString xml;
        std::array<uint8_t, 6> netId;
        bool address;
    } cases[] = {
        {"six bytes from the end of the NoE command", slaveXml(), {5, 10, 27, 44, 1, 1}, true},
        {"a short command text", QStringLiteral("<TreeItem><EtherCAT><PexilAddress><PexilNetId>1.2.3.4.5.6</PexilNetId></PexilAddress>"
                                                "<Slave><Mailbox><NoE><InitCmds><InitCmd>0A0B0C0D</InitCmd></InitCmds></NoE></Mailbox></Slave>"
                                                "</EtherCAT></TreeItem>"),
         {10, 11, 12, 13, 0, 0}, false},
    };
    // One master reads both documents in turn. The second text has only four octets, so the two
    // zeros at the end show that the 1, 1 of the first case did not stay behind; likewise the
    // address must go back to 0, as the second document has a net id but no port.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.text = c.xml;
        master.ReadTreeItemXml();
        EXPECT_EQ(master.masterNetId, c.netId);
        EXPECT_EQ(master.masterAddress.netId[0] != 0, c.address) << "the address needs both net id and port";
    }

    // An address part that is no byte, or a port beyond 16 bits, is never wrapped: the address stays
    // 0 (no gateway, no master address) and one message names the element and its text.
    const struct {
        const char* what;
        const char* gateway;
        const char* netId;
        const char* port;
        std::array<uint8_t, 6> gatewayId;
        std::array<uint8_t, 6> addressId;
        uint16_t addressPort;
        const char* line;   // null: nothing reported
    } addresses[] = {
        {"well formed", "10.1.2.3.4.5", "5.10.27.44.3.1", "1004", {10, 1, 2, 3, 4, 5}, {5, 10, 27, 44, 3, 1}, 1004, nullptr},
        {"gateway part above 255", "10.1.2.3.300.5", "5.10.27.44.3.1", "1004", {}, {5, 10, 27, 44, 3, 1}, 1004,
         "IO-Link master: TreeItem/FbRemotePexilNetId \"10.1.2.3.300.5\" is no net id; it is not used."},
        {"master part above 255", "10.1.2.3.4.5", "5.10.256.44.3.1", "1004", {10, 1, 2, 3, 4, 5}, {}, 0,
         "IO-Link master: TreeItem/EtherCAT/PexilAddress/PexilNetId \"5.10.256.44.3.1\" is no net id; it is not used."},
        {"port beyond 16 bits", "10.1.2.3.4.5", "5.10.27.44.3.1", "70000", {10, 1, 2, 3, 4, 5}, {}, 0,
         "IO-Link master: TreeItem/EtherCAT/PexilAddress/PexilPort \"70000\" is no port number from 0 to 65535; "
         "it is not used."},
    };
    for (const auto& c : addresses) {
        SCOPED_TRACE(c.what);
        host.text = QStringLiteral("<TreeItem><FbRemotePexilNetId>%1</FbRemotePexilNetId><EtherCAT><PexilAddress>"
                                   "<PexilNetId>%2</PexilNetId><PexilPort>%3</PexilPort></PexilAddress></EtherCAT></TreeItem>")
                        .arg(QLatin1String(c.gateway), QLatin1String(c.netId), QLatin1String(c.port));
        // Collects the messages shown while it lives. It is made anew for each case and before the
        // read, so its list holds just what this document caused.
        forms::ScopedMsgBoxAnswer answers;
        master.ReadTreeItemXml();
        EXPECT_TRUE(std::equal(c.gatewayId.begin(), c.gatewayId.end(), master.gatewayNetId.netId));
        EXPECT_TRUE(std::equal(c.addressId.begin(), c.addressId.end(), master.masterAddress.netId));
        EXPECT_EQ(master.masterAddress.port, c.addressPort);
        // Compares the complete list: a well-formed document must show no message, and a bad one
        // exactly one, not one for each part.
        EXPECT_EQ(answers.texts(), c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{});
    }

    // Five elements for four ports, the first with nothing but its flags.
    host.text = slaveXml(QStringLiteral("<Xml><Port><Flags>0x00000F05</Flags></Port><Port/><Port/><Port/>"
                                        "<Port><DeviceName>fifth</DeviceName></Port></Xml>"));
    // Values from an earlier read. The first element names neither a product nor a device id, so
    // both must be emptied and not left as they were.
    master.ports[0].productName = QStringLiteral("stale");
    master.ports[0].deviceId = 9;
    master.ReadTreeItemXml();
    EXPECT_EQ(master.ports[0].portSetting, 0xF05);
    EXPECT_TRUE(master.ports[0].productName.isEmpty());
    EXPECT_EQ(master.ports[0].deviceId, 0u);
    // The surplus element must not land in any port, neither by overwriting the last nor by
    // starting again at the first.
    for (const auto& p : master.ports)
        EXPECT_NE(p.productName, QStringLiteral("fifth"));
}
