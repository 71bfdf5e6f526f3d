// The configuration model on the mapping path: identifiers, the terminal builder's inputs from the
// caller (feature registers, table 119 from table 1), the PLC variables of a controller, and the
// automation methods' failures.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "interfaces/HResult.h"
#include "platform/paths/AppPaths.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerPlc.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

using namespace tvk;
using namespace tvk::mapping;
using tvk::test::CouplerTables;

namespace {

TEST(IdMap, SmallestFreeIdentifierAfterRelease)
{
    IdMap map;
    TreeItem a, b, c;
    for (TreeItem* item : {&a, &b, &c})
        map.registerId(map.getNewId(), item);
    map.releaseId(3);
    map.releaseId(1);
    EXPECT_EQ(map.getNewId(), 1);
    map.registerId(1, &a);
    EXPECT_EQ(map.getNewId(), 3);
    map.registerId(7, &b);   // above the next free one: unchanged
    EXPECT_EQ(map.nextFree(), 3);
}

TEST(Document, DataTypesAndCurrentDocument)
{
    auto doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
    EXPECT_EQ(IoConfigDoc::current(), doc.get());
    EXPECT_EQ(doc->types().size(), 0u);
    doc->initDataTypes();
    EXPECT_EQ(doc->types().size(), 34u);
    DataType type;
    ASSERT_TRUE(doc->types().lookup(90, type));
    EXPECT_EQ(type.name, QStringLiteral("ENUM"));
    EXPECT_EQ(type.bits, 16);
    EXPECT_EQ(doc->types().find(100)->bits, 1936);
    doc.reset();
    EXPECT_EQ(IoConfigDoc::current(), nullptr);
}

class Model : public test::MappingTest {};

// Terminals and boxes take identifiers from the document and give them back.
TEST_F(Model, IdentifiersComeBackOnEveryCall)
{
    auto t = CouplerTables::coupler(1, 3880, {0x8401, 0x8402});
    map(t);
    ASSERT_NE(m_intf->coupler(), nullptr);
    EXPECT_EQ(m_intf->coupler()->id, 1);
    EXPECT_EQ(m_intf->coupler()->terminals()[0]->id, 1);
    EXPECT_EQ(m_intf->coupler()->terminals()[1]->id, 2);
    map(t);
    EXPECT_EQ(m_intf->coupler()->id, 1);
    EXPECT_EQ(m_intf->coupler()->terminals()[1]->id, 2);
    EXPECT_EQ(m_intf->document().terminalIds().size(), 2u);
    EXPECT_EQ(m_intf->document().variableIds().size(), 8u);
}

// Feature registers of a serial terminal: with the standard-format bit clear the third word gives
// its process-data size ((5 + 1) x 8 = 48 bits: its complete description fits); with the bit set
// the size stays unknown. Positions outside 1..255 are ignored.
TEST_F(Model, FeatureRegistersOfIntelligentTerminals)
{
    auto t = CouplerTables::coupler(1, 3880, {6551, 6551});
    t.t0[3] = 0x0004;   // complete format
    t.regInfo = {{1, 0, 0, 5, 0}, {2, 0, 0x0002, 5, 0}, {0, 0, 0, 7, 0}, {256, 0, 0, 7, 0}, {0xFFFFFFFF, 0, 0, 7, 0}};
    const test::MapResult r = map(t);
    EXPECT_GT(r.count, 0);
    ASSERT_GE(m_intf->coupler()->terminalCount(), 1);
    const TermDesc* serial = m_intf->coupler()->terminals()[0]->description;
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->typeWord, 6551u);
    EXPECT_EQ(m_intf->coupler()->terminalCount(), 1);   // position 2: size unknown, registers unreadable
}

// Table 119 built from table 1: the register of each position follows the table-1 rule.
TEST_F(Model, Table119FromTable1ForPositions64To72)
{
    auto t = CouplerTables::coupler(0x100, 3850, {});
    for (int p = 1; p <= 72; ++p)
        t.t9[static_cast<size_t>(p)] = 0x8401;
    t.n1 = 64;
    t.t1[11] = 0xC000;   // position 64: code 3
    t.t1[44] = 0x8002;   // position 65: code 2, position 72: code 2
    t.t1[45] = 0x0003;   // position 73 would be here: there is none
    t.t0[3] = 0x0000;    // code 0: compact
    t.t0[5] = 0x0004;    // code 2: complete
    t.t0[6] = 0x0000;    // code 3: compact
    const test::MapResult r = map(t);
    const QRegularExpression row(QStringLiteral("^T119 R(\\d{3}) - R\\d{3} :((?: [0-9A-F]{4}){16})$"),
                                 QRegularExpression::MultilineOption);
    std::map<int, QStringList> rows;
    for (auto it = row.globalMatch(r.trace); it.hasNext();) {
        const auto m = it.next();
        rows[m.captured(1).toInt()] = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    ASSERT_EQ(rows.size(), 16u) << r.trace.toStdString();
    EXPECT_EQ(rows[48][14], QStringLiteral("0003"));   // position 63
    EXPECT_EQ(rows[48][15], QStringLiteral("0303"));   // position 64
    EXPECT_EQ(rows[64][0], QStringLiteral("020F"));    // position 65
    EXPECT_EQ(rows[64][6], QStringLiteral("0003"));    // position 71
    EXPECT_EQ(rows[64][7], QStringLiteral("020F"));    // position 72
    EXPECT_EQ(rows[64][8], QStringLiteral("0000"));    // no position 73
}

// Table 9 without a terminator: the walk stops at the table's end.
TEST_F(Model, TableNineWithoutTerminator)
{
    auto t = CouplerTables::coupler(1, 3880, {});
    for (size_t p = 1; p < 256; ++p)
        t.t9[p] = 0x8201;
    const test::MapResult r = map(t);
    EXPECT_EQ(r.count, 2 * 255);
    EXPECT_EQ(m_intf->coupler()->terminalCount(), 255);
}

// A controller's PLC variables come from T1 R1 (inputs) and R3 (outputs); its PLC block from R0..R15.
TEST_F(Model, ControllerPlcVariablesFromTable1)
{
    auto t = CouplerTables::coupler(0x200, 3850, {0x8401});
    t.n1 = 64;
    t.t1[1] = 3;
    t.t1[3] = 2;
    t.t1[12] = 0x1234;
    map(t);
    auto* controller = dynamic_cast<ProfibusController*>(m_intf->coupler());
    ASSERT_NE(controller, nullptr);
    CouplerPlcVarsDef* plc = controller->plcVars();
    ASSERT_NE(plc, nullptr);
    ASSERT_EQ(plc->inputs().variables().size(), 3u);
    ASSERT_EQ(plc->outputs().variables().size(), 2u);
    EXPECT_EQ(plc->inputs().variables()[2]->name, QStringLiteral("PlcInVar-2"));
    EXPECT_EQ(plc->inputs().variables()[2]->ordinal, 2);   // its byte in the PLC input area
    EXPECT_EQ(plc->inputs().variables()[2]->byteOffset, controller->terminalBitOffset(0, nullptr) / 8 + 2);
    EXPECT_EQ(plc->outputs().variables()[1]->name, QStringLiteral("PlcOutVar-1"));
    EXPECT_EQ(plc->inputAreaSize, 24);
    EXPECT_EQ(plc->outputAreaSize, 16);
    // The PROFIBUS controller keeps its block in PrmData: word 12 in byte 43 (its low byte), the
    // area sizes in bytes 39 (outputs) and 42 (inputs).
    EXPECT_EQ(controller->plcBlock()[12], 0x34);
    EXPECT_EQ(static_cast<uint8_t>(controller->slave.prmData[39]), 2);
    EXPECT_EQ(static_cast<uint8_t>(controller->slave.prmData[42]), 3);

    // A huge count stays within the area limit.
    t.t1[1] = 0xFFFF;
    map(t);
    EXPECT_EQ(m_intf->coupler()->plcVars()->inputs().variables().size(), 128u);
}

// The expected type list and the cycle estimate of the coupler.
TEST_F(Model, ExpectedTypeListAndCycleEstimate)
{
    auto t = CouplerTables::coupler(1, 3880, {0x8401, 3052});
    t.t0[3] = 0x0004;
    t.size(2, 2, 24);
    map(t);
    CouplerDef* c = m_intf->coupler();
    c->updateItem(0);
    EXPECT_EQ(c->expectedTypes[0], 3800);
    EXPECT_EQ(c->expectedTypes[1], 0x8401);
    EXPECT_EQ(c->expectedTypes[2], 3052);
    EXPECT_EQ(c->expectedTypes[3], 0);
    // b = 2 + 4 = 6, then 8 + 24 = 32; c = 1; m = 2.
    EXPECT_EQ(c->cycleTime, ((((32 + 15) / 16) + 10) * 20000 + 70000 + 45000) * 2 / 1000);
}

// Failures of the coupler's automation methods reach their caller.
TEST_F(Model, AutomationFailuresAreReported)
{
    auto t = CouplerTables::coupler(1, 3880, {0x8401});
    map(t);
    CouplerDef* c = m_intf->coupler();
    TermDef* child = nullptr;
    EXPECT_EQ(c->createChild(QStringLiteral("x"), 0x8402, QStringLiteral("no such"), &child), static_cast<int32_t>(kErrNoSuchChild));
    EXPECT_EQ(c->createChild(QStringLiteral("x"), 99999, QString(), &child), static_cast<int32_t>(kErrCannotCreate));
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(c->deleteChild(QStringLiteral("nobody")), static_cast<int32_t>(kErrNoSuchChild));
    EXPECT_EQ(c->lastErrorText(), QStringLiteral("IGxSmTreeItem::DeleteChild('nobody')"));
    EXPECT_EQ(c->childAt(5, &child), E_INVALIDARG);
    EXPECT_EQ(c->childAt(1, nullptr), E_POINTER);

    EXPECT_EQ(c->createChild(QStringLiteral("Out"), 0x8402, QString(), &child), S_OK);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(c->childCount(), 2);
    EXPECT_EQ(c->deleteChild(QStringLiteral("Out")), S_OK);
    EXPECT_EQ(c->childCount(), 1);
}

// The module: its handle names the library file, whose version the caller checks.
TEST_F(Model, ModuleInstance)
{
    int32_t handle = 0;
    EXPECT_EQ(m_intf->GetModuleInstance(&handle), S_OK);
    EXPECT_NE(handle, 0);
    EXPECT_FALSE(m_intf->GetModuleFileName(handle).isEmpty());
    EXPECT_TRUE(m_intf->GetModuleFileName(handle + 1).isEmpty());
    EXPECT_EQ(m_intf->GetModuleInstance(nullptr), E_POINTER);
}

TEST_F(Model, CaptionCountsTheLastMapping)
{
    EXPECT_EQ(m_intf->caption(), QStringLiteral("0 Maps generiert"));
    auto t = CouplerTables::coupler(1, 3880, {0x8401});
    map(t);
    EXPECT_EQ(m_intf->caption(), QStringLiteral("4 Maps generiert"));
}

// The catalogue comes from the program folder, the trace goes to the user's data folder.
TEST(Folders, CatalogueFromProgramFolderTraceToUserData)
{
    EXPECT_EQ(HvIntf::defaultCataloguePath(), paths::programFolder() + QStringLiteral("/GantrixTerminals.xml"));
    EXPECT_EQ(HvIntf::defaultTracePath(), paths::userDataFolder() + QStringLiteral("/mapping.txt"));
    EXPECT_TRUE(QFileInfo(HvIntf::defaultTracePath()).isAbsolute());
}

} // namespace
