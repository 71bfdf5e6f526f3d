// The README's firmware section, step by step in the program: each login and logout it names, in
// its order, is a menu item the user can choose at that point (a login while online does nothing).
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

// The text of the README's section with this heading, lines joined by blanks.
QString readmeSection(const QString& heading)
{
    QFile file(QStringLiteral(TVK_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype begin = text.indexOf(QStringLiteral("\n## ") + heading + QLatin1Char('\n'));
    if (begin < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), begin + 1);
    return text.mid(begin, end < 0 ? -1 : end - begin).simplified();
}

TEST(ReadmeSteps, TheFirmwareSectionLogsOutBeforeItLogsInAgain)
{
    const QString section = readmeSection(QStringLiteral("Firmware download"));
    ASSERT_FALSE(section.isEmpty());
    // "Online > Login" and "Online > Logout" in the order the section names them (a line break may
    // stand after the ">").
    QStringList steps;
    const QRegularExpression step(QStringLiteral("Online > Log(in|out)\\b"));
    for (auto it = step.globalMatch(section); it.hasNext();)
        steps << it.next().captured(1);
    ASSERT_GE(steps.size(), 2) << section.toStdString();

    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("step %1: Online > Log%2").arg(i + 1).arg(steps[i]).toStdString());
        const bool login = steps[i] == QLatin1String("in");
        QAction* item = session.window()->findChild<QAction*>(QStringLiteral("mnuOnlineItem_%1").arg(login ? 1 : 2));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled()) << "the item can be chosen at this step";
        ASSERT_TRUE(session.clickOnlineItem(login ? 1 : 2));
        EXPECT_EQ(session.online(), login);
    }
}

} // namespace

} // namespace tvk::test
