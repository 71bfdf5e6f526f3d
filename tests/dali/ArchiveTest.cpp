// The archive: the file written and read back, and the grids moved to and from the line.
#include <algorithm>
#include <iterator>
#include <QFile>
#include <QTemporaryDir>

#include "DaliFixture.h"
#include "platform/devcom/DeviceObjForwarder.h"
#include "views/dali/main/Archive.h"
#include "support/EncodedText.h"
#include "support/Growth.h"
#include "platform/xml/Xml.h"

namespace tvk::test {

using namespace tvk::dali;

TEST(DaliArchive, AFileReadsBackAsItsGridsWere)
{
    ArchiveGrids grids;
    grids.clear();
    grids.scenes[0][0] = QStringLiteral("254");
    grids.scenes[0][5] = QStringLiteral("0");
    grids.scenes[7][15] = QStringLiteral("?");
    grids.scenes[9][2] = QStringLiteral("255");
    grids.groups[0][3] = QStringLiteral("1");
    grids.groups[63][15] = QStringLiteral("1");
    grids.groups[9][1] = QStringLiteral("?");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.xml"));
    QString error;
    ASSERT_TRUE(saveArchive(path, grids, QStringLiteral("1.2.40"), &error)) << error.toStdString();

    const QString text = archiveXml(grids, QStringLiteral("1.2.40"));
    EXPECT_TRUE(text.contains(QStringLiteral("<physicaltree generator=\"Halvren Tarvik\" version=\"1.2.40\" revision=\"\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ballast address=\"0\">")));
    EXPECT_FALSE(text.contains(QStringLiteral("address=\"9\""))) << "a ballast with nothing to keep is left out";
    EXPECT_LT(text.indexOf(QStringLiteral("<scene id=\"5\"")), text.indexOf(QStringLiteral("<group id=\"3\"")));

    ArchiveGrids back;
    back.clear();
    back.scenes[20][1] = QStringLiteral("77");   // every row is cleared by the load
    ASSERT_TRUE(loadArchive(path, back, &error)) << error.toStdString();
    for (int a = 0; a < 64; ++a)
        for (int n = 0; n < 16; ++n) {
            const QString scene = grids.scenes[a][n];
            const bool kept = scene == QLatin1String("0") || scene == QLatin1String("254");
            EXPECT_EQ(back.scenes[a][n], kept ? scene : QString()) << a << "/" << n;
            EXPECT_EQ(back.groups[a][n], grids.groups[a][n] == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        }
}

TEST(DaliArchive, TheFileDeclaresItsEncoding)
{
    ArchiveGrids grids;
    grids.clear();
    grids.scenes[3][0] = QStringLiteral("12");
    const QString text = archiveXml(grids, QStringLiteral("2.0.0"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << text.left(60).toStdString();
}

// An archive is read in the encoding it declares or its byte order mark names.
TEST(DaliArchive, AFileIsReadInTheEncodingItDeclares)
{
    const QString body = QStringLiteral("<physicaltree generator=\"Halvren Tarvik\" version=\"1.2.40\" revision=\"Gr\u00f6\u00dfe\">"
                                        "<hub><devices><device name=\"Kastel NW9550\"><loops><loop><ballasts>"
                                        "<ballast address=\"2\"><scene id=\"4\" lightlevel=\"99\"/><group id=\"7\"/></ballast>"
                                        "</ballasts></loop></loops></device></devices></hub></physicaltree>");
    const QByteArray utf16 = tvk::test::utf16WithMark(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body.toLatin1()},
        {"UTF-16 with its mark", utf16},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        ArchiveGrids grids;
        grids.clear();
        QString error;
        ASSERT_TRUE(loadArchive(path, grids, &error)) << error.toStdString();
        EXPECT_EQ(grids.scenes[2][4], QStringLiteral("99"));
        EXPECT_EQ(grids.groups[2][7], QStringLiteral("1"));
    }
}

// A number in a cell that the file or the line cannot take (a scene level beyond a byte, a group
// beyond a 16-bit number in the file or a byte on the line), or a text that is no whole number, is a fault
// of the grids: nothing is saved or sent. The "?" of an upload and an emptied cell are no fault.
TEST(DaliArchive, ANumberACellCannotTakeIsAFaultAndNamesTheCell)
{
    enum Said { Range, NoNumber, NotWhole, NotWholeBeyond };
    struct Case {
        const char* what;
        bool group;
        const char* text;
        bool savable;
        bool downloadable;
        int min, max;   // the range the fault names (a group cell on Save: a file's word)
        Said said = Range;
    };
    const Case cases[] = {
        {"a scene level of 256", false, "256", false, false, 0, 255},
        {"a negative scene level", false, "-1", false, false, 0, 255},
        {"255.4 as typed, before it is rounded", false, "255.4", false, false, 0, 255, NotWholeBeyond},
        {"a level with a fraction inside", false, "254.6", false, false, 0, 255, NotWhole},
        {"a group with a fraction", true, "1.5", false, false, -32768, 32767, NotWhole},
        {"255: not in the scene", false, "255", true, true, 0, 0},
        {"a group of 300: a member in the file, no byte on the line", true, "300", true, false, 0, 255},
        {"a group of -1", true, "-1", true, false, 0, 255},
        {"a group of 70000", true, "70000", false, false, -32768, 32767},
        {"no number", false, "abc", false, false, 0, 255, NoNumber},
        {"no number in a group cell", true, "x1", false, false, -32768, 32767, NoNumber},
        {"a sign alone", false, "-", false, false, 0, 255, NoNumber},
        {"no answer", true, "?", true, true, 0, 0},
        {"no answer to a scene query", false, "?", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveGrids grids;
        grids.clear();
        (c.group ? grids.groups : grids.scenes)[9][4] = QString::fromLatin1(c.text);
        for (const ArchiveUse use : {ArchiveUse::Save, ArchiveUse::Download}) {
            const std::optional<ArchiveCellFault> fault = archiveCellFault(grids, use);
            const bool takes = use == ArchiveUse::Save ? c.savable : c.downloadable;
            ASSERT_EQ(!fault, takes);
            if (!fault)
                continue;
            EXPECT_EQ(fault->address, 9);
            EXPECT_EQ(fault->index, 4);
            EXPECT_EQ(fault->group, c.group);
            const int max = use == ArchiveUse::Save || !c.group ? c.max : 255;
            const int min = use == ArchiveUse::Save || !c.group ? c.min : 0;
            const QString words[] = {QStringLiteral("is not between %1 and %2"),
                                     QStringLiteral("is not a number; enter a number between %1 and %2"),
                                     QStringLiteral("is not a whole number; enter a whole number between %1 and %2"),
                                     QStringLiteral("is not a whole number and not between %1 and %2")};
            const QString reason = words[c.said].arg(min).arg(max);
            EXPECT_EQ(fault->noNumber, c.said == NoNumber);
            EXPECT_EQ(fault->notWhole, c.said == NotWhole || c.said == NotWholeBeyond);
            EXPECT_EQ(fault->text(false), QStringLiteral("%1 %2 of address 9: \"%3\" %4")
                                             .arg(c.group ? QStringLiteral("Group") : QStringLiteral("Scene"))
                                             .arg(4)
                                             .arg(QLatin1String(c.text), reason));
        }
    }
    ArchiveGrids grids;
    grids.clear();
    grids.scenes[2][7] = QStringLiteral("256");
    EXPECT_EQ(archiveCellFault(grids, ArchiveUse::Save)->text(true),
              QStringLiteral("Szene 7 von Adresse 2: \"256\" liegt nicht zwischen 0 und 255"));

    // Save writes no file for a faulty grid, and leaves a file there as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.xml"));
    QString error;
    EXPECT_FALSE(saveArchive(path, grids, QStringLiteral("1.2.40"), &error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(error.contains(QStringLiteral("\"256\""))) << error.toStdString();
    {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("kept");
    }
    EXPECT_FALSE(saveArchive(path, grids, QStringLiteral("1.2.40"), &error));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("kept"));
}

TEST(DaliArchive, ABrokenFileOrAnotherDeviceLeavesTheGrids)
{
    ArchiveGrids grids;
    grids.clear();
    grids.scenes[1][1] = QStringLiteral("12");
    QString error;
    EXPECT_FALSE(parseArchive(QStringLiteral("<physicaltree><hub>"), grids, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(parseArchive(QStringLiteral("<physicaltree><hub><devices><device name=\"x\"/></devices></hub></physicaltree>"), grids, &error));
    EXPECT_EQ(grids.scenes[1][1], QStringLiteral("12"));
}

// An archive is read in one pass over its ballasts: each address searched every ballast (64 passes
// over a 40 MB file, 10.5 s). The first ballast of an address counts, written as the plain number.
TEST(DaliArchive, AnArchiveIsReadInOnePassOverItsBallasts)
{
    const auto archiveOf = [](int ballasts) {
        QString body;
        for (int i = 0; i < ballasts; ++i)
            body += QStringLiteral("<ballast address=\"%1\"><scene id=\"1\" lightlevel=\"%2\"/><group id=\"2\"/></ballast>")
                        .arg(i % 70)
                        .arg(i % 200);
        return QStringLiteral("<physicaltree><hub><devices><device name=\"Kastel NW9550\"><loops><loop><ballasts>"
                              "<ballast address=\"07\"><scene id=\"3\" lightlevel=\"9\"/></ballast>%1"
                              "</ballasts></loop></loops></device></devices></hub></physicaltree>")
            .arg(body);
    };
    const QString text = archiveOf(120000);
    double loadMs = 0;
    double readMs = 0;
    double peakMiB = 0;
    ArchiveGrids grids;
    grids.clear();
    auto make = [](int) { return 0; };
    auto load = [&](int) {
        xml::Document doc;
        ASSERT_TRUE(doc.loadXML(text));
    };
    auto read = [&](int) {
        QString error;
        ASSERT_TRUE(parseArchive(text, grids, &error)) << error.toStdString();
    };
    // The best of up to three rounds each: a machine loaded by other work takes from a run now and then.
    loadMs = readMs = 1e300;
    for (int round = 0; round < 3 && (round == 0 || readMs >= 2 * loadMs + 50); ++round) {
        double ms = 0;
        tvk::test::timeAndPeak(make, load, 0, ms, peakMiB);
        loadMs = std::min(loadMs, ms);
        tvk::test::timeAndPeak(make, read, 0, ms, peakMiB);
        readMs = std::min(readMs, ms);
    }
    EXPECT_LT(readMs, 2 * loadMs + 50) << "the document loads in " << loadMs << " ms, the archive in " << readMs;
    EXPECT_EQ(grids.scenes[5][1], QStringLiteral("5"));
    EXPECT_EQ(grids.scenes[63][1], QStringLiteral("63"));
    EXPECT_EQ(grids.groups[63][2], QStringLiteral("1"));
    EXPECT_EQ(grids.scenes[7][3], QString()) << "\"07\" is no address";
    EXPECT_EQ(grids.scenes[7][1], QStringLiteral("7"));
}

class DaliArchiveLine : public DaliLinkTest {};

TEST_F(DaliArchiveLine, UploadReadsTheLineAndDownloadWritesTheDevicesThatAnswer)
{
    open(QStringLiteral("2:1;5:2"));
    line().byShortAddress(2)->scenes[4] = 80;
    line().byShortAddress(2)->groups = 0x8001;
    ArchiveGrids grids;
    uploadArchive(m_link, grids, {});
    EXPECT_EQ(grids.scenes[2][4], QStringLiteral("80"));
    EXPECT_EQ(grids.scenes[2][5], QString());
    EXPECT_EQ(grids.groups[2][0], QStringLiteral("1"));
    EXPECT_EQ(grids.groups[2][15], QStringLiteral("1"));
    EXPECT_EQ(grids.groups[2][1], QStringLiteral("0"));
    EXPECT_EQ(grids.scenes[3][0], QStringLiteral("?"));

    // The picture of device 2 goes to device 5.
    grids.scenes[5] = grids.scenes[2];
    grids.groups[5] = grids.groups[2];
    EXPECT_TRUE(downloadArchive(m_link, grids, {}, nullptr));
    EXPECT_EQ(line().byShortAddress(5)->scenes[4], 80);
    EXPECT_EQ(line().byShortAddress(5)->scenes[5], 255);
    EXPECT_EQ(line().byShortAddress(5)->groups, 0x8001);
}

// An address is read until its first unanswered scene query: a line with few devices costs one
// query an empty address, and no row mixes levels with "?".
TEST_F(DaliArchiveLine, UploadLeavesAnAddressAtItsFirstUnansweredScene)
{
    struct Case {
        const char* name;
        const char* ballasts;
        int flaky;      // short address of a ballast that loses every third answer, or -1
        size_t frames;
    };
    const Case cases[] = {
        {"no device has an address", "-:1;-:2", -1, 64},
        {"devices at 0 and 5", "0:1;5:2", -1, 2 * 18 + 62},
        {"and one at 9 that answers now and then", "0:1;5:2;9:3", 9, 2 * 18 + 3 + 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QString::fromLatin1(c.ballasts));
        if (c.flaky >= 0)
            line().byShortAddress(c.flaky)->dropEvery = 3;   // answers scenes 0 and 1, not 2
        if (sim::SimBallast* first = line().byShortAddress(0))
            first->scenes[3] = 40;
        ArchiveGrids grids;
        grids.clear();
        std::vector<int> progress;
        uploadArchive(m_link, grids, [&](int done) { progress.push_back(done); return true; });
        EXPECT_EQ(line().frames.size(), c.frames);
        for (int a = 0; a < 64; ++a) {
            const bool present = line().byShortAddress(a) && a != c.flaky;
            for (int n = 0; n < 16; ++n) {
                if (present)
                    EXPECT_NE(grids.scenes[a][n], QStringLiteral("?")) << a << "/" << n;
                else
                    ASSERT_EQ(grids.scenes[a][n] + grids.groups[a][n], QStringLiteral("??")) << a << "/" << n;
            }
        }
        if (line().byShortAddress(0)) {
            EXPECT_EQ(grids.scenes[0][3], QStringLiteral("40"));
            EXPECT_EQ(grids.groups[0][0], QStringLiteral("0"));
        }
        // One step a query; an address left early jumps to its next.
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.front(), 1);
        EXPECT_EQ(progress.back(), 63 * 16 + 1) << "63 is empty";
        EXPECT_LE(m_sleptMs, static_cast<int>(c.frames) * (50 + 2 * 20 + 2 * 20)) << "no wait beyond the queries sent";
        m_sleptMs = 0;
    }
}

namespace {

// Passes calls to the simulated station but refuses the data-out word of a DTR with one level
// (the byte placement: the data byte in the high half of the first register, 0xA3 in the low half
// of the second).
class DtrRefusal : public devcom::DeviceObjForwarder {
public:
    DtrRefusal(std::shared_ptr<IHvDeviceObj> inner, uint8_t level)
        : DeviceObjForwarder(inner.get()), m_inner(std::move(inner)), m_level(level) {}
    int32_t VbRegSyncWriteReq(int32_t position, int32_t table, int32_t first, int32_t count, const int32_t* cells) override
    {
        if (count == 2 && (cells[1] & 0xFF) == 0xA3 && ((cells[0] >> 8) & 0xFF) == m_level)
            return ComErrRegResponse;
        return DeviceObjForwarder::VbRegSyncWriteReq(position, table, first, count, cells);
    }

private:
    std::shared_ptr<IHvDeviceObj> m_inner;
    uint8_t m_level;
};

} // namespace

// What each cell text makes of a device's scene and group on a download.
TEST_F(DaliArchiveLine, DownloadWritesWhatTheCellsSayAndLeavesTheRest)
{
    open(QStringLiteral("2:1"));
    m_link.device = std::make_shared<DtrRefusal>(m_sim, 77);
    sim::SimBallast& ballast = *line().byShortAddress(2);
    std::fill(std::begin(ballast.scenes), std::end(ballast.scenes), uint8_t{100});
    ballast.groups = 0x00F0;
    struct Case {
        const char* cell;
        int before;     // group membership before (scenes are all at 100)
        int scene;      // the level after
        int member;     // the membership after
    };
    const Case cases[] = {
        {"0", 1, 0, 0},         // level 0; not a member
        {"", 1, 255, 1},        // not in the scene; an unread group cell is left
        {"?", 1, 100, 1},       // no answer at the upload: left
        {"1", 0, 1, 1},
        {"2", 0, 2, 1},         // any number but 0 makes a member
    };
    ArchiveGrids grids;
    grids.clear();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        grids.scenes[2][i] = QString::fromLatin1(cases[i].cell);
        grids.groups[2][i] = QString::fromLatin1(cases[i].cell);
        ballast.groups = static_cast<uint16_t>((ballast.groups & ~(1u << i)) | (cases[i].before ? 1u << i : 0u));
    }
    std::vector<int> progress;
    QString error;
    EXPECT_TRUE(downloadArchive(m_link, grids, [&](int step) { progress.push_back(step); return true; }, &error));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(ballast.scenes[i], cases[i].scene) << "scene cell \"" << cases[i].cell << '"';
        EXPECT_EQ((ballast.groups >> i) & 1, cases[i].member) << "group cell \"" << cases[i].cell << '"';
    }
    // Address n × 32, then its scenes and groups; absent addresses only their first step.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 2 * 32 + 16 + 15), 1);
    EXPECT_EQ(progress.back(), 63 * 32);

    // The station refuses the DTR of 77: nothing is stored as that scene, and the download stops
    // there, saying why, instead of writing on around it (the groups are not reached).
    grids.scenes[2][6] = QStringLiteral("77");
    ballast.groups = static_cast<uint16_t>(ballast.groups | 1u);   // cell "0" would take it out
    ballast.scenes[6] = 100;
    int16_t stoppedBy = kOk;
    bool afterSend = true;
    EXPECT_TRUE(downloadArchive(m_link, grids, {}, &error, &stoppedBy, &afterSend));
    EXPECT_EQ(stoppedBy, kDeviceError);
    EXPECT_FALSE(afterSend) << "the refused DTR was not handed over";
    EXPECT_EQ(ballast.scenes[6], 100);
    EXPECT_EQ(ballast.groups & 1u, 1u);
    grids.scenes[2][6] = QString();

    // A cell that holds no byte, or no number, ends the download before anything is sent.
    for (const bool group : {false, true}) {
        for (const char* cell : {"300", "abc"}) {
            SCOPED_TRACE(std::string(group ? "group " : "scene ") + cell);
            (group ? grids.groups : grids.scenes)[40][3] = QString::fromLatin1(cell);
            line().frames.clear();
            progress.clear();
            EXPECT_FALSE(downloadArchive(m_link, grids, [&](int step) { progress.push_back(step); return true; }, &error));
            EXPECT_TRUE(line().frames.empty());
            EXPECT_TRUE(progress.empty());
            EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(cell)))) << error.toStdString();
            (group ? grids.groups : grids.scenes)[40][3] = QString();
        }
    }
}

// A download whose register accesses lose their answers one at a time stops at the loss and says
// whether its last command may have gone out: whenever the device's scene changed, it says so.
TEST_F(DaliArchiveLine, ADownloadStoppedSaysWhetherItsLastCommandMayHaveGoneOut)
{
    int mayHave = 0;
    int notSent = 0;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        open(QStringLiteral("2:1"));
        sim::SimBallast& ballast = *line().byShortAddress(2);
        ballast.scenes[0] = 100;
        ArchiveGrids grids;
        grids.scenes[2].fill(QStringLiteral("?"));   // left alone: the one command is scene 0's
        grids.scenes[2][0] = QStringLiteral("40");
        sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
        f.after = n;
        f.answerLost = true;
        m_sim->addFailure(f);
        int16_t stoppedBy = kOk;
        bool afterSend = false;
        QString error;
        // Ended after device 2: any stop is one of its commands or a query before them.
        EXPECT_TRUE(downloadArchive(m_link, grids, [](int step) { return step < 3 * 32; }, &error, &stoppedBy, &afterSend));
        m_sim->clearFailures();
        if (stoppedBy == kOk)
            continue;
        if (ballast.scenes[0] != 100)
            EXPECT_TRUE(afterSend) << "the scene was stored";
        (afterSend ? mayHave : notSent) += 1;
    }
    EXPECT_GT(mayHave, 0);
    EXPECT_GT(notSent, 0);
}

} // namespace tvk::test
