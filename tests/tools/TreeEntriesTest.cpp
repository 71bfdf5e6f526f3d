// Every tool window as the program opens it: the demo station and the controller station scanned
// through the in-process device object, each internal view entry of the tree created by the name
// the program registers and handed its device node and Params text; each shows the station's values.
#include <set>
#include <QLineEdit>

#include "ToolFixture.h"
#include "app/core/ViewOpening.h"
#include "app/tools/ProcessImageModel.h"
#include "app/tools/RegisterTableModel.h"
#include "app/tools/RegisterTools.h"
#include "app/tools/frmCommonSetting.h"
#include "app/tools/frmControllerSetting.h"
#include "app/tools/frmProcData.h"
#include "app/tools/frmTable.h"
#include "support/StationScan.h"

using namespace tvk;
using namespace tvk::test;

namespace {

// Opens the internal views of a scanned station tree through their registered factories and
// compares what each window shows with the simulated registers. openEveryEntry goes from station
// file to scan to open plan to window, calls RefreshData and passes the window to check, which
// picks its comparison by the window's class. Station and current window live in the ToolTest
// fixture: loadStation must come before the scan, and m_window must own the window before check
// looks up controls in it. The returned names let each test state which views its station reached.
class TreeEntries : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        tools::registerToolWindows();
    }
    void TearDown() override
    {
        // The factories are found through static calls, so the registration outlives the fixture
        // object unless it is undone here.
        tools::unregisterToolWindows();
        ToolTest::TearDown();
    }

    // Scans a station file and opens every internal view entry of its tree; returns the names opened.
    std::set<QString> openEveryEntry(const QString& file)
    {
        StationScan scan(QStringLiteral(TVK_SHARE_DIR));
        loadStation(file);
        xml::Node stationNode = scan.scan(m_dev.get());
        EXPECT_TRUE(stationNode);

        std::set<QString> opened;
        for (const xml::Node& device : stationNode.selectNodes(QStringLiteral("Devices/Device"))) {
            // The leading dot keeps the search below this device at any depth; a plain //View
            // would search the whole document and pair every view with every device.
            for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View"))) {
                const QString progId = entry.attribute(QStringLiteral("ProgID"));
                const QString userData = entry.attribute(QStringLiteral("UserData"));
                const app::ViewOpenPlan plan = app::ViewOpening::plan(progId, userData, 0, 7, false);
                if (plan.kind != app::ViewOpenPlan::Kind::Internal)
                    continue;
                // A failure inside check would not say which entry caused it; the trace adds the
                // view name and UserData.
                SCOPED_TRACE((plan.progId + QLatin1Char('/') + userData).toStdString());
                const app::InternalViews::Factory factory = app::InternalViews::factory(plan.progId);
                EXPECT_TRUE(factory);
                // A function that returns a value cannot use ASSERT, so the missing factory is
                // reported and skipped, and the remaining entries are still opened.
                if (!factory)
                    continue;
                QWidget* window = factory();
                // Destroys the previous entry's window and makes this one the root that control()
                // searches.
                m_window.reset(window);
                window->show();
                auto* view = dynamic_cast<IView*>(window);
                xml::Node node = device;
                DevComPtr dev = m_dev;
                QVariant params = plan.params;
                view->RefreshData(node, dev, params);
                check(plan.progId, userData, window);
                // Several entries with one ProgID count once, and a failed check still leaves the
                // name in the set.
                opened.insert(plan.progId);
            }
        }
        // The last window goes before scan, a local of this function, leaves scope.
        m_window.reset();
        return opened;
    }

    void check(const QString& name, const QString& userData, QWidget* window)
    {
        if (auto* table = qobject_cast<tools::frmTable*>(window)) {
            // An empty table would make last -1, so the check stops here first. With 256
            // registers, row 255 is compared with register 255.
            ASSERT_GT(table->count(), 0);
            const int last = table->count() - 1;
            EXPECT_EQ(table->model()->value(last), reg(table->position(), table->table(), last));
            EXPECT_EQ(table->table(), userData.toInt());
        } else if (auto* common = qobject_cast<tools::frmCommonSetting*>(window)) {
            EXPECT_TRUE(common->registersRead());
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("fpWaitValue"), 0)->text(), QString::number(reg(0, 0, 9)));
        } else if (auto* data = qobject_cast<tools::frmProcData*>(window)) {
            // The station moves on before the upload, so the model and register 0 of table 114 are
            // read in the same simulated state. The nonzero check keeps two untouched zeros from
            // passing as a match.
            station().advance(300);
            data->UploadProcData();
            EXPECT_EQ(data->inputModel()->value(0), reg(0, 114, 0));
            EXPECT_NE(reg(0, 114, 0), 0);
        } else if (auto* controller = qobject_cast<tools::frmControllerSetting*>(window)) {
            EXPECT_TRUE(controller->settingsRead());
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 5)->text(), QString::number(reg(0, 1, 12)));
            EXPECT_EQ(controller->terminalCount(), static_cast<int>(station().terminals().size()));
        } else {
            // A window of none of the classes above is accepted only under this name.
            EXPECT_EQ(name, QStringLiteral("CommonLocalUserSetting"));
        }
    }
};

} // namespace

TEST_F(TreeEntries, EveryToolWindowOpensFromTheDemoStationsTree)
{
    // The whole set is compared, so an additional view fails as well as a missing one.
    EXPECT_EQ(openEveryEntry(QStringLiteral("demo.xml")),
              (std::set<QString>{"TableView", "CommonSetting", "CommonLocalUserSetting", "ProcessData"}));
}

TEST_F(TreeEntries, TheControllerStationAddsTheControllerSettings)
{
    EXPECT_TRUE(openEveryEntry(QStringLiteral("couplers-controller.xml")).count(QStringLiteral("ControllerSetting")));
}
