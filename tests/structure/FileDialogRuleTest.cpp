// Every file dialog of the program tells types by name alone (platform/forms/FileDialogs.h): a source
// that builds a QFileDialog prepares it there, and none calls Qt's static dialogs, which the program
// cannot prepare.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tvk::test {
namespace {

// The sources under the tree's code rooms whose file dialogs are not prepared.
QStringList unpreparedDialogs(const QString& root)
{
    static const QRegularExpression built(QStringLiteral(R"(QFileDialog\s+\w+\s*[({]|new\s+QFileDialog\b)"));
    static const QRegularExpression statics(QStringLiteral(R"(QFileDialog::get\w+\s*\()"));
    QStringList found;
    for (const char* top : {"platform", "viewkit", "services", "native", "ext", "views", "app"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = file.mid(root.size() + 1);
            if (relative == QLatin1String("platform/forms/FileDialogs.cpp"))
                continue;   // where the dialogs are prepared
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly)) {
                found << relative + QStringLiteral(": cannot be read");
                continue;
            }
            const QString text = QString::fromUtf8(source.readAll());
            if (text.contains(statics))
                found << relative + QStringLiteral(": calls a static QFileDialog function");
            if (text.contains(built) && !text.contains(QLatin1String("prepareFileDialog("))
                && !text.contains(QLatin1String("openInDialogFolder(")))
                found << relative + QStringLiteral(": builds a QFileDialog it does not prepare");
        }
    }
    return found;
}

TEST(FileDialogRule, EveryFileDialogOfTheProgramIsPrepared)
{
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_SOURCE_DIR");
    const QStringList found = unpreparedDialogs(fromEnvironment.isEmpty() ? QStringLiteral(TVK_SOURCE_DIR) : fromEnvironment);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tvk::test
