// A script chosen in the script dialogs (coupler and terminal) is read and parsed beside the window:
// the window answers while a large one is read, its progress is shown, Start waits for it, and
// another choice or the window's end lets a reading go.
#include <functional>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

class ScriptLoad : public ScriptTest {
protected:
    // A terminal script of about the given megabytes: a description and registers.
    QString largeScript(int megabytes, const QString& description)
    {
        const QByteArray entry = "<Register><Offset>40</Offset><Value>1</Value><Desc>d</Desc></Register>\n";
        const qsizetype count = qsizetype(megabytes) * 1024 * 1024 / entry.size();
        QByteArray text = "<Script><Desc>" + description.toUtf8() + "</Desc>\n";
        text.reserve(text.size() + count * entry.size() + 16);
        for (qsizetype i = 0; i < count; ++i)
            text += entry;
        text += "</Script>\n";
        const QString path = m_dir.path() + QStringLiteral("/large%1.xml").arg(megabytes);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        m_count = count;
        return path;
    }

    // Waits until no reading is left on the program's pool, and for what it hands the window.
    static void readingsEnded()
    {
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qsizetype m_count = 0;
};

} // namespace

// A script of 123 MB held the window 2.4 s while it was read and parsed, one of 60 MB 1.5 s. The
// window answers while a script of n and of 4n MB is read, the progress stands where the
// description will, Start waits, and then the script is shown and runs.
TEST_F(ScriptLoad, ALargeScriptIsReadWhileTheWindowAnswers)
{
    demoStation();
    const std::vector<Dialog> dialogs = bothDialogs();
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        tools::scripts::ScriptDialogBase* w = d.open();
        w->show();
        auto* progress = control<QProgressBar>(QStringLiteral("prgLoad"));
        auto* description = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
        auto* start = control<QPushButton>(QStringLiteral("cmdScriptStart"));
        ASSERT_TRUE(progress && description && start);
        for (const int megabytes : {8, 32}) {
            SCOPED_TRACE(megabytes);
            m_paths.push_back(largeScript(megabytes, QStringLiteral("%1 MB").arg(megabytes)));
            bool shown = false;
            bool startWaited = true;
            test::WindowLateness lateness;
            w->cmdBrowse_Click();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    if (w->isLoading()) {
                        shown = shown || (progress->isVisible() && !description->isVisible());
                        startWaited = startWaited && !start->isEnabled();
                    }
                    return !w->isLoading();
                },
                60000));
            test::expectWindowAnswered(lateness, "while a script was read");
            EXPECT_TRUE(shown) << "the reading shows its progress in place of the description";
            EXPECT_TRUE(startWaited) << "Start waits for the script";
            EXPECT_FALSE(progress->isVisible());
            EXPECT_TRUE(description->isVisible() && start->isEnabled());
            EXPECT_EQ(description->toPlainText(), QStringLiteral("%1 MB").arg(megabytes));
            EXPECT_EQ(qsizetype(w->scriptNode().childElements(QStringLiteral("Register")).size()), m_count);
        }
    }
}

// Another choice while a script is read takes the place of that script: the reading is let go and
// what it read never shows. A window closed, or gone, while a script is read shows nothing of it;
// the reading ends by itself.
TEST_F(ScriptLoad, AnotherChoiceOrTheWindowsEndLetsAReadingGo)
{
    demoStation();
    const QString large = largeScript(16, QStringLiteral("large"));
    const QString small = scriptFile(QStringLiteral("<Script><Desc>small</Desc><Register><Offset>40</Offset>"
                                                    "<Value>5</Value></Register></Script>"),
                                     QStringLiteral("small.xml"));
    auto* w = open<tools::scripts::frmScriptInitTerm>(std::nullopt);
    w->show();
    m_paths = {large, small};
    w->cmdBrowse_Click();
    ASSERT_TRUE(w->isLoading());
    choose(w);
    readingsEnded();
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtSelScript"))->text(), small);
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtDesc"))->toPlainText(), QStringLiteral("small"));
    EXPECT_EQ(w->scriptNode().childElements(QStringLiteral("Register")).size(), 1u);

    // A cancelled choice while a script is read: neither shows.
    m_paths = {large};
    w->cmdBrowse_Click();
    ASSERT_TRUE(w->isLoading());
    w->cmdBrowse_Click();   // no path left: cancelled
    EXPECT_FALSE(w->isLoading());
    readingsEnded();
    EXPECT_TRUE(w->scriptNode().isNull());
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtDesc"))->toPlainText(), QString());

    // Closed while a script is read: the reading is let go.
    auto* coupler = open<tools::scripts::frmScriptInitCoupler>(std::nullopt);
    coupler->show();
    m_paths = {large};
    coupler->cmdBrowse_Click();
    ASSERT_TRUE(coupler->isLoading());
    EXPECT_TRUE(coupler->close());
    EXPECT_FALSE(coupler->isLoading());
    readingsEnded();
    EXPECT_TRUE(coupler->scriptNode().isNull());

    // Gone while a script is read.
    m_paths = {large};
    coupler->cmdBrowse_Click();
    ASSERT_TRUE(coupler->isLoading());
    m_window.reset();
    readingsEnded();
}

} // namespace tvk::test
