// The IO-Link master view against the simulated station: opened from the scanned station's tree
// entry of the QT6004, it shows the ports' devices, scans the ports, applies a port's settings to
// the terminal's registers and reads and writes a device's parameters; in the host it keeps the
// configuration in the stand-in host's tree item.
#include <array>
#include <functional>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <QGroupBox>
#include <gtest/gtest.h>

#include "IoLinkViewFixture.h"
#include "StandInHost.h"
#include "app/station/frmDocument.h"
#include "ext/iolink/view/CatalogDialog.h"
#include "ext/iolink/view/GeneralPage.h"
#include "ext/iolink/view/GxExtPPControl.h"
#include "ext/iolink/view/ParameterPage.h"
#include "ext/iolink/view/SettingsPage.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "sim/lib/IoLinkMaster.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "support/WindowLateness.h"
#include "viewkit/Params.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

using namespace iolink;

namespace {

// A double click on a row of the parameter list opens its editor (shown: what it offers first),
// the text is put in and Enter taken.
void enterInList(iolink::dlgIOLinkParameter* page, QTreeWidgetItem* row, const QString& text, QString* shown = nullptr)
{
    ASSERT_NE(row, nullptr);
    row->treeWidget()->setCurrentItem(row);
    page->OnListDoubleClick();
    auto* edit = page->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
    ASSERT_NE(edit, nullptr);
    if (shown)
        *shown = edit->text();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// The view with the test IODDs of the sensor and the actuator installed in the IODD folder.
class IoLinkView : public IoLinkViewFixture {
protected:
    void SetUp() override
    {
        IoLinkViewFixture::SetUp();
        install({QStringLiteral("sensor-v101.xml"), QStringLiteral("actuator-v11.xml"), iolink::kStandardDefinitions,
                 iolink::kSchema101, iolink::kSchema11});
        scanStation();
    }

    // The view opened anew on a station scanned anew; arrange sets up the terminal before it opens.
    iolink::GxExtPP* reopen(const std::function<void()>& arrange = {})
    {
        m_doc.reset();
        scanStation();
        if (arrange)
            arrange();
        return open(m_node);
    }

    // Port 3's parameter page shown with its record (index 0x40) read: "Value" 17, "Flag" 1.
    void showRecordRead(iolink::GxExtPP* view, iolink::dlgIOLinkParameter*& page)
    {
        auto* pages = control<QTreeWidget>(view, "treePages");
        pages->setCurrentItem(pages->topLevelItem(3)->child(1));
        page = static_cast<iolink::dlgIOLinkParameter*>(view->page(QStringLiteral("Port3::Parameter")));
        ASSERT_NE(page, nullptr);
        selectTreeItem(control<QTreeWidget>(page, "treeVariables"), QStringLiteral("(0x0040) Record"));
        control(page, "cmdRead")->click();
        auto* list = control<QTreeWidget>(page, "lstItems");
        ASSERT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("17"));
        ASSERT_EQ(cell(list, QStringLiteral("Flag"), 5), QStringLiteral("1"));
    }

    static QTreeWidgetItem* valueRow(QTreeWidget* list)
    {
        const auto found = list->findItems(QStringLiteral("Value"), Qt::MatchExactly, 2);
        return found.isEmpty() ? nullptr : found.front();
    }
};

} // namespace

TEST_F(IoLinkView, ShowsThePortsTheirDevicesAndParameters)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->master().position, 2);
    auto* pages = control<QTreeWidget>(view, "treePages");
    QStringList top;
    for (int i = 0; i < pages->topLevelItemCount(); ++i)
        top << pages->topLevelItem(i)->text(0);
    EXPECT_EQ(top, (QStringList{"General", "Port1", "Port2", "Port3", "Port4"}));
    EXPECT_EQ(pages->topLevelItem(1)->child(0)->text(0), QStringLiteral("Settings"));
    EXPECT_EQ(pages->topLevelItem(1)->child(1)->text(0), QStringLiteral("Parameter"));

    // The General page loaded the ports from the terminal and found their descriptions.
    QWidget* general = view->page(QStringLiteral("General"));
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(control<QLineEdit>(general, "txtPort_1")->text(), QStringLiteral("Sim Devices Ltd.  Sim Sensor S1"));
    EXPECT_EQ(control<QLineEdit>(general, "txtPort_2")->text(), QStringLiteral("Std-I/O  dig in"));
    EXPECT_EQ(control<QLineEdit>(general, "txtPort_3")->text(), QStringLiteral("Sim Devices Ltd.  Sim Actuator A3"));
    EXPECT_TRUE(control<QCheckBox>(general, "chkOptimizedMode")->isVisibleTo(view));

    // Parameters of port 3: a whole record read, one value changed in place, written and read back.
    iolink::dlgIOLinkParameter* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showRecordRead(view, page));
    auto* list = control<QTreeWidget>(page, "lstItems");
    // A value beyond the item, or a text that is no number, is refused by name and range and the
    // value stays: Write would send it unchanged.
    // In the German interface the refusal is German, and a text that is no number is told so.
    const struct {
        const char* typed;
        const char* said;
    } refusals[] = {
        {"256", "Value: Wert ohne Vorzeichen muss zwischen 0 und 255 liegen"},
        {"abc", "Value: \"abc\" ist keine Zahl; Wert ohne Vorzeichen muss zwischen 0 und 255 liegen"},
        {"4x", "Value: \"4x\" ist keine Zahl; Wert ohne Vorzeichen muss zwischen 0 und 255 liegen"},
    };
    for (const auto& [typed, said] : refusals) {
        SCOPED_TRACE(typed);
        const qsizetype before = m_messages.texts().size();
        ASSERT_NO_FATAL_FAILURE(enterInList(page, valueRow(list), QLatin1String(typed)));
        ASSERT_EQ(m_messages.texts().size(), before + 1);
        EXPECT_EQ(m_messages.texts().back(), QString::fromLatin1(said));
        EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("17"));
    }
    ASSERT_NO_FATAL_FAILURE(enterInList(page, valueRow(list), QStringLiteral("43")));
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("43"));

    control(page, "cmdWrite")->click();
    EXPECT_EQ(terminal().devices[2].parameters.at(0x4000).toHex(), QByteArray("80002b"));
    terminal().devices[2].parameters[0x4000] = QByteArray::fromHex("00002c");
    control(page, "cmdRead")->click();
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("44"));
    EXPECT_EQ(cell(list, QStringLiteral("Flag"), 5), QStringLiteral("0"));

    // A variable the device does not have: each failed row goes to the log.
    pages->setCurrentItem(pages->topLevelItem(1)->child(1));
    auto* sensor = view->page(QStringLiteral("Port1::Parameter"));
    selectTreeItem(control<QTreeWidget>(sensor, "treeVariables"), QStringLiteral("(0x0042) Levels"));
    control(sensor, "cmdRead")->click();
    const QString log = control<QPlainTextEdit>(sensor, "txtLog")->toPlainText();
    // The code the device gave: it has no index 0x0042.
    EXPECT_TRUE(log.startsWith(QStringLiteral("001: Error while reading from index 0x0042:01 Errorcode: 0x8011 (index not available)\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("004: Error while reading from index 0x0042:04"))) << log.toStdString();

    // TVK_PAGE_PICTURES names a folder for a picture of each page, to look at the layout.
    const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES");
    if (!pictures.isEmpty()) {
        for (const char* caption : {"General", "Port1::Settings", "Port3::Parameter", "Port1::Parameter"}) {
            view->showPage(QLatin1String(caption));
            view->grab().save(pictures + QLatin1Char('/') + QString::fromLatin1(caption).replace(QLatin1String("::"), QLatin1String("-")) + QStringLiteral(".png"));
        }
        iolink::dlgDeviceCatalog catalog;
        catalog.grab().save(pictures + QStringLiteral("/catalog.png"));
        iolink::dlgCreateDevice create;
        create.grab().save(pictures + QStringLiteral("/create.png"));
    }
}

// Up and Down walk the page tree both ways: Up from a port's Settings reaches the port's row and
// the page before it, never jumping back down.
TEST_F(IoLinkView, UpAndDownWalkThePageTreeBothWays)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    auto* pages = control<QTreeWidget>(view, "treePages");
    QTreeWidgetItem* port1 = pages->topLevelItem(1);
    QTreeWidgetItem* port2 = pages->topLevelItem(2);
    pages->setCurrentItem(port2->child(0));
    pages->setFocus();
    const auto key = [pages](Qt::Key k) {
        QTest::keyClick(pages, k);
        return pages->currentItem();
    };
    EXPECT_EQ(key(Qt::Key_Up), port2);
    EXPECT_TRUE(view->page(QStringLiteral("Port2::Settings"))->isVisibleTo(view)) << "the port row shows its Settings";
    EXPECT_EQ(key(Qt::Key_Up), port1->child(1));
    EXPECT_EQ(key(Qt::Key_Down), port2);
    EXPECT_EQ(key(Qt::Key_Down), port2->child(0));
    EXPECT_EQ(key(Qt::Key_Down), port2->child(1));
}

// A value still being typed into the list when Write or Read is clicked is taken first: written as
// typed, or refused by name and range with the editor keeping it and nothing written.
TEST_F(IoLinkView, WriteTakesTheValueStillBeingTyped)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    iolink::dlgIOLinkParameter* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showRecordRead(view, page));
    auto* list = control<QTreeWidget>(page, "lstItems");
    view->window()->show();
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));

    // Refused: said by name and range, the editor keeps the text, the device keeps its value.
    list->setCurrentItem(valueRow(list));
    page->OnListDoubleClick();
    // Watched: an editor dropped by a regression is a failure here, never a dangling pointer used.
    QPointer<QLineEdit> edit = page->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
    ASSERT_FALSE(edit.isNull());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("555"));
    const qsizetype before = m_messages.texts().size();
    QTest::mouseClick(control(page, "cmdWrite"), Qt::LeftButton);
    ASSERT_EQ(m_messages.texts().size(), before + 1);
    EXPECT_EQ(m_messages.texts().back(), QStringLiteral("Value: Wert ohne Vorzeichen muss zwischen 0 und 255 liegen"));
    ASSERT_FALSE(edit.isNull()) << "the refused value's editor stays open";
    ASSERT_EQ(page->findChild<QLineEdit*>(QStringLiteral("txtListEdit")), edit.data());
    EXPECT_EQ(edit->text(), QStringLiteral("555"));
    EXPECT_EQ(terminal().devices[2].parameters.at(0x4000).toHex(), QByteArray("800011"));
    // Read does not drop it either: it is refused again.
    QTest::mouseClick(control(page, "cmdRead"), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts().size(), before + 2);
    ASSERT_FALSE(edit.isNull()) << "the refused value's editor stays open";
    ASSERT_EQ(page->findChild<QLineEdit*>(QStringLiteral("txtListEdit")), edit.data());
    EXPECT_EQ(edit->text(), QStringLiteral("555"));

    // Taken: what was typed is what reaches the device.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("55"));
    QTest::mouseClick(control(page, "cmdWrite"), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts().size(), before + 2);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("txtListEdit")), nullptr);
    EXPECT_EQ(terminal().devices[2].parameters.at(0x4000).toHex(), QByteArray("800037"));
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("55"));
}


// Every variable of the ports' devices: the index tree shows each name whole and the list each
// caption and each entry, none cut to "Vendor …" or "r…".
TEST_F(IoLinkView, TheParameterListShowsEveryColumnWhole)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    int looked = 0;
    for (const char* caption : {"Port1::Parameter", "Port3::Parameter"}) {
        view->showPage(QLatin1String(caption));
        QWidget* page = view->page(QLatin1String(caption));
        ASSERT_NE(page, nullptr) << caption;
        auto* tree = control<QTreeWidget>(page, "treeVariables");
        auto* list = control<QTreeWidget>(page, "lstItems");
        QList<QTreeWidgetItem*> variables;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            variables << *it;
        for (QTreeWidgetItem* variable : variables) {
            const int treeMargin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            EXPECT_LE(tree->fontMetrics().horizontalAdvance(variable->text(0)) + treeMargin,
                      tree->visualItemRect(variable).width())
                << caption << ": " << variable->text(0).toStdString();
            tree->setCurrentItem(variable);
            QApplication::processEvents();
            const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int column = 0; column < list->columnCount(); ++column) {
                if (list->isColumnHidden(column))
                    continue;
                const std::string where = std::string(caption) + " " + variable->text(0).toStdString() + ", column "
                    + list->headerItem()->text(column).toStdString();
                EXPECT_LE(list->header()->sectionSizeHint(column), list->columnWidth(column)) << where << ": its caption";
                for (int row = 0; row < list->topLevelItemCount(); ++row) {
                    const QString text = list->topLevelItem(row)->text(column);
                    EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + margin, list->columnWidth(column))
                        << where << ": \"" << text.toStdString() << '"';
                }
            }
            ++looked;
        }
    }
    EXPECT_GT(looked, 2);
}

TEST_F(IoLinkView, ScanAndSettingsReachTheTerminal)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    terminal().devices[3].mode = 3;   // a device without description appears on port 4
    terminal().devices[3].vendorId = 0x0777;
    terminal().devices[3].deviceId = 0x123456;
    m_messages.clear();
    control(general, "cmdScan")->click();
    const QString report = m_messages.texts().join(QLatin1Char('|'));
    // With the file that describes it.
    EXPECT_TRUE(report.contains(QStringLiteral("Port1: Found Device Sim Devices Ltd. Sim Sensor S1 (sensor-v101.xml)")))
        << report.toStdString();
    // With the code the master gave: port 2 holds no IO-Link device.
    EXPECT_TRUE(report.contains(QStringLiteral("Port2: Can't read Device data. Please check EtherCAT communication "
                                               "(Errorcode: 0x8000 (device application error, no details))")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Port4: Found Device Vendor(0x0777) Device(0x00123456)"))) << report.toStdString();
    // Revision 1.1: checks, communication and data storage; the apply cleared the change mark.
    EXPECT_EQ(view->master().ports[3].portSetting, 0x600717);
    // Applied: the scan wrote the changed ports to their register pages.
    EXPECT_EQ(terminal().pages[4 + 3][41 - 32] & 0x0F, 3);

    // Port 1's settings: a cycle time of 10 ms is stored as code 0x49 in R37 of its page.
    view->showPage(QStringLiteral("Port1::Settings"));
    QWidget* settings = view->page(QStringLiteral("Port1::Settings"));
    EXPECT_EQ(control<QLineEdit>(settings, "txtVendorId")->text(), QStringLiteral("0x0123"));
    EXPECT_EQ(control<QLineEdit>(settings, "txtRevision")->text(), QStringLiteral("V 1.0")) << "as its description says";
    control<QLineEdit>(settings, "txtCycleTime")->setText(QStringLiteral("10"));
    control(settings, "cmdSetCycleTime")->click();
    EXPECT_EQ(terminal().pages[4][37 - 32], 0x49);
    EXPECT_EQ(control<QLineEdit>(settings, "txtCycleTime")->text(), QStringLiteral("10,0"));
    // Shorter than the device allows (its 2.3 ms), negative, no number, and 400 ms and more are
    // refused, in the interface's language: the stored time stays and nothing is written; an
    // emptied field gets back the stored time.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"1", "Zykluszeit zu kurz. Master Cycletime in ms: \"1\" liegt nicht zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        {"-5", "Zykluszeit zu kurz. Master Cycletime in ms: \"-5\" liegt nicht zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        {"abc", "Master Cycletime in ms: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        {"400", "Zykluszeit zu lang. Master Cycletime in ms: \"400\" liegt nicht zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        {"1000", "Zykluszeit zu lang. Master Cycletime in ms: \"1000\" liegt nicht zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        {"0", "Zykluszeit zu kurz. Master Cycletime in ms: \"0\" liegt nicht zwischen 2,3 und 396,8. Es wurde nichts geschrieben."},
        // Between two steps: refused with them, never taken as 6.8.
        {"7", "Master Cycletime in ms: \"7\" ist keine Stufe der Zykluszeit (6,8 ms oder 7,2 ms). Es wurde nichts geschrieben."},
        {"", nullptr},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        m_messages.clear();
        m_dev->clearCalls();
        control<QLineEdit>(settings, "txtCycleTime")->setText(QLatin1String(c.text));
        control(settings, "cmdSetCycleTime")->click();
        EXPECT_EQ(m_messages.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        for (const auto& call : m_dev->calls())
            EXPECT_FALSE(call.method.contains(QStringLiteral("Write"))) << call.method.toStdString();
        EXPECT_EQ(view->master().ports[0].portSetting & iolink::port::cycleTimeCode, 0x49);
        EXPECT_EQ(terminal().pages[4][37 - 32], 0x49);
        EXPECT_EQ(control<QLineEdit>(settings, "txtCycleTime")->text(), QStringLiteral("10,0"));
    }
    // The decimal comma is a decimal separator in the German interface (whatever the machine's number
    // settings), and no number in the English one.
    const int32_t interfaceLanguage = tvk::LanguageHelper::current();
    const struct {
        int language;
        const char* said;   // null: taken
        int code;
    } languages[] = {
        {9, "Master Cycletime in ms: \"12,4\" is not a number; enter a number between 2.3 and 396.8. Nothing was written.",
         0x49},
        {7, nullptr, 0x4F},   // the step of 12.4 ms
    };
    for (const auto& c : languages) {
        SCOPED_TRACE(c.language);
        tvk::LanguageHelper().SetThreadLanguage(c.language, 1);
        m_messages.clear();
        control<QLineEdit>(settings, "txtCycleTime")->setText(QStringLiteral("12,4"));
        control(settings, "cmdSetCycleTime")->click();
        EXPECT_EQ(m_messages.texts(), c.said ? QStringList{QString::fromLatin1(c.said)} : QStringList{});
        EXPECT_EQ(terminal().pages[4][37 - 32], c.code);
    }
    tvk::LanguageHelper().SetThreadLanguage(interfaceLanguage, 1);
    control<QLineEdit>(settings, "txtCycleTime")->setText(QStringLiteral("10"));
    control(settings, "cmdSetCycleTime")->click();
    EXPECT_EQ(terminal().pages[4][37 - 32], 0x49);

    control<QCheckBox>(settings, "chkInputZero")->click();
    EXPECT_EQ(terminal().pages[4][41 - 32] & 0x80, 0x80);

    // Revision 1.0: the Advanced dialog offers no data storage; the time stamp it sets is applied.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<iolink::dlgSettingsAdvanced*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("chkDataStorage"))->isEnabled());
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("chkDataStorageUpload"))->isEnabled());
        dialog->findChild<QCheckBox*>(QStringLiteral("chkTimestampInput"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    timer.start(20);
    control(settings, "cmdAdvanced")->click();
    EXPECT_NE(view->master().ports[0].portSetting & iolink::port::timestampInput, 0);
    EXPECT_EQ(view->master().ports[0].portSetting & iolink::port::dataStorage, 0);

    // The hidden settings export has no host document here: the user is told, nothing throws.
    iolink::KeySequence::reset();
    m_messages.clear();
    QTest::keyClicks(control<QLineEdit>(general, "txtPort_1"), QStringLiteral("qrbwlempda"));
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().front().contains(QStringLiteral("could not be created"))) << m_messages.texts().front().toStdString();
}

// A device the catalogue does not know takes the place of one it knew: nothing of the former
// device's description stays on the port, so nothing of it reaches the new device or the host.
TEST_F(IoLinkView, AnUnknownDeviceKeepsNothingOfThePortsFormerDevice)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    const IOLINKDEVICEDESCRIPTION& port = view->master().ports[0];
    ASSERT_EQ(port.productName, QStringLiteral("Sim Sensor S1"));
    ASSERT_FALSE(port.variables.empty());
    ASSERT_FALSE(port.processDataIn.items.empty());
    ASSERT_FALSE(port.deviceIconPath.isEmpty());

    // The same device scanned again keeps its description.
    control(general, "cmdScan")->click();
    EXPECT_FALSE(port.variables.empty());

    terminal().devices[0].vendorId = 0x0777;
    terminal().devices[0].deviceId = 0x123456;
    control(general, "cmdScan")->click();
    EXPECT_EQ(port.vendorName, QStringLiteral("Vendor(0x0777)"));
    EXPECT_EQ(port.productName, QStringLiteral("Device(0x00123456)"));
    EXPECT_TRUE(port.fileName.isEmpty());
    EXPECT_TRUE(port.variables.empty());
    EXPECT_TRUE(port.processDataIn.items.empty());
    EXPECT_TRUE(port.processDataOut.items.empty());
    EXPECT_EQ(port.processDataIn.byteLength, 0);
    EXPECT_TRUE(port.roleMenus.observer.empty() && port.roleMenus.maintenance.empty() && port.roleMenus.specialist.empty());
    EXPECT_TRUE(port.vendorLogoPath.isEmpty() && port.deviceIconPath.isEmpty() && port.deviceSymbolPath.isEmpty());
    EXPECT_TRUE(port.deviceFamily.isEmpty());
}

// A port identification that comes short from the master is no device with zeros for the rest:
// the port keeps its device, nothing of it is written, and the report says so in the interface's
// language; the other ports are scanned as before.
TEST_F(IoLinkView, AShortIdentificationTakesNothing)
{
    const int32_t interfaceLanguage = tvk::LanguageHelper::current();
    const struct {
        int octets;
        int language;
        const char* line;   // port 1's line of the report
    } cases[] = {
        {0, 7, "Port1: Die Gerätedaten kamen unvollständig (0 von 10 Bytes); der Port behält sein Gerät"},
        {6, 9, "Port1: The device data came short (6 of 10 octets); the port keeps its device"},
        {9, 7, "Port1: Die Gerätedaten kamen unvollständig (9 von 10 Bytes); der Port behält sein Gerät"},
        {10, 9, "Port1: Found Device Vendor(0x0777) Device(0x00123456)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.octets);
        iolink::GxExtPP* view = reopen();
        ASSERT_NE(view, nullptr);
        const IOLINKDEVICEDESCRIPTION& port = view->master().ports[0];
        ASSERT_EQ(port.productName, QStringLiteral("Sim Sensor S1"));
        // Another device on port 1, whose identification the master cuts short.
        terminal().devices[0].vendorId = 0x0777;
        terminal().devices[0].deviceId = 0x123456;
        terminal().devices[0].identificationLength = c.octets;
        const std::array<uint16_t, 16> registers = terminal().pages[4];
        tvk::LanguageHelper().SetThreadLanguage(c.language, 1);
        m_messages.clear();
        control(view->page(QStringLiteral("General")), "cmdScan")->click();
        tvk::LanguageHelper().SetThreadLanguage(interfaceLanguage, 1);
        const QString report = m_messages.texts().join(QLatin1Char('|'));
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.line))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Port3: Found Device Sim Devices Ltd. Sim Actuator A3"))) << report.toStdString();
        if (c.octets == 10)
            continue;
        EXPECT_EQ(port.vendorId, 0x0123u);
        EXPECT_EQ(port.deviceId, 0x0A0B0Cu);
        EXPECT_EQ(port.productName, QStringLiteral("Sim Sensor S1"));
        EXPECT_FALSE(port.variables.empty());
        EXPECT_EQ(control<QLineEdit>(view->page(QStringLiteral("General")), "txtPort_1")->text(),
                  QStringLiteral("Sim Devices Ltd.  Sim Sensor S1"));
        EXPECT_EQ(terminal().pages[4], registers) << "port 1's registers were not written";
    }
}

// The description of a port's device that asks for more than a device can have (here a key of
// 268435455 octets) is refused when the view looks the device up, with a message naming the file
// and the variable: the port shows nothing of that file (no parameters, not its product name), and
// nothing takes minutes or gigabytes.
TEST_F(IoLinkView, ADescriptionBeyondWhatAnIsduCarriesIsRefusedWhenTheViewOpens)
{
    installEdited(QStringLiteral("sensor-v101.xml"), QStringLiteral("sensor-v101.xml"),
                  {{QStringLiteral("fixedLength=\"3\""), QStringLiteral("fixedLength=\"268435455\"")}});
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    const IOLINKDEVICEDESCRIPTION& port = view->master().ports[0];
    EXPECT_EQ(port.productName, QStringLiteral("IO-Link Device")) << "as the terminal gave it";
    EXPECT_TRUE(port.fileName.isEmpty());
    EXPECT_TRUE(port.vendorName.isEmpty() && port.deviceFamily.isEmpty() && port.deviceIconPath.isEmpty());
    EXPECT_EQ(control<QLineEdit>(view->page(QStringLiteral("General")), "txtPort_1")->text(), QStringLiteral("  IO-Link Device"));
    EXPECT_TRUE(port.variables.empty());
    EXPECT_TRUE(port.roleMenus.observer.empty());
    const QStringList refused = m_messages.texts().filter(QStringLiteral("Error parsing descriptions! 'sensor-v101.xml'"));
    ASSERT_FALSE(refused.isEmpty()) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("\"V_Key\" (index 0x0043)"))) << refused[0].toStdString();

    auto* pages = control<QTreeWidget>(view, "treePages");
    pages->setCurrentItem(pages->topLevelItem(1)->child(1));
    QWidget* page = view->page(QStringLiteral("Port1::Parameter"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(control<QTreeWidget>(page, "treeVariables")->findItems(QStringLiteral("(0x0043)"), Qt::MatchStartsWith | Qt::MatchRecursive).size(), 0);
}

TEST_F(IoLinkView, ScaledValuesAreShownAndEnteredInTheDevicesUnit)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    IOLINKDEVICEDESCRIPTION& d = view->master().ports[0];
    IOLINKVARIABLE v;
    v.name = QStringLiteral("Temperature");
    v.id = QStringLiteral("V_T");
    v.index = 0x50;
    v.byteLength = 2;
    IOLINKDATAITEM t;
    t.name = QStringLiteral("Value");
    t.typeName = QStringLiteral("INT16");
    t.bitLength = 16;
    t.value = QStringLiteral("123");
    t.accessRights = QStringLiteral("rw");
    v.items = {t};
    d.variables = {v};
    IOLINKMENU menu;
    IOLINKMENUREF ref;
    ref.variableId = QStringLiteral("V_T");
    ref.gradient = 0.1;
    ref.unitText = QStringLiteral("°C");
    menu.refs = {ref};
    d.roleMenus.observer = {menu};

    view->showPage(QStringLiteral("Port1::Parameter"));
    auto* page = static_cast<iolink::dlgIOLinkParameter*>(view->page(QStringLiteral("Port1::Parameter")));
    page->setViewMode(iolink::ViewMode::Observer);
    page->toggleScaledView();
    auto* tree = control<QTreeWidget>(page, "treeVariables");
    // In the German interface (the tests' default) with the comma, as it is typed.
    selectTreeItem(tree, QStringLiteral("(0x0050) Temperature"));
    auto* list = control<QTreeWidget>(page, "lstItems");
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("12,3000 °C"));
    QString shown;
    ASSERT_NO_FATAL_FAILURE(enterInList(page, list->topLevelItem(0), QStringLiteral("12,5"), &shown));
    EXPECT_EQ(shown, QStringLiteral("12,3000 °C"));
    EXPECT_EQ(d.variables[0].items[0].value, QStringLiteral("125"));
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("12,5000 °C"));
}

TEST_F(IoLinkView, WithoutAPositionNoRegisterIsTouched)
{
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device Name=\"QT6004-0000\"/>")));
    m_dev->clearCalls();
    xml::Node node = doc.documentElement();
    iolink::GxExtPP* view = open(node);
    ASSERT_NE(view, nullptr);
    control(view->page(QStringLiteral("General")), "cmdScan")->click();
    view->showPage(QStringLiteral("Port1::Settings"));
    EXPECT_TRUE(m_dev->calls().empty());
}

// The scan read the whole IODD folder, and then the IODD of the device it found, on the window's
// thread (one IODD of 10.9 MB held it 1.6 s, six of them up to 3.1 s); so did the catalogue and a
// choice in it. Both are read beside the window: it answers through a scan and through a choice in
// the catalogue over a folder of n and of 4n large IODDs, and each finds the device in them as before
// (the first file that describes it, a large one).
TEST_F(IoLinkView, AScanAndTheCatalogueOverALargeIoddFolderDoNotHoldTheWindow)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    // Each large IODD: 12,000 variables more, each a record of three items (36,000 data items).
    QString variables;
    for (int i = 0; i < 12000; ++i)
        variables += QStringLiteral("<Variable id=\"V_Large%1\" index=\"%2\" accessRights=\"rw\"><DatatypeRef "
                                    "datatypeId=\"DT_Status\"/><Name textId=\"TI_Status\"/></Variable>\n")
                         .arg(i)
                         .arg(0x100 + i);
    for (const int copies : {1, 4}) {
        SCOPED_TRACE(copies);
        for (int i = 0; i < copies; ++i)
            installEdited(QStringLiteral("sensor-v101.xml"), QStringLiteral("large%1.xml").arg(i),
                          {{QStringLiteral("<VariableCollection>"), QStringLiteral("<VariableCollection>") + variables}});
        ASSERT_GT(QFileInfo(folder + QStringLiteral("large0.xml")).size(), 1'400'000);

        m_messages.clear();
        {
            test::WindowLateness lateness;
            control(general, "cmdScan")->click();
            test::expectWindowAnswered(lateness, "through the scan");
        }
        const QString report = m_messages.texts().join(QLatin1Char('|'));
        EXPECT_TRUE(report.contains(QStringLiteral("Port1: Found Device Sim Devices Ltd. Sim Sensor S1 (large0.xml)")))
            << report.toStdString();
        EXPECT_FALSE(view->master().ports[0].variables.empty()) << "completed from its description file";

        // The catalogue, and the sensor chosen in it.
        QTimer choose;
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<iolink::dlgDeviceCatalog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            choose.stop();
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("treeCatalog"));
            const auto found = tree->findItems(QStringLiteral("Sim Sensor S1 (large0.xml)"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(found.isEmpty());
            tree->setCurrentItem(found.front());
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        choose.start(20);
        {
            test::WindowLateness lateness;
            control(general, "cmdCatalog_2")->click();
            test::expectWindowAnswered(lateness, "through the catalogue and the choice in it");
        }
        EXPECT_EQ(view->master().ports[1].fileName, QStringLiteral("large0.xml"));
        EXPECT_FALSE(view->master().ports[1].variables.empty()) << "completed from its description file";
    }
}

// A port's Parameter page put every variable of its IODD into its tree on the window's thread
// (24,400 variables held it 0.57 s, End in a tree of 64,000 0.46 s): the tree fills in steps beside
// which the window answers, and its last row is reached at once, at n variables as at 4n. Each step
// ends when its time is up, and no layout of the tree measures its rows again (under a sanitizer
// that held the window half a second): the column is as wide as the longest name, far down the
// tree, once the tree is filled.
TEST_F(IoLinkView, AParameterPageOfManyVariablesFillsWhileTheWindowAnswers)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    m_doc->show();
    QWidget* general = view->page(QStringLiteral("General"));
    QString previous;
    for (const int count : {6000, 24000}) {
        SCOPED_TRACE(count);
        QString variables;
        for (int i = 0; i < count; ++i)
            variables += QStringLiteral("<Variable id=\"V_Many%1\" index=\"%2\" accessRights=\"rw\"><Datatype "
                                        "xsi:type=\"UIntegerT\" bitLength=\"8\"/><Name textId=\"%3\"/></Variable>\n")
                             .arg(i)
                             .arg(0x100 + i % 0xFE00)
                             .arg(i == count - 1 ? QStringLiteral("TI_Longest") : QStringLiteral("TI_Status"));
        if (!previous.isEmpty())
            ASSERT_TRUE(QFile::remove(folder + previous));
        previous = QStringLiteral("many%1.xml").arg(count);
        installEdited(QStringLiteral("sensor-v101.xml"), previous,
                      {{QStringLiteral("<VariableCollection>"), QStringLiteral("<VariableCollection>") + variables},
                       {QStringLiteral("<PrimaryLanguage xml:lang=\"en\">"),
                        QStringLiteral("<PrimaryLanguage xml:lang=\"en\"><Text id=\"TI_Longest\" value=\"The status of the "
                                       "sensor with the longest name of all its variables\"/>")}});
        control(general, "cmdScan")->click();
        const size_t described = view->master().ports[0].variables.size();
        ASSERT_GE(described, size_t(count)) << "completed from its description file";

        test::WindowLateness lateness;
        view->showPage(QStringLiteral("Port1::Parameter"));
        auto* page = qobject_cast<iolink::dlgIOLinkParameter*>(view->page(QStringLiteral("Port1::Parameter")));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([page] { return !page->buildingTree(); }, 60000));
        auto* tree = control<QTreeWidget>(page, "treeVariables");
        ASSERT_EQ(size_t(tree->topLevelItemCount()), described) << "every variable, in the file's order";
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("longest name of all its variables"), Qt::MatchEndsWith);
        ASSERT_EQ(found.size(), 1);
        QTreeWidgetItem* longest = found.front();
        ASSERT_GT(tree->indexOfTopLevelItem(longest), 1000) << "far down the tree";
        EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(longest->text(0)) + tree->indentation())
            << "the longest name is not shown whole";
        QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        tree->scrollToBottom();
        tree->setCurrentItem(last);
        QApplication::processEvents();
        test::expectWindowAnswered(lateness, "while the tree filled and went to its end");
        EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualItemRect(last))) << "the last row in sight";
    }
}

// Reading that takes longer than a moment shows its progress over the page that asked for it, in
// the interface's language, its text whole; the window goes on answering meanwhile.
TEST_F(IoLinkView, ALongReadingShowsItsProgressOverThePage)
{
    QWidget page;
    page.resize(600, 400);
    page.show();
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        tvk::LanguageHelper().SetThreadLanguage(language, 1);
        iolink::DeviceCatalog catalog;
        catalog.messageOwner = &page;
        QString label;
        bool fits = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = page.findChild<QProgressDialog*>(QStringLiteral("dlgCatalogProgress"));
            if (!dialog || !dialog->isVisible())
                return;
            auto* text = dialog->findChild<QLabel*>();
            label = text ? text->text() : QString();
            fits = text && text->sizeHint().width() <= text->width();
            if (const QString shots = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !shots.isEmpty())
                dialog->grab().save(shots + QStringLiteral("/iolink-catalog-progress-%1.png").arg(language));
        });
        look.start(20);
        test::WindowLateness lateness;
        // A reading of more than a second: the folder's files, each taking its time.
        catalog.LoadCatalog([](int, int) { QThread::msleep(150); });
        test::expectWindowAnswered(lateness, "through the reading");
        look.stop();
        EXPECT_EQ(label, language == 7 ? QStringLiteral("Die Gerätebeschreibungen des IODD-Ordners werden gelesen ...")
                                       : QStringLiteral("Reading the device descriptions of the IODD folder ..."));
        EXPECT_TRUE(fits) << "the text is shown whole";
        EXPECT_EQ(page.findChild<QProgressDialog*>(QStringLiteral("dlgCatalogProgress")), nullptr) << "gone once read";
    }
    tvk::LanguageHelper().SetThreadLanguage(9, 1);
}

// The catalogue tells how far it got, file by file, on the thread that reads it.
TEST_F(IoLinkView, TheCatalogueTellsItsProgressFileByFile)
{
    QStringList steps;
    iolink::DeviceCatalog catalog;
    catalog.LoadCatalog([&](int done, int total) { steps << QStringLiteral("%1/%2").arg(done).arg(total); });
    // The test's folder holds two IODDs and the standard definitions; the shipped sensor is read as well.
    ASSERT_FALSE(steps.isEmpty());
    const int total = steps.back().section(u'/', 1).toInt();
    EXPECT_GE(total, 3);
    QStringList expected;
    for (int i = 1; i <= total; ++i)
        expected << QStringLiteral("%1/%2").arg(i).arg(total);
    EXPECT_EQ(steps, expected);
    EXPECT_GT(catalog.catalog.size(), 2u);
}

TEST_F(IoLinkView, CatalogueDialogChoosesADevice)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    // Step by step: a vendor node is refused, "none" empties the port, a product assigns it.
    QStringList seen;
    int step = 0;
    auto drive = [&] {
        auto* dialog = qobject_cast<iolink::dlgDeviceCatalog*>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("treeCatalog"));
        seen << tree->topLevelItem(0)->text(0) << tree->topLevelItem(1)->text(0);
        if (step == 0) {
            tree->setCurrentItem(tree->topLevelItem(1));   // a vendor
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            EXPECT_TRUE(dialog->isVisible());
            tree->setCurrentItem(tree->topLevelItem(0));   // none
        } else {
            selectTreeItem(tree, QStringLiteral("Sim Sensor S3"));
        }
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return true;
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (drive())
            timer.stop();
    });
    m_messages.clear();
    timer.start(20);
    control(general, "cmdCatalog_1")->click();
    EXPECT_TRUE(m_messages.texts().contains(QStringLiteral("No Item selected")));
    EXPECT_EQ(control<QLineEdit>(general, "txtPort_1")->text(), QStringLiteral("  "));
    EXPECT_EQ(view->master().ports[0].portSetting, 0) << "written and cleared by the apply";
    EXPECT_EQ(seen.mid(0, 2), (QStringList{"none", "Std-I/O"}));

    step = 1;
    timer.start(20);
    control(general, "cmdCatalog_1")->click();
    EXPECT_EQ(control<QLineEdit>(general, "txtPort_1")->text(), QStringLiteral("Sim Devices Ltd.  Sim Sensor S3"));
    EXPECT_FALSE(view->master().ports[0].variables.empty()) << "completed from its description file";
    EXPECT_EQ(terminal().pages[4][37 - 32], 0x17);
}

TEST_F(IoLinkView, ADeviceDescribedByHand)
{
    // The catalogue's "create Device": a length out of range is refused and the catalogue stays
    // open; then a valid entry becomes the port's device.
    // One timer per dialog: a timer does not fire again while its own handler runs the nested one.
    int round = 0;
    QTimer createTimer;
    QObject::connect(&createTimer, &QTimer::timeout, [&] {
        auto* create = qobject_cast<iolink::dlgCreateDevice*>(QApplication::activeModalWidget());
        if (!create)
            return;
        create->findChild<QLineEdit*>(QStringLiteral("txtPdIn"))->setText(round == 0 ? QStringLiteral("300") : QStringLiteral("16"));
        create->findChild<QLineEdit*>(QStringLiteral("txtVendorId"))->setText(QStringLiteral("0x599"));
        create->findChild<QLineEdit*>(QStringLiteral("txtMinCycleTime"))->setText(QStringLiteral("10"));
        create->findChild<QCheckBox*>(QStringLiteral("chkRevision11"))->setChecked(true);
        ++round;
        create->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* catalog = qobject_cast<iolink::dlgDeviceCatalog*>(QApplication::activeModalWidget());
        if (catalog && round < 2)
            catalog->findChild<QPushButton*>(QStringLiteral("cmdCreateDevice"))->click();
    });
    createTimer.start(20);
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    m_messages.clear();
    timer.start(20);
    control(view->page(QStringLiteral("General")), "cmdCatalog_4")->click();
    timer.stop();
    EXPECT_EQ(m_messages.texts().value(0), QStringLiteral("length of Procesdata In too large ( max 256Bit)"));
    const IOLINKDEVICEDESCRIPTION& d = view->master().ports[3];
    EXPECT_EQ(d.productName, QStringLiteral("IO-Link Device"));
    EXPECT_EQ(d.vendorId, 1433u);
    EXPECT_EQ(d.pdInLengthCode, 16);
    EXPECT_EQ(d.minCycleTimeCode, 0x49);
    EXPECT_EQ(d.portSetting, 0x49 | 0x700 | 0x600000) << "revision 1.1, applied";
    EXPECT_EQ(terminal().pages[7][37 - 32], 0x49);
}

// The create dialog's number fields: a length or cycle time that is no number, or a length beyond
// a whole number of 32 bits, is refused by name and range; the dialog stays open with the focus on
// the field. Lengths above 256 bits go on to the catalogue, which names its own limit.
TEST_F(IoLinkView, TheCreateDialogTakesItsNumbersAsTypedOrNotAtAll)
{
    const struct {
        const char* field;
        const char* text;
        const char* message;   // null: taken
    } cases[] = {
        {"txtPdIn", "16", nullptr},
        {"txtPdIn", "300", nullptr},
        {"txtPdIn", "abc", "Processdata length in: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtPdIn", "8.5",
         "Processdata length in: \"8.5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtPdIn", "-1", "Processdata length in: \"-1\" liegt nicht zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtPdIn", "4294967296", "Processdata length in: \"4294967296\" liegt nicht zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtPdIn", "", "Processdata length in: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtPdOut", "8 bit", "Processdata length out: \"8 bit\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 256. Es wurde nichts geschrieben."},
        {"txtMinCycleTime", "2,3", nullptr},
        {"txtMinCycleTime", "abc", "min Cycle Time: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0,4 und 400,4. Es wurde nichts geschrieben."},
        {"txtMinCycleTime", "nan", "min Cycle Time: \"nan\" ist keine Zahl; erwartet wird eine Zahl zwischen 0,4 und 400,4. Es wurde nichts geschrieben."},
        {"txtMinCycleTime", "", "min Cycle Time: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0,4 und 400,4. Es wurde nichts geschrieben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        iolink::dlgCreateDevice create;
        create.show();
        auto* field = create.findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        field->setText(QLatin1String(c.text));
        m_messages.clear();
        create.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        if (!c.message) {
            EXPECT_EQ(create.result(), QDialog::Accepted);
            EXPECT_TRUE(m_messages.texts().isEmpty());
            continue;
        }
        EXPECT_EQ(create.result(), QDialog::Rejected) << "the dialog stays open";
        EXPECT_TRUE(create.isVisible());
        EXPECT_EQ(m_messages.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(field->text(), QLatin1String(c.text)) << "the input stays";
    }
}

// The IO-Link pages as the host creates them by their ProgID, on a stand-in tree item; no box opens.
class IoLinkHost : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_IOLINK_LIBRARY), &error))
            << error.toStdString();
    }

    std::unique_ptr<QObject> create(const QString& progId)
    {
        return std::unique_ptr<QObject>(com::ComponentRegistry::instance().create(progId));
    }

    // The property pages of that ProgID created on item.
    void createPages(const QString& progId, StandInTreeItem& item, iolink::GxExtPP*& pages)
    {
        m_pages = create(progId);
        pages = dynamic_cast<iolink::GxExtPP*>(m_pages.get());
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->CreatePages(QVariant(), &item, 1, 2, 3, 4), S_OK);
    }

    forms::ScopedMsgBoxAnswer m_answers;
    std::unique_ptr<QObject> m_pages;
};

// In the host a port setting goes to the master's own port configuration object as well: a write
// of it that does not succeed is said, naming the object and why (no master answers here).
TEST_F(IoLinkHost, APortSettingTheMasterDidNotTakeIsSaid)
{
    StandInTreeItem item(slaveXml(QStringLiteral("<Xml><Port/><Port/><Port/><Port/></Xml>")));
    forms::MsgBoxRecorder recorder;
    iolink::GxExtPP* pages = nullptr;
    ASSERT_NO_FATAL_FAILURE(createPages(QStringLiteral("GxSmIOLinkExtension.GxExtPP.1"), item, pages));
    pages->master().ports[0].ioLinkRevision = 0x11;
    pages->master().ports[0].vendorId = 0x123;
    pages->showPage(QStringLiteral("Port1::Settings"));
    QWidget* settings = pages->page(QStringLiteral("Port1::Settings"));
    auto* check = settings->findChild<QCheckBox*>(QStringLiteral("chkCheckVendorId"));
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isEnabled());
    recorder.clear();
    check->click();
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join(u'|').toStdString();
    EXPECT_TRUE(recorder.texts().front().startsWith(QStringLiteral("Port1: the master's port setting 0x8000:05 was not "
                                                                   "written")))
        << recorder.texts().front().toStdString();
}

TEST_F(IoLinkHost, ExtensionObjectsAndPagesInTheHost)
{
    std::unique_ptr<QObject> ext(create(QStringLiteral("GxSmIOLinkExtension.extensionObj")));
    auto* extension = dynamic_cast<IGxSmExtension*>(ext.get());
    ASSERT_NE(extension, nullptr);
    QString progId;
    EXPECT_EQ(extension->GetPageProgId(1, 0, &progId), E_INVALIDARG);
    EXPECT_EQ(extension->GetPageProgId(0, 1, &progId), E_INVALIDARG);
    EXPECT_TRUE(progId.isEmpty());
    ASSERT_EQ(extension->GetPageProgId(0, 0, &progId), S_OK);
    EXPECT_EQ(progId, QStringLiteral("GxSmIOLinkExtension.GxExtPP.1"));
    int32_t answer = -1;
    extension->HasPages(0, &answer);
    EXPECT_EQ(answer, 1);
    extension->HasPages(3, &answer);
    EXPECT_EQ(answer, 0);

    StandInTreeItem item(slaveXml(QStringLiteral("<Xml><Port><DeviceName>Kept</DeviceName><VendorName>V</VendorName></Port>"
                                                 "<Port/><Port/><Port/></Xml>")));
    iolink::GxExtPP* pages = nullptr;
    ASSERT_NO_FATAL_FAILURE(createPages(progId, item, pages));
    QString title;
    pages->GetTitle(&title);
    EXPECT_EQ(title, QStringLiteral("IO-Link"));
    QWidget* general = pages->page(QStringLiteral("General"));
    EXPECT_EQ(general->findChild<QLineEdit*>(QStringLiteral("txtPort_1"))->text(), QStringLiteral("V  Kept"));
    EXPECT_FALSE(general->findChild<QCheckBox*>(QStringLiteral("chkOptimizedMode"))->isVisibleTo(pages));

    // The hidden key sequence saves the host's description.
    QTemporaryDir dir;
    static_cast<iolink::dlgIOLinkGen*>(general)->setExportFolder(dir.path());
    auto* field = general->findChild<QLineEdit*>(QStringLiteral("txtPort_2"));
    iolink::KeySequence::reset();
    QTest::keyClicks(field, QStringLiteral("QQRBWLEMPDA"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("GxSmIoLinkSettings.xml"))));
    EXPECT_TRUE(m_answers.texts().last().endsWith(QStringLiteral("successful created")));

    // An edited parameter value and "Set to Default" reach the host's copy.
    pages->master().ports[0].variables.clear();
    IOLINKVARIABLE v;
    v.name = QStringLiteral("Tag");
    v.id = QStringLiteral("V_Tag");
    v.index = 0x18;
    IOLINKDATAITEM it;
    it.name = QStringLiteral("Tag");
    it.typeName = QStringLiteral("String");
    it.bitLength = 64;
    it.value = QStringLiteral("one");
    it.defaultValue = QStringLiteral("default");
    it.accessRights = QStringLiteral("rw");
    v.items = {it};
    pages->master().ports[0].variables = {v};
    pages->master().ports[0].portSetting = iolink::port::portChanged;
    ASSERT_TRUE(pages->master().ApplyPortConfiguration());
    pages->showPage(QStringLiteral("Port1::Parameter"));
    auto* param = static_cast<iolink::dlgIOLinkParameter*>(pages->page(QStringLiteral("Port1::Parameter")));
    selectTreeItem(param->findChild<QTreeWidget*>(QStringLiteral("treeVariables")), QStringLiteral("(0x0018) Tag"));
    auto* list = param->findChild<QTreeWidget*>(QStringLiteral("lstItems"));
    ASSERT_NO_FATAL_FAILURE(enterInList(param, list->topLevelItem(0), QStringLiteral("two")));
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(item.text));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[1]/Parameter/Items/Value")).text(), QStringLiteral("two"));
    param->findChild<QPushButton*>(QStringLiteral("cmdSetToDefault"))->click();
    ASSERT_TRUE(doc.loadXML(item.text));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("TreeItem/Xml/Port[1]/Parameter/Items/Value")).text(), QStringLiteral("default"));
}

} // namespace tvk::test

namespace tvk::test {

TEST(IoLinkViewEntry, PositionFromTheDeviceNode)
{
    forms::ScopedMsgBoxAnswer answers;
    const struct {
        const char* pos;
        int16_t position;
    } cases[] = {{"3", 3}, {"0x3", 3}, {"65539", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        xml::Document doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device Pos=\"%1\"/>").arg(QLatin1String(c.pos))));
        iolink::GxExtPP view;
        xml::Node node = doc.documentElement();
        DevComPtr offline;
        QVariant userData;
        EXPECT_EQ(view.RefreshData(node, offline, userData).toInt(), 0);
        EXPECT_EQ(view.master().position, c.position);
        EXPECT_TRUE(view.master().registerMode);
        EXPECT_NE(view.page(QStringLiteral("Port4::Parameter")), nullptr);
    }
    // A node that is no element: refused, and no sheet is built.
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device>text</Device>")));
    xml::Node text = doc.documentElement().firstChild();
    iolink::GxExtPP view;
    DevComPtr offline;
    QVariant userData;
    EXPECT_EQ(view.RefreshData(text, offline, userData).toInt(), static_cast<int>(E_POINTER));
    EXPECT_EQ(view.page(QStringLiteral("General")), nullptr);
}

// The YBus frame holds its check boxes with room on both sides: "Use fix 14 Byte YBus" does not
// touch the frame's edge, whatever width its text takes in the font the desktop gives.
TEST(IoLinkViewEntry, TheYBusFrameHoldsItsCheckBoxesWithRoom)
{
    forms::ScopedMsgBoxAnswer answers;
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device Pos=\"3\"/>")));
    iolink::GxExtPP view;
    xml::Node node = doc.documentElement();
    DevComPtr offline;
    QVariant userData;
    view.RefreshData(node, offline, userData);
    QWidget* general = view.page(QStringLiteral("General"));
    ASSERT_NE(general, nullptr);
    auto* frame = general->findChild<QGroupBox*>(QStringLiteral("fraYBus"));
    ASSERT_NE(frame, nullptr);
    for (const char* name : {"chkOptimizedMode", "chkFix14ByteYBus"}) {
        SCOPED_TRACE(name);
        auto* box = general->findChild<QCheckBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr);
        const int left = box->x() - frame->x();
        // Where its text ends, and where its own rectangle ends.
        const int textEnd = box->x() + box->sizeHint().width();
        const int right = frame->geometry().right() - std::max(textEnd, box->geometry().right());
        EXPECT_GE(right, left / 2) << "text ends at " << textEnd << ", box at " << box->geometry().right()
                                   << ", frame at " << frame->geometry().right();
        EXPECT_LE(box->geometry().bottom(), frame->geometry().bottom() - 4);
    }
}

} // namespace tvk::test

namespace tvk::test {

// After a failed read the values from before are grey and said once; the next good read shows
// current values and the log says it.
TEST_F(IoLinkView, ValuesNotReadAreGreyAndAGoodReadIsLogged)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    iolink::dlgIOLinkParameter* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showRecordRead(view, page));
    auto* list = control<QTreeWidget>(page, "lstItems");
    auto* log = control<QPlainTextEdit>(page, "txtLog");
    const QBrush normal = valueRow(list)->foreground(5);

    // The device now holds other values; the read loses the answer of its length register.
    terminal().devices[2].parameters[0x4000] = QByteArray::fromHex("00002c");
    dev().addFailure({QStringLiteral("RegSyncReadReq"), -1, -1, 35, 1, false, ComErrTimeout1});
    control(page, "cmdRead")->click();
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("17")) << "the value from before";
    EXPECT_NE(valueRow(list)->foreground(5), normal) << "shown grey";
    EXPECT_FALSE(page->notRead().empty());
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("could not be read whole (R35, ComErrTimeout1)")))
        << log->toPlainText().toStdString();

    control(page, "cmdRead")->click();
    EXPECT_EQ(cell(list, QStringLiteral("Value"), 5), QStringLiteral("44"));
    EXPECT_TRUE(page->notRead().empty());
    EXPECT_EQ(valueRow(list)->foreground(5), normal);
    EXPECT_TRUE(log->toPlainText().trimmed().endsWith(QStringLiteral("Read from index 0x0040: done")))
        << log->toPlainText().toStdString();
}

} // namespace tvk::test

namespace tvk::test {

namespace {

using Pages = std::map<int, std::array<uint16_t, 16>>;

// The port configuration of the terminal: page 2 (the interface code) and the four port pages
// (the command pages change with every request).
Pages portPages(const sim::IoLinkMasterTerminal& t)
{
    Pages out;
    for (const int page : {2, 4, 5, 6, 7})
        out[page] = t.pages.count(page) ? t.pages.at(page) : std::array<uint16_t, 16>{};
    return out;
}

} // namespace

// The view opens while the terminal loses an answer of the port read: nothing of the ports is
// shown, the terminal-bus options neither on nor off. Every control of the General page then reads
// the ports first: while the terminal stays silent nothing is changed and nothing written, and the
// user is told; once it answers, what reaches it is byte for byte what a view that had read them
// writes for that control (port 1's cycle time and port 3's device setup stay as they were).
TEST_F(IoLinkView, TheGeneralPageWritesNothingThatWasNotRead)
{
    const char* const controls[] = {"chkOptimizedMode", "chkFix14ByteYBus", "cmdScan", "cmdCatalog_1",
                                    "cmdCatalog_2", "cmdCatalog_3", "cmdCatalog_4"};
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        // Opens the view (its port read losing an answer when asked) and clicks the control once
        // the terminal answers; the catalogue's dialog, when one opens, assigns "none".
        const auto run = [&](bool readLost, int* dialogsSilent) {
            Pages held;
            iolink::GxExtPP* view = reopen([&] {
                held = portPages(terminal());
                if (readLost) {
                    // The fifth request of the port read gets no answer.
                    sim::SimDeviceObj::Failure noAnswer{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
                    noAnswer.after = 4;
                    dev().addFailure(noAnswer);
                }
                m_messages.clear();
            });
            EXPECT_NE(view, nullptr);
            if (!view)
                return Pages{};
            QWidget* general = view->page(QStringLiteral("General"));
            auto* optimized = control<QCheckBox>(general, "chkOptimizedMode");
            auto* fix14 = control<QCheckBox>(general, "chkFix14ByteYBus");
            int dialogs = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<iolink::dlgDeviceCatalog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                ++dialogs;
                auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("treeCatalog"));
                tree->setCurrentItem(tree->topLevelItem(0));
                dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            timer.start(20);
            auto* target = control<QAbstractButton>(general, name);
            if (readLost) {
                EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("No Communication to QT6004")});
                for (int n = 1; n <= 4; ++n)
                    EXPECT_EQ(control<QLineEdit>(general, QStringLiteral("txtPort_%1").arg(n).toLatin1().constData())->text(),
                              QStringLiteral("  "));
                EXPECT_EQ(optimized->checkState(), Qt::PartiallyChecked) << "not read: neither on nor off";
                EXPECT_EQ(fix14->checkState(), Qt::PartiallyChecked) << "not read: neither on nor off";
                // The terminal stays silent: nothing is changed, nothing written.
                dev().addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
                m_messages.clear();
                target->click();
                EXPECT_EQ(portPages(terminal()), held);
                *dialogsSilent = dialogs;
                EXPECT_TRUE(m_messages.texts().contains(QStringLiteral(
                    "The port configuration could not be read from the QT6004: nothing was changed or written.")))
                    << m_messages.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(optimized->checkState(), Qt::PartiallyChecked);
                EXPECT_EQ(fix14->checkState(), Qt::PartiallyChecked);
                for (const auto& p : view->master().ports)
                    EXPECT_EQ(p.portSetting & iolink::port::portChanged, 0);
                dev().clearFailures();
            }
            m_messages.clear();
            target->click();
            timer.stop();
            EXPECT_EQ(dialogs, QString::fromLatin1(name).startsWith(QLatin1String("cmdCatalog")) ? 1 : 0);
            for (const QString& said : m_messages.texts())
                EXPECT_FALSE(said.contains(QLatin1String("QT6004")) || said.contains(QLatin1String("not written")))
                    << said.toStdString();
            return portPages(terminal());
        };
        int dialogsSilent = -1;
        const Pages reference = run(false, nullptr);
        const Pages written = run(true, &dialogsSilent);
        EXPECT_EQ(dialogsSilent, 0) << "no dialog while the ports are not read";
        EXPECT_EQ(written, reference);
        // Port 1's cycle time and port 3's device, where the control did not empty the port.
        if (std::string(name) != "cmdCatalog_1")
            EXPECT_EQ(written.at(4)[37 - 32], 23);
        if (std::string(name) != "cmdCatalog_3") {
            EXPECT_EQ(written.at(6)[37 - 32], 0x49);
            EXPECT_EQ(written.at(6)[41 - 32] & 0x0F, 3);
            EXPECT_NE(written.at(6)[38 - 32], 0);
        }
    }
}

// A terminal-bus setting the terminal does not take is said, the interface keeps its code and the
// box shows it, and no port is written after it.
TEST_F(IoLinkView, ATerminalBusSettingNotTakenIsSaid)
{
    const struct {
        const char* step;
        int reg;
        bool lost;
        const char* said;
    } cases[] = {
        {"page select refused", 4, false,
         "YBus Interface not set to code 1: the QT6004 did not take the page select R4 = 2 (ComErrRegResponse). It counts "
         "as code 3 until it is written."},
        {"interface code refused", 32, false,
         "YBus Interface not set to code 1: the QT6004 did not take R32 of page 2 (ComErrRegResponse). It counts as code 3 "
         "until it is written."},
        {"interface code without answer", 32, true,
         "YBus Interface perhaps set to code 1: R32 of page 2: no usable answer (ComErrTimeout1); the station may have taken "
         "the write. The terminal may hold the new code or code 3: the code is read again before the next change."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        iolink::GxExtPP* view = reopen([&] { terminal().pages[2][0] = 3; });
        ASSERT_NE(view, nullptr);
        QWidget* general = view->page(QStringLiteral("General"));
        auto* fix14 = control<QCheckBox>(general, "chkFix14ByteYBus");
        ASSERT_TRUE(fix14->isChecked());
        const Pages held = portPages(terminal());
        sim::SimDeviceObj::Failure failure{QStringLiteral("RegSyncWriteReq"), -1, -1, c.reg, 1, false,
                                           c.lost ? ComErrTimeout1 : ComErrRegResponse};
        failure.answerLost = c.lost;
        dev().addFailure(failure);
        m_messages.clear();
        m_dev->clearCalls();
        fix14->click();
        EXPECT_EQ(m_messages.texts(), QStringList{QString::fromLatin1(c.said)});
        // Refused: the old code, which the view counts with; maybe taken: neither on nor off.
        EXPECT_EQ(fix14->checkState(), c.lost ? Qt::PartiallyChecked : Qt::Checked);
        EXPECT_EQ(view->master().terminalBusModeKnown(), !c.lost);
        EXPECT_EQ(view->master().terminalBusMode, 3);
        // Nothing after it: no port page selected, no port register written.
        for (const auto& call : m_dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            EXPECT_TRUE(call.first == 4 ? call.data.empty() || call.data[0] == 2 : call.first == 32) << call.first;
        Pages expected = held;
        if (c.lost)
            expected[2][0] = 1;   // taken, though not answered
        EXPECT_EQ(portPages(terminal()), expected);
    }
}

} // namespace tvk::test

namespace tvk::test {

// The terminal-bus code after a write of it that lost its answer (the terminal took it): the next
// decision reads the code again. "optimized Mode" ticked (code 2 taken) and unticked again sizes
// the interface back to code 4; "Use fix 14 Byte YBus" ticked (code 3 taken) is never changed by
// the next port change. The box of the code shows neither on nor off until it is read again.
TEST_F(IoLinkView, TheBusCodeAfterAWriteWithoutAnswerIsReadAgain)
{
    const struct {
        const char* what;
        const char* first;    // the box ticked while page 2's R32 loses its answer
        int r32Before;        // R32 writes of that click before page 2's (one for each port written)
        uint16_t taken;       // the code the terminal took
        uint16_t after;       // the code after "optimized Mode" is clicked next
        bool changedSaid;
    } cases[] = {
        {"optimized Mode on, then off", "chkOptimizedMode", 4, 2, 4, true},
        {"fix 14 bytes, then a port change", "chkFix14ByteYBus", 0, 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iolink::GxExtPP* view = reopen();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(terminal().pages[2][0], 4);
        QWidget* general = view->page(QStringLiteral("General"));
        auto* optimized = control<QCheckBox>(general, "chkOptimizedMode");
        auto* fix14 = control<QCheckBox>(general, "chkFix14ByteYBus");
        sim::SimDeviceObj::Failure lost{QStringLiteral("RegSyncWriteReq"), -1, -1, 32, 1, false, ComErrTimeout1};
        lost.after = c.r32Before;
        lost.answerLost = true;
        dev().addFailure(lost);
        m_messages.clear();
        control<QCheckBox>(general, c.first)->click();
        dev().clearFailures();
        ASSERT_EQ(terminal().pages[2][0], c.taken) << "taken, though not answered";
        ASSERT_EQ(m_messages.texts().size(), 1);
        EXPECT_TRUE(m_messages.texts()[0].contains(QStringLiteral("the code is read again before the next change.")))
            << m_messages.texts()[0].toStdString();
        // The ports that optimized Mode wrote are said to be written.
        EXPECT_EQ(m_messages.texts()[0].endsWith(QStringLiteral(" Port1, Port2, Port3, Port4 written whole.")), c.r32Before == 4)
            << m_messages.texts()[0].toStdString();
        EXPECT_EQ(fix14->checkState(), Qt::PartiallyChecked) << "the code is not known";

        m_messages.clear();
        if (optimized->checkState() == Qt::Checked)
            optimized->click();   // off again
        else
            optimized->click();   // a port change
        EXPECT_EQ(terminal().pages[2][0], c.after);
        EXPECT_EQ(m_messages.texts().contains(QStringLiteral("YBus Interface changed")), c.changedSaid)
            << m_messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(fix14->checkState(), c.after == 3 ? Qt::Checked : Qt::Unchecked) << "read again: known";
        EXPECT_EQ(view->master().terminalBusMode, static_cast<int16_t>(c.after));
    }
}

// "optimized Mode" ticked (or unticked) and the port write stops half way: the box shows what the
// ports hold at once (neither on nor off), not what was asked. When only the answer of port 1's last
// register (R41) was lost, closing says that the terminal may hold port 1's changes, and that the
// other ports' were not written.
TEST_F(IoLinkView, AStoppedPortWriteShowsWhatThePortsHoldAndClosingSaysHowFarItGot)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "ticked" : "unticked");
        iolink::GxExtPP* view = reopen([&] {
            if (!on)
                for (int page = 4; page <= 7; ++page)
                    terminal().pages[page][41 - 32] |= 0x10;
        });
        ASSERT_NE(view, nullptr);
        QWidget* general = view->page(QStringLiteral("General"));
        auto* optimized = control<QCheckBox>(general, "chkOptimizedMode");
        ASSERT_EQ(optimized->checkState(), on ? Qt::Unchecked : Qt::Checked);
        // Port 2's R34 (the eleventh write) gets no answer: port 1 written whole, port 2 stopped.
        sim::SimDeviceObj::Failure lost{QStringLiteral("RegSyncWriteReq"), -1, -1, -1, 1, false, ComErrTimeout1};
        lost.after = 10;
        lost.answerLost = true;
        dev().addFailure(lost);
        m_messages.clear();
        optimized->click();
        dev().clearFailures();
        ASSERT_EQ(m_messages.texts().size(), 1);
        EXPECT_EQ(optimized->checkState(), Qt::PartiallyChecked) << "shown as asked, not as held";
    }

    iolink::GxExtPP* view = reopen();
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    // Port 1's R41 (its seventh write) is taken without an answer.
    sim::SimDeviceObj::Failure lost{QStringLiteral("RegSyncWriteReq"), -1, -1, 41, 1, false, ComErrTimeout1};
    lost.answerLost = true;
    dev().addFailure(lost);
    control<QCheckBox>(general, "chkOptimizedMode")->click();
    dev().clearFailures();
    ASSERT_EQ(terminal().pages[4][41 - 32] & 0x10, 0x10) << "port 1 took it";
    EXPECT_EQ(iolink::droppedChangesText(view->master(), 9),
              QStringLiteral("IO-Link master Pos 2: the changes of Port2, Port3, Port4 were not yet written to the QT6004; "
                             "closing dropped them, the QT6004 keeps what it holds.\n"
                             "IO-Link master Pos 2: every register of Port1 was written, only the answer to the last is "
                             "missing: the QT6004 may hold the changes."));
}

// A port write that stops half way leaves the changes of the ports it did not write "to be
// written"; closing the view writes nothing and says which ports' changes were dropped. Opened
// again, the page shows what the ports hold: port 1 optimised, the others not, so "optimized Mode"
// is neither on nor off. A view closed with nothing left says nothing.
TEST_F(IoLinkView, AClosedViewSaysWhichPortChangesWereNotWritten)
{
    iolink::GxExtPP* view = reopen();
    ASSERT_NE(view, nullptr);
    QWidget* general = view->page(QStringLiteral("General"));
    // Port 2's page select (the second of the write) is refused.
    sim::SimDeviceObj::Failure refused{QStringLiteral("RegSyncWriteReq"), -1, -1, 4, 1, false, ComErrRegResponse};
    refused.after = 1;
    dev().addFailure(refused);
    m_messages.clear();
    control<QCheckBox>(general, "chkOptimizedMode")->click();
    dev().clearFailures();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].startsWith(QStringLiteral("Port2 not written"))) << m_messages.texts()[0].toStdString();
    EXPECT_EQ(terminal().pages[4][41 - 32] & 0x10, 0x10) << "port 1 written";
    EXPECT_EQ(terminal().pages[5][41 - 32] & 0x10, 0) << "port 2 not";

    const QString german = iolink::droppedChangesText(view->master(), 7);
    EXPECT_EQ(german, QStringLiteral("IO-Link-Master Pos 2: die Änderungen von Port2, Port3, Port4 waren noch nicht ins QT6004 "
                                     "geschrieben; sie wurden beim Schließen verworfen, das QT6004 behält, was es hält."));
    EXPECT_EQ(iolink::droppedChangesText(view->master(), 9),
              QStringLiteral("IO-Link master Pos 2: the changes of Port2, Port3, Port4 were not yet written to the QT6004; "
                             "closing dropped them, the QT6004 keeps what it holds."));
    const Pages held = portPages(terminal());
    {
        ScopedReportCapture report;
        m_doc.reset();
        EXPECT_EQ(report.lines(), QStringList{german});
    }
    EXPECT_EQ(portPages(terminal()), held) << "the close wrote nothing";

    view = open(m_node);   // the same terminal
    ASSERT_NE(view, nullptr);
    general = view->page(QStringLiteral("General"));
    EXPECT_EQ(control<QCheckBox>(general, "chkOptimizedMode")->checkState(), Qt::PartiallyChecked)
        << "port 1 optimised, ports 2 to 4 not";
    ScopedReportCapture report;
    m_doc.reset();
    EXPECT_TRUE(report.lines().isEmpty()) << report.lines().join(QLatin1Char('|')).toStdString();
}

// The parameter log shows its newest line, also after the user scrolled back in it.
TEST_F(IoLinkView, TheParameterLogShowsItsNewestLine)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    view->showPage(QStringLiteral("Port3::Parameter"));
    auto* page = static_cast<iolink::dlgIOLinkParameter*>(view->page(QStringLiteral("Port3::Parameter")));
    m_doc->show();
    QApplication::processEvents();
    auto* log = control<QPlainTextEdit>(page, "txtLog");
    for (int i = 0; i < 30; ++i)
        page->LogLine(QStringLiteral("line %1").arg(i));
    QApplication::processEvents();
    QScrollBar* bar = log->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "more lines than the log shows";
    bar->setValue(0);   // the user reads the first lines
    page->LogLine(QStringLiteral("the newest"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QTextBlock last = log->document()->lastBlock();
    EXPECT_TRUE(last.text().endsWith(QStringLiteral("the newest")));
    const QPoint bottom(4, log->viewport()->height() - 4);
    EXPECT_EQ(log->cursorForPosition(bottom).block().blockNumber(), last.blockNumber()) << "the newest line is in sight";
    m_doc->hide();
}

// A refusal box is titled in the interface's language, as its text is: "Fehler" over the German
// refusals of a value in the parameter list, of the settings page's cycle time and of the create
// dialog's fields ("Error" stood over them), "Error" in English.
TEST_F(IoLinkView, ARefusalIsTitledInTheInterfacesLanguage)
{
    iolink::GxExtPP* view = open(m_node);
    ASSERT_NE(view, nullptr);
    int32_t primary = 0;
    int32_t sub = 0;
    LanguageHelper().GetThreadLanguage(primary, sub);
    for (const auto& [language, title] : {std::pair{7, "Fehler"}, std::pair{9, "Error"}}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        iolink::dlgIOLinkParameter* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(showRecordRead(view, page));
        const auto told = [&, title = title](const char* what) {
            ASSERT_FALSE(m_messages.messages().isEmpty()) << what;
            EXPECT_EQ(m_messages.messages().back().title, QLatin1String(title)) << what << ": " << m_messages.messages().back().text.toStdString();
        };
        m_messages.clear();
        ASSERT_NO_FATAL_FAILURE(enterInList(page, valueRow(control<QTreeWidget>(page, "lstItems")), QStringLiteral("abc")));
        told("the parameter list");

        view->showPage(QStringLiteral("Port1::Settings"));
        QWidget* settings = view->page(QStringLiteral("Port1::Settings"));
        m_messages.clear();
        control<QLineEdit>(settings, "txtCycleTime")->setText(QStringLiteral("abc"));
        control(settings, "cmdSetCycleTime")->click();
        told("the cycle time");

        iolink::dlgCreateDevice create;
        create.show();
        m_messages.clear();
        create.findChild<QLineEdit*>(QStringLiteral("txtPdOut"))->setText(QStringLiteral("8 bit"));
        create.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        told("the create dialog");
    }
    LanguageHelper().SetThreadLanguage(primary, sub);
}

// The catalogue's dialogs said "Abbrechen" on an English interface as well: their Cancel is the
// form's "Abbrechen" in German and "Cancel" in English.
TEST_F(IoLinkView, TheCatalogueDialogsCancelInTheInterfacesLanguage)
{
    int32_t primary = 0;
    int32_t sub = 0;
    LanguageHelper().GetThreadLanguage(primary, sub);
    for (const auto& [language, caption] : {std::pair{7, "Abbrechen"}, std::pair{9, "Cancel"}}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        iolink::dlgDeviceCatalog catalog;
        iolink::dlgCreateDevice create;
        for (QDialog* dialog : {static_cast<QDialog*>(&catalog), static_cast<QDialog*>(&create)}) {
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            ASSERT_NE(cancel, nullptr) << dialog->objectName().toStdString();
            EXPECT_EQ(cancel->text(), QLatin1String(caption)) << dialog->objectName().toStdString();
        }
    }
    LanguageHelper().SetThreadLanguage(primary, sub);
}

} // namespace tvk::test
