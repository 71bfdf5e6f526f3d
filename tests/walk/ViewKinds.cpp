#include "ViewKinds.h"

#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace tvk::test::walk {

namespace {

// The DALI views: the devices scanned once (the list is kept per terminal), then the commands of the
// root node and the four pages of device 3, which the scan finds.
void daliScanned(QWidget* view)
{
    if (hasSubView(view, "03Device"))
        return;
    ASSERT_NO_FATAL_FAILURE(scanning(view));
    ASSERT_NO_FATAL_FAILURE(scanned(view));
}

const std::vector<std::pair<const char*, ViewStep>> kDaliStates = {
    {"Root", subViewOf("Root")},           {"Device", subViewOf("03Device")}, {"Variables", subViewOf("03Variables")},
    {"Groups", subViewOf("03Groups")},     {"Scenes", subViewOf("03Scenes")},
};

// The IO-Link master's pages, each brought up by a click on its row of the page tree: the general
// page, and the settings and the parameters of port 1 (port 1's device has every parameter).
ViewStep ioLinkPage(const char* caption)
{
    return [caption](QWidget* view) {
        auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("treePages"));
        ASSERT_TRUE(tree);
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !row; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String(caption))
                row = *it;
        }
        ASSERT_TRUE(row) << caption;
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        auto* pages = view->findChild<QStackedWidget*>(QStringLiteral("stkPages"));
        ASSERT_TRUE(pages);
        EXPECT_TRUE(QTest::qWaitFor([pages, caption] { return pages->currentWidget()->objectName() == QLatin1String(caption); }, 2000))
            << caption << ": the page is shown";
    };
}

const std::vector<std::pair<const char*, ViewStep>> kIoLinkStates = {
    {"General", ioLinkPage("General")}, {"Port 1 settings", ioLinkPage("Port1::Settings")},
    {"Port 1 parameters", ioLinkPage("Port1::Parameter")},
};

const ViewKind kViewKinds[] = {
    {.progId = "HvChanSrv.IoChView", .live = true, .holdsLease = true, .zerosOutputs = true, .queued = true},
    {.progId = "HvChanSrv.TraceView", .live = true, .holdsLease = true, .queued = true},
    {.progId = "TvkTermHw.configQT2791", .live = true, .holdsLease = true, .queued = true, .ownSettings = true},
    {.progId = "TvkPanelViews.clsVDDevicesView", .live = true, .queued = true, .prepare = memoryRead},
    {.progId = "TvkPanelViews.clsVD9500Settings", .queued = true},
    // Reset and Auto config: the panel's commands. Read key: the key's blocks, read by requests
    // that carry what they ask.
    {.progId = "TvkPanelViews.clsVD9590Settings", .queued = true, .commands = {"ResetCommand", "AutoConfigCommand"}},
    {.progId = "TvkPanelViews.clsVd9500Datakey", .queued = true, .commands = {"ReadKeyCommand"}},
    {.progId = "TvkTermQT6481.configQT6481", .queued = true, .watchdog = true, .prepare = daliScanned, .states = kDaliStates},
    {.progId = "TvkTermQT6401.configQT6401", .queued = true, .watchdog = true, .prepare = daliScanned, .states = kDaliStates},
    // RESET NEURON and SEND SERVICE: the terminal's command register, whatever the view read.
    {.progId = "HvTermLon.QT6251", .queued = true, .commands = {"cmdResetNeuron", "cmdSendService"}},
    // Catalog and Scan devices read the ports' configuration and devices through the master's
    // request words (R32, R35), which its transfers write.
    {.progId = "GxSmIOLinkExtension.GxExtPP", .queued = true, .states = kIoLinkStates, .commands = {"cmdCatalog_", "cmdScan"}},
    // Apply writes 3 into every link place of table 1 (R4..R11) that has no terminal, as the
    // controller's settings define it.
    {.progId = "ControllerSetting", .ownRegisters = {{0, 1, 4, 8}}},
    // The timeout of the QT6521-0100 is held between 6 ms and 1536 ms as the terminal's page says: a
    // number beyond is set to the limit with a notice, not refused.
    {.progId = "TvkTerm.clsQT6521", .heldField = "txtTimeout"},
};

} // namespace

std::vector<StationLog::Read> outside(const StationLog::Read& read, const std::vector<std::array<int, 4>>& registers)
{
    std::vector<StationLog::Read> parts{read};
    for (const auto& [position, table, first, count] : registers) {
        std::vector<StationLog::Read> rest;
        for (const StationLog::Read& p : parts) {
            const int end = p.first + p.count;
            if (p.position != position || p.table != table || end <= first || p.first >= first + count) {
                rest.push_back(p);
                continue;
            }
            if (p.first < first)
                rest.push_back({p.position, p.table, p.first, first - p.first});
            if (end > first + count)
                rest.push_back({p.position, p.table, first + count, end - first - count});
        }
        parts = rest;
    }
    return parts;
}

const ViewKind& kindOf(const QString& progId)
{
    static const ViewKind plain{""};
    for (const ViewKind& k : kViewKinds) {
        if (progId == QLatin1String(k.progId))
            return k;
    }
    return plain;
}

} // namespace tvk::test::walk
