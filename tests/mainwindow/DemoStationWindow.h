#pragma once
// The main window logged in to the demo station, scanned through the in-process device object, with
// the tool windows registered: the fixture of the tests that type into the views and tables it opens.
#include <QTest>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/tools/RegisterTools.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"

namespace tvk::test {

class DemoStationWindow : public testing::Test {
protected:
    void SetUp() override
    {
        tools::registerToolWindows();
        window.MDIForm_Load();
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + stationFile());
        ASSERT_TRUE(m_dev);
        StationScan scan(QStringLiteral(TVK_SHARE_DIR));
        m_station = scan.scan(m_dev.get());
        ASSERT_TRUE(m_station);
        app::globals().gobjDevCom = m_dev;
        window.show();
        beforeLogin();
        ASSERT_NO_FATAL_FAILURE(login());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        window.fCloseDocuments();
        app::globals().gobjDevCom.reset();
        tools::unregisterToolWindows();
    }

    // What a fixture does with the window shown, before the login (its language).
    virtual void beforeLogin() {}
    // The shipped station the simulated station holds.
    virtual QString stationFile() const { return QStringLiteral("demo.xml"); }

    // Logs in with the scanned station as the scan's result (the delete question answered with Cancel).
    void login()
    {
        app::OnlineHandler::ScanHooks hooks;
        const xml::Node station = m_station;
        hooks.scanStation = [station](xml::Node& target) { target = station; };
        hooks.renewDeviceFiles = [] {};
        window.onlineHandler()->setScanHooks(hooks);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
        app::clsProject::instance().setOnline(true);
        ASSERT_TRUE(app::clsProject::instance().Online());
    }

    // A register as the station holds it.
    uint16_t peek(int position, int table, int r)
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(position, table, r, v));
        return v;
    }

    MainWindowEnvironment env;
    app::frmMain window;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    xml::Node m_station;
};

} // namespace tvk::test
