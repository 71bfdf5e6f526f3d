/*
 * Drives the program's views against a simulated station as a user would and judges them by the
 * station's request log and by what their controls show. SetUp starts the simulator, the program
 * and the login; the walks then open tree entries, type, press buttons and leave views. Checks
 * rest on a mark taken in the log before an action and a wait for the log to settle after it, so a
 * wait that is too short hides late writes. What goes wrong is gathered in lists by kind and
 * reported at the end by expectNoFailures. The snapshot leaveTyped takes of an answered view is
 * the measure for openedWithoutAnAnswer.
 */
#include "ViewWalk.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include "StationValues.h"
#include "app/core/Globals.h"
#include "app/core/ViewOpening.h"
#include "app/core/clsCommon.h"
#include "app/shell/frmMain.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "interfaces/Discard.h"
#include "interfaces/ViewContract.h"
#include "support/TitleBar.h"
#include "support/WindowLateness.h"
#include "viewkit/TypedEntries.h"

namespace tvk::test::walk {

// An unset variable, a text that is no number, 0 and a negative number all fall back to
// kGroupSize, so the result of an override is at least 1.
size_t groupSize()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TVK_WALK_GROUP", &ok);
    return ok && asked > 0 ? static_cast<size_t>(asked) : kGroupSize;
}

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

// The buttons that transfer what the view shows, in the order the walk looks for them.
const char* const kTransferButtons[] = {"cmdApply", "cmdOK", "cmdTransfer", "cmdWrite", "cmdRefresh"};

// The outer loop runs over the names, so an enabled cmdApply wins over a cmdOK wherever the two
// lie in the view. Hidden and greyed buttons are passed over; null means the view can transfer
// nothing now.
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

DialogCanceller::DialogCanceller()
{
    m_timer.setInterval(20);
    // A modal dialog runs an event loop of its own inside the click that opened it, so the click
    // does not return until the dialog ends. The timer still fires in that inner loop and rejects
    // the dialog from there; without it the walk would hang at the first such button. The same
    // holds for a menu popped up by a button.
    QObject::connect(&m_timer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        // A button's menu, left without a choice.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    m_timer.start();
}

// A box is answered as a careful user does: No or Cancel where it asks, else OK.
std::optional<forms::MsgBox::Result> carefulAnswer(const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons buttons)
{
    // No is looked for before Cancel, so a box with Yes, No and Cancel gets No. A box that offers
    // neither gets its first button, and Ok stands in should the list be empty.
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

// A failed ASSERT returns only from the function it stands in, so login and the session's start
// are wrapped to stop SetUp as well. The simulator must run before the session is made, as the
// session's channel is built from it.
void ViewWalk::SetUp()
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
    // Qt names a focus widget only while a window of the application is active. The key presses in
    // leave and the focus checks go by that widget, so nothing after this would work in an
    // inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_session->window()));
    m_station = QFileInfo(GetParam().file).fileName();
    ASSERT_NO_FATAL_FAILURE(login());
}

// Taken down in the reverse order of SetUp: the session goes while the simulator still runs, so
// views closing with it have a station to talk to. The environment belongs to the whole process,
// so the variables are cleared lest the next test inherit them.
void ViewWalk::TearDown()
{
    m_answers.reset();
    m_session.reset();
    m_sim.reset();
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
    qunsetenv("TARVIK_NELM_TCP_PORT");
}

// May be called again in a running session: the earlier answers are dropped first, so the login
// itself runs without carefulAnswer. The device connection is asserted before setTimeout, which
// would pass over a null one in silence. The entries are read anew from the session's tree.
void ViewWalk::login()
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

// Builds the place a failure message names, such as "station file, tree path (ProgID, Root)";
// without a state the part after the ProgID falls away. The four parts are filled in by one arg
// call, so a percent sign in a tree path is not taken for a placeholder.
QString ViewWalk::where(QTreeWidgetItem* entry, const char* state) const
{
    const app::ViewPtr record = app::modTreeView::viewOf(entry);
    return QStringLiteral("%1, %2 (%3%4)")
        .arg(m_station, treePath(entry), record ? record->progId() : QString(),
             state ? QStringLiteral(", ") + QLatin1String(state) : QString());
}

// Empty for an entry without a view record. kindOf answers an empty ProgID with the plain kind, so
// callers need no test of their own.
QString ViewWalk::progIdOf(QTreeWidgetItem* entry)
{
    const app::ViewPtr record = app::modTreeView::viewOf(entry);
    return record ? record->progId() : QString();
}

// Opens an entry by a double click and waits until its first requests are through. The log is
// marked before the click, so m_openingReads holds what the opening read. Null means that no
// window came or that the view closed itself; the caller's window pointer is then left as it was.
// Only an opening with neither a window nor a message counts as a failure.
QWidget* ViewWalk::open(QTreeWidgetItem* entry, QPointer<QMdiSubWindow>* window)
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
    // Settling runs the event loop, in which the view may close and be deleted. The guarded
    // pointer turns null then, where a plain one would dangle.
    QPointer<QMdiSubWindow> sub = open.last();
    settleOpening(progIdOf(entry), before);
    m_openingReads = m_log->readsSince(before);
    if (!sub)
        return nullptr;   // it closed itself
    if (window)
        *window = sub;
    return viewIn(sub);
}

// A live view goes on polling, so waiting for a quiet log would only run into the time limit.
// Instead the first request after openedAt is awaited, with a short pause for its answer to be
// shown. In a stall requests do not reach the log, so only the pause is left.
void ViewWalk::settleOpening(const QString& progId, qint64 openedAt)
{
    if (kindOf(progId).live) {
        if (!m_stalled)
            ignoreResult(QTest::qWaitFor([&] { return m_log->mark() > openedAt; }, kSettleMs), "a view that asks nothing shows it at once");
        QTest::qWait(60);
    } else {
        settle(progId);
    }
}

// One queued view among the ProgIDs is enough for the longer rule of the queue to hold for them
// all. The log must stay quiet and the queue be empty, but while a live view is still open its
// polling keeps filling the queue, so the queue is then not asked. Once the windows are closed it
// is asked for live views too.
bool ViewWalk::settle(const QStringList& progIds, int maxMs) const
{
    const bool queued = std::any_of(progIds.begin(), progIds.end(), [](const QString& p) { return kindOf(p).queued; });
    const bool live = std::any_of(progIds.begin(), progIds.end(), [](const QString& p) { return kindOf(p).live; });
    const bool polling = live && !viewWindows(*m_session).isEmpty();
    std::function<bool()> idle;
    if (!polling)
        idle = [] { return !devcom::queuedTransfersPending(); };
    return m_log->settle(queued ? kQueuedQuietMs : kQuietMs, maxMs, idle);
}

// Running out of time alone is no failure, since the log may merely have stayed busy. It is one
// only if transfers are still queued at that moment.
void ViewWalk::settleClosing(const QStringList& progIds, const QString& at)
{
    if (!settle(progIds, kClosingSettleMs) && devcom::queuedTransfersPending())
        m_failures << at + QStringLiteral(": %1 ms after the views closed, the station's queue still held transfers").arg(kClosingSettleMs);
}

// The steps use ASSERT, which ends only the step itself, hence the look at HasFatalFailure after
// each. On false the view is not where the walk wants it and the caller must stop. A null state
// runs just the kind's own preparation.
bool ViewWalk::prepare(QWidget* view, const QString& progId, const std::pair<const char*, ViewStep>* state)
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

void ViewWalk::closeViews(const QString& progId)
{
    if (viewWindows(*m_session).isEmpty())
        return;
    m_session->window()->fCloseDocuments();
    // Deletions put off by deleteLater wait for the event loop to come round at the right level,
    // which a test body does not reach by itself. Sending them here deletes the closed windows
    // now, so that guarded pointers to them read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(progId);
}

// Types into the fields and ends on a chosen one, so that the view is left with an entry still
// open in it. kind and which are running numbers that wrap: with line edits and combo boxes
// present, kind 3 gives 3 % 2 = 1, the combo boxes, and which 3 among two of them gives the
// second.
ViewWalk::Typing ViewWalk::typeIntoFields(QWidget* view, int kind, int which)
{
    Typing t;
    std::vector<Field> fields = walk::editableFields(view);
    std::vector<std::vector<size_t>> byKind;
    for (Field::Kind k : {Field::Kind::Line, Field::Kind::Cell, Field::Kind::Spin, Field::Kind::Combo, Field::Kind::Text}) {
        std::vector<size_t> of;
        for (size_t i = 0; i < fields.size(); ++i) {
            // The last field must be able to take the focus, so one on a hidden tab page is left
            // out here, though the loop below still types into it. Cells are let through without
            // that test.
            if (fields[i].kind == k && (k == Field::Kind::Cell || fields[i].widget->isVisible()))
                of.push_back(i);
        }
        if (!of.empty())
            byKind.push_back(of);
    }
    // At least 1 even for a view without fields, so a caller that counts through the kinds still
    // gets one round.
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
    // Typed after the others, since opening a cell's editor takes the focus and would end an entry
    // made earlier. The focus is set again after typing, and the field is named as focused only if
    // it really has the focus then.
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

// Ctrl+F4 and Esc are sent to the widget that has the focus, so it must lie in the view to be
// left. A focus already inside stays, as it marks the field typed last; otherwise the first
// control reachable by Tab takes it, or the view itself if there is none.
void ViewWalk::focusInside(QMdiSubWindow* sub)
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

// Success is judged by the guarded pointer: the window must be deleted within 2 seconds, not just
// hidden. On false the view is still open and the caller has to close it.
bool ViewWalk::leave(QPointer<QMdiSubWindow> sub, Way way, QTreeWidgetItem* entry, const QString& at)
{
    switch (way) {
    case Way::CloseButton: clickTitleBar(sub, QStyle::SC_TitleBarCloseButton); break;
    case Way::CtrlF4: QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); break;
    case Way::Esc: {
        // Esc in a grid's cell being edited only ends the editing; the next one closes.
        const bool inCell = cellEditorOf(QApplication::focusWidget()) != nullptr;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The pointer is tested again because the first Esc may already have closed the view.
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

// The two report views are preferred as the place to go. Failing them it is the first entry, or
// the last where the first is the one being left.
QTreeWidgetItem* ViewWalk::elsewhere(QTreeWidgetItem* entry) const
{
    for (const char* progId : {"HvReportSrv.RepPartsListView", "HvReportSrv.RepGlobDevMappingView"}) {
        for (QTreeWidgetItem* e : m_entries) {
            if (e != entry && progIdOf(e) == QLatin1String(progId))
                return e;
        }
    }
    return m_entries.front() != entry ? m_entries.front() : m_entries.back();
}

// The allowances of the views are joined: when several close together, a lease, zeroing or
// watchdog write that one of them may send is let through for all. Each remaining write since the
// mark is returned.
QStringList ViewWalk::forbiddenWrites(qint64 mark, const QStringList& progIds) const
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

// Opens a view in a further window without the tree, by the same plan the program makes for an
// entry. The entry must have a view record. Null means that the plan names neither a document nor
// an internal view with a factory. For a document the control it hosts is returned, not the
// document, as open does with the view in its window.
QWidget* ViewWalk::openBeside(QTreeWidgetItem* entry)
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

// Measuring starts before the stall and goes on for 500 ms after it, so a stall of 1000 ms is
// watched for 1500 ms. A window held up by the stall may show its delay only once the station
// answers again.
qint64 ViewWalk::latenessInAStall(int ms)
{
    WindowLateness lateness;
    EXPECT_TRUE(m_sim->command(QStringLiteral("stall %1").arg(ms)).startsWith(QLatin1String("ok")));
    QTest::qWait(ms + 500);
    lateness.stop();
    return lateness.worstMs();
}

// One round of opening, typing and leaving. False means the view could not be brought to the point
// of being left. read must not be null: an empty snapshot marks the first opening, and each round
// replaces it. kinds tells the caller how many kinds of field there are to end on.
bool ViewWalk::leaveTyped(QTreeWidgetItem* entry, const std::pair<const char*, ViewStep>* state, Way way, int kind,
                          int which, int& kinds, std::optional<walk::Snapshot>* read)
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
        // Presses a transfer button, which may close the view; the round cannot go on then. The
        // snapshot is taken before it, so it shows the values as read.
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
    // Marked only after typing, so what the view sends while it is being filled in is not laid to
    // its closing.
    const qint64 mark = m_log->mark();
    if (leave(sub, way, entry, at)) {
        settleClosing({progId}, at);
        const QStringList writes = forbiddenWrites(mark, {progId});
        if (!writes.isEmpty())
            m_closing << QStringLiteral("%1: %2, left by %3, wrote: %4")
                             .arg(at, typing.text(), QLatin1String(wayName(way)), writes.join(QStringLiteral(" | ")));
    }
    // Closes the view if it would not be left, and the other view a double click in the tree has
    // opened.
    closeViews(progId);
    return true;
}

// Types a number no register can hold into at most one field of each kind and transfers it. A
// proper refusal is exactly one box, the number still in the field, the focus still there and
// nothing written; each departure from that is noted in m_refused.
void ViewWalk::refuseANumberNoRegisterHolds(QWidget* view, QPointer<QMdiSubWindow> sub, QTreeWidgetItem* entry, const QString& at)
{
    const QString progId = progIdOf(entry);
    const ViewKind& kind = kindOf(progId);
    std::vector<Field> tried;
    for (const Field& f : walk::editableFields(view)) {
        const bool kindTried = std::any_of(tried.begin(), tried.end(), [&f](const Field& t) { return t.kind == f.kind; });
        const QString shown = walk::shownText(f);
        const bool held = kind.heldField && f.widget->objectName() == QLatin1String(kind.heldField);
        // Only a field that shows a number is tried, as a name may well take one. A spin box is
        // passed over since it bounds its own input, and the kind's held field since it corrects a
        // number instead of refusing it.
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
        // A field that does not take the number as typed has stopped it already; it gets its old
        // text back and there is nothing to transfer.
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
        // Both guarded pointers are tested before the field is touched again: the click may have
        // deleted the view. No further field can be tried then.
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

// Loses the station's answers in one of two ways: a stall, or a single answer left out. The single
// fault is lifted before returning, but a stall goes on, and the caller must call endStall. The
// short time-out stays in force as well until setTimeout is called again. Null means that the
// simulator refused the command or that no view was left open.
QWidget* ViewWalk::openWithoutAnAnswer(QTreeWidgetItem* entry, QPointer<QMdiSubWindow>* sub, bool stalled)
{
    const bool asked = m_sim->command(stalled ? QStringLiteral("stall 5000") : QStringLiteral("fault noanswer 1"))
                           .startsWith(QLatin1String("ok"));
    EXPECT_TRUE(asked);
    if (!asked)
        return nullptr;
    // Set before the opening, since settleOpening must not wait for a request that cannot arrive.
    m_stalled = stalled;
    setTimeout(kLostAnswerTimeoutMs);
    // A view that hands its transfers to a thread of its own never holds the window as it opens
    // in a stall; any other one for one time-out at most, its opening stopping at its first lost
    // answer.
    const ViewKind& kind = kindOf(progIdOf(entry));
    WindowLateness lateness;
    QWidget* view = open(entry, sub);
    lateness.stop();
    const double bound = WindowLateness::allowedMs() + (kind.queued || kind.live ? 0 : kLostAnswerTimeoutMs);
    if (stalled && static_cast<double>(lateness.worstMs()) >= bound)
        m_failures << where(entry) + QStringLiteral(": opening while the station stalls, ")
                          + QString::fromStdString(lateness.describe());
    // A view whose requests go off the window's thread is seen once their time-out has run out;
    // any other one has waited for it as it opened.
    if (stalled && (kind.live || kind.queued))
        QTest::qWait(kLostAnswerTimeoutMs + 50);
    else if (!stalled)
        EXPECT_TRUE(m_sim->command(QStringLiteral("fault none")).startsWith(QLatin1String("ok")));
    return view;
}

// Does nothing when no stall is on, so it may be called after each press and once more at the end.
void ViewWalk::endStall()
{
    if (!m_stalled)
        return;
    EXPECT_TRUE(m_sim->command(QStringLiteral("stall 0")).startsWith(QLatin1String("ok")));
    m_stalled = false;
}

// Judges a press in a view that has not read its values: writes that change data are returned,
// unless the kind allows them. The button's last name part is compared, so "fraSlots/cmdCatalog_2"
// matches the entry "cmdCatalog_", while an entry without the underscore must match in full. For
// such a command button the list is always empty.
QStringList ViewWalk::writesOfUnread(qint64 mark, const ViewKind& kind, const QString& button) const
{
    const QString control = button.section(u'/', -1);
    const bool command = std::any_of(kind.commands.begin(), kind.commands.end(), [&control](const char* name) {
        const QLatin1String n(name);
        return n.endsWith(u'_') ? control.startsWith(n) : control == n;
    });
    QStringList out;
    for (const QString& w : m_log->writesSince(mark)) {
        if (command || !StationLog::changesData(w) || StationLog::isLiveViewsClosingWrite(w, kind.holdsLease, kind.zerosOutputs)
            || (kind.watchdog && StationLog::isWatchdogWrite(w)))
            continue;
        out << w;
    }
    return out;
}

void ViewWalk::closeOtherWindows(const QSet<QWidget*>& before)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Dialogs are left to DialogCanceller, which rejects them; the windows shown before the
        // press, the main window among them, must stay.
        if (w->isVisible() && !before.contains(w) && !qobject_cast<QDialog*>(w))
            w->close();
    }
}

// The pointers serve only for comparison. A window in the set may be deleted by the press, so they
// must not be followed later.
QSet<QWidget*> ViewWalk::shownWindows()
{
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out.insert(w);
    }
    return out;
}

// The button is looked up by name at each press, because a reopened view has new widgets. The view
// itself may be gone on return, so callers test their window pointer next.
bool ViewWalk::press(QWidget* view, const QString& name)
{
    QAbstractButton* button = walk::commandButton(view, name);
    if (!button)
        return false;   // greyed or gone now
    walk::bringForward(button);
    const QSet<QWidget*> windows = shownWindows();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeOtherWindows(windows);
    return true;
}

// Presses the buttons one after another, reopening the view without an answer whenever the last
// press closed it. The first walk of a ProgID learns what each button does; later ones use that to
// order the presses and to save openings.
void ViewWalk::pressEveryButton(QTreeWidgetItem* entry, QPointer<QMdiSubWindow> sub, QWidget* view, const QString& how)
{
    const QString progId = progIdOf(entry);
    const ViewKind& kind = kindOf(progId);
    const QString at = where(entry);
    // Must be asked before the next line, whose lookup creates the entry and would make each
    // ProgID look known.
    const bool learning = !m_roles.contains(progId);
    QMap<QString, Role>& roles = m_roles[progId];
    QStringList names;
    for (const walk::Button& b : walk::commandButtons(view))
        names << b.name;
    // The sort is stable, so buttons of one role keep their order in the view. On the first walk
    // there are no roles yet and the order stays as found.
    std::stable_sort(names.begin(), names.end(), [&roles](const QString& a, const QString& b) {
        return static_cast<int>(roles.value(a)) < static_cast<int>(roles.value(b));
    });
    for (const QString& name : names) {
        if (!sub) {
            view = openWithoutAnAnswer(entry, &sub, false);
            if (!view)
                return;
        }
        const qint64 mark = m_log->mark();
        if (!press(view, name))
            continue;
        settle(progId);
        const bool closed = !sub;
        // A press that closed the view is held to the rules for closing, where no command button
        // is excused; one that left it open is held to those for unread values.
        const QStringList wrote = closed ? forbiddenWrites(mark, {progId}) : writesOfUnread(mark, kind, name);
        if (!wrote.isEmpty())
            m_unread << QStringLiteral("%1: %2, %3 pressed%4, wrote: %5")
                            .arg(at, how, name, closed ? QStringLiteral(" (it closed the view)") : QString(),
                                 wrote.join(QStringLiteral(" | ")));
        const QStringList asked = m_log->since(mark);
        if (qEnvironmentVariableIsSet("TVK_WALK_TRACE"))
            std::fprintf(stderr, "%s, %s: %s pressed%s: %s\n", qPrintable(at), qPrintable(how), qPrintable(name),
                         closed ? " (closed)" : "", qPrintable(asked.join(QStringLiteral(" | "))));
        const bool onlyRead = !asked.isEmpty() && m_log->writesSince(mark).isEmpty();
        // A button that closed the view without a forbidden write counts as a closer even if it
        // also read. One that asked the station nothing and left the view open falls under Other.
        if (learning)
            roles[name] = closed && wrote.isEmpty() ? Role::Closer : onlyRead ? Role::Reader : Role::Other;
        // A press that reached the station may have filled the view with values, so it is no
        // longer unread and the next button needs a new opening. Once the roles are known, only
        // buttons under Other cause this.
        if (sub && !asked.isEmpty() && (learning || roles.value(name) == Role::Other))
            closeViews(progId);
    }
}

// Each button gets an opening and a stall of its own, as the stall has to end before the log can
// show what the press sent.
void ViewWalk::pressEveryButtonInAStall(QTreeWidgetItem* entry, QPointer<QMdiSubWindow> sub, QWidget* view, const QString& how)
{
    const QString progId = progIdOf(entry);
    const ViewKind& kind = kindOf(progId);
    const QString at = where(entry);
    QStringList names;
    for (const walk::Button& b : walk::commandButtons(view))
        names << b.name;
    for (const QString& name : names) {
        if (!sub) {
            view = openWithoutAnAnswer(entry, &sub, true);
            if (!view)
                return;
        }
        const qint64 mark = m_log->mark();
        const bool pressed = press(view, name);
        const bool closed = !sub;
        // Ended even if the button could not be pressed, since settle and the closing below need a
        // station that answers.
        endStall();
        ASSERT_TRUE(m_sim->waitForStallEnd());
        settle(progId);
        if (pressed) {
            // What the opening asked in the stall reaches the station only now, its brackets as well:
            // a press that closed the view is judged as any other.
            const QStringList wrote = writesOfUnread(mark, kind, name);
            if (!wrote.isEmpty())
                m_unread << QStringLiteral("%1: %2, %3 pressed%4, wrote: %5")
                                .arg(at, how, name, closed ? QStringLiteral(" (it closed the view)") : QString(),
                                     wrote.join(QStringLiteral(" | ")));
            if (qEnvironmentVariableIsSet("TVK_WALK_TRACE"))
                std::fprintf(stderr, "%s, %s: %s pressed%s: %s\n", qPrintable(at), qPrintable(how), qPrintable(name),
                             closed ? " (closed)" : "", qPrintable(m_log->since(mark).join(QStringLiteral(" | "))));
        }
        closeViews(progId);
    }
}

// Compares the view without answers to the snapshot of the answered one, then presses its buttons.
// The snapshot is taken first, as a press may change or close the view. A view that is queued but
// not live is only looked at in the stall, and has its buttons pressed in the run with the single
// lost answer.
void ViewWalk::openedWithoutAnAnswer(QTreeWidgetItem* entry, const walk::Snapshot& read, bool stalled)
{
    const QString progId = progIdOf(entry);
    const ViewKind& kind = kindOf(progId);
    const QString at = where(entry);
    const QString how = stalled ? QStringLiteral("opened while the station stalls")
                                : QStringLiteral("opened without the station's first answer");
    SCOPED_TRACE(at.toStdString() + ", " + how.toStdString());
    QPointer<QMdiSubWindow> sub;
    QWidget* view = openWithoutAnAnswer(entry, &sub, stalled);
    const walk::Snapshot unread = view ? walk::snapshot(view) : walk::Snapshot{};
    if (qEnvironmentVariableIsSet("TVK_WALK_TRACE")) {
        for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
            if (read.value(it.key()).text != it.value().text)
                std::fprintf(stderr, "%s, %s: %s \"%s\" (read: \"%s\")\n", qPrintable(at), qPrintable(how), qPrintable(it.key()),
                             qPrintable(it.value().text), qPrintable(read.value(it.key()).text));
        }
    }
    if (view) {
        for (const QString& shown : walk::shownAsRead(unread, read))
            m_unread << QStringLiteral("%1: %2, %3").arg(at, how, shown);
        // The buttons are pressed where the view was seen: a live view in the stall, any other
        // one at its opening without an answer.
        if (stalled && kind.live)
            pressEveryButtonInAStall(entry, sub, view, how);
        else if (!stalled)
            pressEveryButton(entry, sub, view, how);
    }
    // The stall ends before the views close, so their closing transfers get through; the normal
    // time-out comes back last, for the next opening.
    endStall();
    closeViews(progId);
    setTimeout(kTimeoutMs);
}

// Works for a serial or a NELM link and does nothing without a connection or on another link.
void ViewWalk::setTimeout(int ms)
{
    DevComPtr devCom = app::globals().gobjDevCom;
    if (!devCom)
        return;
    if (ISerialLinkParams* serial = devCom->serialParams())
        serial->setTimeout(ms);
    else if (INelmLinkParams* nelm = devCom->nelmParams())
        nelm->setTimeout(ms);
}

// Equal messages are merged first, in the caller's own list, so the number reported counts
// different failures and not how often each occurred.
void ViewWalk::expectNoFailures(QStringList& failures, const char* what)
{
    failures.removeDuplicates();
    EXPECT_TRUE(failures.isEmpty()) << what << ", " << failures.size() << " times:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace tvk::test::walk
