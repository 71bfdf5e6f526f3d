// The power measurement page against the simulated terminal: where it reads and writes (the
// bracket always at channel 0, the measuring cycle time of the whole terminal), the register
// list's units, the energy scaling list, and the guarded commands with their messages, R31 back
// at 0 after each.
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "PageFixture.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "viewkit/TimedWait.h"

namespace tvk::test {
namespace {

// Drives the power measurement page through its controls and compares what then stands in the
// registers of a simulated three channel terminal, which writes were sent and which messages
// appeared. A test first fills the terminal with powerStation, then opens the page, because the
// page shows what it reads on opening. Code words are typed through codeWords before a command is
// clicked, and the answers to the message boxes have to be in place before that click. Where the
// order or absence of writes matters, the call record is cleared just before the action.
class PowerPage : public PageTest {
protected:
    void powerStation()
    {
        // The defaults are switched off and the registers filled by hand below. The user code word
        // 4711 is the one the commands have to be given.
        station(QStringLiteral("<Terminal type=\"3253\" channels=\"3\"><Option name=\"defaults\" value=\"off\"/>"
                               "<Option name=\"userCodeWord\" value=\"4711\"/></Terminal>"));
        // Several registers differ by channel, so a value read from or written to the wrong one is
        // noticed: R36 is 2300, 2301 and 2302, and the high byte of R32 is 0, 1 and 2.
        for (int ch = 0; ch < 3; ++ch) {
            pokeAll(ch, {{32, uint16_t(0x0081 + ch * 0x0100)}, {35, 3}, {36, uint16_t(2300 + ch)}, {37, 100}, {38, 50},
                         {39, uint16_t(200 + ch)}, {12, uint16_t(1000 + ch)}});
        }
    }
    // Fills the boxes from txtCodeword_0 upwards; a list shorter than the boxes leaves the rest as
    // they are. Boxes 0 to 2 serve the change of the code word (old, new, confirmed), box 3 the
    // energy commands.
    void codeWords(std::initializer_list<const char*> texts)
    {
        int i = 0;
        for (const char* t : texts)
            ctl<QLineEdit>(QStringLiteral("txtCodeword_%1").arg(i++))->setText(QLatin1String(t));
    }
};

TEST_F(PowerPage, OpenedForChannelThreeWritesItsChannelAndTheCycleTimeToAll)
{
    powerStation();
    // The channel is counted from 0 here and from 1 on the page, so 2 is shown as 3.
    open(page("configQT3253", "QT3253-0000", 2));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("3"));
    // Pictures are saved just when the environment variable names a folder; the checks do not
    // depend on it.
    if (const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt3253-de.png"));
    // R36 of channel 2 holds 2302 in tenths of a volt. The expected text is adapted to the decimal
    // point of the page's number settings.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_4")), QStringLiteral("230.2 V").replace(u'.', pageNumbers().decimalPoint()));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_5")), QStringLiteral("1 : 100"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_6")), QStringLiteral("500 msec"));
    // Channel 2 itself holds 202, so 200 proves that the value came from channel 0.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_7")), QStringLiteral("200 msec")) << "the cycle time of channel 0";
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbRegValue"))->currentText(), QStringLiteral("1,00 Wh"));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_0")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_7")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_4")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_2"))) << "watchdog: bit 2 clear";

    type(QStringLiteral("lblRegValue_4"), QStringLiteral("230"));
    type(QStringLiteral("lblRegValue_6"), QStringLiteral("1000"));
    type(QStringLiteral("lblRegValue_7"), QStringLiteral("250"));
    // Forgets the reads and writes of the opening, so that the sequence below holds the Transfer
    // alone.
    m_dev->clearCalls();
    apply();
    const int code = int(devcom::terminalCodeWord());
    // The code word goes to R31 of channel 0 first and 0 closes the bracket last. Between them R39
    // goes to the three channels, then the page's channel gets its own registers. Typed values are
    // scaled: 230 V becomes 2300, 1000 msec becomes 100. R32 was 0x0281 and goes out as 0x0081,
    // without bit 9.
    const std::vector<std::tuple<int, int, int>> expected = {
        {0, 31, code}, {0, 39, 250}, {1, 39, 250}, {2, 39, 250}, {2, 32, 0x0081}, {2, 35, 3},
        {2, 36, 2300}, {2, 37, 100}, {2, 38, 100}, {0, 31, 0}};
    EXPECT_EQ(writeSequence(), expected) << "bits without a box are written as 0";
    EXPECT_EQ(reg(1, 2, 36), 2300);
    EXPECT_EQ(reg(1, 1, 39), 250);
    EXPECT_EQ(reg(1, 1, 36), 2301) << "another channel keeps its own";
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_4")), QStringLiteral("230 V"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_6")), QStringLiteral("1000 msec"));
}

TEST_F(PowerPage, AllChannelsReceiveEachRegisterInTurn)
{
    powerStation();
    open(page("configQT3253", "QT3253-0000"));
    click(QStringLiteral("chkAllChannels"));
    choose(QStringLiteral("cmbRegValue"), 6);
    m_dev->clearCalls();
    apply();
    const auto seq = writeSequence();
    // One code word, three cycle times, five registers for three channels and the closing 0 make
    // 20 writes. The size is asserted because the lines below index into the sequence.
    ASSERT_EQ(seq.size(), 1u + 3u + 15u + 1u);
    // The order is register by register, not channel by channel: R32 goes to channels 0, 1 and 2
    // before R35 starts at index 7. Channel 1 receives the page's 0x0081 in place of its own
    // 0x0181.
    EXPECT_EQ(seq[4], std::make_tuple(0, 32, 0x0081));
    EXPECT_EQ(seq[5], std::make_tuple(1, 32, 0x0081));
    EXPECT_EQ(seq[7], std::make_tuple(0, 35, 6));
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(reg(1, ch, 35), 6);
}

TEST_F(PowerPage, AScalingWithoutAnEntryGoesBackAsReadAndBoxesEnableTheirFields)
{
    powerStation();
    // The value 9 has no entry in the scaling list, so the list stands at -1. The Transfer must
    // then send back the 9 it read and not something derived from the index.
    poke(1, 0, 35, 9);
    // With bit 0 clear the first box is unticked and the transformer ratio is locked; ticking the
    // box unlocks it at once, before any Transfer.
    poke(1, 0, 32, 0x0000);
    open(page("configQT3253", "QT3253-0000"));
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbRegValue"))->currentIndex(), -1);
    EXPECT_FALSE(enabled(QStringLiteral("lblRegValue_5")));
    EXPECT_FALSE(enabled(QStringLiteral("UpDownReg_6")));
    click(QStringLiteral("chkFeature_0"));
    EXPECT_TRUE(enabled(QStringLiteral("lblRegValue_5")));
    apply();
    EXPECT_EQ(reg(1, 0, 35), 9);
    EXPECT_EQ(reg(1, 0, 32), 0x0001);
}

TEST_F(PowerPage, EnergyCommandsReachTheTerminalAndLeaveR31AtZero)
{
    powerStation();
    open(page("configQT3253", "QT3253-0000", 1));
    auto* box = ctl<QLineEdit>(QStringLiteral("txtCodeword_3"));
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    // Delete on the page's channel, answered Yes.
    codeWords({"", "", "", "4711"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdDeleteEnergy"));
        // The question comes first and the success message second, in the order of the prepared
        // answers. The page was opened for index 1, which the message calls channel 2.
        EXPECT_EQ(answers.texts(), (QStringList{QString::fromUtf8("Den Energieverbrauch wirklich löschen?"),
                                                QString::fromUtf8("Der Energieverbrauch von Kanal 2 wurde gelöscht!")}));
        // What was carried out is told with the information icon, no warning.
        ASSERT_EQ(answers.messages().size(), 2);
        EXPECT_EQ(answers.messages()[1].icon, forms::MsgBox::Icon::Information);
    }
    // The energy count of the page's channel is cleared, while channel 0 keeps its 1000 even
    // though the code word went through its R31.
    EXPECT_EQ(reg(1, 1, 12), 0);
    EXPECT_EQ(reg(1, 0, 12), 1000);
    EXPECT_EQ(reg(1, 0, 31), 0);
    EXPECT_EQ(reg(1, 1, 7), 0);

    // A wrong code word: the terminal does not take it.
    codeWords({"", "", "", "1234"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdDeleteEnergy"));
        // One message and no question: the code word is tried before the user is asked to confirm,
        // so a wrong word ends the command there.
        EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8("Fehler beim setzen des Passworts!")});
        EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::Exclamation);
    }
    EXPECT_EQ(reg(1, 0, 12), 1000);
    EXPECT_EQ(reg(1, 0, 31), 0);

    // Save on all channels: one message each, no question.
    codeWords({"", "", "", "4711"});
    click(QStringLiteral("chkAllChannels"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdSaveEnergy"));
        EXPECT_EQ(answers.messages().size(), 3u);
        EXPECT_EQ(answers.texts().last(), QString::fromUtf8("Der Energieverbrauch von Kanal 3 wurde gespeichert!"));
    }
    // R14 now holds the 1002 that powerStation put into R12 of this channel.
    EXPECT_EQ(reg(1, 2, 14), 1002);
    EXPECT_EQ(reg(1, 0, 31), 0);

    // A code word that is no number is refused before anything is written.
    codeWords({"", "", "", "47a11"});
    // The count of writes must start at zero here, as the commands before have written.
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdSaveEnergy"));
        EXPECT_EQ(answers.messages().size(), 1u);
    }
    EXPECT_EQ(writeCount(), 0);
}

TEST_F(PowerPage, TheWaitsOfACommandKeepTheWindowAnswering)
{
    powerStation();
    open(page("configQT3253", "QT3253-0000"));
    click(QStringLiteral("chkAllChannels"));
    codeWords({"", "", "", "4711"});
    // The wait clock run by hand: each 100 ms wait before a read-back passes on it, none in real time.
    {
        // The block limits the hand-run clock: three channels with one wait of 100 ms each move it
        // by 300. After the block the waits take real time again, which the timer below needs.
        ScopedWaitClock clock;
        const qint64 start = WaitClock::instance().now();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdSaveEnergy"));
        EXPECT_EQ(WaitClock::instance().now() - start, 3 * 100);
        EXPECT_EQ(answers.messages().size(), 3u);
    }
    // In real time the window's events are served while the command waits.
    int served = 0;
    // Nothing between here and the check runs the event loop except the command itself, so the
    // timer can fire just while the command waits.
    QTimer::singleShot(10, m_view.get(), [&served] { ++served; });
    // One Yes for the single question, then one Ok for the message of each of the three channels.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok,
                                      forms::MsgBox::Result::Ok};
    click(QStringLiteral("cmdDeleteEnergy"));
    EXPECT_EQ(served, 1) << "a timer of the window ran during the command";
    EXPECT_EQ(answers.messages().size(), 4u);
    EXPECT_EQ(reg(1, 2, 12), 0);
}

TEST_F(PowerPage, TheCodeWordChangeTakesTheNewWordOnlyWhenConfirmed)
{
    powerStation();
    open(page("configQT3253", "QT3253-0000"));
    // The new word and its confirmation differ. The change is refused before any write, and the
    // box of the new word is emptied, so the words have to be typed again for the next attempt.
    codeWords({"4711", "815", "816"});
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdCodeword"));
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Bitte das neue Passwort korrekt eingeben!")});
    }
    EXPECT_EQ(writeCount(), 0);
    EXPECT_TRUE(ctl<QLineEdit>(QStringLiteral("txtCodeword_1"))->text().isEmpty());

    codeWords({"4711", "815", "815"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        click(QStringLiteral("cmdCodeword"));
    }
    // The record has not been cleared since the mismatch, so this covers both the refused and the
    // declined change.
    EXPECT_EQ(writeCount(), 0);

    codeWords({"4711", "815", "815"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdCodeword"));
        EXPECT_EQ(answers.texts().last(), QStringLiteral("Das Passwort wurde geändert."));
    }
    // After the change the bracket is closed, R5 is back at 0 and the box of the old word is
    // emptied.
    EXPECT_EQ(reg(1, 0, 31), 0);
    EXPECT_EQ(reg(1, 0, 5), 0);
    EXPECT_TRUE(ctl<QLineEdit>(QStringLiteral("txtCodeword_0"))->text().isEmpty());

    // The new word now opens the commands, the old one no longer does.
    codeWords({"", "", "", "815"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdSaveEnergy"));
        EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8("Der Energieverbrauch von Kanal 1 wurde gespeichert!")});
    }
    codeWords({"", "", "", "4711"});
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        click(QStringLiteral("cmdSaveEnergy"));
        EXPECT_TRUE(answers.texts().first().startsWith(QStringLiteral("Fehler beim speichern")));
    }
}

TEST_F(PowerPage, EnglishCaptionsAndMessages)
{
    powerStation();
    LanguageHelper lang;
    // The language is set before the page opens and put back right after. The captions and the
    // later message must still be English, so the page has to keep the language it was opened in.
    lang.SetThreadLanguage(9, 1);
    open(page("configQT3253", "QT3253-0000"));
    lang.SetThreadLanguage(7, 1);
    if (const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt3253-en.png"));
    EXPECT_EQ(text(QStringLiteral("chkFeature_2")), QStringLiteral("Watchdog timer active"));
    EXPECT_EQ(text(QStringLiteral("lblRegister_5")), QStringLiteral("Ratio of current transformer"));
    EXPECT_EQ(text(QStringLiteral("lblCodeword_2")), QStringLiteral("Confirm new code word"));
    EXPECT_EQ(text(QStringLiteral("cmdCodeword")), QStringLiteral("Change code word"));
    EXPECT_EQ(text(QStringLiteral("cmdApply")), QStringLiteral("&Transfer"));
    codeWords({"", "", "", "4711"});
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    click(QStringLiteral("cmdSaveEnergy"));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("The energy consumption of channel 1 was saved!")});
}

} // namespace
} // namespace tvk::test
