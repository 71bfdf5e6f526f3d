// Reading a file that outside input names: only a regular file, only up to the reader's bound,
// and a refusal that names the file.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/files/BoundedRead.h"

using namespace tvk;

// Nine paths go through both the reading call and the check that does not read, each with a bound
// of 100. The two must agree on every path, so a file the check accepts is one the reader will
// deliver.
TEST(BoundedRead, OnlyARegularFileWithinTheBoundIsRead)
{
    QTemporaryDir dir;
    // Returning destroys the local QFile, which closes and flushes it, so the bytes are on disk
    // before a case looks at the size.
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // 100 and 101 bytes sit on either side of the bound: a file of exactly 100 is still read, one
    // byte more is refused.
    const QString atBound = file("at-bound.txt", QByteArray(100, 'a'));
    const QString pastBound = file("past-bound.txt", QByteArray(101, 'b'));
    const QString empty = file("empty.txt", {});
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever. The
    // type has to be known before such an open, or the test hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("to-zero"));
    // /dev/zero never ends yet reports a size of 0, so a size check alone would let it through.
    // The link shows that the target's type decides while the refusal names the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));

    struct Case {
        QString path;
        // Only a piece of the message, since the temporary folder in front of the name differs on
        // each run.
        const char* why;   // null: read
        int size;
    };
    const Case cases[] = {
        {atBound, nullptr, 100},
        {empty, nullptr, 0},
        {pastBound, "past-bound.txt\" is larger than 100 bytes", 0},
        {QStringLiteral("/dev/zero"), "\"/dev/zero\" is not a regular file", 0},
        {link, "to-zero\" is not a regular file", 0},
        {pipe, "pipe\" is not a regular file", 0},
        {dir.path(), "is a folder, not a file", 0},
        {dir.filePath(QStringLiteral("missing")), "missing\" does not exist", 0},
        {QString(), "No file is named", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Six bytes to start with: a refusal, or an empty file, must leave 0, so a buffer left
        // untouched shows up as 6.
        QByteArray bytes("before");
        QString why;
        EXPECT_EQ(files::readBoundedFile(c.path, 100, bytes, &why), c.why == nullptr);
        EXPECT_EQ(files::isBoundedFile(c.path, 100), c.why == nullptr);
        EXPECT_EQ(bytes.size(), c.size);
        if (c.why)
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
    EXPECT_EQ(files::boundText(64 * files::kMiB), QStringLiteral("64 MB"));
    EXPECT_EQ(files::boundText(512 * 1024), QStringLiteral("512 KB"));
}

// On a German interface every refusal is German, the system's text as well: a reason that reaches a
// German sentence read "... kann nicht gezeigt werden: It is larger than 100 bytes".
TEST(BoundedRead, ARefusalIsInTheLanguageAsked)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(QByteArray(101, 'p'));
    // Without the close, the 101 bytes could still sit in QFile's buffer and the file would look
    // small enough to read.
    plain.close();
    struct Case {
        QString path;
        const char* why;      // the German refusal naming the file, after its name
        const char* reason;   // the same without the name
    };
    // The path below plain.txt uses a regular file as a folder, which is told apart from a name
    // that is merely missing. With an empty path there is no name to leave out, so both texts are
    // the same.
    const Case cases[] = {
        {plain.fileName(), "\" ist größer als 100 Byte", "Sie ist größer als 100 Byte"},
        {dir.path(), "\" ist ein Ordner, keine Datei", "Sie ist ein Ordner, keine Datei"},
        {QStringLiteral("/dev/null"), "\" ist keine gewöhnliche Datei (ein Gerät oder eine Pipe)",
         "Sie ist keine gewöhnliche Datei (ein Gerät oder eine Pipe)"},
        {dir.filePath(QStringLiteral("missing")), "\" existiert nicht", "Sie existiert nicht"},
        {plain.fileName() + QStringLiteral("/under"), "\" kann nicht gelesen werden: Ein Teil des Pfades ist kein Ordner",
         "Ein Teil des Pfades ist kein Ordner"},
        {QString(), "Es ist keine Datei angegeben", "Es ist keine Datei angegeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes;
        QString why;
        QString reason;
        EXPECT_FALSE(files::readBoundedFile(c.path, 100, bytes, &why, &reason, 7));
        EXPECT_TRUE(why.endsWith(QString::fromUtf8(c.why))) << why.toStdString();
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        QString checked;
        EXPECT_FALSE(files::isBoundedFile(c.path, 100, &checked, 7));
        // The check gives the same full sentence as the read, so a caller may show either.
        EXPECT_EQ(checked, why);
    }
    EXPECT_EQ(files::boundText(100, 7), QStringLiteral("100 Byte"));
    EXPECT_EQ(files::boundText(8 * files::kMiB, 7), QStringLiteral("8 MB"));
}
