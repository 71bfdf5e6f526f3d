// The register table window against the simulated demo station and offline against a description.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QProgressBar>
#include <QTableView>

#include "ToolFixture.h"
#include "app/tools/RegisterTableModel.h"
#include "app/tools/frmTable.h"
#include "app/tools/rules/RegisterTableRules.h"
#include "support/TypedKeys.h"

using namespace tvk;
using namespace tvk::test;
using tvk::forms::ScopedMsgBoxAnswer;
using tvk::tools::frmTable;
using R = tvk::tools::RegisterTableRules;

namespace {

class TableView : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        loadStation(QStringLiteral("demo.xml"));
    }

    xml::Node terminalNode(int position)
    {
        xml::Node d = couplerNode(QStringLiteral("QT2752-0000"));
        d.setAttribute(QStringLiteral("Pos"), QString::number(position));
        return d;
    }

    // A coupler node whose description carries table 100 (length given) with a few registers.
    xml::Node describedCoupler(const QString& length)
    {
        xml::Node d = couplerNode();
        xml::Node tables = d.appendElement(QStringLiteral("Tables"));
        xml::Node t = tables.appendElement(QStringLiteral("Table"));
        t.setAttribute(QStringLiteral("Number"), QStringLiteral("100"));
        t.setAttribute(QStringLiteral("Length"), length);
        for (int r = 0; r < 4; ++r) {
            xml::Node reg = t.appendElement(QStringLiteral("Register"));
            reg.setAttribute(QStringLiteral("Offset"), QString::number(r));
            reg.setAttribute(QStringLiteral("Value"), QStringLiteral("0x%1").arg(0x10 + r, 0, 16));
            reg.setAttribute(QStringLiteral("Desc1031"), QStringLiteral("Register %1").arg(r));
        }
        xml::Node dir = tables.appendElement(QStringLiteral("Table"));
        dir.setAttribute(QStringLiteral("Number"), QStringLiteral("127"));
        dir.setAttribute(QStringLiteral("Length"), QStringLiteral("128"));
        xml::Node entry = dir.appendElement(QStringLiteral("Register"));
        entry.setAttribute(QStringLiteral("Offset"), QStringLiteral("100"));
        entry.setAttribute(QStringLiteral("Value"), QStringLiteral("4"));
        return d;
    }

    bool edit(frmTable* w, int row, int column, const QString& text)
    {
        return w->model()->setData(w->model()->index(row, column), text, Qt::EditRole);
    }
};

} // namespace

TEST_F(TableView, CouplerTableShowsTheStationsValues)
{
    station().poke(0, 100, 3, 500);
    auto* w = open<frmTable>(couplerNode(), QStringLiteral("100"));
    EXPECT_EQ(w->count(), 256);
    auto* m = w->model();
    ASSERT_EQ(m->rowCount(), 256);
    for (int r : {0, 3, 8, 255})
        EXPECT_EQ(m->value(r), reg(0, 100, r)) << r;
    EXPECT_EQ(m->text(3, R::Offset), QStringLiteral("003"));
    EXPECT_EQ(m->text(3, R::Hex), QStringLiteral("0x01F4"));
    EXPECT_EQ(m->text(3, R::Unsigned), QStringLiteral("500"));
    EXPECT_EQ(m->text(3, R::Bits), QStringLiteral(" 0000 0001 1111 0100"));
    EXPECT_TRUE(control<QProgressBar>(QStringLiteral("ProgressBar1"))->isHidden());
}

TEST_F(TableView, RowCountsByDevice)
{
    // A terminal's channel: 64 registers whatever the description says.
    auto* w = open<frmTable>(terminalNode(4), QStringLiteral("1"));
    EXPECT_EQ(w->count(), 64);
    EXPECT_EQ(w->model()->value(35), reg(4, 1, 35));
    // The table directory: 127 rows without a length read.
    m_dev->clearCalls();
    w = open<frmTable>(couplerNode(), QStringLiteral("127"));
    EXPECT_EQ(w->count(), 127);
    EXPECT_EQ(m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size(), 1u);
    // A failed length read takes the description's length, at most 255, and says so.
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    w = open<frmTable>(describedCoupler(QStringLiteral("300")), QStringLiteral("100"));
    EXPECT_EQ(w->count(), 255);
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().startsWith(
        QStringLiteral("Die Länge der Tabelle wurde nicht gelesen (")))
        << control<QLabel>(QStringLiteral("lblState"))->text().toStdString();
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().contains(QStringLiteral("die 255 Register")));
    // No position: nothing is read.
    xml::Node node = couplerNode();
    node.removeAttribute(QStringLiteral("Pos"));
    m_dev->clearCalls();
    w = open<frmTable>(node, QStringLiteral("100"));
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(TableView, AcceptedEditIsWrittenAndReadBack)
{
    auto* w = open<frmTable>(couplerNode(), QStringLiteral("110"));
    ScopedMsgBoxAnswer answers;
    EXPECT_TRUE(edit(w, 5, R::Unsigned, QStringLiteral("65535")));
    EXPECT_EQ(reg(0, 110, 5), 65535);
    EXPECT_TRUE(edit(w, 6, R::Hex, QStringLiteral("0x 01F4")));
    EXPECT_EQ(reg(0, 110, 6), 500);
    EXPECT_TRUE(edit(w, 7, R::Bits, QStringLiteral("1 0000 0001")));
    EXPECT_EQ(reg(0, 110, 7), 257);
    EXPECT_EQ(w->model()->text(6, R::Hex), QStringLiteral("0x01F4"));
    EXPECT_EQ(w->model()->text(7, R::Unsigned), QStringLiteral("257"));
    const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].first, 5);
    EXPECT_EQ(writes[0].count, 1);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// Refresh pressed by its access key (Alt+R) or clicked while a cell is being typed writes the cell
// first, as Exit does, and then shows what the station holds; it never drops the entry unsaid.
TEST_F(TableView, RefreshTakesTheCellStillBeingTyped)
{
    for (const int language : {7, 9}) {
        for (const bool accessKey : {true, false}) {
            SCOPED_TRACE(std::to_string(language) + (accessKey ? " Alt+R" : " click"));
            LanguageHelper().SetThreadLanguage(language, 1);
            auto* w = open<frmTable>(couplerNode(), QStringLiteral("110"));
            const uint16_t typed = reg(0, 110, 5) == 1234 ? 4321 : 1234;
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            auto* grid = control<QTableView>(QStringLiteral("tdbgData"));
            grid->setFocus(Qt::TabFocusReason);
            grid->setCurrentIndex(w->model()->index(5, R::Unsigned));
            // The first key opens the cell's editor with it; the others go into the editor.
            const QString keys = QString::number(typed);
            QTest::keyClicks(grid, keys.left(1));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(editor) << "no cell editor open";
            QTest::keyClicks(editor, keys.mid(1));
            ASSERT_EQ(editor->text(), keys);
            ScopedMsgBoxAnswer answers;
            if (accessKey)
                pressAccessKey(Qt::Key_R);
            else
                QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdRefresh")), Qt::LeftButton);
            EXPECT_EQ(reg(0, 110, 5), typed);
            EXPECT_EQ(w->model()->value(5), typed);
            EXPECT_TRUE(answers.messages().isEmpty());
            m_window.reset();
        }
    }
}

TEST_F(TableView, AnEntryBeyondARegisterIsRefusedByNameAndAnEmptiedCellKeepsItsValue)
{
    const struct {
        int column;
        const char* text;
        const char* message;   // nullptr: no message, the cell only keeps its value
    } cases[] = {
        {R::Unsigned, "70000", "R1 (UINT): \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        // The range in the format of the column: hexadecimal, binary.
        {R::Hex, "0x1FFFF", "R1 (HEX): \"0x1FFFF\" liegt nicht zwischen 0x0000 und 0xFFFF. Es wurde nichts geschrieben."},
        {R::Hex, "10000", "R1 (HEX): \"10000\" liegt nicht zwischen 0x0000 und 0xFFFF. Es wurde nichts geschrieben."},
        {R::Bits, "1 0000 0000 0000 0001",
         "R1 (BIN): \"1 0000 0000 0000 0001\" liegt nicht zwischen 0000 0000 0000 0000 und 1111 1111 1111 1111. Es wurde "
         "nichts geschrieben."},
        {R::Unsigned, "-5", "R1 (UINT): \"-5\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {R::Hex, "12G", "R1 (HEX): \"12G\" ist keine Zahl; erwartet wird eine Zahl zwischen 0x0000 und 0xFFFF. Es wurde nichts "
                        "geschrieben."},
        {R::Bits, "1021", "R1 (BIN): \"1021\" ist keine Zahl; erwartet wird eine Zahl zwischen 0000 0000 0000 0000 und 1111 "
                          "1111 1111 1111. Es wurde nichts geschrieben."},
        {R::Unsigned, "2,5",
         "R1 (UINT): \"2,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 65535. Es wurde nichts "
         "geschrieben."},
        {R::Hex, "", nullptr},
        {R::Bits, "", nullptr},
        {R::Unsigned, "", nullptr},
    };
    station().poke(0, 110, 1, 0x1234);
    auto* w = open<frmTable>(couplerNode(), QStringLiteral("110"));
    auto* grid = control<QTableView>(QStringLiteral("tdbgData"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " \"" << c.text << '"');
        ScopedMsgBoxAnswer answers;
        m_dev->clearCalls();
        typeIntoCell(grid, 1, c.column, QString::fromLatin1(c.text));
        ASSERT_EQ(answers.messages().size(), c.message ? 1 : 0);
        if (c.message)
            EXPECT_EQ(answers.messages()[0].text, QString::fromLatin1(c.message));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_EQ(reg(0, 110, 1), 0x1234);
        EXPECT_EQ(w->model()->text(1, R::Hex), QStringLiteral("0x1234"));
        // A refused text stays in its editor, to be corrected or dropped (Esc).
        auto* still = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(1, c.column)));
        EXPECT_EQ(still != nullptr, c.message != nullptr);
        if (still) {
            EXPECT_EQ(still->text(), QString::fromLatin1(c.text));
            QTest::keyClick(still, Qt::Key_Escape);
        }
    }
    // In English the message is English.
    LanguageHelper().SetThreadLanguage(9, 1);
    open<frmTable>(couplerNode(), QStringLiteral("110"));
    ScopedMsgBoxAnswer answers;
    typeIntoCell(control<QTableView>(QStringLiteral("tdbgData")), 3, R::Unsigned, QStringLiteral("70000"));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("R3 (UINT): \"70000\" is not between 0 and 65535. Nothing was written.")});
}

TEST_F(TableView, FailedReadsAndWritesAreShown)
{
    // The protected parameter table refuses the write: reported, the row keeps its value.
    station().poke(0, 100, 2, 3);
    auto* w = open<frmTable>(couplerNode(), QStringLiteral("100"));
    EXPECT_FALSE(edit(w, 2, R::Unsigned, QStringLiteral("9")));
    EXPECT_EQ(w->model()->value(2), 3);
    EXPECT_EQ(reg(0, 100, 2), 3);
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());

    // A write that never left is told as not sent; the row keeps its value.
    station().setWriteProtected(false);
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 0, 100, 2, 1, false, ComErrNotSent});
    EXPECT_FALSE(edit(w, 2, R::Unsigned, QStringLiteral("9")));
    EXPECT_EQ(w->model()->value(2), 3);
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().endsWith(
        QStringLiteral("\nRegister 2: nicht gesendet (ComErrNotSent); bei der Station ist nichts angekommen.")))
        << control<QLabel>(QStringLiteral("lblState"))->text().toStdString();

    // A failed read marks every row as not read.
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 0, 100, 0, 1, false, ComErrTimeout1});
    w->cmdRefresh_Click();
    EXPECT_FALSE(w->model()->isRead(2));
    EXPECT_EQ(w->model()->text(2, R::Hex), QStringLiteral("?"));
    // The code is named, not only numbered.
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().contains(QStringLiteral("(ComErrTimeout1)")))
        << control<QLabel>(QStringLiteral("lblState"))->text().toStdString();
    w->cmdRefresh_Click();
    EXPECT_EQ(w->model()->text(2, R::Unsigned), QStringLiteral("3"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
}

// Answers lost one at a time at each read of a coupler table's opening (the length, then the
// registers): each is told, no row shows a value not read, and Refresh reads again what was lost,
// the length included.
TEST_F(TableView, ALostAnswerAtEachReadOfTheOpeningIsToldAndRefreshReadsItAgain)
{
    station().poke(0, 100, 3, 500);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        sim::SimDeviceObj::Failure f;
        f.method = QStringLiteral("VbRegSyncReadReq");
        f.after = n;
        f.answerLost = true;
        m_dev->addFailure(f);
        auto* w = open<frmTable>(describedCoupler(QStringLiteral("300")), QStringLiteral("100"));
        m_dev->clearFailures();
        const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
        EXPECT_TRUE(state.contains(QStringLiteral("(ComErrTimeout1)"))) << state.toStdString();
        if (n == 0) {
            EXPECT_EQ(w->count(), 255) << "the description's length, said as such";
            EXPECT_EQ(w->model()->value(3), 500) << "the registers themselves were read";
        } else {
            EXPECT_EQ(w->count(), 256);
            EXPECT_FALSE(w->model()->isRead(3));
            EXPECT_EQ(w->model()->text(3, R::Unsigned), QStringLiteral("?"));
        }
        w->cmdRefresh_Click();
        EXPECT_EQ(w->count(), 256) << "the length is read again";
        EXPECT_EQ(w->model()->rowCount(), 256);
        EXPECT_EQ(w->model()->value(3), 500);
        EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    }
}

// A write whose answer is lost is no failed write: the station may hold the new value. The row
// shows what a read finds, or "?" until the station answers again and the table is read anew.
TEST_F(TableView, AWriteWithoutAnswerShowsWhatTheStationHoldsOnceItAnswers)
{
    auto* w = open<frmTable>(couplerNode(), QStringLiteral("110"));
    auto* grid = control<QTableView>(QStringLiteral("tdbgData"));
    const QString told = QStringLiteral("Register 5: keine verwertbare Antwort (ComErrTimeout1); die Station hat das "
                                        "Geschriebene vielleicht übernommen.");
    ScopedMsgBoxAnswer answers;

    // Only the answer is lost: the read-back shows the station's value at once.
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    typeIntoCell(grid, 5, R::Unsigned, QStringLiteral("9"));
    EXPECT_EQ(reg(0, 110, 5), 9);
    EXPECT_EQ(w->model()->text(5, R::Unsigned), QStringLiteral("9"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().startsWith(told))
        << control<QLabel>(QStringLiteral("lblState"))->text().toStdString();
    EXPECT_FALSE(w->awaitingAnswer());

    // The station stays silent for the read-back and the first try after it.
    w->cmdRefresh_Click();
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 0, 110, -1, 2, false, ComErrTimeout1});
    typeIntoCell(grid, 5, R::Unsigned, QStringLiteral("12"));
    EXPECT_EQ(reg(0, 110, 5), 12);
    EXPECT_EQ(w->model()->text(5, R::Unsigned), QStringLiteral("?"));
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().contains(QStringLiteral("nicht geschrieben")));
    EXPECT_TRUE(w->awaitingAnswer());
    w->timerAwaitAnswer_Timer();
    EXPECT_EQ(w->model()->text(5, R::Unsigned), QStringLiteral("?"));
    w->timerAwaitAnswer_Timer();
    EXPECT_FALSE(w->awaitingAnswer());
    EXPECT_EQ(w->model()->text(5, R::Unsigned), QStringLiteral("12"));
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(TableView, AWriteThatDoesNotTakeIsTold)
{
    // The box station's built-in module at position 1: its user registers R32..R63 take a write
    // only while R31 holds the code word, as every terminal's do.
    loadStation(QStringLiteral("box-general.xml"));
    xml::Node module = couplerNode(QStringLiteral("RG3951-B800-0001"));
    module.setAttribute(QStringLiteral("Pos"), QStringLiteral("1"));
    const struct {
        int language;
        const char* told;
    } cases[] = {
        {7, "Register 33: 5 wurde geschrieben, aber 0 zurückgelesen. Die Register R32..R63 eines Kanals nehmen einen "
            "Wert nur an, solange R31 das Codewort enthält."},
        {9, "Register 33: 5 was written but 0 was read back. A channel's registers R32..R63 take a value only while "
            "R31 holds the code word."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        auto* w = open<frmTable>(module, QStringLiteral("1"));
        ScopedMsgBoxAnswer answers;
        edit(w, 33, R::Unsigned, QStringLiteral("5"));
        EXPECT_EQ(reg(1, 1, 33), 0);
        EXPECT_EQ(w->model()->text(33, R::Unsigned), QStringLiteral("0"));
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblState"))->text(), QString::fromUtf8(c.told));
    }

    // With the code word in R31 the same write takes, and nothing more is said.
    auto* w = open<frmTable>(module, QStringLiteral("1"));
    EXPECT_TRUE(edit(w, 31, R::Hex, QStringLiteral("0x7A3C")));
    EXPECT_TRUE(edit(w, 33, R::Unsigned, QStringLiteral("5")));
    EXPECT_EQ(reg(1, 1, 33), 5);
    EXPECT_EQ(w->model()->text(33, R::Unsigned), QStringLiteral("5"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
}

TEST_F(TableView, OfflineShowsTheDescriptionAndEditsOnlyTheGrid)
{
    auto* w = open<frmTable>(describedCoupler(QStringLiteral("4")), QStringLiteral("100"), false);
    EXPECT_EQ(w->count(), 4);
    EXPECT_EQ(w->model()->value(2), 0x12);
    EXPECT_EQ(w->model()->text(1, R::Description), QStringLiteral("Register 1"));
    EXPECT_TRUE(edit(w, 2, R::Unsigned, QStringLiteral("77")));
    EXPECT_EQ(w->model()->value(2), 77);
    w->cmdRefresh_Click();
    EXPECT_EQ(w->model()->value(2), 0x12);
    EXPECT_TRUE(m_dev->calls().empty());
}
