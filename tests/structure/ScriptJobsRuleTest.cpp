// Every script that builds, runs tests or runs fuzzers takes its parallelism from the one setting
// TARVIK_JOBS (scripts/jobs.sh): none counts the cores itself or names a number of jobs of its own.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tvk::test {
namespace {

QString sourceRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(TVK_SOURCE_DIR) : fromEnvironment;
}

// The scripts that start parallel work and do not take TARVIK_JOBS.
QStringList scriptsWithAJobCountOfTheirOwn(const QString& root)
{
    static const QRegularExpression parallel(QStringLiteral(R"(cmake\s+--build|\bctest\b|xargs\s+-P)"));
    static const QRegularExpression ownCount(QStringLiteral(R"(\bnproc\b|-j\s*[0-9]|-j"?\$\((?!TARVIK))"));
    QStringList found;
    QDir dir(root + QStringLiteral("/scripts"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sh")}, QDir::Files)) {
        if (name == QLatin1String("jobs.sh"))
            continue;   // where the setting is read
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            found << name + QStringLiteral(": cannot be read");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.contains(parallel))
            continue;
        if (!text.contains(QLatin1String("source scripts/jobs.sh")))
            found << name + QStringLiteral(": does not read TARVIK_JOBS (source scripts/jobs.sh)");
        if (text.contains(ownCount))
            found << name + QStringLiteral(": counts its jobs itself");
    }
    return found;
}

TEST(ScriptJobsRule, EveryScriptThatRunsJobsTakesTheOneSetting)
{
    const QStringList found = scriptsWithAJobCountOfTheirOwn(sourceRoot());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tvk::test
