// The tree's commands as model operations: the context menu, disable and delete, the terminals a
// coupler takes and where they go, the type exchange, ".gce" export and import through the
// commands, and an item's own icon.
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

using tvk::test::kWord16;
// Its row in SetUp equals that of kWord16 apart from the type word, which is what lets the tests
// exchange one for the other and move it between fieldbuses.
constexpr uint32_t kWord16b = 3118;     // the same layout
constexpr uint32_t kEnd = 9580;
constexpr uint32_t kPlcIn = 1810;       // a controller group

// Runs commands on real couplers and terminals while a TreeUi made of lambdas takes the place of
// the dialogs. What the model asks lands in questions, what it reports lands in messages, and
// answer is the reply to the next question. A test can so check both the change to the tree and
// whether the user would have been bothered.
class TreeCommands : public test::CouplerModel {
protected:
    void SetUp() override
    {
        CouplerModel::SetUp();
        describe({kWord16, 2, false, 1, 16, 0});
        describe({kWord16b, 2, false, 1, 16, 0});
        describe({kEnd, 8, false, 0, 0, 0});
        describe({kPlcIn, 10, true, 8, 1, 0});
        // The lambda reads answer when it is called, so a test flips the member between two
        // commands without installing a new callback. The question is recorded before the reply,
        // so a refused command counts too.
        ui.confirm = [this](const QString& q) {
            questions << q;
            return answer;
        };
        ui.message = [this](const QString& m) { messages << m; };
    }
    // The caller owns the coupler. As it brings no end terminal, the list holds just the terminals
    // a test adds, and the counts and names below rely on that.
    std::unique_ptr<SercosCoupler> sercos()
    {
        return std::make_unique<SercosCoupler>(m_device.get(), 3013, QString(), QString(), 1);   // no end terminal of its own
    }
    // An empty slot is written as "-", so it shows up as a differing list instead of being
    // dereferenced.
    static QStringList names(const CouplerDef& c)
    {
        QStringList out;
        for (const auto& t : c.terminals())
            out << (t ? t->name : QStringLiteral("-"));
        return out;
    }
    TreeUi ui;
    bool answer = true;
    QStringList questions;
    QStringList messages;
};

// Disable is a toggle: the same command is sent twice, and the second one enables the terminal
// again.
TEST_F(TreeCommands, MenuAndDisable)
{
    auto c = sercos();
    TermDef* t = add(*c, kWord16, QStringLiteral("In1"));
    TreeMenu menu;
    t->updateMenu(menu);
    for (int command : {kCmdAddMember, kCmdAdd, kCmdDelete, kCmdDisable})
        EXPECT_TRUE(menu.isEnabled(command)) << command;
    EXPECT_FALSE(menu.isChecked(kCmdDisable));

    t->onCommand(kCmdDisable, 0, ui);
    EXPECT_TRUE(t->disabled);
    EXPECT_TRUE(m_doc->isConfigChanged());
    EXPECT_EQ(t->label(), QStringLiteral("[In1]"));
    // The terminal that was disabled itself reports 1. Its channel received no command and reports
    // 2, the overlay for an item below a disabled one.
    EXPECT_EQ(t->overlay(), 1);
    EXPECT_EQ(t->channels()[0]->overlay(), 2);
    // The menu object is used again, so updateMenu has to replace the earlier state: the check
    // mark was off and must now be on.
    t->updateMenu(menu);
    EXPECT_TRUE(menu.isChecked(kCmdDisable));
    t->onCommand(kCmdDisable, 0, ui);
    EXPECT_FALSE(t->disabled);

    // Greying the entry is not enough, since a command can arrive without the menu. The delete
    // handler has to test the flag too, and does so before it asks.
    t->deletable = false;
    t->updateMenu(menu);
    EXPECT_FALSE(menu.isEnabled(kCmdDelete));
    t->onCommand(kCmdDelete, 0, ui);
    EXPECT_EQ(c->childCount(), 1);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(TreeCommands, DeleteAsksAndKeepsTheEndTerminal)
{
    auto c = sercos();
    add(*c, kWord16, QStringLiteral("A"));
    add(*c, kWord16, QStringLiteral("B"));
    TermDef* end = add(*c, kEnd, QStringLiteral("End"));

    // With a "no" the question is still asked once, but the list stays as it was.
    answer = false;
    c->terminals()[0]->onCommand(kCmdDelete, 0, ui);
    EXPECT_EQ(names(*c), QStringList({"A", "B", "End"}));
    EXPECT_EQ(questions.size(), 1);

    answer = true;
    // terminals()[0] is looked up afresh for each command, because a confirmed delete moves the
    // next terminal to index 0: here A goes and B takes its place.
    c->terminals()[0]->onCommand(kCmdDelete, 0, ui);
    EXPECT_EQ(names(*c), QStringList({"B", "End"}));
    EXPECT_TRUE(m_doc->isConfigChanged());

    // The end terminal at the end is refused before any question.
    questions.clear();
    end->onCommand(kCmdDelete, 0, ui);
    EXPECT_EQ(names(*c), QStringList({"B", "End"}));
    EXPECT_TRUE(questions.isEmpty());
    // messages is not cleared in this test, so a count of one also shows that the two earlier
    // deletes, declined and confirmed, reported nothing.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("End")));

    // A silent drop asks nothing; a terminal of another coupler is not taken.
    auto other = sercos();
    TermDef* stranger = add(*other, kWord16);
    // The third argument makes the drop silent. The stranger is refused although its type is one
    // the coupler holds, because membership decides and not the type.
    EXPECT_FALSE(c->dropItem(*stranger, 0, true, ui));
    EXPECT_TRUE(c->dropItem(*c->terminals()[0], 0, true, ui));
    EXPECT_EQ(names(*c), QStringList({"End"}));
    EXPECT_TRUE(questions.isEmpty());
}

// acceptsChild decides whether an item may go in, insertChild decides the place. The place depends
// on the end terminal, which has to stay last.
TEST_F(TreeCommands, WhatACouplerTakesAndWhereItGoes)
{
    auto c = sercos();
    add(*c, kWord16, QStringLiteral("A"));
    add(*c, kEnd, QStringLiteral("End"));
    // Declared ahead of the terminals that name it as owner, so it is destroyed after them.
    auto source = std::make_unique<DeviceNetCoupler>(m_device.get(), 5204, QStringLiteral("DN"), QString(), 0);

    // Another fieldbus with the same layout is taken; the terminal takes the coupler's fieldbus.
    std::unique_ptr<TreeItem> moved = std::make_unique<TermDef>(source.get(), kWord16, QStringLiteral("M"), QString(), 1);
    EXPECT_TRUE(c->acceptsChild(*moved));
    // A null third argument names no neighbour. The terminal then goes to the end of the list but
    // still in front of the end terminal, at index 1 here.
    ASSERT_TRUE(c->insertChild(1, moved, nullptr));
    EXPECT_EQ(names(*c), QStringList({"A", "M", "End"}));   // ahead of the end terminal
    EXPECT_EQ(c->terminals()[1]->fieldbusIndex, c->fieldbusIndex());
    EXPECT_EQ(c->terminals()[1]->owner, c.get());

    std::unique_ptr<TreeItem> before = std::make_unique<TermDef>(c.get(), kWord16b, QStringLiteral("F"), QString(), 1);
    // With a neighbour given, the new terminal goes directly before it: A is at index 0, so F
    // takes index 0 and the others move up.
    ASSERT_TRUE(c->insertChild(1, before, c->terminals()[0].get()));
    EXPECT_EQ(names(*c), QStringList({"F", "A", "M", "End"}));

    // Another fieldbus whose layout differs is refused.
    m_doc->catalogue().findByTypeWord(kWord16b)->busChannels[5].variables[0].size = 8;
    TermDef differs(source.get(), kWord16b, QStringLiteral("D"), QString(), 1);
    EXPECT_FALSE(c->acceptsChild(differs));

    // Controller terminals go only into a controller; other items into no coupler.
    TermDef plc(c.get(), kPlcIn, QStringLiteral("P"), QString(), 1);
    EXPECT_FALSE(c->acceptsChild(plc));
    EthernetController controller(m_device.get());
    // The terminal was built with the coupler as owner, yet the controller takes it: the type of
    // the terminal counts, not where it comes from.
    EXPECT_TRUE(controller.acceptsChild(plc));
    VarGrpDef group(c.get(), VarGrpDef::kInputs, QStringLiteral("G"), QString(), true);
    EXPECT_FALSE(c->acceptsChild(group));
    // Without keys an accepted item would give a move, so kDropNone shows that the drop asks the
    // same rule as acceptsChild.
    EXPECT_EQ(c->dropEffect(group, 0), kDropNone);
}

// The menu lists the other types that share a table 9 entry, and the command's number selects one
// of them by its place in that list.
TEST_F(TreeCommands, TypeExchangeFromTheMenu)
{
    auto c = sercos();
    TermDef* t = add(*c, kWord16, QStringLiteral("QT3116 left"));
    // Both types list the same word in table 9.
    for (uint32_t type : {kWord16, kWord16b})
        m_doc->catalogue().findByTypeWord(type)->table9Entry = 3116;
    m_doc->catalogue().findByTypeWord(kWord16b)->names = QStringList{QStringLiteral("Word B"), QStringLiteral("Wort B")};
    TreeMenu menu;
    t->updateMenu(menu);
    // Two types carry the entry but one is offered: the terminal's present type is left out.
    ASSERT_EQ(menu.typeEntries.size(), 1u);
    // The candidate's name in the application's language.
    const QString expected = m_doc->applicationLanguage() == 1031 ? QStringLiteral("Wort B") : QStringLiteral("Word B");
    // Candidates are numbered from kCmdTypeCandidate upwards, so the first has that value and a
    // second would have one more.
    EXPECT_EQ(menu.typeEntries[0], std::make_pair(static_cast<int>(kCmdTypeCandidate), expected));
    EXPECT_TRUE(menu.isEnabled(kCmdExchangeType));

    // A number past the list and the heading entry itself both have to leave the type alone. An
    // unchecked index would read beyond typeEntries.
    t->onCommand(kCmdTypeCandidate + 1, 0, ui);   // no such entry
    t->onCommand(kCmdExchangeType, 0, ui);
    EXPECT_EQ(t->typeWord, kWord16);
    t->onCommand(kCmdTypeCandidate, 0, ui);
    EXPECT_EQ(t->typeWord, kWord16b);
    // The type number inside the name follows the exchange, 3116 to 3118, and the rest of the
    // user's text stays.
    EXPECT_EQ(t->name, QStringLiteral("QT3118 left"));
    EXPECT_TRUE(m_doc->isModified());

    // A terminal whose type has no alternative gets the entry greyed.
    TermDef* end = add(*c, kEnd);
    // The menu still holds the candidate of the first terminal, so updateMenu must empty
    // typeEntries before it fills them.
    end->updateMenu(menu);
    EXPECT_TRUE(menu.typeEntries.empty());
    EXPECT_FALSE(menu.isEnabled(kCmdExchangeType));
}

TEST_F(TreeCommands, ExportAndImportThroughTheCommands)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("term.gce"));
    auto c = sercos();
    add(*c, kWord16, QStringLiteral("A"));
    add(*c, kEnd, QStringLiteral("End"));

    // Cancelled file dialogs do nothing.
    c->terminals()[0]->onCommand(kCmdExport, 0, ui);
    EXPECT_FALSE(QFile::exists(file));
    // SetUp leaves askFileName unset, and the import treats this like a cancelled dialog. The
    // result -1 means that nothing was inserted.
    EXPECT_EQ(c->importItemFromFile(nullptr, ui), -1);

    // Export and import get the same path, so the import reads back just what the export wrote.
    ui.askFileName = [&](bool) { return file; };
    c->terminals()[0]->onCommand(kCmdExport, 0, ui);
    ASSERT_TRUE(QFile::exists(file));
    c->onCommand(kCmdImport, 0, ui);
    EXPECT_EQ(names(*c), QStringList({"A", "A", "End"}));
    EXPECT_EQ(c->terminals()[1]->typeWord, kWord16);
    // Both terminals live in one document, so the copy needs an id of its own instead of the one
    // of its original.
    EXPECT_NE(c->terminals()[1]->id, c->terminals()[0]->id);

    // The box offers the import behind itself to its device, which takes no items.
    TreeMenu menu;
    c->updateMenu(menu);
    EXPECT_TRUE(menu.isEnabled(kCmdImportAfterBox));
    EXPECT_TRUE(menu.isEnabled(kCmdExport));
    // The coupler was never inserted into the device, so its owner is set by hand to give the
    // command a parent to turn to.
    c->owner = m_device.get();
    c->onCommand(kCmdImportAfterBox, 0, ui);
    EXPECT_EQ(messages.size(), 1);

    // A file that is no export is reported, and nothing is inserted.
    QFile junk(file);
    // WriteOnly truncates, so nothing of the valid export is left in the file.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an item");
    // Closing flushes the buffered bytes; without it the import could find an empty file.
    junk.close();
    messages.clear();
    EXPECT_EQ(c->importItemFromFile(nullptr, ui), -1);
    EXPECT_EQ(messages.size(), 1);
    // Still A, its copy and End from the first import.
    EXPECT_EQ(c->childCount(), 3);
}

// A terminal's channel has a fixed set of variables, while the input group of a controller may be
// edited.
TEST_F(TreeCommands, GroupsGiveUpVariablesOnlyWhereEditable)
{
    auto c = sercos();
    TermDef* t = add(*c, kWord16);
    VarGrpDef& channel = *t->channels()[0];
    ASSERT_EQ(channel.variables().size(), 1u);
    // The drop is not silent, so a missing question means that the refusal comes before the
    // confirmation.
    EXPECT_FALSE(channel.dropItem(*channel.variables()[0], 0, false, ui));
    EXPECT_TRUE(questions.isEmpty());
    TreeMenu menu;
    channel.updateMenu(menu);
    EXPECT_FALSE(menu.isEnabled(kCmdAdd));

    EthernetController controller(m_device.get());
    // The reference is taken before the table fills the group, so filling has to keep the group
    // object and add to it.
    VarGrpDef& plc = controller.plcVars()->inputs();
    controller.plcVars()->fillFromTable1(2, 0);
    plc.updateMenu(menu);
    EXPECT_TRUE(menu.isEnabled(kCmdAdd));
    EXPECT_TRUE(menu.isEnabled(kCmdGroupVariables));
    answer = false;
    // The command goes to the variable and removes it from its group. After a "yes" the variable
    // is gone, so the test reaches the next one through the group again.
    plc.variables()[0]->onCommand(kCmdDelete, 0, ui);
    EXPECT_EQ(plc.variables().size(), 2u);
    answer = true;
    plc.variables()[0]->onCommand(kCmdDelete, 0, ui);
    ASSERT_EQ(plc.variables().size(), 1u);
    EXPECT_EQ(plc.variables()[0]->name, QStringLiteral("PlcInVar-1"));
    // One question for the declined delete and one for the confirmed; the channel's refusal added
    // none.
    EXPECT_EQ(questions.size(), 2);
}

// An icon is first loaded into the item from a file and then added to an image list, whose new
// index replaces the item's image. A failed step leaves the image number alone.
TEST_F(TreeCommands, OwnIconGoesIntoTheImageList)
{
    QTemporaryDir dir;
    // RGB32 carries no alpha of its own, so the transparency found later must come from the
    // conversion in the list.
    QImage picture(16, 14, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(0, 0, 0xFF00FF);
    const QString bmp = dir.filePath(QStringLiteral("icon.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));

    TreeItem item;
    item.image = 7;
    // The list starts with 40 images, so the first one added gets index 40.
    TreeImageList list(40);
    EXPECT_FALSE(item.addIconToImageList(&list));   // no icon yet
    EXPECT_FALSE(item.loadIconFile(dir.filePath(QStringLiteral("missing.bmp"))));
    ASSERT_TRUE(item.loadIconFile(bmp));
    EXPECT_FALSE(item.addIconToImageList(nullptr));
    ASSERT_TRUE(item.addIconToImageList(&list));
    EXPECT_EQ(item.image, 40);
    EXPECT_EQ(qAlpha(list.image(40).pixel(0, 0)), 0);   // magenta is transparent
    // QColor::rgb returns an opaque value, so the comparison also proves that the neighbouring
    // pixel kept full alpha.
    EXPECT_EQ(list.image(40).pixel(1, 0), QColor(Qt::blue).rgb());

    TreeItem broken;
    broken.image = 3;
    // The bytes begin with "BM" like a real bitmap, so a look at the signature alone would not
    // reject them.
    broken.iconBytes = QByteArray("BM-not-a-bitmap");
    EXPECT_FALSE(broken.addIconToImageList(&list));
    EXPECT_EQ(broken.image, 3);
    // The 40 initial images and the one good icon: the failed one left no empty entry behind.
    EXPECT_EQ(list.count(), 41);
}

} // namespace
