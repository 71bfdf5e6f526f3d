// Variables of the configuration model: sub-variables of arrays and structures, positions,
// links and the document's look-up by id, one variable taking another's place, ancestors without
// the groups, data-type signatures and names, value texts, parsing and ranges, the tree operations
// on names and drops, and the groups' runs of BIT variables and automation children.
#include <gtest/gtest.h>

#include "MappingFixture.h"

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarDef.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/mapping/model/VarValues.h"

using namespace tvk::mapping;
using tvk::E_INVALIDARG;
using tvk::E_POINTER;
using tvk::test::hexBytes;

namespace {

constexpr int kUint16 = 5;
// Shares its 32 bits with the arrays below but has no elements, which makes it the case of equal
// size and unequal shape.
constexpr int kUint32 = 7;
constexpr int kUint16Arr2 = 36;   // 32 bits, two elements
constexpr int kUint8Arr4 = 39;    // 32 bits, four elements

// A variable that something still refers to.
class ReferencedVariable : public VarDef {
public:
    using VarDef::VarDef;
    // Overridden to a constant, so deleteChild meets a held variable without a real holder.
    bool hasPendingReferences() const override { return true; }
};

// Gives the tests a document with its data types, a root item and three groups below it. Variables
// are appended through add and addTo, and positions turns a list of them into texts, so a whole
// layout is compared in one step and a failure prints it.
class Variables : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
        // Groups and variables hang below root, and root leads to the document, in which the tests
        // look up ids and types.
        root.document = doc.get();
        root.kind = 1;
        group = std::make_unique<VarGrpDef>(&root, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
        outputs = std::make_unique<VarGrpDef>(&root, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true);
        channel = std::make_unique<VarGrpDef>(&root, VarGrpDef::kChannel, QStringLiteral("Channel 1"), QString(), false);
    }
    // Shorthand for the input group. The direction is a parameter of its own, so a test can place
    // an output variable among the inputs.
    VarDef& add(const QString& name, int type, int byte, int bit = 0, int flags = 0, int direction = 0)
    {
        return addTo(*group, name, type, byte, bit, flags, direction);
    }
    // Unlike the position, the direction is not taken from the group: a call for outputs has to
    // pass 1 itself. The 0 after the type leaves the bit size to the type.
    static VarDef& addTo(VarGrpDef& to, const QString& name, int type, int byte, int bit = 0, int flags = 0, int direction = 0)
    {
        to.insertAt(to.childCount(), std::make_unique<VarDef>(&to, name, QString(), direction, type, 0, byte, bit, flags, 0));
        // The variable sits behind a unique_ptr, so the reference remains valid while more are
        // appended, until it is removed or the group is cleared.
        return *to.variables().back();
    }
    // Name@byte.bit of each variable of a list.
    static QStringList positions(const std::vector<std::unique_ptr<VarDef>>& list)
    {
        QStringList out;
        for (const auto& s : list)
            out << QStringLiteral("%1@%2.%3").arg(s->name).arg(s->byteOffset).arg(s->bitInByte);
        return out;
    }
    // Shows the direct sub-variables alone; deeper levels are asked for one at a time.
    static QStringList positions(const VarDef& v) { return positions(v.subVariables()); }
    static QStringList positions(const VarGrpDef& g) { return positions(g.variables()); }

    // Declared first and so destroyed last, after the groups whose variables are known to the
    // document.
    std::unique_ptr<IoConfigDoc> doc;
    TreeItem root;
    std::unique_ptr<VarGrpDef> group, outputs, channel;
};

// The sub-variables are made along with the variable. Each gets an absolute position, worked out
// from the start of its parent.
TEST_F(Variables, ArraysAndStructuresExpandIntoPlacedSubVariables)
{
    // Eight elements of one bit fill byte 4, so the bit counts up and the byte stays.
    const VarDef& bits = add(QStringLiteral("x"), 32, 4);
    EXPECT_EQ(positions(bits), QStringList({"x[0]@4.0", "x[1]@4.1", "x[2]@4.2", "x[3]@4.3", "x[4]@4.4", "x[5]@4.5",
                                            "x[6]@4.6", "x[7]@4.7"}));
    EXPECT_EQ(bits.subVariables()[3]->varFlags & VarDef::kSubVariable, VarDef::kSubVariable);
    // The elements have 16 bits each, so the second starts two bytes on, at 12.
    EXPECT_EQ(positions(add(QStringLiteral("w"), 36, 10)), QStringList({"w[0]@10.0", "w[1]@12.0"}));
    // A structure at byte 2, bit 4: its second member starts 4 bits in, at byte 3 bit 0.
    const VarDef& cdl = add(QStringLiteral("info"), 84, 2, 4);
    ASSERT_EQ(cdl.subVariables().size(), 6u);
    // The structure starts at bit 20, which is 2.4. Its second member lies 8 bits further, at bit
    // 28, which is 3.4.
    EXPECT_EQ(positions(cdl)[1], QStringLiteral("nReserved_HIDDEN@3.4"));
    EXPECT_TRUE(cdl.subVariables()[0]->varFlags & VarDef::kHidden);
    // Array members of a structure are made with their elements where the member sits.
    const VarDef& started = add(QStringLiteral("cdl"), 82, 2, 4);
    ASSERT_EQ(started.subVariables().size(), 4u);
    EXPECT_EQ(positions(started)[0], QStringLiteral("cdlStarted@2.4"));
    EXPECT_EQ(positions(*started.subVariables()[0]), QStringList({"cdlStarted[0]@2.4", "cdlStarted[1]@3.4"}));
    // Four members of two bytes each: the last begins 6 bytes after the start, so 2.4 becomes 8.4
    // and its second element 9.4.
    EXPECT_EQ(positions(*started.subVariables()[3]), QStringList({"actionCounter[0]@8.4", "actionCounter[1]@9.4"}));
    // A fixed variable and one whose type expands nothing have no sub-variables.
    EXPECT_TRUE(add(QStringLiteral("f"), 32, 0, 0, VarDef::kFixed).subVariables().empty());
    EXPECT_TRUE(add(QStringLiteral("n"), 5, 0).subVariables().empty());
    // An array of structures expands to any depth.
    const VarDef& para = add(QStringLiteral("p"), 100, 0);
    // Three levels are checked: the structure's three members, the 30 elements of the third, and
    // the four members of one element.
    ASSERT_EQ(para.subVariables().size(), 3u);
    ASSERT_EQ(para.subVariables()[2]->subVariables().size(), 30u);
    EXPECT_EQ(para.subVariables()[2]->subVariables()[1]->subVariables().size(), 4u);
    // Deeper still: every element of every member of every structure of the array at its place.
    const VarDef& cdls = add(QStringLiteral("a"), 83, 20);
    ASSERT_EQ(cdls.subVariables().size(), 16u);
    // An element is 8 bytes long, so number 1 starts at 20 + 8 = 28. Its third member lies 4 bytes
    // in, which gives 32.
    EXPECT_EQ(positions(*cdls.subVariables()[1]->subVariables()[2]), QStringList({"error[0]@32.0", "error[1]@33.0"}));
}

// The sub-variables hold absolute positions, so moving the parent has to place them again.
TEST_F(Variables, SetOffsetMovesTheSubVariables)
{
    VarDef& w = add(QStringLiteral("w"), 36, 0);
    // Bits beyond 7 carry into the byte: 13 is one byte and 5 bits, so byte 3 becomes 4 with bit
    // 5.
    w.setOffset(3, 13);
    EXPECT_EQ(w.byteOffset, 4);
    EXPECT_EQ(w.bitInByte, 5);
    EXPECT_EQ(positions(w), QStringList({"w[0]@4.5", "w[1]@6.5"}));
    // A byte of -1 means no position. The elements get -1 as well, without their own distance
    // added, so none of them seems to have a place.
    w.setOffset(-1, 0);
    EXPECT_EQ(positions(w), QStringList({"w[0]@-1.0", "w[1]@-1.0"}));
}

// A link is entered on both variables and names its partner by id, so removing it has to reach the
// other side as well.
TEST_F(Variables, LinksAreFoundThroughTheDocumentAndUndoneOnDelete)
{
    VarDef& a = add(QStringLiteral("a"), 5, 0);
    VarDef& b = add(QStringLiteral("b"), 3, 2);
    EXPECT_EQ(doc->findVariableById(a.id), &a);
    // Id 0 belongs to no variable, so it yields null.
    EXPECT_EQ(doc->findVariableById(0), nullptr);
    a.linkWith(b, 0, 0, 0);
    ASSERT_EQ(a.links.size(), 1u);
    // A count of 0 asks for as many bits as both sides have: a has 16 and b has 8, so 8 are
    // linked.
    EXPECT_EQ(a.links[0].bitCount, 8);
    EXPECT_EQ(b.links[0].id, a.id);
    EXPECT_EQ(a.linkText(1), QStringLiteral("b . Inputs"));
    VarDef& c = add(QStringLiteral("c"), 3, 3);
    // Takes the upper half of a, bits 8 to 15, as b already uses the lower half.
    a.linkWith(c, 8, 0, 8);
    // With one link the short text names the group too; with two it lists the names alone. The
    // long form below gives one line with the group for each link.
    EXPECT_EQ(a.linkText(1), QStringLiteral("b, c"));
    EXPECT_EQ(a.linkText(3), QStringLiteral("b . Inputs\nc . Inputs"));

    // Destroys b, so the reference is dead from here on. The link that a held to it has to go too,
    // which leaves the one to c.
    group->removeVariable(&b);
    EXPECT_EQ(a.links.size(), 1u);
    EXPECT_FALSE(c.links.empty());
    EXPECT_TRUE(a.clearLinks());
    EXPECT_TRUE(c.links.empty());
    VarDef& fixed = add(QStringLiteral("k"), 5, 6, 0, VarDef::kFixed);
    // A fixed variable can be linked, but clearLinks then refuses and leaves the link in place.
    fixed.linkWith(c, 0, 0, 0);
    EXPECT_FALSE(fixed.clearLinks());
    EXPECT_EQ(fixed.links.size(), 1u);
}

TEST_F(Variables, PartnerOffsetIsFilledOnExport)
{
    VarDef& a = add(QStringLiteral("a"), 5, 0);
    VarDef& b = add(QStringLiteral("b"), 5, 2);
    a.linkWith(b, 3, 5, 4);
    // The offset is filled in while the archive is written, and this flag of the document asks for
    // it. It is set back afterwards because it applies to the whole document.
    doc->setExportFlag(true);
    Archive out(doc.get());
    a.serialize(out);
    doc->setExportFlag(false);
    // Serializing writes into a's own link, so the value can be read from the model: it is the 3
    // passed to linkWith.
    EXPECT_EQ(a.links[0].partnerOffset, 3);
}

// The old content is put together by hand: a variable is written, its bytes are patched to hold
// three sub-variables, and reading them back runs the upgrade.
TEST_F(Variables, AxisInterfaceOfThreeMembersIsUpgradedTwice)
{
    // A type-51 variable as an old archive holds it: three sub-variables, the third nAxisMode.
    Archive out(doc.get());
    {
        // The 96 bits are the three 32-bit members of the old layout.
        VarDef old(group.get(), QStringLiteral("axis"), QString(), 0, 51, 96, 0, 0, 0, 0);
        Archive parts(doc.get());
        old.serialize(parts);
        QByteArray bytes = parts.data();
        // Replace the empty sub-variable count by three UINT32 sub-variables.
        Archive subs(doc.get());
        subs.writeI32(3);
        for (const char* name : {"nState", "nCmd", "nAxisMode"}) {
            // Serialized one after another behind the count, in the order in which the reader will
            // find them.
            VarDef s(group.get(), QString::fromLatin1(name), QString(), 0, 7, 32, 0, 0, 0, 0);
            s.serialize(subs);
        }
        // Both counts take four bytes, so the sub-variable count starts eight bytes before the
        // end. The replacement puts the new count and the three variables in its place, and the
        // link count stays last.
        const qsizetype countAt = bytes.size() - 8;   // the sub-variable count, then the link count
        bytes.replace(countAt, 4, subs.data());
        Archive in(bytes, doc.get());
        // Made with type 0 and no name, so what is checked below comes from the archive and the
        // upgrade.
        VarDef read(group.get(), QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
        read.serialize(in);
        QStringList names;
        for (const auto& s : read.subVariables())
            names << s->name;
        // Three members become twelve. The third is now called nAxisModeReq, so code that looks
        // for the old name in an upgraded variable finds nothing.
        EXPECT_EQ(names.size(), 12);
        EXPECT_EQ(names.mid(0, 6), QStringList({"nState", "nCmd", "nAxisModeReq", "nAxisModeDWord", "fAxisModeLReal",
                                                "fActPosCorrection"}));
        EXPECT_EQ(names.last(), QStringLiteral("fExtCtrlOutput"));
        // The added members get positions too, not just names.
        EXPECT_EQ(read.subVariables()[11]->byteOffset, 64);
    }
}

// Reading a variable whose type code the catalogue lacks can make the type from the code and the
// bit size. A size or code that doesn't fit must not add an entry.
TEST_F(Variables, GeneratedTypesOnImportAreBounded)
{
    struct Case {
        uint32_t code;
        int bits;
        // Null where no type may be made.
        const char* name;
        int flags;
    };
    // The name holds the index range worked out from the size: 32 bits are four bytes, so 0 to 3,
    // and 64 bits are four words, again 0 to 3. The third row asks for a huge size and the fourth
    // has a code that makes no type.
    const Case cases[] = {{0x70001000u, 32, "BYTE_ARRAY_0_3", 1}, {0x70004005u, 64, "WORD_STRING_0_3", 0},
                          {0x70001001u, 0x7FFFFFF8, nullptr, 0}, {0x70005000u, 32, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VarDef v(group.get(), QStringLiteral("g"), QString(), 0, static_cast<int>(c.code), c.bits, 0, 0, 0, 0);
        Archive out(doc.get());
        v.serialize(out);
        // Switched on for the reading alone, since the writing comes from an ordinary variable. It
        // is switched off before the next row because the rows share the document.
        doc->setImport(true, 0);
        Archive in(out.data(), doc.get());
        VarDef read(group.get(), QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
        read.serialize(in);
        doc->setImport(false, 0);
        // The check goes to the document's catalogue, where a type made on reading has to be found
        // again by its code.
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

// Covers the parts of a data type that identify it: the signature, the name with its suffix, the
// comparison and the archive form.
TEST_F(Variables, TypeSignaturesNamesAndArchive)
{
    const TypeCatalogue& types = doc->types();
    EXPECT_EQ(typeSignature(*types.find(32), types, false), 0x2001013Eu);
    // A plain type has the signature 0 unless the third argument asks for one.
    EXPECT_EQ(typeSignature(*types.find(5), types, false), 0u);
    EXPECT_EQ(typeSignature(*types.find(5), types, true), 18u);
    // Just the upper half is compared for the structure; the lower 16 bits are left open.
    EXPECT_EQ(typeSignature(*types.find(82), types, false) >> 16, 0x1004u);

    DataType named;
    // The name is split at the "#": what stands before it is the base name and what follows is the
    // suffix.
    named.name = QStringLiteral("Axis#12345678");
    EXPECT_EQ(named.baseName(), QStringLiteral("Axis"));
    EXPECT_EQ(named.nameSuffix(), QStringLiteral("12345678"));
    named.name = QStringLiteral("A#12345678");
    EXPECT_EQ(named.baseName(), QStringLiteral("A"));
    named.name = QStringLiteral("#12345678");
    // With nothing before the "#" there is no base to split off, so the whole name counts as base
    // name and the suffix is empty.
    EXPECT_EQ(named.baseName(), named.name);
    EXPECT_TRUE(named.nameSuffix().isEmpty());

    // A structure reads back equal; a schema-2 record converts its hidden flag.
    DataType cdl = *types.find(82);
    // Data types need no document to be written or read, so the archives here get a null one.
    Archive out(nullptr);
    cdl.serialize(out);
    Archive in(out.data(), nullptr);
    DataType back;
    back.serialize(in);
    EXPECT_TRUE(back.isEqual(cdl));
    // A copy that lacks the last member and is otherwise equal, so the comparisons have to look at
    // the members.
    DataType shorter = cdl;
    shorter.members.pop_back();
    EXPECT_FALSE(shorter.isEqual(cdl));
    EXPECT_FALSE(shorter.isSameDefinition(cdl));

    // Both rows store the flags 3 and differ in the name alone, so the name decides: HIDDEN_X
    // keeps 3, while for PLAIN the bit of value 2 gives way to that of value 4, which makes 5.
    for (const auto& [typeName, flagsAfter] : {std::pair{"HIDDEN_X", 3}, std::pair{"PLAIN", 5}}) {
        Archive old(nullptr);
        // The schema number comes first and selects how the rest is read. The values that follow
        // have to keep this order.
        old.writeI32(2);
        old.writeI32(4000);
        old.writeI32(8);
        old.writeText(QString::fromLatin1(typeName));
        // The last of the four is the stored flags value.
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

// Lets a replace b without the partners noticing: they keep the id they had stored and now reach a
// through it.
TEST_F(Variables, TakeOverSwapsIdsAndTakesLinksAndCarriedFlagsPairwise)
{
    VarDef& a = addTo(*group, QStringLiteral("a"), kUint16Arr2, 0);
    VarDef& b = addTo(*group, QStringLiteral("b"), kUint16Arr2, 4);
    // The direction 1 is passed by hand, as addTo does not derive it from the output group.
    VarDef& partner = addTo(*outputs, QStringLiteral("p"), kUint16, 0, 0, 0, 1);
    VarDef& other = addTo(*outputs, QStringLiteral("q"), kUint16, 2, 0, 0, 1);
    a.linkWith(other, 0, 0, 0);   // a's own link is dropped: b's take its place
    b.linkWith(partner, 0, 0, 0);
    // The element gets a link of its own, so the test can tell whether the call goes down into the
    // sub-variables.
    b.subVariables()[1]->linkWith(partner, 0, 16, 8);
    b.varFlags |= VarDef::kCarried1 | VarDef::kCarried2 | VarDef::kHidden;
    // Has to happen before the call, which exchanges the ids on both levels.
    const int aId = a.id, bId = b.id, a1Id = a.subVariables()[1]->id, b1Id = b.subVariables()[1]->id;

    ASSERT_TRUE(a.takeOver(b));
    EXPECT_EQ(a.id, bId);
    EXPECT_EQ(b.id, aId);
    // Both directions of the look-up are checked, since an update of one entry alone would leave
    // two ids on the same variable.
    EXPECT_EQ(doc->findVariableById(bId), &a);
    EXPECT_EQ(doc->findVariableById(aId), &b);
    ASSERT_EQ(a.links.size(), 1u);
    EXPECT_EQ(a.links[0].id, partner.id);
    // The links are moved and not copied; otherwise the partner would be linked from two
    // variables.
    EXPECT_TRUE(b.links.empty());
    // The partner's link to the id that a now holds finds a.
    EXPECT_EQ(partner.links[0].linkedVariable(doc.get()), &a);
    EXPECT_EQ(a.varFlags & 0xF, VarDef::kCarried1 | VarDef::kCarried2);
    // The sub-variables pairwise.
    const VarDef& a1 = *a.subVariables()[1];
    EXPECT_EQ(a1.id, b1Id);
    EXPECT_EQ(b.subVariables()[1]->id, a1Id);
    EXPECT_EQ(doc->findVariableById(b1Id), &a1);
    ASSERT_EQ(a1.links.size(), 1u);
    // The offset given to linkWith above, unchanged by the move.
    EXPECT_EQ(a1.links[0].bitOffset, 16);
    EXPECT_TRUE(b.subVariables()[1]->links.empty());
}

// a is an array of two 16-bit elements in each round. The rows differ from it first in size, then
// in having elements at all, then in their number.
TEST_F(Variables, TakeOverOfAnotherShapeFailsAndChangesNothing)
{
    struct Case {
        const char* name;
        int type;
    };
    // Another size; the same size without sub-variables; the same size with other sub-variables.
    for (const Case& c : {Case{"16 bits", kUint16}, Case{"scalar of 32 bits", kUint32}, Case{"four elements", kUint8Arr4}}) {
        SCOPED_TRACE(c.name);
        VarDef& a = addTo(*group, QStringLiteral("a"), kUint16Arr2, 0);
        VarDef& b = addTo(*group, QStringLiteral("b"), c.type, 8);
        VarDef& partner = addTo(*outputs, QStringLiteral("p"), kUint16, 0, 0, 0, 1);
        // b gets a link and a flag so that a partial take-over would show: either of them found on
        // a means that the call began to change things before it refused.
        b.linkWith(partner, 0, 0, 0);
        b.varFlags |= VarDef::kCarried1;
        const int aId = a.id, bId = b.id;
        EXPECT_FALSE(a.takeOver(b));
        EXPECT_EQ(a.id, aId);
        EXPECT_EQ(b.id, bId);
        EXPECT_TRUE(a.links.empty());
        EXPECT_EQ(b.links.size(), 1u);
        EXPECT_EQ(a.varFlags & VarDef::kCarried1, 0);
        EXPECT_EQ(doc->findVariableById(aId), &a);
        // Removes the variables of this round, so the names and links of the next start afresh.
        // The local references must not be used after this.
        group->clearVariables();
        outputs->clearVariables();
    }
}

// The owner chain from the top, groups left out: Box, then the variable, then its element.
TEST_F(Variables, AncestorsCountFromTheTopWithoutTheGroups)
{
    VarDef& w = addTo(*group, QStringLiteral("w"), kUint16Arr2, 0);
    const VarDef& element = *w.subVariables()[1];
    struct Case {
        const VarDef* variable;
        int depth;
        const TreeItem* expected;
    };
    // The groups are skipped and the variable itself is not counted: for the element, 0 is the
    // root, 1 is the array and 2 is already null. Depths outside the chain, -1 included, give
    // null.
    const Case cases[] = {
        {&element, 0, &root}, {&element, 1, &w}, {&element, 2, nullptr}, {&element, 3, nullptr}, {&element, -1, nullptr},
        {&w, 0, &root},       {&w, 1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.variable->ancestorAt(c.depth), c.expected) << c.variable->name.toStdString() << " at " << c.depth;
}

// The run is a stretch of the group that starts at a given index; here it begins at 1, behind
// Status. Names are numbered within the run, so the first is 1.
TEST_F(Variables, ResizingARunOfBitVariables)
{
    addTo(*group, QStringLiteral("Status"), kUint16, 0);
    // Bit 16 is byte 2, bit 0, just behind the 16 bits of Status.
    EXPECT_EQ(group->resizeVariableCount(0, 2, 1, 0, QStringLiteral("PlcInVar-%d"), 16), 2);
    // The offset is that of the first new variable, not of the run: two bits exist from 16 on, so
    // the third goes to 18, which is 2.2.
    EXPECT_EQ(group->resizeVariableCount(2, 5, 1, 0, QStringLiteral("PlcInVar-%d"), 18), 3);
    EXPECT_EQ(positions(*group), QStringList({"Status@0.0", "PlcInVar-1@2.0", "PlcInVar-2@2.1", "PlcInVar-3@2.2",
                                           "PlcInVar-4@2.3", "PlcInVar-5@2.4"}));
    EXPECT_EQ(group->variables()[5]->varType, 1);
    EXPECT_EQ(group->variables()[5]->bitSize, 1);
    EXPECT_EQ(group->variables()[5]->direction, 0);
    // Bytes 0 and 1 for Status and one more for the five bits.
    EXPECT_EQ(group->groupSize, 3);
    // The result is negative by the number removed, 2 - 5 = -3. The variables go from the end, so
    // the first two keep their positions.
    EXPECT_EQ(group->resizeVariableCount(5, 2, 1, 0, QStringLiteral("PlcInVar-%d"), 16), -3);
    EXPECT_EQ(positions(*group), QStringList({"Status@0.0", "PlcInVar-1@2.0", "PlcInVar-2@2.1"}));
    EXPECT_EQ(group->groupSize, 3);

    // Without a bit offset the variables stay where they are made; in an output group they are outputs.
    EXPECT_EQ(outputs->resizeVariableCount(0, 2, 0, 0, QStringLiteral("Out%d"), -1), 2);
    EXPECT_EQ(positions(*outputs), QStringList({"Out1@0.0", "Out2@0.0"}));
    EXPECT_EQ(outputs->variables()[1]->direction, 1);
    // A run can shrink to nothing, and the group's size then returns to 0.
    EXPECT_EQ(outputs->resizeVariableCount(2, 0, 0, 0, QStringLiteral("Out%d"), -1), -2);
    EXPECT_TRUE(outputs->variables().empty());
    EXPECT_EQ(outputs->groupSize, 0);
}

// Success is 0 and hands out the new variable; a failure gives a code and leaves the group alone.
// The rows run in order on shared groups, so adding or moving one shifts the indexes after it.
TEST_F(Variables, AutomationCreatesChildrenAtTheirPlaceOrReportsWhyNot)
{
    VarDef* made = nullptr;
    struct Case {
        const char* name;
        VarGrpDef* group;
        int type;
        QString before;
        QVariant position;
        // False passes a null result pointer to createChild, which has to refuse before it makes
        // anything.
        bool withResult;
        int32_t result;
        QString placed;   // name@byte.bit of the new variable, and its index in the group
        int index;
    };
    addTo(*group, QStringLiteral("First"), kUint16, 0);
    // Both integer widths are read as a bit position: 21 is 2 * 8 + 5, so 2.5. A double or a text
    // counts as 0, even where it would read as 13. The row with a name before it puts the variable
    // at that one's index, 0.
    const Case cases[] = {
        {"32-bit position", group.get(), kUint16, {}, QVariant(int(13)), true, 0, "x@1.5", 1},
        {"16-bit position", group.get(), kUint16, {}, QVariant(short(21)), true, 0, "x@2.5", 2},
        {"other position", group.get(), kUint16, {}, QVariant(13.0), true, 0, "x@0.0", 3},
        {"text position", group.get(), kUint16, {}, QVariant(QStringLiteral("13")), true, 0, "x@0.0", 4},
        {"before a variable", group.get(), kUint16, QStringLiteral("First"), QVariant(int(8)), true, 0, "x@1.0", 0},
        {"output", outputs.get(), kUint16, {}, QVariant(int(0)), true, 0, "x@0.0", 0},
        {"channel group", channel.get(), kUint16, {}, QVariant(int(0)), true, int32_t(kErrWrongGroup), {}, 0},
        {"no result", group.get(), kUint16, {}, QVariant(int(0)), false, E_POINTER, {}, 0},
        {"no such before", group.get(), kUint16, QStringLiteral("Nobody"), QVariant(int(0)), true, int32_t(kErrNoSuchChild), {}, 0},
        {"unknown type", group.get(), 0x7FFF, {}, QVariant(int(0)), true, int32_t(kErrCannotCreate), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.group->childCount();
        // Reset for each row, so the null check after a failure doesn't see the pointer of an
        // earlier success.
        made = nullptr;
        EXPECT_EQ(c.group->createChild(QStringLiteral("x"), c.type, c.before, c.position, c.withResult ? &made : nullptr),
                  c.result);
        if (c.result != 0) {
            EXPECT_EQ(made, nullptr);
            // Compared with the count taken before the call, as the groups grow from row to row.
            EXPECT_EQ(c.group->childCount(), before);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QStringLiteral("%1@%2.%3").arg(made->name).arg(made->byteOffset).arg(made->bitInByte), c.placed);
        EXPECT_EQ(made->direction, c.group == outputs.get() ? 1 : 0);
        VarDef* atIndex = nullptr;
        // The automation index starts at 1, hence the + 1 on the table's zero-based index.
        EXPECT_EQ(c.group->childAt(c.index + 1, &atIndex), 0);
        EXPECT_EQ(atIndex, made);
        // The new variable also has to be known to the document, or links to it by id would lead
        // nowhere.
        EXPECT_EQ(doc->findVariableById(made->id), made);
    }
    EXPECT_TRUE(doc->isConfigChanged());
    VarDef* child = nullptr;
    // The valid range is 1 to childCount(), so its two outer neighbours are tried. A null result
    // pointer has an error code of its own, even with a valid index.
    EXPECT_EQ(group->childAt(0, &child), E_INVALIDARG);
    EXPECT_EQ(group->childAt(group->childCount() + 1, &child), E_INVALIDARG);
    EXPECT_EQ(group->childAt(1, nullptr), E_POINTER);
}

// Shows the three outcomes of a delete by name: unknown, refused because of references, and done.
// The text of the last error names the call and the child.
TEST_F(Variables, AutomationDeletesChildrenUnlessReferenced)
{
    addTo(*group, QStringLiteral("Low"), kUint16, 0);
    // The gap to byte 6 matters: with High gone, the group must shrink to the end of Held.
    addTo(*group, QStringLiteral("High"), kUint16, 6);
    // Created here because addTo makes plain variables, which would not refuse the delete.
    group->insertAt(2, std::make_unique<ReferencedVariable>(group.get(), QStringLiteral("Held"), QString(), 0, kUint16,
                                                             0, 2, 0, 0, 0));
    group->updateItem(0);
    // High ends at byte 6 + 2 = 8. Checked with ASSERT, because the size after the delete means
    // little without it.
    ASSERT_EQ(group->groupSize, 8);

    EXPECT_EQ(group->deleteChild(QStringLiteral("Nobody")), int32_t(kErrNoSuchChild));
    EXPECT_EQ(group->lastErrorText(), QStringLiteral("IGxSmTreeItem::DeleteChild('Nobody')"));
    EXPECT_EQ(group->deleteChild(QStringLiteral("Held")), int32_t(kErrPendingReferences));
    EXPECT_EQ(group->lastErrorText(),
              QStringLiteral("IGxSmTreeItem::DeleteChild('Held')\n\tThe child 'Held' or one of it childs has pending "
                             "references! Release these references before deleting the child\n"));
    // The refused child is still there, and so are its neighbours.
    EXPECT_EQ(group->childCount(), 3);
    EXPECT_FALSE(doc->isConfigChanged());

    EXPECT_EQ(group->deleteChild(QStringLiteral("High")), 0);
    EXPECT_EQ(group->childCount(), 2);
    // Held occupies bytes 2 and 3 and is now the furthest.
    EXPECT_EQ(group->groupSize, 4);
    EXPECT_TRUE(doc->isConfigChanged());
}

// Values are raw bytes with the lowest first, so "34 12" is 0x1234. The modes used are 1 for
// decimal, 2 for hex without prefix, 3 for both together and 4 for a row of bytes.
TEST(VariableValues, FormatParseAndRangeByType)
{
    struct Case {
        int type;
        const char* bytes;
        int mode;
        const char* text;
    };
    // The same bytes read differently by type: FF is -1 for type 2 and 255 for type 3. For type
    // 22, 01 00 80 is 0x800001, so 8388609. A structure is shown as its bytes whatever the number
    // mode, and a mode that isn't known or an empty value gives an empty text.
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
    // The third argument picks the bit: 0x04 has bit 2 set, so this gives 1, while the row above
    // read bit 0 of the same byte and got 0.
    EXPECT_EQ(formatValue(1, QByteArray("\x04", 1), 2, 1), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(valueAsNumber(2, QByteArray("\xFF", 1), 0), -1);
    EXPECT_DOUBLE_EQ(valueAsNumber(22, QByteArray("\xFF\xFF\xFF", 3), 0), 16777215);

    // The way back from text to bytes. "1234" is 34 12 in hex mode, and 4660 in decimal mode gives
    // the same two bytes.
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
        // The size of the target is passed in, since the parser has to fill just that many bytes.
        EXPECT_TRUE(parseValue(c.type, QString::fromLatin1(c.text), c.mode, out, static_cast<int>(expected.size())).ok);
        EXPECT_EQ(out, expected);
    }
    QByteArray out;
    // Each call breaks one rule: two bytes for a size of three, a bit that is neither 0 nor 1, a
    // text that is no number, the combined mode 3, which serves for display alone, and a size of
    // 0.
    EXPECT_FALSE(parseValue(38, QStringLiteral("12 AB"), 4, out, 3).ok);
    EXPECT_FALSE(parseValue(1, QStringLiteral("2"), 1, out, 1).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("x"), 1, out, 2).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("1"), 3, out, 2).ok);
    EXPECT_FALSE(parseValue(5, QStringLiteral("1"), 1, out, 0).ok);
    // An array type can't be entered as a decimal number, although it has a numeric range below.
    // This refusal carries its own message.
    const ParseResult hidden = parseValue(33, QStringLiteral("1"), 1, out, 1);
    EXPECT_FALSE(hidden.ok);
    EXPECT_EQ(hidden.message, QStringLiteral("Cannot convert this type of variable!"));

    struct Range {
        int type;
        double min;
        double max;
        bool numeric;
    };
    // An array gets the range of its whole width: type 39 has 32 bits, so its maximum is that of a
    // 32-bit number. A double can't hold the 64-bit limits exactly, so they are compared as
    // rounded values.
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
        // Types without a range return 0 for both limits, so callers need this flag to tell them
        // from a real range.
        EXPECT_EQ(hasNumericRange(r.type), r.numeric);
    }
}

// These operations need no document, so the test works on free functions and bare items.
TEST(TreeOperations, UniqueNamesLabelsAndDropEffects)
{
    // A name without a number gets "_1"; one that ends in a number is counted up until it is free,
    // so Term9 skips Term10 and becomes Term11. A free name stays as it is.
    EXPECT_EQ(uniqueName(QStringLiteral("Box"), {"Box"}), QStringLiteral("Box_1"));
    EXPECT_EQ(uniqueName(QStringLiteral("Term9"), {"Term9", "Term10"}), QStringLiteral("Term11"));
    EXPECT_EQ(uniqueName(QStringLiteral("Box"), {"Box", "Box_1"}), QStringLiteral("Box_2"));
    EXPECT_EQ(uniqueName(QStringLiteral("Free"), {"Box"}), QStringLiteral("Free"));
    // The digits exceed a 64-bit integer and can't be counted up, so the name is treated like one
    // without a number.
    EXPECT_EQ(uniqueName(QStringLiteral("T99999999999999999999"), {"T99999999999999999999"}),
              QStringLiteral("T99999999999999999999_1"));

    TreeItem coupler(nullptr, QStringLiteral("Coupler"), QString());
    TreeItem child(&coupler, QStringLiteral("Term 1"), QString());
    coupler.disabled = true;
    EXPECT_EQ(coupler.label(), QStringLiteral("[Coupler]"));
    EXPECT_EQ(coupler.overlay(), 1);
    // The child's own flag was never set: the 2 comes from its disabled owner.
    EXPECT_EQ(child.overlay(), 2);

    struct Drop {
        bool accepted;
        int keys;
        int effect;
    };
    // Without keys or with Shift alone it is a move, Control copies, and both together link. An
    // item that isn't accepted gives no effect, even with Control held.
    const Drop drops[] = {{false, kKeyControl, kDropNone}, {true, 0, kDropMove}, {true, kKeyShift, kDropMove},
                          {true, kKeyControl, kDropCopy}, {true, kKeyControl | kKeyShift, kDropLink}};
    for (const Drop& d : drops)
        EXPECT_EQ(dropEffectFor(d.accepted, d.keys), d.effect);
}

TEST_F(Variables, GroupsTakeOnlyVariablesOfTheirDirection)
{
    VarDef& in = add(QStringLiteral("in"), 5, 0);
    // An output variable put into the input group on purpose: its direction is what the drop rule
    // looks at, not the group it comes from.
    VarDef& out = add(QStringLiteral("out"), 5, 2, 0, 0, 1);
    // The matching direction is accepted, and the two keys then select the link.
    EXPECT_EQ(group->dropEffect(in, kKeyControl | kKeyShift), kDropLink);
    EXPECT_EQ(group->dropEffect(out, 0), kDropNone);
    // Hides the fixture's member of the same name. A channel group takes no variable, even an
    // input that the input group accepts.
    VarGrpDef channel(&root, VarGrpDef::kChannel, QStringLiteral("Channel 1"), QString(), false);
    EXPECT_EQ(channel.dropEffect(in, 0), kDropNone);
}

} // namespace
