// Operations of variables and variable groups that replace, find and count variables: one variable
// taking another's place, the ancestors of a variable with the groups left out, resizing a group's
// run of BIT variables, and the group's children through automation with its failure codes.
#include <gtest/gtest.h>

#include "interfaces/HResult.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarDef.h"
#include "services/mapping/model/VarGrpDef.h"

using namespace tvk::mapping;

namespace {

constexpr int kUint16 = 5;
// As wide as the two array types but without elements, so it tells a check of the shape from a
// check of the size.
constexpr int kUint32 = 7;
constexpr int kUint16Arr2 = 36;   // 32 bits, two elements
constexpr int kUint8Arr4 = 39;    // 32 bits, four elements

// A variable that something still refers to.
class ReferencedVariable : public VarDef {
public:
    using VarDef::VarDef;
    // The answer is fixed, so a delete can be refused without anything really holding the
    // variable.
    bool hasPendingReferences() const override { return true; }
};

// Builds a small tree by hand: a root item tied to a document, with an input, an output and a
// channel group below it. The tests call the operations of groups and variables directly and
// compare names, positions, ids and links.
class VariableOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
        // root is the top of the owner chain, the item that ancestorAt(0) returns.
        root.document = doc.get();
        root.kind = 1;
        root.name = QStringLiteral("Box");
        inputs = std::make_unique<VarGrpDef>(&root, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
        outputs = std::make_unique<VarGrpDef>(&root, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true);
        channel = std::make_unique<VarGrpDef>(&root, VarGrpDef::kChannel, QStringLiteral("Channel 1"), QString(), false);
    }
    // Appends a variable whose direction follows the group. The bit size is passed as 0 and comes
    // from the type: a kUint16 at byte 6 makes a group of 8 bytes.
    VarDef& add(VarGrpDef& group, const QString& name, int type, int byte)
    {
        group.insertAt(group.childCount(),
                       std::make_unique<VarDef>(&group, name, QString(), group.groupType == VarGrpDef::kOutputs ? 1 : 0,
                                                type, 0, byte, 0, 0, 0));
        // The group owns the variable through a unique_ptr, so the reference survives later
        // insertions and ends when the variable is removed.
        return *group.variables().back();
    }
    static QStringList names(const VarGrpDef& group)
    {
        QStringList out;
        for (const auto& v : group.variables())
            out << QStringLiteral("%1@%2.%3").arg(v->name).arg(v->byteOffset).arg(v->bitInByte);
        return out;
    }

    // Members are destroyed in reverse order, so the groups go first, then root, and the document
    // last. Moving doc down would leave variables outliving their document.
    std::unique_ptr<IoConfigDoc> doc;
    TreeItem root;
    std::unique_ptr<VarGrpDef> inputs, outputs, channel;
};

// After the call a stands for what b was: it has b's id, links and carried flags, and b is left
// with a's old id and no links.
TEST_F(VariableOperations, TakeOverSwapsIdsAndTakesLinksAndCarriedFlagsPairwise)
{
    VarDef& a = add(*inputs, QStringLiteral("a"), kUint16Arr2, 0);
    VarDef& b = add(*inputs, QStringLiteral("b"), kUint16Arr2, 4);
    VarDef& partner = add(*outputs, QStringLiteral("p"), kUint16, 0);
    VarDef& other = add(*outputs, QStringLiteral("q"), kUint16, 2);
    a.linkWith(other, 0, 0, 0);   // a's own link is dropped: b's take its place
    b.linkWith(partner, 0, 0, 0);
    // A link on an element, with an offset of 16. The offset is read back from a's element below,
    // which shows that the link itself moved along.
    b.subVariables()[1]->linkWith(partner, 0, 16, 8);
    b.varFlags |= VarDef::kCarried1 | VarDef::kCarried2 | VarDef::kHidden;
    // The ids are noted beforehand because the call exchanges them, for the arrays and for their
    // elements.
    const int aId = a.id, bId = b.id, a1Id = a.subVariables()[1]->id, b1Id = b.subVariables()[1]->id;

    ASSERT_TRUE(a.takeOver(b));
    EXPECT_EQ(a.id, bId);
    EXPECT_EQ(b.id, aId);
    // Links refer to variables by id, so the document's look-up has to follow the swap; otherwise
    // a partner would still reach b.
    EXPECT_EQ(doc->findVariableById(bId), &a);
    EXPECT_EQ(doc->findVariableById(aId), &b);
    ASSERT_EQ(a.links.size(), 1u);
    EXPECT_EQ(a.links[0].id, partner.id);
    EXPECT_TRUE(b.links.empty());
    // The partner's link to the id that a now holds finds a.
    EXPECT_EQ(partner.links[0].linkedVariable(doc.get()), &a);
    // The mask limits the comparison to the low four flag bits.
    EXPECT_EQ(a.varFlags & 0xF, VarDef::kCarried1 | VarDef::kCarried2);
    // The sub-variables pairwise.
    const VarDef& a1 = *a.subVariables()[1];
    EXPECT_EQ(a1.id, b1Id);
    EXPECT_EQ(b.subVariables()[1]->id, a1Id);
    EXPECT_EQ(doc->findVariableById(b1Id), &a1);
    ASSERT_EQ(a1.links.size(), 1u);
    EXPECT_EQ(a1.links[0].bitOffset, 16);
    EXPECT_TRUE(b.subVariables()[1]->links.empty());
}

// Ids, links and flags are compared after the refusal, so the shape has to be checked in full
// before the first of them is changed.
TEST_F(VariableOperations, TakeOverOfAnotherShapeFailsAndChangesNothing)
{
    struct Case {
        const char* name;
        int type;
    };
    // Another size; the same size without sub-variables; the same size with other sub-variables.
    for (const Case& c : {Case{"16 bits", kUint16}, Case{"scalar of 32 bits", kUint32}, Case{"four elements", kUint8Arr4}}) {
        SCOPED_TRACE(c.name);
        VarDef& a = add(*inputs, QStringLiteral("a"), kUint16Arr2, 0);
        VarDef& b = add(*inputs, QStringLiteral("b"), c.type, 8);
        VarDef& partner = add(*outputs, QStringLiteral("p"), kUint16, 0);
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
        // Each round starts with empty groups. The references a, b and partner end here and are
        // not used afterwards.
        inputs->clearVariables();
        outputs->clearVariables();
    }
}

// The owner chain from the top, groups left out: Box, then the variable, then its element.
TEST_F(VariableOperations, AncestorsCountFromTheTopWithoutTheGroups)
{
    VarDef& w = add(*inputs, QStringLiteral("w"), kUint16Arr2, 0);
    const VarDef& element = *w.subVariables()[1];
    struct Case {
        const VarDef* variable;
        int depth;
        const TreeItem* expected;
    };
    // A variable is not among its own ancestors. The element has Box at 0 and w at 1, so depth 2
    // gives null; w has Box alone, so depth 1 does. A negative depth gives null too.
    const Case cases[] = {
        {&element, 0, &root}, {&element, 1, &w}, {&element, 2, nullptr}, {&element, 3, nullptr}, {&element, -1, nullptr},
        {&w, 0, &root},       {&w, 1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.variable->ancestorAt(c.depth), c.expected) << c.variable->name.toStdString() << " at " << c.depth;
}

// The call gets the old and the new count, the index where the run starts, a name pattern and the
// bit offset of the first new variable. It returns the new count minus the old.
TEST_F(VariableOperations, ResizingARunOfBitVariables)
{
    add(*inputs, QStringLiteral("Status"), kUint16, 0);
    EXPECT_EQ(inputs->resizeVariableCount(0, 2, 1, 0, QStringLiteral("PlcInVar-%d"), 16), 2);
    // Growing from 2 to 5 adds numbers 3 to 5, behind the two that exist. Bit 18 is byte 2, bit 2,
    // so they lie at 2.2, 2.3 and 2.4.
    EXPECT_EQ(inputs->resizeVariableCount(2, 5, 1, 0, QStringLiteral("PlcInVar-%d"), 18), 3);
    EXPECT_EQ(names(*inputs), QStringList({"Status@0.0", "PlcInVar-1@2.0", "PlcInVar-2@2.1", "PlcInVar-3@2.2",
                                           "PlcInVar-4@2.3", "PlcInVar-5@2.4"}));
    EXPECT_EQ(inputs->variables()[5]->varType, 1);
    EXPECT_EQ(inputs->variables()[5]->bitSize, 1);
    EXPECT_EQ(inputs->variables()[5]->direction, 0);
    // The last bit is in byte 2, so the group takes 3 bytes.
    EXPECT_EQ(inputs->groupSize, 3);
    // Shrinking removes from the end of the run. Status at index 0 is outside the run and stays.
    EXPECT_EQ(inputs->resizeVariableCount(5, 2, 1, 0, QStringLiteral("PlcInVar-%d"), 16), -3);
    EXPECT_EQ(names(*inputs), QStringList({"Status@0.0", "PlcInVar-1@2.0", "PlcInVar-2@2.1"}));
    // Bits 2.0 and 2.1 still occupy byte 2, so the size does not drop with the count.
    EXPECT_EQ(inputs->groupSize, 3);

    // Without a bit offset the variables stay where they are made; in an output group they are outputs.
    EXPECT_EQ(outputs->resizeVariableCount(0, 2, 0, 0, QStringLiteral("Out%d"), -1), 2);
    EXPECT_EQ(names(*outputs), QStringList({"Out1@0.0", "Out2@0.0"}));
    EXPECT_EQ(outputs->variables()[1]->direction, 1);
    // With no variable left the size goes back to 0.
    EXPECT_EQ(outputs->resizeVariableCount(2, 0, 0, 0, QStringLiteral("Out%d"), -1), -2);
    EXPECT_TRUE(outputs->variables().empty());
    EXPECT_EQ(outputs->groupSize, 0);
}

// The rows share their groups, and each success adds a child, so the expected indexes depend on
// the order of the rows: the first four land at 1, 2, 3 and 4 behind First.
TEST_F(VariableOperations, AutomationCreatesChildrenAtTheirPlaceOrReportsWhyNot)
{
    VarDef* made = nullptr;
    struct Case {
        const char* name;
        VarGrpDef* group;
        int type;
        QString before;
        QVariant position;
        bool withResult;
        int32_t result;
        QString placed;   // name@byte.bit of the new variable, and its index in the group
        int index;
    };
    add(*inputs, QStringLiteral("First"), kUint16, 0);
    // An integer position counts bits: 13 is byte 1, bit 5 and 21 is byte 2, bit 5. A
    // floating-point value or a text is not converted and gives 0.0.
    const Case cases[] = {
        {"32-bit position", inputs.get(), kUint16, {}, QVariant(int(13)), true, 0, "x@1.5", 1},
        {"16-bit position", inputs.get(), kUint16, {}, QVariant(short(21)), true, 0, "x@2.5", 2},
        {"other position", inputs.get(), kUint16, {}, QVariant(13.0), true, 0, "x@0.0", 3},
        {"text position", inputs.get(), kUint16, {}, QVariant(QStringLiteral("13")), true, 0, "x@0.0", 4},
        {"before a variable", inputs.get(), kUint16, QStringLiteral("First"), QVariant(int(8)), true, 0, "x@1.0", 0},
        {"output", outputs.get(), kUint16, {}, QVariant(int(0)), true, 0, "x@0.0", 0},
        {"channel group", channel.get(), kUint16, {}, QVariant(int(0)), true, int32_t(kErrWrongGroup), {}, 0},
        {"no result", inputs.get(), kUint16, {}, QVariant(int(0)), false, E_POINTER, {}, 0},
        {"no such before", inputs.get(), kUint16, QStringLiteral("Nobody"), QVariant(int(0)), true, int32_t(kErrNoSuchChild), {}, 0},
        {"unknown type", inputs.get(), 0x7FFF, {}, QVariant(int(0)), true, int32_t(kErrCannotCreate), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.group->childCount();
        // Cleared in each round, so a pointer left by an earlier success can't hide a failure that
        // sets nothing.
        made = nullptr;
        EXPECT_EQ(c.group->createChild(QStringLiteral("x"), c.type, c.before, c.position, c.withResult ? &made : nullptr),
                  c.result);
        if (c.result != 0) {
            EXPECT_EQ(made, nullptr);
            // A refused call must leave no half-made child in the group.
            EXPECT_EQ(c.group->childCount(), before);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QStringLiteral("%1@%2.%3").arg(made->name).arg(made->byteOffset).arg(made->bitInByte), c.placed);
        EXPECT_EQ(made->direction, c.group == outputs.get() ? 1 : 0);
        VarDef* atIndex = nullptr;
        // childAt counts from 1, while the index in the table counts from 0.
        EXPECT_EQ(c.group->childAt(c.index + 1, &atIndex), 0);
        EXPECT_EQ(atIndex, made);
        EXPECT_EQ(doc->findVariableById(made->id), made);
    }
    EXPECT_TRUE(doc->isConfigChanged());
    VarDef* child = nullptr;
    // 0 and childCount() + 1 are the first values outside the range on either side.
    EXPECT_EQ(inputs->childAt(0, &child), E_INVALIDARG);
    EXPECT_EQ(inputs->childAt(inputs->childCount() + 1, &child), E_INVALIDARG);
    EXPECT_EQ(inputs->childAt(1, nullptr), E_POINTER);
}

// Children are deleted by name. The group's size is the end of its furthest variable, so it
// depends on which one goes.
TEST_F(VariableOperations, AutomationDeletesChildrenUnlessReferenced)
{
    add(*inputs, QStringLiteral("Low"), kUint16, 0);
    // Bytes 6 and 7, so the group ends at 8.
    add(*inputs, QStringLiteral("High"), kUint16, 6);
    // Inserted directly because add() makes plain variables. It lies at bytes 2 and 3, between the
    // other two, though it is last in the list.
    inputs->insertAt(2, std::make_unique<ReferencedVariable>(inputs.get(), QStringLiteral("Held"), QString(), 0, kUint16,
                                                             0, 2, 0, 0, 0));
    inputs->updateItem(0);
    ASSERT_EQ(inputs->groupSize, 8);

    EXPECT_EQ(inputs->deleteChild(QStringLiteral("Nobody")), int32_t(kErrNoSuchChild));
    EXPECT_EQ(inputs->lastErrorText(), QStringLiteral("IGxSmTreeItem::DeleteChild('Nobody')"));
    EXPECT_EQ(inputs->deleteChild(QStringLiteral("Held")), int32_t(kErrPendingReferences));
    EXPECT_EQ(inputs->lastErrorText(),
              QStringLiteral("IGxSmTreeItem::DeleteChild('Held')\n\tThe child 'Held' or one of it childs has pending "
                             "references! Release these references before deleting the child\n"));
    EXPECT_EQ(inputs->childCount(), 3);
    // Neither the refused deletes nor the set-up above may mark the configuration as changed, or
    // the check after the real delete would prove nothing.
    EXPECT_FALSE(doc->isConfigChanged());

    EXPECT_EQ(inputs->deleteChild(QStringLiteral("High")), 0);
    EXPECT_EQ(inputs->childCount(), 2);
    // Without High the furthest variable is Held, which ends at byte 4.
    EXPECT_EQ(inputs->groupSize, 4);
    EXPECT_TRUE(doc->isConfigChanged());
}

} // namespace
