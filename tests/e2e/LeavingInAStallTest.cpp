// Logging out (F12) and leaving the program while the station stalls, with an output the user
// switched on in the station graphics: the window keeps answering throughout, the port closes once
// what the views left to the station (their zeros, the lease given back) went out or its bound ran
// out, and the report box says when the station did not answer them. After the login the graphics
// have the keyboard focus: they poll, and their keys work at once.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/shell/LeavingNote.h"
#include "app/station/clsProject.h"
#include "platform/devcom/QueuedTransfers.h"
#include "platform/registry/RegAccess.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

class StationGraphSession : public testing::Test {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_sim.ok()) << m_sim.error().toStdString();
        // The graphics monitor the station (Options > Online Monitoring).
        auto settings = serialChannelTo(m_sim);
        settings << qMakePair(QStringLiteral("EnableGraphic"), QStringLiteral("1"))
                 << qMakePair(QStringLiteral("EnableMonitor"), QStringLiteral("1"));
        m_session = std::make_unique<ProgramSession>(settings);
        ASSERT_NO_FATAL_FAILURE(m_session->start());
        m_session->window()->resize(1280, 720);
        ASSERT_NO_FATAL_FAILURE(m_session->login());
        QCoreApplication::processEvents();
    }

    // The control of the station graphics' document window.
    QWidget* graphics() const
    {
        for (QMdiSubWindow* sub : m_session->window()->documentWindows())
            if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                return sub->widget() ? sub->widget()->findChild<QWidget*>(QStringLiteral("oControl")) : nullptr;
        return nullptr;
    }

    bool leaseHeld() { return m_sim.command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))); }

    // Pos 2 channel 1 switched on by the keyboard in the graphics (the first output lamp).
    void switchFirstOutputOn()
    {
        QWidget* g = graphics();
        ASSERT_TRUE(g);
        g->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, static_cast<int>(5000 * kTimeAllowance)))
            << "the graphics poll under the lease";
        QTest::keyClick(g, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim.peek(0, 110, 4) == 0x0100; }, static_cast<int>(3000 * kTimeAllowance)))
            << "Pos 2 channel 1 on";
    }

    bool reportSays(const QString& start) const
    {
        const QStringList lines = m_session->reportLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
    }

    SimProcess m_sim{QStringLiteral("demo.xml")};
    std::unique_ptr<ProgramSession> m_session;
};

} // namespace

// The login opens the graphics with the keyboard focus in them: they poll at once (the lease is
// taken), Down scrolls them, and Esc goes back to the tree.
TEST_F(StationGraphSession, TheGraphicsTakeTheFocusAtTheLoginAndTheirKeysWorkAtOnce)
{
    QWidget* g = graphics();
    ASSERT_TRUE(g) << "the login opened the station graphics";
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, g) << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, static_cast<int>(5000 * kTimeAllowance)))
        << "the graphics poll without a Tab first";
    const QImage before = g->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_NE(g->grab().toImage(), before) << "Down scrolls the pictures";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), m_session->tree());
}

// F12 in a stall: the window answers all the while, the port closes within its bound, and the
// report box says that the station did not answer the zeros of the output switched on.
TEST_F(StationGraphSession, LoggingOutInAStallHoldsNothingAndTellsTheOutputsMayStillBeOn)
{
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    ASSERT_TRUE(m_sim.command(QStringLiteral("stall 15000")).startsWith(QLatin1String("ok")));
    QTest::qWait(100);   // a poll is under way in the stall
    WindowLateness lateness;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_FALSE(m_session->online());
    ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 20000))
        << "the port closes within its bound and the job under way";
    expectWindowAnswered(lateness, "through the log-out in a stall");
    EXPECT_TRUE(reportSays(QStringLiteral("The station did not answer the switching off of the outputs")))
        << m_session->reportLines().join(u'\n').toStdString();
    EXPECT_TRUE(reportSays(QStringLiteral("Offline")));
}

// Leaving the program in a stall: the window goes at once and the thread answers while the port
// closes behind it, within the bound closing waits for the queue and the job under way then. With
// the report box gone, the note in its place tells that the output switched on may still be on.
TEST_F(StationGraphSession, LeavingTheProgramInAStallClosesTheWindowAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    ASSERT_TRUE(m_sim.command(QStringLiteral("stall 15000")).startsWith(QLatin1String("ok")));
    QTest::qWait(100);
    WindowLateness lateness;
    QElapsedTimer clock;
    clock.start();
    m_session->window()->close();
    EXPECT_LT(clock.elapsed(), WindowLateness::allowedMs()) << "the window closed at once";
    EXPECT_FALSE(m_session->online());
    ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 20000));
    expectWindowAnswered(lateness, "through the program's end in a stall");
    const QPointer<app::LeavingNote> note = app::LeavingNote::current();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains(QLatin1String("outputs you switched on may still be on"))) << note->text().toStdString();
}

// Leaving the program in a stall with a hive near its bound (1.7 MB): the settings the end keeps are
// written beside the window, so the note stands no longer than closing waits for the queue and the
// job under way (one time-out), the window's thread answering throughout; the file holds them after.
TEST_F(StationGraphSession, LeavingTheProgramInAStallWithALargeHiveEndsWithinTheClosesBound)
{
    {
        RegAccess reg;
        RegAccess::Batch batch;
        for (int i = 0; i < 1800; ++i)
            reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Filler"), QStringLiteral("v%1").arg(i),
                               QString(950, u'x'));
    }
    RegAccess::flush();
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    ASSERT_TRUE(m_sim.command(QStringLiteral("stall 15000")).startsWith(QLatin1String("ok")));
    QTest::qWait(100);
    WindowLateness lateness;
    QElapsedTimer clock;
    clock.start();
    m_session->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 20000));
    const qint64 closed = clock.elapsed();
    lateness.stop();
    expectWindowAnswered(lateness, "through the program's end in a stall with a large hive");
    constexpr int kTimeoutMs = 500;   // the channel's time-out: one transfer under way
    EXPECT_LT(closed, devcom::kCloseSettleMs + kTimeoutMs + 700 * kTimeAllowance);
    QFile hive(RegAccess::hiveFile(HKEY_CURRENT_USER));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(hive.readAll().contains("MainWidth=sz:")) << "the settings kept at exit";
}

// Leaving the program with the station gone (its process ended): the same note says so.
TEST_F(StationGraphSession, LeavingTheProgramWithTheStationGoneTellsTheOutputsMayStillBeOn)
{
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    m_sim.kill();
    m_session->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 20000));
    const QPointer<app::LeavingNote> note = app::LeavingNote::current();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QLatin1String("may still be on"))) << note->text().toStdString();
}

// F1 opens the help wherever the focus is, as the help menu's first item does.
TEST_F(StationGraphSession, F1OpensTheHelp)
{
    for (QWidget* from : {static_cast<QWidget*>(m_session->tree()), graphics()}) {
        ASSERT_TRUE(from);
        SCOPED_TRACE(from->objectName().toStdString());
        if (QWidget* help = m_session->window()->helpWindow())
            help->close();
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(from, Qt::Key_F1);
        QWidget* help = m_session->window()->helpWindow();
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
    }
}

} // namespace tvk::test
