// Opening a tree node's view: the decision and the Params text, the double click and Enter on the
// window's tree, the placeholder for the program's own windows, closing the documents.
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/core/ViewOpening.h"
#include "app/core/clsCommon.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"

using tvk::app::frmDocument;
using tvk::app::frmMain;
using tvk::app::ViewOpening;
using tvk::app::ViewOpenPlan;

namespace {

// Rebuilds the Params text on its own instead of asking ViewOpening for it, so the tests compare
// the whole string, element order included. CompanyId is fixed at 0; paramsText(9, "2", 1) gives
// LanguageId 9, UserData 2 and DisplayMode 1.
QString paramsText(int language, const QString& userData, int displayMode)
{
    // Each arg() call fills the lowest marker still in the text, so userData must not contain one
    // itself: with "%1" in it, the last call would put displayMode there and leave %3 standing.
    // The callers pass digits or an empty string.
    return QStringLiteral("<?xml version=\"1.0\" ?><Params><CompanyId>0</CompanyId><LanguageId>%1</LanguageId>"
                          "<UserData>%2</UserData><DisplayMode>%3</DisplayMode></Params>")
        .arg(language)
        .arg(userData)
        .arg(displayMode);
}

// Checks the decision alone, without a window or a station. The numbers and the flag passed to
// plan() stay the same for each row, so a row's outcome depends on the ProgID and UserData only.
TEST(ViewOpeningPlan, ChoosesByTheRecordsProgIdAndUserData)
{
    using Kind = ViewOpenPlan::Kind;
    // The opened column differs from progId in one row, where TvkCommon.Table is turned into
    // TableView. The CommonSetting row shows that plan.progId is filled in even when the kind is
    // Nothing.
    const struct {
        const char* progId;
        const char* userData;
        Kind kind;
        const char* opened;
    } cases[] = {
        {"", "", Kind::Nothing, ""},                                  // a device node or a folder
        {"TvkTerm.clsQT2752", "1", Kind::Document, "TvkTerm.clsQT2752"},
        {"TvkTerm.clsQT2752", "", Kind::Document, "TvkTerm.clsQT2752"},   // a control opens without UserData
        {"TableView", "9", Kind::Internal, "TableView"},
        {"TvkCommon.Table", "3", Kind::Internal, "TableView"},
        {"ProcessData", "0", Kind::Internal, "ProcessData"},
        {"CommonSetting", "", Kind::Nothing, "CommonSetting"},      // internal view without UserData
        {"tableview", "1", Kind::Document, "tableview"},            // names compare exactly
    };
    for (const auto& c : cases) {
        const ViewOpenPlan plan =
            ViewOpening::plan(QString::fromUtf8(c.progId), QString::fromUtf8(c.userData), 0, 9, false);
        // The message carries UserData as well, because TvkTerm.clsQT2752 stands in two rows and
        // the ProgID alone would not tell which one failed.
        EXPECT_EQ(plan.kind, c.kind) << c.progId << "/" << c.userData;
        EXPECT_EQ(plan.progId, QString::fromUtf8(c.opened)) << c.progId;
    }
}

TEST(ViewOpeningPlan, ParamsCarryLanguageUserDataAndDisplayMode)
{
    // The language number goes into the text as passed, and the monitoring flag becomes a digit:
    // true gives DisplayMode 1, false gives 0.
    EXPECT_EQ(ViewOpening::plan(QStringLiteral("X.View"), QStringLiteral("2"), 0, 9, true).params,
              paramsText(9, QStringLiteral("2"), 1));
    // An empty UserData still leaves its element in the text, as an opening tag directly followed
    // by the closing one.
    EXPECT_EQ(ViewOpening::plan(QStringLiteral("X.View"), QString(), 0, 7, false).params, paramsText(7, QString(), 0));
}

// ---- The window ----------------------------------------------------------------------------

class TreeViews : public testing::Test {
protected:
    void SetUp() override
    {
        window.MDIForm_Load();
        device = tvk::test::goOnline(window, tvk::test::loadGoldenStation());
        // A fatal failure in SetUp keeps googletest from running the test body, which would
        // otherwise look up nodes in an empty tree.
        ASSERT_GT(window.tvTreeView()->topLevelItemCount(), 0);
    }

    // The tree item of the view record with that ProgID and UserData (on the device at pos).
    QTreeWidgetItem* nodeOf(const QString& progId, const QString& userData, const QString& pos = QString())
    {
        // Takes the first record that matches. The same ProgID and UserData can occur on several
        // devices, so a test that needs a certain one passes pos; an empty pos accepts the first
        // device found.
        for (const auto& view : tvk::app::gcolViews().items()) {
            if (view->progId() == progId && view->userData() == userData
                && (pos.isEmpty() || view->IXmlData.attribute(QStringLiteral("Pos")) == pos))
                return view->TreeNode;
        }
        // A null passed on to doubleClick clears the tree's current item, and the handler then
        // opens nothing. Tests that follow the item's parents or text need a real one.
        return nullptr;
    }

    void doubleClick(QTreeWidgetItem* item)
    {
        // The handler takes no argument, so the current item must be set first to tell it which
        // node is meant. Calling it directly also spares the test a mouse position and a visible
        // row.
        window.tvTreeView()->setCurrentItem(item);
        window.tvTreeView_DblClick();
    }

    // The open documents other than the station graphics.
    QList<frmDocument*> viewDocuments() const
    {
        QList<frmDocument*> docs;
        for (QMdiSubWindow* sub : window.documentWindows()) {
            // The cast drops windows whose widget is no frmDocument, such as a registered internal
            // window, so those are not counted here even while they are open.
            auto* doc = qobject_cast<frmDocument*>(sub->widget());
            if (doc && doc->property(frmMain::kTagProperty).toString() != QLatin1String(frmMain::kStationGraphTag))
                docs << doc;
        }
        return docs;
    }

    QList<QMdiSubWindow*> stationGraphs() const
    {
        QList<QMdiSubWindow*> graphs;
        for (QMdiSubWindow* sub : window.documentWindows()) {
            // The tag is read from the subwindow here, while viewDocuments reads it from the
            // document inside.
            if (sub->property(frmMain::kTagProperty).toString() == QLatin1String(frmMain::kStationGraphTag))
                graphs << sub;
        }
        return graphs;
    }

    // A test body runs no event loop, so objects given to deleteLater stay alive until their
    // DeferredDelete events are sent by hand. Call this before checking that a QPointer has become
    // null or that a window is gone.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Members are destroyed in reverse order: env and terminalView are set up before the window
    // and outlast it, so the recording view stands in for its ProgID during the window's whole
    // life.
    tvk::test::MainWindowEnvironment env;
    tvk::test::ScopedRecordingView terminalView{QStringLiteral("TvkTerm.clsQT2752")};
    frmMain window;
    // The test's own reference keeps the device alive after the window has closed, so its counters
    // can still be read then.
    std::shared_ptr<tvk::test::QuietDevice> device;
};

TEST_F(TreeViews, DoubleClickOnATerminalChannelViewOpensItWithItsParams)
{
    QTreeWidgetItem* item = nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("1"));
    ASSERT_TRUE(item);
    doubleClick(item);

    const auto& got = tvk::test::RecordingView::received;
    // Fatal, because the fields checked below are meaningful only if the view was called, and
    // called once.
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.params, paramsText(9, QStringLiteral("1"), 0));
    EXPECT_EQ(got.node.nodeName(), QStringLiteral("Device"));
    // The node handed over is the Device element the channel belongs to, not an element for the
    // channel itself.
    EXPECT_EQ(got.node.attribute(QStringLiteral("Pos")), QStringLiteral("2"));
    EXPECT_EQ(got.devCom, device.get());

    const auto docs = viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0]->progId(), QStringLiteral("TvkTerm.clsQT2752"));
    // The window is named by the device (its entry without the description), the channel and the view.
    QStringList path{item->text(0)};
    // Climbs to the top entry and puts each text in front. Only the entry without a parent is cut,
    // at the first two spaces followed by a bracket: "Pos 2: X  (text)" becomes "Pos 2: X".
    // Without that separator section() returns the whole text.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        path.prepend(p->parent() ? p->text(0) : p->text(0).section(QStringLiteral("  ("), 0, 0));
    EXPECT_EQ(docs[0]->windowTitle(), path.join(QStringLiteral(" - ")));
    EXPECT_TRUE(docs[0]->windowTitle().startsWith(QStringLiteral("Pos 2: "))) << docs[0]->windowTitle().toStdString();
    EXPECT_FALSE(docs[0]->windowTitle().contains(u'(')) << docs[0]->windowTitle().toStdString();
    EXPECT_EQ(window.documentCounter(), 1) << "views from the tree do not count";
}

TEST_F(TreeViews, ParamsFollowLanguageAndMonitoringAtEachDoubleClick)
{
    // Language type 1 is expected as LanguageId 9 and type 0 as 7, each with monitoring off and
    // on, so both values must be read anew at each opening.
    const struct {
        int languageType;
        bool monitoring;
        int languageId;
        int displayMode;
    } cases[] = {{1, false, 9, 0}, {1, true, 9, 1}, {0, false, 7, 0}, {0, true, 7, 1}};
    for (const auto& c : cases) {
        tvk::app::clsCommon::instance().setLanguageType(static_cast<int16_t>(c.languageType));   // rebuilds the tree
        window.setOptionChecked(3, c.monitoring);
        // The node is looked up inside the loop because the language change has rebuilt the tree;
        // an item kept from the round before would no longer be valid.
        doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
        EXPECT_EQ(tvk::test::RecordingView::received.params, paramsText(c.languageId, QStringLiteral("0"), c.displayMode))
            << c.languageType << " " << c.monitoring;
        EXPECT_EQ(window.displayMode(), c.displayMode);
    }
}

TEST_F(TreeViews, EnterWithoutShiftKeysOpensAsADoubleClick)
{
    QTreeWidgetItem* item = nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0"));
    ASSERT_TRUE(item);
    window.tvTreeView()->setCurrentItem(item);
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                             Qt::KeyboardModifiers(Qt::ControlModifier)})
        QTest::keyClick(window.tvTreeView(), Qt::Key_Return, mods);
    QTest::keyClick(window.tvTreeView(), Qt::Key_Insert);
    QTest::keyClick(window.tvTreeView(), Qt::Key_Delete);
    // One count covers all five keys above: Return with Alt, Shift or Ctrl, then Insert and
    // Delete.
    EXPECT_EQ(tvk::test::RecordingView::received.calls, 0);
    QTest::keyClick(window.tvTreeView(), Qt::Key_Return);
    EXPECT_EQ(tvk::test::RecordingView::received.calls, 1);
    // Qt reports the number pad's Enter as Key_Enter with KeypadModifier set, so a check that
    // refuses each modifier would wrongly shut this key out.
    QTest::keyClick(window.tvTreeView(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tvk::test::RecordingView::received.calls, 2);
}

// A view cannot replace the shell's device object or the station through its by-reference
// arguments.
TEST_F(TreeViews, WhatAViewHandsBackIsNotKept)
{
    // Both replacements must be in place before the double click, since the view hands them back
    // during that call.
    tvk::test::RecordingView::replacementDevCom = std::make_shared<tvk::test::QuietDevice>();
    tvk::xml::Document other;
    ASSERT_TRUE(other.loadXML(QStringLiteral("<Device Pos=\"99\"/>")));
    tvk::test::RecordingView::replacementNode = other.documentElement();

    QTreeWidgetItem* item = nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("1"));
    const auto record = tvk::app::modTreeView::viewOf(item);
    ASSERT_TRUE(record);
    // The device node and the station node are taken before the view opens, so that there is
    // something to compare with afterwards.
    const tvk::xml::Node deviceNode = record->IXmlData;
    const tvk::xml::Node station = tvk::app::globals().gobjStationNode;
    doubleClick(item);
    // Without this call nothing could have been replaced, and the checks below would pass without
    // proving anything.
    ASSERT_EQ(tvk::test::RecordingView::received.calls, 1);

    EXPECT_EQ(tvk::app::globals().gobjDevCom.get(), device.get());
    EXPECT_TRUE(record->IXmlData == deviceNode);
    EXPECT_TRUE(tvk::app::globals().gobjStationNode == station);
    // The replacement node carries Pos 99, so a 99 here would mean it had got into the record.
    EXPECT_EQ(record->IXmlData.attribute(QStringLiteral("Pos")), QStringLiteral("2"));
}

TEST_F(TreeViews, SecondViewClosesTheFirstButNotTheStationGraphics)
{
    // Station graphics on by default: the login opened them.
    ASSERT_EQ(stationGraphs().size(), 1);
    // A QPointer becomes null when its object is destroyed, so the same pointer later shows
    // whether these very graphics survived, not just that some are open.
    QPointer<QMdiSubWindow> graphics = stationGraphs().first();

    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
    ASSERT_EQ(viewDocuments().size(), 1);
    QPointer<frmDocument> first = viewDocuments().first();

    doubleClick(nodeOf(QStringLiteral("HvChanSrv.IoChView"), QStringLiteral("1"), QStringLiteral("2")));
    flushDeletes();
    EXPECT_TRUE(first.isNull()) << "the first view's document is closed";
    ASSERT_EQ(viewDocuments().size(), 1);
    EXPECT_EQ(viewDocuments().first()->progId(), QStringLiteral("clsNotAvailable"))
        << "a ProgID without a class shows the placeholder";
    EXPECT_FALSE(graphics.isNull());
    EXPECT_EQ(stationGraphs().size(), 1);

    // Closing the station graphics is their own command.
    window.fShowStationGraph(false, 0);
    flushDeletes();
    EXPECT_TRUE(graphics.isNull());
    EXPECT_EQ(viewDocuments().size(), 1);
}

TEST_F(TreeViews, NodesWithoutAViewCloseTheDocumentsAndOpenNothing)
{
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
    ASSERT_EQ(viewDocuments().size(), 1);
    // The terminal's device node.
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0"))->parent()->parent());
    // The parent's parent is the device node: the view's entry lies in a channel folder, and that
    // folder under the device.
    flushDeletes();
    EXPECT_TRUE(viewDocuments().isEmpty());
    EXPECT_EQ(stationGraphs().size(), 1);

    // A channel folder.
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0"))->parent());
    EXPECT_TRUE(viewDocuments().isEmpty());
    // Still the one call from the first double click; neither the device node nor the folder
    // reached the view.
    EXPECT_EQ(tvk::test::RecordingView::received.calls, 1);

    // No selection: nothing closes.
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
    window.tvTreeView()->setCurrentItem(nullptr);
    window.tvTreeView_DblClick();
    flushDeletes();
    EXPECT_EQ(viewDocuments().size(), 1);
}

TEST_F(TreeViews, InternalViewsOpenTheProgramsWindowOrThePlaceholder)
{
    // No window registered for the name: the placeholder in a document window.
    doubleClick(nodeOf(QStringLiteral("TableView"), QStringLiteral("1"), QStringLiteral("2")));
    ASSERT_EQ(viewDocuments().size(), 1);
    EXPECT_EQ(viewDocuments().first()->progId(), QStringLiteral("clsNotAvailable"));

    // A registered window is created, shown and handed the node and the Params text.
    tvk::test::RecordingView::reset();
    // The factory makes a new window each time the name is opened, and its RecordingView notes
    // what it is handed.
    ASSERT_TRUE(tvk::app::InternalViews::registerWindow(QStringLiteral("TableView"),
                                                        [] { return new tvk::test::RecordingView; }));
    doubleClick(nodeOf(QStringLiteral("TableView"), QStringLiteral("1"), QStringLiteral("2")));
    // Taken back before the fatal checks below, since a failing one leaves the test at once and
    // would leave the registration behind for later tests.
    tvk::app::InternalViews::unregisterWindow(QStringLiteral("TableView"));
    flushDeletes();
    // The placeholder from the first part is closed, and the new window holds a RecordingView,
    // which viewDocuments does not count.
    EXPECT_TRUE(viewDocuments().isEmpty());
    const auto& got = tvk::test::RecordingView::received;
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.params, paramsText(9, QStringLiteral("1"), 0));
    EXPECT_EQ(got.node.attribute(QStringLiteral("Pos")), QStringLiteral("2"));
    bool shown = false;
    for (QMdiSubWindow* sub : window.documentWindows())
        shown = shown || qobject_cast<tvk::test::RecordingView*>(sub->widget());
    EXPECT_TRUE(shown);

    EXPECT_FALSE(tvk::app::InternalViews::registerWindow(QStringLiteral("NoSuchView"), [] { return nullptr; }));
}

TEST_F(TreeViews, LogoutEmptiesTheTreeAndClosesEverything)
{
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
    window.menuItem(QStringLiteral("mnuOnlineItem"), 2)->setEnabled(true);
    tvk::app::clsProject::instance().setOnline(false);
    flushDeletes();
    EXPECT_EQ(window.tvTreeView()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.documentWindows().isEmpty());
    // The records must go together with the tree, because each one points to its tree item through
    // TreeNode.
    EXPECT_EQ(tvk::app::gcolViews().count(), 0);
}

// At the program's end the views and the station graphics are destroyed while the port is still
// open: what they send as they go (zeros of their outputs, the lease given back) reaches the station.
TEST_F(TreeViews, ExitDestroysTheViewsBeforeThePortCloses)
{
    doubleClick(nodeOf(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0")));
    ASSERT_EQ(viewDocuments().size(), 1);
    ASSERT_EQ(stationGraphs().size(), 1);
    ASSERT_EQ(tvk::app::globals().gobjDevCom.get(), device.get());
    // Closes are counted from here, so any made while going online do not matter.
    const int before = device->portCloses;
    std::vector<int> closesSeen;
    // Each destroyed signal notes how many closes have happened by then: 0 while the port is open,
    // 1 once it has closed. The lambda refers to local variables, so both objects have to be
    // destroyed before the test body ends.
    for (QObject* hosted : {static_cast<QObject*>(viewDocuments().first()), static_cast<QObject*>(stationGraphs().first())})
        QObject::connect(hosted, &QObject::destroyed, [&] { closesSeen.push_back(device->portCloses - before); });
    window.close();
    flushDeletes();
    // Two entries also prove that both windows were destroyed at all; a surviving one would leave
    // the list shorter.
    EXPECT_EQ(closesSeen, (std::vector<int>{0, 0})) << "destroyed before the port closed";
    EXPECT_EQ(device->portCloses, before + 1);
}

TEST_F(TreeViews, LogoutClosesTheStationGraphicsAlsoWhenTheirOptionWasSwitchedOff)
{
    ASSERT_EQ(stationGraphs().size(), 1);
    // Switching the option off here does not go through fShowStationGraph, so the logout has to go
    // by the windows that are open and not by the option.
    window.setOptionChecked(2, false);
    window.menuItem(QStringLiteral("mnuOnlineItem"), 2)->setEnabled(true);
    tvk::app::clsProject::instance().setOnline(false);
    flushDeletes();
    EXPECT_TRUE(stationGraphs().isEmpty());
    EXPECT_TRUE(window.documentWindows().isEmpty());
}

} // namespace
