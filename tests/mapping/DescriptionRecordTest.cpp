// The archive records of the terminal description catalogue and the single-description file:
// round trips in both bus layouts, older record versions, and files that end early.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDescriptions.h"

using namespace tvk::mapping;

namespace {

// Buses 1 and 4 lie within the five-bus layout and bus 7 beyond it, so one description shows both
// what that layout keeps and what it drops.
std::unique_ptr<TermDesc> analogDescription()
{
    auto d = std::make_unique<TermDesc>();
    d->typeWord = 3102;
    d->abbreviation = QStringLiteral("QT3102");
    // 300 characters do not fit a one-byte length, so the text is stored with FF followed by
    // 0x012C, low byte first. The round trip test checks exactly these bytes.
    d->names = QStringList{QString(300, QLatin1Char('E')), QStringLiteral("Analog")};
    d->channelCount = 2;
    d->group = 2;
    for (int bus : {1, 4, 7}) {
        ChannelDesc c;
        c.sizeIn = 24;
        VarDesc status;
        status.names = QStringList{QStringLiteral("Status"), QStringLiteral("Status")};
        status.size = 8;
        status.type = 3;
        VarDesc value;
        value.names = QStringList{QStringLiteral("Value"), QStringLiteral("Wert")};
        value.size = 16;
        // Value starts right after the 8 bits of Status, and 8 + 16 fills the channel's 24 input
        // bits.
        value.offs = 8;
        value.type = 4;
        c.variables = {status, value};
        c.parameter = QByteArray("\x01\x02\x03", 3);
        d->busSupported[static_cast<size_t>(bus)] = 1;
        d->busChannels[static_cast<size_t>(bus)] = c;
    }
    return d;
}

TEST(DescriptionRecords, RoundTripInBothBusLayouts)
{
    auto d = analogDescription();
    const QByteArray all = descriptionFileBytes(*d, BusLayout::All);
    // Version 260, the record's version, then the names: two, the first of 300 characters.
    EXPECT_EQ(all.left(13), QByteArray::fromHex("04010000" "04010000" "0200" "FF2C01"));
    QString error;
    auto back = readDescriptionFileBytes(all, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->names, d->names);
    EXPECT_EQ(back->typeWord, d->typeWord);
    for (int b = 0; b < kFieldbusCount; ++b) {
        EXPECT_EQ(back->busSupported[b], d->busSupported[b]) << b;
        EXPECT_TRUE(back->busChannels[b].isSame(d->busChannels[b])) << b;
    }
    EXPECT_EQ(back->busChannels[4].parameter, d->busChannels[4].parameter);

    // The shorter layout stores buses 0 to 4, so bus 4 is the last one that survives the trip.
    const QByteArray five = descriptionFileBytes(*d, BusLayout::FiveBuses);
    EXPECT_LT(five.size(), all.size());
    back = readDescriptionFileBytes(five, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->busSupported[4], 1);
    EXPECT_EQ(back->busSupported[7], 0);   // beyond the five: unsupported, a new channel
    EXPECT_TRUE(back->busChannels[7].variables.empty());

    // Without channels each bus entry is its flag alone.
    auto empty = std::make_unique<TermDesc>();
    empty->channelCount = 0;
    empty->names = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    empty->abbreviation = QStringLiteral("X");
    Archive ar(nullptr);
    serializeTermDesc(*empty, ar);
    // In order: version 4, name count 2, two names of a length byte and one character each, the
    // abbreviation likewise, five 32-bit fields from type word to image, the table 9 entry 2, and
    // the bus count 4. That makes 38 bytes, followed by one 32-bit flag per bus.
    EXPECT_EQ(ar.data().size(), 4 + 2 + 2 + 2 + 2 + 5 * 4 + 2 + 4 + kFieldbusCount * 4);
}

// A description record of an older version, written field by field.
QByteArray oldRecord(int version, uint32_t word, int buses)
{
    Archive ar(nullptr);
    ar.writeI32(version);
    ar.writeTextArray({QStringLiteral("Old"), QStringLiteral("Alt")});
    ar.writeText(QStringLiteral("QT1752"));
    ar.writeU32(word);
    for (int v : {1, 0, 0, 32})   // bitTerm, group, channelCount, image
        ar.writeI32(v);
    if (version > 3)
        ar.writeU16(0x1234);
    // A reader that did not skip this value in version 2 would take 77 for the bus count.
    if (version == 2)
        ar.writeI32(77);
    ar.writeI32(buses);
    for (int b = 0; b < buses; ++b) {
        ar.writeI32(b == 1);
        if (version < 5) {   // older versions store a channel record also without channels
            // The nested channel record has its own version, 260, whatever the version of the
            // record around it.
            ar.writeI32(260);
            ar.writeTextArray({});
            for (int v : {0, 0, 0, 0})
                ar.writeI32(v);
        }
    }
    return ar.data();
}

TEST(DescriptionRecords, OlderVersionsAreConverted)
{
    struct Case {
        int version;
        uint32_t word;
        uint32_t wordAfter;
        uint16_t table9;
    };
    // Only version 2 changes the type word: 1752 becomes 1751 with 1 in the top byte, 0x010006D7,
    // while version 3 keeps 1752. Versions 2 and 3 store no table 9 entry, so it reads as 0.
    const Case cases[] = {{2, 1752, 1751 | (1u << 24), 0}, {3, 1752, 1752, 0}, {4, 6505, 6505, 0x1234},
                          {260, 5552, 5552, 0x1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // An Archive constructed over bytes reads and one constructed without them writes, so the
        // same serializeTermDesc serves both directions.
        Archive in(oldRecord(c.version, c.word, 5), nullptr);
        TermDesc d;
        serializeTermDesc(d, in);
        // Nothing left over shows that the reader consumed exactly the fields this version has.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(d.typeWord, c.wordAfter);
        EXPECT_EQ(d.table9Entry, c.table9);
        EXPECT_EQ(d.busSupported[1], 1);
        EXPECT_EQ(d.busSupported[9], 0);
    }
}

TEST(DescriptionRecords, ExplicitTableNineEntryEqualToTheComputedOneCountsAsComputed)
{
    auto d = analogDescription();
    d->table9Entry = d->table9Word(true);
    // Zero is also the expected value after the round trip, so a computed word of zero would let
    // the test pass without showing anything.
    ASSERT_NE(d->table9Entry, 0);
    QString error;
    auto back = readDescriptionFileBytes(descriptionFileBytes(*d, BusLayout::All), &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table9Entry, 0);
}

TEST(DescriptionRecords, BadFilesAreRefusedWithAReason)
{
    auto d = analogDescription();
    const QByteArray bytes = descriptionFileBytes(*d, BusLayout::All);
    QString error;
    // Every proper prefix is tried, from the empty file to one byte short, so the data ends inside
    // each field in turn. The message is cleared each time, so that one left from the previous
    // length cannot satisfy the check.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        error.clear();
        ASSERT_FALSE(readDescriptionFileBytes(bytes.left(n), &error)) << n;
        ASSERT_FALSE(error.isEmpty()) << n;
    }
    QByteArray negative = bytes;
    // Bytes 0 to 3 are the file's version and bytes 4 to 7 the record's. Four FF bytes turn the
    // latter into -1.
    negative[4] = '\xFF';
    negative[5] = '\xFF';
    negative[6] = '\xFF';
    negative[7] = '\xFF';
    EXPECT_FALSE(readDescriptionFileBytes(negative, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("version")));
    // oldRecord writes only the record, so the file's version, 260 with its low byte first, is put
    // in front. The refusal then comes from the count of 11 buses.
    EXPECT_FALSE(readDescriptionFileBytes(oldRecord(260, 1, 11).prepend(QByteArray("\x04\x01\x00\x00", 4)), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fieldbus")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("analog.gtd"));
    ASSERT_TRUE(writeDescriptionFile(path, *d, BusLayout::All, &error));
    auto back = readDescriptionFile(path, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->abbreviation, QStringLiteral("QT3102"));
    EXPECT_FALSE(readDescriptionFile(dir.filePath(QStringLiteral("none.gtd")), &error));
}

TEST(DescriptionRecords, CatalogueArchiveHoldsEveryDescription)
{
    TermDescriptions catalogue;
    catalogue.add(analogDescription());
    auto second = analogDescription();
    second->typeWord = 3104;
    catalogue.add(std::move(second));
    // The archive is its version and the number of descriptions, then the records back to back
    // without separators. Each read must therefore stop exactly where the next record starts, or
    // the second type word would come out wrong.
    const QByteArray bytes = catalogueArchive(catalogue);
    Archive in(bytes, nullptr);
    EXPECT_EQ(in.readI32(), 260);
    ASSERT_EQ(in.readI32(), 2);
    for (uint32_t word : {3102u, 3104u}) {
        TermDesc d;
        serializeTermDesc(d, in);
        EXPECT_EQ(d.typeWord, word);
    }
    EXPECT_EQ(in.remaining(), 0);
}

} // namespace
