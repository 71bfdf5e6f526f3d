// The controller settings' cycle-time page polls the station program over the serial line while it
// stalls: every poll runs off the window's thread, one at a time, and the window keeps answering;
// a view closed while its poll waits takes nothing from it.
#include <memory>

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/tools/frmControllerSetting.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/xml/Xml.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "viewkit/Params.h"

using namespace tvk;
using tvk::tools::frmControllerSetting;

namespace {

class ControllerSettingStall : public testing::Test {
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<test::SimProcess>(QStringLiteral("couplers-controller.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 8, 500, m_serial));
        m_noting = std::make_shared<test::ThreadNotingDevice>(m_serial);
        // The measurement runs: the page polls it.
        ASSERT_EQ(devcom::HvService().CycleTimeMeasurementReq(m_serial.get(), -1), 0);
    }
    void TearDown() override
    {
        m_view.reset();
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_8");
    }

    // The controller with two terminals and the end terminal, its view open on the cycle-time page.
    frmControllerSetting* openOnCyclePage()
    {
        m_doc = std::make_shared<xml::Document>();
        xml::Node devices = m_doc->createRoot(QStringLiteral("Devices"));
        const char* const names[] = {"NW3850-0000", "QT1xx4-1", "QT1xx4-2", "QT9580"};
        xml::Node controller;
        for (int pos = 0; pos < 4; ++pos) {
            xml::Node d = devices.appendElement(QStringLiteral("Device"));
            d.setAttribute(QStringLiteral("Name"), QString::fromLatin1(names[pos]));
            d.setAttribute(QStringLiteral("Pos"), QString::number(pos));
            if (pos == 0)
                controller = d;
        }
        auto* w = new frmControllerSetting;
        m_view.reset(w);
        w->show();
        Params p;
        p.LanguageId = 9;
        p.UserData = QStringLiteral("0");
        QVariant params = p.fullText();
        DevComPtr dev = m_noting;
        w->RefreshData(controller, dev, params);
        forms::findControl<QTabWidget>(w, QStringLiteral("sstabDiag"))->setCurrentIndex(frmControllerSetting::kCyclePage);
        return w;
    }

    std::unique_ptr<test::SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<test::ThreadNotingDevice> m_noting;
    std::shared_ptr<xml::Document> m_doc;
    std::unique_ptr<QWidget> m_view;
    forms::ScopedMsgBoxAnswer m_quiet;
};

} // namespace

// The page polls; the station stalls for 3 s (the poll waits the line's 500 ms time-out and stops,
// as it does at a failure). The window answered all the while, no poll ran on its thread, and the
// values are no longer shown as read.
TEST_F(ControllerSettingStall, AStallNeverHoldsTheWindow)
{
    frmControllerSetting* w = openOnCyclePage();
    ASSERT_TRUE(w->measurementOn());
    ASSERT_TRUE(w->timer()->isActive());
    const int before = m_noting->requests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_noting->requests() > before + 3; }, 5000)) << "the page polls";
    auto* current = forms::findControl<QLabel>(w, QStringLiteral("lblDiagValue"), 2);
    EXPECT_NE(current->text(), QStringLiteral("?"));

    const qint64 from = m_noting->now();
    test::WindowLateness lateness;
    QTest::qWait(200);
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    QTest::qWait(3500);
    test::expectWindowAnswered(lateness, "cycle-time polling through a 3 s stall that began at 200 ms");
    EXPECT_EQ(m_noting->onWindowThreadSince(from), 0) << "a poll ran on the window's thread";
    EXPECT_FALSE(w->timer()->isActive()) << "polling stops at its first failure";
    EXPECT_EQ(current->text(), QStringLiteral("?"));
}

// The view closes while its poll waits for the stalled station: the poll ends beside the window and
// brings nothing back into the view that is gone; the window answered throughout.
TEST_F(ControllerSettingStall, AViewClosedWhileItsPollWaitsTakesNothing)
{
    openOnCyclePage();
    const int before = m_noting->requests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_noting->requests() > before + 3; }, 5000)) << "the page polls";
    test::WindowLateness lateness;
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1000")).startsWith(QLatin1String("ok")));
    QTimer::singleShot(200, [this] { m_view.reset(); });
    QTest::qWait(1500);
    test::expectWindowAnswered(lateness, "closing the view while its poll waited");
    EXPECT_FALSE(m_view);
}
