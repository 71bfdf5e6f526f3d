// The catalogue editor's variable, parameter and channel dialogs and the data-type editor's array
// and structure-member dialogs, driven headless through their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "DialogControls.h"

#include "platform/forms/MsgBox.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/dialogs/DescriptionDialogs.h"
#include "services/mapping/dialogs/VariableDialogs.h"
#include "services/mapping/model/CatalogueEditing.h"
#include "services/mapping/model/IoConfigDoc.h"

using namespace tvk;
using namespace tvk::mapping;
using test::clickOk;
using test::control;

namespace {



// Gives each test a document with its data types loaded and collects the text of message boxes
// instead of showing them. Tests count these messages to see that a dialog refused its input.
class EditingDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
        // Answering Ok at once matters in a headless run: a real modal box would wait for a click
        // that never comes.
        forms::MsgBox::setHook([this](const QString& text, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons) {
            messages << text;
            return std::optional<forms::MsgBox::Result>(forms::MsgBox::Result::Ok);
        });
    }
    // The hook captures this, so it has to be gone before the fixture is destroyed.
    void TearDown() override { forms::MsgBox::setHook({}); }
    std::unique_ptr<IoConfigDoc> doc;
    QStringList messages;
};

TEST_F(EditingDialogs, VariableInBothLanguagesWithTheTypesSize)
{
    VarDesc v;
    v.names = QStringList{QStringLiteral("In"), QStringLiteral("Ein")};
    VarDescDialog dialog(v, &doc->types());
    auto* name = control<QLineEdit>(dialog, "txtName");
    EXPECT_EQ(name->text(), QStringLiteral("In"));
    name->setText(QStringLiteral("Value"));
    // Switching the language must keep the text just typed and load the other name into the same
    // edit field. Both edits are checked on the variable after OK.
    control<QComboBox>(dialog, "cboLanguage")->setCurrentIndex(1);
    EXPECT_EQ(name->text(), QStringLiteral("Ein"));
    name->setText(QStringLiteral("Wert"));
    auto* type = control<QComboBox>(dialog, "cboType");
    const int uint16 = type->findText(QStringLiteral("UINT16"));
    type->setCurrentIndex(uint16);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test sends
    // it itself to have the size follow the type.
    emit type->activated(uint16);
    EXPECT_EQ(control<QSpinBox>(dialog, "spnSize")->value(), 16);
    control<QRadioButton>(dialog, "optOutput")->setChecked(true);
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(v.names, (QStringList{QStringLiteral("Value"), QStringLiteral("Wert")}));
    EXPECT_EQ(v.type, 5);
    EXPECT_EQ(v.size, 16);
    EXPECT_EQ(v.inOut, 1);

    // Cancel must leave the variable as it was: the 99 typed into the size is dropped and the
    // initial 1 remains.
    VarDesc untouched;
    VarDescDialog cancelled(untouched, &doc->types());
    control<QSpinBox>(cancelled, "spnSize")->setValue(99);
    control<QPushButton>(cancelled, "cmdCancel")->click();
    EXPECT_EQ(untouched.size, 1);
}

TEST_F(EditingDialogs, ParameterBytesAsText)
{
    ChannelDesc ch;
    ch.parameter = QByteArray("\x51\x23", 2);
    FbParameterDialog dialog(ch);
    auto* text = control<QLineEdit>(dialog, "txtParameter");
    EXPECT_EQ(text->text(), QStringLiteral("51 23"));
    // The g is no hexadecimal digit, so OK is refused with one message, the old bytes stay, and
    // the same dialog can be corrected and confirmed afterwards.
    text->setText(QStringLiteral("0A fg"));
    clickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ch.parameter, QByteArray("\x51\x23", 2));
    text->setText(QStringLiteral("0a ff 00"));
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The length is given explicitly because the last byte is zero and would otherwise end the
    // text.
    EXPECT_EQ(ch.parameter, QByteArray("\x0a\xff\x00", 3));
}

TEST_F(EditingDialogs, ChannelVariablesCountListAndDelete)
{
    ChannelDesc ch;
    setVariableCount(ch, 2);
    ch.variables[1].inOut = 1;
    ChannelDescDialog dialog(ch, &doc->types());
    auto* list = control<QListWidget>(dialog, "lstVariables");
    // Rows are numbered from 1 but the default names from 0, so the second row reads 2 Var 1.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("2 Var 1 [out]"));
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdDeleteVar")->isEnabled());
    control<QSpinBox>(dialog, "spnVarCount")->setValue(4);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("4 Var 3 [in]"));
    list->setCurrentRow(0);
    // Deletion changes the channel at once, before OK, and the count field follows. Var 0 goes, so
    // the output variable moves up to index 0, which is why the renamed row below ends in [out].
    control<QPushButton>(dialog, "cmdDeleteVar")->click();
    EXPECT_EQ(ch.variables.size(), 3u);
    EXPECT_EQ(control<QSpinBox>(dialog, "spnVarCount")->value(), 3);

    // The variable dialog opens on the selected variable.
    list->setCurrentRow(0);
    // The click further down does not return until the modal dialog closes. The timer is therefore
    // set first, and its function runs inside that dialog's own event loop to fill in the name and
    // confirm.
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        control<QLineEdit>(*open, "txtName")->setText(QStringLiteral("Renamed"));
        clickOk(*open);
    });
    control<QPushButton>(dialog, "cmdEditVar")->click();
    EXPECT_EQ(ch.variables[0].names[0], QStringLiteral("Renamed"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("1 Renamed [out]"));

    control<QSpinBox>(dialog, "spnSizeIn")->setValue(16);
    clickOk(dialog);
    EXPECT_EQ(ch.sizeIn, 16);
}

TEST_F(EditingDialogs, StructureMembers)
{
    DataType dims;
    dims.dimensions = 1;
    dims.upperBounds[0] = 9;
    const int next = doc->nextUserTypeCode();
    // With 1 as the third argument the member is an array: bounds 0 to 9 make 10 elements of 16
    // bits, 160 in all. The array becomes a type of its own in the document, named from the
    // element type and the member name.
    NewMember m = makeStructMember(*doc, 5, 1, QStringLiteral("val"), &dims);
    ASSERT_TRUE(m.error.isEmpty());
    const DataType* array = doc->types().find(m.arrayCode);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(m.arrayCode, next);
    EXPECT_EQ(array->name, QStringLiteral("UINT16_val"));
    EXPECT_EQ(array->bits, 160);
    EXPECT_EQ(m.member.bits, 160);

    // Two refusals: a member without a name, and an array whose dimension count is zero.
    EXPECT_FALSE(makeStructMember(*doc, 5, 0, QString(), nullptr).error.isEmpty());
    DataType none;
    EXPECT_FALSE(makeStructMember(*doc, 5, 1, QStringLiteral("x"), &none).error.isEmpty());
    EXPECT_EQ(doc->nextUserTypeCode(), next + 2);   // taken also when refused
    EXPECT_EQ(makeStructMember(*doc, 3, 0, QStringLiteral("b"), nullptr).member.bits, 8);
}

TEST_F(EditingDialogs, StructureMemberDialogDefinesTheArray)
{
    StructMemberDialog dialog(*doc);
    auto* type = control<QComboBox>(dialog, "cboType");
    type->setCurrentIndex(type->findText(QStringLiteral("UINT16")));
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdDefineArray")->isEnabled());
    control<QRadioButton>(dialog, "optArray")->setChecked(true);
    ASSERT_TRUE(control<QPushButton>(dialog, "cmdDefineArray")->isEnabled());
    // Set before the click for the same reason as in the channel test: the array dialog blocks
    // until it is closed.
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        // An upper bound of 3 gives 4 elements, hence the 4 x 16 = 64 bits expected at the end.
        control<QSpinBox>(*open, "spnUpper1")->setValue(3);
        clickOk(*open);
    });
    control<QPushButton>(dialog, "cmdDefineArray")->click();

    clickOk(dialog);   // no name yet
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.size(), 1);
    control<QLineEdit>(dialog, "txtMemberName")->setText(QStringLiteral("w"));
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.member().bits, 64);
    EXPECT_EQ(doc->types().find(dialog.member().type)->name, QStringLiteral("UINT16_w"));
    // The choice is read through the class and not the dialog object, so it outlives the dialog
    // that made it.
    EXPECT_EQ(StructMemberDialog::lastChosenType(), 5);
}

} // namespace
