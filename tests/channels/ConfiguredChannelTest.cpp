// What a channel dialog stores is what the program applies when it logs in: the start-up's channel
// setup points the device object at the station the dialog was set up and tested for.
#include <memory>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "app/channels/frmParamHvDcCOM.h"
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/modStartup.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/NumericEdit.h"
#include "support/SimProcess.h"

using namespace tvk;

namespace {

// Each test runs against a simulated station of its own. It puts a channel object into the
// globals, lets testAndConfirm store the settings through the dialog, and then has
// expectLoginReads run the program's own channel setup on them. That order matters, because the
// setup works from what OK has stored.
class ConfiguredChannel : public test::ChannelFixture {
protected:
    void SetUp() override
    {
        test::ChannelFixture::SetUp();
        m_sim = std::make_unique<test::SimProcess>(QStringLiteral("demo.xml"));
        ASSERT_TRUE(m_sim->ok()) << qPrintable(m_sim->error());
        // This has to follow the base SetUp, which clears the variable.
        qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
    }
    void TearDown() override
    {
        // The globals outlive a test, so the channel object put there is dropped before the base
        // class takes the environment away.
        app::globals().clearObjects();
        app::clsCommon::release();
        test::ChannelFixture::TearDown();
    }

    // Test, then OK, in a dialog opened on the channel object; the dialog is gone afterwards.
    template <typename Dialog>
    void testAndConfirm(DevComPtr& channel, const std::function<void(Dialog*)>& fill)
    {
        QPointer<Dialog> dialog = new Dialog;
        xml::Node node;
        QVariant userData;
        dialog->RefreshData(node, channel, userData);
        // 250 differs from the default of 500, so finding it in the channel later shows that the
        // dialog's value arrived.
        forms::findControl<forms::NumericEdit>(dialog.data(), QStringLiteral("fpLITimeOut"))->setValue(250);
        fill(dialog);
        // The answerer must exist before the click, since Test ends in a message box that would
        // otherwise wait for a user.
        forms::ScopedMsgBoxAnswer answers;
        forms::findControl<QPushButton>(dialog.data(), QStringLiteral("cmdTest"))->click();
        ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Communication with coupler successful")});
        forms::findControl<QPushButton>(dialog.data(), QStringLiteral("cmdOK"))->click();
        settle();
        EXPECT_TRUE(dialog.isNull());
    }

    // The program's channel setup, then a login's first read.
    void expectLoginReads(const DevComPtr& channel)
    {
        app::modStartup::fInitDeviceChannel();
        const DevComPtr device = app::globals().gobjDevCom;
        // The setup must choose the very object the dialog worked on; a read through another one
        // would prove nothing about the stored settings.
        ASSERT_EQ(device.get(), channel.get());
        ASSERT_NE(device->PortOpen(), 0);
        int32_t cells[2] = {};
        EXPECT_EQ(device->VbRegSyncReadReq(0, 9, 0, 2, cells), ComErrNo);
        EXPECT_EQ(device->PortClose(), ComErrNo);
    }

    std::unique_ptr<test::SimProcess> m_sim;
};

TEST_F(ConfiguredChannel, Serial)
{
    // SetUp leads all ports nowhere, so 6 is the one that reaches the station. The fill function
    // chooses no port, so the dialog has to arrive at 6 by itself.
    mapComPort(6, m_sim->linkPath());
    DevComPtr& channel = app::globals().gobjDevComSerial;
    channel = std::make_shared<devcom::SerialDeviceObj>();
    testAndConfirm<channels::frmParamHvDcCOM>(channel, [](channels::frmParamHvDcCOM*) {});
    EXPECT_EQ(common(QStringLiteral("Port")), QStringLiteral("6"));
    expectLoginReads(channel);
    EXPECT_EQ(channel->serialParams()->timeout(), 250);
}

TEST_F(ConfiguredChannel, DeviceAccess)
{
    DevComPtr& channel = app::globals().gobjDevComNelm;
    channel = std::make_shared<devcom::NelmDeviceObj>();
    testAndConfirm<channels::frmParamHvDcNelmGX3>(channel, [](channels::frmParamHvDcNelmGX3* dialog) {
        // The field opens with 000 instead of a stored net id, so one has to be typed before Test
        // accepts the dialog.
        QLineEdit* netId = forms::findControl<QLineEdit>(dialog, QStringLiteral("editIpAddr"), 0);
        netId->clear();
        QTest::keyClicks(netId, QStringLiteral("127.0.0.1.1.1"));
    });
    EXPECT_EQ(common(QStringLiteral("Device")), QStringLiteral("1"));
    expectLoginReads(channel);
    EXPECT_EQ(channel->nelmParams()->netId(), QStringLiteral("127.0.0.1.1.1"));
}

} // namespace
