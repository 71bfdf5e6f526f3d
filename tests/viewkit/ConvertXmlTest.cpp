// Device node accessors against a small station document.
#include <array>
#include <gtest/gtest.h>

#include "platform/forms/MsgBox.h"
#include "platform/xml/Xml.h"
#include "viewkit/ConvertXml.h"

using namespace tvk;

namespace {

// Checks what clsConvertXml returns, which output values it sets or leaves, and which array cells
// it fills when reading device nodes. SetUp parses this station for each test and picks its three
// devices in document order, so a change made by one test does not reach the next. Results come in
// two kinds: the position, type, description, company and length calls give -1 for a node and 0
// for a null one, while the table value, table text and channel variable calls give 0 when done
// and 1 when refused or failed.
const char kStation[] = R"(<Station><Devices>
  <ProcessDataGlobal EndianFormat="motorola"/>
  <Device Name="QT2752-0000" Pos="5" CompID="3">
    <NameCompID1>QT2752</NameCompID1>
    <Tables>
      <Table Number="0" Length="300">
        <Register Offset="0" Value="0x00FF" Desc1031="Status"/>
        <Register Offset="1" Value="12" Desc1031="Zähler"/>
        <Register Offset="2" Value="0x1234"/>
        <Register Offset="4" Value="7" Desc1031="Nach der Lücke"/>
      </Table>
      <Table Number="5" Length="abc"/>
      <Table Number="6" Length="12"><Register Offset="0" Value="zwölf"/><Register Offset="1" Value="1"/></Table>
      <Table Number="127"><Register Offset="0" Value="1"/><Register Offset="1" Value="2"/><Register Offset="2" Value="3"/><Register Offset="3" Value="4"/></Table>
    </Tables>
    <ProcessData><Channel Number="0">
      <Variable Name="Status" Offset="3.7" Table="114"/>
      <Variable Name="NoDot" Offset="12" Table="114"/>
      <Variable Name="EmptyParts" Offset="4." Table=""/>
      <Variable Name="it's" Offset="1.2" Table="3"/>
      <Variable Name="BadTable" Offset="1.2" Table="x"/>
      <Variable Name="NoTable" Offset="1.2"/>
    </Channel><Channel Number="1">
      <Variable Name="Second" Offset="0.15" Table="115"/>
    </Channel></ProcessData>
  </Device>
  <Device Name="QT1000" Pos=""><Tables/></Device>
  <Device Pos="abc"/>
</Devices></Station>)";

class ConvertXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text holds umlauts, so it is decoded as UTF-8. A fatal failure in SetUp keeps the
        // test body from running on null nodes.
        ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kStation))) << doc.parseError().text().toStdString();
        const xml::NodeList devices = doc.selectNodes(QStringLiteral("/Station/Devices/Device"));
        // Must hold before the indexing below; a device added to the station text has to be
        // reflected here.
        ASSERT_EQ(devices.size(), 3u);
        terminal = devices[0];
        emptyPos = devices[1];
        badPos = devices[2];
    }
    xml::Document doc;
    xml::Node terminal, emptyPos, badPos;
    clsConvertXml cx;
};

} // namespace

TEST_F(ConvertXmlTest, DevicePositionTypeAndDescription)
{
    struct Case {
        xml::Node* node;
        int32_t expectedPos;
        int32_t expectedResult;
    };
    xml::Node none;
    // Starting from 42 tells a written result from an untouched one: an empty Pos writes -1, while
    // "abc" leaves 42. Both return -1, so the result alone does not show that a position was read.
    for (const Case& c : {Case{&terminal, 5, -1}, Case{&emptyPos, -1, -1}, Case{&badPos, 42, -1}, Case{&none, 42, 0}}) {
        int32_t pos = 42;
        EXPECT_EQ(cx.GetDevicePos(*c.node, pos), c.expectedResult);
        EXPECT_EQ(pos, c.expectedPos);
    }

    // The station document keeps NameCompID1 as a child element: the attribute reading gives "".
    QString type = QStringLiteral("before");
    EXPECT_EQ(cx.GetDeviceType(terminal, 0, type), -1);
    EXPECT_EQ(type, QString());
    type = QStringLiteral("before");
    EXPECT_EQ(cx.GetDeviceType(none, 0, type), 0);
    EXPECT_EQ(type, QStringLiteral("before"));

    QString desc = QStringLiteral("before");
    EXPECT_EQ(cx.GetDeviceDesc(terminal, 7, desc), -1);
    EXPECT_EQ(desc, QStringLiteral("QT2752-0000"));
    desc = QStringLiteral("before");
    // This device has no Name, so the caller's text stays although the call returns -1.
    EXPECT_EQ(cx.GetDeviceDesc(badPos, 7, desc), -1);
    EXPECT_EQ(desc, QStringLiteral("before"));
}

TEST_F(ConvertXmlTest, SetCompanyIdChangesOnlyAnExistingAttribute)
{
    EXPECT_EQ(cx.SetCompanyID(terminal, 9), -1);
    EXPECT_EQ(terminal.attribute(QStringLiteral("CompID")), QStringLiteral("9"));
    // The result is -1 here too, so it does not tell whether an attribute was changed.
    EXPECT_EQ(cx.SetCompanyID(emptyPos, 9), -1);
    EXPECT_FALSE(emptyPos.hasAttribute(QStringLiteral("CompID")));
    EXPECT_EQ(cx.SetCompanyID(xml::Node(), 9), 0);
}

TEST_F(ConvertXmlTest, EndianFormat)
{
    EXPECT_TRUE(cx.GetEndianFormat(terminal));   // "motorola" in small letters
    // The format stands beside the devices, not inside them. Changing it turns the answer for the
    // same node and the same cx, so the value is read anew on each call.
    doc.selectSingleNode(QStringLiteral("//ProcessDataGlobal")).setAttribute(QStringLiteral("EndianFormat"), QStringLiteral("INTEL"));
    EXPECT_FALSE(cx.GetEndianFormat(terminal));
    EXPECT_FALSE(cx.GetEndianFormat(xml::Node()));
    // A sub-device's parent has no ProcessDataGlobal.
    xml::Document sub;
    ASSERT_TRUE(sub.loadXML(QStringLiteral("<Device><SubDevice><Device Pos='1'/></SubDevice></Device>")));
    EXPECT_FALSE(cx.GetEndianFormat(sub.selectSingleNode(QStringLiteral("//SubDevice/Device"))));
}

TEST_F(ConvertXmlTest, TableLength)
{
    struct Case {
        int32_t table;
        int32_t callerValue;
        int32_t expected;
    };
    // The length is capped at 255, whether it comes from the document (300) or from the caller
    // (400 with table 99 absent). A missing table or the unreadable "abc" keeps the caller's
    // value, here 17 and 20.
    for (const Case& c : {Case{0, 1, 255}, Case{6, 1, 12}, Case{99, 17, 17}, Case{99, 400, 255}, Case{5, 20, 20}}) {
        int32_t length = c.callerValue;
        EXPECT_EQ(cx.GetTableLength(terminal, c.table, length), -1);
        EXPECT_EQ(length, c.expected) << "table " << c.table;
    }
    int32_t length = 3;
    EXPECT_EQ(cx.GetTableLength(xml::Node(), 0, length), 0);
    EXPECT_EQ(length, 3);
}

TEST_F(ConvertXmlTest, TableValuesReadHexAndDecimalAtTheRegisterIndex)
{
    std::array<int32_t, 256> data{};
    // No register holds -7, so a cell that still shows it was not written.
    data.fill(-7);
    // The arguments after the table are first register and count: 0 and 3 fill cells 0 to 2. Value
    // 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ(cx.GetTableValues(terminal, 0, 0, 3, data), 0);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[1], 12);
    EXPECT_EQ(data[2], 4660);
    EXPECT_EQ(data[3], -7);

    // Registers from an offset land at their own index.
    data.fill(-7);
    // First register 2 and count 2 read the values 3 and 4 into cells 2 and 3, not into cells 0
    // and 1.
    EXPECT_EQ(cx.GetTableValues(terminal, 127, 2, 2, data), 0);
    EXPECT_EQ(data[1], -7);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 4);
}

TEST_F(ConvertXmlTest, TableValuesWithoutTheTableGive0xFFFF)
{
    std::array<int32_t, 8> data{};
    // An absent table is no error: the result is 0 and the requested cells, 1 to 4, get 65535. A
    // caller can recognise the case only by the values.
    EXPECT_EQ(cx.GetTableValues(terminal, 42, 1, 4, data), 0);
    EXPECT_EQ(data, (std::array<int32_t, 8>{0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0}));
    data.fill(0);
    EXPECT_EQ(cx.GetTableValues(xml::Node(), 0, 0, 3, data), 0);
    EXPECT_EQ(data, (std::array<int32_t, 8>{0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0}));
}

TEST_F(ConvertXmlTest, TableValuesStopAtAGapOrABadValue)
{
    std::array<int32_t, 8> data{};
    data.fill(-7);
    QString error;
    // Registers 0 to 2 are stored before the gap ends the reading and are not rolled back.
    // Register 4 exists with value 7, but its cell stays -7.
    EXPECT_EQ(cx.GetTableValues(terminal, 0, 0, 5, data, &error), 1);   // register 3 is missing
    EXPECT_EQ(data[2], 4660);
    EXPECT_EQ(data[3], -7);
    EXPECT_EQ(data[4], -7);
    EXPECT_FALSE(error.isEmpty());

    data.fill(-7);
    // Register 1 holds a valid 1 but comes after the bad value. The error text quotes the value
    // that could not be read.
    EXPECT_EQ(cx.GetTableValues(terminal, 6, 0, 2, data, &error), 1);   // "zwölf" is no number
    EXPECT_EQ(data[0], -7);
    EXPECT_TRUE(error.contains(QStringLiteral("zwölf")));
}

// A range that reaches past the caller's array is refused at the first element outside it:
// nothing is written beyond the array, with or without the table.
TEST_F(ConvertXmlTest, TableAccessNeverWritesOutsideTheArray)
{
    struct Guarded {
        std::array<int32_t, 4> cells{-1, -1, -1, -1};   // [0] and [3] guard the two in the middle
        // The span starts at cells[1], so index -1 would land on cells[0] and index 2 on cells[3].
        // It points into this object and must not outlive it.
        std::span<int32_t> inner() { return std::span<int32_t>(cells).subspan(1, 2); }
    };
    // Table 127 exists and 42 does not, so both the copying of values and the filling with 0xFFFF
    // meet the bounds.
    for (int32_t table : {127, 42}) {
        Guarded g;
        // Index 1 fits the span of two and index 2 is refused. The inner cells are not compared,
        // as the accepted index may have been written before the refusal.
        EXPECT_EQ(cx.GetTableValues(terminal, table, 1, 3, g.inner()), 1) << table;
        EXPECT_EQ(g.cells[0], -1);
        EXPECT_EQ(g.cells[3], -1) << table;
        Guarded n;
        // Here the very first index is outside, so all four cells must keep -1.
        EXPECT_EQ(cx.GetTableValues(terminal, table, -1, 1, n.inner()), 1) << table;
        EXPECT_EQ(n.cells, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    }
    std::array<QString, 4> texts{QStringLiteral("g0"), {}, {}, QStringLiteral("g3")};
    std::span<QString> inner = std::span<QString>(texts).subspan(1, 2);
    // Five texts are asked of a span of two: indexes 0 and 1 are stored, then index 2 ends the
    // call with 1.
    EXPECT_EQ(cx.GetTableDesc(terminal, 0, 0, 5, inner), 1);
    EXPECT_EQ(texts[1], QStringLiteral("Status"));
    EXPECT_EQ(texts[2], QStringLiteral("Zähler"));
    EXPECT_EQ(texts[3], QStringLiteral("g3"));
}

TEST_F(ConvertXmlTest, TableDescriptionsSkipWhatIsMissing)
{
    std::array<QString, 6> texts;
    texts.fill(QStringLiteral("old"));
    // Unlike the values, descriptions do not stop at a gap: register 2 has no text and 3 is
    // absent, yet 4 is still read. Cells without a description keep the caller's text.
    EXPECT_EQ(cx.GetTableDesc(terminal, 0, 0, 6, texts), 0);
    EXPECT_EQ(texts, (std::array<QString, 6>{QStringLiteral("Status"), QStringLiteral("Zähler"), QStringLiteral("old"),
                                             QStringLiteral("old"), QStringLiteral("Nach der Lücke"), QStringLiteral("old")}));
    texts.fill(QStringLiteral("old"));
    // Without the table the two requested cells are emptied rather than kept; the third lies past
    // the count.
    EXPECT_EQ(cx.GetTableDesc(terminal, 42, 0, 2, texts), 0);
    EXPECT_EQ(texts[0], QString());
    EXPECT_EQ(texts[1], QString());
    EXPECT_EQ(texts[2], QStringLiteral("old"));
}

TEST_F(ConvertXmlTest, PutTableValuesLeavesTheDocument)
{
    const QString before = doc.xml();
    const std::array<int32_t, 2> data{99, 0};
    // The call returns 0 although nothing is stored; comparing the whole serialized document would
    // show a change to any register.
    EXPECT_EQ(cx.PutTableValues(terminal, 0, 1, 1, data), 0);
    EXPECT_EQ(doc.xml(), before);
}

TEST_F(ConvertXmlTest, ChannelVariableInfo)
{
    struct Case {
        const char* name;
        int32_t word, bit, table, result;
        bool message;
    };
    // Offset "3.7" gives word 3 and bit 7, and an empty part gives -1 without failing. When a case
    // fails, all three outputs are -1, even for BadTable, whose offset "1.2" is readable. A
    // message appears only when the variable was found but could not be read; an unknown name
    // fails silently.
    const Case cases[] = {
        {"Status", 3, 7, 114, 0, false},
        {"Second", 0, 15, 115, 0, false},     // any channel of the device
        {"EmptyParts", 4, -1, -1, 0, false},
        {"it's", 1, 2, 3, 0, false},          // a quote in the name is matched, not spliced
        {"Unknown", -1, -1, -1, 1, false},
        {"x' or '1'='1", -1, -1, -1, 1, false},
        {"NoDot", -1, -1, -1, 1, true},
        {"BadTable", -1, -1, -1, 1, true},
        {"NoTable", -1, -1, -1, 1, true},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the message count to that case, and 99 in the outputs
        // shows that -1 was really written.
        forms::ScopedMsgBoxAnswer answers;
        int32_t word = 99, bit = 99, table = 99;
        EXPECT_EQ(cx.GetChannelVariableInfo(terminal, 0, QString::fromUtf8(c.name), word, bit, table), c.result) << c.name;
        EXPECT_EQ(word, c.word) << c.name;
        EXPECT_EQ(bit, c.bit) << c.name;
        EXPECT_EQ(table, c.table) << c.name;
        ASSERT_EQ(answers.messages().size(), c.message ? 1 : 0) << c.name;
        if (c.message) {
            EXPECT_TRUE(answers.texts().first().startsWith(QStringLiteral("Error: GetChannelVariableInfo: "))) << c.name;
        }
    }
    forms::ScopedMsgBoxAnswer answers;
    int32_t word = 99, bit = 99, table = 99;
    // A null node counts as a variable not found: result 1, outputs reset, no message box.
    EXPECT_EQ(cx.GetChannelVariableInfo(xml::Node(), 0, QStringLiteral("Status"), word, bit, table), 1);
    EXPECT_EQ(word, -1);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(ConvertXmlTest, ChannelVariableMessageNamesTheError)
{
    forms::ScopedMsgBoxAnswer answers;
    int32_t word = 0, bit = 0, table = 0;
    // Offset "12" has no dot and so no second part, which is reported as error 9 in the message.
    cx.GetChannelVariableInfo(terminal, 0, QStringLiteral("NoDot"), word, bit, table);
    ASSERT_EQ(answers.messages().size(), 1);
    const forms::MsgBoxMessage& m = answers.messages().first();
    EXPECT_EQ(m.text, QStringLiteral("Error: GetChannelVariableInfo: Subscript out of range\nSource: clsConvertXml\nNumber: 9"));
    EXPECT_EQ(m.buttons, forms::MsgBox::Buttons::Ok);
}
