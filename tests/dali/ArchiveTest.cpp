// The archive: the file written and read back, and the grids moved to and from the line.
#include <QTemporaryDir>

#include "DaliFixture.h"
#include "views/dali/main/Archive.h"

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
    int last = -1;
    downloadArchive(m_link, grids, [&](int a) { last = a; return true; });
    EXPECT_EQ(last, 63);
    EXPECT_EQ(line().byShortAddress(5)->scenes[4], 80);
    EXPECT_EQ(line().byShortAddress(5)->scenes[5], 255);
    EXPECT_EQ(line().byShortAddress(5)->groups, 0x8001);
}

} // namespace tvk::test
