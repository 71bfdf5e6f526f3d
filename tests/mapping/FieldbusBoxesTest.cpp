// The box base (type table, image offsets, own variables, XML form) and the SERCOS and Ethernet
// couplers' images: cyclic values, diagnostic words, terminal offsets and their archives.
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/BoxTypes.h"
#include "services/mapping/model/couplers/Ethernet.h"
#include "services/mapping/model/couplers/Sercos.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

constexpr uint32_t kCombi48 = 5148;     // one channel, 48 bits each way
constexpr uint32_t kTwo32 = 5232;       // two channels, 32 bits each way
constexpr uint32_t kDigital40 = 1440;   // 40 input bits
constexpr uint32_t kDigital2 = 1402;    // 2 input bits
using tvk::test::kWord16;

// Adds five terminal descriptions to the coupler model and offers makers for the two couplers. In
// describe the last three numbers are the channel count and the bits in and out per channel:
// kDigital40 is 40 channels of 1 input bit.
class Boxes : public test::CouplerModel {
protected:
    void SetUp() override
    {
        // The base sets up first, since the descriptions are added to the model it prepares.
        CouplerModel::SetUp();
        describe({kCombi48, 5, false, 1, 48, 48});
        describe({kTwo32, 5, false, 2, 32, 32});
        describe({kDigital40, 23, true, 40, 1, 0});
        describe({kDigital2, 23, true, 2, 1, 0});
        describe({kWord16, 2, false, 1, 16, 0});
    }
    std::unique_ptr<SercosCoupler> sercos()
    {
        return std::make_unique<SercosCoupler>(m_device.get(), 3013, QString(), QString(), 1);
    }
    std::unique_ptr<EthernetCoupler> ethernet()
    {
        return std::make_unique<EthernetCoupler>(m_device.get());
    }
    // Reduces a list to pairs of ident and type, so that a whole list can be compared in one step,
    // order included.
    static std::vector<std::pair<int, int>> identsAndTypes(const std::vector<SercosValue>& list)
    {
        std::vector<std::pair<int, int>> r;
        for (const SercosValue& v : list)
            r.emplace_back(v.ident, v.type);
        return r;
    }
};

TEST_F(Boxes, TypeTableAndOffsetsInTheDevice)
{
    ASSERT_NE(findBoxType(5004), nullptr);
    EXPECT_STREQ(findBoxType(5004)->name, "HV5800");
    EXPECT_EQ(findBoxType(5004)->fieldbus, 7);
    EXPECT_EQ(findBoxType(4711), nullptr);
    // A box can be built with a type the table does not list; it just has no description.
    BoxDef unknown(m_device.get(), 4711, QStringLiteral("X"), QString());
    EXPECT_TRUE(unknown.typeDescription().isEmpty());

    BoxDef a(m_device.get(), 1, QStringLiteral("A"), QString());
    BoxDef b(m_device.get(), 1, QStringLiteral("B"), QString());
    BoxDef c(m_device.get(), 1, QStringLiteral("C"), QString());
    EXPECT_TRUE(a.typeDescription().contains(QLatin1String("HV2550")));
    a.inputImageSize = 24;
    a.outputImageSize = 9;
    b.inputImageSize = 100;
    // A box starts where the images of the boxes before it end: 24 + 100 = 124 input bits for the
    // third one.
    m_device->boxes() = {&a, &b, &c};
    EXPECT_EQ(a.bitOffset(0), 0);
    EXPECT_EQ(c.bitOffset(0), 124);
    EXPECT_EQ(c.byteOffset(1), 2);   // 9 bits: a partial byte counts
    // A disabled box takes no room, so the third moves from 124 back to 24.
    b.disabled = true;
    EXPECT_EQ(c.bitOffset(0), 24);
    // The list holds pointers to boxes local to this test, while the device belongs to the
    // fixture. It must be emptied before they go out of scope.
    m_device->boxes().clear();

    // Identifiers from the document; none without one.
    EXPECT_GT(a.id, 0);
    BoxDef loose(nullptr, 1, QStringLiteral("L"), QString());
    EXPECT_EQ(loose.id, 0);
}

TEST_F(Boxes, OwnVariablesAndXml)
{
    BoxDef box(m_device.get(), 1, QStringLiteral("Box"), QString());
    box.groups().push_back(std::make_unique<VarGrpDef>(&box, VarGrpDef::kInputs, QStringLiteral("In"), QString(), true));
    VarGrpDef& g = *box.groups()[0];
    g.insertSorted(std::make_unique<VarDef>(&g, QStringLiteral("A"), QString(), 0, 5, 0, 0, 0, 0, 0));
    g.insertSorted(std::make_unique<VarDef>(&g, QStringLiteral("B"), QString(), 1, 5, 0, 2, 0, 0, 0));
    g.insertSorted(std::make_unique<VarDef>(&g, QStringLiteral("C"), QString(), 0, 5, 0, 4, 0, 0, 0));
    // The first argument is the direction and the second counts within that direction alone: B is
    // an output, so C is input number 1 although it was added third.
    EXPECT_EQ(box.findOwnVariable(0, 1)->name, QStringLiteral("C"));
    EXPECT_EQ(box.findOwnVariable(1, 0)->name, QStringLiteral("B"));
    EXPECT_EQ(box.findOwnVariable(0, 2), nullptr);

    // No address for a plain box; a port without its time-out keeps the time-out.
    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("Item"));
    box.pexilPort = 7;
    ASSERT_EQ(box.saveXml(root, 0), 0);
    EXPECT_TRUE(root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/FieldbusAddress")).isNull());
    xml::Document other;
    ASSERT_TRUE(other.loadXML(QStringLiteral(
        "<Item><TreeItem><BoxDef><PexilAddress><PexilPort>12</PexilPort></PexilAddress></BoxDef></TreeItem></Item>")));
    BoxDef read(m_device.get(), 1, QStringLiteral("R"), QString());
    // Preset to a value the XML does not mention, to show that loading leaves it alone.
    read.pexilTimeout = 9;
    ASSERT_EQ(read.loadXml(other.documentElement()), 0);
    EXPECT_EQ(read.pexilPort, 12);
    EXPECT_EQ(read.pexilTimeout, 9);
    // A null node gives a non-zero result instead of a read.
    EXPECT_NE(read.loadXml(xml::Node()), 0);
}

TEST_F(Boxes, SercosCyclicValues)
{
    auto c = sercos();
    add(*c, kCombi48, QStringLiteral("Drive"));
    add(*c, kTwo32);
    // Type 5 takes 2 bytes and type 7 takes 4, together the 6 bytes checked below, which equal the
    // 48 bits of the first terminal. The second terminal is attached too, yet the lists hold no
    // more than these two entries.
    const std::vector<std::pair<int, int>> both = {{0x2005, 5}, {0x2000, 7}};
    EXPECT_EQ(identsAndTypes(c->cyclicLists[0]), both);
    EXPECT_EQ(identsAndTypes(c->cyclicLists[1]), both);
    EXPECT_EQ(c->cyclicLists[0][0].name, QByteArray("Chn 0: 'Drive' C/S"));
    EXPECT_EQ(c->cyclicByteSize(0), 6);

    auto digital = sercos();
    add(*digital, kDigital40);
    // 40 input bits do not fit in one 32-bit value, so two are made, with idents 10 apart. They
    // take 64 bits of the input image, and with no outputs the output image keeps just its 16
    // bits.
    EXPECT_EQ(identsAndTypes(digital->cyclicLists[0]), (std::vector<std::pair<int, int>>{{0x2000, 7}, {0x200A, 7}}));
    EXPECT_EQ(digital->cyclicLists[0][1].name, QByteArray("Chn 1: digital inputs"));
    EXPECT_TRUE(digital->cyclicLists[1].empty());
    EXPECT_EQ(digital->inputImageSize, 16 + 64);
    EXPECT_EQ(digital->outputImageSize, 16);

    // The address is kept in 16 bits: 70000 - 65536 = 4464 is stored, and the call returns 1.
    EXPECT_EQ(digital->setFieldbusAddress(70000), 1);
    EXPECT_EQ(digital->fieldbusAddress(), 4464);
}

TEST_F(Boxes, SercosUserValuesAndMarksSurviveARebuild)
{
    auto c = sercos();
    add(*c, kDigital40);
    SercosValue user;
    user.ident = 0x3000;
    user.type = 5;
    user.name = "mine";
    // The user's value is appended behind the two generated ones, but after the rebuild it stands
    // first and they follow. The mark set at index 1 is therefore expected at index 2, still on
    // ident 0x200A.
    c->cyclicLists[0].push_back(user);
    c->cyclicLists[0][1].flags |= SercosValue::kMarked;   // ident 0x200A
    c->updateItem(1);
    ASSERT_EQ(c->cyclicLists[0].size(), 3u);
    EXPECT_EQ(c->cyclicLists[0][0].ident, 0x3000);
    EXPECT_FALSE(c->cyclicLists[0][1].flags & SercosValue::kMarked);
    EXPECT_TRUE(c->cyclicLists[0][2].flags & SercosValue::kMarked);
    // The user value of type 5 adds the second 16 bits.
    EXPECT_EQ(c->inputImageSize, 16 + 16 + 64);
}

TEST_F(Boxes, SercosArchive)
{
    auto c = sercos();
    c->setFieldbusAddress(12);
    SercosValue p;
    p.ident = 0x1001;
    p.type = 7;
    p.name = QByteArray(40, 'x');   // longer than a record holds
    c->parameterList.push_back(p);
    add(*c, kDigital40);
    Archive out(m_doc.get());
    c->serialize(out);
    SercosCoupler back;
    Archive in(out.data(), m_doc.get());
    back.serialize(in);
    // Nothing left over shows that reading consumed exactly what writing produced; a field missing
    // on one side would shift everything after it.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(back.sercosAddress, 12);
    ASSERT_EQ(back.parameterList.size(), 1u);
    EXPECT_EQ(back.parameterList[0].name, QByteArray(31, 'x'));
    EXPECT_EQ(back.cyclicLists[0].size(), 2u);

    // The older coupler version drops the cyclic lists (they are rebuilt).
    m_doc->setFormatSetting(440);
    Archive old(m_doc.get());
    c->serialize(old);
    SercosCoupler fromOld;
    Archive oldIn(old.data(), m_doc.get());
    fromOld.serialize(oldIn);
    EXPECT_EQ(oldIn.remaining(), 0);
    EXPECT_TRUE(fromOld.cyclicLists[0].empty());
    EXPECT_EQ(fromOld.cyclicIdentBase, 0x2000);

    // A count of values the data cannot hold is refused before anything is read.
    QByteArray bytes = out.data();
    // The pattern is little-endian: 4d 01 00 00 is 333 in four bytes and 0c 00 is address 12 in
    // two.
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("4d0100000c00"));   // version 333, address 12
    // indexOf returns -1 when nothing matches, and the writes below would then hit unrelated
    // bytes.
    ASSERT_GE(at, 0);
    // FE FF reads as 65534 values, far more than the remaining bytes could supply.
    bytes[at + 8] = char(0xFE);
    bytes[at + 9] = char(0xFF);
    SercosCoupler bad;
    Archive badIn(bytes, m_doc.get());
    EXPECT_THROW(bad.serialize(badIn), ArchiveError);
}

TEST_F(Boxes, EthernetImageAndTerminalOffsets)
{
    auto c = ethernet();
    TermDef* bits = add(*c, kDigital2);
    TermDef* word = add(*c, kWord16);
    // 16 bits for the word, 16 for the two digital bits, which are filled up to a full word, and
    // 48 for three diagnostic words.
    EXPECT_EQ(c->inputImageSize, 80);
    EXPECT_EQ(c->outputImageSize, 0);
    // The word terminal comes first in the image although it was added second; the digital bits
    // follow it at 16.
    EXPECT_EQ(c->terminalBitOffset(0, word), 0);
    EXPECT_EQ(c->terminalBitOffset(0, bits), 16);

    // These two settings put 32 bits in front of the terminal data, so the word moves from 0 to 32
    // and the image grows by the same amount.
    c->firstOwnData = 1;
    c->statusWord = 1;
    c->updateItem(1);
    EXPECT_EQ(c->terminalBitOffset(0, word), 32);
    EXPECT_EQ(c->inputImageSize, 32 + 32 + 48);
}

TEST_F(Boxes, EthernetDiagnosticWordsAreTheLastInputBytes)
{
    auto c = ethernet();
    add(*c, kWord16);
    c->groups().push_back(std::make_unique<VarGrpDef>(c.get(), VarGrpDef::kInputs, QStringLiteral("In"), QString(), true));
    VarGrpDef& g = *c->groups()[0];
    // Fewer than three variables: those there are take the last words, nothing else is touched.
    g.insertSorted(std::make_unique<VarDef>(&g, QStringLiteral("D1"), QString(), 0, 5, 0, 0, 0, 0, 0));
    g.insertSorted(std::make_unique<VarDef>(&g, QStringLiteral("D2"), QString(), 0, 5, 0, 2, 0, 0, 0));
    c->updateItem(1);
    c->updateAddresses();
    const int end = c->inputImageSize / 8;   // 16 + 48 bits
    EXPECT_EQ(end, 8);
    // The three diagnostic words fill bytes 2 to 7. Two variables get the last two of them, at 4
    // and 6, whatever offsets they were created with.
    EXPECT_EQ(g.variables()[0]->byteOffset, end - 4);
    EXPECT_EQ(g.variables()[1]->byteOffset, end - 2);
}

TEST_F(Boxes, EthernetArchiveAndXml)
{
    auto c = ethernet();
    c->hostName = QStringLiteral("station-7");
    c->ethFlags = 0x0301;
    Archive out(m_doc.get());
    c->serialize(out);
    EthernetCoupler back;
    Archive in(out.data(), m_doc.get());
    back.serialize(in);
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(back.hostName, QStringLiteral("station-7"));
    // Bit 2 stays clear when there is no address, and the archive then leaves out the six address
    // bytes. The size comparison below shows them being added.
    EXPECT_EQ(back.ethFlags & 4u, 0u);   // no hardware address written
    // The 3 is the high byte of 0x0301.
    EXPECT_EQ(back.flagByte(), 3);

    c->hardwareAddress = {0, 1, 2, 3, 4, 5};
    Archive withAddress(m_doc.get());
    c->serialize(withAddress);
    EXPECT_EQ(withAddress.data().size(), out.data().size() + 6);
    EthernetCoupler back2;
    Archive in2(withAddress.data(), m_doc.get());
    back2.serialize(in2);
    EXPECT_TRUE(back2.hasHardwareAddress());
    EXPECT_EQ(back2.hardwareAddress[5], 5);

    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("Item"));
    ASSERT_EQ(c->saveXml(root, 0), 0);
    EthernetCoupler fromXml;
    ASSERT_EQ(fromXml.loadXml(root), 0);
    EXPECT_EQ(fromXml.hostName, QStringLiteral("station-7"));
}

// Checks a controller whose PLC variables share the input image with one word terminal and the
// diagnostic words.
TEST_F(Boxes, EthernetControllerPlcStart)
{
    EthernetController c(m_device.get());
    c.groups().push_back(std::make_unique<VarGrpDef>(&c, VarGrpDef::kInputs, QStringLiteral("In"), QString(), true));
    c.groups().push_back(std::make_unique<VarGrpDef>(&c, VarGrpDef::kOutputs, QStringLiteral("Out"), QString(), true));
    add(c, kWord16);
    // The first argument ends up in plcBlock[3] and the second in plcBlock[1], as checked below.
    c.plcVars()->fillFromTable1(3, 1);
    c.updateItem(1);
    // The PLC inputs start where the diagnostic words started: 16 bits of terminal data.
    EXPECT_EQ(c.terminalBitOffset(0, nullptr), 16);
    EXPECT_EQ(c.plcBlock[3], 3);
    EXPECT_EQ(c.plcBlock[1], 1);
    // 64 bits is what a plain coupler with this one terminal needs; the controller takes 32 more.
    EXPECT_EQ(c.inputImageSize, 64 + 32);
    EXPECT_EQ(c.outputImageSize, 16);
}

} // namespace
