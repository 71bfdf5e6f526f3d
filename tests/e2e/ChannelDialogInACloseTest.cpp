// Options > Communication channel opened while a log-out still closes the port in a stall (an I/O
// channel view left its zeros and the lease's give-back queued): the dialog opens and answers at
// once, the serial dialog lists the ports while the close goes on, OK waits for the close with the
// window answering, and nothing queued for the station's port goes out on another one.
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/channels/ChannelDialogBase.h"
#include "app/channels/SerialPortList.h"
#include "app/station/clsProject.h"
#include "support/SimProcess.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

enum class DialogLine { Serial, DeviceAccess };

std::string dialogLineName(const ::testing::TestParamInfo<DialogLine>& info)
{
    return info.param == DialogLine::Serial ? "Serial" : "DeviceAccess";
}

channels::ChannelDialogBase* channelDialog(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<channels::ChannelDialogBase*>(w);
    return nullptr;
}

class ChannelDialogInAClose : public testing::TestWithParam<DialogLine> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }
    void TearDown() override
    {
        m_session.reset();
        channels::setPresentSerialDevicesSource(nullptr);
        for (const char* name : {"TARVIK_SERIAL_DEVICE_1", "TARVIK_SERIAL_DEVICE_2", "TARVIK_NELM_TCP_PORT"})
            qunsetenv(name);
    }

    QTemporaryDir m_logs;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<SimProcess> m_other;   // a station on another COM port
    std::unique_ptr<ProgramSession> m_session;
};

} // namespace

TEST_P(ChannelDialogInAClose, TheDialogAnswersWhileALogOutClosesThePortAndNothingGoesToAnotherPort)
{
    const bool serial = GetParam() == DialogLine::Serial;
    m_sim = std::make_unique<SimProcess>(QStringLiteral("demo.xml"));
    ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
    const QString otherLog = m_logs.filePath(QStringLiteral("other.log"));
    m_other = std::make_unique<SimProcess>(QStringLiteral("demo.xml"), QStringList{QStringLiteral("--log"), otherLog});
    ASSERT_TRUE(m_other->ok()) << m_other->error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_2", m_other->linkPath().toLocal8Bit());
    auto settings = serial ? serialChannelTo(*m_sim) : nelmChannelTo(*m_sim);
    settings << qMakePair(QStringLiteral("EnableGraphic"), QStringLiteral("0"))
             << qMakePair(QStringLiteral("EnableMonitor"), QStringLiteral("1"));
    // The machine's own serial devices stay out of the port list.
    channels::setPresentSerialDevicesSource([] { return QStringList(); });
    m_session = std::make_unique<ProgramSession>(settings);
    ASSERT_NO_FATAL_FAILURE(m_session->start());
    ASSERT_NO_FATAL_FAILURE(m_session->login());

    // An I/O channel view polls under the lease; the station stalls; F12.
    QTreeWidgetItem* node = m_session->viewNode(QStringLiteral("HvChanSrv.IoChView"), QStringLiteral("0"), 2);
    ASSERT_TRUE(node);
    m_session->doubleClick(node);
    ASSERT_EQ(m_session->viewDocuments().size(), 1) << m_session->reportLines().join(u'\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_sim->command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))); },
        5000))
        << "the view polls under the lease";
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 20000")).startsWith(QLatin1String("ok")));
    QTest::qWait(100);
    WindowLateness lateness;
    ASSERT_TRUE(m_session->clickOnlineItem(2));
    ASSERT_TRUE(app::clsProject::instance().portClosing()) << "the zeros and the give-back wait in the stall";

    // The dialog within a second.
    QTest::qWait(300);
    const char* dialogName = serial ? "frmParamHvDcCOM" : "frmParamHvDcNelmGX3";
    m_session->window()->mnuDevChannelItem_Click(serial ? 0 : 1);
    QPointer<channels::ChannelDialogBase> dialog = channelDialog(dialogName);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->loading(); }, 3000));
    EXPECT_TRUE(app::clsProject::instance().portClosing()) << "the dialog was ready before the close ended";
    if (serial) {
        auto* ports = dialog->findChild<QComboBox*>(QStringLiteral("comboSelPort_0"));
        ASSERT_TRUE(ports);
        QStringList listed;
        for (int i = 0; i < ports->count(); ++i)
            listed << ports->itemText(i);
        EXPECT_EQ(listed, (QStringList{QStringLiteral("COM1 (%1)").arg(m_sim->linkPath()),
                                       QStringLiteral("COM2 (%1)").arg(m_other->linkPath())}))
            << "the port the log-out still closes is listed, and the other one";
        EXPECT_EQ(ports->currentIndex(), 0);
    } else {
        auto* netId = dialog->findChild<QLineEdit*>(QStringLiteral("editIpAddr_0"));
        ASSERT_TRUE(netId);
        netId->setText(QStringLiteral("127.0.0.1.1.1"));
    }

    // OK waits for the close, the window answering, and closes the dialog then.
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok);
    ok->click();
    EXPECT_FALSE(app::clsProject::instance().portClosing()) << "OK waited for the close";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    lateness.stop();
    expectWindowAnswered(lateness, "while the dialog opened during the log-out's close and OK waited for it");

    QFile log(otherLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray()) << "nothing went out on the other port";
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelDialogInAClose, ::testing::Values(DialogLine::Serial, DialogLine::DeviceAccess),
                         dialogLineName);

} // namespace tvk::test
