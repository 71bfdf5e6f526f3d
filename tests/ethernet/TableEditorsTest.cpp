// The routing table and access list editors of an Ethernet controller, opened from the scanned
// shipped station against the simulated controller: the table as listed, entries chosen from the
// list and the chooser, Add, Remove and Clean all reaching the controller (every register of the
// table, one per call, under the write protection) and read back, and what happens when a write
// or a read fails.
#include <functional>
#include <QApplication>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "EthernetViewFixture.h"
#include "sim/lib/ControllerTables.h"

namespace tvk::test {

namespace {

const QString kAccess = QStringLiteral("TvkTerm.clsSpecificNW9550Table3");
const QString kRouting = QStringLiteral("TvkTerm.clsNW9550Table2");
constexpr int kAccessTable = 3;
constexpr int kRoutingTableNumber = 2;
using forms::MsgBox;

} // namespace

class TableEditorTest : public EthernetViewTest {
protected:
    void SetUp() override { station(QStringLiteral("ethernet-nw9550-tables.xml")); }

    // The editor as the tree opens it: from the controller's entry in the scanned station. The
    // call log starts after the scan; beforeRefresh runs just before RefreshData.
    QWidget* openEditor(const QString& progId, int languageId = 7, bool online = true,
                        const std::function<void()>& beforeRefresh = {})
    {
        xml::Node node = scanCoupler();
        EXPECT_TRUE(node.selectSingleNode(QStringLiteral(".//View[@ProgID='%1']").arg(progId)))
            << "the controller offers " << progId.toStdString();
        m_dev->clearCalls();
        if (beforeRefresh)
            beforeRefresh();
        return host(progId, node, QStringLiteral("0"), languageId, online, QSize(900, 800));
    }

    QTreeWidget* list() const { return ctl<QTreeWidget>(QStringLiteral("ListView1")); }
    QString row(int n) const
    {
        QTreeWidgetItem* item = list()->topLevelItem(n - 1);
        if (!item)
            return QStringLiteral("<no row %1>").arg(n);
        return QStringList{item->text(0), item->text(1), item->text(2)}.join(u'|');
    }
    void clickRow(int n)
    {
        QTreeWidgetItem* item = list()->topLevelItem(n - 1);
        ASSERT_NE(item, nullptr);
        list()->scrollToItem(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }
    QString fields(const char* array, int count) const
    {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << text(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i));
        return parts.join(u'.');
    }
    void setFields(const char* array, const QString& dotted)
    {
        const QStringList parts = dotted.split(u'.');
        for (int i = 0; i < parts.size(); ++i)
            setText(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i), parts[i]);
    }
    // Picks "PC n" in the chooser as the user does.
    void choose(int entry) { pickEntry(QStringLiteral("comboDeviceName"), entry - 1); }
    // Presses Add, answering the reboot question with No; the texts of the messages shown.
    QStringList addAnsweringNo()
    {
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        click(QStringLiteral("cmdSave"));
        return answers.texts();
    }

    std::vector<sim::SimDeviceObj::Call> tableWrites(int table) const
    {
        std::vector<sim::SimDeviceObj::Call> out;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            if (c.tableOrChannel == table)
                out.push_back(c);
        return out;
    }
    size_t tableReads(int table) const
    {
        size_t n = 0;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")))
            n += c.tableOrChannel == table ? 1 : 0;
        return n;
    }
    std::vector<uint16_t> deviceTable(int table, int count) const
    {
        std::vector<uint16_t> v;
        for (int r = 0; r < count; ++r)
            v.push_back(tableReg(table, r));
        return v;
    }
    // With TARVIK_SCREENSHOT_DIR set, the editor's picture goes there.
    void savePicture(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            m_view->grab().save(dir + u'/' + name);
    }
    bool busy() const { return ctl<QProgressBar>(QStringLiteral("prgBusy"))->isVisibleTo(m_view.get()); }
};

TEST_F(TableEditorTest, BothEditorsListTheControllersTablesAsRead)
{
    openEditor(kAccess);
    ASSERT_EQ(list()->topLevelItemCount(), 40);
    EXPECT_EQ(row(1), QStringLiteral("PC 1|192.168.1.10|TCP/IP & UDP/IP"));
    EXPECT_EQ(row(2), QStringLiteral("PC 2|10.0.0.1|TCP/IP"));
    EXPECT_EQ(row(3), QStringLiteral("PC 3|0.0.0.0|"));
    EXPECT_EQ(row(30), QStringLiteral("PC 30|10.10.10.10|UDP/IP"));
    EXPECT_EQ(row(40), QStringLiteral("PC 40|0.0.0.0|"));
    auto* chooser = ctl<QComboBox>(QStringLiteral("comboDeviceName"));
    ASSERT_EQ(chooser->count(), 40);
    EXPECT_EQ(chooser->itemText(39), QStringLiteral("PC 40"));
    EXPECT_EQ(chooser->currentText(), QString());
    // The whole table the description gives, read once.
    const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].tableOrChannel, kAccessTable);
    EXPECT_EQ(reads[0].count, 241);
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());

    openEditor(kRouting);
    ASSERT_EQ(list()->topLevelItemCount(), 10);
    EXPECT_EQ(row(1), QStringLiteral("PC 1|192.168.1.10|192.168.1.10.1.1"));
    EXPECT_EQ(row(2), QStringLiteral("PC 2|192.168.1.20|192.168.1.20.1.1"));
    EXPECT_EQ(row(10), QStringLiteral("PC 10|0.0.0.0|0.0.0.0.0.0"));
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("comboDeviceName"))->count(), 10);
    ASSERT_EQ(tableReads(kRoutingTableNumber), 1u);
    EXPECT_EQ(m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).back().count, 111);
}

TEST_F(TableEditorTest, ChoosingAnEntryFillsTheFieldsFromItsRow)
{
    openEditor(kAccess);
    clickRow(30);
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QStringLiteral("PC 30"));
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("10.10.10.10"));
    EXPECT_TRUE(ticked(QStringLiteral("optUDP")));
    choose(1);
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(ticked(QStringLiteral("optTCP_UDP")));
    // An empty flags cell leaves the protocol buttons as they were.
    clickRow(5);
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QStringLiteral("PC 5"));
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(ticked(QStringLiteral("optTCP_UDP")));
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());

    openEditor(kRouting);
    clickRow(2);
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QStringLiteral("PC 2"));
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(fields("editPexilNetId", 6), QStringLiteral("192.168.1.20.1.1"));
    // A click below the last row changes nothing.
    const QRect last = list()->visualItemRect(list()->topLevelItem(9));
    ASSERT_LT(last.bottom() + 20, list()->viewport()->height());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 15));
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QStringLiteral("PC 2"));
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("192.168.1.20"));
}

// A row highlighted from the keyboard is chosen as a click chooses it: the chooser names it, the
// fields show it, and Add writes that entry, not the one chosen before. The row the list makes
// current as the focus comes in by Tab is chosen by no one.
TEST_F(TableEditorTest, AKeyboardMoveInTheListChoosesTheEntryAsAClickDoes)
{
    const struct {
        const QString& progId;
        int clicked;     // the row chosen first, by a click
        QList<Qt::Key> keys;
        int moved;       // the row the keys highlight
        QString movedAddress;
    } cases[] = {
        {kAccess, 13, {Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
                       Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, 30, QStringLiteral("10.10.10.10")},
        {kAccess, 30, {Qt::Key_Home, Qt::Key_Down}, 2, QStringLiteral("10.0.0.1")},
        {kRouting, 1, {Qt::Key_Down}, 2, QStringLiteral("192.168.1.20")},
        {kRouting, 2, {Qt::Key_End}, 10, QStringLiteral("0.0.0.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId.toStdString() + ", row " + std::to_string(c.moved));
        openEditor(c.progId);
        const QString before = row(c.clicked);
        clickRow(c.clicked);
        ASSERT_EQ(text(QStringLiteral("comboDeviceName")).toStdString(), "PC " + std::to_string(c.clicked));
        for (Qt::Key key : c.keys)
            QTest::keyClick(list(), key);
        ASSERT_EQ(list()->currentItem(), list()->topLevelItem(c.moved - 1));
        EXPECT_EQ(text(QStringLiteral("comboDeviceName")).toStdString(), "PC " + std::to_string(c.moved));
        EXPECT_EQ(fields("editIpAddr", 4).toStdString(), c.movedAddress.toStdString());

        setFields("editIpAddr", QStringLiteral("10.9.8.7"));
        m_dev->clearCalls();
        EXPECT_EQ(addAnsweringNo(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
        EXPECT_TRUE(row(c.moved).startsWith(QStringLiteral("PC %1|10.9.8.7|").arg(c.moved))) << row(c.moved).toStdString();
        EXPECT_EQ(row(c.clicked).toStdString(), before.toStdString()) << "the entry chosen before stays as it was";
    }

    // The focus that comes into the list by Tab makes its first row current, unhighlighted: the
    // entry chosen and the address typed stay.
    openEditor(kAccess);
    clickRow(30);
    list()->clearSelection();
    list()->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    setFields("editIpAddr", QStringLiteral("10.9.8.7"));
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list(), &tabIn);
    ASSERT_EQ(list()->currentItem(), list()->topLevelItem(0)) << "the list made its first row current";
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")).toStdString(), "PC 30");
    EXPECT_EQ(fields("editIpAddr", 4).toStdString(), "10.9.8.7");
}

// Under the reboot question the list shows what was written, not the rows as they were read
// before: the user is asked to take what he sees.
TEST_F(TableEditorTest, TheListShowsWhatWasWrittenUnderTheRebootQuestion)
{
    for (const QString& progId : {kAccess, kRouting}) {
        SCOPED_TRACE(progId.toStdString());
        openEditor(progId);
        choose(2);
        setFields("editIpAddr", QStringLiteral("10.9.8.7"));
        QStringList rowsAsked;
        forms::ScopedMsgBoxAnswer answers([&](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons) {
            rowsAsked << row(2);
            return std::optional<MsgBox::Result>(MsgBox::Result::No);
        });
        click(QStringLiteral("cmdSave"));
        ASSERT_EQ(rowsAsked.size(), 1);
        EXPECT_TRUE(rowsAsked[0].startsWith(QStringLiteral("PC 2|10.9.8.7|"))) << rowsAsked[0].toStdString();
    }
}

TEST_F(TableEditorTest, AddWritesEveryRegisterOfTheAccessListSoLateEntriesReachTheController)
{
    openEditor(kAccess);
    choose(25);
    setFields("editIpAddr", QStringLiteral("10.1.2.3"));
    click(QStringLiteral("optUDP"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
    click(QStringLiteral("cmdSave"));

    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    EXPECT_EQ(tableReg(kAccessTable, 145), 266);
    EXPECT_EQ(tableReg(kAccessTable, 146), 770);
    EXPECT_EQ(tableReg(kAccessTable, 149), 2);
    EXPECT_EQ(tableReg(kAccessTable, 0), 4);
    // R0 to R240, one register per call in rising order, under the write protection.
    const auto writes = tableWrites(kAccessTable);
    ASSERT_EQ(writes.size(), 241u);
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].first, static_cast<int32_t>(i));
        EXPECT_EQ(writes[i].count, 1);
    }
    EXPECT_TRUE(sim().writeProtected());
    // No reboot: the controller still works with its old list; the editor read the table back.
    EXPECT_EQ(sim::ControllerTables::inForce(sim(), kAccessTable)[145], 0);
    EXPECT_EQ(tableReads(kAccessTable), 1u);
    EXPECT_EQ(row(25), QStringLiteral("PC 25|10.1.2.3|UDP/IP"));
    EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QString());
    EXPECT_FALSE(busy());
}

TEST_F(TableEditorTest, EntriesBeyondTheDescribedTableAreRefusedAndListedAsTheControllerHoldsThem)
{
    // A table 3 of 100 registers holds entries 1 to 16 (R1..R96) whole.
    sim().addTable(kAccessTable, 100).parameter = true;
    sim().rebuildDerivedTables();
    openEditor(kAccess);
    ASSERT_EQ(list()->topLevelItemCount(), 40);
    EXPECT_FALSE(list()->topLevelItem(15)->isDisabled());
    EXPECT_TRUE(list()->topLevelItem(16)->isDisabled());
    EXPECT_TRUE(list()->topLevelItem(24)->isDisabled());

    choose(25);
    setFields("editIpAddr", QStringLiteral("10.1.2.3"));
    click(QStringLiteral("optUDP"));
    m_dev->clearCalls();
    const QStringList told = addAnsweringNo();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("PC 25")));
    EXPECT_TRUE(told.front().contains(QStringLiteral("R0 bis R99")));
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    EXPECT_EQ(tableReg(kAccessTable, 0), 0);
    EXPECT_EQ(row(25), QStringLiteral("PC 25|0.0.0.0|"));

    // The last entry within the table is taken, and R0 counts only what reached the controller.
    choose(16);
    setFields("editIpAddr", QStringLiteral("10.0.0.16"));
    EXPECT_EQ(addAnsweringNo(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    EXPECT_EQ(tableWrites(kAccessTable).size(), 100u);
    EXPECT_EQ(tableReg(kAccessTable, 0), 1);
    EXPECT_EQ(tableReg(kAccessTable, 91), 10);
    EXPECT_EQ(row(16), QStringLiteral("PC 16|10.0.0.16|UDP/IP"));
    EXPECT_EQ(row(25), QStringLiteral("PC 25|0.0.0.0|"));
}

TEST_F(TableEditorTest, AfterARebootTheEditorWaitsThenReadsTheTableInForce)
{
    openEditor(kRouting);
    choose(3);
    setFields("editIpAddr", QStringLiteral("192.168.1.40"));
    setFields("editPexilNetId", QStringLiteral("192.168.1.40.1.1"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    click(QStringLiteral("cmdSave"));

    // The controller took the new table at its restart.
    const auto inForce = sim::ControllerTables::inForce(sim(), kRoutingTableNumber);
    ASSERT_EQ(inForce.size(), 111u);
    EXPECT_EQ(inForce[0], 3);
    EXPECT_EQ(inForce[21], 0xA8C0);
    EXPECT_EQ(inForce[25], 0x2801);
    EXPECT_EQ(tableWrites(kRoutingTableNumber).size(), 111u);
    // The wait keeps the window alive and reads nothing before its time.
    EXPECT_TRUE(busy());
    EXPECT_FALSE(ctl(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_EQ(tableReads(kRoutingTableNumber), 0u);
    advance(999);
    EXPECT_EQ(tableReads(kRoutingTableNumber), 0u);
    advance(1);
    EXPECT_EQ(tableReads(kRoutingTableNumber), 1u);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(ctl(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_EQ(row(3), QStringLiteral("PC 3|192.168.1.40|192.168.1.40.1.1"));
}

// Save pressed with the keyboard: the reboot wait locks it, which gives the focus away; at the end
// of the wait the focus is on Save again.
TEST_F(TableEditorTest, TheFocusComesBackToSaveAfterTheRebootWait)
{
    openEditor(kRouting);
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    choose(3);
    setFields("editIpAddr", QStringLiteral("192.168.1.40"));
    auto* save = ctl<QPushButton>(QStringLiteral("cmdSave"));
    save->setFocus();
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    ASSERT_TRUE(busy());
    EXPECT_NE(QApplication::focusWidget(), save);
    advance(1000);
    ASSERT_FALSE(busy());
    EXPECT_EQ(QApplication::focusWidget(), save);
}

TEST_F(TableEditorTest, RemoveClearsTheChosenEntryOnly)
{
    // Access list: the address goes, the flags take the protocol button that is set.
    openEditor(kAccess);
    clickRow(1);
    click(QStringLiteral("optUDP"));
    {
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        click(QStringLiteral("cmdRemove"));
    }
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(tableReg(kAccessTable, 1), 0);
    EXPECT_EQ(tableReg(kAccessTable, 2), 0);
    EXPECT_EQ(tableReg(kAccessTable, 5), 2);
    EXPECT_EQ(tableReg(kAccessTable, 0), 2);
    EXPECT_EQ(tableReg(kAccessTable, 7), 0x000A);
    EXPECT_EQ(row(1), QStringLiteral("PC 1|0.0.0.0|UDP/IP"));

    // Routing table: net id and address of the entry go, its other registers stay.
    pokeTable(kRoutingTableNumber, 16, 0x2222);
    openEditor(kRouting);
    choose(2);
    {
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        click(QStringLiteral("cmdRemove"));
    }
    EXPECT_EQ(fields("editPexilNetId", 6), QStringLiteral("0.0.0.0.0.0"));
    for (int r = 11; r <= 15; ++r)
        EXPECT_EQ(tableReg(kRoutingTableNumber, r), 0) << "R" << r;
    EXPECT_EQ(tableReg(kRoutingTableNumber, 16), 0x2222);
    EXPECT_EQ(tableReg(kRoutingTableNumber, 1), 0xA8C0);
    EXPECT_EQ(tableReg(kRoutingTableNumber, 0), 1);
    EXPECT_EQ(row(2), QStringLiteral("PC 2|0.0.0.0|0.0.0.0.0.0"));
}

TEST_F(TableEditorTest, CleanAllAsksFirstAndThenClearsTheWholeTable)
{
    openEditor(kAccess);
    const auto before = deviceTable(kAccessTable, 241);
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        click(QStringLiteral("cmdDefault"));
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Question);
    }
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(deviceTable(kAccessTable, 241), before);

    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes, MsgBox::Result::No};
    click(QStringLiteral("cmdDefault"));
    EXPECT_EQ(answers.texts().size(), 2);
    EXPECT_EQ(deviceTable(kAccessTable, 241), std::vector<uint16_t>(241, 0));
    EXPECT_EQ(row(30), QStringLiteral("PC 30|0.0.0.0|"));
    EXPECT_TRUE(sim().writeProtected());
}

TEST_F(TableEditorTest, AWriteFailureIsReportedByRegisterAndTheTableReadBack)
{
    const struct {
        const char* name;
        bool thrown;
        int32_t code;
        bool answerLost;
        const char* told;
    } cases[] = {
        {"the call returns an error", false, ComErrRegResponse, false, "R19 wurde nicht geschrieben"},
        {"the call throws", true, ComErrRegResponse, false, "R19 wurde nicht geschrieben"},
        {"the answer is lost", false, ComErrTimeout1, true,
         "Tabelle 3: R19: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht übernommen. R0 "
         "bis R18 wurden geschrieben, R20 bis R240 nicht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station(QStringLiteral("ethernet-nw9550-tables.xml"));
        openEditor(kAccess);
        choose(25);
        setFields("editIpAddr", QStringLiteral("10.1.2.3"));
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, kAccessTable, 19, 1, c.thrown, c.code};
        f.answerLost = c.answerLost;
        m_dev->addFailure(f);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdSave"));

        // One message, naming the register; no reboot question after a failed write.
        ASSERT_EQ(answers.texts().size(), 1);
        const QString message = answers.texts().front();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.told))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("R0 bis R18 wurden geschrieben"))) << message.toStdString();
        EXPECT_FALSE(c.answerLost && message.contains(QStringLiteral("nicht geschrieben"))) << message.toStdString();
        // Nothing past the failed register was tried, the protection is set again and the list
        // shows what the controller holds.
        const auto writes = tableWrites(kAccessTable);
        ASSERT_EQ(writes.size(), 20u);
        EXPECT_EQ(writes.back().first, 19);
        EXPECT_TRUE(sim().writeProtected());
        EXPECT_EQ(tableReads(kAccessTable), 1u);
        EXPECT_EQ(tableReg(kAccessTable, 145), 0);
        EXPECT_EQ(row(25), QStringLiteral("PC 25|0.0.0.0|"));
        EXPECT_EQ(row(1), QStringLiteral("PC 1|192.168.1.10|TCP/IP & UDP/IP"));
    }
}

// The protection's steps around Save, each ended as it may: a lift refused writes nothing and says it
// was not lifted; a lift whose answer was lost writes nothing, says it may have been lifted and that
// the protection was set again; the protection set again without an answer is told as not known,
// never as not set. Whatever the steps
// told, the controller ends protected here, and the list shows what it holds.
TEST_F(TableEditorTest, TheProtectionsStepsAreToldAsTheyEnded)
{
    const struct {
        const char* name;
        int passing;   // requests to the command table that pass first (the lift: write, status read)
        int32_t code;
        bool answerLost;
        bool written;
        const char* told;
        bool setAgainTold;   // a lift that may have taken: the protection set again is told as set
    } cases[] = {
        {"the lift refused", 0, ComErrRegResponse, false, false, "Schreibschutz wurde nicht aufgehoben (ComErrRegResponse); es wurde nichts geschrieben", false},
        {"the lift's answer lost", 0, ComErrTimeout1, true, false, "Schreibschutz wurde vielleicht aufgehoben: keine verwertbare Antwort", true},
        {"the lift's status lost", 1, ComErrTimeout1, true, false, "Schreibschutz wurde vielleicht aufgehoben: keine verwertbare Antwort", true},
        {"the protection set again, its answer lost", 2, ComErrTimeout1, true, true,
         "Ob der Schreibschutz wieder gesetzt wurde, ist nicht bekannt: keine verwertbare Antwort", false},
        {"the protection set again, its status lost", 3, ComErrTimeout1, true, true,
         "Ob der Schreibschutz wieder gesetzt wurde, ist nicht bekannt: keine verwertbare Antwort", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(kRouting);
        choose(3);
        setFields("editPexilNetId", QStringLiteral("1.2.3.4.5.6"));
        sim::SimDeviceObj::Failure f{QString(), 0, 99, -1, 1, false, c.code, c.passing};
        f.answerLost = c.answerLost;
        m_dev->addFailure(f);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdSave"));
        m_dev->clearFailures();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().contains(QString::fromUtf8(c.told))) << answers.texts().front().toStdString();
        EXPECT_FALSE(answers.texts().front().contains(QStringLiteral("nicht wieder gesetzt"))) << answers.texts().front().toStdString();
        EXPECT_EQ(answers.texts().front().contains(QStringLiteral("Der Schreibschutz wurde wieder gesetzt.")), c.setAgainTold)
            << answers.texts().front().toStdString();
        EXPECT_EQ(tableWrites(kRoutingTableNumber).empty(), !c.written);
        EXPECT_TRUE(sim().writeProtected());
        EXPECT_EQ(row(3), c.written ? QStringLiteral("PC 3|0.0.0.0|1.2.3.4.5.6") : QStringLiteral("PC 3|0.0.0.0|0.0.0.0.0.0"));
        m_view.reset();
    }
}

TEST_F(TableEditorTest, TheRoutingEditorWritesWhatTheDescriptionGives)
{
    // A shorter table 2: read and written as long as it is.
    sim().addTable(kRoutingTableNumber, 30).parameter = true;
    sim().rebuildDerivedTables();
    openEditor(kRouting);
    choose(2);
    setFields("editIpAddr", QStringLiteral("10.0.0.2"));
    setFields("editPexilNetId", QStringLiteral("10.0.0.2.1.1"));
    m_dev->clearCalls();
    EXPECT_EQ(addAnsweringNo(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    EXPECT_EQ(tableWrites(kRoutingTableNumber).size(), 30u);
    EXPECT_EQ(tableReg(kRoutingTableNumber, 0), 1);
    EXPECT_EQ(tableReg(kRoutingTableNumber, 14), 0x000A);
    EXPECT_EQ(row(2), QStringLiteral("PC 2|10.0.0.2|10.0.0.2.1.1"));

    // Without table 2 nothing is read or written, and the editor says why.
    sim().removeTable(kRoutingTableNumber);
    sim().rebuildDerivedTables();
    openEditor(kRouting);
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isVisibleTo(m_view.get()));
    choose(2);
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    click(QStringLiteral("cmdSave"));
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("keine Tabelle 2")));
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(TableEditorTest, AnUnreadTableIsNeverWritten)
{
    openEditor(kAccess, 7, true, [this] {
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 0, kAccessTable, -1, 1, false, ComErrTimeout1});
    });
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isVisibleTo(m_view.get()));
    // Its entries show no address and no protocol: none was read.
    EXPECT_EQ(row(1), QStringLiteral("PC 1||"));
    EXPECT_EQ(row(2), QStringLiteral("PC 2||"));
    choose(1);
    EXPECT_EQ(fields("editIpAddr", 4), QStringLiteral("..."));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    click(QStringLiteral("cmdRemove"));
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("nicht gelesen werden")));
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    EXPECT_EQ(tableReg(kAccessTable, 1), 0xA8C0);
    // It was read again: the list now shows the controller's table.
    EXPECT_EQ(row(1), QStringLiteral("PC 1|192.168.1.10|TCP/IP & UDP/IP"));
    EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isVisibleTo(m_view.get()));
}

TEST_F(TableEditorTest, OfflineTheEditorChangesOnlyItsList)
{
    openEditor(kAccess, 7, false);
    EXPECT_EQ(row(1), QStringLiteral("PC 1|0.0.0.0|"));
    choose(2);
    setFields("editIpAddr", QStringLiteral("10.0.0.9"));
    click(QStringLiteral("optTCP"));
    forms::ScopedMsgBoxAnswer answers;
    click(QStringLiteral("cmdSave"));
    EXPECT_EQ(row(2), QStringLiteral("PC 2|10.0.0.9|TCP/IP"));
    // Nothing to write and nothing to reboot.
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(TableEditorTest, ExitAsksTheHostToCloseAndWritesNothing)
{
    openEditor(kRouting);
    choose(1);
    setFields("editIpAddr", QStringLiteral("1.2.3.4"));
    QSignalSpy events(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    forms::ScopedMsgBoxAnswer answers;
    click(QStringLiteral("cmdCancel"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].toString(), QStringLiteral("ReqUnload"));
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
}

TEST_F(TableEditorTest, CaptionsInBothLanguages)
{
    const struct {
        const char* control;
        const char* german;
        const char* english;
    } access[] = {
        {"cmdCancel", "Beenden", "Exit"},
        {"cmdDefault", "Alle löschen", "Clean all"},
        {"cmdSave", "Hinzufügen", "Add"},
        {"cmdRemove", "Löschen", "Remove"},
        {"lblDeviceName", "Geräte Name:", "Device Name:"},
        {"lblIPadresse", "IP-Adresse:", "IP Address:"},
        {"lblDevices", "Sicherheitseinstellungen (IP/UDP):", "Security Settings (IP/UDP):"},
        {"frmZugriff", "Tabelle der zugriffsberechtigten Computer", "List of accessibility Computers"},
        {"frmSettings", "Bearbeitung der Einträge", "Settings"},
        {"frmFlags", "Flags", "Flags"},
        {"optTCP_UDP", "TCP/IP && UDP/IP", "TCP/IP && UDP/IP"},
    };
    for (int languageId : {7, 9}) {
        openEditor(kAccess, languageId);
        for (const auto& c : access)
            EXPECT_EQ(text(QString::fromLatin1(c.control)),
                      QString::fromUtf8(languageId == 9 ? c.english : c.german))
                << c.control << " " << languageId;
        EXPECT_EQ(list()->headerItem()->text(1), languageId == 9 ? QStringLiteral("IP Address:") : QStringLiteral("IP-Adresse:"));
        savePicture(QStringLiteral("access-list-%1.png").arg(languageId));
        openEditor(kRouting, languageId);
        EXPECT_EQ(text(QStringLiteral("lblDevices")),
                  languageId == 9 ? QStringLiteral("Routingtable (Nelm):") : QStringLiteral("Routingtabelle (Nelm):"));
        EXPECT_EQ(text(QStringLiteral("lblPexilnetID")), QStringLiteral("Pexil Net ID:"));
        EXPECT_EQ(list()->headerItem()->text(2), QStringLiteral("Pexil Net ID:"));
        savePicture(QStringLiteral("routing-table-%1.png").arg(languageId));
    }
}

// An address or net id part that is no byte (0 to 255), or an Add or Remove that names no entry,
// is refused with a message: nothing is added, written or asked, and the fields stay as typed.
TEST_F(TableEditorTest, AnEntryThatIsNoByteOrNamesNoEntryWritesNothing)
{
    struct Case {
        QString progId;
        int entry;              // 0: none chosen
        const char* array;      // the field array typed into
        const char* dotted;
        const char* button;
        const char* message;    // the beginning of the message
        int field = -1;         // then this field of the array
        const char* typed = nullptr;   // gets this text
    };
    const Case cases[] = {
        {kAccess, 2, "editIpAddr", "10.0.0.300", "cmdSave", "IP-Adresse: \"300\" liegt nicht zwischen 0 und 255."},
        {kAccess, 2, "editIpAddr", "172.16.0.256", "cmdSave", "IP-Adresse: \"256\" liegt nicht zwischen 0 und 255."},
        {kAccess, 2, "editIpAddr", "10.-1.0.1", "cmdSave", "IP-Adresse: \"-1\" liegt nicht zwischen 0 und 255."},
        {kAccess, 2, "editIpAddr", "10.0.x.1", "cmdSave",
         "IP-Adresse: \"x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 255."},
        {kAccess, 2, "editIpAddr", "10.0.2.5", "cmdSave",
         "IP-Adresse: \"2.5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255.", 2, "2.5"},
        {kAccess, 2, "editIpAddr", "10.0.2.5", "cmdSave",
         "IP-Adresse: \"255.5\" ist keine ganze Zahl und liegt nicht zwischen 0 und 255.", 3, "255.5"},
        {kAccess, 2, "editIpAddr", "10.0..1", "cmdSave", "IP-Adresse: kein Wert."},
        {kAccess, 0, "editIpAddr", "10.0.0.1", "cmdSave", "Kein Eintrag gewählt"},
        {kAccess, 0, "editIpAddr", "10.0.0.1", "cmdRemove", "Kein Eintrag gewählt"},
        {kRouting, 2, "editPexilNetId", "10.0.0.1.1.300", "cmdSave",
         "Pexil Net ID: \"300\" liegt nicht zwischen 0 und 255."},
        {kRouting, 2, "editPexilNetId", "10.0.0.1.1.", "cmdSave", "Pexil Net ID: kein Wert."},
        {kRouting, 2, "editPexilNetId", "10.0.0.1.1.1", "cmdSave",
         "Pexil Net ID: \"10.5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255.", 0, "10.5"},
        {kRouting, 0, "editIpAddr", "10.0.0.1", "cmdSave", "Kein Eintrag gewählt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progId.toStdString() << " " << c.dotted << " " << c.button);
        openEditor(c.progId);
        const int table = c.progId == kAccess ? kAccessTable : kRoutingTableNumber;
        const auto before = deviceTable(table, c.progId == kAccess ? 241 : 111);
        const QString rowBefore = row(2);
        if (c.entry > 0)
            choose(c.entry);
        setFields(c.array, QString::fromLatin1(c.dotted));
        if (c.typed)
            setText(QStringLiteral("%1_%2").arg(QLatin1String(c.array)).arg(c.field), QLatin1String(c.typed));
        if (c.entry == 0)
            ctl<QComboBox>(QStringLiteral("comboDeviceName"))->setEditText(QString());
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        click(QLatin1String(c.button));
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().startsWith(QString::fromUtf8(c.message))) << answers.texts().front().toStdString();
        EXPECT_TRUE(answers.texts().front().endsWith(QStringLiteral("Es wurde nichts geschrieben.")))
            << answers.texts().front().toStdString();
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("ResetSoftwareReq")).empty());
        EXPECT_EQ(deviceTable(table, c.progId == kAccess ? 241 : 111), before);
        EXPECT_EQ(row(2), rowBefore);
        if (c.entry > 0 && QLatin1String(c.button) == QLatin1String("cmdSave"))
            EXPECT_EQ(text(QStringLiteral("comboDeviceName")), QStringLiteral("PC 2"));
    }
}

// The ends of the byte range are taken.
TEST_F(TableEditorTest, TheEndsOfTheByteRangeAreTaken)
{
    openEditor(kRouting);
    choose(3);
    setFields("editIpAddr", QStringLiteral("255.0.255.0"));
    setFields("editPexilNetId", QStringLiteral(" 0.255.7.1.1.0"));
    EXPECT_EQ(addAnsweringNo(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    EXPECT_EQ(row(3), QStringLiteral("PC 3|255.0.255.0|0.255.7.1.1.0"));
}

} // namespace tvk::test
