// The records and the trace of whole mapping calls: the worked examples, the diagnostic-terminal
// rules, the byte order flag, the failures and the capacity of the caller's array.
#include <QFile>

#include "MappingFixture.h"
#include "interfaces/HResult.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/IoConfigDoc.h"

using namespace tvk;
using namespace tvk::mapping;
using tvk::test::CouplerTables;

namespace {

struct Expected {
    uint32_t terminal, channel, dir, type, offset, table, motorola;
    const char* var;
    const char* term;
};

void expectRecords(const test::MapResult& r, const std::vector<Expected>& expected)
{
    ASSERT_EQ(r.count, static_cast<int32_t>(expected.size())) << r.trace.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const MapInfo& m = r.records[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(m.terminalNo, e.terminal);
        EXPECT_EQ(m.channelNo, e.channel);
        EXPECT_EQ(m.varDir, e.dir);
        EXPECT_EQ(m.varType, e.type);
        EXPECT_EQ(m.offset, e.offset);
        EXPECT_EQ(m.table, e.table);
        EXPECT_EQ(m.motorolaFormat, e.motorola);
        EXPECT_EQ(test::name(m.varName, sizeof m.varName), e.var);
        EXPECT_EQ(test::name(m.terminalName, sizeof m.terminalName), e.term);
    }
}

// The golden trace; TVK_UPDATE_GOLDEN=1 writes the current one instead (review before committing).
QString readGolden(const QString& name, const QString& current)
{
    QFile file(test::goldenPath(name));
    if (qEnvironmentVariableIsSet("TVK_UPDATE_GOLDEN") && file.open(QIODevice::WriteOnly)) {
        file.write(current.toLatin1());
        return current;
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

class Records : public test::MappingTest {
protected:
    uint16_t table9Word(uint32_t typeWord)
    {
        const TermDesc* d = m_intf->document().catalogue().findByTypeWord(typeWord);
        EXPECT_NE(d, nullptr) << typeWord;
        return d ? d->table9Word(false) : 0;
    }
};

// A two-channel analog input in the complete format (status byte and 16-bit value, control byte
// and 16-bit value, 24 bits a direction), then a four-channel digital input after its 48 bits.
TEST_F(Records, AnalogTerminalThenFourDigitalInputs)
{
    auto t = CouplerTables::coupler(1, 3880, {3052, 0x8401});
    t.t0[3] = 0x0004;   // complete format
    t.size(1, 2, 24);
    t.size(2, 4, 1);
    const test::MapResult r = map(t);
    EXPECT_EQ(r.hr, S_OK);
    expectRecords(r, {
        {0, 0, VARDIR_STATUS, 3, 0, 114, 0, "Status", "QT3052,"},
        {0, 0, VARDIR_INPUT, 4, 8, 114, 0, "Value", "QT3052,"},
        {0, 0, VARDIR_CONTROL, 3, 0, 110, 0, "Ctrl", "QT3052,"},
        {0, 0, VARDIR_OUTPUT, 5, 8, 110, 0, "Data Out", "QT3052,"},
        {0, 1, VARDIR_STATUS, 3, 24, 114, 0, "Status", "QT3052,"},
        {0, 1, VARDIR_INPUT, 4, 32, 114, 0, "Value", "QT3052,"},
        {0, 1, VARDIR_CONTROL, 3, 24, 110, 0, "Ctrl", "QT3052,"},
        {0, 1, VARDIR_OUTPUT, 5, 32, 110, 0, "Data Out", "QT3052,"},
        {1, 0, VARDIR_INPUT, 1, 48, 114, 0, "Input", "QT11xx,"},
        {1, 1, VARDIR_INPUT, 1, 49, 114, 0, "Input", "QT11xx,"},
        {1, 2, VARDIR_INPUT, 1, 50, 114, 0, "Input", "QT11xx,"},
        {1, 3, VARDIR_INPUT, 1, 51, 114, 0, "Input", "QT11xx,"},
    });
    // The bytes as they travel.
    EXPECT_EQ(test::recordHex(r.records[1]),
              "00000000 00000000 01000000 04000000 08000000 72000000 00000000 56616C75 65000000 00000000 00000000 "
              "00000000 00000000 00000000 00000000 51543330 35322C00");
    EXPECT_EQ(test::recordHex(r.records[11]),
              "01000000 03000000 01000000 01000000 33000000 72000000 00000000 496E7075 74000000 00000000 00000000 "
              "00000000 00000000 00000000 00000000 51543131 78782C00");
    // Nothing beyond the records written.
    EXPECT_EQ(test::recordHex(r.records[12]), test::recordHex(MapInfo{}));
    EXPECT_EQ(r.trace, readGolden(QStringLiteral("analog-digital.txt"), r.trace));
}

// In the compact format the analog terminal is found by its compact description (data only).
TEST_F(Records, CompactFormatTakesTheCompactDescription)
{
    auto t = CouplerTables::coupler(1, 3880, {3052});
    t.size(1, 2, 24);   // 48 bits less a status byte per channel: 32
    const test::MapResult r = map(t);
    expectRecords(r, {
        {0, 0, VARDIR_INPUT, 4, 0, 114, 0, "Value", "QT3052,"},
        {0, 1, VARDIR_INPUT, 4, 16, 114, 0, "Value", "QT3052,"},
    });
}

// A controller: its controller-group terminal goes to the word-oriented tables, which never carry
// the Motorola flag; the byte-oriented records do when T0 R3 bit 3 is set.
TEST_F(Records, MotorolaFlagOnlyOnByteOrientedTables)
{
    auto t = CouplerTables::coupler(0x100, 3850, {3052, 0x8401});
    t.t0[3] = 0x0008;   // Motorola byte order
    t.t0[6] = 0x0004;   // format code 3: complete
    t.n1 = 64;
    t.t1[1] = 2;        // PLC inputs
    t.t1[3] = 1;        // PLC outputs
    t.t1[4] = 0x0003;   // position 1: code 3, position 2: code 0
    t.size(1, 2, 24);
    const test::MapResult r = map(t);
    expectRecords(r, {
        {0, 0, VARDIR_STATUS, 3, 0, 116, 0, "Status", "QT3052,"},
        {0, 0, VARDIR_INPUT, 4, 8, 116, 0, "Value", "QT3052,"},
        {0, 0, VARDIR_CONTROL, 3, 0, 112, 0, "Ctrl", "QT3052,"},
        {0, 0, VARDIR_OUTPUT, 5, 8, 112, 0, "Data Out", "QT3052,"},
        {0, 1, VARDIR_STATUS, 3, 24, 116, 0, "Status", "QT3052,"},
        {0, 1, VARDIR_INPUT, 4, 32, 116, 0, "Value", "QT3052,"},
        {0, 1, VARDIR_CONTROL, 3, 24, 112, 0, "Ctrl", "QT3052,"},
        {0, 1, VARDIR_OUTPUT, 5, 32, 112, 0, "Data Out", "QT3052,"},
        {1, 0, VARDIR_INPUT, 1, 0, 114, 1, "Input", "QT11xx,"},
        {1, 1, VARDIR_INPUT, 1, 1, 114, 1, "Input", "QT11xx,"},
        {1, 2, VARDIR_INPUT, 1, 2, 114, 1, "Input", "QT11xx,"},
        {1, 3, VARDIR_INPUT, 1, 3, 114, 1, "Input", "QT11xx,"},
    });
    EXPECT_EQ(r.trace, readGolden(QStringLiteral("controller-motorola.txt"), r.trace));
}

// Digital inputs with diagnostics: without word alignment only the data inputs are mapped, one
// bit after the other; with it the diagnostic bits follow the data bits.
TEST_F(Records, DigitalInputsWithDiagnostics)
{
    struct Case {
        bool wordAlign;
        std::vector<Expected> records;
    };
    const std::vector<Case> cases = {
        {false, {{0, 0, VARDIR_INPUT, 1, 0, 114, 0, "Input", "QT105x,"},
                 {0, 1, VARDIR_INPUT, 1, 1, 114, 0, "Input", "QT105x,"}}},
        {true, {{0, 0, VARDIR_INPUT, 1, 0, 114, 0, "Input", "QT105x,"},
                {0, 0, VARDIR_DIAGNOSTIC, 1, 2, 114, 0, "Diag", "QT105x,"},
                {0, 1, VARDIR_INPUT, 1, 1, 114, 0, "Input", "QT105x,"},
                {0, 1, VARDIR_DIAGNOSTIC, 1, 3, 114, 0, "Diag", "QT105x,"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wordAlign ? "word alignment" : "no word alignment");
        auto t = CouplerTables::coupler(1, 3880, {table9Word(1052)});
        t.t0[2] = c.wordAlign ? 0x0004 : 0;
        expectRecords(map(t), c.records);
    }
}

// Digital outputs with diagnostics: the diagnostic inputs are mapped only with word alignment.
TEST_F(Records, DigitalOutputsWithDiagnostics)
{
    for (bool align : {false, true}) {
        auto t = CouplerTables::coupler(1, 3880, {table9Word(2082)});
        t.t0[2] = align ? 0x0004 : 0;
        const test::MapResult r = map(t);
        int diagnostics = 0;
        int outputs = 0;
        for (int i = 0; i < r.count; ++i) {
            diagnostics += r.records[i].varDir == VARDIR_DIAGNOSTIC;
            outputs += r.records[i].varDir == VARDIR_OUTPUT;
            EXPECT_EQ(test::name(r.records[i].terminalName, 8), "QT2082,");
        }
        EXPECT_EQ(outputs, 4);
        EXPECT_EQ(diagnostics, align ? 4 : 0);
    }
}

// Each failure: its result, its trace lines and E_FAIL.
TEST_F(Records, FailuresAndTheirTraceLines)
{
    struct Case {
        const char* what;
        std::function<void(CouplerTables&)> change;
        int32_t result;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"table 0 too short", [](CouplerTables& t) { t.n0 = 100; }, -1, {"Tabelle 0 zu klein: 100"}},
        {"table 9 too short", [](CouplerTables& t) { t.n9 = 2; }, -2, {"Tabelle 9 zu klein: 2"}},
        {"unknown class", [](CouplerTables& t) { t.t0[246] = 0x55; }, -3, {"Register 246 unbekannt: 85"}},
        {"box in Raylink style with a compact complex terminal",
         [](CouplerTables& t) {
             t.t0[246] = 2;
             t.t0[3] = 0x0020;
         },
         -6, {"RG???? (Kompakt und WORD-Align)", "Anzahl Mappings = -6"}},
        {"controller in Raylink style with a compact complex terminal",
         [](CouplerTables& t) {
             t.t0[246] = 0x200;
             t.t0[3] = 0x0020;
         },
         -6, {"NW???? (Kompakt und WORD-Align)", "Anzahl Mappings = -6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = CouplerTables::coupler(1, 3880, {3052, 0x8401});
        c.change(t);
        const test::MapResult r = map(t);
        EXPECT_EQ(r.count, c.result);
        EXPECT_EQ(r.hr, E_FAIL);
        QStringList lines = r.trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines = lines.mid(lines.size() - c.lines.size());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(m_intf->coupler(), nullptr);
    }
}

TEST_F(Records, WithoutDeviceObjectNothingHappens)
{
    auto t = CouplerTables::coupler(1, 3880, {3052});
    MapInfo records[4];
    int32_t n = 77;
    const int32_t hr = m_intf->CreateTerminals2(nullptr, 1033, 4, records, t.t0.data(), 256, nullptr, 0, nullptr, 0,
                                                nullptr, 0, nullptr, 0, t.t9.data(), 256, nullptr, 0, nullptr, 0, &n);
    EXPECT_EQ(hr, E_NOINTERFACE);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(QFile::exists(m_intf->tracePath()));
}

TEST_F(Records, NoTerminalsIsSuccessWithZeroRecords)
{
    auto t = CouplerTables::coupler(1, 3880, {});
    t.t9[1] = 0;
    const test::MapResult r = map(t);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.trace.endsWith(QLatin1String("Anzahl Mappings = 0\n")));
}

// Records beyond the caller's capacity are not written; the array is never overrun.
TEST_F(Records, CapacityBoundsTheRecords)
{
    auto t = CouplerTables::coupler(1, 3880, {0x8801, 0x8801});
    std::vector<MapInfo> records(8);
    MapInfo guard;
    std::memset(&guard, 0xA5, sizeof guard);
    records.push_back(guard);
    int32_t n = 0;
    const DevComPtr device = m_sim;
    EXPECT_EQ(m_intf->CreateTerminals2(device, 1033, 8, records.data(), t.t0.data(), 256, nullptr, 0, nullptr, 0,
                                       nullptr, 0, nullptr, 0, t.t9.data(), 256, nullptr, 0, nullptr, 0, &n),
              S_OK);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(test::recordHex(records[8]), test::recordHex(guard));
    EXPECT_EQ(records[7].terminalNo, 0u);
    EXPECT_EQ(records[7].channelNo, 7u);
}

// An unset identity (T0 R245..R247 all 0xFFFF) counts as a class-1 coupler and takes R254 in the
// caller's table.
TEST_F(Records, UnsetIdentityIsAClassOneCoupler)
{
    auto t = CouplerTables::coupler(0xFFFF, 3880, {0x8401});
    t.t0[245] = t.t0[247] = 0xFFFF;
    t.t0[254] = 0x1234;
    const test::MapResult r = map(t);
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(t.t0[245], 0);
    EXPECT_EQ(t.t0[246], 1);
    EXPECT_EQ(t.t0[247], 0x1234);
    EXPECT_TRUE(r.trace.contains(QLatin1String("\nHV3800\n")));
}

} // namespace
