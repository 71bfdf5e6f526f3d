// The LON terminal view against the simulated station: opened from the scanned station's tree
// entry, it writes a project into a slot and reads it back; the refusals that guard the terminal.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "support/EachAnswerLost.h"
#include "ext/lon/model/ProjectFile.h"
#include "ext/lon/view/AboutBox.h"
#include "ext/lon/view/QT6251.h"
#include "app/station/frmDocument.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/version/ComponentVersion.h"
#include "sim/lib/LonTerminal.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/BoxPicture.h"
#include "support/FullDisk.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "support/ModalWindow.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "viewkit/Params.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

namespace {

class LonView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_LON_LIBRARY), &error))
            << error.toStdString();
    }

    void SetUp() override
    {
        RegAccess().CreateRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common"),
                                    QStringLiteral("InstallPath"), QStringLiteral(TVK_SHARE_DIR));
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/lon.xml"));
        StationScan scan{QStringLiteral(TVK_SHARE_DIR)};
        m_station = scan.scan(m_dev.get());
        ASSERT_TRUE(m_station);
        m_node = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='2']"));
        ASSERT_TRUE(m_node);
    }

    lon::QT6251* open(xml::Node node)
    {
        const xml::Node entry = m_node.selectSingleNode(QStringLiteral(".//View[@ProgID='HvTermLon.QT6251']"));
        EXPECT_TRUE(entry) << "the terminal's tree entry names the LON view";
        m_doc = std::make_unique<app::frmDocument>();
        m_doc->setAttribute(Qt::WA_DeleteOnClose, false);
        DevComPtr dev = m_dev;
        m_doc->fKonstructor(node, dev, QStringLiteral("HvTermLon.QT6251"), Params().fullText());
        auto* view = qobject_cast<lon::QT6251*>(m_doc->oControl());
        EXPECT_NE(view, nullptr);
        if (view)
            view->setFileChooser([this](bool, const QString&) { return m_nextFile; });
        return view;
    }

    template <class T = QAbstractButton>
    T* control(QWidget* view, const char* name)
    {
        T* c = view->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void click(QWidget* view, const char* name) { control(view, name)->click(); }

    void waitIdle(lon::QT6251* view)
    {
        QElapsedTimer t;
        t.start();
        while (view->transferBusy() && t.elapsed() < 20000)
            QApplication::processEvents();
        ASSERT_FALSE(view->transferBusy());
    }

    bool logHas(lon::QT6251* view, const QString& text) const
    {
        for (const QString& line : view->logLines())
            if (line.contains(text))
                return true;
        return false;
    }

    sim::LonTerminal& terminal() { return *sim::findLonTerminal(m_dev->station()); }

    ScopedRegistry m_registry;
    forms::MsgBoxRecorder m_messages;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    xml::Node m_station;
    xml::Node m_node;
    std::unique_ptr<app::frmDocument> m_doc;
    QString m_nextFile;
};

} // namespace

namespace {
// Types a text key by key, also characters that have no key of their own ("€").
void typeKeys(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}
} // namespace

// A name reaches the project as typed or not at all: the editor keeps every character typed, and
// a name longer than its 16 characters, or with a character beyond Latin-1, is refused when the
// editor is closed (the editor stays open as typed, the project keeps its name, and the action
// that closed it, a save here, does nothing); no character is dropped and no name is cut.
TEST_F(LonView, ANameIsTakenAsTypedOrRefusedWhole)
{
    const struct {
        const char* editor;   // "edNvName" or "edProjectName"
        const char* typed;
        const char* message;  // nullptr: taken
    } cases[] = {
        {"edNvName", "nvoLamp\u00E9", nullptr},
        {"edNvName", "nvo\u20ACLamp",
         "Nv Name: \"nvo\u20ACLamp\" holds \"\u20AC\", which the device cannot store (one-byte characters, Latin-1, "
         "only). Nothing was written."},
        {"edNvName", "nvoLampInTheHallway",
         "Nv Name: \"nvoLampInTheHallway\" has 19 characters; the device holds at most 16. Nothing was written."},
        {"edProjectName", "Project-1", nullptr},
        {"edProjectName", "Project-with-a-long-name",
         "PROJECTNAME: \"Project-with-a-long-name\" has 24 characters; the device holds at most 16. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        lon::QT6251* view = open(m_node);
        ASSERT_NE(view, nullptr);
        click(view, "cmdAdd");
        const bool nv = QLatin1String(c.editor) == QLatin1String("edNvName");
        if (!nv)
            QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);   // closes the NV editors
        QLineEdit* editor = control<QLineEdit>(view, c.editor);
        editor->clear();
        typeKeys(editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed)) << "nothing typed is dropped or cut";
        const QString nvBefore = lon::NameToText(view->project().records[0].name);
        const QString projectBefore = view->project().nameText();
        m_nextFile.clear();
        m_messages.clear();
        click(view, "cmdSave");
        if (!c.message) {
            EXPECT_TRUE(m_messages.texts().isEmpty());
            EXPECT_EQ(nv ? lon::NameToText(view->project().records[0].name) : view->project().nameText(),
                      QString::fromUtf8(c.typed));
            continue;
        }
        ASSERT_EQ(m_messages.texts().size(), 1);
        EXPECT_EQ(m_messages.texts().front(), QString::fromUtf8(c.message));
        EXPECT_TRUE(logHas(view, QString::fromUtf8(c.message)));
        EXPECT_EQ(lon::NameToText(view->project().records[0].name), nvBefore);
        EXPECT_EQ(view->project().nameText(), projectBefore);
        ASSERT_EQ(view->findChild<QLineEdit*>(QLatin1String(c.editor)), editor) << "the editor stays open";
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(logHas(view, lon::errorText(lon::kErrNotSaved))) << "the save did not go on";
    }
}

TEST_F(LonView, WritesAProjectIntoASlotAndReadsItBack)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->snvtList().count(), 210);
    EXPECT_EQ(control<QLabel>(view, "lblFirmware")->text(), QStringLiteral("B200"));
    EXPECT_TRUE(control<QLabel>(view, "lblNeuronId")->isVisibleTo(view));
    EXPECT_TRUE(view->slotTable().holdsProject(0));

    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
    click(view, "cmdAdd");
    EXPECT_EQ(control<QLineEdit>(view, "edNvName")->text(), QStringLiteral("nvoName0"));
    EXPECT_EQ(control<QComboBox>(view, "cboNvType")->currentText(), QStringLiteral("SNVT_switch (95)"));
    control<QLineEdit>(view, "edNvName")->setText(QStringLiteral("nvoLamp"));
    for (int i = 0; i < 3; ++i)
        click(view, "cmdNextSlot");
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 3: no Project available"));

    click(view, "cmdWrite");
    EXPECT_TRUE(view->transferBusy());
    // FACTORY SETTINGS would empty the slot under the running transfer.
    m_dev->clearCalls();
    click(view, "cmdFactorySettings");
    EXPECT_TRUE(logHas(view, QStringLiteral("sorry, please wait until the running task is finished!")));
    waitIdle(view);
    for (const auto& command : terminal().commands)
        EXPECT_NE(command.first, 0x0401);
    EXPECT_TRUE(terminal().lastDownloadTaken);
    EXPECT_EQ(terminal().slotImages[3].mid(23, 3), QByteArray("AB\0", 3));
    EXPECT_EQ(terminal().slotImages[3].mid(1280, 8), QByteArray("nvoLamp\0", 8));
    EXPECT_TRUE(logHas(view, QStringLiteral("CHKSUM = 0x")));
    EXPECT_TRUE(view->slotTable().holdsProject(3));
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 3: 8F F9 C2 46 00 02 04 00"));
    for (const auto& c : m_dev->calls())
        EXPECT_EQ(c.position, 2);

    click(view, "cmdNew");
    EXPECT_EQ(view->project().count, 0);
    click(view, "cmdRead");
    waitIdle(view);
    EXPECT_EQ(view->project().nameText(), QStringLiteral("AB"));
    ASSERT_EQ(view->project().count, 1);
    auto* list = control<QTreeWidget>(view, "lvNv");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("nvoLamp"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("SNVT_switch (95)"));
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("out"));
    uint16_t r31 = 1;
    m_dev->station().peek(2, 0, 31, r31);
    EXPECT_EQ(r31, 0);
}

// WRITE and READ take the name still being typed in its editor first: WRITE downloads the name as
// typed, and READ leaves no editor standing over the project it read.
TEST_F(LonView, WriteAndReadTakeTheNameStillBeingTyped)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    view->window()->show();
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    QTest::keyClicks(control<QLineEdit>(view, "edProjectName"), QStringLiteral("AB"));
    click(view, "cmdAdd");
    for (int i = 0; i < 3; ++i)
        click(view, "cmdNextSlot");

    // The name editor the click opens (one closed before may still wait to be deleted).
    const auto nameEditor = [view] {
        for (QLineEdit* e : view->findChildren<QLineEdit*>(QStringLiteral("edProjectName")))
            if (e->isVisible())
                return e;
        return static_cast<QLineEdit*>(nullptr);
    };
    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    auto* editor = nameEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("CD"));
    QTest::mouseClick(control<QPushButton>(view, "cmdWrite"), Qt::LeftButton);
    waitIdle(view);
    EXPECT_EQ(terminal().slotImages[3].mid(23, 3), QByteArray("CD\0", 3));

    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    editor = nameEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("XY"));
    QTest::mouseClick(control<QPushButton>(view, "cmdRead"), Qt::LeftButton);
    waitIdle(view);
    EXPECT_EQ(nameEditor(), nullptr) << "an editor stands over the project read";
    EXPECT_EQ(view->project().nameText(), QStringLiteral("CD"));
    EXPECT_EQ(control<QLabel>(view, "lblProjectName")->text(), QStringLiteral("CD"));
}

// Closing the view in the middle of a transfer ends the transfer; the code word it put into R31
// does not stay behind.
TEST_F(LonView, ClosingTheViewDuringATransferClearsTheCodeWord)
{
    for (const char* button : {"cmdWrite", "cmdRead"}) {
        SCOPED_TRACE(button);
        lon::QT6251* view = open(m_node);
        ASSERT_NE(view, nullptr);
        if (QLatin1String(button) == QLatin1String("cmdWrite")) {
            QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
            control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
            click(view, "cmdAdd");
            click(view, "cmdNextSlot");   // slot 1; slot 0 holds a project to read
        }
        click(view, button);
        auto* timer = view->findChild<QTimer*>(QStringLiteral("tmrTransfer"));
        ASSERT_NE(timer, nullptr);
        for (int i = 0; i < 10; ++i)
            QMetaObject::invokeMethod(timer, "timeout");
        ASSERT_TRUE(view->transferBusy());
        uint16_t r31 = 0;
        m_dev->station().peek(2, 0, 31, r31);
        ASSERT_NE(r31, 0) << "the transfer runs with the code word";
        m_doc.reset();
        m_dev->station().peek(2, 0, 31, r31);
        EXPECT_EQ(r31, 0);
        EXPECT_FALSE(terminal().lastDownloadTaken);
    }
}

// A WRITE whose clearing of the code word is refused or loses its answer is no clean success: the
// log ends with the warning (a clearing refused leaves the code word set; one whose answer was lost
// may have taken, so whether it was cleared is not known); the code word is cleared again when the
// view closes, and a clearing that fails then too is told in the program's report the same way.
TEST_F(LonView, AWriteWhoseCodeWordWasNotClearedEndsSayingSo)
{
    const QString lostText = QStringLiteral("whether the code word was cleared is not known (no usable answer");
    const QString refusedText = QStringLiteral("the code word was not cleared (ComErrRegResponse)");
    const struct {
        const char* what;
        bool lost;        // the clearing went through, its answer lost
        int failures;     // clearings failing: at the end of the transfer, and at the view's end
        bool reported;
    } cases[] = {
        {"answer lost", true, 1, false},
        {"answer lost at the view's end too", true, 2, true},
        {"refused once", false, 1, false},
        {"refused at the view's end too", false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        lon::QT6251* view = open(m_node);
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
        control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
        click(view, "cmdAdd");
        click(view, "cmdNextSlot");
        // The first write of R31 opens the registers; the next clears them.
        sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), 2, 0, 31, c.failures, false,
                                     c.lost ? ComErrTimeout1 : ComErrRegResponse, 1};
        f.answerLost = c.lost;
        m_dev->addFailure(f);
        const QString told = c.lost ? lostText : refusedText;
        click(view, "cmdWrite");
        waitIdle(view);
        EXPECT_TRUE(terminal().lastDownloadTaken);
        ASSERT_FALSE(view->logLines().isEmpty());
        EXPECT_TRUE(view->logLines().last().contains(QStringLiteral("attention, ") + told))
            << view->logLines().join(QLatin1Char('\n')).toStdString();
        ScopedReportCapture report;
        m_doc.reset();
        uint16_t r31 = 1;
        m_dev->station().peek(2, 0, 31, r31);
        // A clearing whose answer was lost went through all the same.
        EXPECT_EQ(r31 == 0, c.lost || !c.reported);
        EXPECT_EQ(report.lines().size(), c.reported ? 1 : 0) << report.lines().join(QLatin1Char('\n')).toStdString();
        if (c.reported)
            EXPECT_TRUE(report.lines()[0].contains(QStringLiteral("Pos 2: ") + told)) << report.lines()[0].toStdString();
    }
}

// One answer lost at a step of WRITE (the code word, the page select, the start, a pair, the end of the
// download, the code word cleared): the step is told as it is, in the view's line and a box, never as a
// connection that failed with the advice to reboot.
TEST_F(LonView, AnAnswerLostDuringAWriteIsToldAsItIsNotAsAFailedConnection)
{
    const auto prepare = [this]() -> lon::QT6251* {
        lon::QT6251* view = open(m_node);
        if (!view)
            return nullptr;
        QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
        control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
        click(view, "cmdAdd");
        click(view, "cmdNextSlot");
        return view;
    };
    lon::QT6251* view = prepare();
    ASSERT_NE(view, nullptr);
    m_dev->clearCalls();
    click(view, "cmdWrite");
    waitIdle(view);
    std::vector<size_t> writes;   // the writes of the download, in order
    size_t end = 0;               // the end of the download (R48) and the code word cleared (R31)
    size_t closed = 0;
    for (size_t i = 0; i < m_dev->calls().size(); ++i) {
        const auto& c = m_dev->calls()[i];
        if (c.method != QLatin1String("RegSyncWriteReq"))
            continue;
        writes.push_back(i);
        if (c.first == 48)
            end = i;
        if (c.first == 31)
            closed = i;
    }
    ASSERT_GT(writes.size(), 6u);
    ASSERT_GT(closed, end);
    const size_t steps[] = {writes[0], writes[1], writes[2], writes[writes.size() / 2], end, closed};
    for (size_t n : steps) {
        SCOPED_TRACE(n);
        SetUp();
        view = prepare();
        ASSERT_NE(view, nullptr);
        sim::SimDeviceObj::Failure f;
        f.after = static_cast<int>(n);
        f.answerLost = true;
        m_dev->clearCalls();
        m_dev->addFailure(f);
        forms::ScopedMsgBoxAnswer boxes;
        click(view, "cmdWrite");
        waitIdle(view);
        m_dev->clearFailures();
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(boxes.texts()[0].contains(QStringLiteral("Connection to fieldbus device failed")))
            << boxes.texts()[0].toStdString();
        EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("no usable answer"))) << boxes.texts()[0].toStdString();
        EXPECT_TRUE(logHas(view, boxes.texts()[0].section(QLatin1Char(':'), 0, 0)))
            << view->logLines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LonView, RefusedSlotsAndTheReadOnlySlot)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    click(view, "cmdWrite");
    EXPECT_TRUE(logHas(view, lon::errorText(lon::kErrProjectEmpty)));

    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("P"));
    click(view, "cmdAdd");
    click(view, "cmdWrite");   // slot 0
    waitIdle(view);
    EXPECT_TRUE(logHas(view, QStringLiteral("sorry,memoryslot 0 is read-only...")));
    EXPECT_TRUE(control<QWidget>(view, "cmdRead")->isVisibleTo(view));
    EXPECT_TRUE(control<QWidget>(view, "cmdWrite")->isVisibleTo(view));

    click(view, "cmdNextSlot");
    click(view, "cmdRead");   // slot 1 is empty
    waitIdle(view);
    EXPECT_TRUE(logHas(view, QStringLiteral("sorry, please select slot with a valid project!")));
    EXPECT_EQ(view->project().nameText(), QStringLiteral("P"));
}

TEST_F(LonView, TheToolButtonsShowPicturesAndAboutShowsTheLibrarysFileVersion)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    for (const char* name : {"cmdNew", "cmdOpen", "cmdSave", "cmdAdd", "cmdDelete", "cmdEdit", "cmdXif", "cmdHelp", "cmdAbout"}) {
        SCOPED_TRACE(name);
        QAbstractButton* b = control(view, name);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }

    const std::optional<version::ComponentVersion> record =
        version::readFileVersion(QStringLiteral(TVK_LON_LIBRARY), QStringLiteral("HvTermLon"));
    ASSERT_TRUE(record) << "the view library carries its version record";
    QStringList shown;
    const QString pictures = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (!pictures.isEmpty())
        m_doc->grab().save(pictures + QStringLiteral("/lon-view.png"));
    auto old = lon::AboutBox::setHook([&shown, &pictures](lon::AboutBox& box) {
        if (!pictures.isEmpty())
            box.grab().save(pictures + QStringLiteral("/lon-about.png"));
        shown << box.windowTitle() << box.versionLabel()->text();
        box.okButton()->click();
    });
    click(view, "cmdAbout");
    lon::AboutBox::setHook(old);
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("v") + record->fileVersion()}));
}

// The view's own file dialog is titled by what it opens, in the interface's language.
TEST_F(LonView, TheFileDialogIsNamedByWhatItOpens)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    view->setFileChooser({});
    const int32_t before = LanguageHelper::current();
    const struct {
        int32_t language;
        const char* title;
    } cases[] = {{7, "LON-Konfiguration öffnen"}, {9, "Open LON Configuration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        QString title;
        EXPECT_TRUE(test::whenModal<QFileDialog>([&] { click(view, "cmdOpen"); }, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        }));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
    }
    LanguageHelper().SetThreadLanguage(before, 1);
}

// FACTORY SETTINGS deletes the projects of the terminal's slots: the view asks first, naming them;
// No (also the default) sends nothing.
TEST_F(LonView, FactorySettingsAreAskedForFirst)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    const QByteArray project = sim::LonTerminal::factoryImage();
    for (const forms::MsgBox::Result answer : {forms::MsgBox::Result::No, forms::MsgBox::Result::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        terminal().slotImages[3] = project;
        terminal().commands.clear();
        forms::ScopedMsgBoxAnswer answers{answer};
        click(view, "cmdFactorySettings");
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages()[0].text, lon::QT6251::factorySettingsQuestion());
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("slots 1 to 7 is deleted")));
        EXPECT_EQ(answers.messages()[0].buttons, forms::MsgBox::Buttons::YesNo);
        saveBoxPicture(answers.messages()[0], QStringLiteral("lon-factory-settings"));
        bool sent = false;
        for (const auto& command : terminal().commands)
            sent = sent || command.first == 0x0401;
        EXPECT_EQ(sent, answer == forms::MsgBox::Result::Yes);
        EXPECT_EQ(terminal().slotImages[3].isEmpty(), answer == forms::MsgBox::Result::Yes);
    }
    // Unanswered, the default is No.
    terminal().slotImages[3] = project;
    terminal().commands.clear();
    click(view, "cmdFactorySettings");
    EXPECT_TRUE(terminal().commands.empty());
    EXPECT_FALSE(terminal().slotImages[3].isEmpty());
}

TEST_F(LonView, ANodeWithoutPositionStaysOffline)
{
    xml::Document doc;
    doc.loadXML(QStringLiteral("<Device Name=\"QT6251\"/>"));
    xml::Node node = doc.documentElement();
    m_dev->clearCalls();
    lon::QT6251* view = open(node);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(m_dev->calls().empty());
    click(view, "cmdFactorySettings");
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_TRUE(terminal().commands.empty());
}

TEST_F(LonView, AProjectWithAnUnknownTypeIsShownButNotWritten)
{
    QTemporaryDir dir;
    lon::LonProject p;
    p.name = lon::TextToName(QStringLiteral("Odd"));
    p.insertNew(-1, 4000);
    m_nextFile = dir.filePath(QStringLiteral("odd.hlc"));
    ASSERT_TRUE(lon::saveProjectFile(m_nextFile, p));

    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    click(view, "cmdOpen");
    auto* list = control<QTreeWidget>(view, "lvNv");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("?"));
    for (int i = 0; i < 2; ++i)
        click(view, "cmdNextSlot");
    m_dev->clearCalls();
    click(view, "cmdWrite");
    EXPECT_FALSE(view->transferBusy());
    EXPECT_TRUE(logHas(view, QStringLiteral("not in the SNVT list")));
    EXPECT_TRUE(m_dev->calls().empty());

    // Saved back with its index unchanged, beside its text export.
    m_nextFile = dir.filePath(QStringLiteral("again"));
    click(view, "cmdSave");
    lon::LonProject back;
    ASSERT_EQ(lon::openProjectFile(dir.filePath(QStringLiteral("again.hlc")), back), lon::OpenResult::Ok);
    EXPECT_EQ(back.records[0].snvtIndex, 4000u);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("again.txt"))));
}

// A save that fails says which file and why, as the system gives the reason; the old file stays
// byte for byte: the project on a full disk, the text export where a folder takes its name, the XIF
// file on a full disk.
TEST_F(LonView, AFailedSaveNamesTheFileAndTheSystemsReason)
{
    QTemporaryDir dir;
    lon::LonProject p;
    p.name = lon::TextToName(QStringLiteral("Plant"));
    p.insertNew(-1, 94);
    m_nextFile = dir.filePath(QStringLiteral("plant.hlc"));
    ASSERT_TRUE(lon::saveProjectFile(m_nextFile, p));
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    click(view, "cmdOpen");

    {
        KeptFile kept(QStringLiteral("full.hlc"));
        m_nextFile = kept.path();
        ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        click(view, "cmdSave");
        full.release();
        EXPECT_TRUE(logHas(view, QStringLiteral("sorry, the file \"%1\" could not be written: File too large.").arg(kept.path())))
            << view->logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(kept.changes().isEmpty()) << kept.changes().toStdString();
    }
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
        m_nextFile = dir.filePath(QStringLiteral("taken.hlc"));
        click(view, "cmdSave");
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("taken.hlc"))));
        const QString line = QStringLiteral("sorry, the file \"%1\" could not be written: ").arg(dir.filePath(QStringLiteral("taken.txt")));
        EXPECT_TRUE(logHas(view, line)) << view->logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(logHas(view, line + QLatin1Char('.'))) << "the reason is given";
    }
    {
        KeptFile kept(QStringLiteral("plant.xif"));
        m_nextFile = kept.path();
        ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        click(view, "cmdXif");
        full.release();
        EXPECT_TRUE(logHas(view, QStringLiteral("sorry, the file \"%1\" could not be written: File too large.").arg(kept.path())))
            << view->logLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(kept.changes().isEmpty()) << kept.changes().toStdString();
    }
}

} // namespace tvk::test

namespace tvk::test {

// Slots the view could not read are no empty slots: the label says they were not read and READ,
// WRITE and SET ACTIVE PROJECT, which would build on them, are off until a read comes through.
TEST_F(LonView, SlotsNotReadAreNotShownAsEmpty)
{
    m_dev->addFailure({QStringLiteral("RegSyncReadReq"), -1, -1, 54, 1, false, ComErrTimeout1});
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->snvtList().count(), 0);
    EXPECT_FALSE(view->slotTable().known);
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 0: not read from the terminal"));
    EXPECT_FALSE(control<QPushButton>(view, "cmdRead")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(view, "cmdWrite")->isEnabled());
    // SET ACTIVE PROJECT would make a slot active that may hold no project.
    EXPECT_FALSE(control<QPushButton>(view, "cmdSetActive")->isEnabled());
    EXPECT_EQ(view->RefreshSlots(), 0);
    EXPECT_TRUE(view->slotTable().holdsProject(0));
    EXPECT_TRUE(control<QPushButton>(view, "cmdRead")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(view, "cmdSetActive")->isEnabled());
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 0: 8F F9 C2 46 00 02 04 00"));
}

} // namespace tvk::test

namespace tvk::test {

// Answers lost one at a time at each request of the view's opening (N = 0, 1, 2, ...): each loss is
// told, the slot label shows the terminal's slot or says it was not read, and READ, WRITE and SET
// ACTIVE PROJECT are offered only on a slot table that was read.
TEST_F(LonView, ALostAnswerAtAnyStepOfTheOpeningIsToldAndNothingNotReadIsShown)
{
    lon::QT6251* view = nullptr;
    QString slot;
    eachAnswerLost(
        *m_dev, [&] { view = open(m_node); },
        [&] {
            ASSERT_NE(view, nullptr);
            slot = control<QLabel>(view, "lblSlot")->text();
            ASSERT_TRUE(view->slotTable().known) << slot.toStdString();
        },
        [&](const sim::SimDeviceObj::Call&, const forms::ScopedMsgBoxAnswer& answers) {
            ASSERT_NE(view, nullptr);
            const QString label = control<QLabel>(view, "lblSlot")->text();
            if (view->slotTable().known) {
                EXPECT_EQ(label.toStdString(), slot.toStdString());
            } else {
                EXPECT_EQ(label.toStdString(), " Slot 0: not read from the terminal");
                EXPECT_FALSE(control<QPushButton>(view, "cmdRead")->isEnabled());
                EXPECT_FALSE(control<QPushButton>(view, "cmdWrite")->isEnabled());
                EXPECT_FALSE(control<QPushButton>(view, "cmdSetActive")->isEnabled());
            }
            EXPECT_EQ(answers.texts().size(), 1) << "the loss is told once";
            if (!answers.texts().isEmpty())
                EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("Connection to fieldbus device failed.")));
        });
}

} // namespace tvk::test

namespace tvk::test {

namespace {

// The view against the simulated station program on its serial line, its requests noted by thread.
class LonStall : public LonView {
protected:
    void TearDown() override
    {
        m_doc.reset();
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
    }

    void start()
    {
        m_sim = std::make_unique<SimProcess>(QStringLiteral("lon.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 500, m_serial));
        m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_lineStation = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_lineStation.isNull());
        m_noting = std::make_shared<ThreadNotingDevice>(m_serial);
        xml::Node node = m_lineStation.selectSingleNode(QStringLiteral("Devices/Device[@Pos='2']"));
        ASSERT_TRUE(node);
        m_doc = std::make_unique<app::frmDocument>();
        m_doc->setAttribute(Qt::WA_DeleteOnClose, false);
        DevComPtr dev = m_noting;
        m_doc->fKonstructor(node, dev, QStringLiteral("HvTermLon.QT6251"), Params().fullText());
        m_view = qobject_cast<lon::QT6251*>(m_doc->oControl());
        ASSERT_NE(m_view, nullptr);
    }

    forms::ScopedMsgBoxAnswer m_answers;
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::unique_ptr<StationScan> m_scan;
    xml::Node m_lineStation;
    lon::QT6251* m_view = nullptr;
};

} // namespace

// A READ steps its upload on the view's timer; 100 ms in, the station stalls for 1.5 s (each attempt
// on the silent line waits its 500 ms time-out). Every request of the view, its opening included,
// runs off the window's thread, and the window's loop keeps a 10 ms timer going: the bound is
// 100 ms, and on a loaded machine a tick comes late for reasons of its own (as the live views' test
// measured), so the test allows 250 ms, half an attempt's time-out. The upload ends saying why.
TEST_F(LonStall, AStallDuringATransferNeverHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(m_view->slotTable().holdsProject(0));
    WindowLateness lateness;
    bool stalled = false;
    QTimer::singleShot(100, [&] { stalled = m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")); });
    click(m_view, "cmdRead");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_view->transferBusy(); }, 10000));

    EXPECT_TRUE(stalled);
    EXPECT_GT(m_noting->failed(), 0) << "the upload met the stall";
    EXPECT_TRUE(logHas(m_view, lon::errorText(lon::kErrUploadTimeout))) << m_view->logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    expectWindowAnswered(lateness, "through the stall");
    // The station answers again before the port closes.
    QTest::qWait(1500);
}

} // namespace tvk::test

namespace tvk::test {

// A READ or a WRITE whose clearing of the code word is refused or loses its answer ends saying so
// as its last line, after a failure of the transfer's own where there was one.
TEST_F(LonView, EveryTransferEndsWithTheWarningOfACodeWordNotCleared)
{
    const struct {
        const char* what;
        const char* button;
        const char* failingStep;   // a register read or write that ends the transfer first, or none
        int reg;
    } cases[] = {
        {"READ", "cmdRead", nullptr, 0},
        {"WRITE", "cmdWrite", nullptr, 0},
        {"READ whose data stop", "cmdRead", "RegSyncReadReq", 52},
        {"WRITE whose data stop", "cmdWrite", "RegSyncWriteReq", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        lon::QT6251* view = open(m_node);
        ASSERT_NE(view, nullptr);
        if (QLatin1String(c.button) == QLatin1String("cmdWrite")) {
            QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
            control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
            click(view, "cmdAdd");
            click(view, "cmdNextSlot");   // slot 1; slot 0 holds a project to read
        }
        if (c.failingStep)
            m_dev->addFailure({QString::fromLatin1(c.failingStep), 2, 0, c.reg, 1, false, ComErrRegResponse, 3});
        m_dev->addFailure({QStringLiteral("RegSyncWriteReq"), 2, 0, 31, 1, false, ComErrRegResponse, 1});
        m_messages.clear();
        click(view, c.button);
        waitIdle(view);
        const QStringList log = view->logLines();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.last().contains(QStringLiteral("attention, the code word was not cleared (ComErrRegResponse)")))
            << log.join(QLatin1Char('\n')).toStdString();
        if (c.failingStep)
            EXPECT_TRUE(log[log.size() - 2].contains(QStringLiteral("a timeout occured"))) << log.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(log[log.size() - 2].contains(QStringLiteral("CHKSUM = 0x"))) << log.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(m_messages.texts().isEmpty());
        EXPECT_TRUE(m_messages.texts().last().startsWith(QStringLiteral("attention, the code word was not cleared")));
        m_doc.reset();
    }
}

// A WRITE whose reading of the slot table afterwards loses its answer was taken: the log says the
// download ended and only the table was not read, no connection failure is shown, and READ SLOTS
// reads the table again, after which READ and WRITE are offered on it.
TEST_F(LonView, ADownloadWhoseSlotTableWasNotReadSaysSoAndOffersToReadItAgain)
{
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    auto* again = control<QPushButton>(view, "cmdReadSlots");
    EXPECT_FALSE(again->isVisibleTo(view)) << "the table was read";
    QTest::mouseClick(control<QLabel>(view, "lblProjectName"), Qt::LeftButton);
    control<QLineEdit>(view, "edProjectName")->setText(QStringLiteral("AB"));
    click(view, "cmdAdd");
    for (int i = 0; i < 3; ++i)
        click(view, "cmdNextSlot");
    // The download reads nothing: the first read is the slot table's, after it.
    sim::SimDeviceObj::Failure lost{QStringLiteral("RegSyncReadReq"), 2, 0, 54, 1, false, ComErrTimeout1};
    m_dev->addFailure(lost);
    m_messages.clear();
    click(view, "cmdWrite");
    waitIdle(view);
    EXPECT_TRUE(terminal().lastDownloadTaken);
    const QString said = lon::QT6251::slotTableAfterDownloadText(3, LanguageHelper::current());
    EXPECT_EQ(m_messages.texts(), QStringList{said});
    const QStringList log = view->logLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log.last().endsWith(said)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[log.size() - 2].startsWith(QStringLiteral("CHKSUM = 0x")));
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 3: not read from the terminal"));
    EXPECT_FALSE(control<QPushButton>(view, "cmdRead")->isEnabled());
    ASSERT_TRUE(again->isVisibleTo(view));
    // The view with its slots not read, in both languages, for a look at the pictures.
    if (const QString pictures = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !pictures.isEmpty()) {
        m_doc->grab().save(pictures + QStringLiteral("/lon-slots-not-read-de.png"));
        const int32_t before = LanguageHelper::current();
        LanguageHelper().SetThreadLanguage(9, 1);
        app::frmDocument english;
        DevComPtr dev = m_dev;
        m_dev->addFailure({QStringLiteral("RegSyncReadReq"), 2, 0, 54, 1, false, ComErrTimeout1});
        english.fKonstructor(m_node, dev, QStringLiteral("HvTermLon.QT6251"), Params().fullText());
        english.grab().save(pictures + QStringLiteral("/lon-slots-not-read-en.png"));
        LanguageHelper().SetThreadLanguage(before, 1);
        m_messages.clear();
    }

    m_messages.clear();
    again->click();
    EXPECT_TRUE(m_messages.texts().isEmpty());
    EXPECT_TRUE(view->slotTable().known);
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 3: 8F F9 C2 46 00 02 04 00"));
    EXPECT_TRUE(control<QPushButton>(view, "cmdRead")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(view, "cmdWrite")->isEnabled());
    EXPECT_FALSE(again->isVisibleTo(view));
    EXPECT_EQ(lon::QT6251::slotTableAfterDownloadText(3, 9),
              QStringLiteral("The download to slot 3 ended, the terminal took it; only the slot table could not be read "
                             "afterwards. READ SLOTS reads it again."));
}

} // namespace tvk::test

namespace tvk::test {

// SET ACTIVE PROJECT whose answer is lost may have been carried out: the slot table is read again
// and shows the slot the terminal made active; one the terminal refused leaves the table as read.
TEST_F(LonView, ASlotMadeActiveWithoutAnswerIsReadAgain)
{
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "answer lost" : "refused");
        SetUp();
        terminal().slotImages[3] = sim::LonTerminal::factoryImage();
        lon::QT6251* view = open(m_node);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->slotTable().active, 0);
        for (int i = 0; i < 3; ++i)
            click(view, "cmdNextSlot");
        sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), 2, 0, 48, 1, false,
                                     lost ? ComErrTimeout1 : ComErrRegResponse};
        f.answerLost = lost;
        m_dev->addFailure(f);
        m_messages.clear();
        click(view, "cmdSetActive");
        EXPECT_EQ(terminal().activeSlot, lost ? 3 : 0);
        EXPECT_EQ(view->slotTable().active, terminal().activeSlot) << "the table shows what the terminal holds";
        EXPECT_TRUE(m_messages.texts().contains(
            QStringLiteral("Connection to fieldbus device failed.\nTry to reconnect via Tarvik \"Reboot\".")))
            << m_messages.texts().join(QLatin1Char('|')).toStdString();
        m_doc.reset();
    }
}

} // namespace tvk::test
namespace tvk::test {

// Opened while the station does not answer: no slot is shown as empty, neither under the box that
// tells it nor after, and the box is titled with the terminal's name.
TEST_F(LonView, AnOpeningWithoutAnswerShowsNoSlotAsEmptyAndTitlesItsBox)
{
    QStringList labelsAtBox;
    forms::ScopedMsgBoxAnswer answers([&](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons)
                                          -> std::optional<forms::MsgBox::Result> {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() == QLatin1String("lblSlot"))
                labelsAtBox << label->text();
        return std::nullopt;
    });
    m_dev->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    lon::QT6251* view = open(m_node);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].title, m_node.attribute(QStringLiteral("Name")));
    EXPECT_FALSE(answers.messages()[0].title.trimmed().isEmpty());
    ASSERT_FALSE(labelsAtBox.isEmpty());
    for (const QString& label : labelsAtBox)
        EXPECT_EQ(label, QStringLiteral(" Slot 0: not read from the terminal")) << "under the box";
    EXPECT_EQ(control<QLabel>(view, "lblSlot")->text(), QStringLiteral(" Slot 0: not read from the terminal"));
}

} // namespace tvk::test
