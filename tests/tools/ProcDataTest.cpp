// The process data window against the simulated demo station: live inputs, output edits, formats,
// process-image selection, failed reads and the exit button.
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "ToolFixture.h"
#include "app/tools/ProcessImageModel.h"
#include "app/tools/frmProcData.h"
#include "app/tools/rules/ProcessDataFormats.h"
#include "sim/lib/LiveProcessImages.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::test;
using tvk::forms::ScopedMsgBoxAnswer;
using tvk::tools::frmProcData;

namespace {

// Each test gets the demo station loaded before a window opens on its coupler. Expected values
// come from reg(device, table, register) on the station's side and are compared with what the
// window's two grid models hold, so a mistake in the window's own reading cannot confirm itself.
class ProcData : public ToolTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: loadStation() works on what it prepares.
        ToolTest::SetUp();
        loadStation(QStringLiteral("demo.xml"));
    }

    frmProcData* openView(bool online = true)
    {
        // The node and the "0" choose what the window is opened for; with online false the same
        // window must make no device call at all.
        auto* w = open<frmProcData>(couplerNode(), QStringLiteral("0"), online);
        // A tick between two steps would add reads to the device's call log and could replace a
        // value before it is checked. Tests about the timer itself call open() directly and leave
        // it running.
        w->timer()->stop();   // the test drives the refresh
        return w;
    }

    // Writes through the model's setData() on column 1, the value column, without opening a cell
    // editor; the row number is the register number. The result is the model's own: false when the
    // write was refused, got no answer, or the window is offline. Tests of the typed entry and its
    // message boxes use typeIntoCell() instead.
    bool edit(frmProcData* w, int row, const QString& text)
    {
        auto* model = w->outputModel();
        return model->setData(model->index(row, 1), text, Qt::EditRole);
    }
};

} // namespace

// Compares the grid twice with the station while the inputs move, so a grid that was filled once
// and then stood still would fail at the second comparison.
TEST_F(ProcData, InputGridFollowsTheStationsChangingInputs)
{
    auto* w = openView();
    // The simulated time has to move before the first read, since a ramp still at 0 could not be
    // told from a cell that was never filled.
    station().advance(300);
    w->UploadProcData();
    auto* in = w->inputModel();
    const int32_t first = in->value(0);
    EXPECT_EQ(first, reg(0, 114, 0));
    EXPECT_NE(first, 0) << "the first channel word ramps";
    station().advance(200);
    w->UploadProcData();
    EXPECT_EQ(in->value(0), reg(0, 114, 0));
    EXPECT_NE(in->value(0), first);
    // Format 0 is what the input column uses as long as no test selects another, so the text is
    // built with the same rule the grid uses.
    EXPECT_EQ(in->text(0), tools::ProcessDataFormats::format(0, reg(0, 114, 0)));
    // Only the rows that show are read.
    const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    // ASSERT rather than EXPECT, because back() on an empty list is undefined.
    ASSERT_FALSE(reads.empty());
    // A request of 256 registers would be the whole table. The count has to lie between 1 and 255,
    // and row 255 then stays unread because the request does not reach it.
    EXPECT_LT(reads.back().count, 256);
    EXPECT_GT(reads.back().count, 0);
    EXPECT_FALSE(in->isRead(255));
}

// Here the timer stays on. The window starts with the interval kFirstTickMs and changes to
// kRefreshMs later, so the change of interval is the sign that a tick has run.
TEST_F(ProcData, TheTimerRefreshesEveryHundredMilliseconds)
{
    auto* w = open<frmProcData>(couplerNode());
    EXPECT_TRUE(w->timer()->isActive());
    EXPECT_EQ(w->timer()->interval(), frmProcData::kFirstTickMs);
    station().advance(500);
    // qWaitFor() runs the event loop, without which the timer could not fire. The limit is scaled
    // by kTimeAllowance, and the wait ends as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->timer()->interval() == frmProcData::kRefreshMs; }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
    // No call of UploadProcData() is made in this test: the value can only have come from the
    // tick.
    EXPECT_EQ(w->inputModel()->value(0), reg(0, 114, 0));
}

// Follows one edit from the cell to table 110 and on to the terminal's output bytes, then repeats
// edits in the other formats to show that each one ends in the same 16-bit word form.
TEST_F(ProcData, OutputEditReachesTableOneHundredTen)
{
    auto* w = openView();
    w->UploadProcData();
    ScopedMsgBoxAnswer answers;
    // No format has been selected yet, so the text is read as hexadecimal: 0x1F4 is 500.
    EXPECT_TRUE(edit(w, 0, QStringLiteral("1F4")));
    EXPECT_EQ(reg(0, 110, 0), 500);
    // The simulated station puts image 1 on its terminals as the mapping lays them out: row 0
    // holds the PWM's two channels of a byte each.
    auto* images = station().extension<sim::LiveProcessImages>();
    // The next line dereferences the pointer, so the test has to stop here if the station has no
    // such extension.
    ASSERT_NE(images, nullptr);
    // The low byte comes first: 500 is 0x01F4, which gives 0xF4 for the first channel and 0x01 for
    // the second.
    EXPECT_EQ(images->outputs(4), (std::vector<uint16_t>{0xF4, 0x01}));

    auto* format = control<QComboBox>(QStringLiteral("comboDataTyp1"));
    format->setCurrentIndex(tools::ProcessDataFormats::Integer16);
    // A negative entry is stored as two's complement: -1 becomes 65536 - 1 = 65535, the same word
    // that the unsigned format below enters as "65535".
    EXPECT_TRUE(edit(w, 3, QStringLiteral("-1")));
    EXPECT_EQ(reg(0, 110, 3), 65535);
    format->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
    EXPECT_TRUE(edit(w, 3, QStringLiteral("65535")));
    EXPECT_EQ(reg(0, 110, 3), 65535);
    format->setCurrentIndex(tools::ProcessDataFormats::Binary);
    // The text has the leading space and the groups of four that the binary format itself shows,
    // so a displayed value can be entered again unchanged: 256 + 128 + 64 + 32 + 16 + 4 = 500.
    EXPECT_TRUE(edit(w, 3, QStringLiteral(" 0000 0001 1111 0100")));
    EXPECT_EQ(reg(0, 110, 3), 500);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// A refused write failed, one that never left was not sent: each is told so, and the cell keeps the
// value read.
TEST_F(ProcData, AFailedWriteIsReportedAndTheCellKeepsItsValue)
{
    // Both codes leave the register unwritten, but the user is told different things: the first
    // says that the write failed, the second that nothing arrived at the station.
    const struct {
        int32_t code;
        const char* told;
    } cases[] = {
        {ComErrRegResponse, "Das Schreiben von Register 0 der Tabelle 110 ist fehlgeschlagen"},
        {ComErrNotSent, "Register 0 der Tabelle 110: nicht gesendet (ComErrNotSent); bei der Station ist nichts angekommen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto* w = openView();
        control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
        w->UploadProcData();
        // Armed after the refresh and bound to the write request's name, so the reads that fill
        // the grid are not affected.
        m_dev->failNext(QStringLiteral("VbRegSyncWriteReq"), c.code);
        EXPECT_FALSE(edit(w, 0, QStringLiteral("5")));
        const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
        EXPECT_TRUE(state.contains(QString::fromUtf8(c.told))) << state.toStdString();
        // The row still counts as read because neither outcome leaves doubt about the station's
        // value. Compare the lost answer in the next test, where the row loses that state.
        EXPECT_TRUE(w->outputModel()->isRead(0));
        EXPECT_EQ(reg(0, 110, 0), 0);
    }
}

// An output written without an answer may have reached the station: the cell is greyed (not the
// station's known value) and says so, and the next read shows what the station holds.
TEST_F(ProcData, AnOutputWrittenWithoutAnswerIsGreyUntilReadAgain)
{
    auto* w = openView();
    control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
    w->UploadProcData();
    // The station carries out the write and only its reply is lost. That is why setData() reports
    // false below although the register already holds 5.
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    EXPECT_FALSE(edit(w, 0, QStringLiteral("5")));
    EXPECT_EQ(reg(0, 110, 0), 5);
    const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
    EXPECT_TRUE(state.contains(QStringLiteral("keine verwertbare Antwort (ComErrTimeout1)"))) << state.toStdString();
    // The word for "failed" would be a false statement here, since the write did take effect.
    EXPECT_FALSE(state.contains(QStringLiteral("fehlgeschlagen"))) << state.toStdString();
    EXPECT_FALSE(w->outputModel()->isRead(0));
    w->UploadProcData();
    EXPECT_TRUE(w->outputModel()->isRead(0));
    // The explicit refresh settles the doubt: the row is read again and shows the 5 that the
    // station took.
    EXPECT_EQ(w->outputModel()->value(0), 5);
}

// Types each text into the real cell editor and checks four things together: the message, no write
// request, an unchanged register and a cell that shows the old value in the chosen format.
TEST_F(ProcData, AnEntryBeyondARegisterIsRefusedByNameAndAnEmptiedCellKeepsItsValue)
{
    using F = tools::ProcessDataFormats;
    // The texts lie just outside a format or clearly beside it. For example "10000" in plain
    // hexadecimal is 65536, one above the largest word, and the binary text of 17 digits is 65537.
    // A minus sign in the unsigned format counts as out of range, not as an unreadable number.
    const struct {
        int format;
        const char* text;
        const char* message;   // nullptr: no message, the cell only keeps its value
    } cases[] = {
        {F::Unsigned16, "70000", "R2: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        // The range in the format of the column: hexadecimal, binary.
        {F::Hexadecimal, "0x1FFFF", "R2: \"0x1FFFF\" liegt nicht zwischen 0x0000 und 0xFFFF. Es wurde nichts geschrieben."},
        {F::HexPlain, "10000", "R2: \"10000\" liegt nicht zwischen 0x0000 und 0xFFFF. Es wurde nichts geschrieben."},
        {F::Binary, "10000000000000001",
         "R2: \"10000000000000001\" liegt nicht zwischen 0000 0000 0000 0000 und 1111 1111 1111 1111. Es wurde nichts "
         "geschrieben."},
        {F::Integer16, "40000", "R2: \"40000\" liegt nicht zwischen -32768 und 32767. Es wurde nichts geschrieben."},
        {F::Integer16, "-", "R2: \"-\" ist keine Zahl; erwartet wird eine Zahl zwischen -32768 und 32767. Es wurde nichts geschrieben."},
        {F::Integer16, "2.5",
         "R2: \"2.5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -32768 und 32767. Es wurde nichts geschrieben."},
        {F::Unsigned16, "-5", "R2: \"-5\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {F::Hexadecimal, "12G", "R2: \"12G\" ist keine Zahl; erwartet wird eine Zahl zwischen 0x0000 und 0xFFFF. Es wurde nichts "
                                "geschrieben."},
        {F::Binary, "12", "R2: \"12\" ist keine Zahl; erwartet wird eine Zahl zwischen 0000 0000 0000 0000 und 1111 1111 1111 "
                          "1111. Es wurde nichts geschrieben."},
        {F::Hexadecimal, "", nullptr},
        {F::Binary, "", nullptr},
        {F::Integer16, "", nullptr},
    };
    // A value different from 0 and from the entries, so that a register or cell that was cleared
    // or overwritten can be recognised.
    station().poke(0, 110, 2, 0x0102);
    auto* w = openView();
    w->UploadProcData();
    auto* grid = control<QTableView>(QStringLiteral("tdbgOutData"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " \"" << c.text << '"');
        control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(c.format);
        ScopedMsgBoxAnswer answers;
        // The log is emptied for each case after the format was changed, so the count of writes
        // below belongs to this entry alone.
        m_dev->clearCalls();
        typeIntoCell(grid, 2, 1, QString::fromLatin1(c.text));
        // Has to stop the test on a mismatch, because the next check takes element 0 of the list.
        ASSERT_EQ(answers.messages().size(), c.message ? 1 : 0);
        if (c.message)
            EXPECT_EQ(answers.messages()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);
        EXPECT_EQ(reg(0, 110, 2), 0x0102);
        // The cell is compared in the format of the case: 0x0102 reads "0x 0102" in the
        // hexadecimal column and " 0000 0001 0000 0010" in the binary one.
        EXPECT_EQ(w->outputModel()->text(2), F::format(c.format, 0x0102));
    }
    // In English the message is English.
    LanguageHelper().SetThreadLanguage(9, 1);
    // A new window is opened after the language was switched. Row 4 is used this time, so the
    // message must name R4 and not a fixed register.
    openView()->UploadProcData();
    ScopedMsgBoxAnswer answers;
    typeIntoCell(control<QTableView>(QStringLiteral("tdbgOutData")), 4, 1, QStringLiteral("0x1FFFF"));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("R4: \"0x1FFFF\" is not between 0x0000 and 0xFFFF. Nothing was written.")});
}

// Runs with the live timer, because the risk is a refresh that arrives while an editor is open and
// replaces the text in it.
TEST_F(ProcData, AValueTypedIntoTheOutputGridSurvivesTheRefreshesUntilEnter)
{
    auto* w = open<frmProcData>(couplerNode());   // the timer refreshes every 100 ms
    // The row must have been read once before typing starts; until then there is no station value
    // that a refresh could put back.
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->outputModel()->isRead(2); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
    auto* grid = control<QTableView>(QStringLiteral("tdbgOutData"));
    ScopedMsgBoxAnswer answers;
    // The callback runs while the editor is open and before the entry is committed, so everything
    // checked inside it concerns text that has not been written yet.
    typeIntoCell(grid, 2, 1, QStringLiteral("1F4"), [&](QLineEdit* editor) {
        // While the user types, the station changes another output and the grids go on refreshing.
        station().poke(0, 110, 6, 77);
        const size_t before = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size();
        // A refresh makes one read request for each grid, so six more requests mean three complete
        // refreshes during the typing.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size() >= before + 6; }, 5000))
            << "three refreshes of both grids";
        EXPECT_EQ(editor->text(), QStringLiteral("1F4"));
        // The other rows have to go on following the station while row 2 is being edited: 77 is
        // 0x4D.
        EXPECT_EQ(w->outputModel()->text(6), QStringLiteral("0x 004D"));
    });
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(reg(0, 110, 2), 500);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->outputModel()->text(2) == QStringLiteral("0x 01F4"); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));

    // A refresh that reads what the grid shows signals no change.
    w->timer()->stop();
    // The spy starts only after the timer was stopped, so the signals counted belong to the
    // explicit refreshes below.
    QSignalSpy changes(w->outputModel(), &QAbstractItemModel::dataChanged);
    w->UploadProcData();
    EXPECT_EQ(changes.count(), 0);
    station().poke(0, 110, 7, 1);
    w->UploadProcData();
    // One changed register must give one signal whose first and last row are both 7. A signal for
    // the whole grid would pass a plain count but fail the row checks.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 7);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 7);
}

// The list counts from 0, so index 2 is the third image. Its tables are 116 for inputs and 112 for
// outputs, where the first image uses 114 and 110.
TEST_F(ProcData, ThirdProcessImageReadsTablesOneHundredSixteenAndTwelve)
{
    auto* w = openView();
    control<QComboBox>(QStringLiteral("cboProcImage"))->setCurrentIndex(2);
    // Cleared after the selection, so that the two requests counted are those of the one refresh
    // below.
    m_dev->clearCalls();
    w->UploadProcData();
    const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    ASSERT_EQ(reads.size(), 2u);
    // The order matters to other tests as well: inputs are read first, so a single armed read
    // failure hits the input grid.
    EXPECT_EQ(reads[0].tableOrChannel, 116);
    EXPECT_EQ(reads[1].tableOrChannel, 112);
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboProcImage"))->itemText(3), QStringLiteral("Process image 4"));
}

// A failed read must not blank the values or pass them off as current: the last value stays, its
// colour changes and the state line gets a text. The next good read undoes this.
TEST_F(ProcData, FailedReadGreysTheRowsAndSaysSo)
{
    auto* w = openView();
    station().advance(300);
    w->UploadProcData();
    const int32_t shown = w->inputModel()->value(0);
    // The station moves on, so that the value kept in the grid is an old one and not by chance the
    // fresh one.
    station().advance(300);
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    w->UploadProcData();
    EXPECT_EQ(w->inputModel()->value(0), shown);
    // The model gives a foreground colour of its own for a row that is not current.
    EXPECT_EQ(w->inputModel()->data(w->inputModel()->index(0, 1), Qt::ForegroundRole).isValid(), true);
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    // failNext() covers one request only, so this refresh succeeds and has to empty the state line
    // again.
    w->UploadProcData();
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    EXPECT_EQ(w->inputModel()->value(0), reg(0, 114, 0));
}

// Covers the whole life of the window, opening included: the call log was never cleared, so an
// empty log means no request of any kind. The cell text is empty and not a 0 that could be taken
// for a value.
TEST_F(ProcData, OfflineNothingIsReadOrWritten)
{
    auto* w = openView(false);
    w->UploadProcData();
    EXPECT_FALSE(edit(w, 0, QStringLiteral("1")));
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(w->inputModel()->text(0), QString());
}

TEST_F(ProcData, ExitClosesAtTheNextTick)
{
    auto* w = open<frmProcData>(couplerNode());
    ASSERT_TRUE(w->isVisible());
    click(QStringLiteral("cmdExit"));
    // Still visible straight after the click: closing happens later, once qWaitFor() lets the
    // event loop run.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
}

// Exit pressed while an output cell is being typed (the focus still in the cell, as when the button
// is pressed without moving it) closes as the window's close button does: the cell is dropped, a
// number its register takes as well as one it refuses, without a box, and nothing is written.
TEST_F(ProcData, ExitDropsTheCellBeingTyped)
{
    // 300 would fit the register and 70000 would not. Exit must treat both alike, with no write
    // for the first and no refusal box for the second.
    for (const char* text : {"300", "70000"}) {
        SCOPED_TRACE(text);
        station().poke(0, 110, 2, 0x0102);
        auto* w = openView();
        w->UploadProcData();
        w->activateWindow();
        // Keyboard focus needs an active window, and the test is about an editor that holds the
        // focus when the button is pressed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* grid = control<QTableView>(QStringLiteral("tdbgOutData"));
        control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
        const QModelIndex index = grid->model()->index(2, 1);
        grid->setFocus();
        grid->setCurrentIndex(index);
        // The editor is opened by hand because the entry has to stay uncommitted. indexWidget()
        // returns the open editor of the cell.
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // Selecting all makes the typed digits replace the old text instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(text));
        ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdExit"));
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().value(0).text.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
        EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);
        EXPECT_EQ(reg(0, 110, 2), 0x0102);
    }
}
