// What a live view leaves to the station as it closes - the zeros of the outputs it switched on, the
// drive's stop and disable, the lease given back - on the serial line and on the device-access
// channel, with the station stalled: counted until it ends, told when it was not answered or never
// sent (at a log-out, at the program's end and while the program stays online), and what went out
// in the stall takes effect once the station goes on.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/shell/LeavingNote.h"
#include "app/station/clsProject.h"
#include "app/station/frmDocument.h"
#include "interfaces/DeviceFamily.h"
#include "support/SimProcess.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

enum class Channel { Serial, DeviceAccess };

std::string channelName(const ::testing::TestParamInfo<Channel>& info)
{
    return info.param == Channel::Serial ? "Serial" : "DeviceAccess";
}

class LeavingViews : public testing::TestWithParam<Channel> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    // The program on the station, with online monitoring; graphics: the station graphics open at
    // the login.
    void start(const char* station, bool graphics)
    {
        m_sim = std::make_unique<SimProcess>(QLatin1String(station));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        auto settings = GetParam() == Channel::Serial ? serialChannelTo(*m_sim) : nelmChannelTo(*m_sim);
        settings << qMakePair(QStringLiteral("EnableGraphic"), graphics ? QStringLiteral("1") : QStringLiteral("0"))
                 << qMakePair(QStringLiteral("EnableMonitor"), QStringLiteral("1"));
        m_session = std::make_unique<ProgramSession>(settings);
        ASSERT_NO_FATAL_FAILURE(m_session->start());
        m_session->window()->resize(1280, 800);
        ASSERT_NO_FATAL_FAILURE(m_session->login());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_session.reset();
        qunsetenv("TARVIK_SERIAL_DEVICE_1");
        qunsetenv("TARVIK_NELM_TCP_PORT");
    }

    // The station's own clock: the stall's milliseconds left.
    int stallLeft()
    {
        return m_sim->command(QStringLiteral("status")).section(QStringLiteral("stall="), 1).section(QLatin1Char(' '), 0, 0).toInt();
    }
    bool leaseHeld() { return m_sim->command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))); }
    void stall(int ms)
    {
        ASSERT_TRUE(m_sim->command(QStringLiteral("stall %1").arg(ms)).startsWith(QLatin1String("ok")));
    }
    // Until the station has gone on after its stall and handled what it held.
    void untilStallEnded()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return stallLeft() == 0; }, 30000)) << "the stall ends";
        QTest::qWait(300);   // what it held is handled on its next turns
    }
    void untilPortClosed()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 30000))
            << "the port closes within its bound and the job under way";
    }
    QStringList reportSaying(const QString& part) const { return m_session->reportLines().filter(part); }
    std::string report() const { return m_session->reportLines().join(u'\n').toStdString(); }

    // The stepper page of the station's terminal, on its commissioning tab with the motor enabled
    // and running.
    void openRunningStepper()
    {
        QTreeWidgetItem* node = m_session->viewNode(QStringLiteral("TvkTermHw.configQT2791"), QStringLiteral("0"), 1);
        ASSERT_TRUE(node);
        m_session->doubleClick(node);
        const auto docs = m_session->viewDocuments();
        ASSERT_EQ(docs.size(), 1);
        m_doc = docs[0];
        for (QWidget* w : m_doc->findChildren<QWidget*>())
            if (w->property("driveReady").isValid())
                m_page = w;
        ASSERT_TRUE(m_page);
        auto* tabs = m_doc->findChild<QTabWidget*>(QStringLiteral("SSTab"));
        ASSERT_TRUE(tabs);
        tabs->setCurrentIndex(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->property("driveReady").toBool(); }, 5000))
            << "the drive is ready\n" << report();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->property("holdsLease").toBool(); }, 5000)) << "the page holds the lease";
        auto* enable = m_doc->findChild<QAbstractButton*>(QStringLiteral("cmdEnable"));
        ASSERT_TRUE(enable);
        enable->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return (m_sim->peek(0, family::kOutputImageTable, 0) & 1) == 1; }, 5000))
            << "the motor is enabled";
        auto* slider = m_doc->findChild<QSlider*>(QStringLiteral("sldSpeed"));
        ASSERT_TRUE(slider);
        slider->setValue(3000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim->peek(0, family::kOutputImageTable, 1) != 0; }, 5000))
            << "the motor runs";
    }
    // The drive as the station holds it: enabled, or at a speed.
    bool driveEnabled() { return (m_sim->peek(0, family::kOutputImageTable, 0) & 1) != 0; }
    bool driveAtSpeed()
    {
        return (m_sim->peek(0, family::kOutputImageTable, 0) & 0xFF00) != 0 || (m_sim->peek(0, family::kOutputImageTable, 1) & 0xFF) != 0;
    }

    // The control of the station graphics' document window, and its window.
    QMdiSubWindow* graphicsWindow() const
    {
        for (QMdiSubWindow* sub : m_session->window()->documentWindows())
            if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                return sub;
        return nullptr;
    }
    // Pos 2 channel 1 switched on by the keyboard in the graphics (the first output lamp).
    void switchFirstOutputOn()
    {
        QMdiSubWindow* sub = graphicsWindow();
        ASSERT_TRUE(sub && sub->widget());
        QWidget* g = sub->widget()->findChild<QWidget*>(QStringLiteral("oControl"));
        ASSERT_TRUE(g);
        g->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, 5000)) << "the graphics poll under the lease";
        QTest::keyClick(g, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim->peek(0, 110, 4) == 0x0100; }, 3000)) << "Pos 2 channel 1 on";
    }

    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<ProgramSession> m_session;
    app::frmDocument* m_doc = nullptr;
    QWidget* m_page = nullptr;
};

const QString kDriveNotStopped = QStringLiteral("The station did not answer the stop of a drive");
const QString kOutputsMayBeOn = QStringLiteral("outputs you switched on may still be on");

} // namespace

// The stepper page drives the motor; the station stalls and the program logs out. The stop and
// disable the page leaves and the lease it gives back get no answer in the stall: the report box says
// so. They went out all the same, and once the station goes on the drive holds them.
TEST_P(LeavingViews, TheStepperPageLoggedOutInAStallTellsTheStopAndTheStationTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(start("stepper.xml", false));
    ASSERT_NO_FATAL_FAILURE(openRunningStepper());
    ASSERT_NO_FATAL_FAILURE(stall(8000));
    QTest::qWait(300);
    WindowLateness lateness;
    ASSERT_TRUE(m_session->clickOnlineItem(2));
    EXPECT_FALSE(m_session->online());
    ASSERT_NO_FATAL_FAILURE(untilPortClosed());
    expectWindowAnswered(lateness, "through the log-out in a stall");
    EXPECT_EQ(reportSaying(kDriveNotStopped).size(), 1) << report();
    EXPECT_EQ(reportSaying(QStringLiteral("giving back of the process-data lease")).size(), 1) << report();
    ASSERT_NO_FATAL_FAILURE(untilStallEnded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driveEnabled() && !driveAtSpeed(); }, 3000))
        << "the drive still runs: R0 = " << m_sim->peek(0, family::kOutputImageTable, 0)
        << ", R1 = " << m_sim->peek(0, family::kOutputImageTable, 1);
}

// The same at the program's end: the window goes at once and a note stands in its place while the
// port closes; then the note says that the drive may still run, and Return closes it.
TEST_P(LeavingViews, TheStepperPageLeftAtTheProgramsEndInAStallTellsTheStop)
{
    ASSERT_NO_FATAL_FAILURE(start("stepper.xml", false));
    ASSERT_NO_FATAL_FAILURE(openRunningStepper());
    ASSERT_NO_FATAL_FAILURE(stall(8000));
    QTest::qWait(300);
    m_session->window()->close();
    EXPECT_FALSE(m_session->window()->isVisible());
    QPointer<app::LeavingNote> note = app::LeavingNote::current();
    ASSERT_TRUE(note) << "nothing on screen while the port closes";
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->telling());
    // TARVIK_SCREENSHOT_DIR=folder keeps pictures of the note.
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        note->grab().save(pictures + QStringLiteral("/leaving-note-waiting.png"));
    ASSERT_NO_FATAL_FAILURE(untilPortClosed());
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->telling());
    if (!pictures.isEmpty())
        note->grab().save(pictures + QStringLiteral("/leaving-note-told.png"));
    EXPECT_TRUE(note->text().contains(kDriveNotStopped)) << note->text().toStdString();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : note.data(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(note) << "Return closes the note";
    ASSERT_NO_FATAL_FAILURE(untilStallEnded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driveEnabled() && !driveAtSpeed(); }, 3000)) << "the drive still runs";
}

// The program is ended (its window closed, as the desktop closes it: no input of the user, so it
// arrives while a request waits) while the stepper page waits for the stalled station, as it opens
// and in its Transfer of an entry: the page is not taken down under its own request. The end waits
// for the request's time-out, nothing typed is written, and the program ends.
TEST_P(LeavingViews, TheProgramsEndWhileTheStepperPageWaitsForTheStationWaitsForIt)
{
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "while it opens" : "in its Transfer");
        ASSERT_NO_FATAL_FAILURE(start("stepper.xml", false));
        QTreeWidgetItem* node = m_session->viewNode(QStringLiteral("TvkTermHw.configQT2791"), QStringLiteral("0"), 1);
        ASSERT_TRUE(node);
        const auto endIn = [this](int ms) { QTimer::singleShot(ms, m_session->window(), [this] { m_session->window()->close(); }); };
        if (opening) {
            ASSERT_NO_FATAL_FAILURE(stall(4000));
            endIn(200);
            m_session->doubleClick(node);
        } else {
            m_session->doubleClick(node);
            const auto docs = m_session->viewDocuments();
            ASSERT_EQ(docs.size(), 1);
            auto* field = docs[0]->findChild<QLineEdit*>(QStringLiteral("lblRegValue_38"));
            auto* apply = docs[0]->findChild<QAbstractButton*>(QStringLiteral("cmdApply"));
            ASSERT_TRUE(field && field->isEnabled() && apply);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("12"));
            ASSERT_NO_FATAL_FAILURE(stall(4000));
            endIn(200);
            apply->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_session->window()->isVisible(); }, 10000)) << "the program did not end";
        ASSERT_NO_FATAL_FAILURE(untilPortClosed());
        ASSERT_NO_FATAL_FAILURE(untilStallEnded());
        EXPECT_NE(m_sim->peek(1, 0, 38), 12) << "written after the Transfer's first lost answer";
        m_session.reset();
    }
}

// The graphics switched an output on and are closed in a stall; 200 ms later the program logs out.
// The zeros they queued as they closed are this log-out's too: the report box says the output may
// still be on.
TEST_P(LeavingViews, AViewClosedJustBeforeTheLogOutIsCountedByIt)
{
    ASSERT_NO_FATAL_FAILURE(start("demo.xml", true));
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    ASSERT_NO_FATAL_FAILURE(stall(8000));
    QTest::qWait(100);
    QMdiSubWindow* sub = graphicsWindow();
    ASSERT_TRUE(sub);
    sub->close();
    QTest::qWait(200);
    ASSERT_TRUE(m_session->clickOnlineItem(2));
    ASSERT_NO_FATAL_FAILURE(untilPortClosed());
    EXPECT_EQ(reportSaying(kOutputsMayBeOn).size(), 1) << report();
}

// Closed in a stall while the program stays online: once the zeros' time is up the report box says
// that the output may still be on.
TEST_P(LeavingViews, AViewClosedInAStallWhileOnlineTellsItsZerosNotAnswered)
{
    ASSERT_NO_FATAL_FAILURE(start("demo.xml", true));
    ASSERT_NO_FATAL_FAILURE(switchFirstOutputOn());
    ASSERT_NO_FATAL_FAILURE(stall(5000));
    QTest::qWait(100);
    QMdiSubWindow* sub = graphicsWindow();
    ASSERT_TRUE(sub);
    sub->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reportSaying(kOutputsMayBeOn).isEmpty(); }, 10000)) << report();
    EXPECT_TRUE(m_session->online());
    ASSERT_NO_FATAL_FAILURE(untilStallEnded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_sim->peek(0, 110, 4) == 0; }, 3000))
        << "the zeros went out in the stall: R4 = " << m_sim->peek(0, 110, 4) << " " << m_sim->command(QStringLiteral("status")).toStdString();
    EXPECT_EQ(reportSaying(kOutputsMayBeOn).size(), 1) << report();
}

// The graphics poll under the lease and nothing is switched on; the program logs out in a stall. The
// graphics' own zeros go unanswered: the report box says so, and claims no output the user switched
// on.
TEST_P(LeavingViews, ALogOutInAStallAfterNothingWasSwitchedOnClaimsNoOutputOfTheUsers)
{
    ASSERT_NO_FATAL_FAILURE(start("demo.xml", true));
    QMdiSubWindow* sub = graphicsWindow();
    ASSERT_TRUE(sub && sub->widget());
    QWidget* g = sub->widget()->findChild<QWidget*>(QStringLiteral("oControl"));
    ASSERT_TRUE(g);
    g->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, 5000)) << "the graphics poll under the lease";
    ASSERT_NO_FATAL_FAILURE(stall(8000));
    QTest::qWait(100);
    ASSERT_TRUE(m_session->clickOnlineItem(2));
    ASSERT_NO_FATAL_FAILURE(untilPortClosed());
    EXPECT_TRUE(reportSaying(kOutputsMayBeOn).isEmpty()) << report();
    EXPECT_EQ(reportSaying(QStringLiteral("no output had been switched on in that view")).size(), 1) << report();
}

INSTANTIATE_TEST_SUITE_P(Channels, LeavingViews, ::testing::Values(Channel::Serial, Channel::DeviceAccess), channelName);

} // namespace tvk::test
