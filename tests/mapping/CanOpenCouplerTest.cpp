// CANopen couplers: the PDO layout, COB-IDs, PDO table and SDO list derived from the terminals,
// the terminals' offsets in the box image, the configuration check, and the coupler's archive and
// XML forms.
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/archive/ItemExchange.h"
#include "services/mapping/model/couplers/CanOpen.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

constexpr uint32_t kDigitalIn16 = 1416;    // 16 channels of 1 input bit
constexpr uint32_t kDigitalOut16 = 2416;   // 16 channels of 1 output bit
// 70 channels of 1 input bit: 64 of them fill one PDO of 8 bytes, the other 6 need a second.
constexpr uint32_t kDigitalIn70 = 1470;
constexpr uint32_t kAnalogIn5 = 3105;      // 5 channels of 16 input bits, group 7
constexpr uint32_t kEightByteIn6 = 6408;   // 6 channels of 64 input bits

// Packs a PDO mapping entry as CANopen defines it: object index in the upper 16 bits, then
// subindex, then length in bits. entry(0x6000, 1, 8) is 0x60000108.
uint32_t entry(uint32_t object, uint32_t sub, uint32_t bits)
{
    return object << 16 | sub << 8 | bits;
}

class CanOpen : public test::CouplerModel {
protected:
    // The base class sets up the document and device first. Each description gives type word,
    // group, a flag set for the digital types, channel count, and input and output bits per
    // channel. They must exist before a test adds terminals, whose channels are built from them.
    void SetUp() override
    {
        CouplerModel::SetUp();
        describe({kDigitalIn16, 23, true, 16, 1, 0});
        describe({kDigitalOut16, 24, true, 16, 0, 1});
        describe({kDigitalIn70, 23, true, 70, 1, 0});
        describe({kAnalogIn5, 7, false, 5, 16, 0});
        describe({kEightByteIn6, 5, false, 6, 64, 0});
    }
    // The address is set before terminals are added, since the default COB-IDs are a base value
    // plus the node number.
    std::unique_ptr<CanOpenCoupler> coupler(int boxType, int node = 2)
    {
        auto c = std::make_unique<CanOpenCoupler>(m_device.get(), boxType, QStringLiteral("CAN"), QString(), 0, 0);
        c->setFieldbusAddress(node);
        return c;
    }
};

TEST_F(CanOpen, DigitalPdosOfNodeTwo)
{
    auto c = coupler(5004);
    add(*c, kDigitalIn16);
    add(*c, kDigitalOut16);

    ASSERT_EQ(c->txPdos.size(), 1u);
    ASSERT_EQ(c->rxPdos.size(), 1u);
    // Node 2 on the transmit base 0x180; the receive PDO below uses 0x200 in the same way. The 16
    // channels are mapped as two entries of 8 bits, hence the length of 2 bytes.
    EXPECT_EQ(c->txPdos[0].cobId, 0x182);
    EXPECT_EQ(c->txPdos[0].length, 2);
    EXPECT_EQ(c->txPdos[0].entries, (std::vector<uint32_t>{entry(0x6000, 1, 8), entry(0x6000, 2, 8)}));
    EXPECT_EQ(c->rxPdos[0].cobId, 0x202);
    EXPECT_EQ(c->rxPdos[0].entries, (std::vector<uint32_t>{entry(0x6200, 1, 8), entry(0x6200, 2, 8)}));
    // The image grows in steps of 64 bits, so 16 bits of either direction take up 64.
    EXPECT_EQ(c->inputImageSize, 64);
    EXPECT_EQ(c->outputImageSize, 64);
    EXPECT_EQ(c->nodeParams.ioKinds, 3);
    EXPECT_EQ(c->nodeParams.emergencyCobId, 0x82);
    EXPECT_EQ(c->nodeParams.guardCobId, 0x702);

    // The PDO table: transmit first, 7 bytes each.
    EXPECT_EQ(c->pdoTable.toHex(' '), QByteArray("01 02 82 01 ff 00 00 00 02 02 02 ff 00 00"));

    // The SDO list of this model: the first PDO of each direction, the settings word; no
    // analog PDOs, so their default flags are cleared.
    const std::vector<CanSdoObj> expected = {
        {0x1400, 1, 4, 0x202}, {0x1400, 2, 1, 255}, {0x1800, 1, 4, 0x182}, {0x1800, 2, 1, 255},
        {0x5500, 0, 4, 0xFFFF0000u},
    };
    EXPECT_EQ(c->sdoList, expected);
    // All five entries are generated ones, so the list holds no user entries at this point.
    EXPECT_EQ(c->generatedSdoCount, 5);
    EXPECT_EQ(c->defaultPdoFlags, 3);
    // Packed: index, subindex, length, then the value's bytes.
    EXPECT_EQ(c->sdoBlob.left(9).toHex(' '), QByteArray("00 14 01 04 00 02 02 00 00"));
}

TEST_F(CanOpen, SecondDigitalPdoTakesTheNextDefaultCobId)
{
    auto c = coupler(5004, 5);
    add(*c, kDigitalIn70);
    ASSERT_EQ(c->txPdos.size(), 2u);
    // The second transmit PDO takes default number 3, 0x380 + 5 = 0x385, because number 2 (0x280)
    // is the one that analog inputs begin with. The 6 bits left over fit one byte, subindex 9, and
    // 70 bits round up to an image of 128.
    EXPECT_EQ(c->txPdos[1].cobId, c->defaultCobId(1, 3));
    EXPECT_EQ(c->txPdos[1].cobId, 0x385);
    EXPECT_EQ(c->txPdos[1].length, 1);
    EXPECT_EQ(c->txPdos[1].entries.front(), entry(0x6000, 9, 8));
    EXPECT_EQ(c->inputImageSize, 128);
}

TEST_F(CanOpen, CompactAnalogInputsByBoxType)
{
    auto c = coupler(5004);
    add(*c, kAnalogIn5);
    // Five channels of 2 bytes make 10: four fill the first PDO and the fifth goes into the
    // second. With no digital inputs the first default COB-ID stays unused and the numbering
    // begins at 0x280 + 2.
    ASSERT_EQ(c->txPdos.size(), 2u);
    EXPECT_EQ(c->txPdos[0].cobId, 0x282);
    EXPECT_EQ(c->txPdos[0].length, 8);
    EXPECT_EQ(c->txPdos[1].cobId, 0x382);
    EXPECT_EQ(c->txPdos[1].length, 2);
    EXPECT_EQ(c->txPdos[0].entries.front(), entry(0x6401, 1, 16));
    EXPECT_EQ(c->txPdos[1].entries, std::vector<uint32_t>{entry(0x6401, 5, 16)});
    EXPECT_EQ(c->nodeParams.ioKinds, 4);
    // No event timer: the analog inputs' global interrupt is enabled.
    EXPECT_EQ(c->sdoList[static_cast<size_t>(c->generatedSdoCount) - 1], (CanSdoObj{0x6423, 0, 1, 1}));

    // On the first model the same channels are plain 2-byte items.
    auto old = coupler(5001);
    add(*old, kAnalogIn5);
    ASSERT_EQ(old->txPdos.size(), 2u);
    EXPECT_EQ(old->txPdos[0].entries.front(), entry(0x2400, 1, 16));
    EXPECT_EQ(old->txPdos[0].length, 8);
}

TEST_F(CanOpen, DefaultCobIds)
{
    auto c = coupler(5004, 1);
    struct Case {
        int direction;
        int n;
        uint16_t cob;
    };
    // Direction 1 is transmit and 0 receive. Number 11 is the last with a default; 12 and -1 lie
    // outside the range and give 0.
    for (const Case& k : {Case{1, 1, 0x181}, Case{0, 1, 0x201}, Case{1, 5, 0x681}, Case{0, 5, 0x781},
                          Case{1, 11, 0x6C1}, Case{0, 11, 0x741}, Case{1, 12, 0}, Case{0, -1, 0}})
        EXPECT_EQ(c->defaultCobId(k.direction, k.n), k.cob) << k.direction << " " << k.n;
}

TEST_F(CanOpen, TerminalOffsetsFollowTheKinds)
{
    auto c = coupler(5004);
    TermDef* analog = add(*c, kAnalogIn5);
    TermDef* digital = add(*c, kDigitalIn16);
    TermDef* digital2 = add(*c, kDigitalIn16);
    // Bits first (kind 0), then the analog words (kind 9).
    EXPECT_EQ(c->terminalBitOffset(0, digital), 0);
    EXPECT_EQ(c->terminalBitOffset(0, digital2), 16);
    // The analog terminal was added first but is placed behind the digital ones. Their 32 bits are
    // rounded up to 64, where its words begin.
    EXPECT_EQ(c->terminalBitOffset(0, analog), 64);
    digital->disabled = true;
    // The offsets are worked out again here and not when the flag is set. The second digital
    // terminal then moves up into the place of the disabled one.
    c->updateItem(1);
    EXPECT_EQ(c->terminalBitOffset(0, digital2), 0);
    EXPECT_EQ(c->terminalBitOffset(0, digital), 0);   // not placed
    // The variables take those offsets.
    c->updateAddresses();
    // The terminal starts at 64, as 16 digital bits also round up to that, and its second channel
    // lies one 16-bit word further, at 80.
    EXPECT_EQ(analog->channels()[1]->variables()[0]->bitOffset(), 64 + 16);
}

TEST_F(CanOpen, ConfigurationCheck)
{
    auto c = coupler(5001);
    add(*c, kEightByteIn6);
    // Each 64-bit channel fills a PDO of its own, so six channels need six, one more than this
    // model offers.
    EXPECT_EQ(c->txPdoCount, 6);
    QStringList messages;
    EXPECT_FALSE(c->checkConfig(messages));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Only 5 Transmit and 5 Receive PDOs available")});

    auto box = coupler(5031);
    messages.clear();
    EXPECT_FALSE(box->checkConfig(messages));   // no terminal
    add(*box, kDigitalIn16);
    messages.clear();
    EXPECT_TRUE(box->checkConfig(messages)) << messages.join('\n').toStdString();
}

TEST_F(CanOpen, UserSdoEntriesStayBehindTheGeneratedOnes)
{
    auto c = coupler(5004);
    add(*c, kDigitalIn16);
    const CanSdoObj user{0x2000, 3, 2, 0x1234};
    // Appending leaves the generated count unchanged, and that count is what marks the entry as
    // the user's: entries before it are rebuilt on an update, those behind it are kept.
    c->sdoList.push_back(user);
    const size_t generated = static_cast<size_t>(c->generatedSdoCount);
    add(*c, kAnalogIn5);   // more generated entries now
    c->updateItem(1);
    ASSERT_GT(static_cast<size_t>(c->generatedSdoCount), generated);
    ASSERT_EQ(c->sdoList.size(), static_cast<size_t>(c->generatedSdoCount) + 1);
    EXPECT_EQ(c->sdoList.back(), user);
}

TEST_F(CanOpen, ArchiveRoundTripAndOlderFormats)
{
    auto c = coupler(5004, 7);
    add(*c, kDigitalIn16);
    c->transTypeDigital = 1;
    c->transTypeAnalog = 254;
    c->inhibitTime = 30;
    c->setEventTimer(250);
    c->sdoList.push_back({0x2000, 3, 2, 0x1234});
    // Brings the generated SDO entries into line with the transmission types and timer just set,
    // so the list that is archived belongs to these values.
    c->updateItem(1);

    Archive out(m_doc.get());
    c->serialize(out);
    CanOpenCoupler back;
    Archive in(out.data(), m_doc.get());
    back.serialize(in);
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(back.nodeId, 7);
    EXPECT_EQ(back.transTypeDigital, 1);
    EXPECT_EQ(back.transTypeAnalog, 254);
    EXPECT_EQ(back.inhibitTime, 30);
    EXPECT_EQ(back.eventTimer(), 250u);
    EXPECT_EQ(back.sdoList, c->sdoList);
    EXPECT_EQ(back.generatedSdoCount, c->generatedSdoCount);
    EXPECT_EQ(back.nodeParams.guardCobId, 0x707);

    // The oldest format a document asks for leaves out the layout flag and the node extension.
    m_doc->setFormatSetting(260);
    Archive old(m_doc.get());
    c->serialize(old);
    // The difference is the layout flag with 4 bytes and the node extension with 64. The event
    // timer is lost along with them, so it reads back as 0 below.
    EXPECT_EQ(out.data().size() - old.data().size(), 4 + 64);
    CanOpenCoupler fromOld;
    Archive oldIn(old.data(), m_doc.get());
    fromOld.serialize(oldIn);
    EXPECT_EQ(oldIn.remaining(), 0);
    EXPECT_EQ(fromOld.sdoList, c->sdoList);
    EXPECT_EQ(fromOld.eventTimer(), 0u);

    // Cut anywhere, the archive fails cleanly.
    for (qsizetype n = 0; n < out.data().size(); ++n) {
        // The cuts are made in the newer, longer archive, which was written before the format
        // setting changed.
        CanOpenCoupler cut;
        Archive part(out.data().left(n), m_doc.get());
        EXPECT_THROW(cut.serialize(part), ArchiveError) << n;
    }
}

TEST_F(CanOpen, ImpossibleGeneratedCountIsRefused)
{
    auto c = coupler(5004);
    add(*c, kDigitalIn16);
    Archive out(m_doc.get());
    c->serialize(out);
    QByteArray bytes = out.data();
    // The generated count follows the tree-item part, the version, the node id and the type word.
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("a9010000") + QByteArray::fromHex("02000000")) + 12;
    // indexOf gives -1 when the pattern is missing, which would make the position 11. The check
    // stops the test before a wrong byte is changed.
    ASSERT_GT(at, 12);
    // The list has far fewer than 99 entries, and a generated count beyond the end of the list
    // must be refused while reading.
    bytes[at] = 99;
    CanOpenCoupler back;
    Archive in(bytes, m_doc.get());
    EXPECT_THROW(back.serialize(in), ArchiveError);
}

TEST_F(CanOpen, XmlForm)
{
    auto c = coupler(5004, 9);
    c->transTypeDigital = 1;
    c->pexilPort = 3;
    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("Box"));
    ASSERT_EQ(c->saveXml(root, 0), 0);
    EXPECT_EQ(root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/FieldbusAddress")).text(), QStringLiteral("9"));
    EXPECT_FALSE(root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/CouplerDef")).isNull());
    // The text is changed between saving and loading, so the loaded value has to come from the
    // XML: 511 is 0x1FF, of which the low byte 0xFF remains.
    root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/Hv58xxDef/TransTypeAnalog")).setText(QStringLiteral("511"));

    CanOpenCoupler back;
    ASSERT_EQ(back.loadXml(root), 0);
    EXPECT_EQ(back.nodeId, 9);
    EXPECT_EQ(back.pexilPort, 3);
    EXPECT_EQ(back.pexilTimeout, 5);
    EXPECT_EQ(back.transTypeDigital, 1);
    EXPECT_EQ(back.transTypeAnalog, 255);   // the low byte
    // Saving into a null node must report an error through a result other than 0.
    EXPECT_NE(back.saveXml(xml::Node(), 0), 0);
}

TEST_F(CanOpen, ExportedCouplerIsCreatedByItsClass)
{
    auto c = coupler(5004, 4);
    const QByteArray bytes = exportItemBytes(*c);
    // The reader picks the class from the name stored in the export, so the cast below shows that
    // the coupler's own class was created and not merely a base class.
    ItemReadResult read = readItemBytes(bytes, m_doc.get(), 0);
    ASSERT_TRUE(read.item) << read.error.toStdString();
    auto* back = dynamic_cast<CanOpenCoupler*>(read.item.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nodeId, 4);
}

} // namespace
