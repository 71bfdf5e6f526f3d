// Variables of the configuration model: sub-variables of arrays and structures, positions,
// links and the document's look-up by id, data-type signatures and names, value texts, parsing
// and ranges, and the tree operations on names and drops.
#include <gtest/gtest.h>

#include "MappingFixture.h"

#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarDef.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/mapping/model/VarValues.h"

using namespace tvk::mapping;
using tvk::test::hexBytes;

namespace {

class Variables : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
        root.document = doc.get();
        root.kind = 1;
        group = std::make_unique<VarGrpDef>(&root, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
    }
    VarDef& add(const QString& name, int type, int byte, int bit = 0, int flags = 0, int direction = 0)
    {
        group->insertAt(static_cast<int>(group->variables().size()),
                        std::make_unique<VarDef>(group.get(), name, QString(), direction, type, 0, byte, bit, flags, 0));
        return *group->variables().back();
    }
    static QStringList positions(const VarDef& v)
    {
        QStringList out;
        for (const auto& s : v.subVariables())
            out << QStringLiteral("%1@%2.%3").arg(s->name).arg(s->byteOffset).arg(s->bitInByte);
        return out;
    }

    std::unique_ptr<IoConfigDoc> doc;
    TreeItem root;
    std::unique_ptr<VarGrpDef> group;
};

TEST_F(Variables, ArraysAndStructuresExpandIntoPlacedSubVariables)
{
    const VarDef& bits = add(QStringLiteral("x"), 32, 4);
    EXPECT_EQ(positions(bits), QStringList({"x[0]@4.0", "x[1]@4.1", "x[2]@4.2", "x[3]@4.3", "x[4]@4.4", "x[5]@4.5",
                                            "x[6]@4.6", "x[7]@4.7"}));
    EXPECT_EQ(bits.subVariables()[3]->varFlags & VarDef::kSubVariable, VarDef::kSubVariable);
    EXPECT_EQ(positions(add(QStringLiteral("w"), 36, 10)), QStringList({"w[0]@10.0", "w[1]@12.0"}));
    // A structure at byte 2, bit 4: its second member starts 4 bits in, at byte 3 bit 0.
    const VarDef& cdl = add(QStringLiteral("info"), 84, 2, 4);
    ASSERT_EQ(cdl.subVariables().size(), 6u);
    EXPECT_EQ(positions(cdl)[1], QStringLiteral("nReserved_HIDDEN@3.4"));
    EXPECT_TRUE(cdl.subVariables()[0]->varFlags & VarDef::kHidden);
    // Array members of a structure are made with their elements where the member sits.
    const VarDef& started = add(QStringLiteral("cdl"), 82, 2, 4);
    ASSERT_EQ(started.subVariables().size(), 4u);
    EXPECT_EQ(positions(started)[0], QStringLiteral("cdlStarted@2.4"));
    EXPECT_EQ(positions(*started.subVariables()[0]), QStringList({"cdlStarted[0]@2.4", "cdlStarted[1]@3.4"}));
    EXPECT_EQ(positions(*started.subVariables()[3]), QStringList({"actionCounter[0]@8.4", "actionCounter[1]@9.4"}));
    // A fixed variable and one whose type expands nothing have no sub-variables.
    EXPECT_TRUE(add(QStringLiteral("f"), 32, 0, 0, VarDef::kFixed).subVariables().empty());
    EXPECT_TRUE(add(QStringLiteral("n"), 5, 0).subVariables().empty());
    // An array of structures expands to any depth.
    const VarDef& para = add(QStringLiteral("p"), 100, 0);
    ASSERT_EQ(para.subVariables().size(), 3u);
    ASSERT_EQ(para.subVariables()[2]->subVariables().size(), 30u);
    EXPECT_EQ(para.subVariables()[2]->subVariables()[1]->subVariables().size(), 4u);
    // Deeper still: every element of every member of every structure of the array at its place.
    const VarDef& cdls = add(QStringLiteral("a"), 83, 20);
    ASSERT_EQ(cdls.subVariables().size(), 16u);
    EXPECT_EQ(positions(*cdls.subVariables()[1]->subVariables()[2]), QStringList({"error[0]@32.0", "error[1]@33.0"}));
}

TEST_F(Variables, SetOffsetMovesTheSubVariables)
{
    VarDef& w = add(QStringLiteral("w"), 36, 0);
    w.setOffset(3, 13);
    EXPECT_EQ(w.byteOffset, 4);
    EXPECT_EQ(w.bitInByte, 5);
    EXPECT_EQ(positions(w), QStringList({"w[0]@4.5", "w[1]@6.5"}));
    w.setOffset(-1, 0);
    EXPECT_EQ(positions(w), QStringList({"w[0]@-1.0", "w[1]@-1.0"}));
}

TEST_F(Variables, LinksAreFoundThroughTheDocumentAndUndoneOnDelete)
{
    VarDef& a = add(QStringLiteral("a"), 5, 0);
    VarDef& b = add(QStringLiteral("b"), 3, 2);
    EXPECT_EQ(doc->findVariableById(a.id), &a);
    EXPECT_EQ(doc->findVariableById(0), nullptr);
    a.linkWith(b, 0, 0, 0);
    ASSERT_EQ(a.links.size(), 1u);
    EXPECT_EQ(a.links[0].bitCount, 8);
    EXPECT_EQ(b.links[0].id, a.id);
    EXPECT_EQ(a.linkText(1), QStringLiteral("b . Inputs"));
    VarDef& c = add(QStringLiteral("c"), 3, 3);
    a.linkWith(c, 8, 0, 8);
    EXPECT_EQ(a.linkText(1), QStringLiteral("b, c"));
    EXPECT_EQ(a.linkText(3), QStringLiteral("b . Inputs\nc . Inputs"));

    group->removeVariable(&b);
    EXPECT_EQ(a.links.size(), 1u);
    EXPECT_FALSE(c.links.empty());
    EXPECT_TRUE(a.clearLinks());
    EXPECT_TRUE(c.links.empty());
    VarDef& fixed = add(QStringLiteral("k"), 5, 6, 0, VarDef::kFixed);
    fixed.linkWith(c, 0, 0, 0);
    EXPECT_FALSE(fixed.clearLinks());
    EXPECT_EQ(fixed.links.size(), 1u);
}

TEST_F(Variables, PartnerOffsetIsFilledOnExport)
{
    VarDef& a = add(QStringLiteral("a"), 5, 0);
    VarDef& b = add(QStringLiteral("b"), 5, 2);
    a.linkWith(b, 3, 5, 4);
    doc->setExportFlag(true);
    Archive out(doc.get());
    a.serialize(out);
    doc->setExportFlag(false);
    EXPECT_EQ(a.links[0].partnerOffset, 3);
}

TEST_F(Variables, AxisInterfaceOfThreeMembersIsUpgradedTwice)
{
    // A type-51 variable as an old archive holds it: three sub-variables, the third nAxisMode.
    Archive out(doc.get());
    {
        VarDef old(group.get(), QStringLiteral("axis"), QString(), 0, 51, 96, 0, 0, 0, 0);
        Archive parts(doc.get());
        old.serialize(parts);
        QByteArray bytes = parts.data();
        // Replace the empty sub-variable count by three UINT32 sub-variables.
        Archive subs(doc.get());
        subs.writeI32(3);
        for (const char* name : {"nState", "nCmd", "nAxisMode"}) {
            VarDef s(group.get(), QString::fromLatin1(name), QString(), 0, 7, 32, 0, 0, 0, 0);
            s.serialize(subs);
        }
        const qsizetype countAt = bytes.size() - 8;   // the sub-variable count, then the link count
        bytes.replace(countAt, 4, subs.data());
        Archive in(bytes, doc.get());
        VarDef read(group.get(), QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
        read.serialize(in);
        QStringList names;
        for (const auto& s : read.subVariables())
            names << s->name;
        EXPECT_EQ(names.size(), 12);
        EXPECT_EQ(names.mid(0, 6), QStringList({"nState", "nCmd", "nAxisModeReq", "nAxisModeDWord", "fAxisModeLReal",
                                                "fActPosCorrection"}));
        EXPECT_EQ(names.last(), QStringLiteral("fExtCtrlOutput"));
        EXPECT_EQ(read.subVariables()[11]->byteOffset, 64);
    }
}

TEST_F(Variables, GeneratedTypesOnImportAreBounded)
{
    struct Case {
        uint32_t code;
        int bits;
        const char* name;
        int flags;
    };
    const Case cases[] = {{0x70001000u, 32, "BYTE_ARRAY_0_3", 1}, {0x70004005u, 64, "WORD_STRING_0_3", 0},
                          {0x70001001u, 0x7FFFFFF8, nullptr, 0}, {0x70005000u, 32, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VarDef v(group.get(), QStringLiteral("g"), QString(), 0, static_cast<int>(c.code), c.bits, 0, 0, 0, 0);
        Archive out(doc.get());
        v.serialize(out);
        doc->setImport(true, 0);
        Archive in(out.data(), doc.get());
        VarDef read(group.get(), QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
        read.serialize(in);
        doc->setImport(false, 0);
        const DataType* t = doc->types().find(static_cast<int>(c.code));
        if (!c.name) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, QLatin1String(c.name));
        EXPECT_EQ(t->bits, c.bits);
        EXPECT_EQ(t->flags, c.flags);
    }
}

TEST_F(Variables, TypeSignaturesNamesAndArchive)
{
    const TypeCatalogue& types = doc->types();
    EXPECT_EQ(typeSignature(*types.find(32), types, false), 0x2001013Eu);
    EXPECT_EQ(typeSignature(*types.find(5), types, false), 0u);
    EXPECT_EQ(typeSignature(*types.find(5), types, true), 18u);
    EXPECT_EQ(typeSignature(*types.find(82), types, false) >> 16, 0x1004u);

    DataType named;
    named.name = QStringLiteral("Axis#12345678");
    EXPECT_EQ(named.baseName(), QStringLiteral("Axis"));
    EXPECT_EQ(named.nameSuffix(), QStringLiteral("12345678"));
    named.name = QStringLiteral("A#12345678");
    EXPECT_EQ(named.baseName(), QStringLiteral("A"));
    named.name = QStringLiteral("#12345678");
    EXPECT_EQ(named.baseName(), named.name);
    EXPECT_TRUE(named.nameSuffix().isEmpty());

    // A structure reads back equal; a schema-2 record converts its hidden flag.
    DataType cdl = *types.find(82);
    Archive out(nullptr);
    cdl.serialize(out);
    Archive in(out.data(), nullptr);
    DataType back;
    back.serialize(in);
    EXPECT_TRUE(back.isEqual(cdl));
    DataType shorter = cdl;
    shorter.members.pop_back();
    EXPECT_FALSE(shorter.isEqual(cdl));
    EXPECT_FALSE(shorter.isSameDefinition(cdl));

    for (const auto& [typeName, flagsAfter] : {std::pair{"HIDDEN_X", 3}, std::pair{"PLAIN", 5}}) {
        Archive old(nullptr);
        old.writeI32(2);
        old.writeI32(4000);
        old.writeI32(8);
        old.writeText(QString::fromLatin1(typeName));
        for (int v : {0, 0, 0, 3})
            old.writeI32(v);
        for (int i = 0; i < 8; ++i)
            old.writeI32(0);
        old.writeI32(0);
        Archive read(old.data(), nullptr);
        DataType t;
        t.serialize(read);
        EXPECT_EQ(t.flags, flagsAfter) << typeName;
    }
}

TEST(VariableValues, FormatParseAndRangeByType)
{
    struct Case {
        int type;
        const char* bytes;
        int mode;
        const char* text;
    };
    const Case formats[] = {
        {2, "FF", 3, "0xFF (-1)"},
        {2, "FF", 1, "-1"},
        {3, "FF", 1, "255"},
        {4, "FE FF", 3, "0xFFFE (-2)"},
        {34, "34 12", 2, "1234"},
        {6, "FF FF FF FF", 1, "-1"},
        {7, "FF FF FF FF", 1, "4294967295"},
        {8, "FF FF FF FF FF FF FF FF", 1, "-1"},
        {9, "FF FF FF FF FF FF FF FF", 1, "18446744073709551615"},
        {21, "FF FF FF", 1, "16777215"},
        {22, "01 00 80", 3, "0x800001 (8388609)"},
        {1, "04", 1, "0"},
        {82, "01 02 03 04 05 06 07 08", 1, "01 02 03 04 05 06 07 08"},
        {5, "01 00", 7, ""},
        {5, "", 3, ""},
    };
    for (const Case& c : formats) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(formatValue(c.type, hexBytes(c.bytes), 0, c.mode), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(formatValue(1, QByteArray("\x04", 1), 2, 1), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(valueAsNumber(2, QByteArray("\xFF", 1), 0), -1);
    EXPECT_DOUBLE_EQ(valueAsNumber(22, QByteArray("\xFF\xFF\xFF", 3), 0), 16777215);

    const Case parses[] = {
        {2, "FF", 1, "-1"},
        {5, "34 12", 2, "1234"},
        {5, "34 12", 1, "4660"},
        {22, "01 00 80", 1, "8388609"},
        {9, "FF FF FF FF FF FF FF FF", 1, "18446744073709551615"},
        {38, "12 AB", 4, "12 AB"},
    };
    for (const Case& c : parses) {
        SCOPED_TRACE(c.text);
        QByteArray out;
        const QByteArray expected = hexBytes(c.bytes);
        EXPECT_TRUE(parseValue(c.type, QString::fromLatin1(c.text), c.mode, out, static_cast<int>(expected.size())).ok);
        EXPECT_EQ(out, expected);
    }
    QByteArray out;
    EXPECT_FALSE(parseValue(38, QStringLiteral("12 AB"), 4, out, 3).ok);
    EXPECT_FALSE(parseValue(1, QStringLiteral("2"), 1, out, 1).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("x"), 1, out, 2).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("1"), 3, out, 2).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("1"), 1, out, 0).ok);
    const ParseResult hidden = parseValue(33, QStringLiteral("1"), 1, out, 1);
    EXPECT_FALSE(hidden.ok);
    EXPECT_EQ(hidden.message, QStringLiteral("Cannot convert this type of variable!"));

    struct Range {
        int type;
        double min;
        double max;
        bool numeric;
    };
    const Range ranges[] = {
        {1, 0, 1, true},
        {2, -128, 127, true},
        {33, 0, 255, true},
        {7, 0, 4294967295.0, true},
        {39, 0, 4294967295.0, true},
        {8, -9223372036854775808.0, 9223372036854775807.0, true},
        {9, 0, 18446744073709551615.0, true},
        {22, 0, 16777215, true},
        {21, -8388608, 8388607, true},
        {11, -1000000, 1000000, true},
        {90, 0, 0, false},
        {82, 0, 0, false},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.type);
        EXPECT_DOUBLE_EQ(valueMinimum(r.type), r.min);
        EXPECT_DOUBLE_EQ(valueMaximum(r.type), r.max);
        EXPECT_EQ(hasNumericRange(r.type), r.numeric);
    }
}

TEST(TreeOperations, UniqueNamesLabelsAndDropEffects)
{
    EXPECT_EQ(uniqueName(QStringLiteral("Box"), {"Box"}), QStringLiteral("Box_1"));
    EXPECT_EQ(uniqueName(QStringLiteral("Term9"), {"Term9", "Term10"}), QStringLiteral("Term11"));
    EXPECT_EQ(uniqueName(QStringLiteral("Box"), {"Box", "Box_1"}), QStringLiteral("Box_2"));
    EXPECT_EQ(uniqueName(QStringLiteral("Free"), {"Box"}), QStringLiteral("Free"));
    EXPECT_EQ(uniqueName(QStringLiteral("T99999999999999999999"), {"T99999999999999999999"}),
              QStringLiteral("T99999999999999999999_1"));

    TreeItem coupler(nullptr, QStringLiteral("Coupler"), QString());
    TreeItem child(&coupler, QStringLiteral("Term 1"), QString());
    coupler.disabled = true;
    EXPECT_EQ(coupler.label(), QStringLiteral("[Coupler]"));
    EXPECT_EQ(coupler.overlay(), 1);
    EXPECT_EQ(child.overlay(), 2);

    struct Drop {
        bool accepted;
        int keys;
        int effect;
    };
    const Drop drops[] = {{false, kKeyControl, kDropNone}, {true, 0, kDropMove}, {true, kKeyShift, kDropMove},
                          {true, kKeyControl, kDropCopy}, {true, kKeyControl | kKeyShift, kDropLink}};
    for (const Drop& d : drops)
        EXPECT_EQ(dropEffectFor(d.accepted, d.keys), d.effect);
}

TEST_F(Variables, GroupsTakeOnlyVariablesOfTheirDirection)
{
    VarDef& in = add(QStringLiteral("in"), 5, 0);
    VarDef& out = add(QStringLiteral("out"), 5, 2, 0, 0, 1);
    EXPECT_EQ(group->dropEffect(in, kKeyControl | kKeyShift), kDropLink);
    EXPECT_EQ(group->dropEffect(out, 0), kDropNone);
    VarGrpDef channel(&root, VarGrpDef::kChannel, QStringLiteral("Channel 1"), QString(), false);
    EXPECT_EQ(channel.dropEffect(in, 0), kDropNone);
}

} // namespace
