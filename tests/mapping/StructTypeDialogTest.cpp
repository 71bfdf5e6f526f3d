// The data-type editor's structure-type dialog (members added through the member dialog, deleted
// after a question, array dimensions) and the dialog of a member variable that removes it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "DialogControls.h"

#include "platform/forms/MsgBox.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/dialogs/StructTypeDialog.h"
#include "services/mapping/dialogs/VariableDialogs.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarGrpDef.h"

using namespace tvk;
using namespace tvk::mapping;
using test::clickOk;
using test::control;

namespace {

// Gives each test a fresh document with its data types set up, and helpers that drive nested modal
// dialogs from within a single thread.
class StructType : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
    }
    // Clicks a button that opens a modal dialog, and fills that dialog in with fill.
    static void throughModal(QPushButton* button, const std::function<void(QDialog&)>& fill)
    {
        // Tells whether the callback reached the dialog. A failed ASSERT inside the lambda only
        // leaves the lambda, so the check after the click is needed as well.
        bool seen = false;
        // The timer has to be queued before the click: click() does not return until the modal
        // dialog closes, and the callback runs in that dialog's own event loop. For the same
        // reason fill must close the dialog, or the test hangs. Capturing by reference works
        // because the locals outlive the click.
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(open, nullptr);
            seen = true;
            fill(*open);
        });
        button->click();
        EXPECT_TRUE(seen);
    }
    // Adds one member the way a user does, through the button and the member dialog. The type is
    // chosen by its displayed text; a text that is not offered gives index -1, which leaves the
    // combo box without a selection.
    static void addMember(StructTypeDialog& dialog, const char* type, const char* name)
    {
        throughModal(control<QPushButton>(dialog, "cmdAddMember"), [&](QDialog& member) {
            auto* types = control<QComboBox>(member, "cboType");
            types->setCurrentIndex(types->findText(QLatin1String(type)));
            control<QLineEdit>(member, "txtMemberName")->setText(QLatin1String(name));
            clickOk(member);
        });
    }
    // Writes each member as name@offset/bits, so that one comparison covers order, position and
    // size. For example, speed@0/16 is a 16-bit member at bit 0.
    static QStringList memberLayout(const DataType& t)
    {
        QStringList out;
        for (const TypeMember& m : t.members)
            out << QStringLiteral("%1@%2/%3").arg(m.name).arg(m.offset).arg(m.bits);
        return out;
    }
    // The dialogs take the document by reference, so it must outlive them; as a fixture member it
    // does.
    std::unique_ptr<IoConfigDoc> doc;
};

// Follows one dialog from an empty structure to its acceptance, reading the layout from type()
// after each change.
TEST_F(StructType, MembersAreAddedAndDeletedAfterTheQuestion)
{
    DataType start;
    start.name = QStringLiteral("Drive");
    StructTypeDialog dialog(*doc, start);
    auto* list = control<QListWidget>(dialog, "lstMembers");
    auto* del = control<QPushButton>(dialog, "cmdDeleteMember");
    EXPECT_FALSE(del->isEnabled());   // nothing selected

    addMember(dialog, "UINT16", "speed");
    addMember(dialog, "BIT", "run");
    addMember(dialog, "UINT32", "pos");
    // A member dialog that is cancelled adds nothing.
    throughModal(control<QPushButton>(dialog, "cmdAddMember"),
                 [](QDialog& member) { control<QPushButton>(member, "cmdCancel")->click(); });
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("run : BIT (1 bit)"));
    // Members are packed without alignment: run takes the single bit 16, so pos starts at 17 and
    // the total is 16 + 1 + 32 = 49 bits.
    EXPECT_EQ(memberLayout(dialog.type()), QStringList({"speed@0/16", "run@16/1", "pos@17/32"}));
    EXPECT_EQ(dialog.type().bits, 49);

    // Row 1 is run, the member in the middle, so that deleting it has to move a member behind it.
    list->setCurrentRow(1);
    ASSERT_TRUE(del->isEnabled());
    {
        // The prepared answer holds only within this block, so the No given here cannot reach the
        // second question.
        forms::ScopedMsgBoxAnswer no({forms::MsgBox::Result::No});
        del->click();
    }
    EXPECT_EQ(list->count(), 3);
    {
        forms::ScopedMsgBoxAnswer yes({forms::MsgBox::Result::Yes});
        del->click();
    }
    // The members behind the deleted one move up.
    EXPECT_EQ(memberLayout(dialog.type()), QStringList({"speed@0/16", "pos@16/32"}));
    // 49 bits less the one bit of run.
    EXPECT_EQ(dialog.type().bits, 48);
    EXPECT_EQ(list->count(), 2);
    // Deleting leaves no row selected, so the button is disabled again although two members
    // remain.
    EXPECT_FALSE(del->isEnabled());

    control<QLineEdit>(dialog, "txtTypeName")->setText(QStringLiteral("Axis"));
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.type().name, QStringLiteral("Axis"));
}

// Opens the array dialog three times on one structure: cancelled, accepted, and opened again to
// see what it starts from.
TEST_F(StructType, ArrayButtonTakesTheDimensions)
{
    DataType start;
    start.name = QStringLiteral("Table");
    StructTypeDialog dialog(*doc, start);
    auto* array = control<QPushButton>(dialog, "cmdDefineArray");
    throughModal(array, [](QDialog& dims) {
        control<QSpinBox>(dims, "spnUpper1")->setValue(9);   // cancelled: nothing taken
        control<QPushButton>(dims, "cmdCancel")->click();
    });
    // Zero dimensions means that the type is not an array.
    EXPECT_EQ(dialog.type().dimensions, 0);

    throughModal(array, [](QDialog& dims) {
        control<QSpinBox>(dims, "spnDimensions")->setValue(2);
        control<QSpinBox>(dims, "spnLower1")->setValue(1);
        control<QSpinBox>(dims, "spnUpper1")->setValue(4);
        control<QSpinBox>(dims, "spnUpper2")->setValue(2);
        control<QCheckBox>(dims, "chkNoSubVariables")->setChecked(true);
        clickOk(dims);
    });
    const DataType t = dialog.type();
    EXPECT_EQ(t.dimensions, 2);
    EXPECT_EQ(t.lowerBounds[0], 1);
    // Bounds are stored from index 0 while the fields are numbered from 1: spnUpper1 goes to
    // upperBounds[0]. Here the first dimension runs from 1 to 4.
    EXPECT_EQ(t.upperBounds[0], 4);
    EXPECT_EQ(t.upperBounds[1], 2);
    // The check box works inversely on the flag: when it is checked, bit 0 stays clear.
    EXPECT_EQ(t.flags & 1, 0);

    // Opened again, the dialog starts from the dimensions the type has.
    throughModal(array, [](QDialog& dims) {
        EXPECT_EQ(control<QSpinBox>(dims, "spnDimensions")->value(), 2);
        EXPECT_EQ(control<QSpinBox>(dims, "spnUpper1")->value(), 4);
        control<QPushButton>(dims, "cmdCancel")->click();
    });
}

// A lower bound beyond its upper bound would make an array without an element: OK refuses it with
// both bounds named and keeps the dialog open with what was typed; a dimension not in use is not
// looked at.
TEST_F(StructType, ALowerBoundBeyondTheUpperIsRefusedWithBothNamed)
{
    DataType start;
    start.name = QStringLiteral("Table");
    StructTypeDialog dialog(*doc, start);
    QStringList told;
    // The whole exchange, refusal and correction, happens within one opening of the dialog,
    // because the callback runs while it is still open.
    throughModal(control<QPushButton>(dialog, "cmdDefineArray"), [&told](QDialog& dims) {
        // Types through the spin box's inner line edit instead of calling setValue, so the values
        // arrive as key presses. selectAll makes the new text replace the old one rather than add
        // to it.
        auto typeInto = [&dims](const char* name, const char* text) {
            QLineEdit* edit = control<QSpinBox>(dims, name)->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(text));
        };
        typeInto("spnDimensions", "2");
        // 5 to 3 is the reversed pair; typing 7 as the upper bound later makes it 5 to 7, which OK
        // accepts.
        typeInto("spnLower2", "5");
        typeInto("spnUpper2", "3");
        typeInto("spnLower3", "9");   // the third dimension is not in use
        {
            // Catches the message box so that the refusal does not wait for a user, and records
            // its text. The texts must be copied out before the block ends, since the messages
            // belong to this object.
            forms::ScopedMsgBoxAnswer answers;
            clickOk(dims);
            for (const auto& m : answers.messages())
                told << m.text;
        }
        EXPECT_TRUE(dims.isVisible()) << "the dialog stays open";
        EXPECT_EQ(control<QSpinBox>(dims, "spnLower2")->value(), 5) << "what was typed stays";
        typeInto("spnUpper2", "7");
        clickOk(dims);
    });
    // Exactly one message is expected, which also shows that the unused third dimension raised
    // none. The message counts dimensions from 1, so its dimension 2 is index 1 in the bounds
    // checked below.
    EXPECT_EQ(told, QStringList({QStringLiteral("Dimension 2, Lower bound: \"5\" lies beyond Upper bound (\"3\"). "
                                                "Nothing was taken.")}));
    EXPECT_EQ(dialog.type().dimensions, 2);
    EXPECT_EQ(dialog.type().lowerBounds[1], 5);
    EXPECT_EQ(dialog.type().upperBounds[1], 7);
}

// Compares two types made in the same document: a structure, which the member dialog offers, and
// an array made for a member, which it leaves out.
TEST_F(StructType, DefinedStructuresAreOfferedAsMemberTypes)
{
    DataType mine;
    mine.code = doc->takeUserTypeCode();
    mine.name = QStringLiteral("MyStruct");
    // Type code 5 is UINT16, as the last check of this test shows, so the structure has one member
    // of 16 bits.
    appendStructMember(mine, TypeMember{5, 16, 0, 1, QStringLiteral("a")});
    doc->types().assign(mine);
    DataType dims;
    dims.dimensions = 1;
    dims.upperBounds[0] = 3;
    const NewMember arrayMember = makeStructMember(*doc, 5, 1, QStringLiteral("v"), &dims);   // flag 4: not offered
    // Without this the check for UINT16_v below would also pass if no array type had been made at
    // all.
    ASSERT_NE(arrayMember.arrayCode, 0);

    StructMemberDialog member(*doc);
    auto* types = control<QComboBox>(member, "cboType");
    EXPECT_GE(types->findText(QStringLiteral("MyStruct")), 0);
    EXPECT_EQ(types->findText(QStringLiteral("UINT16_v")), -1);
    // Each entry carries its type code as item data, so the text and the code must lead to the
    // same row.
    EXPECT_EQ(types->findText(QStringLiteral("UINT16")), types->findData(5));
}

TEST_F(StructType, MemberVariableDialogRemovesItFromItsParent)
{
    // Declared before the group that names it as parent, so it is destroyed after the group.
    TreeItem root;
    root.document = doc.get();
    root.kind = 1;
    VarGrpDef group(&root, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
    group.insertAt(0, std::make_unique<VarDef>(&group, QStringLiteral("x"), QString(), 0, 32, 0, 4, 0, 0, 0));
    VarDef& x = *group.variables()[0];
    // The test needs the variable split into its eight bits, x[0] to x[7].
    ASSERT_EQ(x.subVariables().size(), 8u);

    SubVariableDialog top(x);
    EXPECT_FALSE(control<QPushButton>(top, "cmdRemove")->isEnabled());   // no parent variable

    // Index 3 is the fourth bit, x[3]. The pointer is taken from an owner in the parent's list, so
    // the checks after the removal go through x and not through this pointer.
    VarDef* third = x.subVariables()[3].get();
    SubVariableDialog dialog(*third);
    EXPECT_EQ(control<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("x[3]"));
    EXPECT_EQ(control<QLineEdit>(dialog, "txtType")->text(), QStringLiteral("BIT"));
    control<QPushButton>(dialog, "cmdRemove")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(x.subVariables().size(), 7u);
    // The bits behind the removed one move up in the list but keep their names: index 3 now holds
    // x[4].
    EXPECT_EQ(x.subVariables()[3]->name, QStringLiteral("x[4]"));
}

} // namespace
