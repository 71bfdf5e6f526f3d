// The declaration generator's window, driven by its controls: start-up from the data folder's
// "test2b.xml", captions, the duplicate report, adding rows, editing cells in place, the context
// menu, generating and saving the declaration, and closing.
#include <functional>

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "PlcVarsFixture.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/FullDisk.h"
#include "support/Growth.h"

namespace tvk::test {

namespace {

// Two digital inputs at 4.8 and 4.9, and two digital outputs that share 4.8.
const char* kStation =
    "<?xml version=\"1.0\" ?>\n"
    "<Station Name=\"Plant\">\n"
    "  <Comment/>\n"
    "  <Devices>\n"
    "    <ProcessDataGlobal EndianFormat=\"INTEL\"/>\n"
    "    <Device Name=\"HV3880-0000\" Pos=\"0\"/>\n"
    "    <Device Name=\"QT1552-0000\" Pos=\"1\"><ProcessData>\n"
    "      <Channel Number=\"0\"><Variable Name=\"Input\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"4.8\" Table=\"114\"/></Channel>\n"
    "      <Channel Number=\"1\"><Variable Name=\"Input\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"4.9\" Table=\"114\"/></Channel>\n"
    "    </ProcessData></Device>\n"
    "    <Device Name=\"QT2xx2-0000\" Pos=\"2\"><ProcessData>\n"
    "      <Channel Number=\"0\"><Variable Name=\"Output\" Dir=\"OUTPUT\" Type=\"BIT\" Offset=\"4.8\" Table=\"110\"/></Channel>\n"
    "      <Channel Number=\"1\"><Variable Name=\"Output\" Dir=\"OUTPUT\" Type=\"BIT\" Offset=\"4.8\" Table=\"110\"/></Channel>\n"
    "    </ProcessData></Device>\n"
    "  </Devices>\n"
    "</Station>\n";

QString caption(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    return {};
}

QStringList headers(const QTableWidget* grid)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->horizontalHeaderItem(c)->text();
    return out;
}

class GeneratorView : public PlcVarsTest {
protected:
    QString report() const { return find<QPlainTextEdit>(QStringLiteral("txtLogger"))->toPlainText(); }
    QString declaration() const { return find<QPlainTextEdit>(QStringLiteral("richtxtVarList"))->toPlainText(); }
    void click(const QString& button) const { QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton); }
    void type(const QString& field, const QString& text) const { find<QLineEdit>(field)->setText(text); }
    // The open cell editor (a closed one may linger until it is deleted).
    QLineEdit* cellEditor() const
    {
        for (QLineEdit* e : grid()->findChildren<QLineEdit*>(QStringLiteral("Text1"))) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }
    // A double click as the mouse gives it: a click, then the second press.
    void doubleClick(const QPoint& at) const
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    }

    // Opens the context menu with the right button on a cell and chooses the entry with this
    // text (an empty text dismisses the menu); the entries shown are returned.
    QStringList contextMenu(const QString& choice)
    {
        const QPoint at = grid()->rowCount() > 0 ? cellPoint(0, 1) : QPoint(5, 5);
        QStringList entries;
        whenModalOpens([&entries, choice](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            ASSERT_NE(menu, nullptr);
            entries = menuEntries(menu);
            for (QAction* a : menu->actions()) {
                if (!choice.isEmpty() && a->text() == choice) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, at);
        return entries;
    }

    // Clicks a save button and answers its dialog with a file in the folder (an empty name
    // cancels); the dialog's filters are returned.
    QStringList save(const QString& button, const QString& path)
    {
        QStringList filters;
        // The dialog opens where the program's file dialogs open (the last folder chosen, at
        // first the user's data folder), never in the current folder by chance.
        const QString folder = forms::dialogFolder();
        whenModalOpens([&filters, path, folder](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("CommonDialogRTF"));
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder).absolutePath());
            filters = dialog->nameFilters();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            chooseFile(dialog, path);
        });
        click(button);
        return filters;
    }
};

TEST_F(GeneratorView, WithoutAStationFileItSaysSoAndKeepsOneEmptyRow)
{
    forms::ScopedMsgBoxAnswer answers;
    ASSERT_TRUE(open(QString()));   // no language value: German
    ASSERT_EQ(answers.messages().size(), 1);
    const forms::MsgBoxMessage& m = answers.messages().first();
    EXPECT_EQ(m.title, QStringLiteral("SPS Deklarations-Generator - PLC Declaration-Generator"));
    EXPECT_EQ(m.text, QStringLiteral("Die Daten aus der Prozeßdatenberechnung können nicht verwendet werden. "
                                     "The data of the mapping report can't be used."));
    EXPECT_EQ(m.icon, forms::MsgBox::Icon::Exclamation);

    // Nothing was read, so the grid holds no row: none is named, none declared.
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(headers(grid()), (QStringList{"Position", "Busklemme", "Kanal", "Kanalart", "Bitlänge", "Adresse",
                                            "Variabelname", "Kommentar"}));
    EXPECT_EQ(report(), QString());
    click(QStringLiteral("cmdMakeGlobaleVariables"));
    EXPECT_EQ(declaration(), QStringLiteral("VAR_GLOBAL\n\n\nEND_VAR"));

    // Rows are added by hand as before, each with its line.
    find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    QTest::mouseClick(find<QRadioButton>(QStringLiteral("optOutput")), Qt::LeftButton);
    type(QStringLiteral("txtBitsize"), QStringLiteral("BIT"));
    type(QStringLiteral("txtAddress"), QStringLiteral("2.1"));
    type(QStringLiteral("txtVarName"), QStringLiteral("bLamp"));
    click(QStringLiteral("cmdAdd"));
    ASSERT_EQ(grid()->rowCount(), 1);
    click(QStringLiteral("cmdMakeGlobaleVariables"));
    EXPECT_EQ(declaration(), QStringLiteral("VAR_GLOBAL\n\n\tbLamp\t\t  AT%QX2.1\t : BOOL;\t(*: -Channel-Kein Info *)\n\nEND_VAR"));
}

TEST_F(GeneratorView, CaptionsByLanguage)
{
    writeStation(QString::fromLatin1(kStation));
    struct Case {
        const char* language;
        QStringList texts;   // title, cancel, tab 0, tab 2, variable-name label, memory option, header 6
    };
    const Case cases[] = {
        {"0", {"SPS Deklarations-Generator", "&Abbrechen", "Tabelle der Globalen Variablen", "Globale Variablen generieren",
               "Variablename", "Merker", "Variabelname"}},
        {"1", {"PLC Declaration-Generator", "Cancel", "Table of Global Variables", "Generate Global Variables",
               "Variabelname", "Memory", "Variablename"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open(QString::fromLatin1(c.language)));
        auto* tabs = find<QTabWidget>(QStringLiteral("SSTab1"));
        EXPECT_EQ((QStringList{caption(find<QWidget>(QStringLiteral("lblTitle"))),
                               caption(find<QWidget>(QStringLiteral("cmdCancel"))), tabs->tabText(0), tabs->tabText(2),
                               caption(find<QWidget>(QStringLiteral("lblVarName"))),
                               caption(find<QWidget>(QStringLiteral("optMemory"))), grid()->horizontalHeaderItem(6)->text()}),
                  c.texts)
            << c.language;
    }
}

// "Language" kept as a DWORD counts by its low 16 bits as a signed number; kept as text, by the
// whole number.
TEST_F(GeneratorView, ALanguageDWordCountsByItsLowWord)
{
    writeStation(QString::fromLatin1(kStation));
    struct Case {
        const char* what;
        std::function<void(RegAccess&, const QString&)> store;
        const char* title;
        bool named;   // the channel column is read and names are generated
    };
    const QString key = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
    const QString value = QStringLiteral("Language");
    const Case cases[] = {
        {"DWORD 65537", [&](RegAccess& r, const QString& k) { r.WriteRegDWord(HKEY_CURRENT_USER, k, value, 65537); },
         "PLC Declaration-Generator", true},
        {"DWORD 0x00010000", [&](RegAccess& r, const QString& k) { r.WriteRegDWord(HKEY_CURRENT_USER, k, value, 0x10000); },
         "SPS Deklarations-Generator", true},
        {"DWORD 0xFFFF", [&](RegAccess& r, const QString& k) { r.WriteRegDWord(HKEY_CURRENT_USER, k, value, 0xFFFF); },
         "SPS Deklarations-Generator", false},
        {"text 65537", [&](RegAccess& r, const QString& k) { r.WriteRegString(HKEY_CURRENT_USER, k, value, QStringLiteral("65537")); },
         "SPS Deklarations-Generator", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegAccess reg;
        c.store(reg, key);
        ASSERT_TRUE(open(QString()));
        EXPECT_EQ(find<QLabel>(QStringLiteral("lblTitle"))->text(), QLatin1String(c.title));
        ASSERT_EQ(grid()->rowCount(), 4);
        EXPECT_EQ(cell(0, 2), c.named ? QStringLiteral("1") : QString());
        click(QStringLiteral("cmdAutoVar"));
        EXPECT_EQ(cell(0, 6).isEmpty(), !c.named);
    }
}

TEST_F(GeneratorView, ListsTheStationAndReportsDuplicateAddresses)
{
    writeStation(QString::fromLatin1(kStation));
    forms::ScopedMsgBoxAnswer answers;
    ASSERT_TRUE(open());
    EXPECT_TRUE(answers.messages().isEmpty());
    ASSERT_EQ(grid()->rowCount(), 4);
    QStringList rows;
    for (int r = 0; r < 4; ++r) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << cell(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, (QStringList{"Pos 1|QT1552-0000|1|Input|BIT|4.8||", "Pos 1|QT1552-0000|2|Input|BIT|4.9||",
                                 "Pos 2|QT2xx2-0000|1|Output|BIT|4.8||", "Pos 2|QT2xx2-0000|2|Output|BIT|4.8||"}));
    EXPECT_EQ(report(), QStringLiteral("Double address in the rows:   3-->4  4-->3"));
    EXPECT_TRUE(grid()->item(0, 4)->toolTip().isEmpty());
}

TEST_F(GeneratorView, AddedRowsAndTheGeneratedDeclaration)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    auto* tabs = find<QTabWidget>(QStringLiteral("SSTab1"));

    // A memory flag added by hand; the fields keep their texts.
    tabs->setCurrentIndex(1);
    type(QStringLiteral("txtBusterminal"), QStringLiteral("Lamp"));
    type(QStringLiteral("txtChannel"), QStringLiteral("7"));
    QTest::mouseClick(find<QRadioButton>(QStringLiteral("optMemory")), Qt::LeftButton);
    type(QStringLiteral("txtBitsize"), QStringLiteral("BIT"));
    type(QStringLiteral("txtAddress"), QStringLiteral("10.3"));
    type(QStringLiteral("txtVarName"), QStringLiteral("Lamp1"));
    type(QStringLiteral("txtComment"), QString());
    click(QStringLiteral("cmdAdd"));
    // The same name once more makes a duplicate name.
    click(QStringLiteral("cmdAdd"));
    ASSERT_EQ(grid()->rowCount(), 6);
    EXPECT_EQ(cell(4, 0), QString());
    EXPECT_EQ(cell(4, 2), QStringLiteral("7"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("Memory"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtVarName"))->text(), QStringLiteral("Lamp1"));
    EXPECT_EQ(report(), QStringLiteral("Double variable in the rows:   5-->6  6-->5\n"
                                       "Double address in the rows:   3-->4  4-->3  5-->6  6-->5"));

    // Changing to the generate tab names the rows and writes the declaration.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(cell(0, 6), QStringLiteral("bPos1QT1552ICh1"));
    EXPECT_EQ(cell(0, 7), QStringLiteral("No Info"));
    EXPECT_EQ(cell(4, 6), QStringLiteral("Lamp1"));
    EXPECT_EQ(cell(4, 7), QStringLiteral("No Info"));
    const QStringList lines = declaration().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("VAR_GLOBAL"));
    EXPECT_EQ(lines[2], QStringLiteral("\tbPos1QT1552ICh1\t  AT%IX4.8\t : BOOL;\t(*Pos 1: QT1552-Channel1-No Info *)"));
    EXPECT_EQ(lines[6], QStringLiteral("\tLamp1\t\t  AT%MX10.3\t : BOOL;\t(*: Lamp-Channel7-No Info *)"));
    EXPECT_EQ(lines[9], QStringLiteral("END_VAR"));

    // A bit size the declaration does not know is refused at Add, naming the field and what it
    // takes; the grid and the fields stay as they were.
    tabs->setCurrentIndex(1);
    for (const char* typed : {"16", "INT32", "bit", ""}) {
        SCOPED_TRACE(typed);
        forms::ScopedMsgBoxAnswer answers;
        type(QStringLiteral("txtBitsize"), QString::fromLatin1(typed));
        type(QStringLiteral("txtVarName"), QStringLiteral("dCount"));
        click(QStringLiteral("cmdAdd"));
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages().first().text,
                  QStringLiteral("Bitsize: \"%1\" is not a type the declaration knows; the field takes BIT, UINT8 or INT16.\n"
                                 "The row was not added.")
                      .arg(QLatin1String(typed)));
        EXPECT_EQ(grid()->rowCount(), 6);
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtBitsize"))->text(), QLatin1String(typed));
    }

    // A type changed in a cell to one the declaration does not know is marked, and its row is
    // declared as a comment that says so: every row has its line.
    tabs->setCurrentIndex(0);
    doubleClick(cellPoint(4, 4));
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("INT32"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(cell(4, 4), QStringLiteral("INT32"));
    tabs->setCurrentIndex(2);
    EXPECT_FALSE(grid()->item(4, 4)->toolTip().isEmpty());
    const QStringList after = declaration().split(QLatin1Char('\n'));
    ASSERT_EQ(after.size(), 10);
    EXPECT_EQ(after[6], QStringLiteral("\t(* Lamp1\t  AT%M10.3\t : \"INT32\" has no PLC type (BIT, UINT8 or INT16) *)"
                                       "\t(*: Lamp-Channel7-No Info *)"));
}

// A station document of 100 terminals of 64 channels whose inputs share one address (210 KB): the
// report lists its pairs up to the limit and counts the rest on one line, and an edit of a cell is
// quick (the pairs of all rows were compared and written out at every change).
TEST_F(GeneratorView, ManyRowsOnOneAddressGiveAShortReportAndQuickEdits)
{
    QString station = QStringLiteral("<?xml version=\"1.0\" ?>\n<Station Name=\"Plant\"><Devices>"
                                     "<ProcessDataGlobal/><Device Name=\"HV3880-0000\" Pos=\"0\"/>");
    const int terminals = 100;
    for (int t = 1; t <= terminals; ++t) {
        station += QStringLiteral("<Device Name=\"QV25x8-0000\" Pos=\"%1\"><ProcessData>").arg(t);
        for (int c = 0; c < 64; ++c)
            station += QStringLiteral("<Channel Number=\"%1\"><Variable Name=\"Input\" Type=\"BIT\" Offset=\"4.8\"/></Channel>").arg(c);
        station += QStringLiteral("</ProcessData></Device>");
    }
    station += QStringLiteral("</Devices></Station>\n");
    writeStation(station);
    ASSERT_TRUE(open());
    const int rows = terminals * 64;
    ASSERT_EQ(grid()->rowCount(), rows);
    const qint64 pairs = qint64(rows) * (rows - 1);
    EXPECT_TRUE(report().startsWith(QStringLiteral("Double address in the rows:   1-->2  1-->3  ")));
    EXPECT_TRUE(report().endsWith(QStringLiteral("\n... and %1 more pairs").arg(pairs - 500))) << report().right(60).toStdString();
    EXPECT_LT(report().size(), 20000);

    // An edit through the cell editor: the new name pairs with the one already there.
    grid()->item(rows - 1, 6)->setText(QStringLiteral("bSame"));
    // The processor time of this thread, which checks the names as the grid takes the entry.
    const double start = growth_detail::threadMs();
    doubleClick(cellPoint(0, 6));
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("bSame"));
    QTest::keyClick(editor, Qt::Key_Return);
    const double ms = growth_detail::threadMs() - start;
    EXPECT_LT(ms, 3000 * kTimeAllowance) << "40 terminals took 12 s";
    EXPECT_TRUE(report().startsWith(QStringLiteral("Double variable in the rows:   1-->%1  %1-->1\n").arg(rows)));
}

TEST_F(GeneratorView, ContextMenuSwitchesTabsAndDeletesTheLastRow)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open(QStringLiteral("0")));
    auto* tabs = find<QTabWidget>(QStringLiteral("SSTab1"));

    EXPECT_EQ(contextMenu(QString()),
              (QStringList{"Globale Variable hinzufügen", "Globale Variable generieren", "-", "Letzte Zeile löschen"}));
    EXPECT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblZeile2"))->text(), QStringLiteral("1"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblSpalte2"))->text(), QStringLiteral("2"));

    contextMenu(QStringLiteral("Letzte Zeile löschen"));
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(report(), QString()) << "the duplicate went with the row";

    contextMenu(QStringLiteral("Globale Variable generieren"));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(declaration().contains(QStringLiteral("bPos2QT2xx2QCh1")));
    tabs->setCurrentIndex(0);
    contextMenu(QStringLiteral("Globale Variable hinzufügen"));
    EXPECT_EQ(tabs->currentIndex(), 1);

    // Deleting on and on ends with the header alone.
    tabs->setCurrentIndex(0);
    for (int i = 0; i < 3; ++i)
        contextMenu(QStringLiteral("Letzte Zeile löschen"));
    EXPECT_EQ(grid()->rowCount(), 0);
    contextMenu(QStringLiteral("Letzte Zeile löschen"));
    EXPECT_EQ(grid()->rowCount(), 0);
}

TEST_F(GeneratorView, CellsAreEditedInPlace)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    QTableWidget* g = grid();

    // A double click opens the editor over the cell with its whole text selected.
    doubleClick(cellPoint(2, 5));
    auto* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("4.8"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("4.8"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblZeile2"))->text(), QStringLiteral("3"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblSpalte2"))->text(), QStringLiteral("6"));
    // Enter writes it, the row below becomes current and the duplicate is gone.
    QTest::keyClicks(editor, QStringLiteral("5.0"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(2, 5), QStringLiteral("5.0"));
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_EQ(report(), QString());

    // In the last row the row stays; Tab confirms as well.
    doubleClick(cellPoint(3, 6));
    editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("bMotor"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(cell(3, 6), QStringLiteral("bMotor"));
    EXPECT_EQ(g->currentRow(), 3);

    // Leaving the editor drops what was typed.
    doubleClick(cellPoint(0, 1));
    editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("changed"));
    const QPointer<QLineEdit> leaving = editor;
    find<QPlainTextEdit>(QStringLiteral("txtLogger"))->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cell(0, 1), QStringLiteral("QT1552-0000"));
    EXPECT_TRUE(!leaving || !leaving->isVisible()) << "the editor closed";
}

// A name typed into a cell and not yet confirmed is taken by a click on a tab (an action), before the
// names are generated: the declaration and the exported file hold the typed name.
TEST_F(GeneratorView, ATabClickTakesTheNameBeingTyped)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    doubleClick(cellPoint(0, 6));
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Pump"));
    auto* tabs = find<QTabWidget>(QStringLiteral("SSTab1"));
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    ASSERT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(cell(0, 6), QStringLiteral("Pump"));
    EXPECT_TRUE(declaration().contains(QStringLiteral("\tPump\t\t  AT%IX4.8"))) << declaration().toStdString();
    EXPECT_FALSE(declaration().contains(QStringLiteral("bPos1QT1552ICh0")));
    QTemporaryDir dir;
    const QString exp = dir.filePath(QStringLiteral("plant.exp"));
    save(QStringLiteral("cmdEXP"), exp);
    QFile file(exp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\tPump\t\t  AT%IX4.8"));
}

// Tab confirming the last row's cell leaves the grid for the controls after it, and on the Generate
// tab Tab moves on from the declaration instead of typing a tab character into it.
TEST_F(GeneratorView, TabLeavesTheGridAfterItsLastRowAndTheDeclaration)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    QWidget* window = grid()->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    doubleClick(cellPoint(grid()->rowCount() - 1, 6));
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("bMotor"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(cell(grid()->rowCount() - 1, 6), QStringLiteral("bMotor"));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus != grid() && !grid()->isAncestorOf(focus)) << "Tab stays in the grid";

    find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(2);
    auto* declaration = find<QPlainTextEdit>(QStringLiteral("richtxtVarList"));
    declaration->setFocus(Qt::TabFocusReason);
    const QString before = declaration->toPlainText();
    QTest::keyClick(declaration, Qt::Key_Tab);
    EXPECT_EQ(declaration->toPlainText(), before);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(QStringLiteral("cmdSaveRTF")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(QStringLiteral("cmdEXP")));
}

TEST_F(GeneratorView, ALetterKeyOpensTheEditorAndRunsTheChecks)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    QTableWidget* g = grid();
    // A change the report has not seen yet.
    g->item(3, 5)->setText(QStringLiteral("9.9"));
    EXPECT_FALSE(report().isEmpty());
    g->setFocus();
    g->setCurrentCell(1, 3);
    QTest::keyClick(g, Qt::Key_K);
    auto* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(report(), QString());
    // The letter is the first of the new entry: "Start1" typed over a name is "Start1".
    EXPECT_EQ(editor->text(), QStringLiteral("k"));
    QTest::keyClick(editor, Qt::Key_Escape);
    g->setFocus();
    g->setCurrentCell(1, 6);
    QTest::keyClick(g, 'S');
    editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("tart1"));
    EXPECT_EQ(editor->text(), QStringLiteral("Start1"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(1, 6), QStringLiteral("Start1"));
}

TEST_F(GeneratorView, ClickingARowFillsTheAddFields)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    auto* output = find<QRadioButton>(QStringLiteral("optOutput"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellPoint(2, 0));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtBusterminal"))->text(), QStringLiteral("QT2xx2-0000"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtChannel"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(output->isChecked());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtBitsize"))->text(), QStringLiteral("BIT"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtAddress"))->text(), QStringLiteral("4.8"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblZeile2"))->text(), QStringLiteral("3"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblSpalte2"))->text(), QStringLiteral("1"));
}

TEST_F(GeneratorView, SavesTheDeclarationAndNothingWhenCancelled)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    click(QStringLiteral("cmdMakeGlobaleVariables"));
    QTemporaryDir dir;

    EXPECT_EQ(save(QStringLiteral("cmdEXP"), QString()), QStringList{"Gantrix PLC File (*.exp)"});
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString exp = dir.filePath(QStringLiteral("plant.exp"));
    save(QStringLiteral("cmdEXP"), exp);
    QFile file(exp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("VAR_GLOBAL\r\n\r\n\tbPos1QT1552ICh1\t  AT%IX4.8\t : BOOL;\t(*Pos 1: QT1552-Channel1-No Info *)\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\nEND_VAR\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 8);
    EXPECT_FALSE(bytes.contains("\n\n"));

    // The box's text as it stands, edited or not; the ".rtf" dialog adds its extension.
    find<QPlainTextEdit>(QStringLiteral("richtxtVarList"))->setPlainText(QStringLiteral("Kühler"));
    EXPECT_EQ(save(QStringLiteral("cmdSaveRTF"), dir.filePath(QStringLiteral("plant"))),
              QStringList{"Rich Text File (*.rtf)"});
    QFile rtf(dir.filePath(QStringLiteral("plant.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_EQ(rtf.readAll(), QByteArray("K\xfchler\r\n"));
}

// An export onto a full disk keeps the old file byte for byte and says so, with the file name and
// the system's text: a save that failed is never taken for one that worked.
TEST_F(GeneratorView, AnExportOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    writeStation(QString::fromLatin1(kStation));
    ASSERT_TRUE(open());
    click(QStringLiteral("cmdMakeGlobaleVariables"));
    KeptFile kept(QStringLiteral("plant.exp"));
    forms::ScopedMsgBoxAnswer boxes;
    {
        ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        // The file exists: the dialog asks before it is replaced, and the user agrees.
        whenModalOpens([&kept](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            whenModalOpens([](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                ASSERT_NE(box, nullptr);
                box->button(QMessageBox::Yes)->click();
            });
            chooseFile(dialog, kept.path());
        });
        click(QStringLiteral("cmdEXP"));
    }
    EXPECT_EQ(kept.changes(), QString());
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages()[0].text.contains(kept.path())) << boxes.messages()[0].text.toStdString();
    EXPECT_TRUE(boxes.messages()[0].text.endsWith(QStringLiteral("\nFile too large"))) << boxes.messages()[0].text.toStdString();
    EXPECT_EQ(boxes.messages()[0].icon, forms::MsgBox::Icon::Critical);
}

TEST_F(GeneratorView, CancelAsksTheHostToClose)
{
    writeStation(QString::fromLatin1(kStation));
    QWidget* view = open();
    ASSERT_TRUE(view);
    QSignalSpy events(view, SIGNAL(ObjectEvent(QString, QVariantList)));
    click(QStringLiteral("cmdCancel"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().first().toString(), QStringLiteral("ReqUnload"));
    // The grid stays until the host destroys the control.
    EXPECT_EQ(grid()->rowCount(), 4);
}

} // namespace

} // namespace tvk::test
