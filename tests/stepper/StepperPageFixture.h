#pragma once
// The stepper page's tests against the in-process simulated station: the page made through the
// component registry on a coupler and one stepper terminal, its controls by objectName, the time
// its timers see, and what reached the coupler's command table, the process image and the terminal.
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
inline constexpr const char* kProcessData =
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
        DevComPtr dev = o.online ? (m_device ? m_device : DevComPtr(m_dev)) : DevComPtr();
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
    // The device object openPage hands the page online (the simulated station's when empty).
    DevComPtr m_device;
    std::unique_ptr<ScannedStation> m_scanned;
    qint64 m_stationNow = 0;
    QMetaObject::Connection m_clockConnection;
    qsizetype m_messages = 0;
};

} // namespace tvk::test
