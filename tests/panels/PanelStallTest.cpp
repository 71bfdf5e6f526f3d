// The panel pages against a panel that stops answering: the UPS page reads the panel's status
// record once and names what it lost by the page's captions; an opening in a stall holds the window
// one time-out at most, and the device map's polling never holds it.
#include <chrono>
#include <thread>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/QueuedTransfers.h"
#include "platform/forms/MsgBox.h"
#include "support/WindowLateness.h"

using namespace tvk;

namespace {

class PanelStall : public test::PanelFixture {
protected:
    int statusReads() { return panel(QStringLiteral("get statusreads")).toInt(); }
    bool fault(const QString& what) { return m_sim->command(QStringLiteral("fault ") + what).startsWith(QLatin1String("ok")); }
};

// The member names of the panel link that a message must not show in place of the page's captions.
const QRegularExpression kInternalNames(QStringLiteral(
    "\\b(KbdOff|UpsDelay|EnableUPS|DisplayOff|MbxSupport|PLCIntfSupport|IdentSwitch|InputLength|OutputLength|"
    "Firmware|Address|ConfErr|ComErr|PanelReset|AutoConfig)\\b|(?<!VD9590 )PexilNetId"));

} // namespace

TEST_F(PanelStall, TheUpsPageReadsThePanelsStatusOnce)
{
    const int before = statusReads();
    forms::ScopedMsgBoxAnswer answers;
    open(QStringLiteral("clsVD9590Settings"));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('\n').toStdString();
    EXPECT_EQ(statusReads() - before, 1);
    EXPECT_EQ(text("lblValueFirmware"), "VD9590 V2.04");
    EXPECT_TRUE(ticked("chkMailboxSupport"));
}

// Each request of the UPS page's opening, then of its Apply, loses its answer in turn: what the box
// names is named by the page's captions, in German and in English.
TEST_F(PanelStall, TheUpsPageNamesWhatItLostByItsCaptions)
{
    m_link->params().setTimeout(lossTimeoutMs());
    for (int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        for (bool duringApply : {false, true}) {
            SCOPED_TRACE(duringApply ? "Apply" : "opening");
            int told = 0;
            for (int n = 0; n < 12; ++n) {
                SCOPED_TRACE(n);
                forms::ScopedMsgBoxAnswer answers;
                if (!duringApply)
                    ASSERT_TRUE(fault(QStringLiteral("noanswer 1 after %1").arg(n)));
                open(QStringLiteral("clsVD9590Settings"), true, languageId);
                if (duringApply) {
                    ctl<QCheckBox>("chkKbdOff")->setChecked(!ctl<QCheckBox>("chkKbdOff")->isChecked());
                    ctl<QComboBox>("Combo1")->setCurrentIndex(3);
                    ASSERT_TRUE(fault(QStringLiteral("noanswer 1 after %1").arg(n)));
                    click("cmdApply");
                }
                const bool spent = !m_sim->command(QStringLiteral("fault")).startsWith(QLatin1String("ok fault none"));
                fault(QStringLiteral("none"));
                for (const QString& t : answers.texts()) {
                    ++told;
                    EXPECT_FALSE(t.contains(kInternalNames)) << t.toStdString();
                }
                if (!spent)
                    break;
            }
            EXPECT_GT(told, 0);
        }
    }
}

// Opened while the panel does not answer, each page waits out one time-out, not one per request.
TEST_F(PanelStall, APageOpenedInAStallHoldsTheWindowOneTimeOutAtMost)
{
    constexpr int kTimeoutMs = 500;
    m_link->params().setTimeout(kTimeoutMs);
    for (const char* page : {"clsVD9590Settings", "clsVD9500Settings", "clsVd9500Datakey", "clsVDDevicesView"}) {
        SCOPED_TRACE(page);
        forms::ScopedMsgBoxAnswer answers;
        ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
        test::WindowLateness lateness;
        bool opened = false;
        QTimer::singleShot(20, [&] {
            open(QString::fromLatin1(page));
            opened = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
        lateness.stop();
        ASSERT_TRUE(opened);
        EXPECT_LT(static_cast<double>(lateness.worstMs()), kTimeoutMs + test::WindowLateness::allowedMs())
            << lateness.describe();
        m_view.reset();
        // The stall ends before the next page (by the station's clock): its answers, late, are no
        // answers to it.
        ASSERT_TRUE(m_sim->waitForStallEnd());
        ASSERT_EQ(m_link->PortClose(), ComErrNo);
        ASSERT_EQ(m_link->PortOpen(), 1);
    }
}

// The device map polls through the station's queue: a stall holds the polls, never the window.
TEST_F(PanelStall, TheDeviceMapsPollingNeverHoldsTheWindow)
{
    m_link->params().setTimeout(500);
    native::DYN_CStation::setInline(false);
    open(QStringLiteral("clsVDDevicesView"));
    QTest::qWait(300);
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 2500")).startsWith(QLatin1String("ok")));
    test::WindowLateness lateness;
    QTest::qWait(2000);
    test::expectWindowAnswered(lateness, "through the stall");
}

// A poll answered just before the panel stalls is shown while it stalls: the memory widget's cycle
// counter came with that poll, so showing it asks the panel nothing (it held the window a time-out).
TEST_F(PanelStall, APollShownInAStallAsksThePanelNothing)
{
    m_link->params().setTimeout(500);
    native::DYN_CStation::setInline(false);
    open(QStringLiteral("clsVDDevicesView"));
    const auto counters = m_view->findChildren<QLabel*>(QStringLiteral("lblPDCyclesValue"));
    ASSERT_TRUE(QTest::qWaitFor([&counters] {
        return std::any_of(counters.begin(), counters.end(), [](const QLabel* l) { return !l->text().isEmpty(); });
    }, 5000))
        << "the memory widget shows the panel's cycle counter";
    // A poll under way; the window takes nothing until its answer is in (and the next poll not sent).
    ASSERT_TRUE(QTest::qWaitFor([] { return devcom::queuedTransfersPending(); }, 5000));
    QElapsedTimer waited;
    waited.start();
    while (devcom::queuedTransfersPending() && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // no event taken: the answer waits
    ASSERT_FALSE(devcom::queuedTransfersPending());
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
    test::WindowLateness lateness;
    QTest::qWait(700);
    test::expectWindowAnswered(lateness, "showing the poll answered before the stall");
    ASSERT_TRUE(m_sim->waitForStallEnd());
}

// A key clicked on the device map while the panel stalls, and the map closed before the panel answered:
// the key's writes still queued are what the map leaves to the panel, counted until they end; at the
// port's close they count as not answered.
TEST_F(PanelStall, KeyWritesLeftByTheClosingDeviceMapAreCounted)
{
    m_link->params().setTimeout(300);
    native::DYN_CStation::setInline(false);
    open(QStringLiteral("clsVDDevicesView"));
    QTest::qWait(300);
    (void)devcom::takeLeavingOutcome();   // what earlier tests left
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    QCheckBox* key = ctl<QWidget>("clsDeviceVDButtonX_2")->findChild<QCheckBox*>(QStringLiteral("chkButton"));
    ASSERT_TRUE(key);
    QTest::mouseClick(key, Qt::LeftButton);
    m_view.reset();
    const devcom::LeavingOutcome left = devcom::takeLeavingOutcome();
    EXPECT_GE(left.keys.notSent, 1) << "the key's writes the map left went uncounted";
    EXPECT_FALSE(left.zeros.any() || left.idleZeros.any() || left.giveBacks.any() || left.stops.any());
}

// The same while the program stays online: once the key's writes the closing map left have ended
// without an answer, the online note hears it and tells them, once.
TEST_F(PanelStall, KeyWritesLeftByTheClosingDeviceMapAreToldWhileOnlineWhenTheyEndUnanswered)
{
    m_link->params().setTimeout(300);
    native::DYN_CStation::setInline(false);
    open(QStringLiteral("clsVDDevicesView"));
    QTest::qWait(300);
    (void)devcom::takeLeavingOutcome();   // what earlier tests left
    int heard = 0;
    devcom::setLeavingListener([&heard] { ++heard; });
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    QCheckBox* key = ctl<QWidget>("clsDeviceVDButtonX_2")->findChild<QCheckBox*>(QStringLiteral("chkButton"));
    ASSERT_TRUE(key);
    QTest::mouseClick(key, Qt::LeftButton);
    m_view.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return !devcom::queuedTransfersPending(); }, 10000)) << "the key's writes end";
    EXPECT_TRUE(QTest::qWaitFor([&heard] { return heard > 0; }, 1000)) << "the online note heard nothing";
    const devcom::LeavingOutcome ended = devcom::takeEndedLeavingOutcome();
    EXPECT_GE(ended.keys.unanswered, 1) << "the key's writes the map left went untold";
    devcom::setLeavingListener({});
    ASSERT_TRUE(m_sim->waitForStallEnd());
}

// The device map opened while the panel does not answer (its opening and its first poll lose their
// answers) shows nothing as read: no net id, no counter, the data key neither inserted nor not.
TEST_F(PanelStall, TheDeviceMapOpenedInAStallShowsNothingAsRead)
{
    m_link->params().setTimeout(lossTimeoutMs());
    forms::ScopedMsgBoxAnswer answers;
    ASSERT_TRUE(fault(QStringLiteral("noanswer 2")));
    open(QStringLiteral("clsVDDevicesView"));
    auto* view = m_view.get();
    ASSERT_TRUE(QTest::qWaitFor([view] {
        const auto polls = view->findChildren<QTimer*>();
        return std::none_of(polls.begin(), polls.end(), [](const QTimer* t) { return t->isActive(); });
    }, 5000)) << "the poll that lost its answer stops the polling";
    EXPECT_EQ(text("editPexilNetId"), QString());
    for (QLabel* counter : view->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblPD(Cycles|Errors)Value$")))) {
        if (counter->isVisibleTo(view))
            EXPECT_EQ(counter->text(), QString()) << counter->objectName().toStdString();
    }
    for (QCheckBox* lofo : view->findChildren<QCheckBox*>(QStringLiteral("chkLOFO"))) {
        if (lofo->isVisibleTo(view))
            EXPECT_EQ(lofo->checkState(), Qt::PartiallyChecked);
    }
}
