// Every view with a periodic transfer, opened as the program opens it (its component library, its
// ProgID, the device and the parameters of its tree entry) against the simulated station program:
// while the view polls, the station stalls, and the window's event loop must keep answering
// (support/WindowLateness.h). A view added to the program with a timer that talks to the station
// gets one line in the table.
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaces/ClassIds.h"
#include "interfaces/HResult.h"
#include "interfaces/ViewContract.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/support/poll/StationQueue.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/StationScan.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "viewkit/Params.h"

using namespace tvk;

namespace {

// One view with a periodic transfer: the station file it runs on, its ProgID, the bus position of
// the device it is opened on (-1: the station), and the parameter text of its tree entry.
struct PeriodicView {
    const char* name;
    const char* station;
    const char* progId;
    int pos;
    QString params;
};

QString viewParams(const char* userData, int displayMode = 0)
{
    Params p;
    p.LanguageId = 9;
    p.UserData = QString::fromLatin1(userData);
    p.DisplayMode = displayMode;
    return p.fullText();
}

const PeriodicView kViews[] = {
    {"station graphics", "demo.xml", clsid::kStationGraphProgId, -1, QStringLiteral("<Params><DisplayMode>2</DisplayMode></Params>")},
    {"I/O channel view", "demo.xml", "HvChanSrv.IoChView", 2, viewParams("0")},
    {"trace view", "demo.xml", "HvChanSrv.TraceView", -1, QString()},
};

class PeriodicTransferStall : public testing::TestWithParam<PeriodicView> {
protected:
    static void SetUpTestSuite()
    {
        native::DYN_CStation::setInline(false);
        com::ComponentRegistry::instance().loadLibraries(QStringLiteral(TVK_PLUGIN_DIR));
    }
    static void TearDownTestSuite() { native::DYN_CStation::setInline(true); }

    void TearDown() override
    {
        m_view.reset();
        // What the queue still does for the view closed ends before the port closes.
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
    }

    void start(const QString& stationFile)
    {
        m_sim = std::make_unique<test::SimProcess>(stationFile);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 500, m_serial));
        m_scan = std::make_unique<test::StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_station.isNull());
        native::CHvCfgData data;
        DevComPtr serial = m_serial;
        ASSERT_EQ(data.refresh(m_station, serial).status, S_OK);
        m_noting = std::make_shared<test::ThreadNotingDevice>(m_serial);
    }

    std::unique_ptr<test::SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::unique_ptr<test::StationScan> m_scan;
    xml::Node m_station;
    std::shared_ptr<test::ThreadNotingDevice> m_noting;
    std::unique_ptr<QWidget> m_view;
    forms::ScopedMsgBoxAnswer m_quiet;
};

} // namespace

// The view polls with the keyboard focus; the station stalls for 3 s (each attempt waits the line's
// 500 ms time-out) and answers again. The window answered all the while.
TEST_P(PeriodicTransferStall, AStallNeverHoldsTheWindow)
{
    const PeriodicView& v = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(QString::fromLatin1(v.station)));
    QString error;
    QObject* obj = com::ComponentRegistry::instance().create(QString::fromLatin1(v.progId), &error);
    ASSERT_NE(obj, nullptr) << error.toStdString();
    auto* view = dynamic_cast<IView*>(obj);
    m_view.reset(qobject_cast<QWidget*>(obj));
    ASSERT_TRUE(view && m_view);
    m_view->resize(800, 400);
    m_view->show();
    xml::Node node = v.pos < 0 ? m_station
                               : m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(v.pos));
    ASSERT_FALSE(node.isNull());
    DevComPtr dev = m_noting;
    QVariant userData(v.params);
    view->RefreshData(node, dev, userData);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(m_view.get(), &in);

    const int before = m_noting->requests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_noting->requests() > before + 2; }, 5000)) << "the view polls";
    test::WindowLateness lateness;
    QTest::qWait(200);
    const int polled = m_noting->requests();
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    QTest::qWait(4000);
    test::expectWindowAnswered(lateness, std::string(v.name) + " through a 3 s stall that began at 200 ms");
    EXPECT_GT(m_noting->requests(), polled) << "the view kept trying the line";
}

INSTANTIATE_TEST_SUITE_P(Views, PeriodicTransferStall, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<PeriodicView>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });
