// The terminal builder's rules: format and size of a position, candidate descriptions, the choice.
#include <gtest/gtest.h>

#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/TerminalCandidates.h"
#include "services/mapping/rules/PlcFormatCode.h"

using namespace tvk::mapping;

namespace {

// Checks the steps that lead from build tables to one terminal description. slotFormat turns a
// position's table words into a format and a size, the family mask functions turn feature flags
// into admitted families, and plcFormatCode reads a position's code from the registers. A
// CandidateQuery carries values of these kinds. isCandidate then decides for one description
// whether it fits, and chooseDescription picks a fitting one or none. The Candidates fixture
// starts each test with an empty catalogue, so a row is judged only against the descriptions its
// own test added.
TEST(SlotFormat, FromTables119And6)
{
    struct Case {
        uint16_t descriptor;   // 0: no table 119 entry
        uint16_t table6;
        int format;
        int size;
    };
    // A plain table 6 word gives its high byte times its low byte: 0x0218 is 2 x 24 = 48. The
    // descriptor's low bits choose the format and leave that size alone: 3 is compact, 0xF
    // complete, 7 neither. With bit 10 set the size comes from the descriptor: 0x0402 gives 8 + 2
    // x 16 = 40, and 0x0421 gives 48 + 1 x 16 = 64. The word 0x02C2 shows that the entry also
    // decides how table 6 is read: 96 bits with one, 388 without.
    const Case cases[] = {
        {0x0000, 0x0218, kFormatNone, 48},        // no entry: size from table 6
        {0x0003, 0x0218, kFormatCompact, 48},
        {0x000F, 0x0218, kFormatComplete, 48},
        {0x0007, 0x0218, kFormatNone, 48},
        {0x0400, 0, kFormatCompact, 8},           // bit 10: compact, 8 bits plus 16 per unit
        {0x0402, 0, kFormatCompact, 40},
        {0x0421, 0, kFormatComplete, 64},         // bit 5: complete, 48 bits plus 16 per unit
        {0x000F, 0x02C2, kFormatComplete, 3 * 2 * 16},   // low byte above 0xC0 with an entry
        {0x0000, 0x02C2, kFormatNone, 2 * 0xC2},         // the same word without an entry
        {0x0003, 0, kFormatCompact, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // Position 1 reads the only entry, so table 119 begins with position 1. Table 6 is indexed
        // by the position itself, which is why its word goes to t6[1].
        uint16_t t119[1] = {c.descriptor};
        uint16_t t6[256] = {};
        t6[1] = c.table6;
        BuildTables t;
        t.t119 = t119;
        // A count of 0 makes the table empty although the array still holds a zero word, so
        // position 1 lies beyond it.
        t.nT119 = c.descriptor ? 1 : 0;
        t.t6 = t6;
        t.nT6 = 256;
        const SlotFormat s = slotFormat(1, t);
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.size, c.size);
    }
}

// Feature bit 0 adds 4 to the family mask: 1 becomes 5, and 8 becomes 0x0C. The higher flags
// replace the base value instead of adding to it. The controller values, 2 and 0x20, share no bit
// with the standard ones expected here.
TEST(FamilyMasks, ByFeatureFlags)
{
    EXPECT_EQ(standardFamilyMask(0), 1);
    EXPECT_EQ(standardFamilyMask(0x01), 5);
    EXPECT_EQ(standardFamilyMask(0x06), 8);
    EXPECT_EQ(standardFamilyMask(0x1E), 0x10);
    EXPECT_EQ(standardFamilyMask(0x03), 0x0C);
    EXPECT_EQ(controllerFamilyMask(0), 2);
    EXPECT_EQ(controllerFamilyMask(0x06), 0x20);
}

// A register holds eight positions of two bits each, the first in the lowest bits. Position 64 is
// the last of its register, (64 - 1) % 8 = 7, so bits 14 and 15 of 0xC000 give 3. Position 65
// opens the next group, which lies in register 44 and not in 12, so the registers are not
// consecutive at this point.
TEST(PlcFormatCode, RegisterRule)
{
    uint16_t t1[64] = {};
    t1[11] = 0xC000;           // position 64: code 3
    t1[44] = 0x8002;           // position 65: code 2, position 72: code 2
    t1[45] = 0x0001;           // position 73: code 1
    EXPECT_EQ(plcFormatCode(t1, 64, 64, 9), 3);
    EXPECT_EQ(plcFormatCode(t1, 64, 65, 9), 2);
    EXPECT_EQ(plcFormatCode(t1, 64, 72, 9), 2);
    EXPECT_EQ(plcFormatCode(t1, 64, 73, 9), 1);
    // Position 63 shares register 11 with position 64 but uses bits 12 and 13, which are clear in
    // 0xC000.
    EXPECT_EQ(plcFormatCode(t1, 64, 63, 9), 0);
    // With 44 registers the last index is 43 and position 65 needs 44, so the last argument comes
    // back as the default.
    EXPECT_EQ(plcFormatCode(t1, 44, 65, 9), 9);   // register beyond the table
}

// A small catalogue: every rule is decided by one description that differs in it.
class Candidates : public ::testing::Test {
protected:
    // The catalogue takes ownership, and the returned pointer serves to compare descriptions by
    // identity. Sizes are per channel, and only the one given fieldbus is marked as supported.
    TermDesc* add(uint32_t typeWord, int group, int bitTerm, int channels, int sizeIn, int sizeOut,
                  std::vector<int> varSizesIn = {}, int bus = 1)
    {
        auto d = std::make_unique<TermDesc>();
        d->typeWord = typeWord;
        d->group = group;
        d->bitTerm = bitTerm;
        d->channelCount = channels;
        d->names = QStringList{QStringLiteral("T%1").arg(m_catalogue.size()), QStringLiteral("T")};
        ChannelDesc c;
        c.sizeIn = sizeIn;
        c.sizeOut = sizeOut;
        for (int s : varSizesIn) {
            VarDesc v;
            v.size = s;
            c.variables.push_back(v);
        }
        d->busSupported[bus] = 1;
        d->busChannels[bus] = c;
        return m_catalogue.add(std::move(d));
    }
    TermDescriptions m_catalogue;
};

TEST_F(Candidates, RulesAsATable)
{
    TermDesc* digital = add(0x8401, 0, 1, 4, 1, 0);                  // qt_dig_in, class 2
    // The descriptions built on 3052 differ in the top byte of the type word, which the query's
    // 16-bit word does not hold, so the word matches each of them and code, format and size must
    // decide. Over two channels analogX needs 2 x 24 = 48 bits and analogC 2 x 16 = 32.
    TermDesc* analogX = add(3052, 2, 0, 2, 24, 24, {8, 16});          // qt_ana_in_x, class 1
    TermDesc* analogC = add(3052 | (1u << 24), 7, 0, 2, 16, 0, {16}); // qt_ana_in_c, class 0
    TermDesc* otherBus = add(3064, 2, 0, 2, 24, 24, {8, 16}, 4);      // CANopen only
    TermDesc* ctrl = add(3052 | (2u << 24), 12, 0, 2, 24, 24, {8, 16});   // qtnw_ana_in_x, class 1
    TermDesc* box = add(0x18, 23, 1, 16, 1, 0);                      // fb_dig_in
    (void)otherBus;

    struct Case {
        const char* what;
        uint16_t word;
        int code;
        int format;
        int size;
        int standardMask;
        uint16_t flag;
        std::vector<const TermDesc*> candidates;
        const TermDesc* chosen;
    };
    // In the compact rows of 48 bits analogX fits with the full 48 and analogC with 48 - 16 = 32,
    // or with 48 x 2 / 3 = 32 when the flag is set. At 56 bits the compact size is 40, which suits
    // neither. The word 0x78 without bits 5 and 6 is 0x18, the box module's word.
    const std::vector<Case> cases = {
        {"bit terminal at size 0", 0x8401, 0, kFormatCompact, 0, 1, 0, {digital}, digital},
        {"complex terminal at size 0: none", 3052, 0, kFormatComplete, 0, 1, 0, {}, nullptr},
        {"complete 48 bits: the complete description", 3052, 0, kFormatComplete, 48, 1, 0, {analogX}, analogX},
        {"compact 48 bits: the compact one (48 - 8 x 2) before the complete one", 3052, 0, kFormatCompact, 48, 1, 0,
         {analogX, analogC}, analogC},
        {"compact with flag bit 0: two thirds", 3052, 0, kFormatCompact, 48, 1, 1, {analogX, analogC}, analogC},
        {"compact 48 bits, wrong width", 3052, 0, kFormatCompact, 56, 1, 0, {}, nullptr},
        {"format none with code 0: none", 3052, 0, kFormatNone, 48, 1, 0, {}, nullptr},
        {"controller code 1 admits none", 3052, 1, kFormatComplete, 48, 1, 0, {}, nullptr},
        {"controller code 3 admits class 1", 3052, 3, kFormatComplete, 48, 1, 0, {ctrl}, ctrl},
        {"controller code 2 refuses class 1", 3052, 2, kFormatComplete, 48, 1, 0, {}, nullptr},
        {"box mask admits box modules only", 0x18, 0, kFormatCompact, 0, 8, 0, {box}, box},
        {"box module under a coupler mask", 0x18, 0, kFormatCompact, 0, 1, 0, {}, nullptr},
        {"words below 0x80 ignore bits 5 and 6 (code 0)", 0x78, 0, kFormatCompact, 0, 8, 0, {box}, box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CandidateQuery q;
        q.busIndex = 1;
        q.table9Word = c.word;
        q.code = c.code;
        q.format = c.format;
        q.size = c.size;
        q.standardMask = c.standardMask;
        // The controller mask is the same in every row, so it is the row's code that brings ctrl
        // in or keeps it out.
        q.controllerMask = 2;
        q.positionFlag = c.flag;
        std::vector<const TermDesc*> found;
        // The matches are gathered in catalogue order, so a row has to list its candidates in the
        // order in which they were added.
        for (const auto& d : m_catalogue.terminals())
            if (isCandidate(*d, q))
                found.push_back(d.get());
        EXPECT_EQ(found, c.candidates);
        EXPECT_EQ(chooseDescription(m_catalogue, q), c.chosen);
    }
}

// A single candidate must suit the format: class 0 the compact one, class 1 the complete one.
TEST_F(Candidates, SingleCandidateMustSuitTheFormat)
{
    TermDesc* class1 = add(5000, 2, 0, 1, 16, 16, {16});
    TermDesc* class0 = add(5000 | (1u << 24), 7, 0, 1, 24, 24, {24});
    CandidateQuery q;
    q.busIndex = 1;
    q.table9Word = 5000;
    q.raylinkStyle = true;   // sizes from the variables
    // Every bit of the low byte is set, so the family mask excludes neither description and only
    // size and format decide.
    q.standardMask = 0xFF;
    struct Case {
        int format;
        int size;
        const TermDesc* chosen;
    };
    // At 16 bits the compact size would be 16 - 8 = 8, which does not suit class0's 24, so class1
    // is the only match and is still refused for the compact format. At 32 bits class1's 16 never
    // matches.
    const Case cases[] = {
        {kFormatCompact, 16, nullptr},     // only the class-1 description fits
        {kFormatComplete, 16, class1},
        {kFormatCompact, 32, class0},      // 32 - 8 = 24
        {kFormatComplete, 32, nullptr},    // class 0 never fits the complete format
    };
    for (const Case& c : cases) {
        q.format = c.format;
        q.size = c.size;
        EXPECT_EQ(chooseDescription(m_catalogue, q), c.chosen) << c.format << " " << c.size;
    }
}

} // namespace
