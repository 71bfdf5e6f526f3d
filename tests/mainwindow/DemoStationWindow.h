#pragma once
// The main window logged in to the demo station, scanned through the in-process device object, with
// the tool windows registered: the fixture of the tests that type into the views and tables it opens.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/tools/RegisterTools.h"
#include "app/tools/frmTable.h"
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

    // Opens the first register table of a terminal channel from the tree, as Enter on its entry does.
    tools::frmTable* openChannelTable()
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() != QLatin1String("TableView"))
                continue;
            window.tvTreeView()->setCurrentItem(view->TreeNode);
            window.tvTreeView_DblClick();
            QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
            auto* table = sub ? sub->findChild<tools::frmTable*>() : nullptr;
            if (table && table->position() >= 1)
                return table;
            window.fCloseDocuments();
        }
        ADD_FAILURE() << "no channel register table";
        return nullptr;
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
