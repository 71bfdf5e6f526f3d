// PROFIBUS couplers and controllers: PrmData by model, CfgData from the terminals' DP identifiers
// (the catalogue left as it is), the substitute output identifier, the PLC identifiers of a
// controller, the terminal offsets, the archive's upgrades and the XML form of the slave data.
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/couplers/Profibus.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

constexpr uint32_t kWordIn2 = 3102;     // identifier 0x51: two input words
constexpr uint32_t kBytes4 = 5204;      // identifier 0x23: four output bytes
using tvk::test::kBits20;
constexpr uint32_t kBits200 = 1499;     // 200 input bits
constexpr uint32_t kMeasuring = 5559;

// The fixture describes five terminal types: two input words, four output bytes, digital inputs of
// 20 and 200 bits, and one terminal with 16 bits each way. The tests add them by type word and
// read back the CfgData, image sizes and offsets the coupler derives from them.
class Profibus : public test::CouplerModel {
protected:
    void SetUp() override
    {
        CouplerModel::SetUp();
        describe({kWordIn2, 2, false, 2, 16, 0});
        describe({kBytes4, 5, false, 1, 0, 32});
        describe({kBits20, 23, true, 20, 1, 0});
        describe({kBits200, 23, true, 200, 1, 0});
        describe({kMeasuring, 28, false, 1, 16, 16});
        identifiers(kWordIn2, "\x51");
        identifiers(kBytes4, "\x23");
    }
    // The type must already be described, so SetUp calls this after describe. The bytes are taken
    // as a C string and end at the first zero byte, so an identifier of 0x00 cannot be given this
    // way.
    void identifiers(uint32_t type, const char* bytes)
    {
        m_doc->catalogue().findByTypeWord(type)->busChannels[1].parameter = QByteArray(bytes);
    }
    std::unique_ptr<ProfibusCoupler> coupler(int boxType)
    {
        return std::make_unique<ProfibusCoupler>(m_device.get(), boxType, QStringLiteral("DP"), QString(), 0, 1);
    }
};

TEST_F(Profibus, PrmDataByModel)
{
    auto hv3550 = coupler(1001);
    EXPECT_EQ(hv3550->slave.prmData.toHex(' '), QByteArray("00 00 00 00 00 00 00 00 00 63 00 40 00 0a 00"));
    EXPECT_EQ(hv3550->fieldbusAddress(), 2);
    EXPECT_EQ(hv3550->slave.identNo, 0x7A15);
    auto nw3850 = coupler(1011);
    EXPECT_EQ(nw3850->slave.prmData.size(), 47);
    EXPECT_EQ(static_cast<uint8_t>(nw3850->slave.prmData[0]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(nw3850->slave.prmData[46]), 0x40);
    // A box type without model data gets an empty PrmData and a zero length limit instead of
    // another model's defaults.
    auto unknown = coupler(1111);
    EXPECT_TRUE(unknown->slave.prmData.isEmpty());
    EXPECT_EQ(unknown->slave.maxInputLen, 0);
}

TEST_F(Profibus, CfgDataFromTheTerminals)
{
    auto c = coupler(1001);
    add(*c, kWordIn2);
    add(*c, kBytes4);
    add(*c, kBits20);
    // Identifier 0x51 means two input words; it becomes 0x93, four input bytes with consistency
    // over the whole length. 0x23 passes through unchanged, and the 20 single bits are packed into
    // 3 bytes, which gives 0x12 (length minus one in the low four bits).
    EXPECT_EQ(c->slave.cfgData.toHex(' '), QByteArray("93 23 12"));
    // The word identifier was rewritten for CfgData only.
    EXPECT_EQ(m_doc->catalogue().findByTypeWord(kWordIn2)->busChannels[1].parameter, QByteArray("\x51"));
    EXPECT_EQ(c->inputImageSize, (4 + 4) * 8);   // 4 bytes of words, 3 bytes of bits: taken up to 8
    EXPECT_EQ(c->outputImageSize, 4 * 8);

    auto many = coupler(1001);
    add(*many, kBits200);
    // 200 bits are 25 bytes, but one identifier of this form covers at most 16 units, so they are
    // split: 0x1f for 16 bytes and 0x18 for the remaining 9.
    EXPECT_EQ(many->slave.cfgData.toHex(' '), QByteArray("1f 18"));
}

// Bit terminals lie behind the byte and word data whatever their place in the coupler. The bits
// are added second here, yet the byte terminal after them still gets input offset 32, straight
// behind the two words.
TEST_F(Profibus, TerminalOffsetsFromTheIdentifiers)
{
    auto c = coupler(1001);
    TermDef* words = add(*c, kWordIn2);
    TermDef* bits = add(*c, kBits20);
    TermDef* bytes = add(*c, kBytes4);
    EXPECT_EQ(c->terminalBitOffset(0, words), 0);
    EXPECT_EQ(c->terminalBitOffset(0, bytes), 32);
    EXPECT_EQ(c->terminalBitOffset(1, bytes), 0);
    EXPECT_EQ(c->terminalBitOffset(0, bits), 32);
    // The diagnostic byte goes ahead of the input data, so input offsets grow by 8 bits (32 to 40)
    // while output offsets stay as they were.
    c->diagnosticByte = 1;
    EXPECT_EQ(c->terminalBitOffset(0, bytes), 40);
    EXPECT_EQ(c->terminalBitOffset(1, bytes), 0);
}

TEST_F(Profibus, SubstituteOutputIdentifier)
{
    auto c = coupler(1009);
    add(*c, kBits20);
    EXPECT_EQ(c->slave.cfgData.toHex(' '), QByteArray("12"));
    EXPECT_FALSE(c->slave.prmBit(3, 5));

    // With bit 6 of PrmData byte 9 cleared, a coupler that has inputs but no outputs gets the
    // identifier 0x20, one output byte. Writing the bit does not rebuild CfgData; updateItem does,
    // and it also sets bit 5 of byte 3 to mark the substitute. The byte takes no room in the
    // output image, whose size stays 0.
    c->slave.setPrmBit(9, 6, false);
    c->updateItem(1);
    EXPECT_EQ(c->slave.cfgData.toHex(' '), QByteArray("20 12"));
    EXPECT_TRUE(c->slave.prmBit(3, 5));
    EXPECT_EQ(c->outputImageSize, 0);

    // Behind the status word's identifier when the coupler has one.
    c->statusWord = 1;
    c->updateItem(1);
    EXPECT_EQ(c->slave.cfgData.toHex(' '), QByteArray("12 20"));
}

TEST_F(Profibus, LengthLimitsAndMasters)
{
    auto small = coupler(1004);   // 32 bytes at most
    add(*small, kBits200);
    // One terminal needs 25 bytes and fits; two need 50 and exceed the 32. The input size then
    // drops to 0 rather than being cut to the limit, and one message is left in the document.
    add(*small, kBits200);
    EXPECT_EQ(small->inputImageSize, 0);
    EXPECT_EQ(m_doc->takeMessages().size(), 1);

    // The master's device type decides the image size too. Under type 34 both directions take a
    // fixed 2048 bits, although the terminal fills just 3 input bytes.
    m_device->deviceType = 34;
    auto cp = coupler(1001);
    add(*cp, kBits20);
    EXPECT_EQ(cp->inputImageSize, 2048);
    EXPECT_EQ(cp->outputImageSize, 2048);
    m_device->deviceType = 38;
    // The size is worked out again on update, not when deviceType is assigned. Type 38 gives the 3
    // bytes taken up to 4, which is 32 bits, plus 32 more.
    cp->updateItem(1);
    EXPECT_EQ(cp->inputImageSize, 32 + 32);
}

TEST_F(Profibus, BoxModuleIdentNoFromItsTerminal)
{
    auto box = coupler(1030);
    // The box gets its ident number from the terminal added to it, and its configuration is valid
    // with that one terminal; a second terminal makes checkConfig fail.
    add(*box, kMeasuring);
    EXPECT_EQ(box->slave.identNo, 0x0C33);
    QStringList messages;
    EXPECT_TRUE(box->checkConfig(messages));
    add(*box, kBits20);
    EXPECT_FALSE(box->checkConfig(messages));
}

TEST_F(Profibus, ControllerPlcIdentifiersAndPrmData)
{
    ProfibusController c(m_device.get(), 1011, QStringLiteral("NW"), QString(), 0, 1);
    add(c, kBits20);
    c.plcVars()->fillFromTable1(20, 3);
    // After 0x12 for the terminal's 3 bytes come the PLC identifiers. 20 input bytes exceed 16, so
    // they take the two-byte form: 0x40 for inputs, then 0x93, whose low six bits hold 19, the
    // length minus one. The 3 output bytes fit the short form, 0xa2.
    EXPECT_EQ(c.slave.cfgData.toHex(' '), QByteArray("12 40 93 a2"));
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[42]), 20);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[39]), 3);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[40]), 0);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[41]), 128);
    EXPECT_EQ(c.terminalBitOffset(0, nullptr), 24);   // the PLC data follow 3 bytes of bits
    EXPECT_EQ(c.inputImageSize, (4 + 20) * 8);

    struct Case {
        int bytes;
        int direction;
        const char* hex;
    };
    // Direction 0 is input and 1 is output. No bytes give no identifier, 16 still fit the short
    // form, and 64 are the most one length byte can hold (0xbf). 70 bytes are therefore split into
    // 64 and 6, the latter as 0x85.
    for (const Case& k : {Case{0, 0, ""}, Case{16, 0, "9f"}, Case{64, 1, "80 bf"}, Case{70, 0, "40 bf 40 85"}})
        EXPECT_EQ(plcIdentifiers(k.bytes, k.direction).toHex(' '), QByteArray(k.hex)) << k.bytes;

    std::array<uint16_t, 16> block{};
    block[12] = 0x0107;
    block[14] = 0x22;
    block[15] = 0x1234;
    c.setPlcBlock(block);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[43]), 0x07);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[13]), 0x22);
    // Word 15 is stored high byte first: 0x1234 puts 0x12 in byte 45 and 0x34 in byte 46.
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[45]), 0x12);
    EXPECT_EQ(static_cast<uint8_t>(c.slave.prmData[46]), 0x34);
}

// The controller's PLC block is its PrmData: words 12, 13, 15 in bytes 43, 44, 45/46 (when PrmData
// holds them), word 14 in byte 13; the other words are not kept. What changes PrmData changes the
// block, and a block set is read back as far as PrmData keeps it.
TEST_F(Profibus, ControllerPlcBlockIsReadFromPrmData)
{
    ProfibusController c(m_device.get(), 1011, QStringLiteral("NW"), QString(), 0, 1);
    ASSERT_GT(c.slave.prmData.size(), 46);
    // Each case below cuts its PrmData from this copy, so the bytes written directly in between do
    // not carry over.
    const QByteArray factory = c.slave.prmData;
    auto words = [&] {
        const std::array<uint16_t, 16> b = c.plcBlock();
        return std::vector<uint16_t>(b.begin(), b.end());
    };
    // Builds the 16 words expected from a read: the given ones, and zero for those PrmData does
    // not keep.
    auto only = [](std::initializer_list<std::pair<int, uint16_t>> set) {
        std::vector<uint16_t> w(16, 0);
        for (const auto& [i, v] : set)
            w[size_t(i)] = v;
        return w;
    };
    // The model's own PrmData: byte 13 = 0x81, 43 = 0x05, 44 = 0x01, 45/46 = 0x0040.
    EXPECT_EQ(words(), only({{12, 0x05}, {13, 0x01}, {14, 0x81}, {15, 0x0040}}));

    c.slave.prmData[43] = char(0x77);
    c.slave.prmData[45] = char(0x12);
    EXPECT_EQ(words(), only({{12, 0x77}, {13, 0x01}, {14, 0x81}, {15, 0x1240}}));

    std::array<uint16_t, 16> block{};
    // High and low byte of each word differ, so a swapped or misplaced byte shows up. Word 12 is
    // 0x0D0C and reads back as 0x0C; word 15 is 0x100F and comes back whole.
    for (int i = 0; i < 16; ++i)
        block[size_t(i)] = static_cast<uint16_t>(0x0100 * (i + 1) + i);
    struct Case {
        int prmLength;
        std::vector<uint16_t> read;
    };
    // 47 bytes reach index 46 and hold everything. With 46 the second half of word 15 has no
    // place, and words 12 and 13 are then left out too, although bytes 43 and 44 exist. Word 14
    // needs just byte 13, so 14 bytes are enough and 13 are not. Setting a block must not lengthen
    // PrmData.
    const Case cases[] = {
        {47, only({{12, 0x0C}, {13, 0x0D}, {14, 0x0E}, {15, 0x100F}})},
        {46, only({{14, 0x0E}})},
        {14, only({{14, 0x0E}})},
        {13, only({})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prmLength);
        c.slave.prmData = factory.left(k.prmLength);
        c.setPlcBlock(block);
        EXPECT_EQ(words(), k.read);
        EXPECT_EQ(c.slave.prmData.size(), k.prmLength);
    }
}

TEST_F(Profibus, OldArchivesAreUpgraded)
{
    m_device->deviceType = 4;   // a master whose old boxes had a state byte
    ProfibusCoupler src(m_device.get(), 1004, QStringLiteral("Old"), QString(), 0, 1);
    Archive out(m_doc.get());
    // The qualified call writes the base part alone, so the version number that follows can be
    // chosen by hand to imitate an old archive.
    src.TreeItem::serialize(out);
    out.writeI32(2);

    ProfibusCoupler box(m_device.get(), 1004, QStringLiteral("Box"), QString(), 0, 1);
    box.slave.prmData = QByteArray(37, '\0');
    box.slave.setPrmBit(3, 3, true);
    Archive in(out.data(), m_doc.get());
    box.serialize(in);
    // The load must use up exactly what was written; anything left over would shift whatever is
    // read next from the same archive.
    EXPECT_EQ(in.remaining(), 0);
    ASSERT_EQ(box.groups().size(), 2u);
    ASSERT_EQ(box.groups()[0]->variables().size(), 1u);
    EXPECT_EQ(box.groups()[0]->variables()[0]->name, QStringLiteral("DpState"));
    EXPECT_EQ(box.slave.prmData.size(), 15);
    EXPECT_EQ(box.diagnosticByte, 1);

    Archive bad(m_doc.get());
    src.TreeItem::serialize(bad);
    // A negative version is refused with an exception instead of being treated as a very old one.
    bad.writeI32(-1);
    ProfibusCoupler negative;
    Archive badIn(bad.data(), m_doc.get());
    EXPECT_THROW(negative.serialize(badIn), ArchiveError);
}

TEST_F(Profibus, SlaveDataInXml)
{
    auto c = coupler(1001);
    add(*c, kWordIn2);
    c->slave.watchdogOn = true;
    c->slave.watchdogTime = 300;
    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("Item"));
    ASSERT_EQ(c->saveXml(root, 0), 0);
    EXPECT_EQ(root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/ProfibusSlave/CfgData")).text(), QStringLiteral("93"));

    // The second coupler has no device and no box type, so the values compared below must have
    // come from the XML.
    ProfibusCoupler back;
    ASSERT_EQ(back.loadXml(root), 0);
    EXPECT_EQ(back.slave.prmData, c->slave.prmData);
    EXPECT_EQ(back.slave.cfgData, c->slave.cfgData);
    EXPECT_TRUE(back.slave.watchdogOn);
    EXPECT_EQ(back.slave.watchdogTime, 300);
    EXPECT_EQ(back.slave.identNo, 0x7A15);
    EXPECT_EQ(back.fieldbusAddress(), 2);

    // An empty PrmData is not written, and loading keeps what the slave had.
    auto empty = coupler(1111);
    xml::Document doc2;
    xml::Node root2 = doc2.createRoot(QStringLiteral("Item"));
    ASSERT_EQ(empty->saveXml(root2, 0), 0);
    EXPECT_TRUE(root2.selectSingleNode(QStringLiteral("TreeItem/BoxDef/ProfibusSlave/PrmData")).isNull());
    ProfibusCoupler keeps;
    keeps.slave.prmData = QByteArray("\x01\x02", 2);
    ASSERT_EQ(keeps.loadXml(root2), 0);
    EXPECT_EQ(keeps.slave.prmData, QByteArray("\x01\x02", 2));
}

} // namespace
