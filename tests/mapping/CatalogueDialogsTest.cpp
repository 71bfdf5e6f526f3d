// The catalogue editor and the description dialog, driven headless through their controls: the
// dialog's checks and fieldbus buttons, and the editor's New, Delete, Export and Import.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DialogControls.h"

#include "platform/forms/MsgBox.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/dialogs/CatalogueDialogs.h"
#include "services/mapping/model/IoConfigDoc.h"

using namespace tvk;
using namespace tvk::mapping;
using test::clickOk;
using test::control;

namespace {


// Runs the two dialogs by setting their controls and clicking their buttons. Each test gets a
// fresh document whose catalogue holds one description, QT1008 in group 23 with type 1008,
// supported on fieldbus 0 only; clashes are provoked against it. A message box hook answers every
// box and appends its text to messages, so the tests find a message by its place in that list. The
// editor's own questions, for a description or a file name, are answered through callbacks. The
// hook captures the fixture, so TearDown has to remove it before the fixture is destroyed.
class CatalogueDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
        doc->initDataTypes();
        auto d = std::make_unique<TermDesc>();
        d->abbreviation = QStringLiteral("QT1008");
        d->typeWord = 1008;
        d->group = 23;
        d->busSupported[0] = 1;
        d->busChannels[0].sizeIn = 1;
        // The catalogue owns the description. This pointer is borrowed and holds only as long as
        // the document lives and the entry is not deleted.
        existing = doc->catalogue().add(std::move(d));
        // A Yes/No question gets Yes, so a deletion goes through, and every other box gets Ok.
        forms::MsgBox::setHook([this](const QString& text, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons b) {
            messages << text;
            return std::optional<forms::MsgBox::Result>(b == forms::MsgBox::Buttons::YesNo ? forms::MsgBox::Result::Yes
                                                                                         : forms::MsgBox::Result::Ok);
        });
    }
    void TearDown() override { forms::MsgBox::setHook({}); }
    std::unique_ptr<IoConfigDoc> doc;
    TermDesc* existing = nullptr;
    QStringList messages;
};

// One dialog goes through the checks in turn: type 0, then 1008, which the fixture's description
// holds, then 1008 with subtype 1, which is free. A failed check leaves the dialog unaccepted with
// its entries, so the next click builds on them.
TEST_F(CatalogueDialogs, DescriptionDialogChecksAndStores)
{
    TermDesc d;
    d.abbreviation = QStringLiteral("QT2000");
    TermDescDialog dialog(d, doc->catalogue(), &doc->types());
    auto* ok = control<QPushButton>(dialog, "cmdOK");
    ok->click();   // type number 0
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // value() gives an empty string when there is no such entry, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(messages.value(0), QStringLiteral("Terminal type must not be 0!"));
    control<QSpinBox>(dialog, "spnType")->setValue(1008);
    ok->click();
    EXPECT_EQ(messages.value(1), QStringLiteral("Terminal type already in use!"));
    control<QSpinBox>(dialog, "spnSubType")->setValue(1);
    auto* group = control<QComboBox>(dialog, "cboGroup");
    // The group is looked up by the number stored with the item, because its row in the box need
    // not equal that number.
    group->setCurrentIndex(group->findData(14));
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The subtype goes into the top byte: 1008 is 0x3F0, and subtype 1 adds 0x01000000. The
    // picture number 54 follows from group 14.
    EXPECT_EQ(d.typeWord, 0x010003F0u);
    EXPECT_EQ(d.image, 54);
}

// The dialog works on a copy of the fixture's description, so the catalogue stays as it was.
// Fieldbus changes reach this copy at once, without a click on OK.
TEST_F(CatalogueDialogs, FieldbusButtons)
{
    TermDesc d = *existing;
    TermDescDialog dialog(d, doc->catalogue(), &doc->types());
    auto* buses = control<QListWidget>(dialog, "lstFieldbus");
    auto* copyFrom = control<QPushButton>(dialog, "cmdCopyFrom");
    auto* parameters = control<QPushButton>(dialog, "cmdParameters");
    EXPECT_EQ(copyFrom->text(), QStringLiteral("Copy from II/O Raylink"));
    // Fieldbus 4 is not supported yet, so copying is offered while its channel cannot be edited.
    buses->setCurrentRow(4);
    EXPECT_TRUE(copyFrom->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdChannel")->isEnabled());
    copyFrom->click();
    EXPECT_EQ(d.busSupported[4], 1);
    EXPECT_EQ(d.busChannels[4].sizeIn, 1);
    EXPECT_FALSE(copyFrom->isEnabled());
    buses->setCurrentRow(1);
    EXPECT_FALSE(parameters->isEnabled());
    // Changing the item's state makes the list emit its change signal, the same path a click on
    // the check box takes.
    buses->item(1)->setCheckState(Qt::Checked);   // stored at once
    EXPECT_EQ(d.busSupported[1], 1);
    EXPECT_TRUE(parameters->isEnabled());
}

TEST_F(CatalogueDialogs, EditorNewDeleteExportImport)
{
    QTemporaryDir dir;
    CatalogueEditorDialog editor(*doc, dir.filePath(QStringLiteral("catalogue.xml")));
    QStringList answers = {QStringLiteral("QT1008"), QStringLiteral("QT0500")};
    // Stands in for the modal description dialog. New asks again after a clash, so the answers are
    // used up one by one; once they run out, false cancels and the repetition ends.
    editor.editDescription = [&](TermDesc& d) {
        if (answers.isEmpty())
            return false;
        d.abbreviation = answers.takeFirst();
        d.group = 23;
        d.typeWord = 500;
        return true;
    };
    control<QPushButton>(editor, "cmdNew")->click();   // QT1008 clashes in group 23, then QT0500
    EXPECT_EQ(messages.value(0), QStringLiteral("Terminal abbreviation must be unique (in one group)!"));
    ASSERT_EQ(doc->catalogue().size(), 2u);
    // QT0500 sorts before QT1008, so it goes in at the front and becomes the current row. The
    // export below therefore writes this description.
    EXPECT_EQ(doc->catalogue().terminals()[0]->abbreviation, QStringLiteral("QT0500"));
    auto* list = control<QListWidget>(editor, "lstTerminals");
    EXPECT_EQ(list->currentRow(), 0);

    const QString path = dir.filePath(QStringLiteral("t.gtd"));
    // The argument is ignored, so export and import use the same file.
    editor.askFileName = [&](bool) { return path; };
    control<QPushButton>(editor, "cmdExport")->click();
    control<QPushButton>(editor, "cmdImport")->click();   // the abbreviation is there
    EXPECT_EQ(messages.last(), QStringLiteral("Terminal abbreviation already exists! Import will be aborted"));
    EXPECT_EQ(doc->catalogue().size(), 2u);

    // Removes QT0500, after which the exported file is its only copy. The import that was refused
    // above now succeeds and brings type 500 back.
    list->setCurrentRow(0);
    control<QPushButton>(editor, "cmdDelete")->click();   // free: asked, answered yes
    EXPECT_EQ(doc->catalogue().size(), 1u);
    EXPECT_FALSE(control<QPushButton>(editor, "cmdEdit")->isEnabled());
    control<QPushButton>(editor, "cmdImport")->click();
    EXPECT_EQ(doc->catalogue().size(), 2u);
    EXPECT_NE(doc->catalogue().findByTypeWord(500), nullptr);
    EXPECT_TRUE(editor.modified());
    control<QPushButton>(editor, "cmdSave")->click();
    EXPECT_FALSE(editor.modified());
    TermDescriptions reread;
    // A new catalogue reads the file back, which shows that Save wrote a loadable file to the path
    // given to the editor's constructor.
    ASSERT_TRUE(reread.loadXml(dir.filePath(QStringLiteral("catalogue.xml")))) << reread.lastError().toStdString();
}

} // namespace
