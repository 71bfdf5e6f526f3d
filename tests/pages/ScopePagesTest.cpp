// The oscilloscope-type input pages against the simulated station: what opening reads and shows,
// what Apply writes (an unchanged Apply writes back exactly what was read, a change reaches only
// its register), the error paths (nothing written after a failed read, R31 back at 0 after a
// failed write), the value boxes, offline, and the two languages.
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "PageFixture.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/registry/RegAccess.h"
#include "views/termhw/measure/TriggerEditor.h"

namespace tvk::test {
namespace {

// Registers of both channels that no control shows as read: unknown mode bits, process-image bytes
// and list values without an option or item, trigger words with bits no picture stands for, the
// ends of the boxes' spins, the registers never shown.
const std::vector<std::tuple<int, int, uint16_t>> kOdd = {
    {0, 32, 0xF4AF}, {1, 32, 0x1234}, {0, 33, 0x8001}, {1, 33, 0xFFF6}, {0, 34, 7}, {1, 34, 8},
    {0, 35, 100},    {1, 35, 200},    {0, 36, 4000},   {1, 36, 7},      {0, 37, 0x001C}, {1, 37, 0x2A2B},
    {0, 38, 30},     {0, 39, 21},     {1, 38, 22},     {1, 39, 3},      {0, 40, 0x1000}, {0, 46, 0x0300},
    {1, 40, 0x0701}, {1, 46, 0xF580}, {0, 45, 0x4545}, {1, 51, 0x5151}, {0, 52, 9},      {1, 52, 10},
    {0, 53, 0x5353}, {1, 55, 0x5555}, {0, 56, 11},     {1, 56, 12},
};

class ScopePages : public PageTest {
protected:
    void twoChannelStation()
    {
        station(terminal("3912", 2));
        for (const auto& [ch, r, v] : kOdd)
            poke(1, ch, r, v);
    }
    void oneChannelStation(int channels = 1) { station(terminal("3911", channels)); }
    // The editor of the page (its class is compiled into this test as well).
    termhw::TriggerEditor* editor() const { return static_cast<termhw::TriggerEditor*>(ctl(QStringLiteral("trgEditor"))); }
    std::vector<uint16_t> registers(int channel) const
    {
        std::vector<uint16_t> out;
        for (int r = 31; r <= 56; ++r)
            out.push_back(reg(1, channel, r));
        return out;
    }
    bool selected(const QString& name) const { return ctl<QAbstractButton>(name)->isChecked(); }
};

TEST_F(ScopePages, TwoChannelsOpenedAndAppliedUnchangedWriteBackExactlyWhatWasRead)
{
    twoChannelStation();
    const auto before0 = registers(0), before1 = registers(1);
    open(page("configQT3912", "QT3912-0000", 1));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1 + 2"));
    EXPECT_EQ(reads().size(), 51u);
    EXPECT_EQ(reads().front().tableOrChannel, 1) << "the firmware of the page's channel";
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isHidden());

    // What the odd values show.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(selected(QStringLiteral("optMode_%1").arg(i)));
    EXPECT_TRUE(ticked(QStringLiteral("chkMode_1")));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_14")), QStringLiteral("-32767"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("-10"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_3")), QStringLiteral("4000"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_13")), QStringLiteral("11"));
    EXPECT_TRUE(selected(QStringLiteral("optPzd_4")));
    EXPECT_TRUE(selected(QStringLiteral("optPzd_12")));
    EXPECT_TRUE(selected(QStringLiteral("optPzd_16")));
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_0"))->currentIndex(), -1);
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_1"))->currentIndex(), 21);
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_0"))->count(), 22);

    m_dev->clearCalls();
    apply();
    EXPECT_EQ(writeCount(), 54);
    const auto seq = writeSequence();
    EXPECT_EQ(seq[0], std::make_tuple(0, 31, int(devcom::terminalCodeWord())));
    EXPECT_EQ(seq[1], std::make_tuple(1, 31, int(devcom::terminalCodeWord())));
    EXPECT_EQ(seq[2], std::make_tuple(0, 32, 0xF4AF));
    EXPECT_EQ(seq[3], std::make_tuple(1, 32, 0x1234));
    EXPECT_EQ(seq[52], std::make_tuple(0, 31, 0));
    EXPECT_EQ(seq[53], std::make_tuple(1, 31, 0));
    EXPECT_EQ(registers(0), before0);
    EXPECT_EQ(registers(1), before1);
    EXPECT_TRUE(reads().empty()) << "Apply does not read back";

    // A second Apply starts from what the first wrote.
    apply();
    EXPECT_EQ(registers(0), before0);
    EXPECT_EQ(registers(1), before1);
}

TEST_F(ScopePages, AChangeReachesOnlyItsRegisterAndTheChannelZeroControlsReachBothChannels)
{
    twoChannelStation();
    open(page("configQT3912", "QT3912-0000"));
    click(QStringLiteral("optMode_0"));                 // Pre-Trigger
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("300"));
    click(QStringLiteral("optPzd_2"));                  // data word 0: pulse width
    choose(QStringLiteral("cmbPzdIn_3"), 5);
    click(QStringLiteral("cmdUnit_2"));                 // unit 3, R40 of channel 1
    click(QStringLiteral("imgLogic_2"));
    click(QStringLiteral("cmdUnit_0"));
    click(QStringLiteral("imgInput_3"));                // unit 1 leaves snapshot for analog input 1
    click(QStringLiteral("chkMode_3"));
    apply();

    EXPECT_EQ(reg(1, 0, 32), 0xF1AF);
    EXPECT_EQ(reg(1, 1, 32), 0x1134);
    EXPECT_EQ(reg(1, 0, 35), 300);
    EXPECT_EQ(reg(1, 1, 35), 300);
    EXPECT_EQ(reg(1, 0, 36), 4000);
    EXPECT_EQ(reg(1, 1, 36), 7) << "channel 1 keeps its own sample amount";
    EXPECT_EQ(reg(1, 1, 52), 10);
    EXPECT_EQ(reg(1, 0, 37), 0x002B);
    EXPECT_EQ(reg(1, 1, 37), 0x2A2B);
    EXPECT_EQ(reg(1, 0, 38), 30);
    EXPECT_EQ(reg(1, 1, 39), 5);
    EXPECT_EQ(reg(1, 1, 40), 0x0603);
    EXPECT_EQ(reg(1, 0, 40), 0x0541) << "analog input 1, rising edge, time window; the snapshot's release dropped";
    EXPECT_EQ(reg(1, 0, 46), 0x0300);
    EXPECT_EQ(reg(1, 1, 46), 0xF580);
    EXPECT_EQ(reg(1, 0, 33), 0x8001);
    EXPECT_EQ(reg(1, 0, 31), 0);
    EXPECT_EQ(reg(1, 1, 31), 0);
}

TEST_F(ScopePages, TheEditorShowsTheSelectedUnit)
{
    twoChannelStation();
    open(page("configQT3912", "QT3912-0000"));
    termhw::TriggerEditor* editor = this->editor();
    EXPECT_EQ(editor->selectedUnit(), 0);
    EXPECT_TRUE(ctl<QPushButton>(QStringLiteral("cmdUnit_0"))->font().bold());
    EXPECT_TRUE(ctl<QPushButton>(QStringLiteral("cmdUnit_1"))->font().italic());
    EXPECT_TRUE(ctl(QStringLiteral("imgTarget_4"))->isVisibleTo(m_view.get()));
    click(QStringLiteral("cmdUnit_3"));
    EXPECT_EQ(editor->selectedUnit(), 3);
    EXPECT_FALSE(ctl(QStringLiteral("imgTarget_4"))->isVisibleTo(m_view.get()));
    EXPECT_EQ(editor->visibleLines().count(117), 0u);
    click(QStringLiteral("cmdUnit_2"));
    // Unit 2 read with two events shows both until the next event click.
    EXPECT_TRUE(editor->visibleLines().count(101) && editor->visibleLines().count(104));
    click(QStringLiteral("imgLogic_5"));
    EXPECT_FALSE(editor->visibleLines().count(101));
    EXPECT_TRUE(editor->visibleLines().count(106));
}

TEST_F(ScopePages, AFailedReadIsShownAndNothingIsWritten)
{
    for (const int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        twoChannelStation();
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 1, channel, 44, 1, false, ComErrTimeout1});
        open(page("configQT3912", "QT3912-0000"));
        EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("R44")));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::Critical);
    }
}

// The firmware (R9) lost at the opening stops the reading there: the refused Apply reads R9 again with
// the registers, and the header shows the firmware once it answers.
TEST_F(ScopePages, TheReadAfterALostFirmwareReadsR9Again)
{
    twoChannelStation();
    sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), 1, 0, 9, 1, false, ComErrTimeout1};
    f.answerLost = true;
    m_dev->addFailure(f);
    open(page("configQT3912", "QT3912-0000"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("?"));
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
    }
    bool r9 = false;
    for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")))
        r9 = r9 || (call.first == 9 && call.result == ComErrNo);
    EXPECT_TRUE(r9) << "R9 is read again";
    EXPECT_TRUE(text(QStringLiteral("lblFirmwareValue")).startsWith(QStringLiteral("Version "))) << text(QStringLiteral("lblFirmwareValue")).toStdString();
    EXPECT_FALSE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("R9"))) << text(QStringLiteral("lblDeviceState")).toStdString();
    // Read whole now: the next Apply writes.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_GT(writeCount(), 0);
}

// A trigger unit whose control word was not read is drawn as not known: no line of a selection and
// the pictures greyed, also where an earlier read had shown the unit; a read that gets the words
// draws them again. The first read loses channel 2's R46 (units 1 to 3 read, 4 not), the read that the
// refused Apply makes loses channel 1's R40 (no unit read).
TEST_F(ScopePages, ATriggerUnitNotReadIsDrawnAsNotKnown)
{
    const auto loseRead = [this](int channel, int reg) {
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), -1, channel, reg, 1, false, ComErrTimeout1};
        f.answerLost = true;
        m_dev->addFailure(f);
    };
    // Black strokes on a picture: drawn as known (greyed, it has none).
    const auto blackIn = [this](const QString& picture) {
        const QImage image = ctl(picture)->grab().toImage();
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += image.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
        return black;
    };
    twoChannelStation();
    loseRead(1, 46);
    open(page("configQT3912", "QT3912-0000"));
    termhw::TriggerEditor* editor = this->editor();
    EXPECT_FALSE(editor->visibleLines().empty()) << "unit 1 was read";
    click(QStringLiteral("cmdUnit_3"));
    EXPECT_TRUE(editor->visibleLines().empty()) << "unit 4 was not read";
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(blackIn(QStringLiteral("imgInput_0")), 0);
    EXPECT_EQ(blackIn(QStringLiteral("imgTarget_0")), 0);

    click(QStringLiteral("cmdUnit_0"));
    loseRead(0, 40);
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
    }
    for (int u = 0; u < 4; ++u) {
        click(QStringLiteral("cmdUnit_%1").arg(u));
        EXPECT_TRUE(editor->visibleLines().empty()) << "unit " << u + 1 << " drawn as the read before showed it";
    }
    EXPECT_EQ(blackIn(QStringLiteral("imgLogic_0")), 0);

    m_dev->clearFailures();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
    }
    EXPECT_TRUE(editor->isEnabled());
    click(QStringLiteral("cmdUnit_2"));
    EXPECT_TRUE(editor->visibleLines().count(101) && editor->visibleLines().count(104)) << "unit 3 read again";
    EXPECT_GT(blackIn(QStringLiteral("imgInput_0")), 0);
}

// A register value that its box's spin cannot take (a signed register at 0x8000, below the spin's
// -32767; a sample amount above 4000) ends showing the registers at the step that fills the boxes:
// the boxes after it, the output image, the lists and the editor keep what they showed. Apply then
// writes nothing, for nothing shown stands for what the terminal holds.
TEST_F(ScopePages, AValueItsBoxCannotShowEndsTheViewAtItsStepAndApplyWritesNothing)
{
    struct Case {
        const char* cls;
        const char* type;
        int channels;
        int channel;
        int reg;
        uint16_t value;
        int step;
        std::vector<const char*> filled;   // boxes before the one that cannot show its value
        std::vector<const char*> kept;     // boxes from it on, still at their design text
    };
    const Case cases[] = {
        {"configQT3912", "3912", 2, 0, 41, 0x8000, 9, {"lblRegValue_0", "lblRegValue_14", "lblRegValue_2", "lblRegValue_13"},
         {"lblRegValue_4", "lblRegValue_8", "lblRegValue_16", "lblRegValue_6"}},
        {"configQT3912", "3912", 2, 1, 47, 0x8000, 9, {"lblRegValue_4", "lblRegValue_8", "lblRegValue_16"},
         {"lblRegValue_20", "lblRegValue_6", "lblRegValue_22"}},
        {"configQT3912", "3912", 2, 0, 36, 5000, 9, {"lblRegValue_0", "lblRegValue_2"}, {"lblRegValue_3", "lblRegValue_12"}},
        {"configQT3911", "3911", 1, 0, 33, 0x8000, 6, {}, {"lblRegValue_0", "lblRegValue_1", "lblRegValue_13"}},
        {"configQT3911", "3911", 1, 0, 48, 0x8000, 6, {"lblRegValue_0", "lblRegValue_3", "lblRegValue_4"},
         {"lblRegValue_9", "lblRegValue_6", "lblRegValue_12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " R" + std::to_string(c.reg) + " of channel " + std::to_string(c.channel));
        // Every other register holds 5; the one register holds what its box cannot show.
        QString channels;
        for (int ch = 0; ch < c.channels; ++ch) {
            channels += QStringLiteral("<Channel index=\"%1\"><Values address=\"32\">").arg(ch);
            for (int r = 32; r <= 56; ++r)
                channels += QString::number(ch == c.channel && r == c.reg ? c.value : (r == 32 || r == 37 ? 0x0100 + 41 : 5))
                    + u' ';
            channels += QStringLiteral("</Values></Channel>");
        }
        station(QStringLiteral("<Terminal type=\"%1\" firmware=\"1A\" channels=\"%2\">").arg(QLatin1String(c.type)).arg(c.channels)
                + channels + QStringLiteral("</Terminal>"));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        open(page(c.cls, "QT39xx-0000"));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Error: DataToView  Number: %1").arg(c.step));
        for (const char* box : c.filled)
            EXPECT_EQ(shown(QLatin1String(box)), QStringLiteral("5")) << box;
        for (const char* box : c.kept)
            EXPECT_EQ(shown(QLatin1String(box)), QStringLiteral("0")) << box;
        EXPECT_FALSE(selected(QStringLiteral("optPzd_0"))) << "the output image keeps its design state";
        EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_0"))->currentIndex(), -1);
        EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("R%1").arg(c.reg)));

        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer applied{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(applied.messages().size(), 1u);
        EXPECT_TRUE(applied.messages()[0].text.endsWith(QStringLiteral("Es wurde nichts geschrieben.")))
            << applied.messages()[0].text.toStdString();
        EXPECT_EQ(reg(1, c.channel, c.reg), c.value);
    }
}

TEST_F(ScopePages, EveryFailedWriteIsReportedAndLeavesTheCodeWordRegisterAtZero)
{
    struct Case {
        const char* cls;
        int channel;   // the write that fails
        int reg;
        int writtenAfter;   // a register the failure keeps from being written
    };
    const Case cases[] = {
        {"configQT3912", 1, 31, 32}, {"configQT3912", 0, 31, 32}, {"configQT3912", 0, 40, 41}, {"configQT3912", 1, 56, -1},
        {"configQT3911", 0, 31, 32}, {"configQT3911", 0, 40, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " R" + std::to_string(c.reg) + " of channel " + std::to_string(c.channel));
        const bool two = QLatin1String(c.cls).endsWith(QLatin1String("12"));
        if (two)
            twoChannelStation();
        else
            oneChannelStation();
        open(page(c.cls, two ? "QT3912-0000" : "QT3911-0000"));
        type(QStringLiteral("lblRegValue_5"), QStringLiteral("77"));
        m_dev->clearCalls();
        m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, c.channel, c.reg, 1, false, ComErrTimeout1});
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Error: ViewToData")));
        // No answer is no refusal: the terminal may hold the value.
        EXPECT_TRUE(answers.messages()[0].text.contains(
            QStringLiteral("Kanal %1: R%2: keine verwertbare Antwort (ComErrTimeout1)").arg(c.channel + 1).arg(c.reg)))
            << answers.messages()[0].text.toStdString();
        for (int ch = 0; ch < (two ? 2 : 1); ++ch)
            EXPECT_EQ(reg(1, ch, 31), 0);
        for (const auto& [ch, r, v] : writeSequence())
            EXPECT_FALSE(r == c.writtenAfter) << "R" << r << " written after the failure";
    }
}

// One answer lost during Apply: at the code word that closes the bracket the box says that every
// register was written and that the code word may still be set; at a register, that those before it
// were written and those after it not sent. The report box gets the same.
TEST_F(ScopePages, AnApplyThatLostAnAnswerSaysWhatWasWrittenAndWhetherTheBracketMayBeOpen)
{
    struct Case {
        const char* name;
        int channel, reg, passing;   // the write whose answer is lost (after `passing` of the same)
        const char* written;
        bool mayBeOpen;
    };
    const Case cases[] = {
        {"the close of channel 1", 0, 31, 1, "Jedes Register R32..R56 wurde geschrieben.", true},
        {"the close of channel 2", 1, 31, 1, "Jedes Register R32..R56 wurde geschrieben.", true},
        {"R34 of channel 1", 0, 34, 0, "Die Register davor wurden geschrieben, die danach nicht gesendet.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        twoChannelStation();
        open(page("configQT3912", "QT3912-0000"));
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, c.channel, c.reg, 1, false, ComErrTimeout1, c.passing};
        f.answerLost = true;
        m_dev->addFailure(f);
        ScopedReportCapture report;
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString told = answers.messages()[0].text;
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.written))) << told.toStdString();
        const QString open = QStringLiteral("Kanal %1: das Codewort R31 ist vielleicht noch gesetzt").arg(c.channel + 1);
        EXPECT_EQ(told.contains(open), c.mayBeOpen) << told.toStdString();
        EXPECT_FALSE(report.lines().filter(QString::fromUtf8(c.written)).isEmpty()) << report.lines().join(u'\n').toStdString();
    }
}

TEST_F(ScopePages, OneChannelWorksOnThePagesChannelOnly)
{
    oneChannelStation(2);
    poke(1, 1, 40, 0x0901);   // a source without a picture on this terminal
    poke(1, 1, 37, 0x2A2B);
    open(page("configQT3911", "QT3911-0000", 1));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("2"));
    EXPECT_EQ(reads().size(), 26u);
    for (const auto& r : reads())
        EXPECT_EQ(r.tableOrChannel, 1);
    EXPECT_TRUE(selected(QStringLiteral("optPzd_2")));
    EXPECT_TRUE(selected(QStringLiteral("optPzd_5")));
    EXPECT_EQ(ctl<QTabWidget>(QStringLiteral("SSTab"))->count(), 3);
    m_dev->clearCalls();
    apply();
    EXPECT_EQ(writeCount(), 27);
    for (const auto& [ch, r, v] : writeSequence())
        EXPECT_EQ(ch, 1);
    EXPECT_EQ(reg(1, 1, 40), 0x0901);
    EXPECT_EQ(reg(1, 1, 37), 0x2A2B);

    // "keine Vorgabe" of data word 0 is option 8.
    click(QStringLiteral("optPzd_8"));
    apply();
    EXPECT_EQ(reg(1, 1, 37), 0x2A00);
}

TEST_F(ScopePages, ValueBoxesTakeWholeNumbersWithinTheirSpin)
{
    oneChannelStation();
    poke(1, 0, 34, 20);
    poke(1, 0, 41, 20);
    open(page("configQT3911", "QT3911-0000"));
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    };
    // A refused entry stays as typed; an emptied box shows its value again.
    const Case cases[] = {
        {"lblRegValue_1", "70000", "70000"},  {"lblRegValue_4", "-32768", "-32768"}, {"lblRegValue_4", "-32767", "-32767"},
        // The register holds the number typed: a fraction is no whole number, not rounded.
        {"lblRegValue_1", "12.5", "12.5"},    {"lblRegValue_1", "13,5", "13,5"},     {"lblRegValue_1", "14", "14"},
        {"lblRegValue_1", "", "14"},          {"lblRegValue_1", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.typed);
        type(QLatin1String(c.box), QLatin1String(c.typed));
        EXPECT_EQ(shown(QLatin1String(c.box)), QLatin1String(c.shown));
    }
    // The entry refused that stands ends every Apply, which names it and writes nothing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(),
                  "Error: ViewToData\nSkalierung Kanal 1, Anwender Gain: \"abc\" ist keine Zahl; erwartet wird eine Zahl "
                  "zwischen 0 und 65535\nEs wurde nichts geschrieben.");
    }
    ctl<forms::SpinButton>(QStringLiteral("RegSpin_1"))->stepUp();
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("15"));
    apply();
    EXPECT_EQ(reg(1, 0, 34), 15);
    EXPECT_EQ(reg(1, 0, 41), 0x8001);
}

TEST_F(ScopePages, OfflineThePageShowsItsHeaderAndAccessesNothing)
{
    twoChannelStation();
    Opening o = page("configQT3912", "QT3912-0000");
    o.online = false;
    open(o);
    EXPECT_EQ(text(QStringLiteral("lblValuePos")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1 + 2"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("ValueFirmware"));
    apply();
    EXPECT_TRUE(m_dev->calls().empty());
}

// An input-image list selects nothing until its register is read: offline it shows the first
// item's text with no item selected, in both languages and on both pages.
TEST_F(ScopePages, InputListsSelectNothingUntilTheirValueIsRead)
{
    struct Case {
        const char* cls;
        const char* type;
        int channels;
        int lists;
        int language;
    };
    for (const Case c : {Case{"configQT3911", "3911", 1, 2, 7}, Case{"configQT3911", "3911", 1, 2, 9},
                         Case{"configQT3912", "3912", 2, 4, 7}, Case{"configQT3912", "3912", 2, 4, 9}}) {
        SCOPED_TRACE(std::string(c.cls) + " language " + std::to_string(c.language));
        station(terminal(c.type, c.channels));
        pokeAll(0, {{38, 4}, {39, 21}});
        LanguageHelper lang;
        lang.SetThreadLanguage(c.language, 1);
        Opening o = page(c.cls, "QT39xx-0000");
        o.online = false;
        open(o);
        for (int k = 0; k < c.lists; ++k) {
            auto* list = ctl<QComboBox>(QStringLiteral("cmbPzdIn_%1").arg(k));
            ASSERT_EQ(list->count(), 22);
            EXPECT_EQ(list->currentIndex(), -1) << k;
            EXPECT_EQ(list->placeholderText(), list->itemText(0)) << k;
        }
        open(page(c.cls, "QT39xx-0000"));
        lang.SetThreadLanguage(7, 1);
        EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_0"))->currentIndex(), 4);
        EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_1"))->currentIndex(), 21);
    }
}

TEST_F(ScopePages, CaptionsAndListsInBothLanguages)
{
    station(terminal("3912", 2));
    LanguageHelper lang;
    lang.SetThreadLanguage(9, 1);
    open(page("configQT3912", "QT3912-0000"));
    lang.SetThreadLanguage(7, 1);
    auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
    // TVK_PAGE_PICTURES names a folder for a picture of each tab, to look at the layout.
    const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES");
    auto picture = [&](const QString& name) {
        auto* t = ctl<QTabWidget>(QStringLiteral("SSTab"));
        for (int i = 0; !pictures.isEmpty() && i < t->count(); ++i) {
            t->setCurrentIndex(i);
            m_view->grab().save(pictures + QStringLiteral("/%1-%2.png").arg(name).arg(i));
        }
        t->setCurrentIndex(0);
    };
    picture(QStringLiteral("qt3912-en"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Trigger logic"));
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Oscilloscope"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(text(QStringLiteral("Label4_0")), QStringLiteral("This function is actually not available."));
    EXPECT_EQ(text(QStringLiteral("cmdUnit_3")), QStringLiteral("Unit 4"));
    EXPECT_EQ(text(QStringLiteral("optPzd_1")), QStringLiteral("Threshold 2"));
    EXPECT_EQ(text(QStringLiteral("optMode_3")), QStringLiteral("Fast-Sampling"));
    EXPECT_EQ(ctl<QGroupBox>(QStringLiteral("Frame_19"))->title(), QStringLiteral("Scale channel 2"));
    EXPECT_EQ(ctl(QStringLiteral("imgInput_3"))->toolTip(), ctl(QStringLiteral("imgInput_4"))->toolTip());
    for (int k = 0; k < 4; ++k) {
        auto* list = ctl<QComboBox>(QStringLiteral("cmbPzdIn_%1").arg(k));
        ASSERT_EQ(list->count(), 22);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Current measurement reading"));
        EXPECT_EQ(list->itemText(16), QStringLiteral("Latched value timer 2"));
        EXPECT_EQ(list->itemText(12), QStringLiteral("Jitter Tmittel"));
    }

    open(page("configQT3911", "QT3911-0000"));
    picture(QStringLiteral("qt3911-de"));
    EXPECT_EQ(ctl<QTabWidget>(QStringLiteral("SSTab"))->tabText(1), QStringLiteral("Triggerwerte"));
    EXPECT_EQ(ctl(QStringLiteral("imgInput_1"))->toolTip(), QStringLiteral("Zeitgeber"));
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_1"))->itemText(19), QString::fromUtf8("Fehlerzähler äussere Hüllkurve"));
    lang.SetThreadLanguage(9, 1);
    open(page("configQT3911", "QT3911-0000"));
    lang.SetThreadLanguage(7, 1);
    EXPECT_EQ(ctl<QGroupBox>(QStringLiteral("Frame_12"))->title(), QStringLiteral("Scale"));
    EXPECT_EQ(ctl<QGroupBox>(QStringLiteral("Frame_4"))->title(), QStringLiteral("Data word 0"));
}

} // namespace
} // namespace tvk::test
