// The program's folders and the check of paths taken from outside input.
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/paths/AppPaths.h"

using namespace tvk;

namespace {

// Sets (or, with a null value, clears) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // Keeps only the pointer to the name, so the string must outlive the object; the string
    // literals passed in these tests do. Two objects for one variable nest correctly, since locals
    // are destroyed in reverse order and the outer one restores last.
    ScopedEnv(const char* name, const QString& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        // Null and empty differ here: QString() unsets the variable, while an empty but non-null
        // string sets it to an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Without a value the variable was not set before, so the destructor unsets it; a held empty
    // array means it was set but empty, and is put back that way.
    std::optional<QByteArray> m_old;
};

// Creates an empty file, or empties an existing one. A failed ASSERT returns from this helper
// only, so the calling test is marked failed but runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(PathsResolveInside, RefusesEveryWayOut)
{
    QTemporaryDir outside;
    QTemporaryDir dir;
    // Links in the temporary folder's own path are resolved up front, so the only links the first
    // cases meet are the ones made below.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("sub/inner")));
    touch(base + QStringLiteral("/file.xml"));
    ASSERT_TRUE(QFile::link(outside.path(), base + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/sub"), base + QStringLiteral("/in")));
    // The target is relative to the link's folder: from sub, ".." is base and "../.." is the
    // folder above it, so sub/up leaves base by one level.
    ASSERT_TRUE(QFile::link(QStringLiteral("../.."), base + QStringLiteral("/sub/up")));
    // The target would lie inside base but does not exist; the case below still expects a refusal.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/gone"), base + QStringLiteral("/dangling")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/x.xml"), base + QStringLiteral("/outfile.xml")));

    struct Case {
        const char* relative;
        // An empty string is not a refusal: it stands for base itself, as "." gives.
        const char* expected;   // below base; nullptr: refused
    };
    // Backslashes count as separators, and ".." is fine as long as the path stays below base:
    // "sub/../x.xml" gives /x.xml, while "sub/../../x" climbs one level too far. "a..b" and "..."
    // are ordinary names. Targets need not exist, and an accepted link keeps its spelling:
    // "in/x.xml" is not rewritten to sub/x.xml.
    const Case cases[] = {
        {"file.xml", "/file.xml"},
        {"sub/x.xml", "/sub/x.xml"},
        {"sub\\inner\\x.xml", "/sub/inner/x.xml"},
        {"./sub//x.xml", "/sub/x.xml"},
        {"sub/../x.xml", "/x.xml"},
        {"sub/", "/sub"},
        {".", ""},
        {"new/deeper/file", "/new/deeper/file"},
        {"a..b", "/a..b"},
        {"...", "/..."},
        {"in/x.xml", "/in/x.xml"},
        {"", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"sub/../../x", nullptr},
        {"..\\..\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\Windows\\x.ini", nullptr},
        {"c:x.ini", nullptr},
        {"out", nullptr},
        {"out/x.xml", nullptr},
        {"outfile.xml", nullptr},
        {"sub/up/x", nullptr},
        {"dangling", nullptr},
    };
    for (const Case& c : cases) {
        const QString got = paths::resolveInside(base, QString::fromUtf8(c.relative));
        if (c.expected)
            EXPECT_EQ(got, base + QString::fromUtf8(c.expected)) << c.relative;
        else
            EXPECT_TRUE(got.isEmpty()) << c.relative << " gave " << got.toStdString();
    }

    // A base reached through a link, or written untidily, works the same way.
    const QString linkedBase = outside.path() + QStringLiteral("/base-link");
    ASSERT_TRUE(QFile::link(base, linkedBase));
    // The result starts with the base as the caller wrote it, not with the folder its link leads
    // to.
    EXPECT_EQ(paths::resolveInside(linkedBase, QStringLiteral("in/x.xml")), linkedBase + QStringLiteral("/in/x.xml"));
    EXPECT_TRUE(paths::resolveInside(linkedBase, QStringLiteral("out/x.xml")).isEmpty());
    EXPECT_EQ(paths::resolveInside(base + QStringLiteral("//sub/./"), QStringLiteral("x")), base + QStringLiteral("/sub/x"));
    EXPECT_TRUE(paths::resolveInside(QString(), QStringLiteral("x")).isEmpty());
    // C file functions end a name at the null character, so a name checked whole could be opened
    // as just "a".
    EXPECT_TRUE(paths::resolveInside(base, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")).isEmpty());
}

TEST(PathsFolders, BuildTreeLayoutAndOverrides)
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_BUILD_DIR");
    const QString build = fromEnvironment.isEmpty() ? QStringLiteral(TVK_BUILD_DIR) : fromEnvironment;
    {
        // Both overrides are cleared for this block only, so that the folders derived from the
        // build tree show even when the caller's environment sets them.
        ScopedEnv res("TARVIK_RESOURCE_DIR", QString());
        ScopedEnv lib("TARVIK_LIBRARY_DIR", QString());
        EXPECT_EQ(paths::programFolder(), QDir::cleanPath(QFileInfo(build).canonicalFilePath() + QStringLiteral("/share/tarvik")));
        EXPECT_EQ(paths::libraryFolder(), QDir::cleanPath(QFileInfo(build).canonicalFilePath() + QStringLiteral("/lib/tarvik")));
    }

    QTemporaryDir dir;
    const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
    // The trailing "/./" checks that an override is tidied before it is returned.
    ScopedEnv res("TARVIK_RESOURCE_DIR", dir.path() + QStringLiteral("/./"));
    ScopedEnv lib("TARVIK_LIBRARY_DIR", dir.path());
    EXPECT_EQ(paths::programFolder(), canonical);
    EXPECT_EQ(paths::libraryFolder(), canonical);

    ScopedEnv data("TARVIK_DATA_DIR", dir.path() + QStringLiteral("/data/deep"));
    // Nothing has made data/deep yet, so this call has to create it, both levels, for the isDir
    // check after it to hold.
    EXPECT_EQ(paths::userDataFolder(), canonical + QStringLiteral("/data/deep"));
    EXPECT_TRUE(QFileInfo(canonical + QStringLiteral("/data/deep")).isDir());
}

TEST(PathsFolders, WrittenFilesGoToTheUserDataFolderEvenWhenTheProgramFolderIsWritable)
{
    QTemporaryDir dir;
    const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(canonical).mkpath(QStringLiteral("program")));
    ScopedEnv data("TARVIK_DATA_DIR", canonical + QStringLiteral("/data"));
    ScopedEnv res("TARVIK_RESOURCE_DIR", canonical + QStringLiteral("/program"));
    ScopedEnv lib("TARVIK_LIBRARY_DIR", canonical + QStringLiteral("/lib"));

    for (const char* name : {"test2b.xml", "test2.xml", "Report/TrvkFP.txt", "Cache/Devices/QT3052-0000.xml"}) {
        const QString file = paths::userDataFile(QString::fromLatin1(name));
        EXPECT_EQ(file, canonical + QStringLiteral("/data/") + QLatin1String(name));
        // The added slash limits the match to whole folder names. It also catches an empty folder:
        // the prefix would then be "/", with which every absolute path starts.
        EXPECT_FALSE(file.startsWith(paths::programFolder() + QLatin1Char('/')));
        EXPECT_FALSE(file.startsWith(paths::libraryFolder() + QLatin1Char('/')));
    }
    // Stands after the loop, so that whatever the calls above left in the folder would show.
    EXPECT_TRUE(QDir(canonical + QStringLiteral("/program")).isEmpty()) << "nothing probes the program folder";
}

} // namespace
