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

// A multipoint address stored beyond what the telegram carries is not handed on either: the login
// would otherwise send nothing and report the port as silent.
TEST_F(StoredTimeout, AMultipointAddressBeyondTheTelegramsByteKeepsTheChannelsOwn)
{
    const struct {
        const char* stored;
        int32_t handedOn;     // 0: the channel's own
        bool reported;
    } cases[] = {{"255", 255, false}, {"300", 0, true}, {"-1", 0, true}, {"x", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setCommon(QStringLiteral("MultiPoint"), QLatin1String(c.stored));
        ScopedReportCapture report;
        devcom::SerialLinkParams serial;
        channels::SerialChannelSettings::read(m_reg).applyTo(serial);
        EXPECT_EQ(serial.multiPoint(), c.handedOn);
        const QStringList line{QStringLiteral("Channel: the stored multipoint address \"%1\" is not used (the telegram "
                                              "carries 0 to 255); the channel keeps its own.")
                                   .arg(QLatin1String(c.stored))};
        EXPECT_EQ(report.lines(), c.reported ? line : QStringList{});
        EXPECT_EQ(common(QStringLiteral("MultiPoint")), QLatin1String(c.stored)) << "the stored value stays";
    }
}

} // namespace
