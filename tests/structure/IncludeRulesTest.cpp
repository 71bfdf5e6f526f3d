// The rooms of the source tree include only what stands below them (docs/architecture.md): an
// include that runs upward, or sideways between the program's rooms, is reported with its file.
#include <vector>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the layering rules. Paths are relative to the tree's root and end in a slash, so a
// prefix match covers a whole folder name: "app/core/" does not take in a folder named
// "app/corelib".
struct Room {
    const char* path;
    // Matched as prefixes, so one entry can span several rooms: "app/" lets app/shell/ include
    // from core, station, channels and tools alike.
    std::vector<const char*> mayInclude;   // besides the room itself
};

const std::vector<Room>& rooms()
{
    // Permissions do not pass on from row to row: views/ may include native/, and native/ may
    // include services/, yet views/ may not include services/. A new room needs its own row, and a
    // new top folder must also join the list in violations(). The table is static, so the pointers
    // roomOf() hands out stay valid.
    static const std::vector<Room> table = {
        {"interfaces/", {}},
        {"platform/", {"interfaces/"}},
        {"viewkit/", {"platform/", "interfaces/"}},
        {"services/", {"platform/", "interfaces/"}},
        {"sim/", {"platform/", "interfaces/"}},
        {"native/", {"services/", "viewkit/", "platform/", "interfaces/"}},
        {"ext/", {"viewkit/", "platform/", "interfaces/"}},
        {"views/", {"native/", "viewkit/", "platform/", "interfaces/"}},
        {"app/core/", {"viewkit/", "platform/", "interfaces/"}},
        {"app/station/", {"app/core/", "viewkit/", "platform/", "interfaces/"}},
        {"app/channels/", {"app/station/", "app/core/", "viewkit/", "platform/", "interfaces/"}},
        {"app/tools/", {"app/station/", "app/core/", "viewkit/", "platform/", "interfaces/"}},
        {"app/shell/", {"app/", "viewkit/", "platform/", "interfaces/"}},
    };
    return table;
}

// The room of a path: the longest room path it begins with, or null.
const Room* roomOf(const QString& path)
{
    const Room* found = nullptr;
    for (const Room& room : rooms()) {
        const QString prefix = QLatin1String(room.path);
        // The longer prefix wins whatever the order of the rows, so a room nested inside another
        // would still be found.
        if (path.startsWith(prefix) && (!found || prefix.size() > int(qstrlen(found->path))))
            found = &room;
    }
    return found;
}

bool allowed(const Room& from, const QString& included)
{
    // A room's own path is not in its list, so it is accepted here first.
    if (included.startsWith(QLatin1String(from.path)))
        return true;
    for (const char* below : from.mayInclude) {
        if (included.startsWith(QLatin1String(below)))
            return true;
    }
    return false;
}

// Every include of a source of the tree that names a file of another room and is not allowed.
QStringList violations(const QString& root)
{
    // Matches quoted includes only; angle brackets are left alone. The multiline option lets ^
    // match at each line's start, and spaces around the # are tolerated.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (const char* top : {"interfaces", "platform", "viewkit", "services", "sim", "native", "ext", "views", "app"}) {
        // A top folder that does not exist yields no files, which lets the small tree of the
        // second test hold just a few of them.
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Cuts the root and its slash, leaving a path the table can match, such as
            // "app/core/Globals.h".
            const QString relative = file.mid(root.size() + 1);
            const Room* from = roomOf(relative);
            // A source directly under app/ ends here, since only app's subfolders are rooms.
            if (!from) {
                found << relative + QStringLiteral(": belongs to no room");
                continue;
            }
            QFile source(file);
            // Reported, so that a file left unchecked fails the test.
            if (!source.open(QIODevice::ReadOnly)) {
                found << relative + QStringLiteral(": cannot be read");
                continue;
            }
            const QString text = QString::fromUtf8(source.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QString included = match.next().captured(1);
                // An include that begins with no room path, such as a bare file name, is passed
                // over.
                if (roomOf(included) && !allowed(*from, included))
                    found << relative + QStringLiteral(" includes ") + included;
            }
        }
    }
    return found;
}

QString sourceRoot()
{
    // The environment variable takes precedence over the root compiled in; unset and empty count
    // the same.
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(TVK_SOURCE_DIR) : fromEnvironment;
}

} // namespace

TEST(IncludeRules, EveryRoomIncludesOnlyWhatStandsBelowIt)
{
    const QStringList found = violations(sourceRoot());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeRules, AnUpwardOrSidewaysIncludeIsReported)
{
    // A small tree: what each file includes, and whether the rules let it.
    struct Case {
        const char* file;
        const char* included;
        // Set by hand, so the expectation does not lean on the table being tested.
        bool allowed;
    };
    const Case cases[] = {
        {"app/station/clsProject.cpp", "app/core/Globals.h", true},
        {"app/station/modTreeView.cpp", "app/shell/modStartup.h", false},
        {"app/tools/ToolControls.cpp", "app/station/clsView.h", true},
        {"app/tools/frmTable.cpp", "app/channels/ChannelRules.h", false},
        {"app/core/modLogger.cpp", "app/station/StationContext.h", false},
        {"app/shell/frmMain.cpp", "app/channels/frmParamHvDcCOM.h", true},
        {"views/term/base/TermViewBase.cpp", "native/support/pd/ProcessData.h", true},
        {"views/term/base/RegisterRules.cpp", "app/core/AppStrings.h", false},
        {"platform/xml/Xml.cpp", "viewkit/Params.h", false},
        {"interfaces/DeviceObj.h", "platform/xml/Xml.h", false},
    };
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    QStringList expected;
    for (const Case& c : cases) {
        const QString path = tree.path() + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // Closed when it goes out of scope at the end of each round, so the text is on disk before
        // violations() reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The angle include must go unreported, while the quoted one must be found despite its
        // indentation, the space after # and the trailing comment.
        file.write(QByteArray("#include <QString>\n  #  include \"") + c.included + "\"   // why\n");
        if (!c.allowed)
            expected << QLatin1String(c.file) + QStringLiteral(" includes ") + QLatin1String(c.included);
    }
    QStringList found = violations(tree.path());
    // The directory iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
}
