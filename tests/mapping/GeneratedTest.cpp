// Descriptions generated from a terminal's layout registers, and the builder's use of them.
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"

using namespace tvk::mapping;

namespace {

struct Var {
    const char* name;
    int inOut;
    int size;
    int offs;
};

TEST(GeneratedDescription, Layouts)
{
    struct Case {
        const char* what;
        uint16_t layout, length, kind;
        bool compact, raylink;
        uint16_t flags;
        std::vector<Var> vars;
        int sizeIn, sizeOut;
    };
    const std::vector<Case> cases = {
        {"kind 3, 32 bits", 0x0120, 0, 3, false, false, 0,
         {{"InVar 1", 0, 16, 0}, {"OutVar 1", 1, 16, 0}, {"InVar 2", 0, 16, 16}, {"OutVar 2", 1, 16, 16}}, 32, 32},
        {"kind 0, 24 bits", 0x0118, 0, 0, false, false, 0,
         {{"InVar 1", 0, 8, 0}, {"OutVar 1", 1, 8, 0}, {"InVar 2", 0, 16, 8}, {"OutVar 2", 1, 16, 8}}, 24, 24},
        {"kind 0, 24 bits, Raylink style", 0x0118, 0, 0, false, true, 0,
         {{"InVar 1", 0, 8, 0}, {"OutVar 1", 1, 8, 0}, {"InVar 2", 0, 16, 16}, {"OutVar 2", 1, 16, 16}}, 32, 32},
        {"kind 0, compact, inputs only", 0x0118, 0x0002, 0, true, false, 0, {{"InVar 1", 0, 16, 0}}, 16, 0},
        // Every input has its own name although no output is added.
        {"24-bit steps, compact, inputs only", 0x0130, 0x0001, 0, true, false, 1,
         {{"InVar 1", 0, 16, 0}, {"InVar 2", 0, 16, 16}}, 32, 0},
        {"24-bit steps, both directions", 0x0118, 0, 0, false, false, 1,
         {{"InVar 1", 0, 8, 0}, {"InVar 2", 0, 16, 0}, {"OutVar 1", 1, 8, 0}, {"OutVar 2", 1, 16, 0}}, 16, 16},
        {"kind 5, too narrow", 0x0118, 0, 5, false, false, 0, {}, 0, 0},
        // Kinds 3 and 5 add both variables, but only a direction the terminal has gets a size.
        {"kind 3, compact, inputs only", 0x0110, 0x0001, 3, true, false, 0,
         {{"InVar 1", 0, 16, 0}, {"OutVar 1", 1, 16, 0}}, 16, 0},
        {"kind 5, compact, outputs only", 0x0120, 0x0100, 5, true, false, 0,
         {{"InVar 1", 0, 32, 0}, {"OutVar 1", 1, 32, 0}}, 0, 32},
        {"kind 7, 48 bits", 0x0130, 0, 7, false, false, 0,
         {{"InVar 1", 0, 8, 0}, {"OutVar 1", 1, 8, 0}, {"InVar 2", 0, 16, 8}, {"OutVar 2", 1, 16, 8},
          {"InVar 3", 0, 8, 24}, {"OutVar 3", 1, 8, 24}, {"InVar 4", 0, 16, 32}, {"OutVar 4", 1, 16, 32}}, 48, 48},
        {"other kind, bytes", 0x0110, 0, 9, false, false, 0,
         {{"InVar 1", 0, 8, 0}, {"OutVar 1", 1, 8, 0}, {"InVar 2", 0, 8, 8}, {"OutVar 2", 1, 8, 8}}, 16, 16},
        {"width code 194: 48 bits, four channels", 0x04C2, 0, 3, false, false, 0,
         {{"InVar 1", 0, 16, 0}, {"OutVar 1", 1, 16, 0}, {"InVar 2", 0, 16, 16}, {"OutVar 2", 1, 16, 16},
          {"InVar 3", 0, 16, 32}, {"OutVar 3", 1, 16, 32}}, 48, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TermDesc d;
        d.buildFromRegisters(c.layout, c.length, c.kind, 4711, 4711, c.compact, c.raylink, c.flags);
        EXPECT_EQ(d.names, (QStringList{QStringLiteral("QT4711"), QStringLiteral("QT4711")}));
        EXPECT_EQ(d.channelCount, c.layout >> 8);
        for (int b = 0; b < kFieldbusCount; ++b)
            EXPECT_EQ(d.busSupported[b], 1);
        const ChannelDesc& ch = d.busChannel(7);
        ASSERT_EQ(ch.variables.size(), c.vars.size());
        for (size_t i = 0; i < c.vars.size(); ++i) {
            EXPECT_EQ(ch.variables[i].names[0].toStdString(), c.vars[i].name);
            EXPECT_EQ(ch.variables[i].inOut, c.vars[i].inOut);
            EXPECT_EQ(ch.variables[i].size, c.vars[i].size);
            EXPECT_EQ(ch.variables[i].offs, c.vars[i].offs);
            EXPECT_EQ(ch.variables[i].type, c.vars[i].size == 8 ? 3 : c.vars[i].size == 16 ? 5 : 7);
        }
        EXPECT_EQ(ch.sizeIn, c.sizeIn);
        EXPECT_EQ(ch.sizeOut, c.sizeOut);
    }
}

class Unlisted : public tvk::test::MappingTest {};

// A terminal the catalogue does not list is described from its registers R11..R13 and mapped.
TEST_F(Unlisted, TerminalIsDescribedFromItsRegisters)
{
    useStation(QStringLiteral(
        "<Terminal type=\"7321\" channels=\"2\" layout=\"32\"><Channel><Values address=\"12\">0x0101 3</Values></Channel></Terminal>"));
    auto t = tvk::test::CouplerTables::coupler(1, 3880, {7321, 0x8401});
    t.size(1, 2, 32);
    const tvk::test::MapResult r = map(t);
    ASSERT_EQ(r.count, 8 + 4) << r.trace.toStdString();
    const MapInfo& first = r.records[0];
    EXPECT_EQ(tvk::test::name(first.varName, 32), "InVar 1");
    EXPECT_EQ(tvk::test::name(first.terminalName, 8), "QT7321");
    EXPECT_EQ(first.varDir, VARDIR_STATUS);   // two inputs a channel: the first is the status
    // Two channels of 32 bits each: the digital inputs follow at 64.
    EXPECT_EQ(r.records[8].offset, 64u);
    const TermDesc* generated = m_intf->coupler()->terminals()[0]->description;
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->type(), 7321u);
    EXPECT_EQ(generated->channelCount, 2);
}

// An unlisted compact terminal with one direction moves only that direction's running offset: the
// digital inputs and outputs behind it lie right after its data, not a phantom width further on.
TEST_F(Unlisted, ACompactTerminalWithOneDirectionMovesOnlyItsOwnOffset)
{
    const struct {
        const char* what;
        int width;            // R11 low byte
        const char* r12r13;   // R12 (bit 7 or 15: compact) and R13 (kind)
        uint32_t inputsAt, outputsAt;
    } cases[] = {
        {"kind 3, inputs only", 16, "0x0081 3", 16, 0},
        {"kind 3, outputs only", 16, "0x8100 3", 0, 16},
        {"kind 5, inputs only", 32, "0x0081 5", 32, 0},
        {"kind 5, outputs only", 32, "0x8100 5", 0, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        useStation(QStringLiteral("<Terminal type=\"7321\" channels=\"1\" layout=\"%1\"><Channel><Values address=\"12\">%2"
                                  "</Values></Channel></Terminal>")
                       .arg(c.width)
                       .arg(QLatin1String(c.r12r13)));
        // The unlisted terminal, four digital inputs, two digital outputs.
        auto t = tvk::test::CouplerTables::coupler(1, 3880, {7321, 0x8401, 0x8202});
        t.size(1, 1, c.width);
        const tvk::test::MapResult r = map(t);
        ASSERT_EQ(r.count, 2 + 4 + 2) << r.trace.toStdString();
        EXPECT_EQ(tvk::test::name(r.records[0].varName, 32), "InVar 1");
        EXPECT_EQ(tvk::test::name(r.records[1].varName, 32), "OutVar 1");
        for (int i = 2; i < 6; ++i) {
            EXPECT_EQ(r.records[i].terminalNo, 1u);
            EXPECT_EQ(r.records[i].offset, c.inputsAt + static_cast<uint32_t>(i - 2));
        }
        for (int i = 6; i < 8; ++i) {
            EXPECT_EQ(r.records[i].terminalNo, 2u);
            EXPECT_EQ(r.records[i].offset, c.outputsAt + static_cast<uint32_t>(i - 6));
        }
    }
}

// A terminal whose registers cannot be read gets no terminal; the next keeps its own position.
TEST_F(Unlisted, UnreadableTerminalIsLeftOut)
{
    auto t = tvk::test::CouplerTables::coupler(1, 3880, {7321, 0x8401});
    t.size(1, 2, 32);
    const tvk::test::MapResult r = map(t);   // the station has no terminal 1 to read
    ASSERT_EQ(r.count, 4) << r.trace.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.records[i].terminalNo, 1u);
    EXPECT_EQ(m_intf->coupler()->terminals()[0], nullptr);
}

} // namespace
