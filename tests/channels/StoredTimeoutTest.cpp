// A time-out stored by an older version as 0 or less (or one that is no number) is not handed to
// the channel, neither by the start-up nor by a channel dialog: the channel keeps its own, and one
// report line says so.
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "app/channels/ChannelSettings.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/modStartup.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "viewkit/ReportLine.h"

using namespace tvk;

namespace {

class StoredTimeout : public test::ChannelFixture {
protected:
    void TearDown() override
    {
        app::globals().clearObjects();
        app::clsCommon::release();
        test::ChannelFixture::TearDown();
    }
};

TEST_F(StoredTimeout, ATimeOutOfZeroOrLessKeepsTheChannelsOwn)
{
    const struct {
        const char* stored;
        int32_t handedOn;     // 500: the channel's own
        const char* line;     // null: nothing reported
    } cases[] = {
        {"250", 250, nullptr},
        {"0", 500, "Channel: the stored time-out \"0\" is not used (a whole number of milliseconds above 0 is); "
                   "the channel keeps its own."},
        {"-5", 500, "Channel: the stored time-out \"-5\" is not used (a whole number of milliseconds above 0 is); "
                    "the channel keeps its own."},
        {"abc", 500, "Channel: the stored time-out \"abc\" is not used (a whole number of milliseconds above 0 is); "
                     "the channel keeps its own."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setCommon(QStringLiteral("Timeout"), QLatin1String(c.stored));
        const QStringList line = c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{};

        // What a channel dialog hands on when it loads the stored settings.
        {
            ScopedReportCapture report;
            devcom::SerialLinkParams serial;
            channels::SerialChannelSettings::read(m_reg).applyTo(serial);
            EXPECT_EQ(serial.timeout(), c.handedOn);
            devcom::NelmLinkParams nelm;
            channels::NelmChannelSettings::read(m_reg).applyTo(nelm);
            EXPECT_EQ(nelm.timeout(), c.handedOn);
            EXPECT_EQ(report.lines(), line + line);
        }
        // What the program's start-up hands on, for either channel.
        for (const char* device : {"0", "1"}) {
            SCOPED_TRACE(device);
            setCommon(QStringLiteral("Device"), QLatin1String(device));
            app::globals().clearObjects();
            ScopedReportCapture report;
            app::modStartup::fInitDeviceChannel();
            const DevComPtr channel = app::globals().gobjDevCom;
            ASSERT_TRUE(channel);
            const int32_t timeout = *device == '0' ? channel->serialParams()->timeout() : channel->nelmParams()->timeout();
            EXPECT_EQ(timeout, c.handedOn);
            EXPECT_EQ(report.lines(), line);
            EXPECT_EQ(common(QStringLiteral("Timeout")), QLatin1String(c.stored)) << "the stored value stays";
        }
    }
}

} // namespace
