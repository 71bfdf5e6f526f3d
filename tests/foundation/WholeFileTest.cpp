// Replacing a file whole or not at all: what a finished write leaves, and what every way of failing
// leaves (the old file byte for byte, nothing beside it, the system's text).
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/files/WholeFile.h"
#include "platform/xml/Xml.h"
#include "support/Growth.h"
#include "support/FullDisk.h"

using namespace tvk;
using tvk::files::Durability;

namespace {

QByteArray wholeContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kNewContent = QByteArray(4096, 'n') + "end\n";

TEST(WholeFile, ANewContentReplacesTheOldOneWhole)
{
    for (const Durability durability : {Durability::Durable, Durability::Cache}) {
        SCOPED_TRACE(durability == Durability::Durable ? "durable" : "cache");
        test::KeptFile kept(QStringLiteral("data.bin"));
        ASSERT_TRUE(QFile::setPermissions(kept.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QString why = QStringLiteral("unchanged");
        ASSERT_TRUE(files::writeWholeFile(kept.path(), kNewContent, &why, durability));
        EXPECT_EQ(why, QStringLiteral("unchanged")) << "no reason after success";
        EXPECT_EQ(wholeContent(kept.path()), kNewContent);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(kept.path()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
        EXPECT_EQ(QDir(kept.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});

        // A new file is readable as one written directly; an empty content is a content.
        const QString fresh = kept.folder() + QStringLiteral("/fresh.txt");
        ASSERT_TRUE(files::writeWholeFile(fresh, QByteArray(), nullptr, durability));
        EXPECT_TRUE(QFileInfo(fresh).isFile());
        EXPECT_EQ(QFileInfo(fresh).size(), 0);
        EXPECT_TRUE(QFile::permissions(fresh) & QFileDevice::ReadOwner);
    }
}

TEST(WholeFile, AFileWrittenInPiecesIsReplacedOnlyWhenCommitted)
{
    test::KeptFile kept(QStringLiteral("pieces.txt"));
    {
        files::WholeFile file(kept.path());
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(file.write("first "));
        EXPECT_TRUE(file.write("second"));
        EXPECT_EQ(wholeContent(kept.path()), kept.old()) << "nothing shows before the commit";
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(wholeContent(kept.path()), QByteArray("first second"));

    // Dropped, whether cancelled or left without a commit.
    for (const bool cancel : {true, false}) {
        test::KeptFile other(QStringLiteral("dropped.txt"));
        {
            files::WholeFile file(other.path());
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(file.write(kNewContent));
            if (cancel)
                file.cancel();
        }
        EXPECT_EQ(other.changes(), QString()) << (cancel ? "cancelled" : "not committed");
    }
}

// A temporary copy left beside a file by a write that never ended (the program was killed) is
// removed at the next write of that file: one whose process is gone, and one of the form without a
// process left more than an hour ago. A copy of a process that lives, of another file or of another
// form stays.
TEST(WholeFile, TheNextWriteRemovesTheTemporaryCopiesAKilledWriteLeft)
{
    test::KeptFile kept(QStringLiteral("Mapping.xml"));
    const QDir folder(kept.folder());
    const auto put = [&](const QString& name, qint64 secondsAgo = 0) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
        f.close();
        if (secondsAgo > 0)
            ASSERT_TRUE(f.open(QIODevice::ReadWrite)
                        && f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    put(QStringLiteral(".Mapping.xml.999999999.0123abcd"));    // its process is gone
    put(QStringLiteral(".Mapping.xml.89abcdef"), 2 * 3600);      // the older form, long ago
    put(QStringLiteral(".Mapping.xml.fedcba98"), 60);            // the older form, a minute ago
    put(QStringLiteral(".Mapping.xml.1.0123abcd"));              // a process that lives
    put(QStringLiteral(".Other.xml.999999999.0123abcd"));        // another file's, its process gone
    put(QStringLiteral(".Mapping.xml.notes"));                   // not a copy of this program
    ASSERT_TRUE(files::writeWholeFile(kept.path(), kNewContent));
    EXPECT_EQ(wholeContent(kept.path()), kNewContent);
    QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral(".Mapping.xml.1.0123abcd"), QStringLiteral(".Mapping.xml.fedcba98"),
                           QStringLiteral(".Mapping.xml.notes"), QStringLiteral("Mapping.xml")}));
}

// Many files written into a folder of many: each write listed the whole folder to clear stale
// temporary files (a scan's description cache, a folder of exported files), so writing n files cost
// n times the folder. A write now costs the same however large the folder, through each writer.
TEST(WholeFile, WritingManyFilesIntoAFolderGrowsWithTheirNumber)
{
    struct Writer {
        const char* what;
        std::function<bool(const QString&)> write;
    };
    const Writer writers[] = {
        {"a whole file", [](const QString& path) { return files::writeWholeFile(path, "content\n", nullptr, Durability::Cache); }},
        {"an XML document (the description cache)",
         [](const QString& path) {
             xml::Document doc;
             doc.createRoot(QStringLiteral("Device")).setAttribute(QStringLiteral("Name"), QStringLiteral("750-430"));
             return doc.save(path, xml::Document::SaveMode::Cache);
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        std::vector<std::unique_ptr<QTemporaryDir>> folders;
        // A folder already holding n files of earlier runs, into which n files are written.
        const auto make = [&](int n) {
            folders.push_back(std::make_unique<QTemporaryDir>());
            const QDir folder(folders.back()->path());
            for (int i = 0; i < n; ++i) {
                QFile old(folder.filePath(QStringLiteral("old%1.xml").arg(i)));
                EXPECT_TRUE(old.open(QIODevice::WriteOnly));
            }
            QStringList paths;
            for (int i = 0; i < n; ++i)
                paths << folder.filePath(QStringLiteral("new%1.xml").arg(i));
            return paths;
        };
        int failed = 0;
        const test::Growth g = test::measureGrowth(600, make, [&](const QStringList& paths) {
            for (const QString& path : paths)
                failed += writer.write(path) ? 0 : 1;
        });
        EXPECT_EQ(failed, 0);
        test::expectLinear(g);
    }
}

// A folder written into again and again is still cleared: a temporary file left after the first
// write by a process that is gone by now is removed within the writes that follow.
TEST(WholeFile, AFolderOfManyFilesIsStillClearedWhileItIsWritten)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (int i = 0; i < 2000; ++i) {
        QFile old(folder.filePath(QStringLiteral("old%1.xml").arg(i)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(files::writeWholeFile(folder.filePath(QStringLiteral("first.xml")), "first", nullptr, Durability::Cache));
    const QString stale = folder.filePath(QStringLiteral(".old7.xml.999999999.0123abcd"));
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int writes = 0;
    while (QFileInfo::exists(stale) && writes < 2000) {
        ASSERT_TRUE(files::writeWholeFile(folder.filePath(QStringLiteral("new%1.xml").arg(writes)), "next", nullptr,
                                          Durability::Cache));
        ++writes;
    }
    EXPECT_FALSE(QFileInfo::exists(stale)) << "still there after " << writes << " writes";
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2000 + 1 + writes);
}

TEST(WholeFile, ALinkStaysALinkAndTheFileItPointsAtIsReplaced)
{
    test::KeptFile kept(QStringLiteral("target.txt"));
    const QString link = kept.folder() + QStringLiteral("/link.txt");
    ASSERT_TRUE(QFile::link(kept.path(), link));
    ASSERT_TRUE(files::writeWholeFile(link, kNewContent));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(wholeContent(kept.path()), kNewContent);
}

// Every way a replacement can fail keeps the old file as it was, leaves nothing beside it and says
// why in the system's words.
TEST(WholeFile, EveryFailureKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        const char* what;
        QString name;          // the file written, in the kept file's folder
        rlim_t limit;          // the room on the disk (0: no limit)
        bool inPieces;         // streamed in pieces instead of written at once
        const char* reason;    // part of the system's text
    };
    const Case cases[] = {
        {"a disk full at once", QStringLiteral("data.bin"), 8, false, "File too large"},
        {"a disk full after some pieces", QStringLiteral("data.bin"), 1500, true, "File too large"},
        {"a folder that does not exist", QStringLiteral("no such folder/data.bin"), 0, false, "No such file or directory"},
        {"a folder where the file should be", QStringLiteral("sub"), 0, false, "Is a directory"},
    };
    for (const Durability durability : {Durability::Durable, Durability::Cache}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (durability == Durability::Durable ? ", durable" : ", cache"));
            test::KeptFile kept(QStringLiteral("data.bin"));
            QDir(kept.folder()).mkdir(QStringLiteral("sub"));
            const QString path = kept.folder() + QLatin1Char('/') + c.name;
            bool written = true;
            QString why;
            {
                std::optional<test::ScopedFileSizeLimit> full;
                if (c.limit) {
                    full.emplace(c.limit);
                    ASSERT_TRUE(full->active());
                }
                if (c.inPieces) {
                    files::WholeFile file(path, durability);
                    bool all = file.open();
                    for (int i = 0; i < 8; ++i)
                        all = file.write(QByteArray(512, 'p')) && all;
                    EXPECT_FALSE(all) << "a write past the room fails";
                    EXPECT_FALSE(file.write("x")) << "and so does every later one";
                    written = file.commit();
                    why = file.errorString();
                } else {
                    written = files::writeWholeFile(path, kNewContent, &why, durability);
                }
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
            EXPECT_EQ(wholeContent(kept.path()), kept.old());
            EXPECT_EQ(QDir(kept.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
            EXPECT_TRUE(QFileInfo(kept.folder() + QStringLiteral("/sub")).isDir());
        }
    }
}

} // namespace
