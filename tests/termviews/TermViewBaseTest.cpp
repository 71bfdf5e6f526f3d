// The pattern every terminal view follows, shown on the PWM output view and the analog output view:
// what RefreshData reads and shows, the write bracket of Apply, offline and placeholder states, the
// languages, and what the view does when the device or the user's entries fail it.
#include <optional>
#include <QCheckBox>
#include <QLocale>
#include <QSignalSpy>

#include "TermViewFixture.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/DeviceFamilySettings.h"

namespace tvk::test {

using family::kTerminalCodeWord;

namespace {
const QString kPwm = QStringLiteral("TvkTerm.clsQT2752");
const QString kAnalog = QStringLiteral("TvkTerm.clsQT4552");
const QString kPwmTerminal =
    QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\" channels=\"2\">"
                   "<Channel><Values address=\"32\">0x0004 7 8 1000 16383 5</Values></Channel></Terminal>");
} // namespace

class TermViewBase : public TermViewTest {};

TEST_F(TermViewBase, RefreshDataShowsTheHeaderAndReadsLayoutFirmwareAndWindow)
{
    station(kPwmTerminal);
    open({kPwm, 1, 1});
    EXPECT_EQ(text("lblValuePos"), "1");
    EXPECT_EQ(text("lblValueChannel"), "2");   // channels are shown from 1
    EXPECT_EQ(text("lblValueType"), "QT2752-0000     (Klemme)");
    EXPECT_EQ(text("lblFirmwareValue"), "Version 1 A");   // R9 0x3141
    EXPECT_EQ(text("editReg35"), "1000");

    const auto r = reads();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ((std::vector<int>{r[0].position, r[0].tableOrChannel, r[0].first, r[0].count}),
              (std::vector<int>{1, 1, family::kRegLayout, 1}));
    EXPECT_EQ((std::vector<int>{r[1].first, r[1].count}), (std::vector<int>{family::kRegFirmware, 1}));
    EXPECT_EQ((std::vector<int>{r[2].tableOrChannel, r[2].first, r[2].count}), (std::vector<int>{1, 32, 6}));
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(ctl("chkAllChannels")->isHidden());
    EXPECT_TRUE(ctl("chkAllChannels")->isEnabled());
    EXPECT_TRUE(ctl("lblDeviceState")->isHidden());
}

TEST_F(TermViewBase, ApplyBracketsTheWindowWithTheCodeWordOnEveryChannelAndReadsBackItsOwn)
{
    station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\" channels=\"4\">"
                           "<Channel><Values address=\"32\">0x0004 0 0x4000 0</Values></Channel></Terminal>"));
    open({kAnalog, 1, 2});
    ctl<QCheckBox>("chkAllChannels")->setChecked(true);
    setText("txtReg34", "12345");
    m_dev->clearCalls();
    apply();

    const auto w = writes();
    ASSERT_EQ(w.size(), 12u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto& code = w[static_cast<size_t>(3 * c)];
        const auto& window = w[static_cast<size_t>(3 * c + 1)];
        const auto& close = w[static_cast<size_t>(3 * c + 2)];
        EXPECT_EQ((std::vector<int>{code.tableOrChannel, code.first, code.count}), (std::vector<int>{c, 31, 1}));
        EXPECT_EQ(code.data, std::vector<int32_t>{kTerminalCodeWord});
        EXPECT_EQ((std::vector<int>{window.tableOrChannel, window.first, window.count}), (std::vector<int>{c, 32, 4}));
        EXPECT_EQ(window.data, (std::vector<int32_t>{0x0004, 0, 12345, 0}));
        EXPECT_EQ((std::vector<int>{close.tableOrChannel, close.first}), (std::vector<int>{c, 31}));
        EXPECT_EQ(close.data, std::vector<int32_t>{0});
        // The station kept it and its guard is closed again.
        EXPECT_EQ(reg(1, c, 34), 12345);
        EXPECT_EQ(reg(1, c, 31), 0);
    }
    const auto r = reads();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ((std::vector<int>{r[0].tableOrChannel, r[0].first, r[0].count}), (std::vector<int>{2, 32, 4}));
}

TEST_F(TermViewBase, WithoutTheAllChannelsBoxOnlyTheViewsChannelIsWritten)
{
    station(kPwmTerminal);
    open({kPwm, 1, 1});
    setText("editReg35", "2500");
    m_dev->clearCalls();
    apply();
    const auto w = writes();
    ASSERT_EQ(w.size(), 3u);
    for (const auto& call : w)
        EXPECT_EQ(call.tableOrChannel, 1);
    EXPECT_EQ(reg(1, 1, 35), 2500);
    EXPECT_EQ(reg(1, 0, 35), 1000);
    EXPECT_EQ(text("editReg35"), "2500");
}

TEST_F(TermViewBase, TheCodeWordIsTheSettingOfTheDeviceFamily)
{
    ASSERT_TRUE(RegAccess().CreateRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("TerminalCodeWord"),
                                            QStringLiteral("0x1234")));
    ASSERT_EQ(devcom::terminalCodeWord(), 0x1234);
    station(kPwmTerminal);
    open({kPwm, 1, 0});
    m_dev->clearCalls();
    apply();
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().front().data, std::vector<int32_t>{0x1234});
}

TEST_F(TermViewBase, AOneChannelTerminalHidesTheAllChannelsBox)
{
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\"/>"));
    open({kPwm, 1, 0});
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());
}

TEST_F(TermViewBase, OfflineTheViewTouchesNoDeviceAndApplyOnlyConverts)
{
    station(kPwmTerminal);
    Opening o{kPwm, 1, 0};
    o.online = false;
    open(o);
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(text("lblValuePos"), "1");
    EXPECT_EQ(text("lblValueChannel"), "1");
    EXPECT_EQ(text("lblFirmwareValue"), "ValueFirmware");
    EXPECT_FALSE(ctl("chkAllChannels")->isEnabled());
    EXPECT_FALSE(ctl("chkAllChannels")->isHidden());
    EXPECT_EQ(text("editReg35"), "0");
    EXPECT_TRUE(ticked("optFeature_0"));

    // A number between two steps of 8 is refused naming them, never rounded.
    setText("editReg37", "13");
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains("8 oder 16")) << answers.messages()[0].text.toStdString();
    }
    setText("editReg37", "24");
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(text("editReg37"), "24");   // 24 / 8 = 3 -> shown as 24
}

TEST_F(TermViewBase, ANodeWithoutPositionKeepsThePlaceholdersAndReadsNothing)
{
    station(kPwmTerminal);
    Opening o{kPwm, 1, 0};
    o.withPos = false;
    open(o);
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(text("lblValuePos"), "ValuePos");
    EXPECT_EQ(text("lblValueType"), "ValueType");
    EXPECT_EQ(text("lblValueChannel"), "ValueKanal");
    EXPECT_EQ(text("lblFirmwareValue"), "ValueFirmware");
    EXPECT_EQ(text("editReg35"), "0");

    // Apply would address position -1: it is refused.
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(TermViewBase, LanguagesSetTheCaptionsAndTheDescription)
{
    station(kPwmTerminal);
    open({kPwm, 1, 0, 9});
    EXPECT_EQ(text("cmdApply"), "&Apply");
    EXPECT_EQ(text("cmdCancel"), "&Cancel");
    EXPECT_EQ(text("chkAllChannels"), "Take settings for all channels of this terminal");
    EXPECT_EQ(text("lblPos"), "Pos:");
    EXPECT_EQ(text("lblChannel"), "Channel:");
    EXPECT_EQ(text("lblType"), "Type:");
    EXPECT_EQ(text("lblFirmware"), "Firmware:");
    EXPECT_EQ(text("lblValueType"), "QT2752-0000     (Terminal)");

    open({kPwm, 1, 0, 7});
    EXPECT_EQ(text("cmdApply"), QString::fromUtf8("&Übernehmen"));
    EXPECT_EQ(text("cmdCancel"), "&Abbrechen");
    EXPECT_EQ(text("lblPos"), "Pos.:");
    EXPECT_EQ(text("lblType"), "Typ:");
    EXPECT_EQ(text("lblValueType"), "QT2752-0000     (Klemme)");
}

TEST_F(TermViewBase, CancelAsksTheHostToUnload)
{
    station(kPwmTerminal);
    open({kPwm, 1, 0});
    QSignalSpy spy(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    click("cmdCancel");
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.front().front().toString(), "ReqUnload");
}

TEST_F(TermViewBase, AParamsTextWithoutLanguageIsAnErrorForTheHost)
{
    station(kPwmTerminal);
    Opening o{kPwm, 1, 0};
    o.params = QStringLiteral("<Params><CompanyId>0</CompanyId><UserData>0</UserData></Params>");
    EXPECT_THROW(open(o), std::exception);
    EXPECT_TRUE(m_dev->calls().empty());
}

// A failed read of the register window: the view says so and writes nothing until a read succeeds.
TEST_F(TermViewBase, AfterAFailedReadApplyWritesNothingAndReadsAgain)
{
    station(kPwmTerminal);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, 32, 1, false, ComErrTimeout1});
    open({kPwm, 1, 0});
    EXPECT_FALSE(ctl("lblDeviceState")->isHidden());
    EXPECT_TRUE(text("lblDeviceState").contains("R32..R37"));
    EXPECT_TRUE(text("lblDeviceState").contains("ComErrTimeout1"));
    // Nothing not read is shown as a value: the field is blank, the frame grey.
    EXPECT_EQ(text("editReg35"), "");
    EXPECT_FALSE(ctl("Frame_0")->isEnabled());

    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().front().text.contains("R32..R37"));
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(1, 0, 32), 0x0004);
    EXPECT_EQ(reg(1, 0, 35), 1000);
    // The read again succeeded: the view shows the terminal and the next Apply writes.
    EXPECT_EQ(text("editReg35"), "1000");
    EXPECT_TRUE(ctl("lblDeviceState")->isHidden());
    setText("editReg35", "1500");
    apply();
    EXPECT_EQ(reg(1, 0, 35), 1500);
    EXPECT_EQ(reg(1, 0, 33), 7);   // the registers without control went back as read
}

TEST_F(TermViewBase, AReadThatFailsAsACallIsShownAndDoesNotCrash)
{
    station(kPwmTerminal);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, -1, -1, true, 91});
    open({kPwm, 1, 0});
    EXPECT_FALSE(ctl("lblDeviceState")->isHidden());
    EXPECT_EQ(text("lblFirmwareValue"), "?");
    EXPECT_TRUE(ctl("chkAllChannels")->isEnabled());   // the channel count is unknown: ticked, it writes nothing
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(writes().empty());
}

TEST_F(TermViewBase, AFailedWriteIsReported)
{
    station(kPwmTerminal);
    open({kPwm, 1, 0});
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), -1, -1, 32, 1, false, ComErrRegResponse});
    forms::ScopedMsgBoxAnswer answers;
    setText("editReg35", "1200");
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages().front().text.contains("ComErrRegResponse"));
    EXPECT_EQ(reg(1, 0, 31), 0);        // the guard was closed all the same
    EXPECT_EQ(reg(1, 0, 35), 1000);
    // What was typed stays over the read-back, and the box says so: the next Apply writes it.
    EXPECT_TRUE(answers.messages().front().text.contains("bleibt in seinem Feld"));
    EXPECT_EQ(text("editReg35"), "1200");
    apply();
    EXPECT_EQ(reg(1, 0, 35), 1200);
}

// A channel whose code word the terminal does not take gets no window written behind it (the
// terminal would take none of it); the report says so and the bracket is closed; the other
// channels are written.
TEST_F(TermViewBase, NoWindowIsWrittenBehindACodeWordNotTaken)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "answer lost" : "refused");
        station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\" channels=\"4\">"
                               "<Channel><Values address=\"32\">0x0004 0 0x4000 0</Values></Channel></Terminal>"));
        open({kAnalog, 1, 2});
        ctl<QCheckBox>("chkAllChannels")->setChecked(true);
        setText("txtReg34", "12345");
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), -1, 1, 31, 1, false,
                                     lost ? ComErrTimeout1 : ComErrRegResponse};
        f.answerLost = lost;
        m_dev->addFailure(f);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        std::vector<int> channelTwo;
        for (const auto& call : writes())
            if (call.tableOrChannel == 1)
                channelTwo.push_back(call.first);
        EXPECT_EQ(channelTwo, (std::vector<int>{31, 31})) << "the code word and the close";
        EXPECT_NE(reg(1, 1, 34), 12345);
        EXPECT_EQ(reg(1, 1, 31), 0);
        for (const int c : {0, 2, 3})
            EXPECT_EQ(reg(1, c, 34), 12345) << c;
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().front().text.contains(QStringLiteral("Kanal 2: R32..R35 wurden nicht geschrieben")))
            << answers.messages().front().text.toStdString();
    }
}

// Apply for all channels tells each channel's own outcome: the window written, or not and why. Where
// every window was written (only a closing code word failed) what was typed is not said to stay
// for the next Apply: the read-back shows what the terminal holds.
TEST_F(TermViewBase, ApplyForAllChannelsTellsEachChannelsOutcome)
{
    const struct {
        const char* what;
        int channel;             // whose write fails
        int first;               // the failing write: 32 the window, 31 a code word (the closing one)
        int after;               // matching writes that pass first
        const char* told[3];     // lines of the box, in this order
        bool typedStays;
    } cases[] = {
        {"channel 2's window refused", 1, 32, 0,
         {"Kanal 1: R32..R37 geschrieben", "Kanal 2: R32..R37", nullptr}, true},
        {"channel 1's closing code word refused", 0, 31, 1,
         {"Kanal 1: R32..R37 geschrieben", "Kanal 1: R31", "Kanal 2: R32..R37 geschrieben"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(kPwmTerminal);
        open({kPwm, 1, 0});
        ctl<QCheckBox>("chkAllChannels")->setChecked(true);
        setText("editReg35", "1200");
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), -1, c.channel, c.first, 1, false, ComErrRegResponse};
        f.after = c.after;
        m_dev->addFailure(f);
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        const QStringList lines = answers.messages().front().text.split(u'\n');
        int at = -1;
        for (const char* t : c.told) {
            if (!t)
                continue;
            const auto next = std::find_if(lines.begin() + (at + 1), lines.end(),
                                           [t](const QString& l) { return l.startsWith(QString::fromUtf8(t)); });
            ASSERT_NE(next, lines.end()) << t << " in " << answers.messages().front().text.toStdString();
            at = static_cast<int>(next - lines.begin());
        }
        EXPECT_EQ(answers.messages().front().text.contains(QStringLiteral("bleibt in seinem Feld")), c.typedStays)
            << answers.messages().front().text.toStdString();
        EXPECT_EQ(reg(1, 0, 35), 1200);
        EXPECT_EQ(reg(1, 1, 35), c.first == 32 ? 1000 : 1200);
    }
}

// A write whose answer is lost is not called "not written": the terminal may hold the new value,
// and the read-back after Apply shows what it holds.
TEST_F(TermViewBase, AWriteWithoutAnswerIsNotCalledNotWritten)
{
    station(kPwmTerminal);
    open({kPwm, 1, 0});
    sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncWriteReq"), -1, -1, 32, 1, false, ComErrTimeout1};
    lost.answerLost = true;
    m_dev->addFailure(lost);
    forms::ScopedMsgBoxAnswer answers;
    setText("editReg35", "1200");
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    const QString told = answers.messages().front().text;
    EXPECT_TRUE(told.contains(QStringLiteral("Kanal 1: R32..R37: keine verwertbare Antwort (ComErrTimeout1); die Station hat das "
                                             "Geschriebene vielleicht übernommen")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("nicht geschrieben"))) << told.toStdString();
    EXPECT_EQ(reg(1, 0, 35), 1200);
    EXPECT_EQ(text("editReg35"), "1200");   // read back: what the terminal holds
    EXPECT_EQ(reg(1, 0, 31), 0);
}

// An entry that is no number stops Apply before anything is written and names the field.
TEST_F(TermViewBase, AnEntryThatIsNoNumberStopsApplyAndNamesTheField)
{
    struct Case {
        const char* field;
        const char* entry;
        const char* caption;
    };
    const Case cases[] = {
        {"editReg35", "abc", "Periodendauer PWM-Modus"},
        {"editReg37", "1e3", "Impulsdauer Schrittmotor-Mode"},
        {"editReg35", "99999999999999999999", "Periodendauer PWM-Modus"},
    };
    station(kPwmTerminal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        poke(1, 0, 32, 0x0004);
        open({kPwm, 1, 0});
        ctl<QCheckBox>("chkFeature_2")->setChecked(false);
        setText(c.field, QString::fromUtf8(c.entry));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(reads().empty());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().front().text.contains(QString::fromUtf8(c.caption)))
            << answers.messages().front().text.toStdString();
        EXPECT_EQ(reg(1, 0, 32), 0x0004);
        // Corrected, the same Apply writes the box as well.
        setText(c.field, QStringLiteral("16"));
        apply();
        EXPECT_EQ(reg(1, 0, 32), 0x0000);
    }
}


// A refused entry ends Apply in every terminal and serial view: the message names the field and
// says that nothing was written, and nothing is, not even what the user switched on with it.
TEST_F(TermViewBase, ARefusedEntryEndsApplyAndNothingIsWritten)
{
    struct Case {
        const char* progId;
        const char* terminal;
        std::vector<const char*> clicks;
        const char* field;
        const char* entry;
        int language;
        const char* message;
    };
    const Case cases[] = {
        {"TvkTerm.clsQT3852", "<Terminal type=\"3852\" firmware=\"1A\" channels=\"2\"/>", {"chkFeature_4"}, "editReg35",
         "70000", 7, "Grenzwert 1: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"TvkTerm.clsQT4552", "<Terminal type=\"4552\" firmware=\"2A\"/>", {"chkFeature_0"}, "txtReg34", "70000", 9,
         "Analog Output Gain: \"70000\" is not between 0 and 65535. Nothing was written."},
        {"TvkTerm.clsQT4552", "<Terminal type=\"4552\" firmware=\"2A\"/>", {"chkFeature_5"}, "txtReg35", "-1", 7,
         "Wert: \"-1\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"TvkTerm.clsQV6771", "<Terminal type=\"6771\" firmware=\"1A\"/>", {}, "txtWatchdogTimevalue", "70000", 7,
         "Watchdog Zeit: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"TvkTerm.clsQT2752", "<Terminal type=\"2752\" firmware=\"1A\" channels=\"2\"/>", {"chkFeature_0"}, "editReg35",
         "65536", 7, "Periodendauer PWM-Modus [µs]: \"65536\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"TvkTerm.clsQT6571", "<Terminal type=\"6571\" firmware=\"1A\"/>", {"chkFeature_0"}, "editReg34", "655360", 9,
         "RCV Timeout [ms]: \"655360\" is not between 0 and 655350. Nothing was written."},
        // No number: a caption of its own colon ("Value:") is followed by one blank, as in the
        // range message, not by a second colon.
        {"TvkTerm.clsQT4552", "<Terminal type=\"4552\" firmware=\"2A\"/>", {"chkFeature_5"}, "txtReg35", "abc", 9,
         "Value: \"abc\" is not a number; enter a number between 0 and 65535. Nothing was written."},
        {"TvkTerm.clsQT4552", "<Terminal type=\"4552\" firmware=\"2A\"/>", {"chkFeature_0"}, "txtReg33", "abc", 7,
         "Analogausgang Offset: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. Es wurde nichts "
         "geschrieben."},
        {"TvkTerm.clsQT2752", "<Terminal type=\"2752\" firmware=\"1A\"/>", {"chkFeature_0"}, "editReg36", "abc", 9,
         "Duty Cycle (32767=100%): \"abc\" is not a number; enter a number between 0 and 65535. Nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        station(QString::fromUtf8(c.terminal));
        const QString progId = QString::fromUtf8(c.progId);
        open({progId, 1, 0, c.language});
        std::vector<uint16_t> before;
        for (int r = 31; r < 64; ++r)
            before.push_back(reg(1, 0, r));
        for (const char* box : c.clicks)
            click(QLatin1String(box));
        setText(QLatin1String(c.field), QLatin1String(c.entry));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages().front().text.toStdString(), c.message);
        EXPECT_TRUE(writes().empty());
        for (int r = 31; r < 64; ++r)
            EXPECT_EQ(reg(1, 0, r), before[static_cast<size_t>(r - 31)]) << "R" << r;
        // The entry stays as typed, for the user to correct.
        EXPECT_EQ(text(QLatin1String(c.field)).toStdString(), c.entry);
    }
}

// The number fields take the decimal separator of the user's number settings (and "."), whatever
// the view's language: one reading for every terminal view.
TEST_F(TermViewBase, NumberFieldsTakeTheInterfacesDecimalSeparatorWhateverTheMachinesSettings)
{
    struct Case {
        QLocale locale;
        int language;
        const char* entry;
        std::optional<uint16_t> r35;   // nothing: refused as no number
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), 7, "1500,0", 3},
        {QLocale(QLocale::German, QLocale::Germany), 9, "1500.0", 3},
        {QLocale(QLocale::German, QLocale::Germany), 9, "1250,2", std::nullopt},
        {QLocale(QLocale::German, QLocale::Germany), 7, "749.6", std::nullopt},
        {QLocale(QLocale::German, QLocale::Germany), 7, "1.250,2", std::nullopt},
        {QLocale(QLocale::English, QLocale::UnitedStates), 9, "1250,2", std::nullopt},
        {QLocale(QLocale::English, QLocale::UnitedStates), 7, "1500,0", 3},
        {QLocale(QLocale::English, QLocale::UnitedStates), 7, "1250.2", std::nullopt},
        {QLocale::c(), 7, "500,0", 1},
        {QLocale::c(), 7, "1.000", std::nullopt},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale.name().toStdString() << " " << c.language << " " << c.entry);
        QLocale::setDefault(c.locale);
        station(QStringLiteral("<Terminal type=\"2162\" firmware=\"1A\" channels=\"2\">"
                               "<Option name=\"defaults\" value=\"off\"/></Terminal>"));
        poke(1, 0, 35, 7);
        open({QStringLiteral("TvkTerm.clsQT2162"), 1, 0, c.language});
        setText(QStringLiteral("editReg35"), QLatin1String(c.entry));
        forms::ScopedMsgBoxAnswer answers;
        apply();
        if (c.r35) {
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_EQ(reg(1, 0, 35), *c.r35);
        } else {
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages().front().text.contains(QLatin1String(c.entry)));
            EXPECT_EQ(reg(1, 0, 35), 7);
        }
    }
    QLocale::setDefault(before);
}

// Without the layout word R11 (refused by the terminal; a lost answer would end the opening there)
// the channels of the terminal are not known: the box stays offered, its own channel is written
// without it, and with it nothing is written (the user is told).
TEST_F(TermViewBase, WithoutTheLayoutWordTheAllChannelsBoxWritesNothing)
{
    station(QStringLiteral("<Terminal type=\"1751\" firmware=\"1A\" channels=\"2\">"
                           "<Option name=\"defaults\" value=\"off\"/></Terminal>"));
    poke(1, 0, 32, 0x0100);
    poke(1, 1, 32, 0x0100);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, family::kRegLayout, 1, false, ComErrRegResponse});
    open({QStringLiteral("TvkTerm.clsQT1751"), 1, 0});
    EXPECT_FALSE(ctl("chkAllChannels")->isHidden());
    EXPECT_TRUE(ctl("chkAllChannels")->isEnabled());
    EXPECT_TRUE(text("lblDeviceState").contains("R11"));

    ctl<QCheckBox>("chkAllChannels")->setChecked(true);
    click("chkFeature_1");
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().front().text.contains("R11")) << answers.messages().front().text.toStdString();
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(1, 0, 32), 0x0100);
    EXPECT_EQ(reg(1, 1, 32), 0x0100);

    // The entries stay; without the box the view's own channel is written.
    EXPECT_TRUE(ticked("chkFeature_1"));
    ctl<QCheckBox>("chkAllChannels")->setChecked(false);
    apply();
    EXPECT_EQ(reg(1, 0, 32), 0x0900);
    EXPECT_EQ(reg(1, 1, 32), 0x0100);
}

} // namespace tvk::test
