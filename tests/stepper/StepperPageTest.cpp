// The stepper page against the in-process simulated station: the lease in the coupler's command
// table, the read-all and write-all of the four register pages, the manufacturer commands, the
// path-control fields, the jog through the process image and the close, and the calculator's
// saved parameters.
#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QLabel>
#include <QGroupBox>
#include <QDir>
#include <QSignalSpy>
#include <QSlider>
#include <QKeySequence>
#include <QTest>
#include <functional>

#include "PageFixture.h"
#include "StationScan.h"
#include "interfaces/HResult.h"
#include "interfaces/RegAccess.h"
#include "native/cfgterm/HvCfgData.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"
#include "platform/forms/TextFit.h"
#include "sim/lib/StepperTerminal.h"
#include "viewkit/TimedWait.h"
#include "native/support/poll/StationQueue.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::test {
namespace {

// The page as the tests see it: it lives in the component library, reached through its meta-object.
class Probe {
public:
    explicit Probe(QObject* page = nullptr) : m_page(page) {}
    bool holdsLease() const { return m_page->property("holdsLease").toBool(); }
    bool manufacturerMode() const { return m_page->property("manufacturerMode").toBool(); }
    bool processDataInfo() const { return m_page->property("processDataInfo").toBool(); }
    bool driveReady() const { return m_page->property("driveReady").toBool(); }
    bool waitingForStandstill() const { return m_page->property("waitingForStandstill").toBool(); }
    QStringList reports() const { return m_page->property("reports").toStringList(); }
    int userRegister(int n) const { return call("userRegister", n); }
    int veloAccRegister(int n) const { return call("veloAccRegister", n); }
    int currentTableValue(int n) const { return call("currentTableValue", n); }
    void Terminate() { QMetaObject::invokeMethod(m_page, "Terminate", Qt::DirectConnection); }

private:
    int call(const char* method, int n) const
    {
        int r = -1;
        EXPECT_TRUE(QMetaObject::invokeMethod(m_page, method, Qt::DirectConnection, Q_RETURN_ARG(int, r), Q_ARG(int, n)));
        return r;
    }
    QObject* m_page;
};

// The process-data variables of a stepper terminal at word 0 of the images, byte-packed.
const char* const kProcessData =
    "<ProcessData><Channel Number=\"0\">"
    "<Variable Name=\"Ctrl\" Offset=\"0.0\" Table=\"110\"/><Variable Name=\"Velocity\" Offset=\"0.8\" Table=\"110\"/>"
    "<Variable Name=\"ExtCtrl\" Offset=\"1.8\" Table=\"110\"/><Variable Name=\"Status\" Offset=\"0.0\" Table=\"114\"/>"
    "<Variable Name=\"Position\" Offset=\"0.8\" Table=\"114\"/><Variable Name=\"ExtStatus\" Offset=\"1.8\" Table=\"114\"/>"
    "</Channel></ProcessData>";

class StepperPage : public PageTest {
protected:
    void SetUp() override
    {
        // The page's lease goes through the station's queue of transfers: at once, on this thread.
        native::DYN_CStation::setInline(true);
        m_clockConnection = QObject::connect(&WaitClock::instance(), &WaitClock::advanced, [this] {
            const qint64 now = WaitClock::instance().now();
            if (m_dev && now > m_stationNow)
                m_dev->station().advance(static_cast<int>(now - m_stationNow));
            m_stationNow = now;
        });
    }
    void TearDown() override
    {
        m_view.reset();
        QObject::disconnect(m_clockConnection);
    }

    // A coupler (with or without online monitoring) and one stepper terminal.
    void stepperStation(bool monitoring = true, const QString& options = {}, const char* firmware = "3D")
    {
        const QString text = QStringLiteral("<Station name=\"stepper\"><Coupler type=\"3880\"%1/>"
                                            "<Terminal type=\"2791\" firmware=\"%2\">%3</Terminal></Station>")
                                 .arg(monitoring ? QStringLiteral(" monitoring=\"true\"") : QString(),
                                      QLatin1String(firmware), options);
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }
    sim::StepperTerminal& motor()
    {
        return *dynamic_cast<sim::StepperTerminal*>(m_dev->station().terminal(1)->behaviour.get());
    }

    struct Open {
        int userData = 0;
        int displayMode = 0;
        bool processData = true;
        bool online = true;
        QString name = QStringLiteral("QT2791-0000");
    };
    Probe openPage(const Open& o)
    {
        m_doc = std::make_shared<xml::Document>();
        QString error;
        const QString text = QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>"
                                            "<Device Name=\"%1\" Pos=\"1\">%2</Device></Devices></Station>")
                                 .arg(o.name, o.processData ? QLatin1String(kProcessData) : QString());
        EXPECT_TRUE(m_doc->loadXML(text)) << m_doc->errorString().toStdString();
        xml::Node node = m_doc->selectSingleNode(QStringLiteral("/Station/Devices/Device"));
        QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTermHw.configQT2791"), &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        m_view->resize(1100, 800);
        m_view->show();
        Params p;
        p.LanguageId = 9;
        p.UserData = QString::number(o.userData);
        p.DisplayMode = o.displayMode;
        QVariant userData(p.fullText());
        DevComPtr dev = o.online ? DevComPtr(m_dev) : DevComPtr();
        forms::ScopedMsgBoxAnswer answers;
        dynamic_cast<IView*>(obj)->RefreshData(node, dev, userData);
        m_messages = answers.messages().size();
        return page();
    }
    Probe page() const { return Probe(m_view.get()); }

    // The lease commands' writes to the coupler's command table, in the station's queue of transfers
    // (the requests of 16-bit words), as (first, values).
    std::vector<std::pair<int, std::vector<int32_t>>> leaseWrites() const
    {
        std::vector<std::pair<int, std::vector<int32_t>>> out;
        for (const auto& c : m_dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            if (c.position == 0 && c.tableOrChannel == family::kCommandTable)
                out.emplace_back(c.first, c.data);
        return out;
    }
    // Writes of one table of the coupler (position 0), as (first, values).
    std::vector<std::pair<int, std::vector<int32_t>>> couplerWrites(int table) const
    {
        std::vector<std::pair<int, std::vector<int32_t>>> out;
        for (const auto& c : writes())
            if (c.position == 0 && c.tableOrChannel == table)
                out.emplace_back(c.first, c.data);
        return out;
    }
    // The terminal's register accesses as "w4=1", "r32x32", ... in order.
    std::vector<std::string> terminalAccesses() const
    {
        std::vector<std::string> out;
        for (const auto& c : m_dev->calls()) {
            if (c.position != 1 || (c.method != QLatin1String("VbRegSyncReadReq") && c.method != QLatin1String("VbRegSyncWriteReq")))
                continue;
            const bool write = c.method == QLatin1String("VbRegSyncWriteReq");
            std::string s = (write ? "w" : "r") + std::to_string(c.first);
            if (c.count != 1)
                s += "x" + std::to_string(c.count);
            else if (write && (c.first == 4 || c.first == 31))
                s += "=" + (c.data.empty() ? std::string("?") : std::to_string(c.data[0] & 0xFFFF));   // ? answer lost
            out.push_back(s);
        }
        return out;
    }
    // Time passes in steps (100 ms unless said), as the page's timers see it.
    void advance(int ms, int step = 100)
    {
        for (; ms > 0; ms -= step)
            m_clock.advance(std::min(ms, step));
    }
    QAbstractButton* button(const QString& name) { return ctl<QAbstractButton>(name); }
    // Types a text key by key into a field that held another one, and presses Return.
    void typeKeys(const QString& field, const QString& typed)
    {
        auto* e = ctl<QLineEdit>(field);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The page as the program opens it: from its entry in the tree of the scanned station, in a
    // document window.
    // The page opened from the station's tree; mapped: the process image mapped into the scanned
    // station document first, as a login does.
    std::unique_ptr<app::frmDocument> openFromTree(bool mapped = false)
    {
        m_scanned = std::make_unique<ScannedStation>(m_dev.get());
        EXPECT_TRUE(m_scanned->stationNode());
        if (mapped) {
            QString error;
            EXPECT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_MAPPING_LIBRARY), &error))
                << error.toStdString();
            native::CHvCfgData cfgData;
            const native::CfgOutcome outcome = cfgData.refresh(m_scanned->stationNode(), DevComPtr(m_dev));
            EXPECT_EQ(outcome.status, S_OK) << outcome.reason.toStdString();
        }
        const xml::Node device = m_scanned->stationNode().selectSingleNode(QStringLiteral("Devices/Device[@Pos='1']"));
        const xml::Node entry = device.selectSingleNode(QStringLiteral(".//View[@ProgID='TvkTermHw.configQT2791']"));
        EXPECT_FALSE(entry.isNull());
        return entry.isNull() ? nullptr : openTreeView(device, entry, m_dev);
    }
    // The page made and opened in a language (7 German, 9 English), at the size it gives itself.
    void openInLanguage(int language)
    {
        LanguageHelper().SetThreadLanguage(language, 1);
        QString error;
        m_view.reset(qobject_cast<QWidget*>(com::ComponentRegistry::instance().create(QStringLiteral("TvkTermHw.configQT2791"), &error)));
        LanguageHelper().SetThreadLanguage(7, 1);
        ASSERT_TRUE(m_view) << error.toStdString();
        m_doc = std::make_shared<xml::Document>();
        ASSERT_TRUE(m_doc->loadXML(QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>"
                                                  "<Device Name=\"QT2791-0000\" Pos=\"1\">%1</Device></Devices></Station>")
                                       .arg(QLatin1String(kProcessData))));
        xml::Node node = m_doc->selectSingleNode(QStringLiteral("/Station/Devices/Device"));
        Params p;
        p.LanguageId = language;
        QVariant userData(p.fullText());
        DevComPtr dev(m_dev);
        m_view->show();
        forms::ScopedMsgBoxAnswer answers;
        dynamic_cast<IView*>(m_view.get())->RefreshData(node, dev, userData);
    }
    // The last outputs written to the process image: Ctrl, Velocity.
    std::pair<int, int> lastOutputs() const
    {
        const auto w = couplerWrites(family::kOutputImageTable);
        if (w.empty())
            return {-1, 0};
        const auto& d = w.back().second;
        return {d[0] & 0xFF, static_cast<int16_t>(static_cast<uint16_t>(((d[0] >> 8) & 0xFF) | ((d[1] & 0xFF) << 8)))};
    }
    void commissioningTab()
    {
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(0);
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(4);
    }
    void enableMotor()
    {
        commissioningTab();
        click(QStringLiteral("cmdEnable"));
        ASSERT_TRUE(page().driveReady());
        ASSERT_EQ(lastOutputs().first & 1, 1);
    }

    ScopedWaitClock m_clock;
    std::unique_ptr<ScannedStation> m_scanned;
    qint64 m_stationNow = 0;
    QMetaObject::Connection m_clockConnection;
    qsizetype m_messages = 0;
};

// The page holds the station's one process-data lease, as the live views hold it: the lease command
// (R1..R2 = 1 and 3000 ms, then R0 = the command), renewed every 2.5 s while no live view polls,
// given back when the page closes as its last holder.
TEST_F(StepperPage, LeaseIsTakenRenewedAndReleasedOnlyWithMonitoring)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    ASSERT_TRUE(p.holdsLease());
    using W = std::vector<std::pair<int, std::vector<int32_t>>>;
    const int command = family::kCmdMonitorLease;
    const W take{{1, {1, 3000}}, {0, {command}}};
    EXPECT_EQ(leaseWrites(), take);
    EXPECT_TRUE(couplerWrites(family::kCommandTable).empty()) << "no lease command of the page's own";
    advance(2499);
    EXPECT_EQ(leaseWrites().size(), 2u);
    EXPECT_GT(m_dev->station().monitorLease().leftMs(), 0);
    advance(1);
    EXPECT_EQ(leaseWrites().size(), 4u);
    advance(2500);
    EXPECT_EQ(leaseWrites(), (W{take[0], take[1], take[0], take[1], take[0], take[1]}));
    EXPECT_GT(m_dev->station().monitorLease().leftMs(), 0) << "renewed before it lapses";
    p.Terminate();
    const W all = leaseWrites();
    EXPECT_EQ((W{all.end() - 2, all.end()}), (W{{1, {1, 0}}, {0, {command}}}));
    EXPECT_FALSE(p.holdsLease());
    EXPECT_EQ(m_dev->station().monitorLease().leftMs(), 0) << "given back";

    // Without online monitoring in the program, or a coupler without the feature: no lease.
    for (const auto& [monitoring, displayMode] : {std::pair{true, 0}, std::pair{false, 1}}) {
        stepperStation(monitoring);
        EXPECT_FALSE(openPage({0, displayMode}).holdsLease());
        EXPECT_TRUE(couplerWrites(family::kCommandTable).empty());
        EXPECT_TRUE(leaseWrites().empty());
    }
}

TEST_F(StepperPage, ALeaseWhoseWriteFailedIsNotHeld)
{
    stepperStation(true);
    // Every attempt of the lease command fails on the line.
    m_dev->addFailure({QStringLiteral("RegSyncWriteReq"), 0, family::kCommandTable, 1, 3, false, ComErrTimeout1});
    Probe p = openPage({0, 1});
    EXPECT_FALSE(p.holdsLease());
    EXPECT_FALSE(p.reports().isEmpty());
    advance(60000);
    // The three failed attempts of the lease command, and no command after them.
    using W = std::vector<std::pair<int, std::vector<int32_t>>>;
    const std::pair<int, std::vector<int32_t>> attempt{1, {1, 3000}};
    EXPECT_EQ(leaseWrites(), (W{attempt, attempt, attempt}));
    EXPECT_EQ(m_dev->station().monitorLease().leftMs(), 0);
}

TEST_F(StepperPage, ReadAllWalksTheFourRegisterPagesInsideTheBracket)
{
    stepperStation(false);
    m_dev->clearCalls();
    Probe p = openPage({});
    const std::vector<std::string> seq = terminalAccesses();
    // Firmware, process inputs (R0..R9), then the read-all.
    const auto start = std::find(seq.begin(), seq.end(), "w4=0");
    ASSERT_NE(start, seq.end());
    std::vector<std::string> expect{"w4=0", "w31=" + std::to_string(devcom::stepperPageCodeWord()), "r32", "r52", "r18", "w4=1"};
    for (int r = 32; r < 48; ++r)
        expect.push_back("r" + std::to_string(r));
    for (const char* s : {"w4=2", "r32x32", "w4=3", "r32x32", "w4=0", "r32x32", "w31=0"})
        expect.push_back(s);
    EXPECT_EQ((std::vector<std::string>{start, seq.end()}), expect);
    EXPECT_EQ(p.userRegister(39), 1049);
    EXPECT_EQ(p.currentTableValue(63), 15);
    EXPECT_EQ(p.veloAccRegister(32), 100);
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex(), 3);
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("Version 3 D"));
}

TEST_F(StepperPage, ApplyWritesEveryPageAndTheTerminalKeepsThem)
{
    stepperStation(false);
    Probe p = openPage({});
    type(QStringLiteral("txtTargetPos_0"), QStringLiteral("-1"));
    type(QStringLiteral("txtTargetPos_1"), QStringLiteral("65536"));
    type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
    type(QStringLiteral("lblRegValue_43"), QStringLiteral("15"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_43")), QStringLiteral("15 %"));
    m_dev->clearCalls();
    apply();
    const std::vector<std::string> seq = terminalAccesses();
    std::vector<std::string> expect{"w31=" + std::to_string(devcom::stepperPageCodeWord()), "w4=1"};
    for (int r = 32; r < 48; ++r)
        expect.push_back("w" + std::to_string(r));
    for (const char* s : {"w4=2", "w32x32", "w4=3", "w32x32", "w4=0", "w33x31", "w32", "w52", "w31=0"})
        expect.push_back(s);
    ASSERT_GE(seq.size(), expect.size());
    EXPECT_EQ((std::vector<std::string>{seq.begin(), seq.begin() + static_cast<long>(expect.size())}), expect);
    EXPECT_EQ(motor().page(2, 32), 0xFFFF);
    EXPECT_EQ(motor().page(2, 33), 0xFFFF);
    EXPECT_EQ(motor().page(2, 34), 0);
    EXPECT_EQ(motor().page(2, 35), 1);
    EXPECT_EQ(motor().page(3, 34), 2047);
    EXPECT_EQ(motor().page(0, 43), 15);
    // The QT2791 has no encoder feedback: an unchanged Apply writes bit 11 of R32.
    EXPECT_EQ(motor().page(0, 32) & 0x0818, 0x0818);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    EXPECT_EQ(reg(1, 0, family::kRegPageSelect), 0);
    // The read-back shows the signed form.
    EXPECT_EQ(shown(QStringLiteral("txtTargetPos_0")), QStringLiteral("-1"));
}

// A write of Apply that is refused is "not written"; one whose answer was lost is not called so:
// the terminal may hold it, and the report says that instead.
TEST_F(StepperPage, ApplyTellsARefusedWriteFromOneWithoutAnswer)
{
    const struct {
        const char* name;
        int32_t code;
        bool answerLost;
        const char* told;
    } cases[] = {
        {"refused", ComErrRegResponse, false, "Nicht alle Register konnten geschrieben werden."},
        {"no answer", ComErrTimeout1, true,
         "Nicht jedes Register wurde bestätigt: keine verwertbare Antwort (ComErrTimeout1); die Station hat das "
         "Geschriebene vielleicht übernommen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stepperStation(false);
        Probe p = openPage({});
        type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, 33, 1, false, c.code};
        f.answerLost = c.answerLost;
        m_dev->addFailure(f);
        apply();
        const QStringList reports = p.reports();
        EXPECT_TRUE(reports.contains(QString::fromUtf8(c.told))) << reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reports.contains(QStringLiteral("Nicht alle Register konnten geschrieben werden.")), !c.answerLost)
            << reports.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    }
}

// Apply ends at a code word or a page select the terminal does not take, refused or without answer:
// nothing is written after it but the close of the bracket, so nothing lands in a page it was not
// meant for (the terminal's pages stay byte for byte as they were), and the report names the step.
TEST_F(StepperPage, ApplyEndsAtACodeWordOrPageSelectNotTaken)
{
    const struct {
        const char* step;
        int reg;
        int after;   // writes of the register that pass first
        const char* told;
    } cases[] = {
        {"code word", 31, 0, "Codewort R31: "},
        {"current table page", 4, 0, "Seitenwahl R4 = 1: "},
        {"targets page", 4, 1, "Seitenwahl R4 = 2: "},
        {"velocities page", 4, 2, "Seitenwahl R4 = 3: "},
        {"user page", 4, 3, "Seitenwahl R4 = 0: "},
    };
    for (const auto& c : cases) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(c.step) + (lost ? ", answer lost" : ", refused"));
            stepperStation(false);
            Probe p = openPage({});
            std::vector<uint16_t> held;
            for (int page = 0; page < 4; ++page)
                for (int r = 32; r < 64; ++r)
                    held.push_back(motor().page(page, r));
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, c.reg, 1, false,
                                         lost ? ComErrTimeout1 : ComErrRegResponse};
            f.after = c.after;
            f.answerLost = lost;
            m_dev->addFailure(f);
            m_dev->clearCalls();
            apply();
            const std::vector<std::string> seq = terminalAccesses();
            // The failed write, then nothing but the close.
            int seen = -1;
            size_t at = seq.size();
            for (size_t i = 0; i < seq.size() && at == seq.size(); ++i)
                if (seq[i].rfind("w" + std::to_string(c.reg) + "=", 0) == 0 && ++seen == c.after)
                    at = i;
            ASSERT_LT(at + 1, seq.size());
            EXPECT_EQ(seq[at + 1], "w31=0");
            std::vector<uint16_t> now;
            for (int page = 0; page < 4; ++page)
                for (int r = 32; r < 64; ++r)
                    now.push_back(motor().page(page, r));
            EXPECT_EQ(now, held);
            const QStringList reports = p.reports();
            EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&](const QString& r) {
                return r.startsWith(QLatin1String(c.told)) && r.endsWith(QStringLiteral("Nichts Weiteres wurde geschrieben."));
            })) << reports.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
        }
    }
}

// A manufacturer command and a path limit are sent only inside a bracket the terminal took, the
// limit only on its page: a code word or page select not taken sends neither, and says so.
TEST_F(StepperPage, CommandsAndLimitsNeedTheirBracketAndPage)
{
    stepperStation(false);
    Probe p = openPage({static_cast<int>(devcom::manufacturerModeValue())});
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 31, 1, false, ComErrRegResponse});
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 0);
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Codewort R31: nicht genommen (ComErrRegResponse). Der Befehl wurde "
                                                    "nicht gesendet.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 1);

    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    const uint16_t limit = motor().page(0, 39);
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 4, 1, false, ComErrRegResponse});
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("0"));
    EXPECT_EQ(motor().page(0, 39), limit);
    EXPECT_EQ(terminalAccesses(), (std::vector<std::string>{"w4=0"})) << "nothing after the page select";
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Seitenwahl R4 = 0: nicht genommen (ComErrRegResponse). R39 wurde nicht "
                                                    "geschrieben.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
}

// "reload" reads the current table only after its page select was taken: registers read in another
// page are no current table.
TEST_F(StepperPage, TheCurrentTableIsReloadedOnlyFromItsPage)
{
    stepperStation(false);
    Probe p = openPage({});
    const int before = p.currentTableValue(3);
    forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 4, 1, false, ComErrRegResponse});
    m_dev->clearCalls();
    click(QStringLiteral("cmdReload"));
    EXPECT_EQ(terminalAccesses(), (std::vector<std::string>{"w4=1"})) << "nothing read after the page select";
    EXPECT_EQ(p.currentTableValue(3), before);
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Seitenwahl R4 = 1: nicht genommen (ComErrRegResponse). Die "
                                                    "Stromtabelle wurde nicht gelesen.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepperPage, TheOneAndAHalfAmpereTerminalWritesEncoderFeedbackOff)
{
    // The QT2791 has no encoder: its hidden box "Encoder position feedback" stays unticked, and the
    // inverted bit 11 ("no position feedback from the encoder") goes to the terminal set. Every
    // other terminal writes back what it read.
    struct Case {
        const char* name;
        uint16_t read;
        uint16_t written;
    };
    const Case cases[] = {
        {"QT2791-0000", 0x0019, 0x0819},
        {"QT2791-0000", 0x0819, 0x0819},
        {"QT2793-0000", 0x0019, 0x0019},
        {"QT2793-0000", 0x0819, 0x0819},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.read));
        stepperStation(false);
        const uint16_t open[] = {devcom::stepperPageCodeWord(), 0};
        m_dev->station().write(1, 0, family::kRegCodeWord, 1, &open[0]);
        m_dev->station().write(1, 0, 32, 1, &c.read);
        m_dev->station().write(1, 0, family::kRegCodeWord, 1, &open[1]);
        Open o;
        o.name = QLatin1String(c.name);
        openPage(o);
        EXPECT_EQ(ticked(QStringLiteral("chkFeature_11")), (c.read & 0x0800) == 0 && o.name != QLatin1String("QT2791-0000"));
        apply();
        EXPECT_EQ(motor().page(0, 32), c.written);
    }
}

TEST_F(StepperPage, NothingIsWrittenBackWhenTheRegistersCouldNotBeRead)
{
    stepperStation(false);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 1, 0, 32, -1, false, ComErrTimeout1});
    Probe p = openPage({});
    m_dev->clearFailures();
    m_dev->clearCalls();
    apply();
    for (const auto& c : writes())
        EXPECT_FALSE(c.position == 1 && c.first >= 32) << c.first;
    EXPECT_FALSE(p.reports().isEmpty());
}

// Answers lost one at a time at each request of the page's opening (the N-th request of any kind,
// N = 0, 1, 2, ...): each loss is told, every field shows what the terminal holds or is blank,
// never a value not read, and Transfer writes nothing while a part was not read.
TEST_F(StepperPage, ALostAnswerAtAnyStepOfTheOpeningIsToldAndLeavesItsFieldsBlank)
{
    stepperStation(false);
    const char* const bases[] = {"lblRegValue", "txtTargetPos", "txtTargetVelo", "txtTargetAccel", "txtCurrent", "lblFirmwareValue"};
    auto fields = [&] {
        std::map<QString, QString> out;
        for (auto* e : m_view->findChildren<QLineEdit*>())
            for (const char* b : bases)
                if (e->objectName().startsWith(QLatin1String(b)))
                    out[e->objectName()] = e->text();
        out[QStringLiteral("lblFirmwareValue")] = text(QStringLiteral("lblFirmwareValue"));
        out[QStringLiteral("cmbOpMode")] = QString::number(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex());
        for (auto* c : m_view->findChildren<QCheckBox*>())
            if (c->objectName().startsWith(QLatin1String("chkFeature")))
                out[c->objectName()] = QString::number(c->checkState());
        return out;
    };
    m_dev->clearCalls();
    openPage({});
    const size_t requests = m_dev->calls().size();
    std::map<QString, QString> whole = fields();
    for (auto* e : m_view->findChildren<QLineEdit*>())
        if (e->objectName().startsWith(QLatin1String("txtCalcValue")) || e->objectName().startsWith(QLatin1String("txtControlData")))
            whole[e->objectName()] = e->text();
    ASSERT_TRUE(page().reports().isEmpty());
    for (size_t n = 0; n < requests; ++n) {
        SCOPED_TRACE(n);
        m_dev->clearCalls();
        sim::SimDeviceObj::Failure f;
        f.after = static_cast<int>(n);
        f.answerLost = true;
        m_dev->addFailure(f);
        Probe p = openPage({});
        m_dev->clearFailures();
        const std::string lostCall = m_dev->calls()[n].method.toStdString() + " " + std::to_string(m_dev->calls()[n].position)
            + "/" + std::to_string(m_dev->calls()[n].tableOrChannel) + "/" + std::to_string(m_dev->calls()[n].first);
        SCOPED_TRACE(lostCall);
        std::map<QString, QString> now = fields();
        for (auto* e : m_view->findChildren<QLineEdit*>())
            if (e->objectName().startsWith(QLatin1String("txtCalcValue")) || e->objectName().startsWith(QLatin1String("txtControlData")))
                now[e->objectName()] = e->text();
        int blank = 0;
        for (const auto& [name, value] : now) {
            const bool notShown = value.isEmpty() || value == QLatin1String("-1") || value == QString::number(Qt::PartiallyChecked);
            EXPECT_TRUE(value == whole.at(name) || notShown) << name.toStdString() << ": " << value.toStdString();
            blank += notShown && value != whole.at(name);
        }
        const bool processInput = m_dev->calls()[n].position == 1 && m_dev->calls()[n].first < 10
            && m_dev->calls()[n].method == QLatin1String("VbRegSyncReadReq") && m_dev->calls()[n].first != 9;
        if (m_dev->calls()[n].position == 0 || processInput)
            continue;   // the coupler's feature word (no monitoring asked) and the live inputs
        EXPECT_FALSE(p.reports().isEmpty()) << "the loss is told";
        const bool readLost = m_dev->calls()[n].method == QLatin1String("VbRegSyncReadReq") || m_dev->calls()[n].first == 4;
        if (readLost)
            EXPECT_GT(blank, 0) << "what was lost is not shown";
        if (m_dev->calls()[n].first == 9)
            continue;   // the firmware: the registers themselves were read
        // Transfer writes nothing from what was not read: nothing at all while a page was not read,
        // and no current table that was not read.
        const bool registersNotRead = p.reports().join(u' ').contains(QStringLiteral("Übertragen schreibt nichts"));
        const bool tableNotRead = now.at(QStringLiteral("txtCurrent_0")).isEmpty();
        EXPECT_TRUE(registersNotRead || tableNotRead) << p.reports().join(u'|').toStdString();
        m_dev->clearCalls();
        apply();
        const std::vector<std::string> transfer = terminalAccesses();
        if (registersNotRead) {
            for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
                EXPECT_FALSE(c.position == 1 && c.first >= 32) << "R" << c.first << " written";
        }
        if (tableNotRead)
            EXPECT_EQ(std::find(transfer.begin(), transfer.end(), "w4=1"), transfer.end()) << "the table is written";
    }
}

TEST_F(StepperPage, ManufacturerCommandsReachTheTerminal)
{
    stepperStation(false);
    Probe p = openPage({static_cast<int>(devcom::manufacturerModeValue())});
    EXPECT_TRUE(p.manufacturerMode());
    EXPECT_FALSE(ctl(QStringLiteral("cmdSWReset"))->isHidden());
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 1);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);

    // Factory settings after Yes bring back the terminal's defaults; No writes nothing.
    type(QStringLiteral("lblRegValue_33"), QStringLiteral("400"));
    apply();
    ASSERT_EQ(motor().page(0, 33), 400);
    {
        forms::ScopedMsgBoxAnswer no{forms::MsgBox::Result::No};
        m_dev->clearCalls();
        click(QStringLiteral("cmdFactorySettings"));
        EXPECT_TRUE(writes().empty());
    }
    forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
    click(QStringLiteral("cmdFactorySettings"));
    EXPECT_EQ(motor().page(0, 33), 200);
    EXPECT_EQ(p.userRegister(33), 200);

    // Not in manufacturer mode: the commands stay hidden.
    openPage({1});
    EXPECT_TRUE(ctl(QStringLiteral("cmdSWReset"))->isHidden());
}

// A number that lies outside its field as typed is refused before it is rounded or limited: the
// field keeps what was typed, and Apply says which entry it refused and writes nothing; emptied, the
// field shows what it held.
TEST_F(StepperPage, AnEntryOutsideItsFieldAsTypedIsRefusedAndEndsTheNextApply)
{
    stepperStation(false);
    Probe p = openPage({});
    struct Case {
        const char* field;
        const char* text;
        const char* said;   // what the refusal says after the text typed
    };
    // These fields hold whole units (register values, current steps, positions in steps): a
    // fraction is no whole number, never rounded into one.
    const Case cases[] = {
        {"lblRegValue_35", "100,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 100"},
        {"lblRegValue_35", "60,5", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 100"},
        {"lblRegValue_43", "10", "liegt nicht zwischen 15 und 100"},   // a typed coil current below 15 %
        {"lblRegValue_47", "7,3", "ist keine ganze Zahl und liegt nicht zwischen 0 und 7"},
        {"lblRegValue_51", "abc", "ist keine Zahl; erwartet wird eine Zahl zwischen"},
        {"txtCurrent_3", "15,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 15"},
        {"txtCurrent_3", "14,6", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 15"},
        {"txtTargetVelo_2", "2047,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 2047"},
        {"txtTargetVelo_2", "2046,6", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 2047"},
        {"txtTargetVelo_2", "3000", "liegt nicht zwischen 0 und 2047"},           // no longer taken as 2047
        {"txtTargetAccel_1", "-1", "liegt nicht zwischen 0 und 2047"},
        {"txtTargetPos_4", "4294967296", "liegt nicht zwischen -2147483648 und 4294967295"},   // no longer taken as 4294967295
        {"txtTargetPos_16", "-2147483649", "liegt nicht zwischen -2147483648 und 4294967295"},
        {"txtTargetPos_5", "-10,5", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -2147483648 und 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        const QString field = QLatin1String(c.field);
        const QString before = shown(field);
        type(field, QLatin1String(c.text));
        EXPECT_EQ(shown(field), QLatin1String(c.text)) << "the field keeps what was typed";
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            for (const std::string& a : terminalAccesses())
                EXPECT_NE(a.front(), 'w') << a;
            ASSERT_EQ(answers.messages().size(), 1u);
            const QString message = answers.messages()[0].text;
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\" %2").arg(QLatin1String(c.text), QString::fromUtf8(c.said))))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("Es wurde nichts geschrieben."))) << message.toStdString();
        }
        type(field, QString());
        EXPECT_EQ(shown(field), before);
    }
    EXPECT_EQ(p.userRegister(35), 50);
    // Entries inside their fields are taken as typed, and the next Apply writes them.
    type(QStringLiteral("lblRegValue_43"), QStringLiteral("15"));
    type(QStringLiteral("txtCurrent_3"), QStringLiteral("15"));
    type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
    type(QStringLiteral("txtTargetPos_4"), QStringLiteral("-2147483648"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 43), 15);
    EXPECT_EQ(p.currentTableValue(3), 15);
    EXPECT_EQ(motor().page(3, 34), 2047);
    EXPECT_EQ(motor().page(2, 40), 0);
    EXPECT_EQ(motor().page(2, 41), 0x8000);
}

// Typed key by key into each kind of field and left: a refused entry stays as typed and the line
// under the tabs says why at once; every Apply while it stands names it and writes nothing to the
// terminal; corrected and left, the next Apply writes what was typed.
TEST_F(StepperPage, ARefusedEntryStaysAsTypedIsToldAtOnceAndEndsEveryApplyUntilCorrected)
{
    stepperStation(false);
    Probe p = openPage({});
    const struct {
        const char* field;
        const char* refused;
        const char* reason;
        const char* corrected;
        std::function<int(sim::StepperTerminal&)> written;
        int expected;
    } cases[] = {
        {"lblRegValue_35", "100,4", "max. Spulenstrom A: \"100,4\" ist keine ganze Zahl und liegt nicht zwischen 0 und 100", "60",
         [](sim::StepperTerminal& m) { return m.page(0, 35); }, 60},
        {"lblRegValue_51", "abc", "Anzahl Impulse pro Umdrehung: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047", "400",
         [](sim::StepperTerminal& m) { return m.page(0, 51); }, 400},
        {"txtTargetPos_4", "4294967296", "Position 4: \"4294967296\" liegt nicht zwischen -2147483648 und 4294967295",
         "1000", [](sim::StepperTerminal& m) { return m.page(2, 40); }, 1000},
        {"txtTargetVelo_2", "3000", "Geschwindigkeit 2: \"3000\" liegt nicht zwischen 0 und 2047", "1500",
         [](sim::StepperTerminal& m) { return m.page(3, 34); }, 1500},
        {"txtTargetAccel_1", "-1", "Beschleunigung 1: \"-1\" liegt nicht zwischen 0 und 2047", "700",
         [](sim::StepperTerminal& m) { return m.page(3, 49); }, 700},
        {"txtCurrent_3", "15,4", "Stromtabelle, Wert 4: \"15,4\" ist keine ganze Zahl und liegt nicht zwischen 0 und 15", "9",
         [](sim::StepperTerminal& m) { return (m.page(1, 32) >> 12) & 0xF; }, 9},
        {"txtControlData_1", "5000", "V max: \"5000\" liegt nicht zwischen 0 und 976,086", "0",
         [](sim::StepperTerminal& m) { return m.page(0, 39); }, 1},
    };
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.refused);
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        // The coil current table takes typing at the finest step width (the calculator may have
        // set another), the path-control fields while the motor is enabled.
        auto typable = [&] {
            if (QLatin1String(c.field).startsWith(QLatin1String("txtCurrent")))
                click(QStringLiteral("optStepMode_0"));
            if (!field->isEnabled())
                enableMotor();
        };
        typable();
        const QString refused = QString::fromUtf8(c.refused);
        const QString reason = QString::fromUtf8(c.reason);
        const qsizetype reports = p.reports().size();
        m_dev->clearCalls();
        ASSERT_TRUE(typeKeysAndLeave(field, refused));
        EXPECT_EQ(field->text(), refused) << "the field keeps what was typed";
        ASSERT_EQ(p.reports().size(), reports + 1);
        EXPECT_EQ(p.reports().constLast().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
        EXPECT_EQ(state->text(), p.reports().constLast());
        EXPECT_FALSE(state->isHidden());
        for (int attempt = 0; attempt < 2; ++attempt) {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text.toStdString(), (reason + QStringLiteral("\nEs wurde nichts geschrieben.")).toStdString());
            EXPECT_EQ(field->text(), refused);
        }
        for (const std::string& a : terminalAccesses())
            EXPECT_NE(a.front(), 'w') << a;
        // Each tab shown in turn (the calculator sets its registers anew, the commissioning tab
        // takes the path-control fields again): the field still holds what was typed.
        auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
        const int shownTab = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            EXPECT_EQ(field->text(), refused) << "tab " << tab;
        }
        tabs->setCurrentIndex(shownTab);
        EXPECT_EQ(state->text().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());

        typable();
        ASSERT_TRUE(typeKeysAndLeave(field, QString::fromUtf8(c.corrected)));
        EXPECT_TRUE(state->text().isEmpty()) << state->text().toStdString();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
        EXPECT_EQ(c.written(motor()), c.expected);
    }
}

// A coil current entry refused in one bank of the table keeps its text there: another bank shows
// its own values, and the refused text comes back with its bank; emptied, the entry shows its value.
TEST_F(StepperPage, ARefusedCoilCurrentStaysWithItsBankOfTheTable)
{
    stepperStation(false);
    openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
    click(QStringLiteral("optStepMode_0"));
    auto* bank = ctl<QComboBox>(QStringLiteral("cmbCurrent"));
    auto* field = ctl<QLineEdit>(QStringLiteral("txtCurrent_4"));
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("20")));
    const QString inBank0 = QStringLiteral("\"20\"");
    bank->setCurrentIndex(1);
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("x")));
    bank->setCurrentIndex(2);
    EXPECT_NE(field->text(), QStringLiteral("x"));
    EXPECT_NE(field->text(), QStringLiteral("20"));
    bank->setCurrentIndex(0);
    EXPECT_EQ(field->text(), QStringLiteral("20"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(),
                  "Stromtabelle, Wert 5: \"20\" liegt nicht zwischen 0 und 15\n"
                  "Stromtabelle, Wert 21: \"x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 15\nEs wurde nichts geschrieben.");
    }
    ASSERT_TRUE(typeKeysAndLeave(field, QString()));
    bank->setCurrentIndex(1);
    EXPECT_EQ(field->text(), QStringLiteral("x"));
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("3")));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
    EXPECT_EQ(motor().page(1, 37) & 0xF, 3) << "entry 21";

    // The table replaced whole by the sine the user asked for: its refused entries end with it.
    bank->setCurrentIndex(0);
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("20")));
    {
        forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
        click(QStringLiteral("cmdSetSinus"));
    }
    EXPECT_EQ(field->text(), QString::number(termhw::stepper::sineTemplate()[4]));
    forms::ScopedMsgBoxAnswer after{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(after.messages().empty()) << after.messages().value(0).text.toStdString();
    EXPECT_EQ(motor().page(1, 33) & 0xF, termhw::stepper::sineTemplate()[4]) << "entry 5";
}

TEST_F(StepperPage, PathControlFieldWritesItsRegisterInsideTheBracketAndRefusesText)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("abc"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.userRegister(39), 1049);
    type(QStringLiteral("txtControlData_1"), QStringLiteral("0"));
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("0,000"));
    EXPECT_EQ(terminalAccesses(),
              (std::vector<std::string>{"w4=0", "w31=" + std::to_string(devcom::stepperPageCodeWord()), "w39", "w31=0"}));
    EXPECT_EQ(motor().page(0, 39), 1);
    EXPECT_EQ(p.userRegister(39), 1);

    // Above what the terminal can run: refused and told, not limited and written; the field keeps
    // what was typed, and emptied it shows what R39 holds.
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("5000"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.userRegister(39), 1);
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("5000"));
    type(QStringLiteral("txtControlData_1"), QString());
    const QString held = shown(QStringLiteral("txtControlData_1"));
    EXPECT_NE(held, QStringLiteral("5000"));
    type(QStringLiteral("txtControlData_1"), QStringLiteral("abc"));
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("abc"));
    type(QStringLiteral("txtControlData_1"), QString());
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), held) << "the field shows what R39 holds";
    EXPECT_TRUE(writes().empty());
    type(QStringLiteral("txtControlData_1"), QStringLiteral("5000"));
    EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("\"5000\" liegt nicht zwischen 0 und ")))
        << text(QStringLiteral("lblDeviceState")).toStdString();
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
}

// On a small screen the state line lies below the part of the page in sight: a refusal it tells goes
// to the report box as well, once while it stands; in sight, the line alone tells it.
TEST_F(StepperPage, ARefusalBelowThePartInSightIsReported)
{
    stepperStation(false);
    openPage({});
    m_dev->clearCalls();
    {
        ScopedReportCapture capture;
        typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
        ASSERT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("\"5000\"")));
        EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join(QLatin1Char('\n')).toStdString();
        typeKeys(QStringLiteral("lblRegValue_41"), QString());
    }
    m_view->resize(900, 420);
    QCoreApplication::processEvents();
    ScopedReportCapture capture;
    typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
    ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(capture.lines()[0].contains(QStringLiteral("\"5000\""))) << capture.lines()[0].toStdString();
    typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
    EXPECT_EQ(capture.lines().size(), 1) << "told once while it stands";
    // Each new refusal is told on its own, the earlier ones not again with it.
    typeKeys(QStringLiteral("lblRegValue_43"), QStringLiteral("6000"));
    typeKeys(QStringLiteral("txtTargetPos_0"), QStringLiteral("1.5x"));
    const QString all = capture.lines().join(QLatin1Char('\n'));
    ASSERT_EQ(capture.lines().size(), 3) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"5000\"")), 1) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"6000\"")), 1) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"1.5x\"")), 1) << all.toStdString();
    EXPECT_TRUE(writes().empty());
}

TEST_F(StepperPage, OpeningWritesNothingToTheDrive)
{
    stepperStation(false);
    Probe p = openPage({});
    EXPECT_TRUE(p.processDataInfo());
    EXPECT_EQ(m_messages, 0);
    EXPECT_TRUE(ctl(QStringLiteral("Frame_5"))->isHidden());   // path control with process data: open
    commissioningTab();
    advance(2000);
    EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty());
    EXPECT_FALSE(motor().enabled());
    // Closing a page that never drove the motor writes nothing to it either.
    p.Terminate();
    EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty());
}

TEST_F(StepperPage, JogMovesTheMotorAndStopsOnReleaseAndFocusLoss)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QAbstractButton* plus = button(QStringLiteral("cmdRight_0"));
    ASSERT_TRUE(plus->isEnabled());

    QTest::mousePress(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 50));
    const int32_t before = motor().position();
    advance(1000);
    EXPECT_GT(motor().position(), before + 100);
    QTest::mouseRelease(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
    advance(500);
    const int32_t stopped = motor().position();
    advance(1000);
    EXPECT_EQ(motor().position(), stopped);

    // "-" backwards, then the page loses the focus: the jog stops.
    QAbstractButton* minus = button(QStringLiteral("cmdLeft_0"));
    QTest::mousePress(minus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs().second, -50);
    advance(1000);
    EXPECT_LT(motor().position(), stopped);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(minus, &out);
    EXPECT_EQ(lastOutputs().second, 0);
    minus->setDown(false);

    // A release that never comes: the next tick finds the button up and stops the jog.
    QTest::mousePress(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs().second, 50);
    plus->setDown(false);
    advance(1000);
    EXPECT_EQ(lastOutputs().second, 0);
    EXPECT_EQ(ctl<QSlider>(QStringLiteral("sldSpeed"))->value(), 0);
}

// Tab and Shift+Tab on a jog button move the focus on and never drive the motor; F6 and the keys
// held with Ctrl or Alt neither. Any other key held on the button still jogs.
TEST_F(StepperPage, TabLeavesAJogButtonWithoutDrivingTheMotor)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    m_view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view->window()));
    QAbstractButton* plus = button(QStringLiteral("cmdRight_0"));
    const int32_t before = motor().position();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Key& k : {Key{Qt::Key_Tab, Qt::NoModifier}, Key{Qt::Key_Backtab, Qt::ShiftModifier},
                         Key{Qt::Key_Tab, Qt::NoModifier}, Key{Qt::Key_F6, Qt::NoModifier},
                         Key{Qt::Key_Q, Qt::AltModifier}, Key{Qt::Key_Shift, Qt::ShiftModifier},
                         Key{Qt::Key_Control, Qt::ControlModifier}, Key{Qt::Key_Alt, Qt::AltModifier}}) {
        SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, k.key, k.mods);
        advance(300);
        if (k.key == Qt::Key_Tab || k.key == Qt::Key_Backtab)
            EXPECT_FALSE(plus->hasFocus()) << "the focus stays on the jog button";
        EXPECT_EQ(motor().position(), before);
        EXPECT_EQ(lastOutputs().second, 0) << "the motor was driven";
    }
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyPress(plus, Qt::Key_Space);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 50));
    QTest::keyRelease(plus, Qt::Key_Space);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
}

// Transfer pressed by its access key (Alt+T, in German Alt+Ü) or clicked while a register field
// still holds what is being typed: the entry is taken first and written, or refused by name with
// nothing written and the field keeping it.
TEST_F(StepperPage, TransferTakesTheEntryStillBeingTypedByItsAccessKeyAndByClick)
{
    struct Case {
        int language;
        const char* typed;
        bool accessKey;
    };
    for (const Case& c : {Case{9, "400", true}, Case{7, "400", true}, Case{9, "400", false}, Case{9, "abc", true},
                          Case{7, "abc", true}, Case{7, "abc", false}}) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.typed + (c.accessKey ? " key" : " click"));
        stepperStation(false);
        openInLanguage(c.language);
        const int before = motor().page(0, 33);
        ASSERT_NE(before, 400);
        auto* field = ctl<QLineEdit>(QStringLiteral("lblRegValue_33"));
        ASSERT_TRUE(typeKeysAndStay(field, QLatin1String(c.typed)));
        forms::ScopedMsgBoxAnswer answers;
        if (c.accessKey)
            pressAccessKey(c.language == 7 ? Qt::Key_Udiaeresis : Qt::Key_T);
        else
            QTest::mouseClick(button(QStringLiteral("cmdApply")), Qt::LeftButton);
        if (QLatin1String(c.typed) == QLatin1String("abc")) {
            EXPECT_EQ(motor().page(0, 33), before);
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("\"abc\""))) << answers.texts().front().toStdString();
            EXPECT_EQ(field->text(), QStringLiteral("abc"));
        } else {
            EXPECT_EQ(motor().page(0, 33), 400);
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_EQ(field->text(), QStringLiteral("400"));
        }
        m_view.reset();
    }
}

TEST_F(StepperPage, FastJogDoublesEveryThreeSecondsWhileHeld)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QAbstractButton* fast = button(QStringLiteral("cmdRight_1"));
    QTest::mousePress(fast, Qt::LeftButton);
    auto* slider = ctl<QSlider>(QStringLiteral("sldSpeed"));
    EXPECT_EQ(slider->value(), 200);
    advance(2999);
    EXPECT_EQ(slider->value(), 200);
    advance(1);
    EXPECT_EQ(slider->value(), 400);
    advance(3000);
    EXPECT_EQ(slider->value(), 800);
    EXPECT_EQ(lastOutputs().second, 800);
    QTest::mouseRelease(fast, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 0);
    advance(6000);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(StepperPage, CancelDisablesTheDriveAndAsksToBeClosedOnceItStands)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    ASSERT_TRUE(p.holdsLease());
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(400);
    QSignalSpy unload(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    const qint64 clicked = WaitClock::instance().now();
    click(QStringLiteral("cmdCancel"));
    // At once: the drive stopped and disabled, the wait panel up; the page waits on the clock.
    EXPECT_EQ(WaitClock::instance().now(), clicked);
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_TRUE(ctl(QStringLiteral("picWait"))->isVisible());
    EXPECT_TRUE(page().waitingForStandstill());
    EXPECT_TRUE(p.holdsLease()) << "released only once the motor stands";
    EXPECT_EQ(unload.count(), 0);
    advance(3000);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_FALSE(p.holdsLease());
    ASSERT_EQ(unload.count(), 1);
    EXPECT_EQ(unload.at(0).at(0).toString(), QStringLiteral("ReqUnload"));
    const int32_t at = motor().position();
    advance(1000);
    EXPECT_EQ(motor().position(), at);
    EXPECT_TRUE(p.reports().isEmpty()) << p.reports().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepperPage, AMotorThatNeverStopsEndsTheWaitsAfterTheirBound)
{
    stepperStation(false, QStringLiteral("<Option name=\"stuck\" value=\"on\"/>"));
    Probe p = openPage({});
    enableMotor();
    advance(100);
    // STOP: the page answers at once and watches the motor on timer steps; only STOP can be pressed.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    click(QStringLiteral("cmdStop"));
    EXPECT_TRUE(page().waitingForStandstill());
    EXPECT_TRUE(p.reports().isEmpty());
    EXPECT_FALSE(enabled(QStringLiteral("cmdEnable")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdRight_0")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdStop")));
    advance(termhw::configQT2791::kStandstillReads * termhw::configQT2791::kStopPauseMs, 10);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_EQ(p.reports().size(), 1);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(enabled(QStringLiteral("cmdEnable")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdRight_0")));

    // Cancel: ReqUnload comes after the bound of the close's wait, with a report.
    QSignalSpy unload(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    click(QStringLiteral("cmdCancel"));
    advance(termhw::configQT2791::kStandstillReads * termhw::configQT2791::kPauseMs - 100);
    EXPECT_EQ(unload.count(), 0);
    advance(100);
    EXPECT_EQ(unload.count(), 1);
    EXPECT_EQ(p.reports().size(), 2);
}

TEST_F(StepperPage, SwitchingTheMotorOffWaitsForItsStandstill)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(1030);   // the motor has moved since the last refresh
    click(QStringLiteral("cmdEnable"));
    // Speed 0 at once; the motor stays enabled while it brakes.
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
    EXPECT_TRUE(page().waitingForStandstill());
    advance(1000);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_FALSE(enabled(QStringLiteral("cmdRight_0")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdEnable")));
}

TEST_F(StepperPage, ClosedByTheProgramTheDriveIsDisabledWithoutWaiting)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(400);
    const qint64 before = WaitClock::instance().now();
    p.Terminate();
    EXPECT_EQ(WaitClock::instance().now(), before);
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_FALSE(p.holdsLease());
    EXPECT_FALSE(page().waitingForStandstill());
}

TEST_F(StepperPage, SetPositionRefusesTextThatIsNoNumber)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    setText(QStringLiteral("txtPosition_0"), QStringLiteral("abc"));
    m_dev->clearCalls();
    click(QStringLiteral("cmdSetPos"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.reports().constLast().toStdString(),
              "Ist-Position: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen -33554432,000 mm und "
              "33554431,984 mm. Es wurde nichts geschrieben.");
    // Typed key by key and left, a text that is no position is named at once (a point is no decimal
    // point in German), the field keeps it and nothing reaches the terminal.
    for (const char* typed : {"2.500", "abc"}) {
        SCOPED_TRACE(typed);
        const qsizetype reports = p.reports().size();
        m_dev->clearCalls();
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtPosition_0")), QLatin1String(typed)));
        EXPECT_EQ(shown(QStringLiteral("txtPosition_0")), QLatin1String(typed));
        ASSERT_EQ(p.reports().size(), reports + 1);
        EXPECT_EQ(p.reports().constLast().toStdString(),
                  "Ist-Position: \"" + std::string(typed) + "\" ist keine Zahl; erwartet wird eine Zahl zwischen "
                  "-33554432,000 mm und 33554431,984 mm.");
        EXPECT_TRUE(writes().empty());
    }
    const qsizetype reports = p.reports().size();
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtPosition_0")), QStringLiteral("2,5")));
    EXPECT_EQ(p.reports().size(), reports) << "a position is taken without a word";
    // 10 mm at 100 mm per revolution, 200 full steps of 1/32: 640 counts.
    setText(QStringLiteral("txtPosition_0"), QStringLiteral("10"));
    click(QStringLiteral("cmdSetPos"));
    advance(10);
    EXPECT_EQ(motor().position(), 640);
}

// A target the drive cannot run to is refused by the field, the text typed key by key and the range
// in mm (the positions whose steps fit the register pair R2/R3; 100 mm per revolution, 200 full steps
// of 1/32); nothing reaches the terminal. A relative run counts from the actual position shown.
TEST_F(StepperPage, ATargetPositionThatCannotBeRunToIsRefusedByFieldTextAndRange)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    const struct {
        int target;
        bool relative;
        const char* typed;
        const char* told;
    } cases[] = {
        {0, false, "abc", "Ziel-Position 1: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen -33554432,000 mm und "
                          "33554431,984 mm"},
        {1, false, "40000000", "Ziel-Position 2: \"40000000\" liegt nicht zwischen -33554432,000 mm und 33554431,984 mm"},
        {0, false, "", "Ziel-Position 1: kein Wert eingegeben; erwartet wird eine Zahl zwischen -33554432,000 mm und "
                       "33554431,984 mm"},
        {1, true, "33554431,984", "Ziel-Position 2: \"33554431,984\" von der Ist-Position 0,015 mm aus liegt nicht "
                                  "zwischen -33554432,000 mm und 33554431,984 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* relative = ctl<QCheckBox>(QStringLiteral("chkIncremental"));
        if (relative->isChecked() != c.relative)
            relative->click();
        if (c.relative)
            ctl<QLabel>(QStringLiteral("lblPosition_1"))->setText(QStringLiteral("0,015"));
        typeKeys(QStringLiteral("txtTargetPosition_%1").arg(c.target), QLatin1String(c.typed));
        m_dev->clearCalls();
        click(QStringLiteral("cmdGoPosition_%1").arg(c.target));
        advance(200);
        EXPECT_EQ(p.reports().constLast().toStdString(), std::string(c.told) + ". Es wurde nichts geschrieben.");
        for (const auto& w : writes())
            EXPECT_FALSE(w.position == 1 && w.first == 2) << "no target reaches R2/R3";
    }
    // A target within the range runs: 10 mm are 640 steps.
    ctl<QCheckBox>(QStringLiteral("chkIncremental"))->setChecked(false);
    typeKeys(QStringLiteral("txtTargetPosition_0"), QStringLiteral("10"));
    m_dev->clearCalls();
    click(QStringLiteral("cmdGoPosition_0"));
    advance(200);
    bool ran = false;
    for (const auto& w : writes())
        ran = ran || (w.position == 1 && w.first == 2 && w.data.size() == 2 && w.data[0] == 640 && w.data[1] == 0);
    EXPECT_TRUE(ran);
}

// The most the terminal runs, as the refusal names it, is itself taken: the limit is compared at the
// decimals the field and the message show (here both round up: 97.6086 and 1489.3885).
TEST_F(StepperPage, APathControlLimitTakesTheMostItsRefusalNames)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    typeKeys(QStringLiteral("txtCalcValue_1"), QStringLiteral("5"));
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("50"));
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    // The fields take typing while the motor is enabled.
    enableMotor();
    const struct {
        int field;
        const char* most;
    } cases[] = {{1, "97,609"}, {2, "1489,389"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.most);
        const QString field = QStringLiteral("txtControlData_%1").arg(c.field);
        typeKeys(field, QStringLiteral("99999999"));
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState"))
                        .contains(QStringLiteral("\"99999999\" liegt nicht zwischen 0 und %1.").arg(QLatin1String(c.most))))
            << text(QStringLiteral("lblDeviceState")).toStdString();
        m_dev->clearCalls();
        const qsizetype reports = p.reports().size();
        typeKeys(field, QLatin1String(c.most));
        EXPECT_EQ(p.reports().size(), reports) << p.reports().constLast().toStdString();
        EXPECT_EQ(shown(field), QLatin1String(c.most));
        EXPECT_EQ(motor().page(0, 38 + c.field), 2047);
        EXPECT_EQ(p.userRegister(38 + c.field), 2047);
    }
}

// The calculator hands registers over only from boxes it can take as typed: a box it cannot take
// keeps the text, says why (the field, the text, the range), changes no register, and ends the next
// Apply with its name, writing nothing.
TEST_F(StepperPage, TheCalculatorRefusesWhatItCannotTurnIntoRegistersAndTheBoxKeepsIt)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    const int regs[] = {33, 34, 35, 36, 38, 39, 40, 41, 46, 58};
    auto image = [&p, &regs] {
        std::vector<int> out;
        for (int r : regs)
            out.push_back(p.userRegister(r));
        return out;
    };
    const std::vector<int> before = image();
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    ASSERT_EQ(p.userRegister(40), 14);
    const struct {
        int box;
        const char* typed;
        const char* reason;
    } cases[] = {
        {5, "70000", "max. Geschwindigkeit: \"70000\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s"},
        {5, "-1", "max. Geschwindigkeit: \"-1\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s"},
        {5, "abc", "max. Geschwindigkeit: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0,477 mm/s und 62469,482 mm/s"},
        {1, "x", "Vorschub pro Umdrehung: \"x\" ist keine Zahl; erwartet wird eine Zahl ab 0,001 mm"},
        {5, "", "max. Geschwindigkeit: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0,477 mm/s und 62469,482 mm/s"},
        {0, "2", "maximaler Spulenstrom: \"2\" liegt nicht zwischen 0,01 A und 1,50 A"},
        {0, "0,005", "maximaler Spulenstrom: \"0,005\" liegt nicht zwischen 0,01 A und 1,50 A"},
        {1, "0", "Vorschub pro Umdrehung: \"0\" ist kleiner als 0,001 mm"},
        {2, "40000", "Vollschritte pro Umdrehung (Motor): \"40000\" liegt nicht zwischen 1 und 32767"},
        {4, "2000", "min. Geschwindigkeit: \"2000\" liegt nicht zwischen 0,954 mm/s und 1952,171 mm/s bei der Schrittweite 1/32"},
        {6, "40000", "max. Beschleunigung: \"40000\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {8, "7", "max. Verzögerung: \"7\" ergibt bei der Schrittweite 1/32 den Registerwert 0; erwartet wird eine Zahl "
                 "zwischen 14,552 mm/s² und 29787,770 mm/s²"},
        {6, "0", "max. Beschleunigung: \"0\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {7, "40000", "Prozessdaten: \"40000\" liegt nicht zwischen -32768 und 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " <- \"" + c.typed + "\"");
        const QString field = QStringLiteral("txtCalcValue_%1").arg(c.box);
        const QString previous = shown(field);
        typeKeys(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(field), QString::fromUtf8(c.typed)) << "the box keeps what was typed";
        EXPECT_EQ(image(), before);
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(p.reports().constLast().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(reason)) << answers.messages()[0].text.toStdString();
        }
        EXPECT_TRUE(writes().empty()) << "Apply sends nothing";
        typeKeys(field, previous);
        EXPECT_EQ(image(), before);
    }
    // The process-data value is no parameter: 0 stands for a motor at rest.
    typeKeys(QStringLiteral("txtCalcValue_7"), QStringLiteral("0"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_7")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("lblMotorParamVal_16")), QStringLiteral("0,00"));
}

// Two boxes refused together are both named: a rate beside a refused maximum velocity is judged at
// the step width the page holds, not passed over until the maximum is corrected.
TEST_F(StepperPage, TheCalculatorNamesEveryRefusedBoxNotOnlyTheFirst)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("70000"));
    typeKeys(QStringLiteral("txtCalcValue_6"), QStringLiteral("40000"));
    const QString velocity = QStringLiteral("max. Geschwindigkeit: \"70000\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s");
    const QString accel = QStringLiteral("max. Beschleunigung: \"40000\" liegt nicht zwischen 14,552 mm/s² und 29787,770 "
                                         "mm/s² bei der Schrittweite 1/32");
    EXPECT_EQ(p.reports().constLast().toStdString(),
              (velocity + QStringLiteral("; ") + accel + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(velocity)) << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(answers.messages()[0].text.contains(accel)) << answers.messages()[0].text.toStdString();
    }
    EXPECT_TRUE(writes().empty());
}

// The least a rate's refusal names is what register value 1 stands for at the chosen step width:
// typed (with the decimal comma too), it gives register value 1, and a rate below it is refused.
TEST_F(StepperPage, TheLeastACalculatorBoxNamesIsTakenAsTyped)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    const struct {
        int box;
        const char* least;
        int reg;
        const char* below;
        const char* reason;
    } cases[] = {
        {6, "14,552", 40, "8",
         "max. Beschleunigung: \"8\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {8, "14,552", 58, "10,5",
         "max. Verzögerung: \"10,5\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {4, "0,954", 38, "0,5",
         "min. Geschwindigkeit: \"0,5\" liegt nicht zwischen 0,954 mm/s und 1952,171 mm/s bei der Schrittweite 1/32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.least);
        const QString field = QStringLiteral("txtCalcValue_%1").arg(c.box);
        typeKeys(field, QString::fromUtf8(c.below));
        EXPECT_EQ(p.reports().constLast(), QString::fromUtf8(c.reason) + QStringLiteral(". Es wurde nichts geschrieben."));
        const qsizetype reports = p.reports().size();
        typeKeys(field, QString::fromUtf8(c.least));
        EXPECT_EQ(p.reports().size(), reports) << p.reports().constLast().toStdString();
        EXPECT_EQ(p.userRegister(c.reg), 1);
        EXPECT_EQ(p.userRegister(46), 5);
    }
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 40), 1);
    EXPECT_EQ(motor().page(0, 58), 1);
    EXPECT_EQ(motor().page(0, 38), 1);
}

// The speed the refusal names as the most is taken, at full step; an acceleration that rounds to
// register value 0 there is refused with its reason until it is raised; a later speed brings the
// finer step width back and the accelerations stay above 0.
TEST_F(StepperPage, TheCalculatorWritesNoAccelerationTheUserAskedForAsZero)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("62469,482"));
    EXPECT_EQ(p.userRegister(39), 1049);
    EXPECT_EQ(p.userRegister(46), 5);
    EXPECT_EQ(p.userRegister(40), 14);
    const QString reports = p.reports().constLast();
    EXPECT_TRUE(reports.contains(QStringLiteral("max. Beschleunigung: \"203,727\" ergibt bei der Schrittweite 1/1 den "
                                                "Registerwert 0; erwartet wird eine Zahl zwischen 465,661 mm/s² und "
                                                "953208,655 mm/s²")))
        << reports.toStdString();
    EXPECT_TRUE(reports.contains(QStringLiteral("max. Verzögerung: \"203,727\" ergibt"))) << reports.toStdString();
    // Shown whole under the tabs.
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    EXPECT_EQ(state->text(), reports);
    EXPECT_LE(state->heightForWidth(state->width()), state->height());
    if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt2791-calculator-refused.png"));

    typeKeys(QStringLiteral("txtCalcValue_6"), QStringLiteral("1000"));
    EXPECT_EQ(p.userRegister(39), 1049) << "the deceleration still rounds to 0";
    typeKeys(QStringLiteral("txtCalcValue_8"), QStringLiteral("1000"));
    EXPECT_EQ(p.userRegister(39), 2047);
    EXPECT_EQ(p.userRegister(46), 0);
    EXPECT_EQ(p.userRegister(40), 2);
    EXPECT_EQ(p.userRegister(58), 2);

    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("1500"));
    EXPECT_EQ(p.userRegister(46), 5);
    EXPECT_EQ(p.userRegister(40), 69);
    EXPECT_EQ(p.userRegister(58), 69);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 40), 69);
    EXPECT_EQ(motor().page(0, 46), 5);
}

TEST_F(StepperPage, TheCalculatorLeavesTheRegistersOfATerminalWithoutFullSteps)
{
    // A terminal without full steps: the calculator shows what it can, the registers stay.
    stepperStation(false);
    const uint16_t words[] = {devcom::stepperPageCodeWord(), 0, 0};
    m_dev->station().write(1, 0, family::kRegCodeWord, 1, &words[0]);
    m_dev->station().write(1, 0, 33, 1, &words[1]);
    m_dev->station().write(1, 0, family::kRegCodeWord, 1, &words[2]);
    Probe blank = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    const int r39 = blank.userRegister(39);
    type(QStringLiteral("txtCalcValue_1"), QStringLiteral("50"));
    EXPECT_EQ(blank.userRegister(33), 0);
    EXPECT_EQ(blank.userRegister(39), r39);
}

TEST_F(StepperPage, ApplicationParametersAreSavedAndReadWithEitherSeparator)
{
    stepperStation(false);
    RegAccess reg;
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Terminals\\QT2791");
    // The first opening creates the defaults.
    openPage({0, 0, true, false});
    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), value));
    EXPECT_EQ(value, QStringLiteral("100,0"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("100,0"));
    // A feed of 50 mm: the calculator's registers follow, and the close saves the box's text.
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    type(QStringLiteral("txtCalcValue_1"), QStringLiteral("50"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("50,0"));
    page().Terminate();
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), value));
    EXPECT_EQ(value, QStringLiteral("50,0"));
    // Read back under a comma as well as a point.
    reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), QStringLiteral("75,5"));
    openPage({0, 0, true, false});
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("75,5"));
}

// Values typed on the settings tab are what the calculator computes from: full steps 400 and coil
// B at 80 % typed, then the feed changed on the calculations tab, and both stay as typed (the box
// of the full steps shows them), while the rates follow the new feed; Apply writes them.
TEST_F(StepperPage, TheCalculatorComputesFromTheRegistersTypedAndReplacesNoneUnseen)
{
    stepperStation(false);
    Probe p = openPage({});
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_33")), QStringLiteral("400")));
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_36")), QStringLiteral("80")));
    ASSERT_EQ(p.userRegister(33), 400);
    ASSERT_EQ(p.userRegister(36), 80);
    const int r35 = p.userRegister(35);
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_2")), QStringLiteral("400")) << "the calculator's box follows R33";
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    EXPECT_EQ(p.userRegister(33), 400) << "showing the calculator replaces nothing";
    EXPECT_EQ(p.userRegister(36), 80);
    const int r39 = p.userRegister(39);
    for (const char* feed : {"100,5", "50"}) {
        SCOPED_TRACE(feed);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_1")), QLatin1String(feed)));
        EXPECT_EQ(p.userRegister(33), 400);
        EXPECT_EQ(p.userRegister(35), r35);
        EXPECT_EQ(p.userRegister(36), 80);
        EXPECT_EQ(shown(QStringLiteral("txtCalcValue_2")), QStringLiteral("400"));
        if (QLatin1String(feed) == QLatin1String("100,5"))
            EXPECT_NE(p.userRegister(39), r39) << "the rates follow the feed";
    }
    // The coil current typed in the calculator sets both coils, as said.
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_0")), QStringLiteral("0,9")));
    EXPECT_EQ(p.userRegister(35), 60);
    EXPECT_EQ(p.userRegister(36), 60);
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_36")), QStringLiteral("80")));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
    apply();
    EXPECT_EQ(motor().page(0, 33), 400);
    EXPECT_EQ(motor().page(0, 35), 60);
    EXPECT_EQ(motor().page(0, 36), 80);
    EXPECT_EQ(motor().page(0, 39), p.userRegister(39));
}

// A number is shown and read in the interface's language whatever the machine's number settings (the
// German interface on a machine that writes a point, the English one on a machine that writes a
// comma): a group separator is never taken for a decimal point ("1,000" in English, "1.000" and
// "2.500" in German are no numbers, refused by name), in the register fields and the calculator's
// boxes alike; what is a number there reaches the terminal as typed, and what the page shows goes
// back unchanged by Transfer.
TEST_F(StepperPage, ANumberIsReadInTheInterfacesLanguageAndAGroupSeparatorIsNoDecimalPoint)
{
    struct LocaleGuard {
        ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
    } guard;
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        int language;
        QLocale locale;
        const char* field;
        const char* typed;
        const char* reason;
    } refused[] = {
        {9, german, "lblRegValue_51", "1,000", "\"1,000\" is not a number; enter a number between 0 and 2047"},
        {9, german, "txtCalcValue_1", "1,000", "\"1,000\" is not a number; enter a number of at least 0.001 mm"},
        {7, QLocale::c(), "lblRegValue_51", "1.000", "\"1.000\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047"},
        {7, QLocale::c(), "lblRegValue_51", "2.500", "\"2.500\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047"},
        {7, QLocale::c(), "txtCalcValue_1", "1.000", "\"1.000\" ist keine Zahl; erwartet wird eine Zahl ab 0,001 mm"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.field + " <- " + c.typed);
        QLocale::setDefault(c.locale);
        stepperStation(false);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(c.language));
        Probe p = page();
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(QLatin1String(c.field).startsWith(QLatin1String("txtCalc")) ? 3 : 2);
        std::vector<int> before;
        for (int r = 32; r < 64; ++r)
            before.push_back(p.userRegister(r));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(typeKeysAndLeave(field, QLatin1String(c.typed)));
        EXPECT_EQ(field->text(), QLatin1String(c.typed)) << "the field keeps what was typed";
        ASSERT_FALSE(p.reports().isEmpty());
        EXPECT_TRUE(p.reports().constLast().contains(QString::fromUtf8(c.reason))) << p.reports().constLast().toStdString();
        std::vector<int> after;
        for (int r = 32; r < 64; ++r)
            after.push_back(p.userRegister(r));
        EXPECT_EQ(after, before) << "no register follows a text that is no number";
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(writes().empty()) << "Apply sends nothing";
        m_view.reset();
    }
    // What the page shows is in the interface's notation and goes back unchanged; a coil current and
    // a feed typed in it reach the terminal as typed.
    const struct {
        int language;
        QLocale locale;
        const char* current;
        const char* feed;
        QChar other;
    } taken[] = {{7, QLocale::c(), "0,9", "2,5", u'.'}, {9, german, "0.9", "2.5", u','}};
    for (const auto& c : taken) {
        SCOPED_TRACE(c.language);
        QLocale::setDefault(c.locale);
        stepperStation(false);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(c.language));
        Probe p = page();
        std::vector<int> read;   // the numbers of the page (R32, its feature bits, Transfer sets anew)
        for (int r = 33; r < 64; ++r)
            read.push_back(motor().page(0, r));
        for (QWidget* w : m_view->findChildren<QWidget*>()) {
            const auto* e = qobject_cast<QLineEdit*>(w);
            const auto* l = qobject_cast<QLabel*>(w);
            const QString text = e ? e->text() : l ? l->text() : QString();
            static const QRegularExpression fraction(QStringLiteral("[0-9][.,][0-9]"));
            const QRegularExpressionMatch m = fraction.match(text);
            EXPECT_FALSE(m.hasMatch() && m.captured(0)[1] == c.other) << w->objectName().toStdString() << " " << text.toStdString();
        }
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
            apply();
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
        }
        std::vector<int> written;
        for (int r = 33; r < 64; ++r)
            written.push_back(motor().page(0, r));
        EXPECT_EQ(written, read) << "an unchanged Transfer writes back what was read";
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_1")), QLatin1String(c.feed)));
        EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QLatin1String(c.feed));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_0")), QLatin1String(c.current)));
        EXPECT_EQ(p.userRegister(35), 60);
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_51")), QStringLiteral("1000")));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(motor().page(0, 35), 60);
        EXPECT_EQ(motor().page(0, 36), 60);
        EXPECT_EQ(motor().page(0, 51), 1000);
        m_view.reset();
    }
}

// Every tab of the page, in German and in English, at the size the page gives itself: each text
// fits its control and no container cuts a control off (TARVIK_SCREENSHOT_DIR=folder saves the
// pictures).
TEST_F(StepperPage, EveryTabShowsItsTextsWholeInBothLanguages)
{
    stepperStation();
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(language));
        // The page asks for the room its controls take: at its own size none lies beyond its edge.
        const QRect used = m_view->findChild<ScrolledWindow*>()->contents()->childrenRect();
        EXPECT_LT(used.right(), m_view->width());
        EXPECT_LT(used.bottom(), m_view->height());
        const QList<QTabWidget*> tabs = m_view->findChildren<QTabWidget*>();
        ASSERT_FALSE(tabs.isEmpty());
        for (QTabWidget* t : tabs) {
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QCoreApplication::processEvents();
                const QString where = QStringLiteral("qt2791-%1-%2%3").arg(language).arg(t->objectName()).arg(i);
                for (QWidget* w : m_view->findChildren<QWidget*>()) {
                    if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
                                             || qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w)))
                        continue;
                    if (const auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
                        continue;
                    // A caption's text reaches into no control beside it (a lamp, a field), and
                    // keeps a gap to it.
                    if (const auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                        constexpr int kGap = 2;
                        const int needed = forms::textWidthNeeded(label) + kGap;
                        QRect text(label->x(), label->y(), needed, label->height());
                        if (label->alignment() & Qt::AlignRight)
                            text.moveRight(label->geometry().right());
                        else if (label->alignment() & Qt::AlignHCenter)
                            text.moveCenter(label->geometry().center());
                        for (const QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                            EXPECT_FALSE(other != label && other->isVisible() && other->geometry().intersects(text))
                                << where.toStdString() << ": " << w->objectName().toStdString() << " runs into "
                                << other->objectName().toStdString();
                    }
                    if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
                        EXPECT_LE(forms::lineEditWidthFor(edit, edit->text()), edit->width())
                            << where.toStdString() << ": " << w->objectName().toStdString() << " \"" << edit->text().toStdString() << '"';
                    } else {
                        EXPECT_LE(forms::textWidthNeeded(w), w->width()) << where.toStdString() << ": " << w->objectName().toStdString();
                    }
                    // Seen whole: no container up to the page cuts the control off.
                    for (const QWidget* c = w; c != m_view.get() && c->parentWidget(); c = c->parentWidget()) {
                        const QWidget* parent = c->parentWidget();
                        if (qobject_cast<const ScrolledWindow*>(parent->parentWidget()))
                            break;
                        EXPECT_TRUE(parent->rect().contains(c->geometry()))
                            << where.toStdString() << ": " << w->objectName().toStdString() << " cut off by "
                            << parent->objectName().toStdString();
                    }
                }
                if (!pictures.isEmpty())
                    m_view->grab().save(QDir(pictures).filePath(where + QStringLiteral(".png")));
            }
        }
        m_view.reset();
    }
}

TEST_F(StepperPage, OpensFromTheTreeOfAScannedStation)
{
    stepperStation(true);
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree();
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text().startsWith(QStringLiteral("Version ")));
}

TEST_F(StepperPage, TheShippedStationOpensThePageFromItsTreeAndTakesAChange)
{
    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/stepper.xml"));
    ASSERT_TRUE(m_dev);
    // Scanned without a mapping: the page says that it has no process data and opens all the same.
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree();
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValueType"))->text(), QStringLiteral("QT2791-0000"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text(), QStringLiteral("Version 3 D"));
    EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("lblRegValue_33"))->text(), QStringLiteral("200"));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("Frame_5"))->isHidden()) << "the commissioning tab stays covered";
    view->findChild<QAbstractButton*>(QStringLiteral("chkFeature_0"))->click();
    view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
    EXPECT_EQ(motor().page(0, 32) & 0x0001, 0x0001) << "auto-start ticked";
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
}

// Logged in, the shipped station's mapping names the terminal's six process-data variables: the page
// opens without a word about missing process data, and its commissioning tab drives the motor through
// the coupler's process image.
TEST_F(StepperPage, TheShippedStationMappedAtLoginDrivesTheMotor)
{
    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/stepper.xml"));
    ASSERT_TRUE(m_dev);
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree(true);
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(answers.messages().empty()) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("Frame_5"))->isHidden()) << "the commissioning tab is open";

    auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(4);
    view->findChild<QAbstractButton*>(QStringLiteral("cmdEnable"))->click();
    EXPECT_TRUE(motor().enabled()) << "Ctrl reached the terminal through output word 0";
}

// Refused entries standing in several fields at once are said whole under the tabs, in German and
// in English: the line grows to the height its text needs (TARVIK_SCREENSHOT_DIR=folder saves the
// pictures).
TEST_F(StepperPage, SeveralRefusedEntriesAreSaidWholeUnderTheTabsInBothLanguages)
{
    stepperStation();
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    const std::pair<const char*, const char*> entries[] = {
        {"lblRegValue_33", "99999999"}, {"lblRegValue_51", "abc"},  {"txtTargetPos_4", "4294967296"},
        {"txtTargetVelo_2", "3000"},    {"txtTargetAccel_1", "-1"}, {"txtCurrent_3", "15.4"},
    };
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(language));
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        click(QStringLiteral("optStepMode_0"));
        for (const auto& [field, typed] : entries)
            ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QLatin1String(field)), QLatin1String(typed)));
        auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
        EXPECT_TRUE(state->isVisible());
        for (const auto& [field, typed] : entries)
            EXPECT_TRUE(state->text().contains(QStringLiteral("\"%1\"").arg(QLatin1String(typed)))) << field;
        EXPECT_LE(state->heightForWidth(state->width()), state->height()) << "the line is said whole";
        const QRect used = m_view->findChild<ScrolledWindow*>()->contents()->childrenRect();
        EXPECT_GE(used.bottom(), state->geometry().bottom()) << "the page scrolls to the end of the line";
        if (!pictures.isEmpty()) {
            m_view->resize(m_view->width(), std::max(m_view->height(), used.bottom() + 40));
            QCoreApplication::processEvents();
            m_view->grab().save(QDir(pictures).filePath(QStringLiteral("qt2791-%1-refused.png").arg(language)));
        }
        m_view.reset();
    }
}
} // namespace
} // namespace tvk::test
