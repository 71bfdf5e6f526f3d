// The motor-management gateway: the grid's rules as tables, the page handshake against the
// simulated terminal with a clock the test drives, and the view reading and writing pages.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QStyle>
#include <QTest>

#include "TermViewFixture.h"
#include "support/TypedKeys.h"
#include "views/term/serialcomm/PageHandshake.h"
#include "viewkit/RegisterEntry.h"
#include "views/term/serialcomm/UltimaRules.h"

namespace tvk::test {

using term::ultima::Column;

TEST(GatewayGrid, EntriesAreTakenWholeOrRefusedNeverCutTo16Bits)
{
    using Outcome = RegisterEntry::Outcome;
    const struct {
        Column column;
        const char* text;
        Outcome outcome;
        int32_t value;
    } cases[] = {
        {Column::Unsigned, " 450 ", Outcome::Value, 450},
        {Column::Unsigned, "65535", Outcome::Value, 65535},
        {Column::Unsigned, "70000", Outcome::OutOfRange, 0},
        {Column::Unsigned, "99999999999999999999", Outcome::OutOfRange, 0},
        {Column::Unsigned, "-1", Outcome::OutOfRange, 0},
        {Column::Unsigned, "", Outcome::Empty, 0},
        {Column::Unsigned, "   ", Outcome::Empty, 0},
        {Column::Unsigned, "12a", Outcome::NotANumber, 0},
        {Column::Hex, "0x1170", Outcome::Value, 0x1170},
        {Column::Hex, " 0x12 34 ", Outcome::Value, 0x1234},
        {Column::Hex, "1c2", Outcome::Value, 0x01C2},
        {Column::Hex, "0x1FFFF", Outcome::OutOfRange, 0},
        {Column::Hex, "FFFFF", Outcome::OutOfRange, 0},
        {Column::Hex, "   ", Outcome::Empty, 0},
        {Column::Hex, "0xG1", Outcome::NotANumber, 0},
        {Column::Binary, " 0000 0001 1100 0010", Outcome::Value, 450},
        {Column::Binary, "10000000000000001", Outcome::OutOfRange, 0},
        {Column::Binary, "   ", Outcome::Empty, 0},
        {Column::Binary, "0102", Outcome::NotANumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RegisterEntry e = term::ultima::readEntry(c.column, QLatin1String(c.text));
        EXPECT_EQ(static_cast<int>(e.outcome()), static_cast<int>(c.outcome));
        if (e.ok())
            EXPECT_EQ(e.value(), c.value);
    }
}

TEST(GatewayGrid, AddressesZonesAndDescriptions)
{
    EXPECT_EQ(term::ultima::addressText(450), "450 [0x01C2]");
    EXPECT_EQ(term::ultima::hexText(655359), "0x9FFFF");
    EXPECT_EQ(term::ultima::binText(450), " 0000 0001 1100 0010");
    const struct {
        int address;
        const char* zone;
        const char* description;
    } cases[] = {
        {0, "Identification", "-"},          {50, "Identification", "Significant"},
        {121, "Statistics", "total"},        {122, "Statistics", "-"},
        {277, "Statistics", "fault n-4"},    {473, "Monitoring", "fault, status, warning, measurement"},
        {474, "Monitoring", "-"},            {499, "Monitoring", "K7 monitoring"},
        {550, "undefined", "-"},             {652, "Setting", "MOP settings"},
        {705, "Command", "MOP command"},     {715, "undefined", "-"},
        {1150, "HMI Command", "-"},          {19999, "undefined", "-"},
        {20000, "only in super user mode", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(term::ultima::zoneOf(c.address), QLatin1String(c.zone));
        EXPECT_EQ(term::ultima::descriptionOf(c.address), QLatin1String(c.description));
    }
}

TEST(GatewayHandshake, PollsR6WhileThePageChanges)
{
    const struct {
        const char* what;
        const char* options;
        bool failRead;
        bool ready;
        int reads;
        int waited;
    } cases[] = {
        {"ready after 250 ms", "<Option name=\"busyReads\" value=\"100\"/><Option name=\"busyMs\" value=\"250\"/>", false,
         true, 4, 300},
        {"ready at the second read", "<Option name=\"busyReads\" value=\"2\"/>", false, true, 2, 100},
        {"never ready: ten reads, then given up", "<Option name=\"neverReady\" value=\"on\"/>", false, false, 10, 1000},
        {"a failed read ends the polls", "", true, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        std::unique_ptr<sim::Station> station = sim::Station::fromXml(
            QStringLiteral("<Station name=\"t\"><Coupler type=\"3880\"/><Terminal type=\"8180\" firmware=\"1A\">")
                + QLatin1String(c.options) + QStringLiteral("</Terminal></Station>"),
            &error);
        ASSERT_TRUE(station) << error.toStdString();
        const uint16_t page = 45;
        ASSERT_EQ(station->write(1, 0, family::kRegPageSelect, 1, &page), 0);
        int reads = 0;
        int waited = 0;
        const term::PageHandshake shake(
            [&](int32_t& value) -> int32_t {
                ++reads;
                if (c.failRead)
                    return ComErrTimeout1;
                uint16_t v = 0;
                const int32_t err = station->read(1, 0, 6, 1, &v);
                value = v;
                return err;
            },
            [&](int ms) {
                waited += ms;
                station->advance(ms);
            });
        EXPECT_EQ(shake.waitReady(), c.ready);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(waited, c.waited);
        if (c.ready) {
            uint16_t first = 0;
            station->peek(1, 0, 32, first);
            EXPECT_EQ(first, 450);   // the page's first device register
        }
    }
}

class GatewayView : public TermViewTest {
protected:
    void openGateway(const QString& options = {}, bool online = true)
    {
        station(QStringLiteral("<Terminal type=\"8180\" firmware=\"1A\" channels=\"2\">") + options
                + QStringLiteral("</Terminal>"));
        open({QStringLiteral("TvkTerm.clsQT8180"), 1, 0, 7, QString(), online});
    }
    void leaveCell(const QString& name) { QMetaObject::invokeMethod(ctl<QLineEdit>(name), "editingFinished"); }
    void readPage(const char* page)
    {
        setText("editReg4", QLatin1String(page));
        click("cmdRead");
    }
};

TEST_F(GatewayView, ReadShowsThePageInTheGrid)
{
    openGateway();
    EXPECT_TRUE(ctl("cmdApply")->isHidden());
    readPage("45");
    EXPECT_EQ(reg(1, 0, family::kRegPageSelect), 45);
    EXPECT_EQ(text("editReg4"), "45");
    EXPECT_EQ(text("grid_0"), "450 [0x01C2]");
    EXPECT_EQ(text("grid_29"), "479 [0x01DF]");
    EXPECT_EQ(text("gridUint_0"), "450");
    EXPECT_EQ(text("gridHex_0"), "0x01C2");
    EXPECT_EQ(text("gridBin_0"), " 0000 0001 1100 0010");
    EXPECT_EQ(text("gridZone_23"), "Monitoring");
    EXPECT_EQ(text("gridDesc_23"), "fault, status, warning, measurement");
    EXPECT_EQ(text("gridDesc_24"), "-");

    // An emptied page box is no entry: it gets back the page shown, which is read again without a
    // word (the page select names that same page).
    {
        forms::ScopedMsgBoxAnswer answers;
        readPage("");
        EXPECT_TRUE(answers.messages().isEmpty());
    }
    for (const auto& w : writes())
        EXPECT_EQ(w.first, family::kRegPageSelect) << "only the page select, with the page shown";
    EXPECT_EQ(reg(1, 0, family::kRegPageSelect), 45);
    EXPECT_EQ(text("editReg4"), "45");
    EXPECT_EQ(text("grid_1"), "451 [0x01C3]");
    // A page beyond the register is refused as well.
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        readPage("70000");
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
    }
    EXPECT_TRUE(writes().empty());
    readPage("0");
    EXPECT_EQ(reg(1, 0, family::kRegPageSelect), 0);
    EXPECT_EQ(text("grid_1"), "1 [0x0001]");
}

TEST_F(GatewayView, EveryCellOfTheGridShowsItsWholeText)
{
    openGateway();
    readPage("2000");
    QWidget* grid = ctl("UltimaRegisters1");
    QWidget* scroll = ctl("ScrolledWindow2");
    for (QLineEdit* cell : grid->findChildren<QLineEdit*>()) {
        const int frame = cell->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, cell);
        const int room = cell->width() - 2 * frame - 4;
        EXPECT_LE(cell->fontMetrics().horizontalAdvance(cell->text()), room)
            << cell->objectName().toStdString() << " \"" << cell->text().toStdString() << "\"";
    }
    // The columns side by side, and the whole grid beside the scroll bar.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(ctl(QStringLiteral("col_%1").arg(c + 1))->x(), ctl(QStringLiteral("col_%1").arg(c))->geometry().right() + 1);
    EXPECT_LE(grid->width() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent), scroll->width());
}

// An access key that presses nothing in the view (Alt+C, Alt+S) is no letter typed into the cell
// being typed: the cell keeps what was typed, and Write writes it.
TEST_F(GatewayView, AnAccessKeyThatPressesNothingIsNotTypedIntoACell)
{
    openGateway();
    readPage("45");
    auto* cell = ctl<QLineEdit>(QStringLiteral("gridUint_3"));
    ASSERT_TRUE(typeKeysAndStay(cell, QStringLiteral("4464")));
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_S})
        QTest::keyClick(cell, key, Qt::AltModifier);
    EXPECT_EQ(cell->text(), QStringLiteral("4464"));
    QTest::mouseClick(ctl<QAbstractButton>(QStringLiteral("cmdWrite")), Qt::LeftButton);
    readPage("44");
    readPage("45");
    EXPECT_EQ(text("gridUint_3"), "4464");
}

TEST_F(GatewayView, WriteGoesIntoThePageTheGridShows)
{
    openGateway();
    readPage("45");
    setText("gridUint_3", QStringLiteral("4464"));
    leaveCell(QStringLiteral("gridUint_3"));
    EXPECT_EQ(text("gridHex_3"), "0x1170");
    EXPECT_EQ(text("gridBin_3"), " 0001 0001 0111 0000");

    // A page typed but not read: Write refuses it by name (the grid shows page 45), writes nothing,
    // and the box keeps the text; with page 45 again it writes into page 45.
    setText("editReg4", QStringLiteral("46"));
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        click("cmdWrite");
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("Seite 45"))) << answers.texts().front().toStdString();
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(text("editReg4"), "46");
    setText("editReg4", QStringLiteral("45"));
    click("cmdWrite");
    const auto w = writes();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].first, family::kRegCodeWord);
    EXPECT_EQ((std::vector<int>{w[1].first, w[1].data.at(0)}), (std::vector<int>{family::kRegPageSelect, 45}));
    EXPECT_EQ((std::vector<int>{w[2].first, w[2].count, w[2].data.at(3)}), (std::vector<int>{32, 30, 4464}));
    EXPECT_EQ(w[3].data, std::vector<int32_t>{0});
    EXPECT_EQ(text("editReg4"), "45");
    EXPECT_EQ(text("gridUint_3"), "4464");

    // Page 45 of the device keeps it: read another page and come back.
    readPage("44");
    EXPECT_EQ(text("grid_13"), "453 [0x01C5]");
    EXPECT_EQ(text("gridUint_13"), "4464");
    readPage("45");
    EXPECT_EQ(text("gridUint_3"), "4464");
}

TEST_F(GatewayView, TheGridTellsWhichPageItShowsAndRefusesBadEntries)
{
    openGateway();
    readPage("45");
    setText("editReg4", QStringLiteral("46"));
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(ctl("gridHex_0"), &focus);
    EXPECT_EQ(text("editReg4"), "45");

    const struct {
        const char* cell;
        const char* entry;
        const char* restored;
    } cases[] = {{"gridUint_0", "12a", "450"}, {"gridHex_0", "0xZZ", "0x01C2"},
                 {"gridBin_0", "2", " 0000 0001 1100 0010"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        setText(QLatin1String(c.cell), QLatin1String(c.entry));
        forms::ScopedMsgBoxAnswer answers;
        leaveCell(QLatin1String(c.cell));
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages()[0].text, "Invalid Entry\r\rOriginal value will be recovered !");
        EXPECT_EQ(text(QLatin1String(c.cell)), QLatin1String(c.restored));
    }
}

// A value beyond the register is refused when the cell is left, naming the register and the
// range, and the row keeps its value; at Write, a cell typed but not left is checked the same way
// and nothing is written. An emptied cell gets back its value.
TEST_F(GatewayView, AValueBeyondTheRegisterIsRefusedAndNeverWrittenCut)
{
    openGateway();
    readPage("45");
    struct Case {
        const char* cell;
        const char* entry;
        const char* range;   // as the column writes its numbers
    };
    for (const Case& c : {Case{"gridUint_3", "70000", "nicht zwischen 0 und 65535"},
                          Case{"gridHex_3", "0x1FFFF", "nicht zwischen 0x0000 und 0xFFFF"},
                          Case{"gridBin_3", "1 0000 0000 0000 0001",
                               "nicht zwischen 0000 0000 0000 0000 und 1111 1111 1111 1111"}}) {
        SCOPED_TRACE(c.cell);
        setText(QLatin1String(c.cell), QLatin1String(c.entry));
        {
            forms::ScopedMsgBoxAnswer answers;
            leaveCell(QLatin1String(c.cell));
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("TeSys Register 453 [0x01C5]: \"")))
                << answers.messages()[0].text.toStdString();
            EXPECT_TRUE(answers.messages()[0].text.contains(QLatin1String(c.range))) << answers.messages()[0].text.toStdString();
        }
        EXPECT_EQ(text("gridUint_3"), "453");
        EXPECT_EQ(text("gridHex_3"), "0x01C5");
        EXPECT_EQ(text("gridBin_3"), " 0000 0001 1100 0101");

        // Typed and written at once: the same refusal, and nothing is written.
        setText(QLatin1String(c.cell), QLatin1String(c.entry));
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers;
            click("cmdWrite");
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
        }
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(reg(1, 0, 35), 453);
        EXPECT_EQ(text("gridUint_3"), "453");
    }
    // Emptied, or blanks only: the row's value comes back, without a message, and Write writes it.
    for (const char* cell : {"gridUint_3", "gridHex_3", "gridBin_3"}) {
        SCOPED_TRACE(cell);
        setText(QLatin1String(cell), QStringLiteral("   "));
        forms::ScopedMsgBoxAnswer answers;
        leaveCell(QLatin1String(cell));
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_EQ(text("gridUint_3"), "453");
        EXPECT_EQ(text("gridHex_3"), "0x01C5");
    }
    setText("gridHex_4", QString());
    click("cmdWrite");
    EXPECT_EQ(reg(1, 0, 35), 453);
    EXPECT_EQ(reg(1, 0, 36), 454);
    EXPECT_EQ(text("gridHex_4"), "0x01C6");
}

// An emptied cell stands for what the last read showed in its row, not for a number typed into the
// row since (it showed that number again, and Write wrote it), nor for a row of another page read
// before: in a page not read it stays blank.
TEST_F(GatewayView, AnEmptiedCellStandsForWhatTheLastReadShowed)
{
    openGateway();
    readPage("45");
    for (const char* emptied : {"gridUint_3", "gridHex_3", "gridBin_3"}) {
        SCOPED_TRACE(emptied);
        setText("gridUint_3", QStringLiteral("4464"));
        leaveCell(QStringLiteral("gridUint_3"));
        ASSERT_EQ(text("gridHex_3"), "0x1170");
        setText(QLatin1String(emptied), QString());
        forms::ScopedMsgBoxAnswer answers;
        leaveCell(QLatin1String(emptied));
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_EQ(text("gridUint_3"), "453");
        EXPECT_EQ(text("gridHex_3"), "0x01C5");
    }
    m_dev->clearCalls();
    click("cmdWrite");
    EXPECT_EQ(lastWindowWrite(32).at(3), 453);
    EXPECT_EQ(reg(1, 0, 35), 453);

    // Page 46 not read: its rows stay blank, emptied or not.
    sim::SimDeviceObj::Failure lost;
    lost.method = QStringLiteral("VbRegSyncReadReq");
    lost.first = 32;
    lost.answerLost = true;
    m_dev->addFailure(lost);
    {
        forms::ScopedMsgBoxAnswer answers;
        readPage("46");
    }
    ASSERT_EQ(text("gridUint_3"), QString());
    setText("gridHex_3", QStringLiteral("  "));
    leaveCell(QStringLiteral("gridHex_3"));
    for (const char* column : {"gridHex_3", "gridUint_3", "gridBin_3"})
        EXPECT_EQ(text(QLatin1String(column)), QString()) << column;
}

TEST_F(GatewayView, APageThatNeverBecomesReadyIsNeitherReadNorWritten)
{
    openGateway(QStringLiteral("<Option name=\"neverReady\" value=\"on\"/>"));
    const QString before = text("grid_0");
    {
        forms::ScopedMsgBoxAnswer answers;
        readPage("45");
        EXPECT_EQ(answers.messages().size(), 1);
    }
    EXPECT_EQ(text("grid_0"), before);
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    click("cmdWrite");
    for (const auto& w : writes())
        EXPECT_NE(w.first, 32);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
}

// An opening whose first answer is lost shows the page's rows without values, and Write then writes
// nothing over the page (not even the code word): it says so and reads the page again, which then
// shows what the terminal holds.
TEST_F(GatewayView, APageNotReadShowsNoValuesAndIsNotWrittenOver)
{
    station(QStringLiteral("<Terminal type=\"8180\" firmware=\"1A\" channels=\"2\"/>"));
    poke(1, 0, 32, 450);
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncReadReq"));
    open({QStringLiteral("TvkTerm.clsQT8180"), 1, 0, 7, QString(), true});
    for (const char* column : {"gridHex_0", "gridUint_0", "gridBin_0"})
        EXPECT_EQ(text(column), QString()) << column;
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        click("cmdWrite");
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("nichts geschrieben"))) << answers.texts().front().toStdString();
    }
    EXPECT_TRUE(writes().empty()) << "nothing is written over a page not read";
    EXPECT_EQ(text("gridUint_0"), QStringLiteral("450")) << "the page is read again";
}

TEST_F(GatewayView, WriteToEveryChannelAndOffline)
{
    openGateway();
    readPage("2");
    ctl<QCheckBox>("chkAllChannels")->setChecked(true);
    setText("gridUint_0", QStringLiteral("7"));
    leaveCell(QStringLiteral("gridUint_0"));
    click("cmdWrite");
    EXPECT_EQ(reg(1, 1, family::kRegPageSelect), 2);
    EXPECT_EQ(reg(1, 1, 32), 7);

    openGateway({}, false);
    EXPECT_FALSE(ctl("chkAllChannels")->isEnabled());
    setText("gridUint_1", QStringLiteral("9"));
    leaveCell(QStringLiteral("gridUint_1"));
    click("cmdRead");
    click("cmdWrite");
    EXPECT_EQ(text("gridUint_1"), "9");
    EXPECT_EQ(text("grid_1"), "1 [0x0001]");
}

} // namespace tvk::test
