// The catalogue editor's rules: abbreviation order and uniqueness per group on New, Copy and
// Edit, uniqueness in any group on import, the description dialog's checks and stored fields, and
// the channel dialog's variable count.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CatalogueEditing.h"

using namespace tvk::mapping;

namespace {

// Checks the editing rules directly on a catalogue, with no dialog involved. The desc helper makes
// a minimal description, the insert, reinsert and import functions place it in the catalogue, and
// order() shows the resulting sequence as text. A refused operation returns a null or false
// result, gives its reason through the message pointer and leaves the catalogue's entries where
// they were. Callers not interested in the reason pass a null pointer. The last two tests cover
// the plain data behind the dialogs: the checks and storing of a description's fields, and the
// length of a channel's variable list.
std::unique_ptr<TermDesc> desc(const char* abbreviation, int group, uint32_t typeWord)
{
    auto d = std::make_unique<TermDesc>();
    d->abbreviation = QLatin1String(abbreviation);
    d->group = group;
    d->typeWord = typeWord;
    return d;
}

// The group is part of the text because descriptions of different groups may share an
// abbreviation, and the abbreviation alone would not tell them apart.
QStringList order(const TermDescriptions& c)
{
    QStringList list;
    for (const auto& d : c.terminals())
        list << QStringLiteral("%1/%2").arg(d->abbreviation).arg(d->group);
    return list;
}

TEST(CatalogueEditing, NewDescriptionsGoInAbbreviationOrderUniqueInTheirGroup)
{
    TermDescriptions c;
    QString message;
    // The higher abbreviation goes in first, so the expected order cannot come from the order of
    // insertion.
    ASSERT_TRUE(insertNewDescription(c, desc("QT2008", 23, 2008), &message));
    ASSERT_TRUE(insertNewDescription(c, desc("QT1008", 23, 1008), &message));
    ASSERT_TRUE(insertNewDescription(c, desc("QT1008", 24, 1009), &message));   // another group
    // The type word 1010 is free, so only the abbreviation within group 23 can cause the refusal.
    // The lookup of 1010 below shows that nothing of the refused description stays behind.
    EXPECT_EQ(insertNewDescription(c, desc("QT1008", 23, 1010), &message), nullptr);
    EXPECT_EQ(message, QStringLiteral("Terminal abbreviation must be unique (in one group)!"));
    EXPECT_EQ(order(c), (QStringList{"QT1008/23", "QT1008/24", "QT2008/23"}));
    EXPECT_EQ(c.findByTypeWord(1009)->group, 24);
    EXPECT_EQ(c.findByTypeWord(1010), nullptr);
}

TEST(CatalogueEditing, EditedDescriptionMovesToItsPlaceAndKey)
{
    TermDescriptions c;
    TermDesc* a = insertNewDescription(c, desc("QT1000", 1, 1000), nullptr);
    insertNewDescription(c, desc("QT2000", 1, 2000), nullptr);
    insertNewDescription(c, desc("QT3000", 1, 3000), nullptr);
    // The fields are changed in place, so until the description is put in again the catalogue
    // still has it at its old place and under type word 1000. That old word must be passed along,
    // because the description itself no longer holds it.
    a->abbreviation = QStringLiteral("QT2500");
    a->typeWord = 2500;
    ASSERT_TRUE(reinsertEditedDescription(c, a, 1000, nullptr));
    EXPECT_EQ(order(c), (QStringList{"QT2000/1", "QT2500/1", "QT3000/1"}));
    // The same pointer is found under the new word: the description was moved, not copied, so
    // pointers to it stay valid.
    EXPECT_EQ(c.findByTypeWord(2500), a);
    EXPECT_EQ(c.findByTypeWord(1000), nullptr);

    // A clash in the group leaves it where it is, under its old key.
    a->abbreviation = QStringLiteral("QT3000");
    QString message;
    EXPECT_FALSE(reinsertEditedDescription(c, a, 2500, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(c.terminals()[1].get(), a);
}

TEST(CatalogueEditing, ImportRefusesAnAbbreviationOfAnyGroup)
{
    TermDescriptions c;
    insertNewDescription(c, desc("QT1008", 23, 1008), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.gtd"));
    // Group and type word both differ from the entry in the catalogue, which leaves the
    // abbreviation as the only reason to refuse.
    auto other = desc("QT1008", 30, 1111);
    ASSERT_TRUE(writeDescriptionFile(path, *other, BusLayout::All, nullptr));
    QString message;
    EXPECT_EQ(importDescriptionFile(c, path, &message), nullptr);
    EXPECT_EQ(message, QStringLiteral("Terminal abbreviation already exists! Import will be aborted"));
    other->abbreviation = QStringLiteral("QT0500");
    ASSERT_TRUE(writeDescriptionFile(path, *other, BusLayout::All, nullptr));
    ASSERT_NE(importDescriptionFile(c, path, &message), nullptr);
    EXPECT_EQ(order(c).first(), QStringLiteral("QT0500/30"));
    EXPECT_EQ(importDescriptionFile(c, dir.filePath(QStringLiteral("none.gtd")), &message), nullptr);
    EXPECT_FALSE(message.isEmpty());
}

TEST(CatalogueEditing, DescriptionFieldsChecksAndPictures)
{
    TermDescriptions c;
    TermDesc* taken = insertNewDescription(c, desc("QT1008", 23, 1008), nullptr);
    TermDesc edited;
    struct Case {
        uint32_t type;
        int subType;
        bool ok;
    };
    // An empty text means that the fields are accepted. Type and subtype count together, so 1008/0
    // is taken while 1008/1 is free. Type 0 is refused, and 127 is the highest subtype allowed.
    for (const Case& k : {Case{1008, 0, false}, Case{0, 0, false}, Case{1008, 1, true}, Case{5, 128, false},
                          Case{5, 127, true}})
        EXPECT_EQ(checkDescriptionFields(c, edited, {QString(), 0, QString(), k.type, k.subType}).isEmpty(), k.ok)
            << k.type << "/" << k.subType;
    // The type word belongs to the very description being edited, so keeping it is no clash.
    EXPECT_TRUE(checkDescriptionFields(c, *taken, {QString(), 0, QString(), 1008, 0}).isEmpty());   // its own

    DescriptionFields f{QStringLiteral("Eingang"), 1, QStringLiteral("QT9"), 9, 2, true, 4, 14};
    storeDescriptionFields(edited, f);
    // Subtype 2 goes into the top byte above type 9, which gives 0x02000000 + 9.
    EXPECT_EQ(edited.typeWord, 0x02000009u);
    EXPECT_EQ(edited.names[1], QStringLiteral("Eingang"));
    EXPECT_EQ(edited.image, 54);
    // The picture is set anew from the group on each store: group 14 gave 54, and group 42 gives
    // 32.
    f.group = 42;
    storeDescriptionFields(edited, f);
    EXPECT_EQ(edited.image, 32);
    f.group = -1;   // none selected: the group stays
    storeDescriptionFields(edited, f);
    EXPECT_EQ(edited.group, 42);
}

TEST(CatalogueEditing, VariableCountAppendsAndRemovesAtTheEnd)
{
    ChannelDesc ch;
    // New variables are named after their index counted from 0, so growing from 2 to 4 adds Var 2
    // and Var 3 and leaves the first two alone.
    setVariableCount(ch, 2);
    setVariableCount(ch, 4);
    ASSERT_EQ(ch.variables.size(), 4u);
    EXPECT_EQ(ch.variables[2].names[0], QStringLiteral("Var 2"));
    EXPECT_EQ(ch.variables[3].names[0], QStringLiteral("Var 3"));
    setVariableCount(ch, 1);
    EXPECT_EQ(ch.variables.size(), 1u);
    // The count is capped, so a request for 500 ends at 100 variables.
    setVariableCount(ch, 500);
    EXPECT_EQ(ch.variables.size(), 100u);
}

} // namespace
