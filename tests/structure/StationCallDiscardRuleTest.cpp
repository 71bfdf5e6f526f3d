// A station call's result is never dropped silently: the build refuses an unused one (the probes of
// tests/structure/result-probe), and a cast to void, which the compiler lets through, is no way
// around it either. A result deliberately not looked at goes through tvk::ignoreResult with its
// reason.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tvk::test {
namespace {

QString treeRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(TVK_SOURCE_DIR) : fromEnvironment;
}

QString wholeText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The headers of the layers that talk to a station.
const QStringList kStationLayers = {
    QStringLiteral("interfaces"),           QStringLiteral("platform/devcom"),
    QStringLiteral("native/support/poll"),  QStringLiteral("views/dali/protocol"),
    QStringLiteral("ext/lon/protocol"),     QStringLiteral("ext/iolink/master"),
    QStringLiteral("sim/lib/SimDeviceObj.h"),
    // The views' own helpers that send or read through those layers.
    QStringLiteral("views/dali/subviews/DaliSubView.h"), QStringLiteral("views/termhw/measure/ScopeImage.h"),
    QStringLiteral("views/panel/base/PanelViewBase.h"),  QStringLiteral("views/termhw/stepper/configQT2791.h"),
};

// Names too common to be told apart from other calls by name alone (a file's open, a stream's read).
const QSet<QString> kCommonNames = {QStringLiteral("open"), QStringLiteral("read"), QStringLiteral("write"),
                                    QStringLiteral("command"), QStringLiteral("readAll")};

// The names of the functions the station layers mark [[nodiscard]].
QSet<QString> markedStationCalls(const QString& root)
{
    static const QRegularExpression marked(QStringLiteral(R"((?:\[\[nodiscard\]\]|TVK_NODISCARD)[^;{(]*?\b(\w+)\s*\()"));
    QSet<QString> names;
    for (const QString& layer : kStationLayers) {
        const QString path = root + QLatin1Char('/') + layer;
        QStringList files;
        if (QFileInfo(path).isFile()) {
            files << path;
        } else {
            QDirIterator it(path, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        for (const QString& file : files) {
            const QString text = wholeText(file);
            for (auto m = marked.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                if (!kCommonNames.contains(name))
                    names.insert(name);
            }
        }
    }
    return names;
}

// "file:line: text" of every cast to void of a call to one of the names.
QStringList voidCastsOf(const QString& root, const QSet<QString>& names)
{
    static const QRegularExpression cast(QStringLiteral(R"((\(void\)|static_cast<void>\()\s*([^;]*))"));
    static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\s*\()"));
    QStringList found;
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("views"), QStringLiteral("native"),
                                  QStringLiteral("ext"), QStringLiteral("services"), QStringLiteral("platform"),
                                  QStringLiteral("interfaces"), QStringLiteral("sim"), QStringLiteral("viewkit"),
                                  QStringLiteral("tests")}) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/StationCallDiscardRuleTest.cpp")))
                continue;   // its own sample of a cast
            const QStringList lines = wholeText(path).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const auto c = cast.match(lines[i]);
                if (!c.hasMatch())
                    continue;
                for (auto m = call.globalMatch(c.captured(2)); m.hasNext();) {
                    if (names.contains(m.next().captured(1))) {
                        found << QStringLiteral("%1:%2: %3").arg(QDir(root).relativeFilePath(path)).arg(i + 1).arg(lines[i].trimmed());
                        break;
                    }
                }
            }
        }
    }
    return found;
}

TEST(StationCallDiscardRule, TheStationLayersMarkTheirCalls)
{
    const QSet<QString> names = markedStationCalls(treeRoot());
    for (const char* call : {"VbRegSyncReadReq", "RegSyncWriteReq", "PortSyncReadReq", "PortClose", "PLCIntfRead",
                             "ResetSoftwareReq", "SrvFirmwareLoad", "SendDALICommand", "leaseCommand", "stepOnce",
                             "WriteDeviceData", "NelmSyncWriteReq", "State", "deviceRead", "deviceWrite",
                             "sendCommand", "receive", "query", "sendToLamp", "writeAll", "WriteImage", "writeReg"})
        EXPECT_TRUE(names.contains(QLatin1String(call))) << call << " is not marked TVK_NODISCARD";
}

TEST(StationCallDiscardRule, NoStationCallIsCastToVoid)
{
    const QStringList found = voidCastsOf(treeRoot(), markedStationCalls(treeRoot()));
    EXPECT_TRUE(found.isEmpty()) << "use tvk::ignoreResult(call, \"why\") instead:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The scan itself: a cast found, a named discard and another function's cast left alone.
TEST(StationCallDiscardRule, TheScanFindsACastOfAStationCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("views/x")));
    QFile file(dir.path() + QStringLiteral("/views/x/View.cpp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("void f()\n{\n    (void)dev->PortClose();\n    ignoreResult(dev->PortClose(), \"closing\");\n"
               "    (void)text.toInt();\n    static_cast<void>(link.SendDALICommand(0, d, 2, 0, nullptr));\n}\n");
    file.close();
    const QStringList found = voidCastsOf(dir.path(), {QStringLiteral("PortClose"), QStringLiteral("SendDALICommand")});
    EXPECT_EQ(found, (QStringList{QStringLiteral("views/x/View.cpp:3: (void)dev->PortClose();"),
                                  QStringLiteral("views/x/View.cpp:6: static_cast<void>(link.SendDALICommand(0, d, 2, 0, nullptr));")}));
}

} // namespace
} // namespace tvk::test
