// The binary archive of the configuration model: texts and counts, item exports and imports with
// their identifier rules, the version ladders of older archives, and archives that end early or
// claim impossible counts.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Growth.h"

#include "MappingFixture.h"

#include "services/mapping/archive/Archive.h"
#include "services/mapping/archive/ItemExchange.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CatalogueEditing.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TermDef.h"
#include "services/mapping/model/VarDef.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

using namespace tvk::mapping;
using tvk::test::hexBytes;

namespace {

// A document over a small catalogue, a CANopen coupler under a card device, and terminals of it.
class ArchiveModel : public ::testing::Test {
protected:
    // The descriptions go into the catalogue before it is moved into the document, and the device
    // gets its document before the coupler is built, since a terminal made under the coupler takes
    // its id and its description from that document. Each test has a fresh document, so terminal
    // ids start again at 1, and several tests rely on those exact numbers.
    void SetUp() override
    {
        auto catalogue = std::make_unique<TermDescriptions>();
        // Two channels of two input variables each on CANopen (fieldbus 4).
        addDescription(*catalogue, 1002, 2, {{1, 1}, {5, 16}});
        // One channel of five variables: the layout that older archives of 5851 lack one of.
        addDescription(*catalogue, 5851, 1, {{5, 16}, {5, 16}, {5, 16}, {5, 16}, {5, 16}, {5, 16}});
        // The sub type stands above the low 24 bits of the type word, here 1. The description has
        // a single variable, so a 3552 terminal converted to this word with four stored variables
        // does not fit it.
        addDescription(*catalogue, 3552 | (1u << 24), 1, {{5, 16}});
        doc = std::make_unique<IoConfigDoc>(std::move(catalogue));
        doc->initDataTypes();
        device.document = doc.get();
        coupler = std::make_unique<CanOpenCoupler>(&device, 5001, QStringLiteral("Box 1"), QString(), 0, 1);
    }

    // Adds a description whose channels all share one layout, built from pairs of variable type
    // and size in bits. Only the input size is filled in, so each variable described here is an
    // input.
    static void addDescription(TermDescriptions& catalogue, uint32_t word, int channels,
                               std::vector<std::pair<int, int>> variables)
    {
        auto d = std::make_unique<TermDesc>();
        d->typeWord = word;
        // The mask drops the sub type, so 3552 with sub type 1 is abbreviated QT3552, while the
        // name below carries the whole number.
        d->abbreviation = QStringLiteral("QT%1").arg(word & 0xFFFFFF);
        d->channelCount = channels;
        d->names = QStringList{QStringLiteral("Terminal %1").arg(word), QStringLiteral("Klemme")};
        // The coupler of the fixture is on fieldbus 4. Fieldbus 2 gets the same layout because one
        // of the older terminals below is read with that index.
        for (int bus : {2, 4}) {
            ChannelDesc c;
            c.names = QStringList{QStringLiteral("Channel %d"), QStringLiteral("Kanal %d")};
            int offs = 0;
            int n = 0;
            for (const auto& [type, size] : variables) {
                VarDesc v;
                v.names = QStringList{QStringLiteral("Var%1").arg(++n), QStringLiteral("Var")};
                v.type = type;
                v.size = size;
                // Variables are packed without padding: for 1002 the bit lies at offset 0 and the
                // 16-bit value at offset 1, and the running sum leaves an input size of 17 bits.
                v.offs = offs;
                offs += size;
                c.variables.push_back(v);
            }
            c.sizeIn = offs;
            d->busSupported[static_cast<size_t>(bus)] = 1;
            d->busChannels[static_cast<size_t>(bus)] = c;
        }
        catalogue.add(std::move(d));
    }

    // The caller owns the terminal. It names the coupler as its parent but is not created through
    // createChild, so it can be destroyed at any point of a test, which also ends its use of the
    // description.
    std::unique_ptr<TermDef> terminal(uint32_t word, const QString& name)
    {
        return std::make_unique<TermDef>(coupler.get(), word, name, QString(), 1);
    }

    // Members are destroyed in reverse order: the coupler first, then the device it points to, and
    // last the document that both refer to. Changing this order would leave a destructor with a
    // dangling pointer to work with.
    std::unique_ptr<IoConfigDoc> doc;
    DevDPMDef device;
    std::unique_ptr<CanOpenCoupler> coupler;
};

TEST(ArchiveText, LengthPrefixesAndRoundTrip)
{
    struct Case {
        int length;
        const char* prefix;
    };
    // A length up to 254 is one byte. FF announces two more bytes, low byte first, so 300 (0x012C)
    // becomes FF 2C 01. From 0xFFFE on, FF FF FF announces four bytes; 0xFFFD is the last length
    // that fits the two-byte form.
    const Case cases[] = {{0, "00"}, {254, "FE"}, {255, "FF FF 00"}, {300, "FF 2C 01"}, {0xFFFD, "FF FD FF"},
                          {0xFFFE, "FF FF FF FE FF 00 00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(archiveTextPrefix(static_cast<uint32_t>(c.length)), hexBytes(c.prefix));
        const QString text(c.length, QLatin1Char('n'));
        Archive out(nullptr);
        out.writeText(text);
        // The number behind the text is a marker: it reads back as -7 only if readText consumed
        // exactly the prefix and the characters, no byte more or less.
        out.writeI32(-7);
        EXPECT_TRUE(out.data().startsWith(hexBytes(c.prefix)));
        Archive in(out.data(), nullptr);
        EXPECT_EQ(in.readText(), text);
        EXPECT_EQ(in.readI32(), -7);
        EXPECT_EQ(in.remaining(), 0);
    }
}

TEST(ArchiveText, ShortDataAndImpossibleCountsAreErrors)
{
    struct Case {
        const char* bytes;
        std::function<void(Archive&)> read;
        ArchiveError::Cause cause;
    };
    // The rows pair damaged bytes with the cause expected. Three bytes cannot make an integer, and
    // a text of length 5 has two characters left. A text or a record count of 0x7FFFFFFF must be
    // refused against the few bytes that remain, not allocated. A record count of -1 is Generic,
    // not EndOfFile, because the number itself is invalid, and a version of -2 is BadSchema.
    const Case cases[] = {
        {"01 02 03", [](Archive& a) { a.readI32(); }, ArchiveError::EndOfFile},
        {"05 41 42", [](Archive& a) { a.readText(); }, ArchiveError::EndOfFile},
        {"FF FF FF FF FF FF 7F", [](Archive& a) { a.readText(); }, ArchiveError::EndOfFile},
        {"FF FF FF 7F 00 00", [](Archive& a) { a.readRecordCount(4, "variables"); }, ArchiveError::EndOfFile},
        {"FF FF FF FF", [](Archive& a) { a.readRecordCount(4, "variables"); }, ArchiveError::Generic},
        {"FE FF FF FF", [](Archive& a) { a.readSchema("a terminal"); }, ArchiveError::BadSchema},
        {"FF FF FF FF 00", [](Archive& a) { a.readTextArray(); }, ArchiveError::EndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Archive in(hexBytes(c.bytes), nullptr);
        try {
            c.read(in);
            // Reached when the read returns normally. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

TEST_F(ArchiveModel, TerminalExportReadsBackIntoAnotherDocument)
{
    auto term = terminal(1002, QStringLiteral("Term 1 (QT1002)"));
    ASSERT_EQ(term->channels().size(), 2u);
    term->comment = QStringLiteral("left of the coupler");
    // The length is given explicitly, so the icon is kept as raw bytes and does not depend on a
    // terminating zero.
    term->iconBytes = QByteArray("BM\x01\x02", 4);
    const QByteArray bytes = exportItemBytes(*term);
    // The first four bytes are the magic number, the next four the item kind, low byte first. Kind
    // 6 is the one oldTerminal below also writes for a terminal.
    EXPECT_EQ(bytes.left(8), hexBytes("64 19 11 29 06 00 00 00"));

    // The second document has an empty catalogue, so the channels and variables found after
    // reading can come only from the archive and not from a description.
    IoConfigDoc other(std::make_unique<TermDescriptions>());
    other.initDataTypes();
    ItemReadResult read = readItemBytes(bytes, &other, 0);
    ASSERT_TRUE(read.item) << read.error.toStdString();
    auto* back = dynamic_cast<TermDef*>(read.item.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->typeWord, 1002u);
    EXPECT_EQ(back->fieldbusIndex, 4);
    EXPECT_EQ(back->name, term->name);
    EXPECT_EQ(back->comment, term->comment);
    EXPECT_EQ(back->iconBytes, term->iconBytes);
    ASSERT_EQ(back->channels().size(), 2u);
    // This is the last variable of the last channel. Its values come out right only if everything
    // stored before it was read in step.
    const VarDef& v = *back->channels()[1]->variables()[1];
    EXPECT_EQ(v.name, QStringLiteral("Var2"));
    EXPECT_EQ(v.varType, 5);
    EXPECT_EQ(v.bitSize, 16);
    // Reading must also register the variable in the new document, so the look-up by id has to
    // give this very object and not an equal one.
    EXPECT_EQ(other.findVariableById(v.id), &v);
    // The other catalogue lacks the type: the reader says so and keeps what it read.
    EXPECT_EQ(back->description, nullptr);
    EXPECT_TRUE(other.takeMessages().join(QLatin1Char('\n')).contains(QStringLiteral("QT1002")));
    // Written again, the same bytes.
    EXPECT_EQ(exportItemBytes(*back).mid(8), bytes.mid(8));
}

TEST_F(ArchiveModel, EveryTruncationOfAnExportFailsCleanly)
{
    auto term = terminal(1002, QStringLiteral("Term 1"));
    // The link puts a link record into the export as well, so that some of the cuts below fall
    // inside one.
    term->channels()[0]->variables()[0]->linkWith(*term->channels()[1]->variables()[0], 0, 0, 0);
    const QByteArray bytes = exportItemBytes(*term);
    // Runs over every proper prefix, from no bytes at all to one byte short. Each gets its own
    // document, so nothing left by one failed read can influence the next.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        IoConfigDoc other(std::make_unique<TermDescriptions>());
        other.initDataTypes();
        ItemReadResult read = readItemBytes(bytes.left(n), &other, 0);
        ASSERT_FALSE(read.item) << n;
        ASSERT_FALSE(read.error.isEmpty()) << n;
        // The import flag decides who gives way when an id is in use. It has to be cleared on the
        // failing path too, or later ordinary reads into the document would follow the import
        // rule.
        EXPECT_FALSE(other.importFlag());
    }
}

TEST_F(ArchiveModel, OnlyTheModelsClassesAreCreated)
{
    auto term = terminal(1002, QStringLiteral("Term 1"));
    QByteArray bytes = exportItemBytes(*term);
    // The class name stands after the magic, the kind, the new-class tag, the version and its length.
    ASSERT_EQ(bytes.mid(12, 10), QByteArray("\x08\x00" "CTermDef", 10));
    QByteArray foreign = bytes;
    // Offset 14 is 4 bytes magic, 4 kind, 2 tag, 2 version and 2 name length. The new name also
    // has 8 characters, so the length word and everything behind it stay valid and the class name
    // is the one thing wrong.
    foreign.replace(14, 8, "CEvilDef");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.gce"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(foreign);
    file.close();

    VarGrpDef group(coupler.get(), VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
    QString error;
    // The refusal happens before anything is added: the result is -1, the message names the class,
    // and the group stays empty.
    EXPECT_EQ(importItem(group, path, nullptr, 0, &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("CEvilDef"))) << error.toStdString();
    EXPECT_TRUE(group.variables().empty());

    // A wrong magic number and a file that is not there are refused alike.
    foreign[0] = 0;
    // Opening for writing truncates the file, so the earlier content is gone. The bytes still
    // carry the foreign class name, yet the message expected is about the magic number, which
    // means the magic is tested first.
    file.open(QIODevice::WriteOnly);
    file.write(foreign);
    file.close();
    EXPECT_EQ(importItem(group, path, nullptr, 0, &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("magic")));
    EXPECT_EQ(importItem(group, dir.filePath(QStringLiteral("none.gce")), nullptr, 0, &error), -1);
}

TEST_F(ArchiveModel, ImportedVariableTakesANewIdAndAUniqueName)
{
    VarGrpDef group(coupler.get(), VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
    // The last argument, 7, is the related id that the import below adds its option to.
    group.insertAt(0, std::make_unique<VarDef>(&group, QStringLiteral("Speed"), QString(), 0, 5, 0, 2, 0, 0, 7));
    VarDef& original = *group.variables()[0];
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speed.gce"));
    QString error;
    ASSERT_TRUE(exportItem(path, original, &error)) << error.toStdString();

    // The original is still in the document, so both its id and its name are taken when the copy
    // arrives. With no position item given, the copy lands behind the original, at index 1. The
    // option 100 turns the stored related id 7 into 107.
    ASSERT_EQ(importItem(group, path, nullptr, 100, &error), 0) << error.toStdString();
    ASSERT_EQ(group.variables().size(), 2u);
    const VarDef& copy = *group.variables()[1];
    EXPECT_EQ(copy.name, QStringLiteral("Speed_1"));
    EXPECT_NE(copy.id, original.id);
    EXPECT_EQ(doc->findVariableById(copy.id), &copy);
    EXPECT_EQ(doc->findVariableById(original.id), &original);
    EXPECT_EQ(copy.relatedId, 107);   // the import option is added
    EXPECT_TRUE(doc->isModified());

    // A terminal is no child of a variable group.
    auto term = terminal(1002, QStringLiteral("Term 1"));
    ASSERT_TRUE(exportItem(path, *term, &error));
    // The archive itself is valid here; it is the group that does not accept a terminal as a
    // child, and its two variables must remain as they were.
    EXPECT_EQ(importItem(group, path, nullptr, 0, &error), -1);
    EXPECT_EQ(group.variables().size(), 2u);
}

TEST_F(ArchiveModel, ReadingAnIdInUseMovesTheHolder)
{
    auto first = terminal(1002, QStringLiteral("Term 1"));
    auto second = terminal(1002, QStringLiteral("Term 2"));
    ASSERT_EQ(first->id, 1);
    ASSERT_EQ(second->id, 2);
    // The same bytes, holding id 1, are read three times below, so each reader asks for an id that
    // is already in use and the outcome depends on the rule in force.
    Archive out(doc.get());
    first->serialize(out);

    // Read (not imported) into an empty terminal: it takes id 1 and the first terminal moves on.
    auto third = std::make_unique<TermDef>();
    // Owner and document are set by hand because the default constructor knows neither. The
    // document is needed for the id rules, and the owner puts this terminal below the coupler,
    // which matters once the coupler is flagged.
    third->owner = coupler.get();
    third->document = doc.get();
    Archive in(out.data(), doc.get());
    third->serialize(in);
    EXPECT_EQ(third->id, 1);
    // Ids 1 and 2 are held by the reader and the second terminal, so the displaced holder gets 3,
    // the first free one.
    EXPECT_EQ(first->id, 3);
    EXPECT_EQ(doc->terminalIds().lookup(1), third.get());
    EXPECT_EQ(doc->terminalIds().lookup(3), first.get());

    // Imported, the reader gives way unless the holder lies in a flagged chain.
    doc->setImport(true, 0);
    auto fourth = std::make_unique<TermDef>();
    fourth->document = doc.get();
    Archive again(out.data(), doc.get());
    fourth->serialize(again);
    EXPECT_EQ(third->id, 1);
    // The third terminal holds id 1 and its chain is not flagged yet, so it stays. The reader
    // takes the first free id, 4, as 1 to 3 are in use.
    EXPECT_EQ(fourth->id, 4);
    // The holder of id 1 has this coupler as its owner, so from here on it lies in a flagged chain
    // and loses the id to the imported terminal.
    coupler->chainFlag = true;
    auto fifth = std::make_unique<TermDef>();
    fifth->document = doc.get();
    Archive flagged(out.data(), doc.get());
    fifth->serialize(flagged);
    doc->setImport(false, 0);
    EXPECT_EQ(fifth->id, 1);
    EXPECT_NE(third->id, 1);
    EXPECT_EQ(doc->terminalIds().lookup(third->id), third.get());
}

// A reference is an item's id; read, the item takes the stored id over from its holder, which gets
// the first free id (here the reader's old one). A free id, or the reader's own, changes nothing.
TEST_F(ArchiveModel, AReferenceTakesItsIdOverFromItsHolder)
{
    auto a = terminal(1002, QStringLiteral("A"));
    auto b = terminal(1002, QStringLiteral("B"));
    auto c = terminal(1002, QStringLiteral("C"));
    ASSERT_EQ(std::vector<int>({a->id, b->id, c->id}), std::vector<int>({1, 2, 3}));
    struct Case {
        const char* name;
        int stored;
        TermDef* reader;
        std::vector<int> ids;   // of a, b, c afterwards
    };
    // The rows build on each other. In the first, C takes 1 from A, and A gets the 3 that C gave
    // up. The next two change nothing. In the last, C holds 1 and reads 3, which A holds, so they
    // swap back to 1, 2, 3. Reordering the rows would change the expected ids.
    const Case cases[] = {
        {"held by another", 1, c.get(), {3, 2, 1}},
        {"free", 9, a.get(), {3, 2, 1}},
        {"its own", 2, b.get(), {3, 2, 1}},
        {"held again", 3, c.get(), {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Archive out(doc.get());
        out.writeI32(k.stored);
        Archive in(out.data(), doc.get());
        k.reader->serializeReference(in);
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(std::vector<int>({a->id, b->id, c->id}), k.ids);
        // The document's index must follow each move: every terminal is found under its current
        // id, and the stored 9 was not claimed by the row that read it.
        for (TermDef* t : {a.get(), b.get(), c.get()})
            EXPECT_EQ(doc->terminalIds().lookup(t->id), t) << t->name.toStdString();
        EXPECT_EQ(doc->terminalIds().lookup(9), nullptr);
    }
    // After the last row A has id 1 again, and its reference is that id alone as four bytes, low
    // byte first.
    Archive out(doc.get());
    a->serializeReference(out);
    EXPECT_EQ(out.data(), hexBytes("01 00 00 00"));
}

// A coupler's reference is its terminals' references in order; it stores none of its own. A device
// archives nothing at all.
TEST_F(ArchiveModel, ACouplerRefersByItsTerminalsAndADeviceByNothing)
{
    TermDef* first = nullptr;
    TermDef* second = nullptr;
    // These terminals are created as children of the coupler, unlike those of the fixture's
    // helper, because the coupler walks its own children to write the reference.
    ASSERT_EQ(coupler->createChild(QStringLiteral("T1"), 1002, QString(), &first), 0);
    ASSERT_EQ(coupler->createChild(QStringLiteral("T2"), 1002, QString(), &second), 0);
    Archive out(doc.get());
    coupler->serializeReference(out);
    Archive expected(doc.get());
    expected.writeI32(first->id);
    expected.writeI32(second->id);
    EXPECT_EQ(out.data(), expected.data());

    // Read into another coupler, its terminals take the ids over in order.
    CanOpenCoupler other(&device, 5001, QStringLiteral("Box 2"), QString(), 0, 1);
    TermDef* otherFirst = nullptr;
    TermDef* otherSecond = nullptr;
    ASSERT_EQ(other.createChild(QStringLiteral("U1"), 1002, QString(), &otherFirst), 0);
    ASSERT_EQ(other.createChild(QStringLiteral("U2"), 1002, QString(), &otherSecond), 0);
    // The ids are noted before reading, because reading moves them. If the coupler's terminals
    // have 1 and 2 and the other's 3 and 4, the first reference swaps 1 with 3 and the second 2
    // with 4.
    const int firstId = first->id, secondId = second->id;
    Archive in(out.data(), doc.get());
    other.serializeReference(in);
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(otherFirst->id, firstId);
    EXPECT_EQ(otherSecond->id, secondId);
    EXPECT_NE(first->id, firstId);
    EXPECT_NE(second->id, secondId);
    for (TermDef* t : {first, second, otherFirst, otherSecond})
        EXPECT_EQ(doc->terminalIds().lookup(t->id), t) << t->name.toStdString();

    // The device: nothing written, nothing read.
    Archive deviceOut(doc.get());
    device.serialize(deviceOut);
    device.serializeReference(deviceOut);
    EXPECT_TRUE(deviceOut.data().isEmpty());
    // The device is offered bytes that it could consume; that all of them remain shows it reads
    // nothing, not just that there was nothing to read.
    Archive deviceIn(out.data(), doc.get());
    device.serialize(deviceIn);
    device.serializeReference(deviceIn);
    EXPECT_EQ(deviceIn.remaining(), out.data().size());
}

// Writes a terminal archive of an older version by hand: the tree-item part, the version, the
// type word, the fieldbus index when the version has it, the older integers, one channel.
QByteArray oldTerminal(int version, uint32_t word, int fieldbus, const std::vector<QString>& variables, int groupVersion = 260)
{
    Archive ar(nullptr);
    // Each level of the archive begins with this same part, so it is written for the terminal
    // (kind 6), the channel (kind 8) and each variable (kind 7). The order of the writes is the
    // file format and must match what the reader expects.
    auto treeItem = [&ar](int kind, const QString& name) {
        ar.writeI32(262);
        ar.writeI32(kind);
        ar.writeI32(0);
        ar.writeI32(1);
        ar.writeText(name);
        ar.writeText(QString());
        for (int v : {0, 0, 0, 0, 142, 0})
            ar.writeI32(v);
    };
    treeItem(6, QStringLiteral("Term 3"));
    ar.writeI32(version);
    ar.writeU32(word);
    // Versions up to 10 do not store the index, so a test that reads one has to set it on the
    // terminal beforehand.
    if (version > 10)
        ar.writeI32(fieldbus);
    if (version < 8) {
        // The number of integers depends on the version: 7 gives 5 + 1 + 2 = 8, 5 gives 5 + 2 + 2
        // = 9, and 1 gives 5. The value 99 is filler; what counts is that the reader skips exactly
        // as many.
        int older = 5 + (version > 5 ? 1 : 0) + (version > 3 ? 2 : 0) + (version > 1 && version < 6 ? 2 : 0);
        for (int i = 0; i < older; ++i)
            ar.writeI32(99);
    }
    ar.writeI32(1);
    treeItem(8, QStringLiteral("Channel 1"));
    ar.writeI32(groupVersion);
    ar.writeI32(3);
    ar.writeI32(2);
    // This is the group's editable word. Its meaning is inverted in group version 2, where 0
    // stands for editable.
    ar.writeI32(0);
    ar.writeI32(static_cast<int32_t>(variables.size()));
    for (const QString& name : variables) {
        treeItem(7, name);
        // The variable's version comes first, then type 5 and a size of 16 bits, the same pair
        // that the descriptions of the fixture use.
        for (int v : {260, 5, 16, 0, 0, 0, 0, 0, 0, 0, 0})
            ar.writeI32(v);
    }
    return ar.data();
}

TEST_F(ArchiveModel, OlderTerminalVersionsAreConverted)
{
    const std::vector<QString> five = {"A", "B", "C", "D", "E"};
    struct Case {
        int version;
        uint32_t word;
        int fieldbus;
        std::vector<QString> stored;
        uint32_t wordAfter;
        std::vector<QString> after;
        bool described;
    };
    // In the first row the missing variable is inserted at index 3, behind C. In the third, E
    // moves from index 4 to index 2 and pushes C and D back, while F stays last. The 3552 row
    // loses its description because four stored variables meet one described, the last row because
    // one channel meets two.
    const Case cases[] = {
        // Current version: read as written, one variable short of the description gets one.
        {260, 5851, 4, five, 5851, {"A", "B", "C", "PeriodH", "D", "E"}, true},
        // Version 7 on fieldbus 2: the type gains sub type 1 and keeps its variables.
        {7, 3552, 2, {"A", "B", "C", "D"}, 3552 | (1u << 24), {"A", "B", "C", "D"}, false},
        // Version 7 of 5851: the fifth variable of channel 1 becomes its third.
        {7, 5851, 4, {"A", "B", "C", "D", "E", "F"}, 5851, {"A", "B", "E", "C", "D", "F"}, true},
        // A layout that matches no conversion drops the description.
        {260, 1002, 4, {"A"}, 1002, {"A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.word);
        auto term = std::make_unique<TermDef>();
        term->owner = coupler.get();
        term->document = doc.get();
        // Needed for the version 7 rows, whose archive has no fieldbus index; version 260 stores
        // its own.
        term->fieldbusIndex = c.fieldbus;
        Archive in(oldTerminal(c.version, c.word, c.fieldbus, c.stored), doc.get());
        term->serialize(in);
        // Nothing may be left over: for version 7 this shows that the eight older integers were
        // passed over exactly.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(term->typeWord, c.wordAfter);
        ASSERT_EQ(term->channels().size(), 1u);
        std::vector<QString> names;
        for (const auto& v : term->channels()[0]->variables())
            names.push_back(v->name);
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(term->description != nullptr, c.described);
        // Empties the message list, so that messages of one row do not pile up in the document for
        // the next.
        doc->takeMessages();
    }
}

TEST_F(ArchiveModel, VersionTwoGroupInvertsItsEditableWord)
{
    auto term = std::make_unique<TermDef>();
    term->owner = coupler.get();
    term->document = doc.get();
    // The terminal and its variables are written in version 260 and the group alone in version 2,
    // so the result depends on the group's own version.
    Archive in(oldTerminal(260, 1002, 4, {"A"}, 2), doc.get());
    term->serialize(in);
    ASSERT_EQ(term->channels().size(), 1u);
    EXPECT_TRUE(term->channels()[0]->editable);   // the stored 0 means editable in version 2
}

TEST_F(ArchiveModel, NegativeVersionsAreBadSchema)
{
    auto term = std::make_unique<TermDef>();
    term->document = doc.get();
    // The tree-item part in front is valid, and -1 stands where the terminal's version belongs.
    // The reader must refuse it there and not treat it as a very old version, although it is below
    // every limit.
    Archive in(oldTerminal(-1, 1002, 4, {}), doc.get());
    try {
        term->serialize(in);
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.cause(), ArchiveError::BadSchema);
    }
}

} // namespace

namespace {

TEST_F(ArchiveModel, DescriptionInUseIsNotDeletedAndAFreeOneOnlyWhenConfirmed)
{
    TermDesc* used = doc->catalogue().findByTypeWord(1002);
    TermDesc* unused = doc->catalogue().findByTypeWord(5851);
    auto term = terminal(1002, QStringLiteral("Term 1"));
    ASSERT_EQ(term->description, used);
    QStringList questions;
    // Makes a callback that notes each question and gives a fixed answer. The answer is captured
    // by value because the outer call has returned by the time the question is asked.
    auto answer = [&questions](bool yes) {
        return [&questions, yes](const QString& q) {
            questions << q;
            return yes;
        };
    };
    QString message;
    // The use count is checked before the question, so even a willing answer is not asked for and
    // the description stays in the catalogue.
    EXPECT_EQ(deleteDescription(*doc, used, answer(true), &message), DeleteOutcome::InUse);
    EXPECT_TRUE(message.contains(QStringLiteral("1 terminal")));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(doc->catalogue().findByTypeWord(1002), used);

    EXPECT_EQ(deleteDescription(*doc, unused, answer(false), &message), DeleteOutcome::Cancelled);
    EXPECT_EQ(doc->catalogue().findByTypeWord(5851), unused);
    EXPECT_EQ(deleteDescription(*doc, unused, answer(true), &message), DeleteOutcome::Deleted);
    // One question came from the cancelled attempt and one from the confirmed one; the refused
    // attempt on the description in use added none.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("QT5851")));
    EXPECT_EQ(doc->catalogue().findByTypeWord(5851), nullptr);
    EXPECT_EQ(deleteDescription(*doc, unused, answer(true), &message), DeleteOutcome::NotFound);

    // Once the terminal is gone its description may go too.
    term.reset();
    EXPECT_EQ(deleteDescription(*doc, used, answer(true), &message), DeleteOutcome::Deleted);
}

} // namespace

namespace {

// An exported variable names its link partners; importing it re-links them by name, on both sides,
// when the question is answered yes, and drops links to names the document does not have.
TEST_F(ArchiveModel, ImportedLinksAreResolvedByName)
{
    VarGrpDef inputs(coupler.get(), VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true);
    VarGrpDef outputs(coupler.get(), VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true);
    inputs.insertAt(0, std::make_unique<VarDef>(&inputs, QStringLiteral("Speed"), QString(), 0, 5, 0, 0, 0, 0, 0));
    outputs.insertAt(0, std::make_unique<VarDef>(&outputs, QStringLiteral("Setpoint"), QString(), 1, 5, 0, 0, 0, 0, 0));
    outputs.insertAt(1, std::make_unique<VarDef>(&outputs, QStringLiteral("Gone"), QString(), 1, 5, 0, 2, 0, 0, 0));
    VarDef& speed = *inputs.variables()[0];
    VarDef& setpoint = *outputs.variables()[0];
    // The 4 and the 8 must reappear as bit offset and bit count of the copy's link, and the 0 as
    // the offset of the link back from Setpoint.
    speed.linkWith(setpoint, 0, 4, 8);
    speed.linkWith(*outputs.variables()[1], 0, 0, 0);
    const QByteArray bytes = exportItemBytes(speed);
    // The export was taken before this, so the file still names the variable as a partner and the
    // import meets a name it cannot resolve.
    outputs.removeVariable(outputs.variables()[1].get());   // its name is gone from the document
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speed.gce"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QString error;
    int asked = 0;
    // Answering no does not cancel the import: the variable is added, has no links, and the
    // document's pending list is emptied, so nothing is resolved later by surprise.
    ASSERT_EQ(importItem(inputs, path, nullptr, 0, &error, [&](int n) { asked = n; return false; }), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(inputs.variables()[1]->hasLinks());
    EXPECT_TRUE(doc->pendingLinks().empty());

    ASSERT_EQ(importItem(inputs, path, nullptr, 0, &error, [](int) { return true; }), 0) << error.toStdString();
    ASSERT_EQ(inputs.variables().size(), 3u);
    const VarDef& copy = *inputs.variables()[2];
    ASSERT_EQ(copy.links.size(), 1u);
    EXPECT_EQ(copy.links[0].id, setpoint.id);
    EXPECT_EQ(copy.links[0].bitOffset, 4);
    EXPECT_EQ(copy.links[0].bitCount, 8);
    // Index 0 is the link to the original Speed, which the import leaves alone.
    EXPECT_EQ(setpoint.findLinkTo(copy), 1);   // the back link, behind the original's
    EXPECT_EQ(setpoint.links[1].bitOffset, 0);
    EXPECT_TRUE(copy.pendingLinks.empty());
    EXPECT_TRUE(doc->pendingLinks().empty());
}

// Links an import brought in are resolved by name: one look-up of a name for each link, so the work
// grows with the links, not with links times the variables of the document.
TEST_F(ArchiveModel, ManyImportedLinksAreResolvedInLinearTime)
{
    // The document's pending list holds plain pointers to the inputs, so a shape has to stay alive
    // until its links are resolved.
    struct Shape {
        std::unique_ptr<VarGrpDef> inputs, outputs;
        int n = 0;
    };
    const auto make = [this](int n) {
        auto shape = std::make_shared<Shape>();
        shape->n = n;
        shape->inputs = std::make_unique<VarGrpDef>(coupler.get(), VarGrpDef::kInputs, QStringLiteral("In"), QString(), true);
        shape->outputs = std::make_unique<VarGrpDef>(coupler.get(), VarGrpDef::kOutputs, QStringLiteral("Out"), QString(), true);
        for (int i = 0; i < n; ++i) {
            shape->outputs->insertAt(i, std::make_unique<VarDef>(shape->outputs.get(), QStringLiteral("Out%1").arg(i),
                                                                 QString(), 1, 1, 0, i, 0, 0, 0));
            shape->inputs->insertAt(i, std::make_unique<VarDef>(shape->inputs.get(), QStringLiteral("In%1").arg(i),
                                                                QString(), 0, 1, 0, i, 0, 0, 0));
        }
        // Each input as an import leaves it: a link pending on the full name of an output.
        for (int i = 0; i < n; ++i) {
            VarDef& v = *shape->inputs->variables()[static_cast<size_t>(i)];
            VarLink link;
            // Partners are assigned in reverse: with n = 4, In0 is linked to Out3 and In3 to Out0.
            // The check below relies on the first input belonging to the last output.
            link.name = shape->outputs->variables()[static_cast<size_t>(n - 1 - i)]->fullName();
            link.bitCount = 1;
            v.pendingLinks.push_back(link);
            doc->pendingLinks().push_back(&v);
        }
        return shape;
    };
    const tvk::test::GrowthBound bound(5000 * tvk::test::kTimeAllowance);
    const tvk::test::Growth g = tvk::test::measureGrowth(12000, make, [this](const std::shared_ptr<Shape>& shape) {
        // The result is the number of links resolved, so every one of the n names must have been
        // found.
        EXPECT_EQ(resolvePendingLinks(*doc), shape->n);
        const VarDef& first = *shape->inputs->variables().front();
        // A failed assertion leaves just this lambda, not the test; the growth is still evaluated
        // afterwards.
        ASSERT_EQ(first.links.size(), 1u);
        EXPECT_EQ(first.links[0].id, shape->outputs->variables().back()->id);
        EXPECT_EQ(shape->outputs->variables().back()->findLinkTo(first), 0) << "the link back";
    });
    tvk::test::expectLinear(g);
    EXPECT_LT(g.msAt4N, 5000 * tvk::test::kTimeAllowance);
}

} // namespace
