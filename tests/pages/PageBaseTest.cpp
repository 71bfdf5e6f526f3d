// What every page shares, on the analog output page (the page base with the least of its own):
// header, offline, a node without position, read and write failures, all channels, Cancel.
#include <QRegularExpression>
#include <QSignalSpy>
#include <tuple>

#include "PageFixture.h"
#include "viewkit/ReportLine.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/registry/RegAccess.h"

namespace tvk::test {
namespace {

class PageBase : public PageTest {
protected:
    void SetUp() override { station(terminal("4294", 4, "2A")); }
    Opening analog(int channel = 0) { return page("configQT42x4", "QT4294-0000", channel); }
};

TEST_F(PageBase, TheHeaderShowsPositionChannelTypeAndFirmware)
{
    open(analog(2));
    EXPECT_EQ(text(QStringLiteral("lblValuePos")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("lblValueType")), QStringLiteral("QT4294-0000"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("Version 2 A"));
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    // One register per call, R32 to R35 of the page's channel, after R9 and R11.
    std::vector<int> regs;
    for (const auto& c : reads()) {
        EXPECT_EQ(c.count, 1);
        EXPECT_EQ(c.tableOrChannel, 2);
        regs.push_back(c.first);
    }
    EXPECT_EQ(regs, (std::vector<int>{9, 11, 32, 33, 34, 35}));
}

TEST_F(PageBase, OfflineThePageShowsTheHeaderAndTouchesNoDevice)
{
    Opening o = analog(0);
    o.online = false;
    open(o);
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("ValueFirmware"));
    click(QStringLiteral("chkFeature_0"));
    apply();
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(PageBase, ANodeWithoutPositionKeepsTheDesignCaptionsAndWritesNothing)
{
    Opening o = analog(0);
    o.withPos = false;
    open(o);
    EXPECT_EQ(text(QStringLiteral("lblValuePos")), QStringLiteral("ValuePos"));
    EXPECT_EQ(text(QStringLiteral("lblValueType")), QStringLiteral("ValueType"));
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(answers.messages().size(), 1);
}

// An entry whose UserData names no channel (a station document's tree entry edited by hand): the
// page, the register page as the oscilloscope page, reads nothing, shows no field as read and takes
// no entry, and the state line and Apply say why.
TEST_F(PageBase, AnEntryThatNamesNoChannelShowsWhyAndNothingAsRead)
{
    for (const auto& [cls, type, terminalType] : {std::tuple{"configQT42x4", "QT4294-0000", "4294"},
                                                  std::tuple{"configQT3912", "QT3912-0000", "3912"}}) {
        SCOPED_TRACE(cls);
        station(terminal(terminalType, 2));
        Opening o = page(cls, type);
        o.params = paramsText(7, QStringLiteral("abc"));
        open(o);
        EXPECT_TRUE(m_dev->calls().empty()) << "nothing is read";
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("UserData \"abc\""))) << text(QStringLiteral("lblDeviceState")).toStdString();
        for (QLineEdit* field : m_view->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^lblRegValue_")))) {
            EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
            EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        }
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("keinen Kanal")));
        EXPECT_TRUE(m_dev->calls().empty());
    }
}

TEST_F(PageBase, APageWhoseReadFailedSaysSoAndWritesNothingItDidNotRead)
{
    poke(1, 0, 34, 1234);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, 34, 1, false, ComErrTimeout1});
    open(analog(0));
    EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("R34")));
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_EQ(answers.messages().size(), 1);
    }
    EXPECT_TRUE(writes().empty());
    // Apply read again; now the page shows and writes what the terminal holds.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("1234"));
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    apply();
    EXPECT_EQ(reg(1, 0, 34), 1234);
    EXPECT_FALSE(writes().empty());
}

TEST_F(PageBase, AFailedWriteIsReportedAndTheBracketStillCloses)
{
    open(analog(0));
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), -1, -1, 33, 1, false, ComErrTimeout1});
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("R33")));
    EXPECT_EQ(std::get<1>(writeSequence().back()), family::kRegCodeWord);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
}

TEST_F(PageBase, AWriteWithoutAnswerIsNotCalledNotWritten)
{
    // Not written are only the registers after the one that lost its answer, which the Transfer no
    // longer asked: a run of them, or the last one alone.
    const struct {
        int lost;
        const char* notWritten;
    } cases[] = {
        {33, "Kanal 1: die Klemme antwortet nicht; R34..R35 wurden nicht geschrieben."},
        {34, "Kanal 1: die Klemme antwortet nicht; R35 wurde nicht geschrieben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        open(analog(0));
        sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncWriteReq"), -1, -1, c.lost, 1, false, ComErrTimeout2};
        lost.answerLost = true;
        m_dev->addFailure(lost);
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        const QString told = answers.messages()[0].text;
        EXPECT_TRUE(told.contains(QStringLiteral("Kanal 1: R%1: keine verwertbare Antwort (ComErrTimeout2)").arg(c.lost)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.notWritten))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("R%1 nicht geschrieben").arg(c.lost))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("R32..R35 wurden nicht geschrieben"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("R35..R35"))) << told.toStdString();
        EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    }
}

// The code word that closes the bracket loses its answer: the box and the report box say that the
// registers were written and that the code word may still be set; a register that lost its answer
// is told with the others written before it (the Transfer asks nothing after it but the close).
TEST_F(PageBase, AnApplyThatLostAnAnswerSaysWhatWasWrittenAndWhetherTheBracketMayBeOpen)
{
    struct Case {
        const char* name;
        int reg, passing;
        const char* told;
        bool mayBeOpen;
    };
    for (const Case& c : {Case{"the close", family::kRegCodeWord, 1, "Kanal 1: die Register R32..R", true},
                          Case{"R33", 33, 0, "Kanal 1: die übrigen Register vor R33 wurden geschrieben.", false}}) {
        SCOPED_TRACE(c.name);
        open(analog(0));
        sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncWriteReq"), -1, -1, c.reg, 1, false, ComErrTimeout1, c.passing};
        lost.answerLost = true;
        m_dev->addFailure(lost);
        ScopedReportCapture report;
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        const QString told = answers.messages()[0].text;
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("das Codewort R31 ist vielleicht noch gesetzt")), c.mayBeOpen) << told.toStdString();
        EXPECT_FALSE(report.lines().filter(QString::fromUtf8(c.told)).isEmpty()) << report.lines().join(u'\n').toStdString();
    }
}

// A channel whose code word the terminal does not take (refused or without answer) gets none of
// its registers written, since the terminal would take none of them: the report says so and the
// bracket is closed. After a refusal the other channels are written as before; after a lost answer
// the terminal does not answer, and the channels after it are not written (and told so).
TEST_F(PageBase, NoRegisterIsWrittenBehindACodeWordNotTaken)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "answer lost" : "refused");
        station(terminal("4294", 4, "2A"));
        pokeAll(3, {{32, 0x0001}, {33, 7}, {34, 8}, {35, 9}});
        open(analog(3));
        click(QStringLiteral("chkAllChannels"));
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), -1, 1, family::kRegCodeWord, 1, false,
                                     lost ? ComErrTimeout1 : ComErrRegResponse};
        f.answerLost = lost;
        m_dev->addFailure(f);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        std::vector<int> channelTwo;
        for (const auto& [ch, r, v] : writeSequence())
            if (ch == 1)
                channelTwo.push_back(r);
        EXPECT_EQ(channelTwo, (std::vector<int>{family::kRegCodeWord, family::kRegCodeWord})) << "the code word, the close";
        EXPECT_EQ(reg(1, 1, family::kRegCodeWord), 0);
        EXPECT_EQ(reg(1, 0, 33), 7);
        EXPECT_EQ(reg(1, 2, 33) == 7, !lost) << "the channel after it";
        ASSERT_EQ(answers.messages().size(), 1);
        const QString told = answers.messages()[0].text;
        EXPECT_TRUE(told.contains(QStringLiteral("Kanal 2: die Register R32..R"))) << told.toStdString();
        for (const char* after : {"Kanal 3: nicht geschrieben, die Klemme antwortet nicht.", "Kanal 4: nicht geschrieben"})
            EXPECT_EQ(told.contains(QString::fromUtf8(after)), lost) << told.toStdString();
    }
}

TEST_F(PageBase, AllChannelsWritesEveryChannelAndReadsBackItsOwn)
{
    pokeAll(3, {{32, 0x0001}, {33, 7}, {34, 8}, {35, 9}});
    open(analog(3));
    click(QStringLiteral("chkAllChannels"));
    m_dev->clearCalls();
    apply();
    std::vector<int> channels;
    for (const auto& [ch, r, v] : writeSequence()) {
        if (r == family::kRegCodeWord && v != 0)
            channels.push_back(ch);
    }
    EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(writeCount(), 4 * 6);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(reg(1, ch, 33), 7) << ch;
        EXPECT_EQ(reg(1, ch, 35), 9) << ch;
    }
    for (const auto& c : reads())
        EXPECT_EQ(c.tableOrChannel, 3);
}

TEST_F(PageBase, WithoutTheLayoutWordTheAllChannelsOptionIsOff)
{
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, 11, 1, false, ComErrTimeout1});
    open(analog(0));
    EXPECT_FALSE(enabled(QStringLiteral("chkAllChannels")));
    EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
}

TEST_F(PageBase, CancelAsksToUnloadOnceAndWritesNothing)
{
    open(analog(0));
    click(QStringLiteral("chkFeature_0"));
    QSignalSpy spy(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    m_dev->clearCalls();
    click(QStringLiteral("cmdCancel"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("ReqUnload"));
    EXPECT_TRUE(writes().empty());
}

TEST_F(PageBase, TheCodeWordComesFromTheSettings)
{
    RegAccess reg;
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("TerminalCodeWord"),
                                   QStringLiteral("0x1234")));
    open(analog(0));
    m_dev->clearCalls();
    apply();
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().front().data[0], 0x1234);
}

TEST_F(PageBase, EnglishCaptionsComeFromTheLibrarysTable)
{
    LanguageHelper lang;
    lang.SetThreadLanguage(9, 1);
    open(analog(0));
    lang.SetThreadLanguage(7, 1);
    EXPECT_EQ(text(QStringLiteral("cmdApply")), QStringLiteral("&Transfer"));
    EXPECT_EQ(text(QStringLiteral("chkFeature_3")), QStringLiteral("Signed amount representation active"));
    EXPECT_EQ(text(QStringLiteral("lblRegister_0")), QStringLiteral("User offset"));
    EXPECT_EQ(text(QStringLiteral("lblPos")), QStringLiteral("Pos.:"));
}

} // namespace
} // namespace tvk::test
