// Raylink couplers and controllers: built-in modules by box type, the words a controller's PLC
// variables take, the own variables' positions, and the archive with its upgrades of old boxes.
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/couplers/Raylink.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

constexpr uint32_t kModule = 0x01000000u | 1408;   // a box module's built-in I/O
using tvk::test::kWord16;

// The fixture describes a box module with 8 input bits and a terminal with one 16-bit input. The
// tests build couplers and controllers on the shared device and check what construction, updates,
// archives and XML leave in them.
class Raylink : public test::CouplerModel {
protected:
    void SetUp() override
    {
        CouplerModel::SetUp();
        describe({kModule, 23, true, 8, 1, 0});
        describe({kWord16, 2, false, 1, 16, 0});
    }
    // The input group must be pushed first, because the loop uses d both as the group's index and
    // as the direction of its variables. The variables are named V0, V1 and so on and lie 2 bytes
    // apart.
    static void addGroups(BoxDef& box, int inputs, int outputs)
    {
        box.groups().push_back(std::make_unique<VarGrpDef>(&box, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), false));
        box.groups().push_back(std::make_unique<VarGrpDef>(&box, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), false));
        for (int d = 0; d < 2; ++d) {
            VarGrpDef& g = *box.groups()[static_cast<size_t>(d)];
            for (int i = 0; i < (d == 0 ? inputs : outputs); ++i)
                g.insertAt(i, std::make_unique<VarDef>(&g, QStringLiteral("V%1").arg(i), QString(), d, 5, 0, 2 * i, 0, 0, 0));
        }
        if (inputs == 0 && outputs == 0)
            return;
    }
};

TEST_F(Raylink, BuiltInModuleByBoxType)
{
    struct Case {
        int boxType;
        uint32_t key;
        int terminals;
    };
    // A built-in terminal needs both a module box type and a key that is a described terminal
    // type. Types 40 and 41 with the module's key get one; type 42, the unknown key 0x1234 and the
    // ordinary coupler type 1 get none.
    for (const Case& k : {Case{40, kModule, 1}, Case{41, kModule, 1}, Case{42, kModule, 0}, Case{40, 0x1234, 0},
                          Case{1, kModule, 0}}) {
        RaylinkCoupler c(m_device.get(), k.boxType, QStringLiteral("B"), QString(), k.key, 1);
        EXPECT_EQ(c.childCount(), k.terminals) << k.boxType;
        EXPECT_EQ(c.optionB, 1);
    }
}

TEST_F(Raylink, ControllerMarksTheWordsOfItsPlcVariables)
{
    RaylinkCoupler plain(m_device.get(), 1, QStringLiteral("C"), QString(), 0, 1);
    add(plain, kWord16);
    // A plain coupler reports no image size of its own even with a 16-bit terminal; the controller
    // below does, because of its PLC variables.
    EXPECT_EQ(plain.inputImageSize, 0);
    EXPECT_EQ(plain.outputImageSize, 0);

    RaylinkController c(m_device.get(), 21, QStringLiteral("PLC"), QString(), 0, 1);
    addGroups(c, 0, 0);
    add(c, kWord16);
    c.plcVars()->fillFromTable1(5, 3);   // 40 input bits, 24 output bits: three words
    // The direction with more data decides for both. 40 input bits need three 16-bit words and 24
    // output bits just two, so three words, 48 bits, are taken each way.
    EXPECT_EQ(c.inputImageSize, 48);
    EXPECT_EQ(c.outputImageSize, 48);
    EXPECT_EQ(c.wordInUse[0] + c.wordInUse[1] + c.wordInUse[2], 3);
    EXPECT_EQ(c.wordInUse[3], 0);
    // The byte counts also go into the PLC block: inputs in words 3 and 12, outputs in word 1.
    EXPECT_EQ(c.plcBlock()[3], 5);
    EXPECT_EQ(c.plcBlock()[1], 3);
    EXPECT_EQ(c.plcBlock()[12], 5);
    EXPECT_EQ(c.terminalBitOffset(0, nullptr), 16);   // behind the 16 bits of terminal data
}

TEST_F(Raylink, OwnVariablesSkipTheWordsNotInUse)
{
    RaylinkController c(m_device.get(), 21, QStringLiteral("PLC"), QString(), 0, 1);
    addGroups(c, 1, 0);
    c.groups()[0]->variables()[0]->ordinal = 510;
    c.plcVars()->fillFromTable1(5, 0);   // three words in use
    // Of 255 words 3 are in use, so 252 are skipped at 2 bytes each: 510 - 504 = 6, the first byte
    // behind the three words. The variable's byteOffset follows the same rule.
    EXPECT_EQ(c.ownVariableOffset(0, 0, 0), 510 - 2 * (255 - 3));
    EXPECT_EQ(c.groups()[0]->variables()[0]->byteOffset, 6);
    EXPECT_EQ(c.ownVariableOffset(1, 1, 4), 0);   // no such variable
}

TEST_F(Raylink, OldArchivesGetTheDiagnosticWords)
{
    struct Case {
        int version;
        bool fixedPositions;
    };
    // Both versions gain the TermDiag variables, but just version 4 has its existing variables
    // moved to fixed ordinals; version 6 keeps what they had.
    for (const Case& k : {Case{4, true}, Case{6, false}}) {
        RaylinkCoupler src(m_device.get(), 1, QStringLiteral("Old"), QString(), 0, 1);
        Archive out(m_doc.get());
        src.TreeItem::serialize(out);
        out.writeI32(k.version);
        out.writeI32(1);   // option A
        // Version 4 carries two more numbers than version 6, and they must be written for the load
        // to end exactly at the end of the data.
        if (k.version == 4) {
            out.writeI32(0);
            out.writeI32(0);
        }

        RaylinkCoupler box(m_device.get(), 1, QStringLiteral("Box"), QString(), 0, 1);
        addGroups(box, 1, 2);
        // Ordinal 7 is a marker: if it is still there after loading, the upgrade left that
        // variable's position alone.
        for (int d = 0; d < 2; ++d)
            for (const auto& v : box.groups()[static_cast<size_t>(d)]->variables())
                v->ordinal = 7;
        Archive in(out.data(), m_doc.get());
        box.serialize(in);
        EXPECT_EQ(in.remaining(), 0);

        const auto& g0 = box.groups()[0]->variables();
        const auto& g1 = box.groups()[1]->variables();
        // TermDiag is inserted at the front of both groups, so the old variables move up by one
        // index: 1 input becomes 2, and 2 outputs become 3.
        ASSERT_EQ(g0.size(), 2u);
        ASSERT_EQ(g1.size(), 3u);
        EXPECT_EQ(g0[0]->name, QStringLiteral("TermDiag"));
        EXPECT_EQ(g1[0]->name, QStringLiteral("TermDiag"));
        EXPECT_EQ(g0[0]->ordinal, 504);
        EXPECT_TRUE(g0[1]->comment.startsWith(QLatin1String("Bit 0 = Command Err\r\n")));
        EXPECT_EQ(g0[1]->ordinal, k.fixedPositions ? 510 : 7) << k.version;
        EXPECT_EQ(g1[1]->ordinal, k.fixedPositions ? 508 : 7);
        EXPECT_EQ(g1[2]->ordinal, k.fixedPositions ? 509 : 7);
    }
}

TEST_F(Raylink, ControllerArchiveByFormat)
{
    RaylinkController c(m_device.get(), 21, QStringLiteral("PLC"), QString(), 0, 1);
    c.setPlcBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    c.checkState = 0x1234;
    Archive out(m_doc.get());
    c.serialize(out);
    RaylinkController back;
    Archive in(out.data(), m_doc.get());
    back.serialize(in);
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(back.plcBlock()[15], 16);
    EXPECT_EQ(back.checkState, 0x1234);

    m_doc->setFormatSetting(260);
    Archive old(m_doc.get());
    c.serialize(old);
    // Under format setting 260 the PLC block is not written: 16 words of 2 bytes make the 32 bytes
    // of difference.
    EXPECT_EQ(out.data().size() - old.data().size(), 32);
    RaylinkController fromOld;
    fromOld.setPlcBlock({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    Archive oldIn(old.data(), m_doc.get());
    fromOld.serialize(oldIn);
    // Loading such an archive leaves the block the controller already had, instead of clearing it.
    EXPECT_EQ(fromOld.plcBlock()[0], 9);

    // Cuts the archive at every length from empty to one byte short; a truncated archive must
    // throw rather than leave a partly loaded controller looking complete.
    for (qsizetype n = 0; n < out.data().size(); ++n) {
        RaylinkController cut;
        Archive part(out.data().left(n), m_doc.get());
        EXPECT_THROW(cut.serialize(part), ArchiveError) << n;
    }
}

TEST_F(Raylink, CheckStateInXml)
{
    RaylinkCoupler c(m_device.get(), 1, QStringLiteral("C"), QString(), 0, 1);
    c.checkState = 77;
    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("Item"));
    ASSERT_EQ(c.saveXml(root, 0), 0);
    xml::Node state = root.selectSingleNode(QStringLiteral("TreeItem/BoxDef/Hv25xxDef/CheckState"));
    ASSERT_FALSE(state.isNull());
    // 65537 is 65536 + 1, one bit above what 16 bits hold, so the value read back shows that the
    // upper part is dropped and the load still succeeds.
    state.setText(QStringLiteral("65537"));
    RaylinkCoupler back;
    ASSERT_EQ(back.loadXml(root), 0);
    EXPECT_EQ(back.checkState, 1);   // the low 16 bits
}

} // namespace
