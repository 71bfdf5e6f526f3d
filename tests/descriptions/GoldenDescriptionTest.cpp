// Descriptions of the worked examples against golden description files. Set TVK_UPDATE_GOLDEN=1
// to rewrite the files from the current builder (then review the difference).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DescriptionFixture.h"

namespace tvk::test {

namespace {

// Coupler tables 90, 99 and 110..117 removed, and the directory's own entry cleared, so that the
// directory lists 0, 9, 100 and whatever a case adds.
#define FEW_TABLES                                                                                        \
    "<Table number=\"90\" length=\"0\"/><Table number=\"99\" length=\"0\"/>"                             \
    "<Table number=\"110\" length=\"0\"/><Table number=\"111\" length=\"0\"/>"                           \
    "<Table number=\"112\" length=\"0\"/><Table number=\"113\" length=\"0\"/>"                           \
    "<Table number=\"114\" length=\"0\"/><Table number=\"115\" length=\"0\"/>"                           \
    "<Table number=\"116\" length=\"0\"/><Table number=\"117\" length=\"0\"/>"                           \
    "<Table number=\"127\"><Register address=\"127\" value=\"0\"/></Table>"

// The raw string closes before FEW_TABLES and reopens after it, because a macro is not expanded
// inside a literal; the compiler joins the adjacent pieces into one document. Element order
// matters to the cases: the coupler is position 0 and the terminals count from 1, so word 0x8403,
// the third terminal, is asked for as position 3.
const char* const kTerminals = R"(<Station name="terminals">
  <Coupler type="3880" class="0x0001" subClass="0" firmware="0xB500">)" FEW_TABLES R"(</Coupler>
  <Terminal type="3852" firmware="1A" channels="2" layout="0x10"/>
  <Terminal word="0x8801"/>
  <Terminal word="0x8403"/>
  <Terminal word="0x8805"/>
  <Terminal type="9708" firmware="1A" channels="0"/>
</Station>)";

// Serves two cases: the coupler itself at position 0 and the terminal with word 0x0016 at position
// 2. Inserting a terminal before it would shift that position.
const char* const kBoxStation = R"(<Station name="box">
  <Coupler type="2951" class="0x0002" subClass="0" order="2951-310-1000" firmware="0xB100">)" FEW_TABLES R"(</Coupler>
  <Terminal type="3852" firmware="1A" channels="2"/>
  <Terminal word="0x0016"/>
</Station>)";

// attrs must be a string literal, since it is pasted between literals. The station holds no
// terminals, so its cases use position 0.
#define COUPLER(attrs) "<Station name=\"c\"><Coupler " attrs ">" FEW_TABLES "</Coupler></Station>"

// Written out instead of using COUPLER, which leaves no room for the additional Table 1 entry.
const char* const kHV3580 = R"(<Station name="c"><Coupler type="3580" class="0x0001" subClass="0" firmware="0xB500">
  <Table number="1" length="64" parameter="true"/>)" FEW_TABLES R"(</Coupler></Station>)";

// A box coupler (R201..R203 from `order`) with its built-in module at position 1.
#define BOX(cls, order, module) \
    "<Station name=\"b\"><Coupler type=\"2951\" class=\"" cls "\" order=\"" order "\">" FEW_TABLES "</Coupler>" module "</Station>"

// An aggregate whose last three fields have defaults, so a case may stop after the name or the
// position. The order of the fields is the order of the initialisers in kCases.
struct GoldenCase {
    const char* id;          // golden file: golden/<id>.xml
    const char* station;
    // Left empty in the sub-device cases, where it is not read.
    const char* name;        // device name (device cases)
    int position = 0;
    bool subDevice = false;  // the SubDevice of the box's built-in module only
    // Handed on in both branches, to fCreateSubDevices or to buildCached.
    bool couplerBox = false;
};

// Some entries differ in one input only: the two nj9550 cases share name and position and differ
// in firmware 262 against 263, so each needs its own id and golden file. An id also becomes part
// of the test name, so it must be unique and use only letters, digits and underscores.
const GoldenCase kCases[] = {
    // Terminals.
    {"qt3852_r11_0210", kTerminals, "QT3852-0000", 1},
    {"digital_8801", kTerminals, "QT1xx8-0000", 2},
    {"digital_8403", kTerminals, "QT2082-0000", 3},
    {"digital_8805", kTerminals, "QT1xx8-0000", 4},
    {"qt9708", kTerminals, "QT9708-0000", 5},
    {"qt9580", kTerminals, "QT9580-0000", 6},
    {"box_word_0016", kBoxStation, "RJ22xx-0000", 2},
    // Couplers.
    {"hv3580", kHV3580, "HV3580-0000", 0},
    {"nj9550_r255_262", COUPLER("type=\"9550\" class=\"0x0201\" firmware=\"262\""), "NJ9550-0000", 0},
    {"nj9550_r255_263", COUPLER("type=\"9550\" class=\"0x0201\" firmware=\"263\""), "NJ9550-0000", 0},
    {"hv9850_r255_b000", COUPLER("type=\"9850\" class=\"0x0001\" firmware=\"0xB000\""), "HV9850-0000", 0},
    {"hv9550_r255_b000", COUPLER("type=\"9550\" class=\"0x0001\" firmware=\"0xB000\""), "HV9550-0000", 0},
    {"hv9550_r255_ba00", COUPLER("type=\"9550\" class=\"0x0001\" firmware=\"0xBA00\""), "HV9550-0000", 0},
    {"nw9570_controller", COUPLER("type=\"9570\" class=\"0x0100\" firmware=\"0xB500\""), "NW9570-0000", 0},
    {"nw3850_controller", COUPLER("type=\"3850\" class=\"0x0100\" firmware=\"0xB500\""), "NW3850-0000", 0},
    {"rg2951_b310", kBoxStation, "RG2951-B310-1000", 0},
    // Box sub-devices.
    {"sub_type19_couplerbox", BOX("0x0020", "2951-310-0", "<Terminal word=\"19\"/>"), "", 0, true, true},
    {"sub_32773", BOX("0x0002", "2951-310-0", "<Terminal word=\"0x8005\"/>"), "", 0, true, false},
    {"sub_34819_r201_29", BOX("0x0002", "2951-310-0", "<Terminal word=\"0x8803\"/>"), "", 0, true, false},
    {"sub_mixed_layout0_n11", BOX("0x0002", "2951-310-0", "<Terminal type=\"15500\" channels=\"11\"/>"), "", 0, true},
    {"sub_mixed_layout1_n2", BOX("0x0002", "2951-310-1", "<Terminal type=\"15501\" channels=\"2\"/>"), "", 0, true},
    {"sub_mixed_n13", BOX("0x0002", "2951-310-0", "<Terminal type=\"15502\" channels=\"13\"/>"), "", 0, true},
    {"sub_mixed_layout2", BOX("0x0002", "2951-310-2", "<Terminal type=\"15500\" channels=\"4\"/>"), "", 0, true},
    {"sub_15517",
     BOX("0x0002", "2951-310-0",
         "<Terminal type=\"15517\" channels=\"4\">"
         "<Channel index=\"0\"><Register address=\"8\" value=\"3581\"/></Channel>"
         "<Channel index=\"1\"><Register address=\"8\" value=\"7508\"/></Channel>"
         "<Channel index=\"2\"><Register address=\"8\" value=\"7509\"/></Channel>"
         "<Channel index=\"3\"><Register address=\"8\" value=\"3051\"/></Channel>"
         "</Terminal>"),
     "", 0, true},
    {"sub_general_3852", BOX("0x0002", "2951-310-0", "<Terminal type=\"3852\" channels=\"2\"/>"), "", 0, true},
};

// The directory macro must expand to a string literal, as it is joined with "/" at compile time.
QString goldenPath(const QString& id) { return QStringLiteral(TVK_DESCRIPTIONS_GOLDEN_DIR "/") + id + ".xml"; }

// Only the integer 1 switches updating on; an unset variable or text such as "yes" converts to 0
// and leaves the files alone.
bool updateGolden() { return qEnvironmentVariableIntValue("TVK_UPDATE_GOLDEN") == 1; }

class GoldenDescriptions : public DescriptionFixture, public ::testing::WithParamInterface<GoldenCase> {};

} // namespace

TEST_P(GoldenDescriptions, MatchGoldenFile)
{
    const GoldenCase& c = GetParam();
    // Comes before either branch, because both build from the fixture's state.
    loadStation(QString::fromUtf8(c.station));

    xml::Document built;
    if (c.subDevice) {
        station::DeviceXmlBuilder builder(m_ctx);
        xml::Node sub;
        // Calls the builder directly instead of going through buildCached, so the result is the
        // sub-device node alone. Index 1 of the type list matches the built-in module, which BOX
        // puts right after the coupler.
        ASSERT_TRUE(builder.fCreateSubDevices(m_dev.get(), sub, m_ctx.storage.glngTypeList[1], true, c.couplerBox));
        ASSERT_FALSE(sub.isNull());
        EXPECT_TRUE(builder.lastBuildComplete());
        // Parsed again into a document of its own, so that both branches end with a root element
        // to compare.
        ASSERT_TRUE(built.loadXML(sub.xml()));
    } else {
        built = buildCached(QString::fromUtf8(c.name), c.position, c.couplerBox);
    }
    // Must stay ahead of the update step: a failed build ends the test here and cannot overwrite a
    // golden file with an empty document.
    ASSERT_FALSE(built.documentElement().isNull());

    const QString path = goldenPath(QString::fromUtf8(c.id));
    // There is no return after saving, so an update run also loads the new file and compares it,
    // which checks that the description survives being written and read back.
    if (updateGolden()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(built.save(path)) << built.errorString().toStdString();
    }
    xml::Document golden;
    ASSERT_TRUE(golden.load(path)) << "missing golden file " << path.toStdString()
                                   << " (TVK_UPDATE_GOLDEN=1 writes it)";
    // Compares the serialised root elements, so anything outside the root, such as an XML
    // declaration, does not count.
    EXPECT_EQ(built.documentElement().xml().toStdString(), golden.documentElement().xml().toStdString());
}

// Names each test after its id instead of a running index, so a failure points to its golden file
// and reordering kCases renames nothing.
INSTANTIATE_TEST_SUITE_P(Descriptions, GoldenDescriptions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.id); });

} // namespace tvk::test
