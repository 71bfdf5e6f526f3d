// The table synchroniser headless against the in-process simulated station: the demo station saved
// to a file and restored onto a changed station register by register, the restores it refuses,
// the write bracket as the device sees it, the selection rules and both languages.
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QApplication>
#include <QTimer>

#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "services/offline/archive/ArchiveStore.h"
#include "services/offline/editor/HexWindow.h"
#include "services/offline/tablesync/ProgressWindow.h"
#include "services/offline/tablesync/PropertyDialog.h"
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include "services/offline/tablesync/SelectionDialog.h"
#include "services/offline/tablesync/TableSync.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/FullDisk.h"
#include "support/Growth.h"
#include "support/ModalWindow.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "support/WindowLateness.h"

namespace {

using namespace tvk;
using namespace tvk::offline;
using namespace tvk::offline::sync;
using forms::MsgBox;

QString demoFile() { return QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"); }

QString params(int userData, int languageId = 9)
{
    return QStringLiteral("<Params><CompanyId>0</CompanyId><LanguageId>%1</LanguageId><UserData>%2</UserData></Params>")
        .arg(languageId)
        .arg(userData);
}

// What the progress window showed when the flow waited for its Close button.
struct Shown {
    QString title;
    QString button;
    QString log;
    bool closeRefused = false;
    QByteArray file;   // the chosen file's bytes at that moment (a file over a megabyte: empty)
    bool closeFocused = false;   // the window active with the focus and its mark on Close (Enter or Space closes it)
    int barValue = 0;
    int barMaximum = 0;
};

class TableSyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegAccess().CreateKey(HKEY_CURRENT_USER, ArchiveStore::key());
        m_file = m_dir.path() + QStringLiteral("/station.xml");
        m_oldFiles = TableSync::setFileChooser([this](bool save, const QString&) -> std::optional<QString> {
            fileDialogs << (save ? QStringLiteral("save") : QStringLiteral("open"));
            if (!nextFiles.isEmpty()) {
                const QString next = nextFiles.takeFirst();
                return next.isEmpty() ? std::nullopt : std::optional<QString>(next);
            }
            if (cancelFile)
                return std::nullopt;
            return m_file;
        });
        m_oldSelection = SelectionDialog::setHook([this](SelectionDialog& dialog) {
            if (onSelection)
                onSelection(dialog);
            dialog.okButton()->click();
        });
        m_oldWait = ProgressWindow::setWaitHook([this](ProgressWindow& window) {
            // TARVIK_SCREENSHOT_DIR: each progress window as it waits for Close, to look at.
            if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
                window.grab().save(QDir(pictures).filePath(QStringLiteral("tablesync-progress-%1.png").arg(++m_progressShots)));
            // What the file holds as the window waits; a file of megabytes is not read here, on the
            // window's thread, where a test of the window's lateness would count the test's own reading.
            QFile saved(m_file);
            const bool small = saved.size() <= 1024 * 1024;
            const bool focused = QTest::qWaitFor([&window] { return window.isActiveWindow() && window.closeButton()->hasFocus(); }, static_cast<int>(1000 * tvk::test::kTimeAllowance))
                && window.testAttribute(Qt::WA_KeyboardFocusChange);
            shown.push_back(Shown{window.windowTitle(), window.closeButton()->text(), window.logText(),
                                  m_host && !m_host->close(),
                                  small && saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray(), focused,
                                  window.bar()->value(), window.bar()->maximum()});
            // Enter closes it, as the user presses it.
            QSignalSpy pressed(window.closeButton(), &QPushButton::clicked);
            QTest::keyClick(window.closeButton(), Qt::Key_Return);
            if (pressed.isEmpty()) {
                ++m_enterMissed;
                window.closeButton()->click();
            }
        });
    }
    void TearDown() override
    {
        EXPECT_EQ(m_enterMissed, 0) << "Enter did not close the progress window";
        m_view = nullptr;
        m_host.reset();
        TableSync::setFileChooser(m_oldFiles);
        SelectionDialog::setHook(m_oldSelection);
        ProgressWindow::setWaitHook(m_oldWait);
    }

    int m_enterMissed = 0;

    std::shared_ptr<sim::SimDeviceObj> station()
    {
        auto dev = sim::SimDeviceObj::fromFile(demoFile());
        dev->station().setWriteProtected(false);
        return dev;
    }

    // Opens the control in a host window as the program does and runs its flow.
    TableSync* open(const std::shared_ptr<sim::SimDeviceObj>& dev, int userData, int languageId = 9)
    {
        if (!m_document) {
            test::StationScan scan(QStringLiteral(TVK_SHARE_DIR));
            m_document = scan.scan(dev.get());
        }
        m_view = nullptr;
        m_host = std::make_unique<QWidget>();
        m_view = new TableSync(m_host.get());
        xml::Node node = m_document;
        DevComPtr devCom = dev;
        QVariant ud = params(userData, languageId);
        m_view->RefreshData(node, devCom, ud);
        return m_view;
    }

    // The requests of a restore up to and with the code word of terminal 4's channel 0 (the place a
    // test lets the link go), counted on a restore that runs whole; total: all its requests.
    int requestsUpToTheCodeWord(int* total = nullptr)
    {
        auto probe = station();
        open(probe, 2);
        int after = 0;
        for (const auto& call : probe->calls()) {
            ++after;
            if (call.method == QLatin1String("RegSyncWriteReq") && call.position == 4 && call.tableOrChannel == 0
                && call.first == 31)
                break;
        }
        if (total)
            *total = static_cast<int>(probe->calls().size());
        return after;
    }

    QString savedText() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeSaved(const QString& text)
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    test::ScopedRegistry m_registry;
    QTemporaryDir m_dir;
    QString m_file;
    xml::Node m_document;
    std::unique_ptr<QWidget> m_host;
    TableSync* m_view = nullptr;
    QStringList fileDialogs;
    QStringList nextFiles;   // what the next file dialogs choose ("" cancels), before m_file
    bool cancelFile = false;
    std::function<void(SelectionDialog&)> onSelection;
    std::vector<Shown> shown;
    int m_progressShots = 0;

private:
    TableSync::FileChooser m_oldFiles;
    SelectionDialog::Hook m_oldSelection;
    ProgressWindow::WaitHook m_oldWait;
};

// The registers a save takes, compared between two stations; returns the differences.
QStringList differences(sim::Station& a, sim::Station& b)
{
    QStringList diff;
    auto compare = [&](int pos, int table, int first, int last) {
        for (int r = first; r <= last; ++r) {
            uint16_t va = 0, vb = 0;
            a.peek(pos, table, r, va);
            b.peek(pos, table, r, vb);
            if (va != vb)
                diff << QStringLiteral("Pos %1 table %2 R%3: %4 != %5").arg(pos).arg(table).arg(r).arg(va).arg(vb);
        }
    };
    compare(0, 0, 0, 199);
    compare(0, 1, 0, a.table(1)->length() - 1);
    compare(0, 100, 0, 255);
    for (const auto& t : a.terminals())
        for (int ch = 0; ch < t->channelCount(); ++ch)
            compare(t->position, ch, 32, 63);
    return diff;
}

TEST_F(TableSyncTest, SavesTheDemoStationAndRestoresItOntoAChangedStation)
{
    auto original = station();
    forms::ScopedMsgBoxAnswer boxes;
    TableSync* view = open(original, 1);
    ASSERT_FALSE(view->closeRequested());
    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].log.startsWith(QStringLiteral("Appending HV3880-0000, Pos: 0\r\n Table 0: Save registers: 0... 199\r\n")))
        << shown[0].log.toStdString();
    EXPECT_TRUE(shown[0].log.contains(QStringLiteral("Appending QT2752-0000, Pos: 4\r\n Channel 0: Save registers: 32... 63\r\n")));
    // The coupler's default tables, then every intelligent terminal with its channels.
    const QTreeWidget* saved = view->savedTree();
    ASSERT_EQ(saved->topLevelItemCount(), 8);
    QStringList couplerTables;
    for (int i = 0; i < saved->topLevelItem(0)->childCount(); ++i)
        couplerTables << saved->topLevelItem(0)->child(i)->text(0);
    EXPECT_EQ(couplerTables, (QStringList{"Table 0", "Table 1", "Table 100"}));
    EXPECT_TRUE(savedText().startsWith(QStringLiteral("<RegisterDataInfo Version=\"1\">")));
    EXPECT_TRUE(shown[0].closeFocused) << "Close is not reached at once";

    // Another station of the same kind whose settings changed since.
    auto target = station();
    sim::Station& b = target->station();
    b.poke(4, 1, 35, 1234);
    b.poke(7, 0, 33, 4321);
    b.poke(0, 100, 1, 77);
    b.poke(0, 1, 12, 5);
    ASSERT_FALSE(differences(original->station(), b).isEmpty());

    shown.clear();
    view = open(target, 2);
    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(view->closeRequested());
    EXPECT_EQ(differences(original->station(), b), QStringList());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].log.contains(QStringLiteral("Restore QT2752-0000, Pos: 4\r\n Channel 0: 32... 63\r\n")))
        << shown[0].log.toStdString();
    EXPECT_TRUE(shown[0].closeFocused) << "Close is not reached at once";
    EXPECT_EQ(fileDialogs, (QStringList{"save", "open"}));
}

// The station choice's list shows its current entry in the highlight colour when it has the focus,
// not in a faint frame only.
TEST_F(TableSyncTest, TheStationChoiceMarksItsCurrentEntry)
{
    bool marked = false;
    onSelection = [&marked](SelectionDialog& dialog) {
        dialog.activateWindow();
        QTreeWidget* tree = dialog.tree();
        marked = QTest::qWaitFor([tree] { return tree->hasFocus() && tree->currentItem() && tree->currentItem()->isSelected(); }, static_cast<int>(1000 * tvk::test::kTimeAllowance));
    };
    open(station(), 1);
    EXPECT_TRUE(marked);
}

TEST_F(TableSyncTest, RefusedCouplerWritesAreNamedAndFailTheRestore)
{
    auto original = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    auto target = station();
    target->station().setWriteProtected(true);   // the coupler refuses its parameter tables
    target->station().poke(4, 0, 35, 999);
    shown.clear();
    TableSync* view = open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    const QString& log = shown[0].log;
    EXPECT_TRUE(log.contains(QStringLiteral("Table 0, registers 0... 199")) && log.contains(QStringLiteral("Table 100")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Restore failed: the station refused these writes:")));
    EXPECT_FALSE(view->flows().refusals().isEmpty());
    // The terminals were still restored.
    uint16_t value = 0;
    target->station().peek(4, 0, 35, value);
    uint16_t expected = 0;
    original->station().peek(4, 0, 35, expected);
    EXPECT_EQ(value, expected);
}

TEST_F(TableSyncTest, ARestoreToAWriteProtectedCouplerSaysWhereToLiftTheProtection)
{
    auto original = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    const struct {
        int languageId;
        const char* hint;
        const char* refused;
    } cases[] = {
        {9, "The coupler's write protection is on. Lift it under Online > Coupler > Services... with the button "
            "\"Write protection abolished\", then restore again.",
         "Table 100, registers 0... 255, Code = 13, ComErrRegResponse"},
        {7, "Der Schreibschutz des Kopplers ist gesetzt. Heben Sie ihn unter Online > Koppler > Dienste mit der "
            "Schaltfläche \"Reset Schreibschutz\" auf und übertragen Sie dann erneut.",
         "Tabelle 100, Register 0... 255, Code = 13, ComErrRegResponse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        auto target = station();
        target->station().setWriteProtected(true);
        shown.clear();
        open(target, 2, c.languageId);
        ASSERT_EQ(shown.size(), 1u);
        const QString& log = shown[0].log;
        EXPECT_TRUE(log.contains(QStringLiteral("Code = 13"))) << log.toStdString();
        EXPECT_EQ(log.count(QString::fromUtf8(c.hint)), 1) << log.toStdString();
        EXPECT_TRUE(log.trimmed().endsWith(QString::fromUtf8(c.hint))) << "the last word of the restore";

        // The restore of one table says it in its box.
        m_view->savedTree()->setCurrentItem(m_view->savedTree()->topLevelItem(0)->child(2));   // table 100
        m_view->onlineTree()->setCurrentItem(m_view->onlineTree()->topLevelItem(0));
        auto oldMenu = TableSync::setMenuChooser([](QMenu& menu) { return menu.findChild<QAction*>(QStringLiteral("mnuRestoreTable")); });
        boxes.push(MsgBox::Result::Cancel);
        m_view->showSavedMenu(QPoint(10, 10));
        TableSync::setMenuChooser(oldMenu);
        ASSERT_FALSE(boxes.messages().isEmpty());
        EXPECT_TRUE(boxes.messages().back().text.contains(QString::fromUtf8(c.refused)))
            << boxes.messages().back().text.toStdString();
        EXPECT_TRUE(boxes.messages().back().text.endsWith(QString::fromUtf8(c.hint))) << boxes.messages().back().text.toStdString();
    }

    // A coupler that takes its tables, and a terminal that refuses a channel, get no such hint.
    auto target = station();
    target->addFailure({QStringLiteral("RegSyncWriteReq"), 4, 0, 32, 1, false, ComErrRegResponse});
    shown.clear();
    open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].log.contains(QStringLiteral("Pos 4, Channel 0"))) << shown[0].log.toStdString();
    EXPECT_FALSE(shown[0].log.contains(QStringLiteral("write protection is on"))) << shown[0].log.toStdString();
}

TEST_F(TableSyncTest, RefusesARestoreOntoAnotherStation)
{
    auto original = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    const QString good = savedText();
    ASSERT_TRUE(good.contains(QStringLiteral("<Registers Offset=\"245\">0, 1, 0</Registers>"))) << good.toStdString();
    const QString types = good.mid(good.indexOf(QStringLiteral("<DeviceTypes>")),
                                   good.indexOf(QStringLiteral("</DeviceTypes>")) - good.indexOf(QStringLiteral("<DeviceTypes>")));

    struct Case {
        const char* what;
        QString from;
        QString to;
        QString box;        // the message shown, or empty
        QString logLine;    // a line of the log, or empty
    };
    QString otherType = types;
    otherType.replace(QStringLiteral(", 2752,"), QStringLiteral(", 2701,"));
    const Case cases[] = {
        {"another terminal type", types, otherType, QStringLiteral("Devices don't match\n Pos 4 differs (2752 is not 2701)"), {}},
        {"more devices in the file", QStringLiteral("Length=\"11\" Number=\"9\""), QStringLiteral("Length=\"12\" Number=\"9\""),
         QStringLiteral("Station has less devices than the saved config"), {}},
        {"another coupler class", QStringLiteral("0, 1, 0</Registers>"), QStringLiteral("0, 32, 0</Registers>"), {},
         QStringLiteral("Restore QT2752-0000\r\n Skipped (Coupler type does not match)\r\n")},
        {"an undefined coupler class", QStringLiteral("0, 1, 0</Registers>"), QStringLiteral("0, 3, 0</Registers>"), {},
         QStringLiteral("Restore QT2752-0000\r\n Skipped (Undefined coupler class)\r\n")},
    };
    for (const Case& c : cases) {
        QString text = good;
        ASSERT_TRUE(text.contains(c.from)) << c.what;
        text.replace(c.from, c.to);
        writeSaved(text);
        auto target = station();
        target->station().poke(4, 0, 35, 999);
        forms::MsgBoxRecorder rec;
        shown.clear();
        EXPECT_FALSE(open(target, 2)->closeRequested()) << c.what << ": the file was read, the control stays";
        if (!c.box.isEmpty()) {
            EXPECT_EQ(rec.texts(), QStringList{c.box}) << c.what;
            EXPECT_TRUE(shown.empty()) << c.what;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_TRUE(shown[0].log.contains(c.logLine)) << c.what << "\n" << shown[0].log.toStdString();
        }
        uint16_t value = 0;
        target->station().peek(4, 0, 35, value);
        EXPECT_EQ(value, 999) << c.what << ": nothing of the terminal was written";
    }
}

// A restore that skips devices ends with them: the log's closing list names each device not
// restored and why, a restore that wrote nothing says so, and the progress bar is not full.
TEST_F(TableSyncTest, ARestoreThatSkipsDevicesEndsNamingThem)
{
    auto original = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    const QString good = savedText();
    const QString terminal = QStringLiteral("Pos=\"4\" Type=\"2752\"");
    ASSERT_TRUE(good.contains(terminal)) << good.toStdString();
    const struct {
        const char* what;
        QString from, to;
        int languageId;
        QStringList ending;   // the last lines of the log
        bool nothingWritten;
    } cases[] = {
        {"a device of another type", terminal, QStringLiteral("Pos=\"4\" Type=\"2701\""), 9,
         {QStringLiteral("Not restored: these devices were skipped:"),
          QStringLiteral("  Pos 4 QT2752-0000: Type mismatch: type 2752 unequal 2701")},
         false},
        {"another coupler class", QStringLiteral("0, 1, 0</Registers>"), QStringLiteral("0, 32, 0</Registers>"), 7,
         {QStringLiteral("Nicht wiederhergestellt: diese Geräte wurden übersprungen:")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = good;
        text.replace(c.from, c.to);
        writeSaved(text);
        shown.clear();
        open(station(), 2, c.languageId);
        ASSERT_EQ(shown.size(), 1u);
        const QString& log = shown[0].log;
        const qsizetype verdict = log.lastIndexOf(c.ending[0]);
        ASSERT_GE(verdict, 0) << log.toStdString();
        // The verdict comes after the last restored table.
        EXPECT_LT(log.lastIndexOf(QStringLiteral("registers")), verdict) << log.toStdString();
        for (const QString& line : c.ending)
            EXPECT_TRUE(log.mid(verdict).contains(line)) << log.toStdString();
        EXPECT_EQ(log.trimmed().endsWith(QStringLiteral("Es wurde nichts geschrieben.")), c.nothingWritten) << log.toStdString();
        EXPECT_LT(shown[0].barValue, shown[0].barMaximum);
    }
    // Every device of a station whose coupler changed is named, in the interface's language.
    const QString& log = shown[0].log;
    EXPECT_TRUE(log.contains(QStringLiteral("  Pos 0 "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  Pos 4 QT2752-0000: Der Kopplertyp passt nicht"))) << log.toStdString();

    // A restore that skips nothing fills the bar.
    writeSaved(good);
    shown.clear();
    open(station(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].barValue, shown[0].barMaximum);
    EXPECT_FALSE(shown[0].log.contains(QStringLiteral("Not restored")));
}

TEST_F(TableSyncTest, TextsFollowTheLanguage)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes;
    struct Case {
        int languageId;
        QString title, button, line, pane;
    };
    const Case cases[] = {
        {9, "Saving Station...", "&Close", " Channel 0: Save registers: 32... 63", "Offline - Settings"},
        {7, "Station speichern...", "&Schließen", " Kanal 0: Speichern Register: 32... 63", "Offline - Einstellungen"},
    };
    for (const Case& c : cases) {
        shown.clear();
        QString selectionTitle;
        const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        QStringList selectionButtons;
        onSelection = [&](SelectionDialog& d) {
            selectionTitle = d.windowTitle();
            for (const char* name : {"cmdOK", "cmdCancel"})
                selectionButtons << d.findChild<QPushButton*>(QLatin1String(name))->text();
            if (!pictures.isEmpty())
                d.grab().save(QDir(pictures).filePath(QStringLiteral("tablesync-selection-%1.png").arg(c.languageId)));
        };
        TableSync* view = open(dev, 0, c.languageId);
        if (!pictures.isEmpty()) {
            m_host->resize(900, 600);
            view->resize(900, 600);
            m_host->show();
            QCoreApplication::processEvents();
            view->grab().save(QDir(pictures).filePath(QStringLiteral("tablesync-%1.png").arg(c.languageId)));
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, c.title);
        EXPECT_EQ(shown[0].button, c.button);
        EXPECT_TRUE(shown[0].log.contains(c.line)) << shown[0].log.toStdString();
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("CSyncTreeWindowTitle"))->text(), c.pane);
        EXPECT_EQ(selectionTitle, c.languageId == 7 ? QStringLiteral("Station speichern") : QStringLiteral("Save Station"));
        // The choice's buttons are pressed by their access keys in either language.
        EXPECT_EQ(selectionButtons, (QStringList{QStringLiteral("&OK"), c.languageId == 7 ? QStringLiteral("&Abbrechen")
                                                                                          : QStringLiteral("&Cancel")}));
    }
}

TEST_F(TableSyncTest, ARunningFlowCannotBeClosedAndChangesAreAskedForOnClose)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes{MsgBox::Result::Cancel, MsgBox::Result::No};
    open(dev, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].closeRefused);
    // Renaming a saved table makes the station changed: closing asks, Cancel keeps it open, No closes.
    QTreeWidgetItem* table = m_view->savedTree()->topLevelItem(0)->child(0);
    table->setText(0, QStringLiteral("Coupler settings"));
    EXPECT_EQ(m_view->saved().station.devices[0].tables[0].name, QStringLiteral("Coupler settings"));
    table->setText(0, QString());   // an empty name is refused
    EXPECT_EQ(table->text(0), QStringLiteral("Coupler settings"));
    forms::MsgBoxRecorder rec;
    m_host->show();
    EXPECT_FALSE(m_host->close());
    EXPECT_TRUE(m_host->close());
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.texts()[0], QStringLiteral("Do you want to save the changes you made to\n") + m_file + QLatin1Char('?'));
}

TEST_F(TableSyncTest, CancelledFileDialogClosesTheSaveAndANonNumberRunsNoFlow)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes;
    cancelFile = true;
    EXPECT_TRUE(open(dev, 1)->closeRequested());
    EXPECT_FALSE(QFile::exists(m_file));
    cancelFile = false;
    m_view = nullptr;
    m_host = std::make_unique<QWidget>();
    m_view = new TableSync(m_host.get());
    xml::Node node = m_document;
    DevComPtr devCom = dev;
    QVariant ud = QStringLiteral("<Params><CompanyId>0</CompanyId><LanguageId>9</LanguageId><UserData>x</UserData></Params>");
    m_view->RefreshData(node, devCom, ud);
    EXPECT_TRUE(m_view->closeRequested());
    EXPECT_TRUE(fileDialogs.size() == 1);
    // Without a station document the control says why and closes.
    m_host = std::make_unique<QWidget>();
    m_view = new TableSync(m_host.get());
    xml::Node none;
    ud = params(2);
    forms::MsgBoxRecorder rec;
    m_view->RefreshData(none, devCom, ud);
    EXPECT_TRUE(m_view->closeRequested());
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Populate online tree failed\nNo <Devices> node found")});
}

// The registers just read stay when the chosen file cannot be written: another file is asked for,
// and when that is cancelled too, the control stays open and asks to save them when it closes.
TEST_F(TableSyncTest, ASaveIntoAFileThatCannotBeWrittenKeepsTheRegisters)
{
    const QString unwritable = m_dir.path() + QStringLiteral("/no such folder/station.xml");
    {
        auto dev = station();
        forms::ScopedMsgBoxAnswer boxes;
        nextFiles = {unwritable, unwritable};
        TableSync* view = open(dev, 1);
        EXPECT_FALSE(view->closeRequested());
        EXPECT_EQ(fileDialogs, (QStringList{"save", "save", "save"}));
        ASSERT_EQ(boxes.messages().size(), 2);
        EXPECT_TRUE(boxes.messages()[0].text.endsWith(QLatin1Char('\n') + unwritable)) << boxes.texts()[0].toStdString();
        EXPECT_TRUE(savedText().startsWith(QStringLiteral("<RegisterDataInfo Version=\"1\">")));
        EXPECT_EQ(view->savedTree()->topLevelItemCount(), 8);
    }
    QFile::remove(m_file);
    fileDialogs.clear();
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes{MsgBox::Result::Ok, MsgBox::Result::Yes};
    nextFiles = {unwritable, QString()};
    TableSync* view = open(dev, 1);
    EXPECT_FALSE(view->closeRequested());
    EXPECT_EQ(view->savedTree()->topLevelItemCount(), 8);
    EXPECT_FALSE(QFile::exists(m_file));
    m_host->show();
    EXPECT_TRUE(m_host->close());
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_TRUE(boxes.messages()[1].text.startsWith(QStringLiteral("Do you want to save"))) << boxes.texts()[1].toStdString();
    EXPECT_TRUE(savedText().startsWith(QStringLiteral("<RegisterDataInfo Version=\"1\">")));
}

// The file is written as soon as the save has read the station, before the progress window is
// closed (a program ended before Close loses nothing), and the log says where it went.
TEST_F(TableSyncTest, TheFileIsWrittenWhenTheSaveCompletesAndTheLogSaysWhere)
{
    const struct {
        int languageId;
        const char* saved;
    } cases[] = {{9, "Saved to "}, {7, "Gespeichert in "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        QFile::remove(m_file);
        shown.clear();
        forms::ScopedMsgBoxAnswer boxes;
        TableSync* view = open(station(), 1, c.languageId);
        EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(shown.size(), 1u);
        const QString written = QString::fromUtf8(shown[0].file);
        EXPECT_TRUE(written.startsWith(QStringLiteral("<RegisterDataInfo Version=\"1\">"))) << written.toStdString();
        EXPECT_EQ(written.count(QStringLiteral("<Device ")), view->savedTree()->topLevelItemCount());
        EXPECT_TRUE(written.contains(QStringLiteral("<Device Name=\"QT2752-0000\" Pos=\"4\"")));
        EXPECT_TRUE(shown[0].log.endsWith(QString::fromUtf8(c.saved) + QDir::toNativeSeparators(m_file) + QStringLiteral("\r\n")))
            << shown[0].log.toStdString();
        // What Close finds is what was written.
        EXPECT_EQ(savedText(), written);
    }
}

// A save onto a full disk keeps the old file byte for byte and says why with the file name; the
// registers read stay, and the log says that nothing was saved.
TEST_F(TableSyncTest, ASaveOntoAFullDiskKeepsTheOldFileAndSaysWhy)
{
    forms::ScopedMsgBoxAnswer first;
    open(station(), 1);   // the station's document is scanned while the disk has room
    m_view = nullptr;
    m_host.reset();       // and the control stores its settings
    const QByteArray old = "<RegisterDataInfo Version=\"1\"><Station/></RegisterDataInfo>";
    writeSaved(QString::fromUtf8(old));
    shown.clear();
    nextFiles = {m_file, QString()};   // the file, then Cancel when another one is asked for
    forms::ScopedMsgBoxAnswer boxes;
    TableSync* view = nullptr;
    {
        test::ScopedFileSizeLimit full(32);
        ASSERT_TRUE(full.active());
        view = open(station(), 1);
    }
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("File too large\n") + m_file);
    EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("TableSync"));
    EXPECT_EQ(boxes.messages()[0].icon, MsgBox::Icon::Critical);
    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("station.xml")});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].log.endsWith(QStringLiteral("Not saved.\r\n"))) << shown[0].log.toStdString();
    EXPECT_FALSE(view->closeRequested());
    EXPECT_EQ(view->savedTree()->topLevelItemCount(), 8);
}

// Without a file to restore from the control closes; once a file was read it stays open.
TEST_F(TableSyncTest, ARestoreWithoutAFileCloses)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(dev, 1);
    const QString good = savedText();
    struct Case {
        const char* what;
        bool cancel;
        QString file;
        bool closes;
    };
    const Case cases[] = {
        {"the file dialog cancelled", true, good, true},
        {"a file that is refused", false, QStringLiteral("<RegisterDataInfo/>"), true},
        {"a file that is restored", false, good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSaved(c.file);
        cancelFile = c.cancel;
        EXPECT_EQ(open(station(), 2)->closeRequested(), c.closes);
    }
}

// A restore of a file whose values the writer never writes ("0x20" among decimal ones, "1000.5")
// read them a character at a time, so that every register after them took its neighbour's value and
// the read-back agreed. Such a file is refused with a box that names the value; nothing is written.
TEST_F(TableSyncTest, ARestoreOfAValueTheFileCannotHoldWritesNothingAndNamesIt)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    const QString good = savedText();
    const QString registers = QStringLiteral("<Registers Offset=\"32\">");
    const qsizetype at = good.indexOf(registers);
    ASSERT_GE(at, 0) << good.left(400).toStdString();
    for (const char* odd : {"0x20", "1000.5"}) {
        SCOPED_TRACE(odd);
        writeSaved(good.left(at + registers.size()) + QLatin1String(odd) + QStringLiteral(", ")
                   + good.mid(at + registers.size()));
        auto target = station();
        target->clearCalls();
        EXPECT_TRUE(open(target, 2)->closeRequested());
        for (const auto& call : target->calls())
            EXPECT_FALSE(call.method.contains(QStringLiteral("Write"))) << call.method.toStdString();
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("Register 32: \"%1\" is not a whole decimal number").arg(QLatin1String(odd))))
            << boxes.texts().last().toStdString();
    }
}

// Restore station-settings read and parsed its file on the window's thread (96 MB: 5.1 s). The file
// is read beside the window with its progress shown: the window answers while a file of n and of 4n
// MB is read (its notes here: comments among the devices), a close meanwhile is refused as during
// any flow, and the restore goes on with what was read.
TEST_F(TableSyncTest, ALargeFileIsReadBesideTheWindowWithItsProgressShown)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    const QString good = savedText();
    const QString devices = QStringLiteral("<Devices>");
    ASSERT_GE(good.indexOf(devices), 0);
    const QByteArray note = "<!-- a note of the station's commissioning -->\n";
    for (const int megabytes : {8, 32}) {
        SCOPED_TRACE(megabytes);
        QByteArray text = good.toUtf8();
        text.insert(text.indexOf("<Devices>") + 9, note.repeated(megabytes * 1024 * 1024 / note.size()));
        {
            QFile f(m_file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        shown.clear();
        bool progressShown = false;
        bool closeRefused = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("dlgReadProgress") && w->isVisible() && !progressShown) {
                    progressShown = true;
                    closeRefused = m_host && !m_host->close();
                }
            }
        });
        watch.start();
        auto dev = station();
        test::WindowLateness lateness;
        TableSync* view = open(dev, 2);
        test::expectWindowAnswered(lateness, "while the file was read and restored");
        watch.stop();
        // A reading that takes longer than a moment shows its progress (the smaller may not).
        if (megabytes == 32) {
            EXPECT_TRUE(progressShown) << "the reading shows its progress";
            EXPECT_TRUE(closeRefused) << "the host closed while the file was read";
        }
        EXPECT_FALSE(view->closeRequested());
        ASSERT_EQ(shown.size(), 1u) << "the restore went on";
        EXPECT_EQ(view->saved().station.devices.size(), size_t(good.count(QStringLiteral("<Device "))));
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// A file whose device name was megabytes long (24 MB, within the file's bound) was read and then
// restored: the progress window's log laid the name out on the window's thread for minutes. A name
// longer than any the program writes is refused with the file's other faults: the window answers,
// the box names the device, and nothing reaches the station.
TEST_F(TableSyncTest, ADeviceNameLongerThanAnyTheProgramWritesIsRefusedByName)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    QString text = savedText();
    const QString first = QStringLiteral("<Device Name=\"");
    ASSERT_GE(text.indexOf(first), 0);
    text.insert(text.indexOf(first) + first.size(), QString(200000, u'N'));
    writeSaved(text);
    shown.clear();
    auto dev = station();
    test::WindowLateness lateness;
    open(dev, 2);
    test::expectWindowAnswered(lateness, "while a file with a long device name was restored");
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'|').left(300).toStdString();
    EXPECT_TRUE(boxes.texts().constFirst().startsWith(QStringLiteral("Scan of <Devices> failed\nPos 0: the name is longer than 1024 characters")))
        << boxes.texts().constFirst().left(300).toStdString();
    for (const auto& call : dev->calls())
        EXPECT_FALSE(call.method.contains(QLatin1String("Write"))) << call.method.toStdString();
}

// The headings of the restore's closing lists in the log speak the interface's language: a coupler
// that refuses its tables, and a link lost after a terminal channel's code word.
TEST_F(TableSyncTest, TheRestoresClosingListsAreInTheInterfacesLanguage)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    const int after = requestsUpToTheCodeWord();
    const struct {
        int languageId;
        const char* refused;
        const char* unanswered;
        const char* lifted;
    } cases[] = {
        {9, "Restore failed: the station refused these writes:",
         "Restore not confirmed: the station gave no usable answer (is the link lost?):",
         "The write protection of these terminal channels may stay lifted (the answer to its closing was lost):"},
        {7, "Wiederherstellen fehlgeschlagen: die Station hat diese Schreibzugriffe abgelehnt:",
         "Wiederherstellen nicht bestätigt: die Station gab keine verwertbare Antwort (ist die Verbindung unterbrochen?):",
         "Der Schreibschutz dieser Klemmenkanäle bleibt vielleicht aufgehoben (die Antwort auf das Schließen ging "
         "verloren):"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        auto refusing = station();
        refusing->station().setWriteProtected(true);
        shown.clear();
        open(refusing, 2, c.languageId);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].log.contains(QString::fromUtf8(c.refused))) << shown[0].log.toStdString();

        auto lost = station();
        sim::SimDeviceObj::Failure failure{QString(), -1, -1, -1, -1, false, ComErrTimeout1};
        failure.after = after;
        lost->addFailure(failure);
        shown.clear();
        open(lost, 2, c.languageId);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].log.contains(QString::fromUtf8(c.unanswered))) << shown[0].log.toStdString();
        EXPECT_TRUE(shown[0].log.contains(QString::fromUtf8(c.lifted))) << shown[0].log.toStdString();
    }
}

// A restore during which the station stops answering: the log tells a lost link from a refusal
// and names the terminal channel whose write protection stays lifted.
TEST_F(TableSyncTest, ARestoreThatLosesTheLinkSaysSo)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    // Where the link goes: right after the code word of terminal 4's channel 0 was written.
    int total = 0;
    const int after = requestsUpToTheCodeWord(&total);
    ASSERT_LT(after, total);

    auto target = station();
    sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, -1, false, ComErrTimeout1};
    lost.after = after;
    target->addFailure(lost);
    shown.clear();
    TableSync* view = open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    const QString& log = shown[0].log;
    // The close got no answer either: it may have been taken, so the protection may stay lifted.
    EXPECT_TRUE(log.contains(QStringLiteral("the write protection of Pos 4, Channel 0 may stay lifted."))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("stays lifted"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Restore not confirmed: the station gave no usable answer (is the link lost?):")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("failed to upload"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("refused"))) << log.toStdString();
    EXPECT_TRUE(view->flows().refusals().isEmpty());
    EXPECT_TRUE(view->flows().unprotected().isEmpty());
    EXPECT_EQ(view->flows().mayBeUnprotected(), QStringList{QStringLiteral("Pos 4, Channel 0")});
    uint16_t r31 = 0;
    target->station().peek(4, 0, 31, r31);
    EXPECT_EQ(r31, OnlineAccess::terminalCodeWord()) << "as the log says";
}

TEST_F(TableSyncTest, TheFileNameIsKeptBetweenUses)
{
    EXPECT_EQ(TableSync::decodeSettings(TableSync::encodeSettings(QStringLiteral("/tmp/a.xml"))), QStringLiteral("/tmp/a.xml"));
    const QString longName = QString(300, QLatin1Char('x'));
    EXPECT_EQ(TableSync::encodeSettings(longName).mid(1, 3), QByteArray("\xFF\x2C\x01", 3));
    EXPECT_EQ(TableSync::decodeSettings(TableSync::encodeSettings(longName)), longName);
    EXPECT_EQ(TableSync::decodeSettings(QByteArray("\x01\x05" "ab", 4)), std::nullopt);

    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes;
    open(dev, 1);
    m_host.reset();   // the control is destroyed and stores the name
    QStringList asked;
    TableSync::setFileChooser([&](bool, const QString& current) -> std::optional<QString> {
        asked << current;
        return std::nullopt;
    });
    open(dev, 1);
    EXPECT_EQ(asked, QStringList{m_file});
}

// The program's own file dialogs of a save and of a restore are named by what they save or open, in
// the interface's language; cancelled, they write nothing.
TEST_F(TableSyncTest, TheFileDialogsAreNamedByWhatTheySaveAndOpen)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes;
    TableSync::setFileChooser({});
    const struct {
        int flow;
        int languageId;
        const char* title;
    } cases[] = {{1, 7, "Stationsdatei speichern"}, {1, 9, "Save Station File"},
                 {2, 7, "Stationsdatei öffnen"}, {2, 9, "Open Station File"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QString title;
        EXPECT_TRUE(test::whenModal<QFileDialog>([&] { open(dev, c.flow, c.languageId); }, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        }));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        m_view = nullptr;
        m_host.reset();
    }
    EXPECT_TRUE(dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "nothing written";
    EXPECT_FALSE(QFile::exists(m_file));
}

// The file name cannot be kept when the control closes (a full disk): the box names the value and
// the system's reason.
TEST_F(TableSyncTest, AFileNameThatCannotBeKeptIsToldWithTheSystemsReason)
{
    ASSERT_TRUE(RegAccess().WriteRegString(HKEY_CURRENT_USER, ArchiveStore::key(), QStringLiteral("Comment"),
                                           QString(300, QLatin1Char('c'))));
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    {
        test::ScopedFileSizeLimit full(256);
        ASSERT_TRUE(full.active());
        m_view = nullptr;
        m_host.reset();
    }
    ASSERT_FALSE(boxes.messages().isEmpty());
    EXPECT_EQ(boxes.messages().back().text, QStringLiteral("Registry Set\nHKEY_CURRENT_USER\\SOFTWARE\\Halvren\\Tarvik_V4\\Common"
                                                           "\\TableSyncSettings\nFile too large"));
    EXPECT_EQ(boxes.messages().back().title, QStringLiteral("TableSync"));
}

TEST(PropertyDialog, OkFollowsTheRangeOfTheTypedValue)
{
    using Kind = PropertyDialog::Kind;
    struct Case {
        Kind kind;
        QString text;
        bool ok;
    };
    const Case cases[] = {
        {Kind::Position, "0", false}, {Kind::Position, "255", true}, {Kind::Position, "256", false},
        {Kind::Position, " 12 ", true}, {Kind::Length, "300", false}, {Kind::Length, "128", true}, {Kind::Length, "", false},
        // A text that is no whole number chooses nothing, not the number its leading digits make.
        {Kind::Position, "12ab", false}, {Kind::Position, "1 2", false}, {Kind::Position, "12,5", false},
        {Kind::Length, "64.5", false}, {Kind::Length, "-64", false}, {Kind::Position, "99999999999", false},
    };
    for (const Case& c : cases) {
        PropertyDialog dialog(c.kind, 0, 5, 2752, 1, nullptr);
        dialog.choice()->setEditText(c.text);
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok) << c.text.toStdString();
    }
    PropertyDialog position(Kind::Position, 1, 0, 3880, 0, nullptr);
    EXPECT_EQ(position.windowTitle(), QStringLiteral("Eigenschaften Koppler"));
    EXPECT_EQ(position.choice()->currentText(), QStringLiteral("0"));
}

TEST_F(TableSyncTest, ALengthChangedInThePropertiesLimitsWhatTheFileHolds)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes{MsgBox::Result::Yes};
    open(dev, 1);
    m_view->savedTree()->setCurrentItem(m_view->savedTree()->topLevelItem(0)->child(2));   // table 100
    auto oldMenu = TableSync::setMenuChooser([](QMenu& menu) { return menu.findChild<QAction*>(QStringLiteral("mnuTableProperties")); });
    auto oldDialog = PropertyDialog::setHook([](PropertyDialog& d) {
        d.choice()->setEditText(QStringLiteral("64"));
        d.okButton()->click();
    });
    m_view->showSavedMenu(QPoint(10, 10));
    TableSync::setMenuChooser(oldMenu);
    PropertyDialog::setHook(oldDialog);
    EXPECT_EQ(m_view->saved().station.devices[0].tables[2].length, 64);
    // Closing asks to save the change; Yes writes the file with only R0..R63 of the table.
    EXPECT_TRUE(m_host->close());
    const QString text = savedText();
    EXPECT_TRUE(text.contains(QStringLiteral("<Table Name=\"Table 100\" Length=\"64\" Number=\"100\">"))) << text.toStdString();
}

TEST_F(TableSyncTest, ANewGridKeepsTheRegisterSelectionOfTheGridItReplacesOrElseOfTheOtherSide)
{
    auto dev = station();
    forms::ScopedMsgBoxAnswer boxes{MsgBox::Result::Yes};
    open(dev, 1);
    QTreeWidget* saved = m_view->savedTree();
    QTreeWidget* online = m_view->onlineTree();
    ASSERT_GE(saved->topLevelItemCount(), 2);
    ASSERT_GE(saved->topLevelItem(0)->childCount(), 3);
    auto selection = [](const HexWindow* grid) {
        return grid->hasSelection() ? QStringLiteral("%1..%2").arg(grid->selectionAnchor()).arg(grid->selectionEnd())
                                    : QStringLiteral("none");
    };

    // The grids only display (the mouse that selects is swallowed here), so the selection is set.
    saved->setCurrentItem(saved->topLevelItem(0)->child(2));
    HexWindow* savedGrid = m_view->savedGrid();
    ASSERT_EQ(selection(savedGrid), QStringLiteral("none"));
    savedGrid->setSelection(5, 3);
    ASSERT_EQ(selection(savedGrid), QStringLiteral("5..3"));

    // Another saved table keeps it; the online grid, which had none, takes the saved side's.
    saved->setCurrentItem(saved->topLevelItem(0)->child(1));
    EXPECT_EQ(selection(savedGrid), QStringLiteral("5..3"));
    online->setCurrentItem(online->topLevelItem(0)->child(0));
    EXPECT_EQ(selection(m_view->onlineGrid()), QStringLiteral("5..3"));

    // A device item empties the saved pane; the next saved table takes the online side's selection,
    // kept within its length.
    m_view->onlineGrid()->setSelection(7, 100000);
    const int last = m_view->onlineGrid()->table()->length - 1;
    ASSERT_EQ(selection(m_view->onlineGrid()), QStringLiteral("7..%1").arg(last));
    saved->setCurrentItem(saved->topLevelItem(1));
    EXPECT_FALSE(savedGrid->hasSelection());
    saved->setCurrentItem(saved->topLevelItem(1)->child(0));
    ASSERT_NE(savedGrid->table(), nullptr);
    EXPECT_EQ(selection(savedGrid), QStringLiteral("7..%1").arg(std::min(last, savedGrid->table()->length - 1)));

    // Nothing selected anywhere: a new table shows none.
    savedGrid->setSelection(0, -1);
    m_view->onlineGrid()->setSelection(0, -1);
    saved->setCurrentItem(saved->topLevelItem(0)->child(0));
    EXPECT_EQ(selection(savedGrid), QStringLiteral("none"));
}

} // namespace

// A restore is done when the registers hold what was written: the DC motor terminal with encoder
// takes its registers inside the bracket its own page opens (the user code word), and a register
// that keeps its value is named.
TEST_F(TableSyncTest, ARestoreIsCheckedRegisterByRegisterWithTheStation)
{
    const auto drives = [] {
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/drives.xml"));
        dev->station().setWriteProtected(false);
        return dev;
    };
    auto original = drives();
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].log.contains(QStringLiteral("QT2772-0000, Pos: 7"))) << shown[0].log.toStdString();

    auto target = drives();
    sim::Station& b = target->station();
    for (int ch = 0; ch < 2; ++ch)
        for (int r = 32; r < 64; ++r)
            b.poke(7, ch, r, static_cast<uint16_t>(1000 + r));
    shown.clear();
    open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    for (int ch = 0; ch < 2; ++ch)
        for (int r = 32; r < 64; ++r) {
            uint16_t want = 0, got = 0;
            original->station().peek(7, ch, r, want);
            b.peek(7, ch, r, got);
            EXPECT_EQ(got, want) << "channel " << ch << " R" << r;
        }
    EXPECT_TRUE(shown[0].log.contains(QStringLiteral("QT2772-0000, Pos: 7\r\n Channel 0: 32... 63\r\n Channel 1: 32... 63")))
        << shown[0].log.toStdString();

    // A write the station answers without taking it (here: the data of channel 0): the restore
    // names the registers that kept their values, as a note, not as a refusal: the program cannot
    // tell them from registers the terminal sets itself.
    auto stubborn = drives();
    for (int r = 32; r < 64; ++r)
        stubborn->station().poke(7, 0, r, static_cast<uint16_t>(1000 + r));
    stubborn->addFailure({QStringLiteral("RegSyncWriteReq"), 7, 0, 32, 1, false, ComErrNo});
    shown.clear();
    open(stubborn, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].log.contains(QStringLiteral("These registers kept a value of their own (the device sets them "
                                                     "itself); the rest was written:\r\n  Pos 7, Channel 0: R32 holds "
                                                     "0x0408, not 0x")))
        << shown[0].log.toStdString();
    EXPECT_FALSE(shown[0].log.contains(QStringLiteral("refused"))) << shown[0].log.toStdString();
}
namespace {

// A bit the terminal sets itself (bit 12 of R32 of the QT3582 at Pos 8) keeps its value after an
// answered write: the restore tells it as a register that kept a value of its own, restores the
// channel, and a second restore ends the same way; nothing is called refused.
TEST_F(TableSyncTest, ABitTheTerminalOwnsIsNoFailedRestore)
{
    const auto analog = [] {
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/analog.xml"));
        dev->station().setWriteProtected(false);
        return dev;
    };
    auto original = analog();
    ASSERT_TRUE(original->station().poke(8, 0, 32, 0x0002));   // saved with the terminal's bit clear
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto target = analog();
        shown.clear();
        TableSync* view = open(target, 2);
        ASSERT_EQ(shown.size(), 1u);
        const QString& log = shown[0].log;
        EXPECT_TRUE(view->flows().refusals().isEmpty()) << view->flows().refusals().join('\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("refused"))) << log.toStdString();
        EXPECT_EQ(view->flows().kept(), QStringList{QStringLiteral("Pos 8, Channel 0: R32 holds 0x1002, not 0x0002")});
        EXPECT_TRUE(log.contains(QStringLiteral("QT3582-0000, Pos: 8\r\n Channel 0: 32... 63\r\n Channel 1: 32... 63")))
            << log.toStdString();
        uint16_t v = 0;
        ASSERT_TRUE(target->station().peek(8, 0, 32, v));
        EXPECT_EQ(v, 0x1002);
    }
}

// The power measurement terminal opens the guarded registers of all its channels with the code word
// in R31 of channel 0: the restore writes every channel inside that bracket and closes it again.
TEST_F(TableSyncTest, ThePowerMeasurementTerminalIsRestoredOnEveryChannel)
{
    const auto measure = [] {
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/measure.xml"));
        dev->station().setWriteProtected(false);
        return dev;
    };
    auto original = measure();
    for (int ch = 0; ch < 3; ++ch)
        for (int r = 32; r < 40; ++r)
            ASSERT_TRUE(original->station().poke(9, ch, r, static_cast<uint16_t>(100 * ch + r)));
    forms::ScopedMsgBoxAnswer boxes;
    open(original, 1);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].log.contains(QStringLiteral("QT3253"))) << shown[0].log.toStdString();

    auto target = measure();
    shown.clear();
    TableSync* view = open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(view->flows().kept().isEmpty()) << view->flows().kept().join('\n').toStdString();
    EXPECT_TRUE(view->flows().refusals().isEmpty());
    for (int ch = 0; ch < 3; ++ch)
        for (int r = 32; r < 40; ++r) {
            uint16_t v = 0;
            ASSERT_TRUE(target->station().peek(9, ch, r, v));
            EXPECT_EQ(v, 100 * ch + r) << "channel " << ch << " R" << r;
        }
    uint16_t r31 = 0xFFFF;
    ASSERT_TRUE(target->station().peek(9, 0, 31, r31));
    EXPECT_EQ(r31, 0) << "the bracket is closed again";
}

// A channel whose data was written and read back as written is restored, also when the close of its
// bracket is refused: the log lists the channel as restored and names its write protection as one
// that stays lifted, without a "Skipped".
TEST_F(TableSyncTest, AChannelWrittenWholeIsRestoredWhenOnlyItsBracketStaysOpen)
{
    forms::ScopedMsgBoxAnswer boxes;
    open(station(), 1);
    auto target = station();
    sim::SimDeviceObj::Failure close{QStringLiteral("RegSyncWriteReq"), 4, 0, 31, 1, false, ComErrRegResponse};
    close.after = 1;   // the code word passes, the close is refused
    target->addFailure(close);
    shown.clear();
    TableSync* view = open(target, 2);
    ASSERT_EQ(shown.size(), 1u);
    const QString& log = shown[0].log;
    EXPECT_TRUE(log.contains(QStringLiteral("Pos: 4\r\n Channel 0: 32... 63"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Skipped"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The write protection of these terminal channels stays lifted:\r\n  Pos 4, "
                                            "Channel 0")))
        << log.toStdString();
    EXPECT_EQ(view->flows().unprotected(), QStringList{QStringLiteral("Pos 4, Channel 0")});
    EXPECT_TRUE(view->flows().refusals().isEmpty());
}

// In German every line of a restore's and a save's log is German, a code is named with its
// meaning, a save that left a table out says so after where it saved, and the Open dialog of a
// restore proposes the file last used.
TEST_F(TableSyncTest, TheLogsSpeakTheInterfacesLanguageAndASaveSaysWhatItLeftOut)
{
    auto refusing = station();
    refusing->station().setWriteProtected(true);
    refusing->addFailure({QStringLiteral("RegSyncReadReq"), 0, 100, -1, 1, false, ComErrTimeout1});
    {
        forms::ScopedMsgBoxAnswer boxes{MsgBox::Result::Ignore};
        open(refusing, 1, 7);
    }
    ASSERT_EQ(shown.size(), 1u);
    const QString saved = shown[0].log;
    EXPECT_TRUE(saved.contains(QStringLiteral(" Übersprungen: Tabelle 100"))) << saved.toStdString();
    const qsizetype savedTo = saved.indexOf(QStringLiteral("Gespeichert in "));
    const qsizetype incomplete = saved.indexOf(QStringLiteral("Die Datei ist unvollständig: diese Tabellen wurden nicht "
                                                               "gelesen:\r\n  HV3880"));
    EXPECT_GE(savedTo, 0) << saved.toStdString();
    EXPECT_GT(incomplete, savedTo) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Tabelle 100"), Qt::CaseSensitive));

    // The restore onto the protected coupler, in German.
    shown.clear();
    {
        forms::ScopedMsgBoxAnswer boxes;
        open(refusing, 2, 7);
    }
    ASSERT_EQ(shown.size(), 1u);
    const QString restored = shown[0].log;
    for (const char* english : {"Skipped", "deselected", "failed to upload", "registers ", "Table ", "Channel "})
        EXPECT_FALSE(restored.contains(QLatin1String(english))) << english << "\n" << restored.toStdString();
    EXPECT_TRUE(restored.contains(QStringLiteral("Code = 13, ComErrRegResponse"))) << restored.toStdString();

    // The Open dialog proposes the file last used.
    TableSync::setFileChooser({});
    QStringList proposed;
    EXPECT_TRUE(test::whenModal<QFileDialog>([&] { open(station(), 2, 7); }, [&](QFileDialog* dialog) {
        proposed = dialog->selectedFiles();
        dialog->reject();
    }));
    EXPECT_EQ(proposed, QStringList{m_file});
}

// A coupler table refused while the coupler's write protection is off (table 120 of an Ethernet
// controller, which nothing writes) names no write protection; the parameter table refused names it.
TEST(OnlineAccess, OnlyTheParameterTablesRefusalNamesTheWriteProtection)
{
    const struct {
        int table;
        bool protectionOn;
        bool written;
        bool protectionNamed;
    } cases[] = {
        {120, false, false, false},
        {100, false, true, false},
        {100, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/ethernet-nw9500.xml"));
        dev->station().setWriteProtected(c.protectionOn);
        OnlineAccess access(dev.get());
        OnlineTable t(0, c.table, 16);
        ASSERT_TRUE(access.readRegisters(t, 0, 16).ok());
        const Result r = access.writeRegisters(t, 0, 16);
        EXPECT_EQ(r.ok(), c.written) << r.text.toStdString();
        EXPECT_EQ(r.couplerProtected, c.protectionNamed);
    }
}

} // namespace
