// The load cell page against the simulated station: every register at channel 0, the order of
// Apply with R32 read again inside the bracket, an unchanged Apply that writes back exactly what
// was read, the packed filter register, the interval texts, and the firmware rule.
#include <QRadioButton>

#include "PageFixture.h"
#include "platform/devcom/DeviceFamilySettings.h"

namespace tvk::test {
namespace {

// Shared station setup for the page tests. Each test sets up the station, pokes the registers it
// cares about, and only then opens the page, because the controls are filled from what is read
// while opening.
class LoadCellPage : public PageTest {
protected:
    // Puts one terminal in the simulated station and fills channel 0, the channel nearly all of
    // the page's register traffic goes to. R32 is not poked here, so a test that needs other
    // feature bits pokes it after this call and before open().
    void loadCellStation(const char* firmware = "2B", int channels = 1)
    {
        station(terminal("3976", channels, firmware));
        // R32 = 0; R35..R49.
        const uint16_t values[] = {50, 205, 0x0123, 1000, 600, 50, 10, 1000, 20, 3, 1200, 100, 10, 5, 500};
        for (int i = 0; i < 15; ++i)
            poke(1, 0, 35 + i, values[i]);
        // Recognisable values in two registers the page must leave alone. The unchanged Apply test
        // looks for 0x3333 again afterwards.
        poke(1, 0, 33, 0x3333);
        poke(1, 0, 34, 0x3434);
    }
    // Builds expected texts through the page's own number formatting, so no decimal separator is
    // fixed in the tests.
    QString number(double v, int decimals) const { return pageNumbers().toString(v, 'f', decimals); }
};

TEST_F(LoadCellPage, OpensAtChannelZeroAndShowsTheRegistersByTheirRows)
{
    loadCellStation("2B", 2);
    // The page is opened for channel index 1, which the label shows counted from one. This
    // separates the firmware read, made on channel 1, from the register reads, which must go to
    // channel 0.
    open(page("configQT3976", "QT3976-0000", 1));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("2"));
    EXPECT_EQ(reads().front().tableOrChannel, 1) << "the firmware of the page's channel";
    for (size_t i = 1; i < reads().size(); ++i)
        EXPECT_EQ(reads()[i].tableOrChannel, 0);
    EXPECT_EQ(reads().size(), 1u + 1u + 15u) << "R9, R32, R35 to R49; R33 and R34 are not the page's";

    // R32 = 0: the inverted boxes are checked, the others not, and "Skalierung" is selected.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(ticked(QStringLiteral("chkFeature_%1").arg(i)), i >= 2 && i <= 5) << i;
    EXPECT_TRUE(ticked(QStringLiteral("optUserSkale_0")));
    // Box n shows R(35 + n), so box 0 is R35 and box 10 is R45.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("50 kg"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("205 mV/V"));
    // R37 is packed: the number sits above the low four bits, so 0x0123 >> 4 = 0x12 = 18. The low
    // bits 0011 drive the filter boxes, where bit 0 ticks the first and bit 1, being inverted,
    // unticks the second.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("18"));
    EXPECT_TRUE(ticked(QStringLiteral("chkFilter_0")));
    EXPECT_FALSE(ticked(QStringLiteral("chkFilter_1")));
    // R39 counts tenths of a second: 600 / 10 = 60.0 s.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_4")), number(60.0, 1) + QStringLiteral(" s"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_5")), number(5.0, 1) + QStringLiteral(" s"));
    // R40 is the base interval, 50 / 10 = 5.0 s, and R41 is a multiple of it: 10 x 5.0 = 50.0 s.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_6")), number(50.0, 1) + QStringLiteral(" s")) << "R41 x R40 / 10";
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_9")), number(15.0, 1) + QStringLiteral(" s")) << "R44 x R40 / 10";
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_10")), QStringLiteral("1200 mV"));
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    if (const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt3976-de.png"));
}

TEST_F(LoadCellPage, AnUnchangedApplyReadsR32InsideTheBracketAndWritesBackWhatWasRead)
{
    loadCellStation();
    poke(1, 0, 32, 0x1C08);   // bit 3 and bit 12 set, bits 10 and 11 set
    poke(1, 0, 37, 0x001C);   // bits 2 and 3 of the filter register set
    open(page("configQT3976", "QT3976-0000"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("1"));
    EXPECT_TRUE(ticked(QStringLiteral("optUserSkale_1")));
    // The terminal sets a bit without a control after the page has read it.
    poke(1, 0, 32, 0xBC08);
    // Drops the reads made while opening, so the recorded calls start with Apply.
    m_dev->clearCalls();
    apply();

    // R31, read R32, R32, R35..R49, R31 <- 0; then everything read again.
    const auto calls = m_dev->calls();
    // Each call is reduced to its direction and first register, which makes the whole sequence
    // comparable in one check.
    std::vector<std::pair<char, int>> order;
    for (const auto& c : calls)
        order.emplace_back(c.method == QLatin1String("VbRegSyncWriteReq") ? 'w' : 'r', c.first);
    std::vector<std::pair<char, int>> expected = {{'w', 31}, {'r', 32}, {'w', 32}};
    for (int r = 35; r <= 49; ++r)
        expected.emplace_back('w', r);
    expected.emplace_back('w', 31);
    expected.emplace_back('r', 32);
    for (int r = 35; r <= 49; ++r)
        expected.emplace_back('r', r);
    EXPECT_EQ(order, expected);
    // The opening write must carry the code word, not just hit R31; the closing write of 0 is
    // checked through R31's final value.
    EXPECT_EQ(writeSequence().front(), std::make_tuple(0, 31, int(devcom::terminalCodeWord())));

    // 0xBC08 adds bits 13 and 15 to the 0x1C08 seen at opening. A value built from that earlier
    // read would clear both.
    EXPECT_EQ(reg(1, 0, 32), 0xBC08) << "the kept bits as the terminal held them inside the bracket";
    EXPECT_EQ(reg(1, 0, 37), 0x001C);
    EXPECT_EQ(reg(1, 0, 33), 0x3333);
    EXPECT_EQ(reg(1, 0, 31), 0);
}

TEST_F(LoadCellPage, ControlsChangeOnlyTheirBits)
{
    loadCellStation();
    poke(1, 0, 32, 0x1008);
    open(page("configQT3976", "QT3976-0000"));
    click(QStringLiteral("chkFeature_10"));   // off: bit 12 cleared
    click(QStringLiteral("chkFeature_2"));    // watchdog off: bit 2 set
    click(QStringLiteral("optUserSkale_1"));  // bit 10
    click(QStringLiteral("chkFilter_1"));     // FIR filter on: bit 1 of R37 cleared
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("300"));
    apply();
    // From 0x1008, bit 12 goes and bits 2 and 10 come, giving 0x040C. Bit 3 has not been touched
    // and must survive.
    EXPECT_EQ(reg(1, 0, 32), 0x0008 | 0x0004 | 0x0400);
    // 300 << 4 = 0x12C0, plus the untouched bit 0, gives 0x12C1. Bit 1 was set in the starting
    // value 0x0123.
    EXPECT_EQ(reg(1, 0, 37), (300 << 4) | 0x0001);
}

TEST_F(LoadCellPage, EntriesAreTakenInTheirUnitsAndBadOnesStayAsTyped)
{
    loadCellStation();
    open(page("configQT3976", "QT3976-0000"));
    struct Case {
        int box;
        QString entry;
        QString shows;
        int reg;     // -1: refused; 0: nothing to check
        int value;
    };
    // The order matters. Emptying boxes 0 and 2 after their refused entries brings the register
    // values back, so the last Apply can go through. Box 5 comes before box 6 because its new 2.5
    // s is the base for the 7.5 s shown there. The 4095 limit is the twelve bits left above the
    // low four of R37.
    const Case cases[] = {
        {2, QStringLiteral("5000"), QStringLiteral("5000"), -1, 0},                 // above 4095
        {2, QStringLiteral("-1"), QStringLiteral("-1"), -1, 0},                     // negative
        {0, QStringLiteral("70 kg"), QStringLiteral("70 kg"), -1, 0},              // with its unit
        {0, QString(), QStringLiteral("50 kg"), 35, 50},                            // emptied: no entry
        {2, QString(), QStringLiteral("18"), 0, 0},
        {5, number(2.5, 1), number(2.5, 1) + QStringLiteral(" s"), 40, 25},
        {6, QStringLiteral("3"), number(7.5, 1) + QStringLiteral(" s"), 41, 3},   // 3 x 2.5 s
        {1, QStringLiteral("210"), QStringLiteral("210 mV/V"), 36, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        type(QStringLiteral("lblRegValue_%1").arg(c.box), c.entry);
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_%1").arg(c.box)), c.shows);
        if (c.reg == -1) {
            // A refused entry ends the next Apply, which names it and writes nothing.
            m_dev->clearCalls();
            // Must exist before apply(), since it supplies the Ok for the message box and keeps
            // the text for the checks below.
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            EXPECT_EQ(writeCount(), 0);
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("\"") + c.entry + u'"'));
        }
    }
    apply();
    for (const Case& c : cases) {
        if (c.reg > 0)
            EXPECT_EQ(reg(1, 0, c.reg), c.value) << c.reg;
    }
    // Box 2 was refused twice and then emptied, so the packed register must still hold its
    // starting value.
    EXPECT_EQ(reg(1, 0, 37), 0x0123);
}

TEST_F(LoadCellPage, TheResolutionBoxRedrawsTheNominalValueAtOnce)
{
    loadCellStation();
    open(page("configQT3976", "QT3976-0000"));
    // Sets bit 11 of R32. The same count of 205 is now shown with two decimals, as 2.05, before
    // anything is applied.
    click(QStringLiteral("chkFeature_9"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), pageNumbers().toString(2.05, 'f', 2) + QStringLiteral(" mV/V"));
    // The entry is taken as the register's count: 205 is stored as 205, although the box shows
    // hundredths.
    type(QStringLiteral("lblRegValue_1"), QStringLiteral("205"));
    apply();
    EXPECT_EQ(reg(1, 0, 36), 205);
    EXPECT_EQ(reg(1, 0, 32) & 0x0800, 0x0800);
}

TEST_F(LoadCellPage, FirmwareBelow2BCannotWaitForAStableValue)
{
    // 2A and 2B sit on either side of the limit; 1F and 30 check that the first digit outweighs
    // the second.
    const std::pair<const char*, bool> cases[] = {{"2A", false}, {"2B", true}, {"30", true}, {"1F", false}};
    for (const auto& [firmware, enabled] : cases) {
        SCOPED_TRACE(firmware);
        loadCellStation(firmware);
        poke(1, 0, 32, 0x1000);
        open(page("configQT3976", "QT3976-0000"));
        // The structured binding hides the fixture's method of the same name, hence this->.
        EXPECT_EQ(this->enabled(QStringLiteral("chkFeature_10")), enabled);
        // A disabled box still shows the bit the terminal holds.
        EXPECT_TRUE(ticked(QStringLiteral("chkFeature_10")));
    }
}

TEST_F(LoadCellPage, OfflineReadsAndWritesNothing)
{
    loadCellStation();
    Opening o = page("configQT3976", "QT3976-0000");
    o.online = false;
    open(o);
    // With no firmware read, the label keeps its placeholder text and the firmware rule does not
    // disable the box.
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("ValueFirmware"));
    EXPECT_TRUE(enabled(QStringLiteral("chkFeature_10")));
    apply();
    // The call list is not cleared in this test, so it covers opening as well as Apply.
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(LoadCellPage, EnglishCaptions)
{
    loadCellStation();
    LanguageHelper lang;
    lang.SetThreadLanguage(9, 1);
    open(page("configQT3976", "QT3976-0000"));
    // Switched back before the checks, so a failing one cannot leave the thread in English. The
    // captions compared below are those the page took while opening.
    lang.SetThreadLanguage(7, 1);
    // TVK_PAGE_PICTURES names a folder for a picture of the page, to look at the layout.
    if (const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt3976-en.png"));
    EXPECT_EQ(text(QStringLiteral("lblRegister_0")), QStringLiteral("Nominal weight"));
    EXPECT_EQ(text(QStringLiteral("lblRegister_14")), QStringLiteral("Manual calibration weight"));
    EXPECT_EQ(text(QStringLiteral("chkFeature_3")), QStringLiteral("Cyclic calibration enabled"));
    EXPECT_EQ(text(QStringLiteral("optUserSkale_1")), QStringLiteral("Calibration"));
    EXPECT_EQ(text(QStringLiteral("chkFilter_1")), QStringLiteral("FIR filter enabled"));
    EXPECT_EQ(text(QStringLiteral("lblPos")), QStringLiteral("Pos.:"));
}

} // namespace
} // namespace tvk::test
