// The DALI main view against the simulated DALI master: entry, options, scan, addressing, the
// sub-views and the known-device list it keeps in the registry.
#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "DaliFixture.h"
#include "native/support/poll/StationQueue.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"
#include "support/BoxPicture.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"
#include "views/dali/main/configMain.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/CaptionFrame.h"
#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/LightControl.h"

namespace tvk::test {

using namespace tvk::dali;

namespace {

// The terminal's node as the mapping writes it for the first complex terminal of a byte coupler.
const char* kDocument = R"(<Station><Devices>
  <ProcessDataGlobal EndianFormat="%1"/>
  <Device Pos="0" Name="HV3880-0000"/>
  <Device Pos="1" Name="QT6481-0000"><ProcessData><Channel Number="0">
    <Variable Name="Status" Dir="STATUS" Type="UINT8" Offset="0.0" Table="114"/>
    <Variable Name="Data In" Dir="INPUT" Type="INT16" Offset="0.8" Table="114"/>
    <Variable Name="Control" Dir="CONTROL" Type="UINT8" Offset="0.0" Table="110"/>
    <Variable Name="Data Out" Dir="OUTPUT" Type="UINT16" Offset="0.8" Table="110"/>
  </Channel></ProcessData></Device>
  <Device Pos="2" Name="QT6481-0000"/>
</Devices></Station>)";

const QString kParams = QStringLiteral("<Params><CompanyId>1</CompanyId><LanguageId>9</LanguageId><UserData>0</UserData></Params>");

} // namespace

class DaliView : public testing::Test {
protected:
    // The view's transfers run at once on the test's thread (the stall test runs them on the station's).
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(9, 1);
        native::DYN_CStation::setInline(true);
    }
    void TearDown() override
    {
        m_view.reset();
        native::DYN_CStation::setInline(false);
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    void open(const QString& ballasts, const QString& firmware = QStringLiteral("1L"), const QString& more = {},
              const DaliVariant& variant = DaliVariant::qt6481(), int pos = 1, bool online = true)
    {
        m_sim = daliStation(ballasts, {"byte", false, false}, more, firmware);
        ASSERT_TRUE(m_sim);
        if (m_prepare)
            m_prepare(*m_sim);
        ASSERT_TRUE(m_doc.loadXML(QString::fromLatin1(kDocument).arg(QStringLiteral("INTEL"))));
        m_node = m_doc.selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(pos));
        m_view = std::make_unique<configMain>(variant);
        m_view->link().setSleeper([](int) {});
        m_view->resize(700, 660);
        m_view->show();
        DevComPtr dev = online ? DevComPtr(m_sim) : DevComPtr();
        QVariant params = kParams;
        m_view->RefreshData(m_node, dev, params);
    }
    template <class T>
    T* ctl(const char* name)
    {
        T* w = m_view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { ctl<QAbstractButton>(name)->click(); }
    // Runs the timer's ticks at once until it stops.
    void runTimer(const char* name, int limit = 10000)
    {
        auto* t = ctl<QTimer>(name);
        for (int i = 0; i < limit && t->isActive(); ++i) {
            t->stop();
            QMetaObject::invokeMethod(t, "timeout");
        }
        EXPECT_FALSE(t->isActive()) << name;
    }
    // Runs answer on the first widget of type T that find gives while it is visible (a popup menu,
    // a modal dialog), within two seconds.
    template <class T>
    static void whenShown(std::function<QWidget*()> find, std::function<void(T*)> answer)
    {
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, find, answer] {
            auto* w = qobject_cast<T*>(find());
            if (!w || !w->isVisible()) {
                if (++*tries > 200)
                    poll->deleteLater();
                return;
            }
            poll->deleteLater();
            answer(w);
        });
        poll->start(10);
    }
    // Opens the archive page's options menu and chooses the command with this name.
    void chooseArchiveCommand(const char* name)
    {
        whenShown<QMenu>([] { return QApplication::activePopupWidget(); }, [name](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(name)) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            ADD_FAILURE() << "no menu command " << name;
            menu->close();
        });
        click("cmdArchivOptions");
    }
    QTreeWidgetItem* node(const QString& key)
    {
        auto* tree = ctl<QTreeWidget>("treeDevices");
        QList<QTreeWidgetItem*> all;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    void clickNode(const QString& key)
    {
        QTreeWidgetItem* item = node(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        ctl<QTreeWidget>("treeDevices")->setCurrentItem(item);
        emit ctl<QTreeWidget>("treeDevices")->itemClicked(item, 0);
    }
    QStringList treeTexts()
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(ctl<QTreeWidget>("treeDevices")); *it; ++it)
            if (!(*it)->parent() || !(*it)->parent()->parent())
                out << (*it)->text(0);
        return out;
    }
    sim::SimDaliLine& line() { return sim::findDaliMaster(m_sim->station())->line; }
    // Runs the scan's ticks until it has read this address.
    void runScanTo(int address)
    {
        auto* progress = ctl<QProgressBar>("prgState");
        auto* timer = ctl<QTimer>("timerScanDevices");
        for (int i = 0; i < 200 && timer->isActive() && progress->value() < address; ++i) {
            timer->stop();
            QMetaObject::invokeMethod(timer, "timeout");
        }
        ASSERT_EQ(progress->value(), address);
        ASSERT_TRUE(timer->isActive());
    }
    QString stored(int pos, int n, const char* value)
    {
        RegAccess reg;
        QString text;
        DeviceStore store(reg, QStringLiteral("TvkTermQT6481"));
        reg.ReadRegString(HKEY_CURRENT_USER, store.slotKey(pos, n), QString::fromLatin1(value), text);
        return text;
    }

    ScopedRegistry m_registry;
    forms::ScopedMsgBoxAnswer m_answers;
    std::shared_ptr<sim::SimDeviceObj> m_sim;
    xml::Document m_doc;
    xml::Node m_node;
    std::unique_ptr<configMain> m_view;
    std::function<void(sim::SimDeviceObj&)> m_prepare;   // the station before the view opens on it
};

TEST_F(DaliView, RefreshDataShowsTheTerminalAndReadsItsOptions)
{
    open(QStringLiteral("3:1"), QStringLiteral("1L"), QStringLiteral("<Channel><Register address=\"32\" value=\"0x1008\"/></Channel>"));
    EXPECT_TRUE(m_answers.texts().isEmpty()) << m_answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ctl<QLabel>("lblValuePos")->text(), QStringLiteral("1"));
    EXPECT_EQ(ctl<QLabel>("lblValueChannel")->text(), QStringLiteral("1"));
    EXPECT_EQ(ctl<QLabel>("lblValueOffset")->text(), QStringLiteral("0 [Byte]"));
    EXPECT_EQ(ctl<QLabel>("lblValueFormat")->text(), QStringLiteral("Intel"));
    EXPECT_EQ(ctl<QLabel>("lblFirmwareVersion")->text(), QStringLiteral("0x314C  (1L)"));
    EXPECT_FALSE(ctl<QAbstractButton>("chkPowerSupplyUnit")->isChecked());
    EXPECT_TRUE(ctl<QAbstractButton>("chkCountDALIDevices")->isChecked());
    EXPECT_TRUE(ctl<QAbstractButton>("Option5")->isChecked());
    EXPECT_EQ(m_view->link().operationMode, 1);
    EXPECT_TRUE(ctl<QTimer>("timerWatchdog")->isActive());
    EXPECT_TRUE(m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "setting the controls writes nothing";

    // Checking the power supply writes 0x1000 in the terminal's write bracket; DALI mode then 0.
    click("chkPowerSupplyUnit");
    click("Option4");
    std::vector<std::pair<int, int>> writes;
    for (const auto& c : m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")))
        if (c.position == 1)
            writes.push_back({c.first, c.data.at(0)});
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{31, 0x7A3C}, {32, 0x1000}, {31, 0}, {31, 0x7A3C}, {32, 0x0000}, {31, 0}}));
    EXPECT_EQ(m_view->link().operationMode, 0);
}

// An opening read that loses an answer stops there and says which register did not come, in the
// interface's language and without a procedure's or a library's name; the pages stay grey with the
// reason over them, and "Read again" reads the terminal once more and brings them back.
TEST_F(DaliView, AnOpeningReadThatLostAnAnswerSaysWhyAndReadsAgain)
{
    const struct {
        const char* name;
        int language;
        int position, tableOrChannel, first;
        const char* text;
    } cases[] = {
        {"feature register, German", 7, 1, 0, 32,
         "Das Feature-Register R32 der Busklemme konnte nicht gelesen werden (ComErrTimeout1); danach wurde nichts "
         "mehr gelesen. Die Seiten der Ansicht bleiben grau, bis die Busklemme gelesen wurde: \"Erneut lesen\" liest "
         "sie noch einmal."},
        {"firmware version, English", 9, 1, 0, 9,
         "The terminal's firmware version R9 could not be read (ComErrTimeout1); nothing more was read. The view's "
         "pages stay grey until the terminal has been read: \"Read again\" reads it once more."},
        {"status byte, German", 7, 0, 114, 0,
         "Das Statusbyte der Busklemme konnte nicht gelesen werden (ComErrTimeout1); danach wurde nichts mehr "
         "gelesen. Die Seiten der Ansicht bleiben grau, bis die Busklemme gelesen wurde: \"Erneut lesen\" liest "
         "sie noch einmal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        m_prepare = [&c](sim::SimDeviceObj& sim) {
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), c.position, c.tableOrChannel, c.first, 1, false,
                                         ComErrTimeout1};
            f.answerLost = true;
            sim.addFailure(f);
        };
        const qsizetype told = m_answers.texts().size();
        open(QStringLiteral("3:1"));
        m_prepare = nullptr;
        ASSERT_EQ(m_answers.texts().size(), told + 1);
        EXPECT_EQ(m_answers.texts().last(), QString::fromUtf8(c.text));
        const auto& calls = m_sim->calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().first, c.first) << "the read stops at the register that did not come";
        EXPECT_FALSE(ctl<QWidget>("tabMain")->isEnabled());
        EXPECT_FALSE(ctl<QTimer>("timerWatchdog")->isActive());
        auto* why = ctl<QLabel>("lblReadFailed");
        EXPECT_TRUE(why->isVisible());
        EXPECT_EQ(why->text(), QString::fromUtf8(c.text));
        auto* again = ctl<QAbstractButton>("cmdReadAgain");
        ASSERT_TRUE(again->isVisible() && again->isEnabled());
        EXPECT_EQ(again->text(), c.language == 7 ? QStringLiteral("Erneut lesen") : QStringLiteral("Read again"));

        again->click();
        EXPECT_EQ(m_answers.texts().size(), told + 1);
        EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
        EXPECT_TRUE(ctl<QWidget>("cmdScanDevices")->isEnabled());
        EXPECT_TRUE(ctl<QTimer>("timerWatchdog")->isActive());
        EXPECT_FALSE(why->isVisible());
        EXPECT_FALSE(again->isVisible());
        EXPECT_EQ(ctl<QLabel>("lblFirmwareVersion")->text(), QStringLiteral("0x314C  (1L)"));
        EXPECT_TRUE(m_view->refreshed());
    }
}

// An option whose write of R32 goes wrong: a lost answer is told in the project's one wording (the
// station may have taken the write) and the control keeps what was chosen; a refused write or one
// never sent is told as not written and the control shows the option the terminal keeps. The
// code-word bracket is closed either way.
TEST_F(DaliView, AnOptionWriteThatGoesWrongIsToldAsItWent)
{
    const struct {
        const char* name;
        int language;
        bool lost;
        int32_t code;
        const char* text;
        bool dsiShown;    // Option5 still checked
        int mode;         // the link's operation mode afterwards
        int r32;          // what the terminal holds
    } cases[] = {
        {"answer lost", 9, true, ComErrTimeout1,
         "R32 of the terminal: no usable answer (ComErrTimeout1); the station may have taken the write.", true, 1, 0x1000},
        {"answer lost, German", 7, true, ComErrTimeout1,
         "R32 der Busklemme: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht "
         "übernommen.",
         true, 1, 0x1000},
        {"refused", 9, false, ComErrRegResponse, "R32 of the terminal not written (ComErrRegResponse).", false, 0, 0},
        {"not sent", 9, false, ComErrNotSent, "R32 of the terminal: not sent (ComErrNotSent); nothing reached the station.",
         false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        open(QStringLiteral("3:1"));
        ASSERT_TRUE(ctl<QAbstractButton>("Option4")->isChecked());
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, 32, 1, false, c.code};
        f.answerLost = c.lost;
        m_sim->addFailure(f);
        m_sim->clearCalls();
        const qsizetype shown = m_answers.messages().size();
        click("Option5");
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        EXPECT_EQ(m_answers.messages().last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(ctl<QAbstractButton>("Option5")->isChecked(), c.dsiShown);
        EXPECT_EQ(ctl<QAbstractButton>("Option4")->isChecked(), !c.dsiShown);
        EXPECT_EQ(m_view->link().operationMode, c.mode);
        const auto writes = m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq"));
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().first, 31) << "the bracket is closed";
        EXPECT_EQ(writes.back().data.at(0), 0);
        int32_t r32 = -1;
        m_sim->clearFailures();
        ASSERT_EQ(m_sim->VbRegSyncReadReq(1, 0, 32, 1, &r32), 0);
        EXPECT_EQ(r32 & 0xF000, c.r32);
    }
}

// An option whose R32 cannot be read first (the station silent) writes nothing: the message says so
// in the interface's language, and the control shows again what the terminal keeps, so that the
// same choice can be clicked again once the station answers.
TEST_F(DaliView, AnOptionWhoseRegisterCannotBeReadWritesNothingAndShowsWhatTheTerminalKeeps)
{
    const struct {
        const char* control;
        int language;
        const char* text;
    } cases[] = {
        {"Option5", 9, "Error: R32 of the terminal could not be read (ComErrTimeout1); nothing was written."},
        {"Option5", 7, "Fehler: R32 der Busklemme konnte nicht gelesen werden (ComErrTimeout1); nichts wurde geschrieben."},
        {"chkPowerSupplyUnit", 9, "Error: R32 of the terminal could not be read (ComErrTimeout1); nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.language));
        LanguageHelper().SetThreadLanguage(c.language, 1);
        open(QStringLiteral("3:1"));
        ASSERT_TRUE(ctl<QAbstractButton>("Option4")->isChecked());
        ASSERT_TRUE(ctl<QAbstractButton>("chkPowerSupplyUnit")->isChecked());
        m_sim->addFailure(sim::SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 1, 0, 32, 1, false,
                                                     ComErrTimeout1});
        m_sim->clearCalls();
        const qsizetype shown = m_answers.messages().size();
        click(c.control);
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        EXPECT_EQ(m_answers.messages().last().text, QString::fromUtf8(c.text));
        for (const auto& w : m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            EXPECT_NE(w.position, 1) << "nothing written to the terminal";
        EXPECT_TRUE(ctl<QAbstractButton>("Option4")->isChecked());
        EXPECT_FALSE(ctl<QAbstractButton>("Option5")->isChecked());
        EXPECT_TRUE(ctl<QAbstractButton>("chkPowerSupplyUnit")->isChecked());
        EXPECT_EQ(m_view->link().operationMode, 0);
        // The station answers again: the same click now writes.
        m_sim->clearFailures();
        click(c.control);
        int32_t r32 = -1;
        ASSERT_EQ(m_sim->VbRegSyncReadReq(1, 0, 32, 1, &r32), 0);
        EXPECT_NE(r32, 0);
    }
}

// The view's waits inside an exchange keep the window painted and end when their time is up, also
// when the events they let through take longer than the wait (a station that stalls, a slow repaint).
TEST_F(DaliView, AWaitEndsWhenItsTimeIsUpWhateverItsEventsTook)
{
    configMain view(DaliVariant::qt6481());   // its own waits, not the tests' stand-in
    const struct {
        const char* name;
        int waitMs;
        int handlerMs;
    } cases[] = {
        {"an event longer than the wait", 10, 80},
        {"an event shorter than the wait", 60, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        QTimer::singleShot(0, [&ran, ms = c.handlerMs] {
            QThread::msleep(static_cast<unsigned long>(ms));
            ran = true;
        });
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog guard(std::chrono::seconds(5), c.name);
            view.link().pause(c.waitMs);
        }
        EXPECT_TRUE(ran) << "the window's events run during the wait";
        EXPECT_GE(clock.elapsed(), std::max(c.waitMs, c.handlerMs) - 1);
        EXPECT_LT(clock.elapsed(), std::max(c.waitMs, c.handlerMs) + 1000);
    }
    // A link without a view sleeps plainly; a pause of less than nothing is no pause.
    DaliLink plain;
    Watchdog guard(std::chrono::seconds(5), "a negative pause");
    plain.pause(-5);
}

TEST_F(DaliView, TheWatchdogRenewsTheLeaseWithTheFamilysCommandWord)
{
    open(QStringLiteral("3:1"));
    auto leases = [this] {
        std::vector<std::vector<int32_t>> out;
        for (const auto& c : m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            if (c.position == 0 && c.tableOrChannel == 99 && c.first == 0)
                out.push_back(c.data);
        return out;
    };
    auto tick = [this] {
        auto* t = ctl<QTimer>("timerWatchdog");
        t->stop();
        QMetaObject::invokeMethod(t, "timeout");
    };
    tick();
    ASSERT_EQ(leases().size(), 1u);
    EXPECT_EQ(leases().back(), (std::vector<int32_t>{0x0100, 1, 15000}));
    EXPECT_TRUE(ctl<QTimer>("timerWatchdog")->isActive()) << "the next tick is due";
    ASSERT_TRUE(RegAccess().CreateRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("WatchdogCommandWord"),
                                            QStringLiteral("0x0A5A")));
    tick();
    EXPECT_EQ(leases().back(), (std::vector<int32_t>{0x0A5A, 1, 15000}));
}

// A lease write under way when the view closes: its end does not arm the watchdog again, so no
// further lease goes out for a view that is gone.
TEST_F(DaliView, TheWatchdogIsNotArmedAgainByAWriteThatEndsAfterTheViewClosed)
{
    // The view's requests go through the station's queue on a thread of its own, as in the program.
    native::DYN_CStation::setInline(false);
    struct Inline {
        ~Inline() { native::DYN_CStation::setInline(true); }
    } inlineAgain;
    open(QStringLiteral("3:1"));
    auto leases = [this] {
        int n = 0;
        for (const auto& c : m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            n += c.position == 0 && c.tableOrChannel == 99 && c.first == 0 ? 1 : 0;
        return n;
    };
    auto* watchdog = ctl<QTimer>("timerWatchdog");
    watchdog->stop();
    const int before = leases();
    QMetaObject::invokeMethod(watchdog, "timeout");   // the lease write is queued
    m_view->close();                                 // and the view closes before it has ended
    ASSERT_TRUE(QTest::qWaitFor([&] { return leases() == before + 1; }, 2000)) << "the write queued still goes out";
    // The write's end comes back to the view within its next tick's time (500 ms): then the watchdog
    // must stand still.
    QTest::qWait(100);
    EXPECT_FALSE(watchdog->isActive()) << "armed again after the view closed";
    QTest::qWait(1200);
    EXPECT_EQ(leases(), before + 1) << "further leases for a view that is gone";
}

TEST_F(DaliView, WithoutProcessDataOrOfflineNothingStarts)
{
    open(QStringLiteral("3:1"), QStringLiteral("1L"), {}, DaliVariant::qt6481(), 2);
    EXPECT_EQ(m_answers.texts(),
              (QStringList{QStringLiteral("The process image of the QT6481 has not been determined.\nIs the option 'Enable setup mode' under the menu 'Options' active?"),
                           QStringLiteral("Error: RefreshData!")}));
    EXPECT_TRUE(m_sim->calls().empty());
    EXPECT_FALSE(ctl<QTimer>("timerWatchdog")->isActive());

    open(QStringLiteral("3:1"), QStringLiteral("1L"), {}, DaliVariant::qt6481(), 1, false);
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("Error: RefreshData!"));
    EXPECT_EQ(ctl<QLabel>("lblValueOffset")->text(), QStringLiteral("0 [Byte]"));
}

TEST_F(DaliView, TheScanFindsTheBallastsAndMarksSharedAddresses)
{
    open(QStringLiteral("4:1;4:2;9:3"));
    click("cmdScanDevices");
    EXPECT_EQ(ctl<QAbstractButton>("cmdScanDevices")->text(), QStringLiteral("Cancel"));
    runTimer("timerScanDevices");
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #04"), QStringLiteral("Device #09")}));
    EXPECT_EQ(ctl<QAbstractButton>("cmdScanDevices")->text(), QStringLiteral("Scan Devices"));
    EXPECT_EQ(m_view->subViewName(), QStringLiteral("configQT6481Commands")) << "the scan ends on the root";
    EXPECT_TRUE(m_view->devices().find(4)->m_bDALIConflict);
}

// The station stops answering during a scan (and answers again later): the scan stops at once and
// says that the station does not answer; the tree holds the devices found before, and no address
// after the stall is taken for empty or credited with an answer that came late.
TEST_F(DaliView, AScanThatTheStationStopsSaysSoAndListsOnlyWhatItRead)
{
    open(QStringLiteral("3:1;-:2;-:3;-:4"));
    click("cmdScanDevices");
    auto* progress = ctl<QProgressBar>("prgState");
    auto* timer = ctl<QTimer>("timerScanDevices");
    for (int i = 0; i < 200 && timer->isActive() && progress->value() < 8; ++i) {
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
    ASSERT_EQ(progress->value(), 8);
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    const qsizetype shown = m_answers.messages().size();
    runTimer("timerScanDevices", 100);
    m_sim->clearFailures();
    ASSERT_EQ(m_answers.messages().size(), shown + 1);
    EXPECT_TRUE(m_answers.messages().last().text.startsWith(QStringLiteral("The station does not answer")));
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #03")}));
    EXPECT_EQ(ctl<QAbstractButton>("cmdScanDevices")->text(), QStringLiteral("Scan Devices"));
    EXPECT_TRUE(ctl<QWidget>("treeDevices")->isEnabled());
}

// A scan that does not reach its end (the station falls silent, a master too slow for the
// handshake, the user's Cancel) keeps what was known of every address it did not read: the tree
// shows those devices again and closing the view stores none of them as absent. What it read stands:
// device 3, once read, is the scan's record (no random address); what it did not read comes back
// with what the store held. Only a scan that read every address stores the device that no longer
// answers (50) as absent.
TEST_F(DaliView, AScanThatDoesNotReachItsEndKeepsTheDevicesItDidNotRead)
{
    const QString slowMaster = QStringLiteral("<Option name=\"answerDelayMs\" value=\"400\"/>");
    const struct {
        const char* name;
        QString options;
        std::function<void()> run;   // runs the scan until it ends
        QStringList tree;
        const char* random3;   // device 3's random address stored: "0" when the scan read it
        const char* slot50;
    } cases[] = {
        {"the station falls silent at address 8", {},
         [this] {
             runScanTo(8);
             m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
             runTimer("timerScanDevices", 100);
             m_sim->clearFailures();
         },
         {QStringLiteral("Devices"), QStringLiteral("Device #03"), QStringLiteral("Device #40"), QStringLiteral("Device #50")},
         "0", "50"},
        {"a master that answers later than the handshake waits", slowMaster,
         [this] {
             m_view->link().setSleeper([this](int ms) { m_sim->station().advance(ms); });
             runTimer("timerScanDevices", 100);
         },
         {QStringLiteral("Devices"), QStringLiteral("Device #03"), QStringLiteral("Device #40"), QStringLiteral("Device #50")},
         "7", "50"},
        {"cancelled after address 20", {},
         [this] {
             runScanTo(20);
             click("cmdScanDevices");
         },
         {QStringLiteral("Devices"), QStringLiteral("Device #03"), QStringLiteral("Device #40"), QStringLiteral("Device #50")},
         "0", "50"},
        {"a scan that reads every address", {}, [this] { runTimer("timerScanDevices"); },
         {QStringLiteral("Devices"), QStringLiteral("Device #03"), QStringLiteral("Device #40")}, "0", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            KnownDevices known;
            clsDevice d3 = KnownDevices::at(3);
            d3.m_nRandomAddress = 7;
            known.add(d3);
            clsDevice d40 = KnownDevices::at(40);
            d40.m_nRandomAddress = 9000000;
            known.add(d40);
            known.add(KnownDevices::at(50));
            RegAccess reg;
            DeviceStore(reg, QStringLiteral("TvkTermQT6481")).save(1, known);
        }
        open(QStringLiteral("3:0x111111;40:0x222222"), QStringLiteral("1L"), c.options);
        ASSERT_EQ(treeTexts().size(), 4);
        click("cmdScanDevices");
        c.run();
        EXPECT_FALSE(ctl<QTimer>("timerScanDevices")->isActive());
        EXPECT_EQ(ctl<QAbstractButton>("cmdScanDevices")->text(), QStringLiteral("Scan Devices"));
        EXPECT_EQ(treeTexts(), c.tree);
        m_view.reset();   // closing stores the list
        EXPECT_EQ(stored(1, 3, "Short Address"), QStringLiteral("3"));
        EXPECT_EQ(stored(1, 3, "Random Address"), QString::fromLatin1(c.random3));
        EXPECT_EQ(stored(1, 40, "Short Address"), QStringLiteral("40"));
        EXPECT_EQ(stored(1, 40, "Random Address"), QString::fromLatin1(std::string(c.slot50) == "-1" ? "0" : "9000000"));
        EXPECT_EQ(stored(1, 50, "Short Address"), QString::fromLatin1(c.slot50));
        EXPECT_EQ(stored(1, 7, "Short Address"), QStringLiteral("-1"));
    }
}

// A DALI line that answers later than the handshake waits: no address is credited with the late
// answer of another; the scan stops, saying that the terminal did not take the command.
TEST_F(DaliView, AScanOnALineThatAnswersLateCreditsNoAnswerToAnotherAddress)
{
    open(QStringLiteral("3:1"), QStringLiteral("1L"), QStringLiteral("<Option name=\"answerDelayMs\" value=\"300\"/>"));
    m_view->link().setSleeper([this](int ms) { m_sim->station().advance(ms); });
    click("cmdScanDevices");
    runTimer("timerScanDevices", 100);
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices")}));
    ASSERT_FALSE(m_answers.messages().isEmpty());
    EXPECT_TRUE(m_answers.messages().last().text.startsWith(QStringLiteral("The terminal did not acknowledge the command")));
}

// While a scan runs the QT6481 keeps its first tab and the cancelling button; the QT6401, whose scan
// cannot be cancelled, disables its whole tab control and the button. Both enable it all again at the end.
TEST_F(DaliView, AScanDisablesTheControlsAroundIt)
{
    struct Case {
        const char* name;
        DaliVariant variant;
        bool tabsUsable;     // the tab control itself and its first tab
        bool buttonUsable;
    };
    for (const Case& c : {Case{"QT6481", DaliVariant::qt6481(), true, true}, Case{"QT6401", DaliVariant::qt6401(), false, false}}) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("3:1"), QStringLiteral("1L"), {}, c.variant);
        auto* tabMain = ctl<QTabWidget>("tabMain");
        click("cmdScanDevices");
        EXPECT_EQ(tabMain->isEnabled(), c.tabsUsable);
        EXPECT_EQ(tabMain->widget(0)->isEnabled(), c.tabsUsable);
        for (int t = 1; t <= 3; ++t)
            EXPECT_FALSE(tabMain->widget(t)->isEnabled()) << t;
        EXPECT_EQ(ctl<QWidget>("cmdScanDevices")->isEnabled(), c.buttonUsable);
        EXPECT_FALSE(ctl<QWidget>("treeDevices")->isEnabled());
        EXPECT_TRUE(ctl<QWidget>("prgState")->isVisibleTo(m_view.get()));
        runTimer("timerScanDevices");
        for (int t = 0; t <= 3; ++t)
            EXPECT_TRUE(tabMain->widget(t)->isEnabled()) << t;
        EXPECT_TRUE(ctl<QWidget>("cmdScanDevices")->isEnabled());
        EXPECT_TRUE(ctl<QWidget>("treeDevices")->isEnabled());
        EXPECT_FALSE(ctl<QWidget>("prgState")->isVisibleTo(m_view.get()));
    }
}

// An address change that ends with nothing left to move rebuilds the displays and then runs the
// feedback box's own step: ticked, it sends every device to its minimum level (0xFF06).
TEST_F(DaliView, AnAddressChangeEndsWithTheFeedbackStep)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "feedback ticked" : "feedback clear");
        open(QStringLiteral("3:1;7:2"));
        click("cmdScanDevices");
        runTimer("timerScanDevices");
        if (ticked)
            click("chkChangeAddrOpticalSelectionFeedback");
        line().frames.clear();
        click("cmdChangeAddrStart");
        runTimer("timerChangeAddr");
        ASSERT_FALSE(m_answers.texts().isEmpty());
        EXPECT_EQ(m_answers.texts().last(), QStringLiteral("All addresses were changed!"));
        ASSERT_FALSE(line().frames.empty());
        EXPECT_EQ(line().frames.back() == 0xFF06, ticked);
        EXPECT_EQ(std::count(line().frames.begin(), line().frames.end(), 0xFF06), ticked ? 1 : 0);
    }
}

// Device 3 to address 5 (a move through the free address 63) with one answer lost anywhere in the
// run: the list shows every address where the device may answer, the stop names them and no longer
// reports a change that was not taken, and the next Start, with the station answering, finds the
// device and moves it to 5.
TEST_F(DaliView, AnAddressChangeTheStationStopsShowsWhereTheDeviceMayBeAndTheNextStartFinishesIt)
{
    const auto prepare = [this] {
        open(QStringLiteral("3:1"));
        click("cmdScanDevices");
        runTimer("timerScanDevices");
        auto* changes = ctl<QTreeWidget>("lstChangeAddrView");
        changes->setCurrentItem(changes->topLevelItem(0));
        emit changes->itemClicked(changes->topLevelItem(0), 0);
        auto* address = ctl<QComboBox>("cboChangeAddrNewAddress");
        address->setCurrentIndex(5);
        emit address->activated(5);
        ctl<QTimer>("timerWatchdog")->stop();   // its lease writes would shift the lost answer
        m_sim->clearCalls();
    };
    const auto rows = [this] {
        QStringList out;
        auto* changes = ctl<QTreeWidget>("lstChangeAddrView");
        for (int i = 0; i < changes->topLevelItemCount(); ++i)
            out << changes->topLevelItem(i)->text(0) + QLatin1Char('|') + changes->topLevelItem(i)->text(1);
        return out;
    };
    prepare();
    click("cmdChangeAddrStart");
    runTimer("timerChangeAddr");
    ASSERT_EQ(m_answers.texts().last(), QStringLiteral("All addresses were changed!"));
    const int calls = static_cast<int>(m_sim->calls().size());

    bool sawBoth = false;
    for (int k = 0; k < calls; ++k) {
        SCOPED_TRACE(testing::Message() << "answer lost after " << k << " calls");
        prepare();
        sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, 1, false, ComErrTimeout1, k};
        lost.answerLost = true;
        m_sim->addFailure(lost);
        const qsizetype before = m_answers.texts().size();
        click("cmdChangeAddrStart");
        runTimer("timerChangeAddr");
        const QStringList shown = m_answers.texts().mid(before);
        ASSERT_FALSE(shown.isEmpty());
        const QString stop = shown.last();
        EXPECT_TRUE(stop.startsWith(QStringLiteral("The station does not answer"))) << stop.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("All addresses were changed!")));
        // The list names the address the device answers at, and the stop names both when there are two.
        const int at = line().ballasts[0].shortAddress;
        const QStringList listed = rows();
        ASSERT_EQ(listed.size(), 1);
        const QStringList where = listed[0].section(QLatin1Char('|'), 0, 0).split(QStringLiteral(" or "));
        EXPECT_TRUE(where.contains(QString::number(at))) << listed[0].toStdString() << " while at " << at;
        EXPECT_TRUE(listed[0].endsWith(QStringLiteral("|5")));
        if (where.size() == 2) {
            sawBoth = true;
            // Both addresses are shown whole.
            auto* changes = ctl<QTreeWidget>("lstChangeAddrView");
            const int shown = changes->columnWidth(0);
            changes->resizeColumnToContents(0);
            EXPECT_GE(shown, changes->columnWidth(0)) << listed[0].toStdString();
            EXPECT_TRUE(stop.contains(QStringLiteral("The device at %1 may now answer at %2").arg(where[0], where[1])))
                << stop.toStdString();
        }
        // Only a store seen taken is reported: the address the record holds for sure.
        if (where[0] != QStringLiteral("3"))
            EXPECT_TRUE(stop.endsWith(QStringLiteral("Changed before the stop: 3 \u2192 %1.").arg(where[0]))) << stop.toStdString();
        else
            EXPECT_TRUE(stop.endsWith(QStringLiteral("No address was changed."))) << stop.toStdString();

        click("cmdChangeAddrStart");
        runTimer("timerChangeAddr");
        EXPECT_EQ(m_answers.texts().last(), QStringLiteral("All addresses were changed!"));
        EXPECT_EQ(line().ballasts[0].shortAddress, 5);
        EXPECT_EQ(rows(), QStringList{QStringLiteral("5|5")});
        EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #05")}));
    }
    EXPECT_TRUE(sawBoth);
}

TEST_F(DaliView, FromAScanToAScene)
{
    open(QStringLiteral("3:0x0A0000;-:0x200000;-:0x7F1234"));
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    ctl<QAbstractButton>("chkRndAddrCompleteNewInstallation")->click();   // keep device 3
    click("cmdRndAddrStart");
    runTimer("timerRndAddr");
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #00"),
                                        QStringLiteral("Device #01"), QStringLiteral("Device #03")}));
    EXPECT_EQ(ctl<QTreeWidget>("lstRndAddrView")->topLevelItemCount(), 2);
    EXPECT_EQ(ctl<QAbstractButton>("cmdRndAddrStart")->text(), QStringLiteral("Start"));

    // Scene 5 of device 1 at level 100, then the light control page goes to it.
    clickNode(QStringLiteral("01Scenes"));
    ASSERT_EQ(m_view->subViewName(), QStringLiteral("configQT6481Scenes"));
    auto* scenes = m_view->subView();
    auto* list = scenes->findChild<QTreeWidget*>(QStringLiteral("lstViewScenes"));
    list->setCurrentItem(list->topLevelItem(5));
    emit list->itemClicked(list->topLevelItem(5), 0);
    scenes->findChild<QLineEdit*>(QStringLiteral("txtValue"))->setText(QStringLiteral("100"));
    scenes->findChild<QAbstractButton*>(QStringLiteral("btnSaveToDevice"))->click();
    EXPECT_EQ(list->topLevelItem(5)->text(1), QStringLiteral("100"));
    EXPECT_EQ(line().byShortAddress(1)->scenes[5], 100);
    EXPECT_EQ(line().byShortAddress(0)->scenes[5], 255) << "only the page's device";

    clickNode(QStringLiteral("01Device"));
    ASSERT_EQ(m_view->subViewName(), QStringLiteral("configQT6481LightControl"));
    auto* light = m_view->subView();
    EXPECT_EQ(light->DALIAddr(), 1);
    light->findChild<QComboBox*>(QStringLiteral("cboGotoScene"))->setCurrentIndex(5);
    light->findChild<QAbstractButton*>(QStringLiteral("btnGotoScene"))->click();
    sim::SimBallast* ballast = line().byShortAddress(1);
    ASSERT_NE(ballast, nullptr);
    EXPECT_EQ(ballast->actualLevel, 100);
    EXPECT_EQ(line().frames.back(), 0x0315);

    // A query through the page's event.
    light->findChild<QAbstractButton*>(QStringLiteral("btnSendQuery"))->click();
    EXPECT_EQ(light->findChild<QLabel*>(QStringLiteral("lblQueryAnswer"))->text(), QStringLiteral("Yes"));
}

TEST_F(DaliView, SubViewsFollowTheTreeAndFeedbackLightsTheChosenDevice)
{
    open(QStringLiteral("3:1;7:2"));
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    clickNode(QStringLiteral("03Groups"));
    DaliSubView* first = m_view->subView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("configQT6481Groups"));
    const size_t frames = line().frames.size();
    clickNode(QStringLiteral("03Groups"));
    EXPECT_EQ(m_view->subView(), first) << "the same node keeps its page";
    EXPECT_EQ(line().frames.size(), frames) << "and reads nothing again";
    clickNode(QStringLiteral("07Groups"));
    EXPECT_NE(m_view->subView(), first);
    EXPECT_EQ(m_view->subView()->DALIAddr(), 7);

    clickNode(QStringLiteral("Root"));
    ctl<QAbstractButton>("chkOpticalSelectionFeedback")->click();
    line().frames.clear();
    clickNode(QStringLiteral("03Device"));
    clickNode(QStringLiteral("03Scenes"));
    EXPECT_EQ(line().frames.front(), 0xFF06) << "all to minimum";
    EXPECT_EQ(line().frames.at(1), 0x0705) << "device 3 to maximum";
    EXPECT_EQ(line().byShortAddress(3)->actualLevel, 254);
    EXPECT_EQ(line().byShortAddress(7)->actualLevel, 1);
}

TEST_F(DaliView, TheCommandsPageFollowsTheTerminalsOperationMode)
{
    open(QStringLiteral("3:1"), QStringLiteral("1L"), QStringLiteral("<Channel><Register address=\"32\" value=\"0x1000\"/></Channel>"));
    clickNode(QStringLiteral("Root"));
    ASSERT_EQ(m_view->subViewName(), QStringLiteral("configQT6481Commands"));
    DaliSubView* page = m_view->subView();
    page->findChild<QAbstractButton*>(QStringLiteral("btnSendDALICommand"))->click();
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("The QT6481 is not in the DALI-Mode!"));
    EXPECT_TRUE(line().frames.empty());

    click("Option4");
    page->findChild<QComboBox*>(QStringLiteral("cboCommand"))->setCurrentIndex(6);   // recall max level
    page->findChild<QAbstractButton*>(QStringLiteral("btnSendDALICommand"))->click();
    ASSERT_FALSE(line().frames.empty());
    EXPECT_EQ(line().frames.back(), 0xFF05);
}

TEST_F(DaliView, SingleAssignmentAsksFirstAndRecordsTheAnsweringDevices)
{
    open(QStringLiteral("1:1;2:2"));
    ctl<QComboBox>("cboSingleAssignAddress")->setCurrentIndex(5);
    m_answers.push(forms::MsgBox::Result::Cancel);
    click("cmdSingleAssignStart");
    EXPECT_TRUE(line().frames.empty());
    m_answers.push(forms::MsgBox::Result::Ok);
    click("cmdSingleAssignStart");
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #05")}));
    EXPECT_TRUE(m_view->devices().find(5)->m_bDALIConflict);
}

TEST_F(DaliView, TheFirmwareRunIsStartedAndItsResultShown)
{
    open(QStringLiteral("-:1;-:2"), QStringLiteral("1M"));
    EXPECT_FALSE(ctl<QWidget>("chkRndAddrOpticalFeedback")->isHidden());
    EXPECT_TRUE(ctl<QWidget>("lstRndAddrView")->isHidden());
    click("cmdRndAddrStart");
    EXPECT_FALSE(ctl<QWidget>("tabMain")->isEnabled());
    m_sim->station().advance(5000);
    runTimer("timerRndAddrFirmware");
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("Account of addressed ballasts: 2"));
    EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
}

TEST_F(DaliView, TheKnownDevicesAreSavedOnlyWhenTheyWereLoaded)
{
    {
        RegAccess reg;
        DeviceStore store(reg, QStringLiteral("TvkTermQT6481"));
        KnownDevices list;
        list.add(KnownDevices::at(7));
        list.find(7)->m_nRandomAddress = 9000000;
        store.save(1, list);
    }
    // A view that went offline keeps its hands off the stored list.
    open(QStringLiteral("3:1"), QStringLiteral("1L"), {}, DaliVariant::qt6481(), 1, false);
    m_view.reset();
    EXPECT_EQ(stored(1, 7, "Short Address"), QStringLiteral("7"));

    // Online the stored device is shown and comes back with its random address.
    open(QStringLiteral("3:1"));
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Devices"), QStringLiteral("Device #07")}));
    EXPECT_EQ(m_view->devices().find(7)->m_nRandomAddress, 9000000);
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    m_view.reset();
    EXPECT_EQ(stored(1, 7, "Short Address"), QStringLiteral("-1"));
    EXPECT_EQ(stored(1, 3, "Short Address"), QStringLiteral("3"));
    EXPECT_EQ(stored(1, 3, "DALI Conflict"), QStringLiteral("0"));
}

TEST_F(DaliView, RandomAddressingIsRefusedInDsiModeAndOldFirmware)
{
    open(QStringLiteral("-:1"), QStringLiteral("1G"));
    click("cmdRndAddrStart");
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("This function will not be supported by this firmware. Update the terminal."));
    open(QStringLiteral("-:1"), QStringLiteral("1H"), QStringLiteral("<Channel><Register address=\"32\" value=\"0x1000\"/></Channel>"));
    click("cmdRndAddrStart");
    click("cmdScanDevices");
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("The QT6481 is not in the DALI-Mode!"));
    EXPECT_TRUE(line().frames.empty());
}

TEST_F(DaliView, TheNewAddressListStaysAboveTheFeedbackBoxThatReachesUnderIt)
{
    open(QStringLiteral("3:1"));
    auto* box = ctl<QWidget>("chkChangeAddrOpticalSelectionFeedback");
    auto* list = ctl<QWidget>("cboChangeAddrNewAddress");
    EXPECT_EQ(box->width(), forms::twipsToPixels(5055));
    const QRect shared = box->geometry().intersected(list->geometry());
    ASSERT_FALSE(shared.isEmpty());
    QWidget* page = box->parentWidget();
    QWidget* hit = page->childAt(shared.center());
    EXPECT_TRUE(hit == list || list->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
    EXPECT_FALSE(box->geometry().intersects(ctl<QWidget>("lstChangeAddrView")->geometry()));
}

TEST_F(DaliView, TheArchiveGridsHaveTheirHeadersAndCellSizes)
{
    open(QStringLiteral("3:1"));
    for (const char* name : {"gridScenes", "gridGroups"}) {
        SCOPED_TRACE(name);
        auto* grid = ctl<QTableWidget>(name);
        ASSERT_EQ(grid->rowCount(), 64);
        ASSERT_EQ(grid->columnCount(), 16);
        EXPECT_EQ(grid->horizontalHeaderItem(15)->text(), QStringLiteral("15"));
        EXPECT_EQ(grid->verticalHeaderItem(63)->text(), QStringLiteral("63"));
        EXPECT_EQ(grid->horizontalHeader()->height(), 20);
        EXPECT_EQ(grid->verticalHeader()->width(), 55);
        EXPECT_EQ(grid->rowHeight(0), 17);
        EXPECT_EQ(grid->columnWidth(0), 42);
        EXPECT_EQ(grid->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(grid->font().pointSize(), 8);
    }
}

// Upload from the archive page's menu: an unused address costs one query, and the progress bar
// counts the scenes of all 64 addresses.
// The archive's options menu opens under its button wherever the button stands: risen in a short
// window, and moved up with the contents when the window is scrolled.
TEST_F(DaliView, TheArchiveMenuOpensUnderItsButton)
{
    struct Case {
        const char* what;
        int height;       // of the view
        bool scrolled;    // to the bottom
    };
    for (const Case& c : {Case{"short: the button rose", 500, false}, Case{"shorter still, scrolled down", 380, true}}) {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("3:1"));
        m_view->resize(700, c.height);
        ctl<QTabWidget>("tabMain")->setCurrentIndex(3);
        auto* bar = m_view->findChild<QScrollBar*>(QStringLiteral("vbarWindow"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->isVisible(), c.scrolled);
        if (c.scrolled)
            bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        auto* button = ctl<QWidget>("cmdArchivOptions");
        const QPoint under = button->mapToGlobal(QPoint(0, button->height()));
        QRect menuAt;
        whenShown<QMenu>([] { return QApplication::activePopupWidget(); }, [&menuAt](QMenu* menu) {
            menuAt = menu->geometry();
            menu->close();
        });
        click("cmdArchivOptions");
        ASSERT_FALSE(menuAt.isNull());
        EXPECT_LE(std::abs(menuAt.top() - under.y()), 4) << "menu at " << menuAt.top() << ", button's bottom at " << under.y();
        EXPECT_LE(std::abs(menuAt.left() - under.x()), 8) << "menu at " << menuAt.left() << ", button at " << under.x();
        m_view.reset();
    }
}

TEST_F(DaliView, TheArchiveUploadReadsOnlyTheAddressesThatAnswer)
{
    open(QStringLiteral("0:1;5:2"));
    line().byShortAddress(5)->scenes[2] = 30;
    line().byShortAddress(5)->groups = 0x0002;
    int highest = 0;
    auto* bar = ctl<QProgressBar>("prgArchiv");
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) { highest = std::max(highest, v); });
    const size_t before = line().frames.size();
    chooseArchiveCommand("mnuArchivOptionsUpload");
    EXPECT_EQ(line().frames.size() - before, 2u * 18 + 62);
    auto* scenes = ctl<QTableWidget>("gridScenes");
    auto* groups = ctl<QTableWidget>("gridGroups");
    EXPECT_EQ(scenes->item(5, 2)->text(), QStringLiteral("30"));
    EXPECT_EQ(scenes->item(5, 3)->text(), QString());
    EXPECT_EQ(groups->item(5, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(groups->item(5, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(scenes->item(1, 0)->text(), QStringLiteral("?"));
    EXPECT_EQ(groups->item(63, 15)->text(), QStringLiteral("?"));
    EXPECT_EQ(bar->maximum(), 1024);
    EXPECT_EQ(highest, 63 * 16 + 1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
}

// An upload that the station stops shows nothing of it: the grids keep what they held (no "?" of an
// absent device stands for the ballast the station did not report), and the box says why.
TEST_F(DaliView, AnUploadTheStationStopsLeavesTheGridsAndSaysSo)
{
    open(QStringLiteral("0:1;5:2"));
    ArchiveGrids before;
    before.clear();
    before.scenes[5][2] = QStringLiteral("30");
    before.groups[5][1] = QStringLiteral("1");
    m_view->gridsToView(before);
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1, 200});
    const qsizetype shown = m_answers.messages().size();
    chooseArchiveCommand("mnuArchivOptionsUpload");
    m_sim->clearFailures();
    ASSERT_EQ(m_answers.messages().size(), shown + 1);
    EXPECT_TRUE(m_answers.messages().last().text.startsWith(QStringLiteral("The station does not answer")));
    const ArchiveGrids after = m_view->gridsFromView();
    EXPECT_EQ(after.scenes, before.scenes);
    EXPECT_EQ(after.groups, before.groups);
    EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
}

// A number in a grid cell that the file cannot take, or a text that is neither a number nor the "?"
// of an unknown value, ends Save, and no file is written; Download of a cell that holds no byte ends
// the same way, before anything is sent. Each is refused by name in an ordinary box titled with the
// command (no "System failure" box: a cell typed wrong is no failure of the program). The page is
// unlocked again.
TEST_F(DaliView, ACellTheArchiveCannotTakeEndsSaveAndDownloadRefusedByName)
{
    open(QStringLiteral("3:1"));
    auto* scenes = ctl<QTableWidget>("gridScenes");
    auto* groups = ctl<QTableWidget>("gridGroups");
    scenes->setItem(3, 0, new QTableWidgetItem(QStringLiteral("40")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.xml"));
    struct Case {
        QTableWidget* grid;
        int row, column;
        const char* text;
        const char* reason;           // Save's
        const char* downloadReason;   // Download's: a group too is a byte on the line
    };
    const Case cases[] = {
        {scenes, 5, 2, "256", "Scene 2 of address 5: \"256\" is not between 0 and 255", nullptr},
        {groups, 63, 15, "70000", "Group 15 of address 63: \"70000\" is not between -32768 and 32767",
         "Group 15 of address 63: \"70000\" is not between 0 and 255"},
        {scenes, 5, 2, "abc", "Scene 2 of address 5: \"abc\" is not a number; enter a number between 0 and 255", nullptr},
        {scenes, 5, 2, "1,5", "Scene 2 of address 5: \"1,5\" is not a number; enter a number between 0 and 255", nullptr},
        {groups, 0, 0, "ja", "Group 0 of address 0: \"ja\" is not a number; enter a number between -32768 and 32767",
         "Group 0 of address 0: \"ja\" is not a number; enter a number between 0 and 255"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int row = c.row;
        const int column = c.column;
        c.grid->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(c.text)));
        const int before = static_cast<int>(m_answers.messages().size());
        EXPECT_FALSE(m_view->archiveSave(path));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 1);
        const forms::MsgBoxMessage& shown = m_answers.messages().last();
        EXPECT_EQ(shown.text, QLatin1String(c.reason));
        EXPECT_EQ(shown.title, QStringLiteral("Save"));
        EXPECT_EQ(shown.icon, forms::MsgBox::Icon::Exclamation);
        EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());

        const size_t frames = line().frames.size();
        chooseArchiveCommand("mnuArchivOptionsDownload");
        EXPECT_EQ(line().frames.size(), frames) << "nothing sent";
        ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 2);
        const forms::MsgBoxMessage& download = m_answers.messages().last();
        EXPECT_EQ(download.text, QLatin1String(c.downloadReason ? c.downloadReason : c.reason));
        EXPECT_EQ(download.title, QStringLiteral("Download"));
        EXPECT_EQ(download.icon, forms::MsgBox::Icon::Exclamation);
        EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
        EXPECT_TRUE(ctl<QWidget>("prgArchiv")->isHidden());
        c.grid->setItem(row, column, new QTableWidgetItem(QString()));
    }
    // With the cells mended the file is written, in UTF-8 as it declares.
    EXPECT_TRUE(m_view->archiveSave(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(text.contains("<scene id=\"0\" lightlevel=\"40\"/>"));
}

// In a German interface a cell's decimal comma is the language's: "1,5" is one and a half, which a
// scene level (a whole byte) cannot take; Download refuses it by name before anything is sent.
TEST_F(DaliView, ACellWithADecimalCommaIsAFractionInAGermanInterface)
{
    LanguageHelper().SetThreadLanguage(7, 1);
    open(QStringLiteral("3:1"));
    setEnglish(false);
    ctl<QTableWidget>("gridScenes")->setItem(5, 2, new QTableWidgetItem(QStringLiteral("1,5")));
    const size_t frames = line().frames.size();
    const int before = static_cast<int>(m_answers.messages().size());
    chooseArchiveCommand("mnuArchivOptionsDownload");
    EXPECT_EQ(line().frames.size(), frames) << "nothing sent";
    ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 1);
    const forms::MsgBoxMessage& shown = m_answers.messages().last();
    EXPECT_EQ(shown.text, QStringLiteral("Szene 2 von Adresse 5: \"1,5\" ist keine ganze Zahl; erwartet wird eine ganze "
                                         "Zahl zwischen 0 und 255"));
    EXPECT_EQ(shown.title, QStringLiteral("Download"));
    EXPECT_EQ(shown.icon, forms::MsgBox::Icon::Exclamation);
}

// A save onto a full disk keeps the old archive byte for byte and ends with the error box, which
// names the file and the system's reason.
TEST_F(DaliView, AnArchiveSavedOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    open(QStringLiteral("3:1"));
    ctl<QTableWidget>("gridScenes")->setItem(3, 1, new QTableWidgetItem(QStringLiteral("77")));
    KeptFile kept(QStringLiteral("line.xml"));
    const int before = static_cast<int>(m_answers.messages().size());
    {
        ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(m_view->archiveSave(kept.path()));
    }
    EXPECT_EQ(kept.changes(), QString());
    ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 1);
    const forms::MsgBoxMessage& shown = m_answers.messages().last();
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Error: mnuArchivOptionsSave_Click: %1: File too large\n").arg(kept.path())))
        << shown.text.toStdString();
    EXPECT_EQ(shown.title, QStringLiteral("System failure"));
    EXPECT_TRUE(ctl<QWidget>("tabMain")->isEnabled());
}

// The logs of the mapping data and the user data, switched on, cannot be written on a full disk:
// the last ones stay and each is named in the report box with why.
TEST_F(DaliView, TheMappingAndUserDataLogsOnAFullDiskAreTold)
{
    RegAccess reg;
    const QString key = DeviceStore(reg, QStringLiteral("TvkTermQT6481")).settingsKey();
    reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("EnableLoggingMappingData"), QStringLiteral("1"));
    reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("EnableLoggingUserData"), QStringLiteral("1"));
    ScopedReportCapture report;
    {
        ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        open(QStringLiteral("3:1"));
    }
    const QString told = report.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("TvkTermQT6481.Logging.MappingData.xml: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("TvkTermQT6481.Logging.UserData.xml: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("File too large"))) << told.toStdString();
}

// The archive's file dialogs open where the program's file dialogs open (the folder last chosen, at
// first the user's data folder), never in the process's current folder; Save adds the extension.
TEST_F(DaliView, TheArchivesFileDialogsOpenInTheDialogFolder)
{
    open(QStringLiteral("3:1"));
    ctl<QTableWidget>("gridScenes")->setItem(3, 1, new QTableWidgetItem(QStringLiteral("77")));
    QTemporaryDir dir;
    forms::rememberChosenFile(dir.filePath(QStringLiteral("before.xml")));
    QString opened;
    // Types the name into the file dialog that opens, as the user does, and notes its folder.
    auto answer = [&opened](const QString& name) {
        whenShown<QFileDialog>([] { return QApplication::activeModalWidget(); }, [&opened, name](QFileDialog* dialog) {
            opened = QDir(dialog->directory()).absolutePath();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    answer(QStringLiteral("line"));
    chooseArchiveCommand("mnuArchivOptionsSave");
    EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("line.xml"))));

    ctl<QTableWidget>("gridScenes")->setItem(3, 1, new QTableWidgetItem(QString()));
    opened.clear();
    answer(dir.filePath(QStringLiteral("line.xml")));
    chooseArchiveCommand("mnuArchivOptionsLoad");
    EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
    EXPECT_EQ(ctl<QTableWidget>("gridScenes")->item(3, 1)->text(), QStringLiteral("77"));
    forms::forgetChosenFolder();
}

// An archive that does not load: the error box names the file, and the grids keep what they held.
TEST_F(DaliView, AnArchiveThatDoesNotLoadIsNamedInItsErrorBox)
{
    open(QStringLiteral("3:1"));
    ctl<QTableWidget>("gridScenes")->setItem(3, 1, new QTableWidgetItem(QStringLiteral("77")));
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<physicaltree><hub></physicaltree>");
    file.close();
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"not well-formed", broken},
        {"not there", dir.filePath(QStringLiteral("gone.xml"))},
        {"a folder", dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = static_cast<int>(m_answers.messages().size());
        EXPECT_FALSE(m_view->archiveLoad(c.path));
        ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 1);
        const forms::MsgBoxMessage& shown = m_answers.messages().last();
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Your XML Document failed to load due to the following error.\n")))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(QStringLiteral("\nDocument URL: ") + QDir::toNativeSeparators(c.path)))
            << shown.text.toStdString();
        const qsizetype reasonAt = shown.text.indexOf(QLatin1Char('\n')) + 1;
        const QString reason = shown.text.mid(reasonAt, shown.text.lastIndexOf(QStringLiteral("\nDocument URL: ")) - reasonAt);
        EXPECT_FALSE(reason.trimmed().isEmpty()) << "the reason stands between them";
        EXPECT_EQ(shown.title, daliText(5113));
        EXPECT_EQ(shown.icon, forms::MsgBox::Icon::Critical);
        EXPECT_EQ(ctl<QTableWidget>("gridScenes")->item(3, 1)->text(), QStringLiteral("77"));
        saveBoxPicture(shown, QStringLiteral("dali-archive-load-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
    }
}

TEST_F(DaliView, TheArchivesLineCommandsAreRefusedInDsiMode)
{
    open(QStringLiteral("3:1"), QStringLiteral("1L"), QStringLiteral("<Channel><Register address=\"32\" value=\"0x1000\"/></Channel>"));
    for (const char* name : {"mnuArchivOptionsUpload", "mnuArchivOptionsDownload"}) {
        SCOPED_TRACE(name);
        const int before = static_cast<int>(m_answers.messages().size());
        chooseArchiveCommand(name);
        ASSERT_EQ(static_cast<int>(m_answers.messages().size()), before + 1);
        const forms::MsgBoxMessage& shown = m_answers.messages().last();
        EXPECT_EQ(shown.text, QStringLiteral("The QT6481 is not in the DALI-Mode!"));
        EXPECT_EQ(shown.title, QStringLiteral("Information"));
        EXPECT_EQ(shown.icon, forms::MsgBox::Icon::Information);
    }
    EXPECT_TRUE(line().frames.empty());
}

// The timers are off until their run starts them, each with its pause between steps.
TEST_F(DaliView, EachRunStartsItsTimerWithItsInterval)
{
    open(QStringLiteral("3:1;-:2"));
    const char* timers[] = {"timerScanDevices", "timerPhySel", "timerRndAddr", "timerRndAddrFirmware", "timerChangeAddr"};
    for (const char* name : timers)
        EXPECT_FALSE(ctl<QTimer>(name)->isActive()) << name;
    EXPECT_EQ(ctl<QTimer>("timerWatchdog")->interval(), 500);
    EXPECT_TRUE(ctl<QTimer>("timerWatchdog")->isActive());

    auto started = [this](const char* button, const char* name, int interval) {
        SCOPED_TRACE(name);
        click(button);
        auto* t = ctl<QTimer>(name);
        EXPECT_TRUE(t->isActive());
        EXPECT_EQ(t->interval(), interval);
        click(button);   // the same button cancels the run
        EXPECT_FALSE(t->isActive());
    };
    started("cmdScanDevices", "timerScanDevices", 50);
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    auto* changes = ctl<QTreeWidget>("lstChangeAddrView");
    ASSERT_GT(changes->topLevelItemCount(), 0);
    changes->setCurrentItem(changes->topLevelItem(0));
    emit changes->itemClicked(changes->topLevelItem(0), 0);
    auto* address = ctl<QComboBox>("cboChangeAddrNewAddress");
    address->setCurrentIndex(9);
    emit address->activated(9);
    started("cmdChangeAddrStart", "timerChangeAddr", 50);
    started("cmdPhySelStart", "timerPhySel", 50);
    started("cmdRndAddrStart", "timerRndAddr", 200);

    open(QStringLiteral("-:1"), QStringLiteral("1M"));
    click("cmdRndAddrStart");
    EXPECT_TRUE(ctl<QTimer>("timerRndAddrFirmware")->isActive());
    EXPECT_EQ(ctl<QTimer>("timerRndAddrFirmware")->interval(), 1000);
}

// Every page of the view and every sub-view, in English and German: each caption fits its control
// (TARVIK_SCREENSHOT_DIR=folder saves the pictures).
TEST_F(DaliView, EveryPageShowsItsTextsWholeInBothLanguages)
{
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    auto checkFits = [this](const QString& where) {
        for (QWidget* w : m_view->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const auto* label = qobject_cast<QLabel*>(w);
            if (label && label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                    << where.toStdString() << ": " << w->objectName().toStdString();
                continue;
            }
            // A titled frame carries its caption in its top border line, its controls inside below it.
            if (const auto* frame = qobject_cast<const CaptionFrame*>(w); frame && !frame->title().isEmpty()) {
                const QRect caption = frame->captionRect();
                EXPECT_TRUE(caption.top() <= frame->borderTop() && frame->borderTop() <= caption.bottom())
                    << where.toStdString() << ": " << w->objectName().toStdString();
                for (const QWidget* inside : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(inside->y() > frame->borderTop() && frame->rect().contains(inside->geometry()))
                        << where.toStdString() << ": " << inside->objectName().toStdString() << " in " << w->objectName().toStdString();
            }
            if (!label && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QGroupBox*>(w))
                continue;
            EXPECT_LE(forms::textWidthNeeded(w), w->width()) << where.toStdString() << ": " << w->objectName().toStdString();
            // A control that fits its text is seen whole: no container it stands in cuts it off.
            for (const QWidget* c = w; c != m_view.get() && c->parentWidget(); c = c->parentWidget()) {
                const QWidget* parent = c->parentWidget();
                if (qobject_cast<const ScrolledWindow*>(parent->parentWidget()))
                    break;
                EXPECT_LE(c->geometry().right(), parent->width() - 1)
                    << where.toStdString() << ": " << w->objectName().toStdString() << " cut off by "
                    << parent->objectName().toStdString();
            }
        }
    };
    for (const auto& [language, variant] : {std::pair{9, DaliVariant::qt6481()}, std::pair{7, DaliVariant::qt6481()},
                                            std::pair{7, DaliVariant::qt6401()}}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        open(QStringLiteral("3:1;-:2"), QStringLiteral("1L"), {}, variant);
        m_view->resize(forms::twipsToPixels(9375) + 40, forms::twipsToPixels(8895) + 40);
        click("cmdScanDevices");
        runTimer("timerScanDevices");
        auto* tabMain = ctl<QTabWidget>("tabMain");
        auto* tabAddressing = ctl<QTabWidget>("tabAddressing");
        auto* tabArchiv = ctl<QTabWidget>("tabArchiv");
        std::vector<std::pair<QString, std::function<void()>>> pages;
        for (const char* key : {"Root", "03Device", "03Variables", "03Groups", "03Scenes"})
            pages.emplace_back(QString::fromLatin1(key), [=, this] {
                tabMain->setCurrentIndex(0);
                clickNode(QString::fromLatin1(key));
            });
        // The lamp's level not known after a lamp command: the empty box and "?".
        pages.emplace_back(QStringLiteral("03Device-level-not-known"), [=, this] {
            tabMain->setCurrentIndex(0);
            clickNode(QStringLiteral("03Device"));
            m_view->subView()->findChild<QAbstractButton*>(QStringLiteral("btnUp"))->click();
        });
        for (int i = 0; i < 4; ++i)
            pages.emplace_back(QStringLiteral("addressing%1").arg(i), [=] {
                tabMain->setCurrentIndex(1);
                tabAddressing->setCurrentIndex(i);
            });
        pages.emplace_back(QStringLiteral("options"), [=] { tabMain->setCurrentIndex(2); });
        for (int i = 0; i < 2; ++i)
            pages.emplace_back(QStringLiteral("archive%1").arg(i), [=] {
                tabMain->setCurrentIndex(3);
                tabArchiv->setCurrentIndex(i);
            });
        for (const auto& [name, show] : pages) {
            show();
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1-%2-%3").arg(m_view->objectName()).arg(language).arg(name);
            checkFits(where);
            if (!pictures.isEmpty())
                m_view->grab().save(QDir(pictures).filePath(QStringLiteral("dali-%1.png").arg(where)));
        }
        m_view.reset();
    }
}

TEST(DaliLibraries, BothViewsComeByTheirProgIds)
{
    ScopedRegistry registry;
    forms::ScopedMsgBoxAnswer quiet;
    for (const auto& [library, progId, feedback] :
         {std::tuple{TVK_DALI_6481_LIBRARY, "TvkTermQT6481.configQT6481", true},
          std::tuple{TVK_DALI_6401_LIBRARY, "TvkTermQT6401.configQT6401", false}}) {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QString::fromLatin1(library), &error)) << error.toStdString();
        std::unique_ptr<QObject> view(com::ComponentRegistry::instance().create(QString::fromLatin1(progId), &error));
        ASSERT_TRUE(view) << error.toStdString();
        auto* widget = qobject_cast<QWidget*>(view.get());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->findChild<QWidget*>(QStringLiteral("chkRndAddrOpticalFeedback")) != nullptr, feedback);
        EXPECT_NE(widget->findChild<QWidget*>(QStringLiteral("treeDevices")), nullptr);
        EXPECT_EQ(widget->findChild<QWidget*>(QStringLiteral("imgDaliLogo")) != nullptr, !feedback) << "the logo of the header";
        for (const char* sub : {"Commands", "LightControl", "Variables", "Groups", "Scenes"})
            EXPECT_TRUE(com::ComponentRegistry::instance().isRegistered(QString::fromLatin1(progId) + QString::fromLatin1(sub))) << sub;
    }
}

} // namespace tvk::test

namespace tvk::test {

// The optical selection feedback tells a lamp command that lost its answer, and a device it may not
// have lit is not taken as lit: a click on it again sends RECALL MAX again.
TEST_F(DaliView, AFeedbackThatLostItsAnswerIsToldAndRetried)
{
    open(QStringLiteral("3:1;7:2"));
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    clickNode(QStringLiteral("Root"));
    click("chkOpticalSelectionFeedback");
    line().frames.clear();
    sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
    f.after = 0;
    f.answerLost = true;
    m_sim->addFailure(f);
    const qsizetype told = m_answers.texts().size();
    clickNode(QStringLiteral("03Device"));
    m_sim->clearFailures();
    ASSERT_EQ(m_answers.texts().size(), told + 1);
    EXPECT_TRUE(m_answers.texts().last().startsWith(QStringLiteral("Optical selection feedback: The station does not answer: ")))
        << m_answers.texts().last().toStdString();
    EXPECT_EQ(std::count(line().frames.begin(), line().frames.end(), 0x0705), 0) << "nothing after the failure is sent";
    clickNode(QStringLiteral("03Device"));
    EXPECT_EQ(m_answers.texts().size(), told + 1);
    EXPECT_EQ(line().frames.back(), 0x0705) << "the same device is lit again";
    EXPECT_EQ(line().byShortAddress(3)->actualLevel, 254);
}

// The same in the address-change list: a RECALL MAX whose answer was lost does not note the device
// as lit, so a click on its row again sends it again.
TEST_F(DaliView, AChangeListFeedbackThatLostItsAnswerIsRetried)
{
    open(QStringLiteral("3:1;7:2"));
    click("cmdScanDevices");
    runTimer("timerScanDevices");
    ctl<QTimer>("timerWatchdog")->stop();   // its lease writes would take the lost answer
    click("chkChangeAddrOpticalSelectionFeedback");
    auto* changes = ctl<QTreeWidget>("lstChangeAddrView");
    QTreeWidgetItem* row = changes->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    line().frames.clear();
    sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
    f.answerLost = true;
    m_sim->addFailure(f);
    const qsizetype told = m_answers.texts().size();
    changes->setCurrentItem(row);
    emit changes->itemClicked(row, 0);
    m_sim->clearFailures();
    ASSERT_EQ(m_answers.texts().size(), told + 1) << "the lost answer is told";
    line().frames.clear();
    emit changes->itemClicked(row, 0);
    EXPECT_EQ(m_answers.texts().size(), told + 1);
    ASSERT_FALSE(line().frames.empty()) << "the device was taken as lit: nothing sent again";
    EXPECT_EQ(line().frames.back(), 0x0705);
}

} // namespace tvk::test
