// The radio terminal's view: its mode and slaves as read from the terminal, Apply, and the slave
// scan through the coupler's output image against the simulated station, with a clock the test
// drives: only the control word is touched, and output word 0 gets its value back on every path.
#include <algorithm>
#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QLabel>

#include "TermViewFixture.h"
#include "viewkit/TimedWait.h"

namespace tvk::test {

namespace {
const QString kRadio = QStringLiteral("TvkTerm.clsQV6771");
// Position of the radio terminal behind the analog one; position 0 is the coupler, whose table
// kTable holds the output words.
constexpr int kRadioPosition = 2;
constexpr int kTable = family::kOutputImageTable;
} // namespace

class RadioView : public TermViewTest {
protected:
    // Three analog output channels of a word each (output words 0 to 2), then the radio terminal
    // (word 3).
    void radioStation(const QString& options = {})
    {
        // The options become children of the radio terminal's element, so a test can preset its
        // mode and registers without touching the analog terminal in front of it.
        station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\" channels=\"3\" image=\"16,16\"/>"
                               "<Terminal type=\"6771\" firmware=\"1A\">")
                + options + QStringLiteral("</Terminal>"));
    }

    // Opens the view on a node whose process data has the given variables in channel 0.
    void openRadio(const QString& variables, bool online = true)
    {
        openRadioOn(variables.isEmpty() ? QString()
                                        : QStringLiteral("<ProcessData><Channel Number=\"0\">") + variables
                                              + QStringLiteral("</Channel></ProcessData>"),
                    online);
    }
    // Opens the view on a node with the given ProcessData element (none when empty).
    void openRadioOn(const QString& processData, bool online = true)
    {
        QString error;
        // Replaces the view of an earlier call, which lets a test open the view repeatedly in a
        // loop; the station and its registers stay as they are.
        m_view.reset(qobject_cast<QWidget*>(com::ComponentRegistry::instance().create(kRadio, &error)));
        ASSERT_TRUE(m_view) << error.toStdString();
        m_view->resize(900, 600);
        m_view->show();
        xml::Node node = deviceNode({kRadio, kRadioPosition, 0, 7, QStringLiteral("QV6771-0000")});
        if (!processData.isEmpty()) {
            xml::Document pd;
            ASSERT_TRUE(pd.loadXML(processData));
            node.appendChild(pd.documentElement());
        }
        // Offline is a null device pointer; the node and the parameters are the same as online.
        DevComPtr dev = online ? DevComPtr(m_dev) : DevComPtr();
        Params p;
        p.UserData = QStringLiteral("0");
        QVariant userData(p.fullText());
        dynamic_cast<IView*>(m_view.get())->RefreshData(node, dev, userData);
    }

    // The writes to the coupler's output image as pairs of word number and value, in the order
    // sent. Writes to the terminal itself are left out, and of a write of several words only the
    // first value is kept.
    std::vector<std::pair<int, int32_t>> imageWrites() const
    {
        std::vector<std::pair<int, int32_t>> out;
        for (const auto& w : writes()) {
            if (w.position == 0 && w.tableOrChannel == kTable)
                out.emplace_back(w.first, w.data.at(0));
        }
        return out;
    }
    uint16_t word(int n) const { return reg(0, kTable, n); }
    QString sheet(const QString& name) const { return ctl(name)->styleSheet(); }
};

namespace {
// The control byte is in the high half of word 3 (offset 3.8), so a control value of 4 is written
// as 4 << 8 = 1024. The other two variables share word 3 at bit 0, and the attributes come in
// differing order, so neither place nor order may decide which variable is taken.
const QString kControlAt3Bit8 = QStringLiteral(
    "<Variable Name=\"Status\" Dir=\"STATUS\" Type=\"BYTE\" Offset=\"3.0\" Table=\"114\"/>"
    "<Variable Table=\"110\" Offset=\"3.8\" Type=\"BYTE\" Dir=\"CONTROL\" Name=\"Control\"/>"
    "<Variable Name=\"Out\" Dir=\"OUTPUT\" Type=\"BYTE\" Offset=\"3.0\" Table=\"110\"/>");
} // namespace

TEST_F(RadioView, TheScanTouchesOnlyTheControlWordAndGivesWordZeroBack)
{
    radioStation();
    // Three different values, so that a word overwritten, cleared or mixed up with its neighbour
    // is noticed at the end.
    poke(0, kTable, 0, 0x1234);
    poke(0, kTable, 1, 0x1111);
    poke(0, kTable, 2, 0x2222);
    ScopedWaitClock clock;
    openRadio(kControlAt3Bit8);
    EXPECT_EQ(text("lblModusDipSwitchValue"), "Master");
    EXPECT_FALSE(ctl("cmdScan")->isHidden());
    EXPECT_EQ(text("lblFirmwareValue"), "A1");   // R9 "1A", low byte first

    // Forgets the calls of the opening, so that the log compared below begins with the scan.
    m_dev->clearCalls();
    click("cmdScan");
    EXPECT_EQ(text("cmdScan"), "Scanning ...");
    EXPECT_FALSE(ctl("cmdApply")->isEnabled());
    EXPECT_FALSE(ctl("cmdCancel")->isEnabled());
    EXPECT_FALSE(ctl("Animation1")->isHidden());
    // Word 0 gets 0 and then 1 before the control word gets 1024. The test's clock has not moved
    // yet, so the scan stands here with its buttons locked.
    EXPECT_EQ(imageWrites(), (std::vector<std::pair<int, int32_t>>{{0, 0}, {0, 1}, {3, 1024}}));

    // The scan goes on only when the clock is moved and the event loop has run; both lines are
    // needed, and no real time passes.
    clock.advance(5000);
    QCoreApplication::processEvents();
    // The way back runs in reverse: first the control word to 0, then word 0 to the value it had
    // before the scan. Words 1 and 2 do not occur in the log at all.
    EXPECT_EQ(imageWrites(), (std::vector<std::pair<int, int32_t>>{{0, 0}, {0, 1}, {3, 1024}, {3, 0}, {0, 0x1234}}));
    EXPECT_EQ(word(0), 0x1234);
    EXPECT_EQ(word(1), 0x1111);
    EXPECT_EQ(word(2), 0x2222);
    EXPECT_EQ(word(3), 0);
    // Slaves 1, 3 and 5 (the station's answer).
    EXPECT_EQ(text("lblNumberOfSlavesValue"), "3");
    EXPECT_TRUE(sheet("lblS_1").contains(QStringLiteral("#00ff00")));
    EXPECT_FALSE(sheet("lblS_2").contains(QStringLiteral("#00ff00")));
    EXPECT_TRUE(sheet("lblS_5").contains(QStringLiteral("#00ff00")));
    EXPECT_EQ(text("cmdScan"), "Scannen");
    EXPECT_TRUE(ctl("cmdApply")->isEnabled());
    EXPECT_TRUE(ctl("Animation1")->isHidden());
}

// Opened without the terminal's first answer, the master shows no number of slaves: none was read.
TEST_F(RadioView, OpenedWithoutAnAnswerItShowsNoNumberOfSlaves)
{
    radioStation();
    // Set before the opening, because the first read is sent while the view opens.
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncReadReq"));
    openRadio(kControlAt3Bit8);
    // An empty text, not "0": a zero would claim that the terminal had been asked and had found no
    // slave.
    EXPECT_EQ(text("lblNumberOfSlavesValue"), QString());
}

// A scan started with the keyboard: the scan locks its button, which gives the focus away; at the
// scan's end the focus is on the button again.
TEST_F(RadioView, TheFocusComesBackToScanAfterTheScan)
{
    radioStation();
    ScopedWaitClock clock;
    openRadio(kControlAt3Bit8);
    // Qt reports a focus widget only for the active window, so without this wait the focus checks
    // would depend on the window system's timing.
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    auto* scan = ctl<QAbstractButton>("cmdScan");
    scan->setFocus();
    QTest::keyClick(scan, Qt::Key_Space);
    ASSERT_EQ(text("cmdScan"), "Scanning ...");
    EXPECT_NE(QApplication::focusWidget(), scan);
    clock.advance(5000);
    QCoreApplication::processEvents();
    ASSERT_EQ(text("cmdScan"), "Scannen");
    EXPECT_EQ(QApplication::focusWidget(), scan);
}

// The counterpart of offset 3.8: at offset 3.0 nothing is shifted, so the same control value 4
// goes out as 4 and not as 1024.
TEST_F(RadioView, AControlByteAtBitZeroGetsFour)
{
    radioStation();
    ScopedWaitClock clock;
    openRadio(QStringLiteral("<Variable Name=\"Control\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.0\" Table=\"110\"/>"));
    m_dev->clearCalls();
    click("cmdScan");
    // The clock still stands, so the last write so far is the one that starts the scan, not one
    // that gives the image back.
    EXPECT_EQ(imageWrites().back(), (std::pair<int, int32_t>{3, 4}));
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("lblNumberOfSlavesValue"), "3");
}

// The scan needs of the process data only the CONTROL variable's direction and offset: a channel
// without its number or a variable without its table or type does not hide the control byte.
TEST_F(RadioView, TheControlByteIsFoundInIncompleteProcessData)
{
    // In the last case channel 0 has variables but no CONTROL among them, so the search has to go
    // on to channel 1. All cases put the byte at 3.8 and therefore expect the same 1024.
    const struct {
        const char* name;
        const char* processData;
    } cases[] = {
        {"channel without Number",
         "<ProcessData><Channel><Variable Name=\"Control\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\" Table=\"110\"/>"
         "</Channel></ProcessData>"},
        {"variable without Table and Type",
         "<ProcessData><Channel Number=\"0\"><Variable Name=\"Control\" Dir=\"CONTROL\" Offset=\"3.8\"/></Channel>"
         "</ProcessData>"},
        {"an incomplete channel before the control byte",
         "<ProcessData><Channel Number=\"0\"><Variable Name=\"Status\" Dir=\"STATUS\" Offset=\"3.0\"/></Channel>"
         "<Channel Number=\"1\"><Variable Name=\"Control\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\" Table=\"110\"/>"
         "</Channel></ProcessData>"},
    };
    radioStation();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedWaitClock clock;
        openRadioOn(QLatin1String(c.processData));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        click("cmdScan");
        // A control byte that is not found is told in a message box, so no message means that it
        // was found.
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_EQ(imageWrites(), (std::vector<std::pair<int, int32_t>>{{0, 0}, {0, 1}, {3, 1024}}));
        clock.advance(5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(word(3), 0);
        EXPECT_EQ(text("lblNumberOfSlavesValue"), "3");
    }
}

TEST_F(RadioView, WithoutAControlByteTheScanIsRefused)
{
    radioStation();
    // Once no process data at all, once an OUTPUT byte at the very place where a control byte
    // could be; an output must not be taken for one.
    for (const QString& variables :
         {QString(), QStringLiteral("<Variable Name=\"Out\" Dir=\"OUTPUT\" Type=\"BYTE\" Offset=\"3.0\" Table=\"110\"/>")}) {
        openRadio(variables);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        click("cmdScan");
        EXPECT_EQ(answers.messages().size(), 1);
        // Refused before the first write: word 0 is not touched either, so nothing has to be given
        // back.
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(ctl("cmdScan")->isEnabled());
    }
}

// A write of the scan that fails ends it and gives the image back; the message tells a refused
// write from one whose answer was lost (the station may hold it).
TEST_F(RadioView, AFailedWriteEndsTheScanAndRestoresTheImage)
{
    const struct {
        int32_t code;
        const char* told;
    } cases[] = {
        {ComErrRegResponse, "Ausgangswort 3 nicht geschrieben (ComErrRegResponse)"},
        {ComErrTimeout1, "Ausgangswort 3: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene "
                         "vielleicht übernommen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        radioStation();
        poke(0, kTable, 0, 0x00AB);
        ScopedWaitClock clock;
        openRadio(kControlAt3Bit8);
        m_dev->clearCalls();
        // Fails a write to word 3 of the output image. The two writes to word 0 before it go
        // through, so the scan has already changed something that it must restore.
        m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 0, kTable, 3, 1, false, c.code});
        forms::ScopedMsgBoxAnswer answers;
        click("cmdScan");
        // The failed write is logged too, and the same two restoring writes follow it although the
        // clock was never moved: a failure does not wait for the scan's time to run out.
        EXPECT_EQ(imageWrites(), (std::vector<std::pair<int, int32_t>>{{0, 0}, {0, 1}, {3, 1024}, {3, 0}, {0, 0x00AB}}));
        EXPECT_EQ(word(0), 0x00AB);
        ASSERT_EQ(answers.messages().size(), 1);
        // The expected text has an umlaut, so it is read as UTF-8; as Latin-1 it would not match.
        EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(c.told)))
            << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(ctl("cmdScan")->isEnabled());
        EXPECT_EQ(text("cmdScan"), "Scannen");
    }
}

TEST_F(RadioView, AViewClosedDuringTheScanGivesTheImageBack)
{
    radioStation();
    poke(0, kTable, 0, 0x0F0F);
    ScopedWaitClock clock;
    openRadio(kControlAt3Bit8);
    click("cmdScan");
    // Shows that the scan is under way; otherwise the two checks after the closing would hold
    // without any restoring.
    EXPECT_EQ(word(3), 1024);
    // No events are processed after this, so the image must be given back before the view's
    // destruction ends.
    m_view.reset();
    EXPECT_EQ(word(3), 0);
    EXPECT_EQ(word(0), 0x0F0F);
}

TEST_F(RadioView, ModesAndSlavesAsRead)
{
    // Read as two ASCII characters the codes are MA, S1 to S7 and SB. Both byte orders are
    // accepted and the colour tells them apart: 0x5331 gives "Slave 1" in blue, the swapped 0x3153
    // the same in black. 0x5338 would be S8, which no slave has, so it is shown in red as unknown.
    const struct {
        uint16_t r16;
        const char* caption;
        const char* colour;
        bool master;
    } modes[] = {
        {0x4D41, "Master", "#0000ff", true},          {0x414D, "Master", "#000000", true},
        {0x5331, "Slave 1", "#0000ff", false},        {0x3153, "Slave 1", "#000000", false},
        {0x3753, "Slave 7", "#000000", false},        {0x5342, "Slave Broadcast", "#0000ff", false},
        {0x4253, "Slave Broadcast", "#000000", false}, {0x0000, "Unknown", "#ff0000", false},
        {0x5338, "Unknown", "#ff0000", false},
    };
    radioStation();
    for (const auto& m : modes) {
        SCOPED_TRACE(m.r16);
        poke(kRadioPosition, 0, 16, m.r16);
        openRadio(kControlAt3Bit8);
        EXPECT_EQ(text("lblModusDipSwitchValue"), QLatin1String(m.caption));
        EXPECT_TRUE(sheet("lblModusDipSwitchValue").contains(QLatin1String(m.colour)));
        // An unknown mode gets the slave's layout: no scan and no slave list, but the watchdog
        // field.
        EXPECT_EQ(ctl("cmdScan")->isHidden(), !m.master);
        EXPECT_EQ(ctl("frmSlaves")->isHidden(), !m.master);
        EXPECT_EQ(ctl("txtWatchdogTimevalue")->isHidden(), m.master);
    }

    // Bit k-1 stands for slave k: 0x0041 has bits 0 and 6, so slaves 1 and 7. Bit 7 and the high
    // byte do not count, so 0x0080 finds none and 0x0106 only slaves 2 and 3.
    const struct {
        uint16_t r40;
        std::vector<int> found;
    } slaves[] = {{0x0041, {1, 7}}, {0x0080, {}}, {0x00FF, {1, 2, 3, 4, 5, 6, 7}}, {0x0106, {2, 3}}};
    // The loop above left an unknown mode in R16; the slave list needs the master again.
    poke(kRadioPosition, 0, 16, 0x4D41);
    for (const auto& s : slaves) {
        SCOPED_TRACE(s.r40);
        poke(kRadioPosition, 0, 40, s.r40);
        openRadio(kControlAt3Bit8);
        EXPECT_EQ(text("lblNumberOfSlavesValue"), QString::number(s.found.size()));
        for (int k = 1; k <= 7; ++k)
            EXPECT_EQ(sheet(QStringLiteral("lblS_%1").arg(k)).contains(QStringLiteral("#00ff00")),
                      std::count(s.found.begin(), s.found.end(), k) == 1)
                << k;
    }
}

TEST_F(RadioView, ApplyWritesChannelAndWatchdogAndKeepsTheRest)
{
    // Mode S1 brings the layout that shows the watchdog field. The thirteen values begin at R32,
    // so the channel 5 is in R32 and the watchdog 300 in R38.
    radioStation(QStringLiteral("<Option name=\"mode\" value=\"S1\"/>"
                                "<Channel><Values address=\"32\">5 1 2 3 4 5 300 7 0x0015 9 10 11 12</Values></Channel>"));
    openRadio(kControlAt3Bit8);
    EXPECT_EQ(text("txtChannelNumberValue"), "5");
    EXPECT_EQ(text("txtWatchdogTimevalue"), "300");
    setText("txtChannelNumberValue", QStringLiteral("12"));
    setText("txtWatchdogTimevalue", QStringLiteral("250"));
    m_dev->clearCalls();
    apply();
    // The window is written whole, so the eleven registers without a change must go back with the
    // values read, among them 0x0015 in R40.
    EXPECT_EQ(lastWindowWrite(32), (std::vector<int32_t>{12, 1, 2, 3, 4, 5, 250, 7, 0x0015, 9, 10, 11, 12}));

    // Not a number: one message, and nothing is written, not even the valid watchdog value beside
    // it.
    setText("txtChannelNumberValue", QStringLiteral("zwölf"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(writes().empty());

    // Offline: no device, the slave layout, the placeholders.
    openRadio(kControlAt3Bit8, false);
    EXPECT_EQ(text("lblFirmwareValue"), "xxx");
    EXPECT_EQ(text("lblModusDipSwitchValue"), "Unknown");
    EXPECT_TRUE(ctl("cmdScan")->isHidden());
}

} // namespace tvk::test
