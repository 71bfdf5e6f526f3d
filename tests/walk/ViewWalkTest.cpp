// Every view the tree offers, for every shipped station, keeps the promises the README makes for all
// views: one walk over them in the program's own main window, logged in to the simulated station
// program, which logs every request with the values written.
//  - Closing writes nothing: a valid value that differs from the one shown is typed into every field
//    (line edits, spin boxes, editable combo boxes, text areas, one cell of each grid, the last field
//    keeping the focus) and nothing transferred; the view is left by its close button, Ctrl+F4, Esc, a
//    double click on another tree entry, and with the views of the station open by F12 (log-out). No
//    write reaches the station but those of the live views: the online-monitoring lease renewed and
//    given back, the zeros of the outputs the I/O channel view watched, the DALI views' watchdog.
//  - Nothing is shown as read that was not: each view opened with the station's first answer lost (a
//    live view while the station stalls) shows in each control nothing, "?" or what the same view
//    showed when every answer came (the inputs held meanwhile); its Transfer, Apply or OK then
//    changes no register: it writes nothing, or what it read after the lost answer as it stands.
//  - The window answers: with the station's views open side by side and idle, a stall of 3 s never
//    holds the window's thread.
//  - A refused text keeps its text and the focus: a number no register holds, typed into a field that
//    shows a number and taken by the view's action, is refused once with a box, stays in the field
//    with the focus, and the action writes nothing.
// Each station is two cases, which run side by side with those of the other stations: its views one
// by one (closing, refusing, opened without an answer), and its views all open (the stall, F12).
// Every view meets every promise; a view of a kind the station has several of meets the four ways out
// at its first entry and one of them, in turn, at each other. TVK_WALK_TRACE=1 lists what was typed
// into each view and how it was left.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "StationLog.h"
#include "StationWalk.h"
#include "ViewFields.h"
#include "app/core/Globals.h"
#include "app/core/ViewOpening.h"
#include "app/core/clsCommon.h"
#include "app/shell/frmMain.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "interfaces/Discard.h"
#include "interfaces/ViewContract.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"
#include "support/TitleBar.h"
#include "support/WindowLateness.h"
#include "viewkit/TypedEntries.h"

namespace tvk::test {

namespace {

using walk::Field;
using walk::StationLog;

// The line's time-out while the walk runs (the program's own), and while a view opens with the
// station's first answer lost: that answer costs this long.
constexpr int kTimeoutMs = 500;
constexpr int kLostAnswerTimeoutMs = 100;
// How long the log stays quiet before the walk takes it that a view's transfers are done (after it
// opened, after it closed): a view that hands them to a thread of its own gets longer.
constexpr int kQuietMs = 20;
constexpr int kQueuedQuietMs = 60;
constexpr int kSettleMs = 1500;
// The views opened side by side at once for the stall: every view of each shipped station (a group
// that holds the window is halved until the views that hold it are named). TVK_WALK_GROUP=N opens
// them N at a time.
constexpr size_t kGroupSize = 400;

size_t groupSize()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TVK_WALK_GROUP", &ok);
    return ok && asked > 0 ? static_cast<size_t>(asked) : kGroupSize;
}
// A text no register holds.
const QString kNoRegistersNumber = QStringLiteral("99999999");

enum class Way { CloseButton, CtrlF4, Esc, TreeDoubleClick };
constexpr Way kWays[] = {Way::CloseButton, Way::CtrlF4, Way::Esc, Way::TreeDoubleClick};

const char* wayName(Way way)
{
    switch (way) {
    case Way::CloseButton: return "its close button";
    case Way::CtrlF4: return "Ctrl+F4";
    case Way::Esc: return "Esc";
    case Way::TreeDoubleClick: return "a double click on another tree entry";
    }
    return "?";
}

// What the walk knows of a kind of view beyond what it finds in it.
struct ViewKind {
    const char* progId;
    // It keeps reading while it is open (polls on the station's queue): it is opened in a stall to
    // be seen without an answer.
    bool live = false;
    // It holds the station's online-monitoring lease while it is open.
    bool holdsLease = false;
    // It writes 0 to the outputs it watched as it closes.
    bool zerosOutputs = false;
    // It hands its transfers to a thread of its own (the station's queue): what it sends after it
    // opened or closed comes later.
    bool queued = false;
    // It keeps the coupler's command-table lease alive by its watchdog while it is open.
    bool watchdog = false;
    // What brings it to where the user types (run at every opening), and the states it is walked in
    // (one at each opening, in turn).
    ViewStep prepare = {};
    std::vector<std::pair<const char*, ViewStep>> states = {};
    // A field the view holds within limits of its own (a number beyond is set to the limit, with a
    // notice): it refuses nothing.
    const char* heldField = nullptr;
    // It keeps what the user's calculation took as settings of the user's own (not the station's),
    // shown at the next opening whatever the station answers: what it shows with every answer is
    // seen at an opening of its own after the walk typed into it, not at the last one before.
    bool ownSettings = false;
};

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
    {.progId = "TvkPanelViews.clsVD9590Settings", .queued = true},
    {.progId = "TvkPanelViews.clsVd9500Datakey", .queued = true},
    {.progId = "TvkTermQT6481.configQT6481", .queued = true, .watchdog = true, .prepare = daliScanned, .states = kDaliStates},
    {.progId = "TvkTermQT6401.configQT6401", .queued = true, .watchdog = true, .prepare = daliScanned, .states = kDaliStates},
    {.progId = "HvTermLon.QT6251", .queued = true},
    {.progId = "GxSmIOLinkExtension.GxExtPP", .queued = true, .states = kIoLinkStates},
    // The timeout of the QT6521-0100 is held between 6 ms and 1536 ms as the terminal's page says: a
    // number beyond is set to the limit with a notice, not refused.
    {.progId = "TvkTerm.clsQT6521", .heldField = "txtTimeout"},
};

const ViewKind& kindOf(const QString& progId)
{
    static const ViewKind plain{""};
    for (const ViewKind& k : kViewKinds) {
        if (progId == QLatin1String(k.progId))
            return k;
    }
    return plain;
}

// The buttons that transfer what the view shows, in the order the walk looks for them.
const char* const kTransferButtons[] = {"cmdApply", "cmdOK", "cmdTransfer", "cmdWrite", "cmdRefresh"};

QAbstractButton* transferButton(QWidget* view)
{
    for (const char* name : kTransferButtons) {
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>(QLatin1String(name))) {
            if (b->isVisible() && b->isEnabled())
                return b;
        }
    }
    return nullptr;
}

// Closes the dialogs a view opens by itself (a file choice): cancelled, as the user would.
class DialogCanceller {
public:
    DialogCanceller()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// A box is answered as a careful user does: No or Cancel where it asks, else OK.
std::optional<forms::MsgBox::Result> carefulAnswer(const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons buttons)
{
    const QList<forms::MsgBox::Result> offered = forms::MsgBox::buttonsOf(buttons);
    for (forms::MsgBox::Result r : {forms::MsgBox::Result::No, forms::MsgBox::Result::Cancel})
        if (offered.contains(r))
            return r;
    return offered.value(0, forms::MsgBox::Result::Ok);
}

// What was typed, for a failure's message.
QString typedText(const QList<QPair<Field, QString>>& typed)
{
    QStringList out;
    for (const auto& [field, text] : typed)
        out << QStringLiteral("%1 (%2) \"%3\"").arg(field.name, QLatin1String(walk::kindName(field.kind)), text);
    return out.isEmpty() ? QStringLiteral("nothing typed") : QStringLiteral("typed ") + out.join(QStringLiteral(", "));
}

std::vector<Station> stationsOfTheWalk()
{
    // Every second station in English, the others in German: the walk meets both interfaces.
    std::vector<Station> out = walkedStations();
    for (size_t i = 0; i < out.size(); ++i)
        out[i].language = static_cast<int>(i % 2);
    return out;
}

class ViewWalk : public testing::TestWithParam<Station> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString logPath = m_dir.filePath(QStringLiteral("requests.log"));
        m_log = std::make_unique<StationLog>(logPath);
        m_sim = std::make_unique<SimProcess>(GetParam().file,
                                             QStringList{QStringLiteral("--log"), logPath, QStringLiteral("--log-values")});
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        m_session = std::make_unique<ProgramSession>(channelTo(GetParam(), *m_sim));
        ASSERT_NO_FATAL_FAILURE(m_session->start());
        m_session->window()->showNormal();
        m_session->window()->resize(1280, 720);
        m_session->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_session->window()));
        m_station = QFileInfo(GetParam().file).fileName();
        ASSERT_NO_FATAL_FAILURE(login());
    }

    void TearDown() override
    {
        m_answers.reset();
        m_session.reset();
        m_sim.reset();
        qunsetenv("TARVIK_SERIAL_DEVICE_1");
        qunsetenv("TARVIK_NELM_TCP_PORT");
    }

    void login()
    {
        m_answers.reset();
        ASSERT_NO_FATAL_FAILURE(m_session->login());
        m_session->window()->mnuLanguageItem_Click(GetParam().language);
        m_answers = std::make_unique<forms::ScopedMsgBoxAnswer>(forms::MsgBox::Hook(carefulAnswer));
        ASSERT_TRUE(app::globals().gobjDevCom);
        setTimeout(kTimeoutMs);
        m_entries = viewEntries(m_session->tree());
        ASSERT_FALSE(m_entries.empty()) << "the station's tree offers views";
    }

    QString where(QTreeWidgetItem* entry, const char* state = nullptr) const
    {
        const app::ViewPtr record = app::modTreeView::viewOf(entry);
        return QStringLiteral("%1, %2 (%3%4)")
            .arg(m_station, treePath(entry), record ? record->progId() : QString(),
                 state ? QStringLiteral(", ") + QLatin1String(state) : QString());
    }

    static QString progIdOf(QTreeWidgetItem* entry)
    {
        const app::ViewPtr record = app::modTreeView::viewOf(entry);
        return record ? record->progId() : QString();
    }

    // Opens the entry's view by a double click, as the user does, and waits for what its opening
    // still brings. The view, or null (with the reason noted) when no window opened.
    QWidget* open(QTreeWidgetItem* entry, QPointer<QMdiSubWindow>* window = nullptr)
    {
        forms::MsgBoxRecorder told;
        const qint64 before = m_log->mark();
        m_session->doubleClick(entry);
        const QList<QMdiSubWindow*> open = viewWindows(*m_session);
        if (open.isEmpty()) {
            // A view that cannot work on this device closes itself, after it told the user why.
            if (told.messages().isEmpty())
                m_failures << where(entry) + QStringLiteral(": no window opened, and nothing told why");
            return nullptr;
        }
        QPointer<QMdiSubWindow> sub = open.last();
        settleOpening(progIdOf(entry), before);
        if (!sub)
            return nullptr;   // it closed itself
        if (window)
            *window = sub;
        return viewIn(sub);
    }

    // Until the view has shown what its opening reads: a live view its first poll (while the station
    // answers), any other what its transfers still bring.
    void settleOpening(const QString& progId, qint64 openedAt)
    {
        if (kindOf(progId).live) {
            if (!m_stalled)
                ignoreResult(QTest::qWaitFor([&] { return m_log->mark() > openedAt; }, kSettleMs), "a view that asks nothing shows it at once");
            QTest::qWait(60);
        } else {
            settle(progId);
        }
    }

    // Until what the view's transfers still bring has reached the station.
    void settle(const QString& progId) const { settle(QStringList{progId}); }
    void settle(const QStringList& progIds) const
    {
        const bool queued = std::any_of(progIds.begin(), progIds.end(), [](const QString& p) { return kindOf(p).queued; });
        m_log->settle(queued ? kQueuedQuietMs : kQuietMs, kSettleMs);
    }

    // Brings the view where the user types: its preparation, then the state asked for (or none).
    bool prepare(QWidget* view, const QString& progId, const std::pair<const char*, ViewStep>* state)
    {
        const ViewKind& kind = kindOf(progId);
        if (kind.prepare) {
            kind.prepare(view);
            if (testing::Test::HasFatalFailure())
                return false;
        }
        if (state) {
            state->second(view);
            if (testing::Test::HasFatalFailure())
                return false;
            settle(progId);
        }
        return true;
    }

    // Closes what is open (when anything is) and waits for what the views' closing still sends.
    void closeViews(const QString& progId = {})
    {
        if (viewWindows(*m_session).isEmpty())
            return;
        m_session->window()->fCloseDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(progId);
    }

    // What was typed into a view, and into which field last (it keeps the focus).
    struct Typing {
        QList<QPair<Field, QString>> typed;
        QString focused;
        int kinds = 1;   // the kinds of field that can take the focus (in sight, or a grid's cell)

        QString text() const
        {
            QString out = typedText(typed);
            if (!focused.isEmpty())
                out += QStringLiteral(" (the focus in %1)").arg(focused);
            return out;
        }
    };

    // Types a differing text into every field of the view without moving the focus between them; the
    // last one gets the focus first and keeps it: a field of the kind-th kind the view has (in sight,
    // or a grid's cell, its page brought forward), the which-th of them in turn.
    Typing typeIntoFields(QWidget* view, int kind, int which)
    {
        Typing t;
        std::vector<Field> fields = walk::editableFields(view);
        std::vector<std::vector<size_t>> byKind;
        for (Field::Kind k : {Field::Kind::Line, Field::Kind::Cell, Field::Kind::Spin, Field::Kind::Combo, Field::Kind::Text}) {
            std::vector<size_t> of;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].kind == k && (k == Field::Kind::Cell || fields[i].widget->isVisible()))
                    of.push_back(i);
            }
            if (!of.empty())
                byKind.push_back(of);
        }
        t.kinds = std::max<int>(1, static_cast<int>(byKind.size()));
        std::optional<size_t> last;
        if (!byKind.empty()) {
            const std::vector<size_t>& of = byKind[static_cast<size_t>(kind) % byKind.size()];
            last = of[static_cast<size_t>(which) % of.size()];
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            if (last && i == *last)
                continue;
            const QString text = walk::typeDiffering(fields[i]);
            if (!text.isEmpty())
                t.typed << qMakePair(fields[i], text);
        }
        if (last) {
            walk::focusOn(fields[*last]);
            const QString text = walk::typeDiffering(fields[*last]);
            walk::focusOn(fields[*last]);
            if (!text.isEmpty())
                t.typed << qMakePair(fields[*last], text);
            if (walk::hasFocus(fields[*last]))
                t.focused = fields[*last].name;
        }
        return t;
    }

    // The focus inside the view, where a user who works in it has it: on its first control that
    // takes the focus by Tab, unless it is inside already.
    static void focusInside(QMdiSubWindow* sub)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!sub || (focus && sub->isAncestorOf(focus)))
            return;
        for (QWidget* w : sub->widget()->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        sub->widget()->setFocus(Qt::TabFocusReason);
    }

    // Leaves the view by the way; false (noted) when it stays open.
    bool leave(QPointer<QMdiSubWindow> sub, Way way, QTreeWidgetItem* entry, const QString& at)
    {
        switch (way) {
        case Way::CloseButton: clickTitleBar(sub, QStyle::SC_TitleBarCloseButton); break;
        case Way::CtrlF4: QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); break;
        case Way::Esc: {
            // Esc in a grid's cell being edited only ends the editing; the next one closes.
            const bool inCell = cellEditorOf(QApplication::focusWidget()) != nullptr;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (inCell && sub)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        }
        case Way::TreeDoubleClick: m_session->doubleClick(elsewhere(entry)); break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QTest::qWaitFor([&sub] { return sub.isNull(); }, 2000)) {
            m_failures << at + QStringLiteral(": left by %1, the view stays open").arg(QLatin1String(wayName(way)));
            return false;
        }
        return true;
    }

    // An entry other than this one whose view reads and writes nothing: the parts list, or the mapping report.
    QTreeWidgetItem* elsewhere(QTreeWidgetItem* entry) const
    {
        for (const char* progId : {"HvReportSrv.RepPartsListView", "HvReportSrv.RepGlobDevMappingView"}) {
            for (QTreeWidgetItem* e : m_entries) {
                if (e != entry && progIdOf(e) == QLatin1String(progId))
                    return e;
            }
        }
        return m_entries.front() != entry ? m_entries.front() : m_entries.back();
    }

    // The writes since the mark that no closing view may make: all but those the README names for
    // the live views among the kinds.
    QStringList forbiddenWrites(qint64 mark, const QStringList& progIds) const
    {
        bool lease = false, zeros = false, watchdog = false;
        for (const QString& progId : progIds) {
            lease = lease || kindOf(progId).holdsLease;
            zeros = zeros || kindOf(progId).zerosOutputs;
            watchdog = watchdog || kindOf(progId).watchdog;
        }
        QStringList out;
        for (const QString& w : m_log->writesSince(mark)) {
            if (!StationLog::isLiveViewsClosingWrite(w, lease, zeros) && !(watchdog && StationLog::isWatchdogWrite(w)))
                out << w;
        }
        return out;
    }

    // Opens the entry's view beside those open, as a double click opens it but without closing the
    // others. The view, or null.
    QWidget* openBeside(QTreeWidgetItem* entry)
    {
        app::frmMain* window = m_session->window();
        const app::ViewPtr record = app::modTreeView::viewOf(entry);
        const app::clsCommon& common = app::clsCommon::instance();
        const app::ViewOpenPlan plan = app::ViewOpening::plan(record->progId(), record->userData(), common.CompanyID(),
                                                              common.ThreadLocale(), window->optionChecked(3));
        DevComPtr devCom = app::globals().gobjDevCom;
        xml::Node node = record->IXmlData;
        QWidget* widget = nullptr;
        if (plan.kind == app::ViewOpenPlan::Kind::Document) {
            widget = new app::frmDocument;
        } else if (plan.kind == app::ViewOpenPlan::Kind::Internal) {
            const app::InternalViews::Factory factory = app::InternalViews::factory(plan.progId);
            widget = factory ? factory() : nullptr;
        }
        if (!widget)
            return nullptr;
        auto* sub = window->mdiArea()->addSubWindow(widget);
        dropTypedEntriesOnClose(sub);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(900, 600);
        sub->show();
        if (auto* doc = qobject_cast<app::frmDocument*>(widget)) {
            doc->fKonstructor(node, devCom, plan.progId, plan.params);
            return doc->oControl();
        }
        QVariant params = plan.params;
        if (auto* v = dynamic_cast<IView*>(widget))
            ignoreResult(v->RefreshData(node, devCom, params), "the host does not look at it");
        return widget;
    }

    // The most the window's thread was held while the station stalled that long (and a little
    // beyond, while its held answers came).
    qint64 latenessInAStall(int ms)
    {
        WindowLateness lateness;
        EXPECT_TRUE(m_sim->command(QStringLiteral("stall %1").arg(ms)).startsWith(QLatin1String("ok")));
        QTest::qWait(ms + 500);
        lateness.stop();
        return lateness.worstMs();
    }

    // One opening of the view: what it shows with every answer (the first opening of the entry, which
    // also takes a number no register holds to see it refused), then typed into, the focus in a field
    // of that kind, and left by the way. False when the walk cannot go on with the entry.
    bool leaveTyped(QTreeWidgetItem* entry, const std::pair<const char*, ViewStep>* state, Way way, int kind, int which,
                    int& kinds, std::optional<walk::Snapshot>* read)
    {
        const QString progId = progIdOf(entry);
        const QString at = where(entry, state ? state->first : nullptr);
        SCOPED_TRACE(at.toStdString());
        QPointer<QMdiSubWindow> sub;
        QWidget* view = open(entry, &sub);
        if (!view || !prepare(view, progId, nullptr))
            return false;
        // What it shows with every answer, as the last opening before the one without an answer
        // found it (a view may keep what the user typed as settings of his own: the stepper page's
        // calculator), and at the first opening a number no register holds refused.
        const bool first = !*read;
        *read = walk::snapshot(view);
        if (first) {
            refuseANumberNoRegisterHolds(view, sub, entry, at);
            if (!sub)
                return false;
        }
        if (state) {
            state->second(view);
            if (testing::Test::HasFatalFailure())
                return false;
            settle(progId);
        }
        const Typing typing = typeIntoFields(view, kind, which);
        kinds = typing.kinds;
        focusInside(sub);
        if (qEnvironmentVariableIsSet("TVK_WALK_TRACE"))
            std::fprintf(stderr, "%s, %s: %s\n", qPrintable(at), wayName(way), qPrintable(typing.text()));
        const qint64 mark = m_log->mark();
        if (leave(sub, way, entry, at)) {
            settle(progId);
            const QStringList writes = forbiddenWrites(mark, {progId});
            if (!writes.isEmpty())
                m_closing << QStringLiteral("%1: %2, left by %3, wrote: %4")
                                 .arg(at, typing.text(), QLatin1String(wayName(way)), writes.join(QStringLiteral(" | ")));
        }
        closeViews(progId);
        return true;
    }

    // A number no register holds, typed into one field of each kind that shows a number and taken by
    // the view's transfer: refused with one box, the field keeps the text and the focus, and nothing
    // is written. What the field showed is typed back after it.
    void refuseANumberNoRegisterHolds(QWidget* view, QPointer<QMdiSubWindow> sub, QTreeWidgetItem* entry, const QString& at)
    {
        const QString progId = progIdOf(entry);
        const ViewKind& kind = kindOf(progId);
        std::vector<Field> tried;
        for (const Field& f : walk::editableFields(view)) {
            const bool kindTried = std::any_of(tried.begin(), tried.end(), [&f](const Field& t) { return t.kind == f.kind; });
            const QString shown = walk::shownText(f);
            const bool held = kind.heldField && f.widget->objectName() == QLatin1String(kind.heldField);
            if (kindTried || held || f.kind == Field::Kind::Spin || !f.widget->isVisible() || !walk::showsNumber(shown))
                continue;
            tried.push_back(f);
        }
        for (const Field& f : tried) {
            QAbstractButton* action = transferButton(view);
            if (!action || !f.widget)
                break;
            const QString original = walk::shownText(f);
            walk::focusOn(f);
            if (walk::typeOver(f, kNoRegistersNumber) != kNoRegistersNumber) {
                walk::typeOver(f, original);
                continue;
            }
            walk::focusOn(f);
            forms::MsgBoxRecorder boxes;
            const qint64 mark = m_log->mark();
            const QString actionName = action->objectName();
            QTest::mouseClick(action, Qt::LeftButton);
            settle(progId);
            const QString field = QStringLiteral("%1: %2 (%3) \"%4\" taken by %5")
                                      .arg(at, f.name, QLatin1String(walk::kindName(f.kind)), kNoRegistersNumber, actionName);
            if (!sub || !f.widget) {
                m_refused << field + QStringLiteral(": the view closed");
                return;
            }
            if (boxes.messages().isEmpty()) {
                m_refused << field + QStringLiteral(": taken without a word, wrote: ")
                                 + m_log->writesSince(mark).join(QStringLiteral(" | "));
            } else {
                if (boxes.messages().size() != 1)
                    m_refused << field + QStringLiteral(": %1 boxes (%2)").arg(boxes.messages().size()).arg(boxes.texts().join(QStringLiteral(" / ")));
                if (walk::shownText(f) != kNoRegistersNumber)
                    m_refused << field + QStringLiteral(": after the box the field shows \"%1\"").arg(walk::shownText(f));
                if (!walk::hasFocus(f))
                    m_refused << field + QStringLiteral(": after the box the focus is in %1")
                                             .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
                const QStringList writes = m_log->writesSince(mark);
                if (!writes.isEmpty())
                    m_refused << field + QStringLiteral(": refused, yet wrote: ") + writes.join(QStringLiteral(" | "));
            }
            // What the field showed, back (a cell's editor ended without taking it).
            if (f.kind == Field::Kind::Cell && cellEditorOf(QApplication::focusWidget()))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (f.widget)
                walk::typeOver(f, original);
        }
    }

    // The entry's view opened without the station's first answer (stalled: while the station stalls,
    // a live view's first poll unanswered): what it shows, judged against what it showed with every
    // answer, and its transfer, which changes no register.
    void openedWithoutAnAnswer(QTreeWidgetItem* entry, const walk::Snapshot& read, bool stalled)
    {
        const QString progId = progIdOf(entry);
        const ViewKind& kind = kindOf(progId);
        const QString at = where(entry);
        const QString how = stalled ? QStringLiteral("opened while the station stalls")
                                    : QStringLiteral("opened without the station's first answer");
        SCOPED_TRACE(at.toStdString() + ", " + how.toStdString());
        ASSERT_TRUE(m_sim->command(stalled ? QStringLiteral("stall 5000") : QStringLiteral("fault noanswer 1"))
                        .startsWith(QLatin1String("ok")));
        m_stalled = stalled;
        setTimeout(kLostAnswerTimeoutMs);
        QPointer<QMdiSubWindow> sub;
        QWidget* view = open(entry, &sub);
        if (stalled)
            QTest::qWait(kLostAnswerTimeoutMs + 50);
        const walk::Snapshot unread = view ? walk::snapshot(view) : walk::Snapshot{};
        if (qEnvironmentVariableIsSet("TVK_WALK_TRACE")) {
            for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
                if (read.value(it.key()).text != it.value().text)
                    std::fprintf(stderr, "%s, %s: %s \"%s\" (read: \"%s\")\n", qPrintable(at), qPrintable(how), qPrintable(it.key()),
                                 qPrintable(it.value().text), qPrintable(read.value(it.key()).text));
            }
        }
        if (stalled)
            ASSERT_TRUE(m_sim->command(QStringLiteral("stall 0")).startsWith(QLatin1String("ok")));
        m_stalled = false;
        ASSERT_TRUE(m_sim->command(QStringLiteral("fault none")).startsWith(QLatin1String("ok")));
        if (view) {
            if (QAbstractButton* transfer = stalled ? nullptr : transferButton(view)) {
                const qint64 mark = m_log->mark();
                const QString name = transfer->objectName();
                QTest::mouseClick(transfer, Qt::LeftButton);
                settle(progId);
                QStringList writes = m_log->writesSince(mark);
                // What it read after the lost answer it may write back as it stands, in its brackets.
                writes.erase(std::remove_if(writes.begin(), writes.end(), [](const QString& w) { return !StationLog::changesData(w); }),
                             writes.end());
                if (!writes.isEmpty())
                    m_unread << QStringLiteral("%1: %2, %3 changed: %4").arg(at, how, name, writes.join(QStringLiteral(" | ")));
            }
            for (const QString& shown : walk::shownAsRead(unread, read))
                m_unread << QStringLiteral("%1: %2, %3").arg(at, how, shown);
        }
        closeViews(progId);
        setTimeout(kTimeoutMs);
    }

    void setTimeout(int ms)
    {
        DevComPtr devCom = app::globals().gobjDevCom;
        if (!devCom)
            return;
        if (ISerialLinkParams* serial = devCom->serialParams())
            serial->setTimeout(ms);
        else if (INelmLinkParams* nelm = devCom->nelmParams())
            nelm->setTimeout(ms);
    }

    void expectNoFailures(QStringList& failures, const char* what)
    {
        failures.removeDuplicates();
        EXPECT_TRUE(failures.isEmpty()) << what << ", " << failures.size() << " times:\n"
                                        << failures.join(QLatin1Char('\n')).toStdString();
    }
    void expectNoFailures() { expectNoFailures(m_failures, "The window or the log-out failed"); }

    QTemporaryDir m_dir;
    std::unique_ptr<StationLog> m_log;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<ProgramSession> m_session;
    std::unique_ptr<forms::ScopedMsgBoxAnswer> m_answers;
    DialogCanceller m_dialogs;
    QString m_station;
    std::vector<QTreeWidgetItem*> m_entries;
    QStringList m_failures;
    QStringList m_closing;
    QStringList m_refused;
    QStringList m_unread;
    // The station stalls (the walk made it): a view's requests are held, none is answered.
    bool m_stalled = false;
};

// Every view of the station, entry by entry: left by every way out (closing writes nothing), a
// number no register holds refused (a refused text keeps its text and the focus), and opened without
// the station's first answer (nothing is shown as read that was not).
TEST_P(ViewWalk, EveryViewWritesNothingAsItClosesAndShowsNothingAsReadThatWasNot)
{
    // The inputs keep their values: what a view shows read twice is the same.
    ASSERT_TRUE(m_sim->command(QStringLiteral("inputs hold")).startsWith(QLatin1String("ok")));
    QMap<QString, int> seen;   // entries of each kind of view so far
    for (QTreeWidgetItem* entry : m_entries) {
        const QString progId = progIdOf(entry);
        const ViewKind& kind = kindOf(progId);
        const int n = seen[progId]++;
        const int states = std::max<int>(1, static_cast<int>(kind.states.size()));
        const auto stateAt = [&kind](int s) { return kind.states.empty() ? nullptr : &kind.states[static_cast<size_t>(s)]; };
        std::optional<walk::Snapshot> read;   // what the view shows with every answer
        int kinds = 1;
        if (n > 0) {
            // Each other entry of the kind: a way, a state and a field to keep the focus, in turn.
            if (!leaveTyped(entry, stateAt(n % states), kWays[n % 4], n / 4, n / 4, kinds, &read) && HasFatalFailure())
                return;
        } else {
            // The first entry of a kind of view meets every way out in every state, with the focus in
            // a field of each kind the view has.
            bool goesOn = true;
            for (int s = 0; s < states && goesOn; ++s) {
                for (int w = 0; w < 4 && goesOn; ++w) {
                    for (int k = 0; k < kinds && goesOn; ++k)
                        goesOn = leaveTyped(entry, stateAt(s), kWays[w], k, w, kinds, &read);
                }
            }
            if (HasFatalFailure())
                return;
        }
        if (read && kind.ownSettings) {
            QWidget* view = open(entry);
            if (view) {
                ASSERT_TRUE(prepare(view, progId, nullptr));
                read = walk::snapshot(view);
            }
            closeViews(progId);
        }
        // A live view is seen before its first poll came; a view that hands its transfers to the
        // station's queue also while the station stalls, as the user sees it then.
        if (read && !kind.live)
            ASSERT_NO_FATAL_FAILURE(openedWithoutAnAnswer(entry, *read, false));
        if (read && (kind.live || kind.queued))
            ASSERT_NO_FATAL_FAILURE(openedWithoutAnAnswer(entry, *read, true));
    }
    expectNoFailures(m_failures, "A view did not open or did not close");
    expectNoFailures(m_closing, "Closing a view wrote");
    expectNoFailures(m_refused, "A refused text did not keep its text and the focus");
    expectNoFailures(m_unread, "A view showed as read what was not");
}

TEST_P(ViewWalk, TheWindowAnswersInAStallAndLoggingOutWritesNothing)
{
    const size_t size = groupSize();
    for (size_t from = 0; from < m_entries.size(); from += size) {
        if (from > 0)
            ASSERT_NO_FATAL_FAILURE(login());
        // The group's entries (a login builds the tree anew: they are looked up again after one).
        const size_t to = std::min(from + size, m_entries.size());
        const auto group = [this, from, to] {
            return std::vector<QTreeWidgetItem*>(m_entries.begin() + static_cast<std::ptrdiff_t>(from),
                                                 m_entries.begin() + static_cast<std::ptrdiff_t>(to));
        };
        QStringList progIds;
        std::vector<std::pair<QTreeWidgetItem*, QPointer<QWidget>>> views;
        for (QTreeWidgetItem* entry : group()) {
            if (QWidget* view = openBeside(entry)) {
                views.emplace_back(entry, view);
                progIds << progIdOf(entry);
            }
        }
        settle(progIds);

        // Idle, the station stalls 3 s.
        const qint64 late = latenessInAStall(3000);
        const bool held = static_cast<double>(late) >= WindowLateness::allowedMs();

        // Typed into every view's fields (a grid's cell takes the focus for its editor: the last line
        // edit keeps it), then F12.
        QStringList typedAll;
        Field last;
        for (auto& [entry, view] : views) {
            if (!view)
                continue;
            for (const Field& f : walk::editableFields(view)) {
                if (f.kind == Field::Kind::Cell)
                    continue;
                const QString text = walk::typeDiffering(f);
                if (!text.isEmpty()) {
                    typedAll << QStringLiteral("%1: %2 \"%3\"").arg(treePath(entry), f.name, text);
                    last = f;
                }
            }
        }
        if (last.widget)
            walk::focusOn(last);
        const qint64 mark = m_log->mark();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_session->window(), Qt::Key_F12);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_session->online(); }, 10000)) << "F12 logs out";
        settle(progIds);
        const QStringList writes = forbiddenWrites(mark, progIds);
        if (!writes.isEmpty())
            m_failures << QStringLiteral("%1, views %2..%3 open (%4), left by F12, wrote: %5")
                              .arg(m_station)
                              .arg(from + 1)
                              .arg(to)
                              .arg(typedAll.join(QStringLiteral(", ")), writes.join(QStringLiteral(" | ")));

        // A group that held the window: halved until the views that hold it are named.
        if (held) {
            QStringList holding;
            std::vector<std::pair<size_t, size_t>> parts{{from, to}};
            while (!parts.empty()) {
                const auto [first, end] = parts.back();
                parts.pop_back();
                if (end - first == 1 && end - from == 1) {
                    holding << QStringLiteral("the one view");   // a group of one: measured already
                    continue;
                }
                const size_t half = first + (end - first + 1) / 2;
                for (const auto& [a, b] : {std::pair{first, half}, std::pair{half, end}}) {
                    if (a == b)
                        continue;
                    ASSERT_NO_FATAL_FAILURE(login());
                    QStringList partIds;
                    for (size_t i = a; i < b; ++i) {
                        openBeside(m_entries[i]);
                        partIds << progIdOf(m_entries[i]);
                    }
                    settle(partIds);
                    const QString first = where(m_entries[a]);
                    const qint64 part = latenessInAStall(1500);
                    ASSERT_TRUE(m_session->clickOnlineItem(2));
                    if (static_cast<double>(part) < WindowLateness::allowedMs())
                        continue;
                    if (b - a == 1)
                        holding << QStringLiteral("%1 (%2 ms)").arg(first).arg(part);
                    else
                        parts.emplace_back(a, b);
                }
            }
            m_failures << QStringLiteral("%1, views %2..%3 open, the station stalling 3 s: the window's thread was held %4 ms, by %5")
                              .arg(m_station)
                              .arg(from + 1)
                              .arg(to)
                              .arg(late)
                              .arg(holding.isEmpty() ? QStringLiteral("no view alone") : holding.join(QStringLiteral(", ")));
        }
    }
    expectNoFailures();
}

INSTANTIATE_TEST_SUITE_P(Stations, ViewWalk, testing::ValuesIn(stationsOfTheWalk()),
                         [](const testing::TestParamInfo<Station>& info) { return stationCaseName(info.param); });

} // namespace

} // namespace tvk::test
