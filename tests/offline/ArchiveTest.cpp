// The offline station's archive: its bytes, what a damaged archive gives, and where it is kept.
#include <gtest/gtest.h>
#include <QtEndian>

#include "OfflineFixture.h"
#include "platform/forms/MsgBox.h"
#include "services/offline/archive/StationArchive.h"
#include "services/offline/model/RegisterImage.h"
#include "support/Growth.h"

namespace {

using namespace tvk;
using namespace tvk::offline;

// Checks the binary form of an offline station and the registry value that keeps it. The archive
// tests write stations or assemble bytes by hand, read them back and compare status, reason and
// records; the store tests run the same format through load and save and collect the message
// boxes. An archive is three little-endian 32-bit numbers (format version, coupler type, terminal
// count) and then one record per terminal: 16-bit layout, 32-bit type word, length-prefixed order
// number and four 32-bit numbers. The offsets written out in the tests rest on this layout.
OfflineTerminal sample(const QString& abbreviation)
{
    OfflineTerminal t;
    t.layout = 0x0210;
    t.typeWord = (1u << 24) + 3102;
    t.abbreviation = abbreviation;
    t.channelCount = 2;
    t.sizeIn = 16;
    t.image = 35;
    return t;
}

QByteArray u32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Compares what the archive carries. sameRecord must leave the icon out, since a station read back
// has image -1 where the sample had 35. The ASSERT on the sizes ends only this helper, not the
// calling test, and keeps the loop from indexing past the shorter list.
void expectSameStation(const OfflineStation& a, const OfflineStation& b)
{
    EXPECT_EQ(a.couplerType, b.couplerType);
    ASSERT_EQ(a.terminals.size(), b.terminals.size());
    for (size_t i = 0; i < a.terminals.size(); ++i)
        EXPECT_TRUE(a.terminals[i].sameRecord(b.terminals[i])) << i;
}

TEST(StationArchive, AnEmptyStationIsTwelveBytes)
{
    OfflineStation station;
    station.couplerType = 1;
    EXPECT_EQ(writeStationArchive(station), u32(1) + u32(1) + u32(0));
}

TEST(StationArchive, RoundTripKeepsEveryRecordWithEachLengthForm)
{
    OfflineStation station;
    station.couplerType = 1;
    // The lengths 6 and 0 fit the single length byte, 300 needs 16 bits, and 70,000 is beyond the
    // 65,535 that 16 bits hold, so it needs a longer form still.
    station.terminals = {sample(QStringLiteral("QT3102")), sample(QString(300, QLatin1Char('A'))),
                         sample(QString(70000, QLatin1Char('B'))), sample(QString())};
    station.terminals[1].bitTerm = 1;
    // A negative size shows that the numbers are read back with their sign.
    station.terminals[2].sizeOut = -3;
    const QByteArray data = writeStationArchive(station);
    // 300 characters: 0xFF and a 16-bit length right after the first record.
    const qsizetype second = 12 + (2 + 4 + 1 + 6 + 16);
    EXPECT_EQ(static_cast<uint8_t>(data[second + 6]), 0xFF);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(data.constData() + second + 7), 300);
    const ArchiveReadResult read = readStationArchive(data);
    ASSERT_EQ(read.status, ArchiveReadResult::Ok) << read.reason.toStdString();
    expectSameStation(read.station, station);
    EXPECT_EQ(read.station.terminals[0].image, -1) << "icons are looked up again";
}

TEST(StationArchive, ReadsOrderNumbersOf16BitCharacters)
{
    QByteArray data = u32(1) + u32(0) + u32(1);
    data += QByteArray("\x10\x02", 2) + u32(3102);
    // FF FE FF announces 16-bit characters, and the next byte counts characters, not bytes: 2
    // covers the 4 bytes that follow. The explicit size keeps the zero bytes, at which a plain
    // literal would end.
    data += QByteArray("\xFF\xFE\xFF\x02", 4) + QByteArray("Q\0\xE4\0", 4);   // "Qä"
    data += u32(0) + u32(2) + u32(16) + u32(0);
    const ArchiveReadResult read = readStationArchive(data);
    ASSERT_EQ(read.status, ArchiveReadResult::Ok) << read.reason.toStdString();
    EXPECT_EQ(read.station.terminals[0].abbreviation, QStringLiteral("Q\u00E4"));
    EXPECT_EQ(read.station.terminals[0].layout, 0x0210);
}

TEST(StationArchive, DamagedArchivesAreRefusedWithAReason)
{
    OfflineStation station;
    station.terminals = {sample(QStringLiteral("QT3102")), sample(QStringLiteral("QT4132"))};
    const QByteArray good = writeStationArchive(station);
    QByteArray manyChannels = good;
    // Offset 29: 12 header bytes, 13 up to the end of the order number, then 4 to step over the
    // first of the record's four numbers and land on the channel count.
    qToLittleEndian<int32_t>(100000, manyChannels.data() + 12 + 2 + 4 + 1 + 6 + 4);
    QByteArray longText = good;
    // The length byte at offset 18 now claims 200 characters, while only 51 of the 70 bytes come
    // after it. 200 stays below 0xFF, so it still counts as a one-byte length.
    longText[12 + 6] = char(200);
    struct Case {
        const char* what;
        QByteArray data;
        ArchiveReadResult::Status status;
    };
    // Versions 0 and 2 get a status of their own, for version 0 even when the four version bytes
    // are all there is. The text marked twice has 6 zero bytes in front for layout and type word
    // and 16 behind for the four numbers, so that the marker is what gets tested.
    const Case cases[] = {
        {"empty", QByteArray(), ArchiveReadResult::Malformed},
        {"three bytes", QByteArray("\x01\x00\x00", 3), ArchiveReadResult::Malformed},
        {"newer version", u32(2) + u32(0) + u32(0), ArchiveReadResult::NewerFormat},
        {"older version", u32(0), ArchiveReadResult::OlderFormat},
        {"no terminal count", u32(1) + u32(0), ArchiveReadResult::Malformed},
        {"unknown coupler type", u32(1) + u32(2) + u32(0), ArchiveReadResult::Malformed},
        {"count larger than the data", u32(1) + u32(0) + u32(0xFFFFFFFF), ArchiveReadResult::Malformed},
        {"impossible channel count", manyChannels, ArchiveReadResult::Malformed},
        {"text longer than the data", longText, ArchiveReadResult::Malformed},
        {"text marker twice", u32(1) + u32(0) + u32(1) + QByteArray(6, '\0') + QByteArray("\xFF\xFE\xFF\xFF\xFE\xFF", 6)
                                  + QByteArray(16, '\0'),
         ArchiveReadResult::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveReadResult read = readStationArchive(c.data);
        EXPECT_EQ(read.status, c.status);
        // A malformed archive must come with a reason; for a newer or older version the status
        // says enough and the text stays empty.
        EXPECT_EQ(read.reason.isEmpty(), c.status != ArchiveReadResult::Malformed);
    }
    // Every cut of a good archive is refused, none read past the data.
    for (qsizetype size = 4; size < good.size(); ++size)
        EXPECT_EQ(readStationArchive(good.left(size)).status, ArchiveReadResult::Malformed) << size;
}

// 2,000 records of 255 channels each fit into 46 KB and made an image of 579 MB: a count beyond the
// positions of a station is refused, naming both numbers; a full station stays small.
TEST(StationArchive, MoreTerminalsThanAStationHoldsAreRefused)
{
    const auto archive = [](int terminals) {
        OfflineStation station;
        OfflineTerminal t = sample(QStringLiteral("QT3102"));
        t.channelCount = 255;
        station.terminals.assign(static_cast<size_t>(terminals), t);
        return writeStationArchive(station);
    };
    // All 2000 records are really present here, so the refusal comes from the limit and not from
    // missing data.
    const ArchiveReadResult tooMany = readStationArchive(archive(2000));
    EXPECT_EQ(tooMany.status, ArchiveReadResult::Malformed);
    EXPECT_EQ(tooMany.reason, QStringLiteral("2000 terminals: a station holds at most 255"));
    EXPECT_EQ(readStationArchive(archive(kMaxTerminals + 1)).status, ArchiveReadResult::Malformed);

    const QByteArray full = archive(kMaxTerminals);
    double ms = 0;
    double peakMiB = 0;
    std::size_t tables = 0;
    auto make = [&full](int) { return full; };
    // Reads the archive and expands it in one measured step. A failed ASSERT leaves only the
    // lambda, so it would show again afterwards as a table count of 0.
    auto read = [&tables](const QByteArray& data) {
        const ArchiveReadResult r = readStationArchive(data);
        ASSERT_EQ(r.status, ArchiveReadResult::Ok) << r.reason.toStdString();
        const RegisterImage image = buildRegisterImage(&r.station);
        tables = image.back().tables.size();
    };
    tvk::test::timeAndPeak(make, read, 0, ms, peakMiB);
    EXPECT_EQ(tables, 255u);
    // The station has 255 x 255 = 65,025 channels and must still expand within this bound.
    EXPECT_LT(peakMiB, 200);
}

// ---- Where the archive is kept ------------------------------------------------------------------

class ArchiveStoreTest : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with a catalogue
    // that did not load.
    void SetUp() override { ASSERT_TRUE(catalogue.loadFile(test::offlineCataloguePath())); }
    // Writes the value directly, past ArchiveStore::save, so that a test can store bytes of its
    // own choice.
    void putValue(const QByteArray& data) { reg.WriteRegBinary(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), data); }
    // Declared first, so it is constructed before the members below and destroyed after them.
    test::OfflineRegistry registry;
    RegAccess reg;
    TerminalCatalogue catalogue;
};

// The key exists but holds no value yet. That counts as normal: load returns the default station
// and shows no box.
TEST_F(ArchiveStoreTest, FirstUseGivesTheDefaultStationSilently)
{
    forms::ScopedMsgBoxAnswer boxes;
    const auto station = ArchiveStore::load(nullptr, QStringLiteral("HvOffline"), catalogue);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->couplerType, 0u);
    ASSERT_EQ(station->terminals.size(), 3u);
    EXPECT_EQ(station->terminals[1].abbreviation, QStringLiteral("QT2894"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ArchiveStoreTest, SavedStationLoadsBackWithItsIcons)
{
    OfflineStation station;
    // Coupler type 1 and a single terminal differ from the default station, so a silent fall back
    // to it would be noticed.
    station.couplerType = 1;
    station.terminals.push_back(catalogue.buildTerminal(catalogue.findTerminalByOrderNumber(QStringLiteral("QT5101")), 1));
    ArchiveStore::save(nullptr, QStringLiteral("HvOffline"), &station);
    forms::ScopedMsgBoxAnswer boxes;
    const auto back = ArchiveStore::load(nullptr, QStringLiteral("HvOffline"), catalogue);
    ASSERT_TRUE(back);
    expectSameStation(*back, station);
    // The archive holds no icon, so 37 has to come from the catalogue that load is given.
    EXPECT_EQ(back->terminals[0].image, 37);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ArchiveStoreTest, OtherVersionsAndDamageWarnAndGiveTheDefaultStation)
{
    struct Case {
        QByteArray value;
        const char* start;
    };
    // The count of 2000 has no records behind it and still gives the limit message, so the limit
    // is checked before the fit; 5 passes the limit and fails on the fit.
    const Case cases[] = {
        {u32(2), "loadBox:\nThe configuration has a newer save format,\n"},
        {u32(0), "loadBox:\nThe save format has changed,\n"},
        {u32(1) + u32(7) + u32(0), "loadBox:\nThe configuration is damaged (the coupler type 7 is unknown),\n"},
        {u32(1) + u32(0) + u32(5), "loadBox:\nThe configuration is damaged (5 terminals do not fit into the data),\n"},
        {u32(1) + u32(0) + u32(2000), "loadBox:\nThe configuration is damaged (2000 terminals: a station holds at most 255),\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        putValue(c.value);
        forms::ScopedMsgBoxAnswer boxes;
        const auto station = ArchiveStore::load(nullptr, QStringLiteral("HvOffline"), catalogue);
        ASSERT_TRUE(station);
        EXPECT_EQ(station->terminals.size(), 3u);
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_TRUE(boxes.messages()[0].text.startsWith(QString::fromUtf8(c.start))) << boxes.messages()[0].text.toStdString();
        EXPECT_TRUE(boxes.messages()[0].text.contains(QStringLiteral("A default configuration is used.")));
        EXPECT_EQ(boxes.messages()[0].icon, forms::MsgBox::Icon::Exclamation);
    }
}

// A value of the wrong registry type is a failed read, not a damaged archive: load reports it and
// returns nothing, where damaged bytes give the default station.
TEST_F(ArchiveStoreTest, AValueThatIsNoBinaryGivesNoStation)
{
    reg.WriteRegString(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), QStringLiteral("text"));
    forms::ScopedMsgBoxAnswer boxes;
    EXPECT_FALSE(ArchiveStore::load(nullptr, QStringLiteral("HvOffline"), catalogue));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("loadBox: QueryByteArrayValue\nHKEY_CURRENT_USER\\SOFTWARE\\Halvren\\"
                                               "Tarvik_V4\\Common\\LastOfflineConfiguration\nThe data is invalid."));
}

TEST_F(ArchiveStoreTest, TheKeyIsOpenedNeverCreated)
{
    reg.DeleteKey(HKEY_CURRENT_USER, ArchiveStore::key());
    forms::ScopedMsgBoxAnswer boxes;
    EXPECT_FALSE(ArchiveStore::load(nullptr, QStringLiteral("HvOffline"), catalogue));
    OfflineStation station;
    ArchiveStore::save(nullptr, QStringLiteral("HvOffline"), &station);
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("loadBox: RegOpenKeyEx\nHKEY_CURRENT_USER\\SOFTWARE")));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("OnDestroy: RegOpenKeyEx\nHKEY_CURRENT_USER\\SOFTWARE")));
    // Looked at after save, the call that writes and could have brought the key back.
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, ArchiveStore::key()));
}

} // namespace
