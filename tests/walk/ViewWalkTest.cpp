// Every view the tree offers, for every shipped station, keeps the promises the README makes for all
// views: one walk over them in the program's own main window, logged in to the simulated station
// program, which logs every request with the values written (the fixture is ViewWalk.h).
//  - Closing writes nothing: a valid value that differs from the one shown is typed into every field
//    (line edits, spin boxes, editable combo boxes, text areas, one cell of each grid, the last field
//    keeping the focus) and nothing transferred; the view is left by its close button, Ctrl+F4, Esc, a
//    double click on another tree entry, and with the views of the station open by F12 (log-out). No
//    write reaches the station but those of the live views: the online-monitoring lease renewed and
//    given back, the zeros of the outputs the I/O channel view watched, the DALI views' watchdog. What
//    a closing queued is waited for until the program's queues of transfers are empty.
//  - Nothing is shown as read that was not: each view opened with the station's first answer lost (a
//    live view while the station stalls) shows in each control nothing, "?" or what the same view
//    showed when every answer came (the inputs held meanwhile, and the registers it read turned over
//    at the station, so that a default or an empty image's zero does not look read).
//  - Every command button acts only on what was read: in that state each of the view's push and tool
//    buttons is pressed, boxes answered No or Cancel, dialogs cancelled; none changes a register with
//    a value that was not read, and one that closes the view writes nothing.
//  - The window answers: a view opened while the station stalls holds the window's thread a time-out
//    at most (none when its requests go off that thread); with the station's views open side by side
//    and idle, a stall of 3 s never holds it.
//  - A refused text keeps its text and the focus: a number no register holds, typed into a field that
//    shows a number and taken by the view's action, is refused once with a box, stays in the field
//    with the focus, and the action writes nothing.
// Each station is two cases, which run side by side with those of the other stations: its views one
// by one (closing, refusing, opened without an answer), and its views all open (the stall, F12).
// Every view meets every promise; a view of a kind the station has several of meets the four ways out
// at its first entry and one of them, in turn, at each other. TVK_WALK_TRACE=1 lists what was typed
// into each view and how it was left, what each button pressed asked of the station, and what a view
// opened without an answer shows differently.
#include <memory>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "ViewWalk.h"
#include "StationValues.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

using namespace walk;

std::vector<Station> stationsOfTheWalk()
{
    // Every second station in English, the others in German: the walk meets both interfaces.
    std::vector<Station> out = walkedStations();
    for (size_t i = 0; i < out.size(); ++i)
        out[i].language = static_cast<int>(i % 2);
    return out;
}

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
        if (!read)
            continue;
        // What the view read as it opened turned over at the station for the rest of the entry: what
        // it shows read then differs from an empty image's zeros or a default, which the station's
        // own values often are. It is seen so with every answer once more (and a view that keeps
        // settings of the user's own after the walk typed into it). A kind of view is walked so at
        // its first entry whose opening read values of the station's own.
        walk::ChangedValues changed(*m_sim);
        std::vector<StationLog::Read> reads;
        for (const StationLog::Read& r : m_openingReads)
            for (const StationLog::Read& part : outside(r, kind.ownRegisters))
                reads.push_back(part);
        const bool turned = !m_turnedOver.contains(progId) && changed.change(reads);
        if (turned)
            m_turnedOver.insert(progId);
        if (turned || kind.ownSettings) {
            QWidget* view = open(entry);
            if (view) {
                ASSERT_TRUE(prepare(view, progId, nullptr));
                read = walk::snapshot(view);
            } else {
                changed.restore();
            }
            closeViews(progId);
        }
        // A live view is seen before its first poll came; a view that hands its transfers to the
        // station's queue also while the station stalls, as the user sees it then; the first view of
        // every other kind as well, its opening timed as any other in a stall.
        if (!kind.live)
            ASSERT_NO_FATAL_FAILURE(openedWithoutAnAnswer(entry, *read, false));
        if (kind.live || kind.queued || n == 0)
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
        settleClosing(progIds, QStringLiteral("%1, views %2..%3 open, left by F12").arg(m_station).arg(from + 1).arg(to));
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
