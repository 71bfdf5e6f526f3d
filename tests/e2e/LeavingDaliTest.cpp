// Leaving sends no command: a DALI master's control byte and data-out word lie in the output image
// the live views watch, and a zero there flips the master's send toggle when it stood at 1, so that
// the master sends the frame 0x0000 (direct arc power 0 to short address 0). With the toggle left at
// 0 and at 1, on the serial line and on the device-access channel, no leave - the graphics losing the
// focus, the I/O channel view closed, the log-out, the program's end - makes the master take a frame,
// while the digital output beside its data-out word is switched off as before.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/shell/LeavingNote.h"
#include "app/station/clsProject.h"
#include "app/station/frmDocument.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

enum class Line { Serial, DeviceAccess };

std::string lineName(const ::testing::TestParamInfo<Line>& info)
{
    return info.param == Line::Serial ? "Serial" : "DeviceAccess";
}

// A DALI master (a ballast at short address 0) and four digital outputs behind it: the outputs' bits
// share an output register with the high byte of the master's data-out word.
const char* const kStation = R"(<?xml version="1.0" encoding="UTF-8"?>
<Station name="DALI station with outputs">
  <Coupler type="3880" class="0x0001" subClass="0" suffix="0" firmware="0xB500" monitoring="true">
    <Table number="100">
      <Values address="0">0x0001 0x0000 0x0003 0x0000 0x0064 0x0000 0x0000 0x0000 3</Values>
    </Table>
  </Coupler>
  <Terminal type="6481" firmware="1L" name="DALI master">
    <Option name="ballasts" value="0:0x0A0000;3:0x200000;-:0x7F1234;-:0xC00001"/>
  </Terminal>
  <Terminal word="0x8402" name="4 digital outputs"/>
</Station>
)";

// RECALL MAX LEVEL to short address 0: the lamp at its maximum, 254.
constexpr int kRecallMax = 0x0105;

struct DaliState {
    int frames = -1;
    int toggle = -1;
    int level = -1;
};

class LeavingDali : public testing::TestWithParam<Line> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void start()
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString station = m_dir.filePath(QStringLiteral("dali-outputs.xml"));
        QFile f(station);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStation);
        f.close();
        m_sim = std::make_unique<SimProcess>(station);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        auto settings = GetParam() == Line::Serial ? serialChannelTo(*m_sim) : nelmChannelTo(*m_sim);
        settings << qMakePair(QStringLiteral("EnableGraphic"), QStringLiteral("1"))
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

    DaliState dali()
    {
        const QString answer = m_sim->command(QStringLiteral("dali status 0"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^ok frames=(\\d+) toggle=(\\d) level=(-?\\d+)")).match(answer);
        if (!m.hasMatch()) {
            ADD_FAILURE() << answer.toStdString();
            return {};
        }
        return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    }
    // The master sends RECALL MAX LEVEL, once or twice so that the toggle ends where asked, as a DALI
    // view does; the lamp is at its maximum.
    void leaveToggleAt(int toggle)
    {
        for (int i = 0; i < 2 && (i == 0 || dali().toggle != toggle); ++i)
            ASSERT_EQ(m_sim->command(QStringLiteral("dali send %1").arg(kRecallMax)), QStringLiteral("ok"));
        const DaliState s = dali();
        ASSERT_EQ(s.toggle, toggle);
        ASSERT_EQ(s.level, 254);
        m_before = s;
        m_words = masterWords();
    }
    // The master's control byte and data-out word as the station holds them (R0, and R1's low byte).
    std::pair<int, int> masterWords() { return {m_sim->peek(0, 110, 0), m_sim->peek(0, 110, 1) & 0x00FF}; }
    // No frame since leaveToggleAt: the toggle and the lamp as they were.
    void expectNoFrame(const char* leave)
    {
        QTest::qWait(300);   // what the leave queued has gone out
        const DaliState s = dali();
        EXPECT_EQ(s.frames, m_before.frames) << leave << ": the master took a frame";
        EXPECT_EQ(s.toggle, m_before.toggle) << leave;
        EXPECT_EQ(s.level, 254) << leave << ": the lamp changed";
        EXPECT_EQ(masterWords(), m_words) << leave << ": the control byte and the data-out word were written";
    }

    QMdiSubWindow* graphicsWindow() const
    {
        for (QMdiSubWindow* sub : m_session->window()->documentWindows())
            if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                return sub;
        return nullptr;
    }
    QWidget* graphicsControl() const
    {
        QMdiSubWindow* sub = graphicsWindow();
        return sub && sub->widget() ? sub->widget()->findChild<QWidget*>(QStringLiteral("oControl")) : nullptr;
    }
    bool leaseHeld() { return m_sim->command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))); }
    // The graphics take the focus and poll under the lease; the first output of Pos 2 is switched on.
    void graphicsSwitchAnOutputOn()
    {
        QWidget* g = graphicsControl();
        ASSERT_TRUE(g);
        g->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, 5000)) << "the graphics poll under the lease";
        const int before = m_sim->peek(0, 110, 1);
        QTest::keyClick(g, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim->peek(0, 110, 1) == (before | 0x0100); }, 3000))
            << "Pos 2 channel 1 on: R1 = " << m_sim->peek(0, 110, 1);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<ProgramSession> m_session;
    DaliState m_before;
    std::pair<int, int> m_words;
};

} // namespace

// The graphics lose the focus (their output switched off: the zeros of the leased outputs), the I/O
// channel view of the master is opened and closed, and the program logs out: no frame.
TEST_P(LeavingDali, NoLeaveWhileOnlineOrAtTheLogOutMakesTheMasterTakeAFrame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const int toggle : {1, 0}) {
        SCOPED_TRACE(toggle == 1 ? "toggle at 1" : "toggle at 0");
        if (!m_session->online())
            ASSERT_NO_FATAL_FAILURE(m_session->login());
        ASSERT_NO_FATAL_FAILURE(leaveToggleAt(toggle));
        ASSERT_NO_FATAL_FAILURE(graphicsSwitchAnOutputOn());
        m_session->tree()->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (m_sim->peek(0, 110, 1) & 0x0F00) == 0; }, 3000))
            << "the output the graphics switched on is off: R1 = " << m_sim->peek(0, 110, 1);
        expectNoFrame("the graphics lost the focus");

        QTreeWidgetItem* node = m_session->viewNode(QStringLiteral("HvChanSrv.IoChView"), QStringLiteral("0"), 1);
        ASSERT_TRUE(node) << "the master's process data";
        m_session->doubleClick(node);
        ASSERT_EQ(m_session->viewDocuments().size(), 1);
        QTest::qWait(500);   // polled a while
        m_session->viewDocuments().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        expectNoFrame("the I/O channel view closed");

        ASSERT_TRUE(m_session->clickOnlineItem(2));
        ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 30000));
        expectNoFrame("the log-out");
    }
}

// The program ends with the graphics polling under the lease: no frame. (One program a test: the
// toggle left at 1 and at 0 are tests of their own.)
class LeavingDaliAtTheEnd : public LeavingDali {
protected:
    void endWithToggleAt(int toggle)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(leaveToggleAt(toggle));
        QWidget* g = graphicsControl();
        ASSERT_TRUE(g);
        g->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaseHeld(); }, 5000)) << "the graphics poll under the lease";
        m_session->window()->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return !app::clsProject::instance().portClosing(); }, 30000));
        if (QPointer<app::LeavingNote> note = app::LeavingNote::current())
            note->close();
        expectNoFrame("the program's end");
    }
};

TEST_P(LeavingDaliAtTheEnd, WithTheToggleAtOneTheMasterTakesNoFrame)
{
    endWithToggleAt(1);
}

TEST_P(LeavingDaliAtTheEnd, WithTheToggleAtZeroTheMasterTakesNoFrame)
{
    endWithToggleAt(0);
}

INSTANTIATE_TEST_SUITE_P(Channels, LeavingDali, ::testing::Values(Line::Serial, Line::DeviceAccess), lineName);
INSTANTIATE_TEST_SUITE_P(Channels, LeavingDaliAtTheEnd, ::testing::Values(Line::Serial, Line::DeviceAccess), lineName);

} // namespace tvk::test
