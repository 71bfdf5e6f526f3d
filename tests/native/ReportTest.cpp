// The report server against a mapped station of the simulated station: the mapping report with its
// totals and printout, the export, and the parts list with its counts and rename rules.
#include <functional>
#include <QApplication>
#include <QDir>
#include <QTimer>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/report/MappingExport.h"
#include "native/report/MappingReportView.h"
#include "native/report/PartsListView.h"
#include "native/report/ReportPrint.h"
#include "native/support/list/DeviceIcons.h"
#include "native/support/pd/MissingMapping.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/registry/RegAccess.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/paths/AppPaths.h"
#include "support/FullDisk.h"
#include "viewkit/Params.h"

using namespace tvk;
using namespace tvk::native;

namespace {

// Builds the user data that RefreshData expects as its third argument: a Params object flattened
// to its full text. In these tests language id 7 gives German texts and 9 gives English ones. A
// null QVariant in place of this text makes the mapping report answer with the box "No UserData".
QVariant params(int languageId)
{
    Params p;
    p.LanguageId = languageId;
    p.UserData = QStringLiteral("0");
    return QVariant(p.fullText());
}

// Fixture for the report views. A test calls mapped() first, which opens the simulated station and
// maps it, and then open(), which takes the coupler's node from the document m_station belongs to.
// The one test that wants an unmapped station calls openStation() itself.
class Report : public test::NativeTest {
protected:
    void mapped(const QString& file = QStringLiteral("demo.xml"))
    {
        openStation(file);
        // Answers any message box raised during the mapping, so that the test does not wait for a
        // user.
        forms::ScopedMsgBoxAnswer quiet;
        CHvCfgData data;
        // The refresh is what gives the station its process data; without it the mapping report
        // fails with E_FAIL, as a later test checks. A failed assertion here leaves just this
        // helper, so the calling test still runs on and then fails at its own checks.
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    }
    // Creates a view and fills it as a host would, with the node of the device at position 0, the
    // device object and the user data. The view is returned even when RefreshData fails; a test
    // that cares about the outcome passes result. The window is not shown here, so tests that need
    // focus or an active window call show() themselves.
    template <class View>
    std::unique_ptr<View> open(int languageId, QVariant* result = nullptr)
    {
        auto view = std::make_unique<View>();
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='0']"));
        QVariant userData = params(languageId);
        const QVariant r = view->RefreshData(node, m_dev, userData);
        if (result)
            *result = r;
        return view;
    }
};

// Collects one column from all rows. The iterator goes depth first, a parent before its children,
// so a terminal's text is followed directly by those of its channels. The column number is the
// logical one, whatever order the header shows.
QStringList column(QTreeWidget* list, int column)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        out << (*it)->text(column);
    return out;
}

} // namespace

// The digits decide as well as the letters: QT2752 and QT9580 share their prefix but get 31 and
// 32. The number 95 is the fallback, given to a name of full length that fits no mask and also to
// names too short to be an order number.
TEST(DeviceIcons, MasksCompareCharacterForCharacter)
{
    EXPECT_EQ(deviceIconOf(QStringLiteral("HV3880-0000")), 5);
    EXPECT_EQ(deviceIconOf(QStringLiteral("QT2752-0000")), 31);
    EXPECT_EQ(deviceIconOf(QStringLiteral("QT9580-0000")), 32);
    EXPECT_EQ(deviceIconOf(QStringLiteral("ZZ9999-9999")), 95) << "no mask matches every name";
    EXPECT_EQ(deviceIconOf(QStringLiteral("ABCD")), 95);
    EXPECT_EQ(deviceIconOf(QStringLiteral("QT")), 95);
}

TEST_F(Report, MappingReportListsTerminalsChannelsVariablesAndTotals)
{
    // The station has to be mapped before the view is opened, because the rows are built during
    // RefreshData.
    mapped();
    QVariant result;
    auto view = open<CRepGlobDevMappingView>(9, &result);
    EXPECT_EQ(result.toInt(), S_OK);
    auto* list = view->findChild<QTreeWidget*>(QStringLiteral("MappingReportListView"));
    ASSERT_NE(list, nullptr);
    // Pos is logical column 1 moved to visual place 0. The logical numbers do not change with
    // that, so column 0 below is still the terminal type.
    EXPECT_EQ(list->header()->visualIndex(1), 0) << "Pos is shown first";
    const QStringList types = column(list, 0);
    EXPECT_FALSE(types.contains(QStringLiteral("HV3880-0000"))) << "the coupler is not listed";
    EXPECT_EQ(types.first(), QStringLiteral("QT1xx4-0000"));
    EXPECT_EQ(types.at(1), QStringLiteral("Channel 1"));
    // Inputs are totalled under I-Bitsize, outputs under O-Bitsize.
    unsigned in = 0, out = 0;
    // A variable row is an input if its input address (column 2) is filled and an output if its
    // output address (column 4) is; the size stands one column further on. The total row must
    // leave both addresses empty, or this loop would add it to the sums it is compared with.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if (!(*it)->text(2).isEmpty())
            in += (*it)->text(3).toUInt();
        else if (!(*it)->text(4).isEmpty())
            out += (*it)->text(5).toUInt();
    // The total is the last top-level row, so new rows have to be inserted before it.
    QTreeWidgetItem* total = list->topLevelItem(list->topLevelItemCount() - 1);
    EXPECT_EQ(total->text(3).toUInt(), in);
    EXPECT_EQ(total->text(5).toUInt(), out);
    // Lower bounds keep the comparison above from passing with empty totals, where 0 would equal
    // 0.
    EXPECT_GE(in, 12u) << "at least the digital inputs";
    EXPECT_GE(out, 4u);
    auto* print = view->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    EXPECT_EQ(print->text(), QStringLiteral("P&rint"));

    // The same station opened with language id 7: button texts, with their shortcut letters, and
    // column heads must both follow the id in the user data.
    auto german = open<CRepGlobDevMappingView>(7);
    EXPECT_EQ(german->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->text(), QStringLiteral("D&rucken"));
    EXPECT_EQ(german->findChild<QPushButton*>(QStringLiteral("cmdExport"))->text(), QStringLiteral("E&xport"));
    EXPECT_EQ(german->findChild<QTreeWidget*>(QStringLiteral("MappingReportListView"))->headerItem()->text(2),
              QStringLiteral("E-Adresse"));
}

TEST_F(Report, WithoutProcessDataTheReportSaysSoAndCloses)
{
    openStation(QStringLiteral("demo.xml"));   // not mapped
    // The refusal raises a message box. One object answers it so that the test goes on, the other
    // records what it said.
    forms::ScopedMsgBoxAnswer answers;
    forms::MsgBoxRecorder boxes;
    auto view = std::make_unique<CRepGlobDevMappingView>();
    QStringList events;
    // Connected before RefreshData, since the view sends its event during that call and a later
    // connection would miss it.
    QObject::connect(view.get(), &ViewBase::ObjectEvent, [&](const QString& name, const QVariantList&) { events << name; });
    xml::Node node = m_station;
    QVariant userData = params(9);
    EXPECT_EQ(view->RefreshData(node, m_dev, userData).toInt(), E_FAIL);
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Mapping data not available\n\n")
                                            + missingMappingText(MissingMapping::NotMapped, true));
    // Exactly one event is expected: the view does not close itself but asks its host to unload
    // it.
    EXPECT_EQ(events, QStringList{QStringLiteral("ReqUnload")});

    QVariant none;
    // Cleared so that messages()[0] below is the first box of the second run. The station is still
    // not mapped, yet the first box must be about the user data, so that is looked at before the
    // mapping.
    boxes.clear();
    view = std::make_unique<CRepGlobDevMappingView>();
    view->RefreshData(node, m_dev, none);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("No UserData"));
}

TEST(ReportPrint, PagesRepeatTheHeaderAndKeepDeviceBlocksTogether)
{
    // Header 10, two device blocks of 4 rows (10 each), a total; pages of 75.
    std::vector<PrintRow> rows(1 + 8 + 1);
    // Row 0 is the header and is no block. Rows 1 and 5 begin the two devices, and the total in
    // row 9 begins a block of its own, so it may be parted from the device before it.
    rows[1].blockStart = rows[5].blockStart = rows[9].blockStart = true;
    const std::vector<int> heights(rows.size(), 10);
    // With rows of 10, the header and the first block take 50. The second block would bring that
    // to 90, more than 75, so it moves as a whole. The second page then holds the header again,
    // four rows and the total, 60 together.
    const auto pages = paginate(rows, heights, 75, 3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (std::vector<int>{0, 1, 2, 3, 4})) << "the second block does not fit and moves on";
    EXPECT_EQ(pages[1], (std::vector<int>{0, 5, 6, 7, 8, 9}));

    // A block taller than a page is printed anyway, split where the page ends.
    std::vector<PrintRow> tall(1 + 12);
    // One block of 12 rows needs 130 with the header and fits no page. The first page takes the
    // header and 6 rows, 70 of 75; the other 6 follow on the second page, again below the header,
    // which is index 0.
    tall[1].blockStart = true;
    const auto split = paginate(tall, std::vector<int>(tall.size(), 10), 75, 3);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].size(), 7u);
    EXPECT_EQ(split[1].front(), 0);
}

// The print dialog proposes a print into a file as "Mapping.pdf" in the data folder, or in the folder
// a report was last saved to; never in the current folder or the installation's.
TEST_F(Report, ThePrintDialogProposesMappingPdfWhereTheReportsGo)
{
    mapped();
    auto view = open<CRepGlobDevMappingView>(9);
    QTemporaryDir reports;
    QTemporaryDir current;
    // The current folder belongs to the whole process. It is moved to an empty temporary folder so
    // that a proposal built from it would be noticed, and put back at the end, because that folder
    // is deleted with the test.
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    const QString data = paths::userDataFolder();
    const struct {
        const char* what;
        QString lastChosen;   // the file last chosen in a file dialog (empty: none yet)
        QString proposed;
    } cases[] = {
        {"first", QString(), data + QStringLiteral("/Mapping.pdf")},
        {"after a report was saved", reports.filePath(QStringLiteral("Mapping.xml")), QDir(reports.path()).canonicalPath() + QStringLiteral("/Mapping.pdf")},
        {"after a shipped file was opened", paths::programFolder() + QStringLiteral("/TerminalResource.xml"), data + QStringLiteral("/Mapping.pdf")},
    };
    // Each case starts from a forgotten folder. In the first the remembered name is empty, which
    // counts as no file chosen. In the last the file lies in the program folder, which must not
    // become the place for reports, so the data folder is proposed again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forms::forgetChosenFolder();
        forms::rememberChosenFile(c.lastChosen);
        QString proposed;
        QString browsed;   // the file proposed by the file dialog of the print dialog's "..."
        QString title;     // and its title
        QStringList places;
        // The click on cmdPrint below does not return while the print dialog is open. The timer is
        // therefore started before it and runs inside the dialog's own event loop.
        QTimer::singleShot(50, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            // The field is found by its object name inside the dialog. If it is not there,
            // proposed stays empty and the comparison after the click fails.
            if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                proposed = file->text();
            // The same arrangement one level deeper: the browse button opens a modal file dialog
            // and its click blocks, so the timer that reads and closes that dialog has to be armed
            // before the click.
            QTimer::singleShot(50, [&] {
                if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    browsed = files->selectedFiles().value(0);
                    title = files->windowTitle();
                    for (const QUrl& url : files->sidebarUrls())
                        places << url.toLocalFile();
                    // Closing the file dialog lets browse->click() return; after that the print
                    // dialog is rejected, which in turn lets the click on cmdPrint return. Nothing
                    // is printed.
                    files->reject();
                }
            });
            if (auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser")))
                browse->click();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        view->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        EXPECT_EQ(proposed.toStdString(), c.proposed.toStdString());
        EXPECT_EQ(browsed.toStdString(), c.proposed.toStdString());
        EXPECT_TRUE(places.contains(data)) << "the program's own file dialog, with the data folder among its places";
        // The expected title is chosen by the language current at this moment, not by the 9 the
        // view was opened with.
        EXPECT_EQ(title, LanguageHelper::current() == 9 ? QStringLiteral("Save Print as PDF File")
                                                        : QStringLiteral("Druck in PDF-Datei speichern"));
    }
    forms::forgetChosenFolder();
    QDir::setCurrent(before);
}

// The print dialog's file field shows the whole path it proposes, a long one too (it grows, the
// dialog with it, within a screen of 1280 pixels), or holds it whole as its tooltip; a path chosen
// later in the field is measured anew.
TEST_F(Report, ThePrintDialogShowsItsFileWholeOrAsTooltip)
{
    mapped();
    auto view = open<CRepGlobDevMappingView>(9);
    QTemporaryDir reports;
    const struct {
        const char* what;
        QString folder;   // where a report was saved last
    } cases[] = {
        {"a plant's folder", reports.filePath(QStringLiteral("Anlage Nord/Inbetriebnahme Station 4"))},
        {"a deep folder", reports.filePath(QStringLiteral("Anlage Nord/Inbetriebnahme/Station 4/Halle 12/Berichte der Abnahme/"
                                                          "zweiter Durchgang mit allen Klemmen und Kanälen"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made first, so that the remembered report lies in a folder that exists.
        ASSERT_TRUE(QDir().mkpath(c.folder));
        forms::forgetChosenFolder();
        forms::rememberChosenFile(c.folder + QStringLiteral("/Mapping.xml"));
        QStringList unreadable;
        // Set once the file field has been found. Without it the test would pass with an empty
        // list of complaints if the dialog had never opened.
        bool seen = false;
        QTimer::singleShot(50, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_TRUE(file);
            seen = true;
            // Used twice, for the proposed path and for one set later. Pending events run first,
            // so that a resize or a new tooltip caused by the text has taken effect before the
            // widths are read. A path too long for the field is accepted if the tooltip holds
            // exactly the same text; the limit of 1280 pixels for the dialog holds either way.
            const auto check = [&] {
                QCoreApplication::processEvents();
                const bool whole = forms::lineEditWidthFor(file, file->text()) <= file->width();
                if (!whole && file->toolTip() != file->text())
                    unreadable << QStringLiteral("%1 in %2 px").arg(file->text()).arg(file->width());
                if (dialog->width() > 1280)
                    unreadable << QStringLiteral("the dialog is %1 px wide").arg(dialog->width());
            };
            check();
            // Pictures are taken only if the variable is set. The file number is the index of the
            // case, 0 or 1, from the distance of c to the start of the array.
            if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
                dialog->grab().save(pictures + QStringLiteral("/PrintDialog-%1.png").arg(&c - cases));
            // A new path in the same folder replaces the proposal while the dialog is open; a
            // tooltip or width left from the first path would fail the second check.
            file->setText(c.folder + QStringLiteral("/Mapping der Station 4.pdf"));
            check();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        view->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
    }
    forms::forgetChosenFolder();
}

TEST_F(Report, ThePrintoutOfALongStationGoesToAPdfOfSeveralPages)
{
    mapped(QStringLiteral("bench64.xml"));
    auto view = open<CRepGlobDevMappingView>(9);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("mapping.pdf"));
    // The hook does what a user would do in the print dialog: it directs the printer to a PDF file
    // and returns true to go on. The small A5 page makes the long station need more than one page.
    CRepGlobDevMappingView::setPrintHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    });
    view->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    // The hook is static and would outlive this test, while its lambda refers to the local pdf
    // path, so it is taken out as soon as the click has returned.
    CRepGlobDevMappingView::setPrintHook({});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts the page objects in the raw file. The character after "/Type /Page" is part of each
    // pattern because the page tree is marked "/Type /Pages" and would otherwise be counted too.
    EXPECT_GT(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

TEST(MappingExportText, IndentedAndPlainFormsByteForByte)
{
    // The model is filled by hand so that every byte of the file is known. Channel number 0 is
    // written as Channel_1. The 16-bit value at bit offset 48 gets the byte offset 6 (48 / 8),
    // while the BOOL keeps its bit offset 53. The port 100 appears although the test does not set
    // it.
    MappingModel model;
    PD_CDevice d;
    d.name = QStringLiteral("QT2894");
    d.position = 2;
    PD_CChannel c;
    c.number = 0;
    c.variables.push_back({5, QStringLiteral("Data"), 2, 110, 48, 1});
    c.variables.push_back({1, QStringLiteral("Bit"), 1, 114, 53, 0});
    d.channels.push_back(c);
    model.devices.push_back(d);
    ExportOptions o;
    o.route = true;
    o.netId = QStringLiteral("5.0.1.0.2.3");
    EXPECT_EQ(MappingExport::document(model, o),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<PlcProjectInfo>\n"
                         "\t<RoutingInfo>\n\t\t<NelmInfo>\n\t\t\t<NetId>5.0.1.0.2.3</NetId>\n\t\t\t<Port>100</Port>\n"
                         "\t\t</NelmInfo>\n\t</RoutingInfo>\n"
                         "\t<Symbols>\n"
                         "\t\t<Symbol>\n\t\t\t<Name>QT2894_2_Channel_1.Data_Out</Name>\n\t\t\t<Type>UINT</Type>\n"
                         "\t\t\t<IGroup>61488</IGroup>\n\t\t\t<IOffset>6</IOffset>\n\t\t\t<BitSize>16</BitSize>\n\t\t</Symbol>\n"
                         "\t\t<Symbol>\n\t\t\t<Name>QT2894_2_Channel_1.Bit</Name>\n\t\t\t<Type>BOOL</Type>\n"
                         "\t\t\t<IGroup>61473</IGroup>\n\t\t\t<IOffset>53</IOffset>\n\t\t\t<BitSize>1</BitSize>\n\t\t</Symbol>\n"
                         "\t</Symbols>\n"
                         "</PlcProjectInfo>\n"));
    // Without formatting, the line break after the XML declaration is the only one left, and a
    // model without devices still gets an empty Symbols element.
    o.route = false;
    o.format = false;
    EXPECT_EQ(MappingExport::document(MappingModel(), o),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlcProjectInfo><Symbols/></PlcProjectInfo>"));
}

TEST_F(Report, ExportFromTheViewTakesTheStationsRouteAndWritesTheFile)
{
    mapped();
    // The net id is read from registers 33 to 35, two numbers from each, low byte first: 5 gives
    // 5.0, 1 gives 1.0 and 0x0302 gives 2.3, together 5.0.1.0.2.3. The registers are set after
    // mapped(), which opens the station, and before the view.
    m_sim->station().poke(0, 0, 33, 5);
    m_sim->station().poke(0, 0, 34, 1);
    m_sim->station().poke(0, 0, 35, 0x0302);
    auto view = open<CRepGlobDevMappingView>(9);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xml"));
    QString netId;
    bool portEnabled = false;
    // Plays the user in the export dialog. The route starts checked, since the coupler has a net
    // id; the port field is looked at after the box is unchecked, so portEnabled shows the effect
    // of that. Returning true accepts the dialog with the selected file.
    MappingExport::setDialogHook([&](QFileDialog& dialog) {
        netId = dialog.findChild<QLineEdit*>(QStringLiteral("txtNetId"))->text();
        auto* routing = dialog.findChild<QCheckBox*>(QStringLiteral("chkRoutingInfo"));
        EXPECT_TRUE(routing->isChecked());
        routing->setChecked(false);
        portEnabled = dialog.findChild<QLineEdit*>(QStringLiteral("txtPort"))->isEnabled();
        dialog.selectFile(path);
        return true;
    });
    view->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
    MappingExport::setDialogHook({});
    EXPECT_EQ(netId, QStringLiteral("5.0.1.0.2.3"));
    EXPECT_FALSE(portEnabled) << "unchecking the route greys its fields";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("<RoutingInfo>"));
    EXPECT_TRUE(text.contains("<Name>QT1xx4-0000_1_Channel_1."));
    // Reading the text back shows that the names taken from the station leave the file well-formed
    // XML.
    xml::Document back;
    EXPECT_TRUE(back.loadXML(QString::fromUtf8(text)));
}

// A net id the coupler did not give is proposed as a placeholder and said to be one, with the reason;
// the coupler's own comes without such a line.
TEST_F(Report, TheExportSaysWhenTheNetIdIsAPlaceholder)
{
    mapped();
    struct Case {
        const char* what;
        std::function<void()> station;
        QString line;   // empty: none shown
    } cases[] = {
        {"zeros", [this] { for (int r = 33; r <= 35; ++r) m_sim->station().poke(0, 0, r, 0); },
         QStringLiteral("A placeholder: the coupler has no net id (table 0, R33..R35 are 0).")},
        {"the coupler's", [this] { m_sim->station().poke(0, 0, 33, 5); }, QString()},
    };
    // The order of the cases matters. The first sets all three registers to 0, the second then
    // sets just R33 to 5, so R34 and R35 are still 0. One register that is not 0 is thus enough
    // for the net id to count as the coupler's own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.station();
        auto view = open<CRepGlobDevMappingView>(9);
        QString netId, line;
        bool shown = false;
        MappingExport::setDialogHook([&](QFileDialog& dialog) {
            netId = dialog.findChild<QLineEdit*>(QStringLiteral("txtNetId"))->text();
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblNetIdPlaceholder"));
            line = label ? label->text() : QStringLiteral("(no label)");
            // The dialog is not shown yet, so isVisible() would be false for any label;
            // isVisibleTo() tells whether the label would appear once the dialog does.
            shown = label && label->isVisibleTo(&dialog);
            // The dialog opens with room for the note whole, within a screen of 1280 x 800.
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_LE(dialog.width(), 1280);
            EXPECT_LE(dialog.height(), 800);
            // The height a wrapped text needs depends on the width the layout gave the label, so
            // it is asked for at that width, after the dialog was laid out.
            if (shown)
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the note is cut";
            dialog.hide();
            // Returning false cancels the dialog, so this test needs no path and writes no file.
            return false;
        });
        view->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
        MappingExport::setDialogHook({});
        EXPECT_EQ(shown, !c.line.isEmpty());
        if (!c.line.isEmpty()) {
            EXPECT_EQ(netId, QStringLiteral("1.1.1.1.1.1"));
            EXPECT_EQ(line, c.line);
        }
    }
    // ExportOptions counts languages differently from the user data: here 1 is German and 0
    // English. A net id that was not read has a text of its own, apart from the one for registers
    // that hold zeros.
    ExportOptions o;
    o.language = 1;
    o.netIdFrom = ExportOptions::NetIdFrom::NotRead;
    EXPECT_EQ(MappingExport::placeholderText(o),
              QStringLiteral("Platzhalter: die Net-ID des Kopplers (Tabelle 0, R33..R35) wurde nicht gelesen."));
}

// With the route on, the net id and the port go into the file only as a PLC project reads them:
// each field that is not is refused by its name, the dialog comes back with what was typed, and a
// cancel then writes nothing; sound ones are written in their plain form.
TEST(MappingExportRoute, TheNetIdAndThePortAreCheckedByTheirField)
{
    // The column refused holds just the beginning of the expected message, so most cases name the
    // field and the quoted text and leave out the rest. The quotation marks follow the language.
    // Thousands separators are refused in both languages: neither 1.000 nor 1,000 is read as a
    // thousand.
    const struct {
        int language;
        const char* netId;
        const char* port;
        const char* refused;   // nullptr: taken
        const char* netIdOut;
        const char* portOut;
    } cases[] = {
        {1, "192.168.1.10.1.1", "1.000", "<Port>: „1.000“ ist keine ganze Zahl von 0 bis 65535.", nullptr, nullptr},
        {0, "192.168.1.10.1.1", "1,000", "<Port>: \"1,000\" is no whole number from 0 to 65535.", nullptr, nullptr},
        {1, "192.168.1.10.1.1", "achthundert", "<Port>: „achthundert“", nullptr, nullptr},
        {0, "192.168.1.10.1.1", "65536", "<Port>: \"65536\"", nullptr, nullptr},
        {1, "192.168.1.10.1.1", "800,5", "<Port>: „800,5“", nullptr, nullptr},
        {0, "1,2,3", "801", "<NetId>: \"1,2,3\" is not six numbers from 0 to 255 joined by dots.", nullptr, nullptr},
        {0, "1.2.3.4.5", "801", "<NetId>: \"1.2.3.4.5\"", nullptr, nullptr},
        {1, "1.2.3.4.5.256", "801", "<NetId>: „1.2.3.4.5.256“", nullptr, nullptr},
        {0, "1.2.3.4.5.-6", "801", "<NetId>", nullptr, nullptr},
        {0, " 010.0.0.1.1.1 ", " 0801 ", nullptr, "10.0.0.1.1.1", "801"},
        {1, "5.0.1.0.2.3", "65535", nullptr, "5.0.1.0.2.3", "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.netId) + " / " + c.port);
        ExportOptions o;
        o.language = c.language;
        o.route = true;
        o.netId = QString::fromUtf8(c.netId);
        o.port = QString::fromUtf8(c.port);
        // checkRoute returns an empty string if both fields are sound and then rewrites them in
        // the options: " 010.0.0.1.1.1 " becomes 10.0.0.1.1.1 and " 0801 " becomes 801. On a
        // refusal the net id must stay as typed, because the dialog shows it again.
        const QString refused = MappingExport::checkRoute(o);
        if (c.refused) {
            EXPECT_TRUE(refused.startsWith(QString::fromUtf8(c.refused))) << refused.toStdString();
            EXPECT_EQ(o.netId, QString::fromUtf8(c.netId)) << "what was typed stays";
        } else {
            EXPECT_EQ(refused, QString());
            EXPECT_EQ(o.netId, QLatin1String(c.netIdOut));
            EXPECT_EQ(o.port, QLatin1String(c.portOut));
        }
    }
    // Both refused at once; with the route off neither counts.
    ExportOptions both;
    both.route = true;
    both.netId = QStringLiteral("x");
    both.port = QStringLiteral("y");
    // One line break means two messages, one line for each field: the check does not stop at the
    // first.
    EXPECT_EQ(MappingExport::checkRoute(both).count(QLatin1Char('\n')), 1);
    both.route = false;
    EXPECT_EQ(MappingExport::checkRoute(both), QString());
}

TEST_F(Report, AnExportWithAPortNoProjectReadsWritesNothingUntilItIsMended)
{
    mapped();
    auto view = open<CRepGlobDevMappingView>(7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xml"));
    int shown = 0;
    QString portShown;
    // Called again each time the dialog comes back. The port is read before it is overwritten, so
    // after the second call portShown holds what the dialog brought back from the first. The first
    // call types the refused 1.000, the second the valid 801.
    MappingExport::setDialogHook([&](QFileDialog& dialog) {
        ++shown;
        auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("txtPort"));
        portShown = port->text();
        dialog.findChild<QCheckBox*>(QStringLiteral("chkRoutingInfo"))->setChecked(true);
        if (shown == 1)
            port->setText(QStringLiteral("1.000"));
        else
            port->setText(QStringLiteral("801"));
        dialog.selectFile(path);
        return true;
    });
    forms::ScopedMsgBoxAnswer boxes;
    view->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
    MappingExport::setDialogHook({});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(portShown, QStringLiteral("1.000")) << "the dialog came back with what was typed";
    // One box for the refused round; the accepted one adds none.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("<Port>: „1.000“"))) << boxes.texts()[0].toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<Port>801</Port>"));
}

// After the refusal the dialog comes back with the focus in the first field refused, not where the
// user was when the dialog was accepted (the file name), so that typing mends the field named.
TEST_F(Report, AnExportRefusedComesBackWithTheFocusInTheFieldRefused)
{
    const struct {
        const char* netId;
        const char* port;
        const char* focused;
    } cases[] = {
        {"5.0.1.0.2.3", "1.000", "txtPort"},
        {"5.0.1.0.2", "801", "txtNetId"},
        {"5.0.1.0.2", "x", "txtNetId"},
    };
    mapped();
    auto view = open<CRepGlobDevMappingView>(7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.netId) + " / " + c.port);
        int shown = 0;
        QString focused;
        QString selected;
        // The first call types the case's values, moves the focus to the file name and accepts, as
        // a user would. The second looks at where the focus has gone and cancels, so a file could
        // come only from the refused round.
        MappingExport::setDialogHook([&](QFileDialog& dialog) {
            ++shown;
            auto* netId = dialog.findChild<QLineEdit*>(QStringLiteral("txtNetId"));
            auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("txtPort"));
            if (shown == 1) {
                dialog.findChild<QCheckBox*>(QStringLiteral("chkRoutingInfo"))->setChecked(true);
                netId->setText(QString::fromLatin1(c.netId));
                port->setText(QString::fromLatin1(c.port));
                dialog.selectFile(path);
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setFocus();
                return true;
            }
            // Asks the dialog for its own focus widget, which it remembers even if its window is
            // not the active one; the application's focus widget would depend on that.
            QWidget* f = dialog.focusWidget();
            focused = f ? f->objectName() : QString();
            if (auto* edit = qobject_cast<QLineEdit*>(f))
                selected = edit->selectedText();
            return false;
        });
        forms::ScopedMsgBoxAnswer boxes;
        view->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
        MappingExport::setDialogHook({});
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(focused, QLatin1String(c.focused));
        // The selection is expected to be the whole text of the focused field: the port's for
        // txtPort, otherwise the net id's. In the last case both are wrong and the net id, the
        // first of the two, is the one named.
        EXPECT_EQ(selected, QLatin1String(QString::fromLatin1(c.focused) == QLatin1String("txtPort") ? c.port : c.netId))
            << "the refused text is selected";
        EXPECT_FALSE(QFile::exists(path)) << "a cancel after the refusal writes nothing";
    }
}

// The export and the printout into a file on a full disk: the old file stays byte for byte, and
// an error box names the file with the system's reason ("Export failed" before it for the export).
TEST_F(Report, AnExportOrPrintoutOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    mapped();
    auto view = open<CRepGlobDevMappingView>(9);
    // Each case holds a complete export or printout for a given path, because it is run twice:
    // once with no room and once with room.
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const QString& path)> run;
        QString first;   // the box's first line
    };
    // The hooks take the path by value and are removed within the same call, so neither case
    // leaves one behind for the other or for a later test.
    const Case cases[] = {
        {"export", "export.xml",
         [&](const QString& path) {
             MappingExport::setDialogHook([path](QFileDialog& dialog) {
                 dialog.selectFile(path);
                 return true;
             });
             view->findChild<QPushButton*>(QStringLiteral("cmdExport"))->click();
             MappingExport::setDialogHook({});
         },
         QStringLiteral("Export failed")},
        {"printout", "mapping.pdf",
         [&](const QString& path) {
             CRepGlobDevMappingView::setPrintHook([path](QPrinter& printer) {
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(path);
                 return true;
             });
             view->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
             CRepGlobDevMappingView::setPrintHook({});
         },
         QStringLiteral("File too large")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::KeptFile kept(QString::fromLatin1(c.file));
        forms::ScopedMsgBoxAnswer boxes;
        {
            // A limit on the file size stands in for the full disk, which is why the system's
            // reason reads "File too large". It is lifted at the end of this block, before the
            // results are checked and the second run writes the file.
            test::ScopedFileSizeLimit full(64);
            ASSERT_TRUE(full.active());
            c.run(kept.path());
        }
        EXPECT_EQ(kept.changes(), QString());
        ASSERT_EQ(boxes.messages().size(), 1);
        // The box is read line by line: the reason may stand anywhere, the path must come last.
        // For the export a line "Export failed" comes first; for the printout the reason itself is
        // the first line.
        const QStringList lines = boxes.messages()[0].text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), c.first);
        EXPECT_TRUE(lines.contains(QStringLiteral("File too large"))) << boxes.messages()[0].text.toStdString();
        EXPECT_EQ(lines.last(), kept.path());
        EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("Mapping Report"));
        EXPECT_EQ(boxes.messages()[0].icon, forms::MsgBox::Icon::Critical);

        // With room the file is replaced.
        c.run(kept.path());
        QFile f(kept.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NE(f.readAll(), kept.old());
    }
}

// Only lengths of 11 and 16 characters are taken in these cases. The first, second and eighth
// characters come out in upper case and the other letters in lower case: qt3102-abcd-efgh becomes
// QT3102-Abcd-efgh, and hvABCD-0000 becomes HVabcd-0000.
TEST(PartsListRules, LengthAndLetterCaseOfOrderNumbers)
{
    struct Case {
        const char* typed;
        const char* stored;   // nullptr: refused
    };
    const Case cases[] = {
        {"qt1854-0000", "QT1854-0000"},
        {"QT1854", nullptr},
        {"", nullptr},
        {"hvABCD-0000", "HVabcd-0000"},
        {"qt3102-0000-0016", "QT3102-0000-0016"},
        {"qt3102-abcd-efgh", "QT3102-Abcd-efgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto t = PartsList::normalise(QLatin1String(c.typed));
        if (!c.stored)
            EXPECT_FALSE(t);
        else
            EXPECT_EQ(t.value_or(QString()), QLatin1String(c.stored));
    }
}

TEST_F(Report, PartsListCountsAndRenamesIntoTheDocument)
{
    mapped();
    auto view = open<CRepPartsListView>(9);
    // The two lists are found by object name: SpecDevVw_0 has a row for each device, SpecDevVw_1 a
    // row for each different order number with its count.
    auto* devices = view->findChild<QTreeWidget*>(QStringLiteral("SpecDevVw_0"));
    auto* counts = view->findChild<QTreeWidget*>(QStringLiteral("SpecDevVw_1"));
    ASSERT_NE(devices, nullptr);
    ASSERT_NE(counts, nullptr);
    // Both lists have 12 rows because no order number occurs twice yet. As the coupler is
    // included, the row index in the first list is also the device's position.
    EXPECT_EQ(devices->topLevelItemCount(), 12) << "the coupler included";
    EXPECT_EQ(counts->topLevelItemCount(), 12);
    EXPECT_EQ(counts->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(view->editRow(), 0) << "before any selection the first row is edited";

    // Renaming position 2 to the order number of position 1 merges their count rows.
    const QString first = devices->topLevelItem(1)->text(0);
    // The number is committed in lower case and comes back in its stored form, qt1xx4-0000 as
    // QT1xx4-0000. Equal order numbers share a count row, so the 12 rows become 11 and the shared
    // one shows 2.
    EXPECT_EQ(view->commitEdit(2, first.toLower()), PartsList::Rename::Renamed);
    EXPECT_EQ(devices->topLevelItem(2)->text(0), first);
    EXPECT_EQ(counts->topLevelItemCount(), 11);
    EXPECT_EQ(counts->findItems(first, Qt::MatchExactly)[0]->text(1), QStringLiteral("2"));
    // The new number goes into the station document as the attribute Name2 of the device, which is
    // how a view opened later can show it.
    EXPECT_EQ(m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='2']")).attribute(QStringLiteral("Name2")),
              first);
    {
        forms::ScopedMsgBoxAnswer answers;
        // Six characters are too few. The commit raises a box, hence the scoped answer around it.
        EXPECT_EQ(view->commitEdit(3, QStringLiteral("QT1854")), PartsList::Rename::WrongLength);
        EXPECT_EQ(answers.messages().size(), 1);
    }
    // Committing the number the row already has is reported as unchanged and must not count the
    // device again.
    EXPECT_EQ(view->commitEdit(2, first), PartsList::Rename::Unchanged);
    EXPECT_EQ(counts->topLevelItemCount(), 11);

    // A new view reads the corrected order number.
    auto again = open<CRepPartsListView>(7);
    EXPECT_EQ(again->findChild<QTreeWidget*>(QStringLiteral("SpecDevVw_0"))->topLevelItem(2)->text(0), first);
    EXPECT_EQ(again->findChild<QTreeWidget*>(QStringLiteral("SpecDevVw_1"))->headerItem()->text(1), QStringLiteral("Stück"));
}

// An order number of the wrong length typed into the list is refused once, saying what is expected;
// the text stays in its editor to be corrected, and Enter then takes it.
TEST_F(Report, AWrongLengthOrderNumberIsToldAndKeptInItsEditor)
{
    mapped();
    for (const int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        auto view = open<CRepPartsListView>(languageId);
        view->show();
        view->activateWindow();
        // The editor is looked up through the application's focus widget, which is set only while
        // a window of the application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        auto* devices = view->findChild<QTreeWidget*>(QStringLiteral("SpecDevVw_0"));
        ASSERT_NE(devices, nullptr);
        // Read anew in each pass: the station is mapped once for both languages and a rename goes
        // into its document, so the second view can start with the number typed in the first.
        const QString before = devices->topLevelItem(3)->text(0);
        devices->setFocus();
        devices->setCurrentItem(devices->topLevelItem(3));
        QTest::keyClick(devices, Qt::Key_Return);   // opens the editor
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("QT18"));
        // In place before Return is pressed, because that key commits the text and raises the box.
        forms::ScopedMsgBoxAnswer answers;
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets posted events run, so that the checks see the list and its editor as they are after
        // the refusal.
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.messages().size(), 1);
        const QString said = answers.messages()[0].text;
        // The message must quote the typed text and name both permitted lengths, 11 and 16.
        EXPECT_TRUE(said.contains(QStringLiteral("\"QT18\"")) && said.contains(QStringLiteral("11")) && said.contains(QStringLiteral("16")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(languageId == 7 ? QStringLiteral("erwartet") : QStringLiteral("expected"))) << said.toStdString();
        EXPECT_EQ(devices->topLevelItem(3)->text(0), before);
        // Looked up again through the focus instead of using the old pointer, as the editor open
        // now need not be the same object.
        auto* still = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(still, nullptr) << "the text was dropped";
        EXPECT_EQ(still->text(), QStringLiteral("QT18"));
        still->selectAll();
        QTest::keyClicks(still, QStringLiteral("qt1854-0000"));
        QTest::keyClick(still, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Still one box: the refusal was told once and the corrected number raised none.
        EXPECT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(devices->topLevelItem(3)->text(0), QStringLiteral("QT1854-0000"));
    }
}

TEST_F(Report, TheTreeEntriesOpenTheRegisteredViewsByProgId)
{
    QString error;
    // The library is loaded first; create() below finds the classes by ProgId in the registry it
    // fills.
    ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/libHvReportSrv.so"), &error))
        << error.toStdString();
    mapped();
    // The entries the description builder writes for the coupler.
    for (const char* progId : {"HvReportSrv.RepGlobDevMappingView", "HvReportSrv.RepPartsListView"}) {
        SCOPED_TRACE(progId);
        std::unique_ptr<QObject> object(com::ComponentRegistry::instance().create(QLatin1String(progId), &error));
        ASSERT_NE(object, nullptr) << error.toStdString();
        // The registry hands out a QObject, and the view interface is reached by a cast across to
        // IView. The unique_ptr above keeps the ownership; this pointer must not be deleted.
        auto* view = dynamic_cast<IView*>(object.get());
        ASSERT_NE(view, nullptr);
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='0']"));
        QVariant userData = params(9);
        EXPECT_EQ(view->RefreshData(node, m_dev, userData).toInt(), S_OK);
        // The two views have different list names, so the ending of the ProgId decides which one
        // to look for.
        auto* list = object->findChild<QTreeWidget*>(QLatin1String(progId).endsWith(QLatin1String("MappingView"))
                                                         ? QStringLiteral("MappingReportListView")
                                                         : QStringLiteral("SpecDevVw_0"));
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->topLevelItemCount(), 5);
    }
}

// Pictures of the report windows in both languages for a look (TARVIK_SHOTS_DIR); not a check.
TEST_F(Report, PicturesOfTheWindows)
{
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    // Leaves the test here, so a normal run does not pay for the mapping and opens no windows.
    if (dir.isEmpty())
        GTEST_SKIP() << "TARVIK_SHOTS_DIR not set";
    mapped();
    for (int language : {7, 9}) {
        auto mappingView = open<CRepGlobDevMappingView>(language);
        mappingView->resize(640, 420);
        mappingView->show();
        mappingView->grab().save(dir + QStringLiteral("/mapping-%1.png").arg(language));
        auto parts = open<CRepPartsListView>(language);
        parts->resize(560, 360);
        parts->show();
        parts->grab().save(dir + QStringLiteral("/parts-%1.png").arg(language));
    }
}
