#pragma once
// The walk over every view: a fixture logged in to one shipped station in the simulated station
// program (its request log with the values written), which opens each view the tree offers as the
// user does, types into it and leaves it, opens it without the station's answer and presses its
// buttons, and judges what reached the station. The tests are in ViewWalkTest.cpp.
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "StationLog.h"
#include "StationWalk.h"
#include "ViewFields.h"
#include "ViewKinds.h"
#include "platform/devcom/QueuedTransfers.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

class QAbstractButton;
class QMdiSubWindow;
class QTreeWidgetItem;
class QWidget;

namespace tvk::test::walk {

// The line's time-out while the walk runs (the program's own), and while a view opens with the
// station's first answer lost: that answer costs this long.
inline constexpr int kTimeoutMs = 500;
inline constexpr int kLostAnswerTimeoutMs = 100;
// How long the log stays quiet before the walk takes it that a view's transfers are done (after it
// opened, after it closed): a view that hands them to a thread of its own gets longer. Unless a live
// view is open (its polls keep them going), the program's queues of transfers are empty as well: a
// write queued behind a request the station has not answered comes later than any quiet spell.
inline constexpr int kQuietMs = 20;
inline constexpr int kQueuedQuietMs = 60;
inline constexpr int kSettleMs = 1500;
// How long the walk waits at most for what a view's closing queued (the program's own bound for it).
inline constexpr int kClosingSettleMs = devcom::kCloseSettleMs;
// The views opened side by side at once for the stall: every view of each shipped station (a group
// that holds the window is halved until the views that hold it are named). TVK_WALK_GROUP=N opens
// them N at a time.
inline constexpr size_t kGroupSize = 400;

size_t groupSize();
// A text no register holds.// A text no register holds.
inline const QString kNoRegistersNumber = QStringLiteral("99999999");

enum class Way { CloseButton, CtrlF4, Esc, TreeDoubleClick };
inline constexpr Way kWays[] = {Way::CloseButton, Way::CtrlF4, Way::Esc, Way::TreeDoubleClick};
const char* wayName(Way way);

// The first button of the view that transfers what it shows (Apply, OK, Transfer, Write, Refresh),
// shown and enabled; null when there is none.
QAbstractButton* transferButton(QWidget* view);

// Closes the dialogs a view opens by itself (a file choice): cancelled, as the user would; a
// button's menu is left without a choice.
class DialogCanceller {
public:
    DialogCanceller();

private:
    QTimer m_timer;
};

// A box is answered as a careful user does: No or Cancel where it asks, else OK.
std::optional<forms::MsgBox::Result> carefulAnswer(const QString&, const QString&, forms::MsgBox::Icon,
                                                   forms::MsgBox::Buttons buttons);
// What was typed, for a failure's message.
QString typedText(const QList<QPair<Field, QString>>& typed);

class ViewWalk : public testing::TestWithParam<Station> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void SetUp() override;

    void TearDown() override;

    void login();

    QString where(QTreeWidgetItem* entry, const char* state = nullptr) const;

    static QString progIdOf(QTreeWidgetItem* entry);

    // Opens the entry's view by a double click, as the user does, and waits for what its opening
    // still brings. The view, or null (with the reason noted) when no window opened.
    QWidget* open(QTreeWidgetItem* entry, QPointer<QMdiSubWindow>* window = nullptr);

    // Until the view has shown what its opening reads: a live view its first poll (while the station
    // answers), any other what its transfers still bring.
    void settleOpening(const QString& progId, qint64 openedAt);

    // Until what the views' transfers still bring has reached the station: the log quiet, and the
    // program's queues of transfers empty unless a live view is open. False when the time was up first.
    bool settle(const QString& progId, int maxMs = kSettleMs) const { return settle(QStringList{progId}, maxMs); }
    bool settle(const QStringList& progIds, int maxMs = kSettleMs) const;
    // Until what the views' closing queued has reached the station (noted when it has not in time).
    void settleClosing(const QStringList& progIds, const QString& at);

    // Brings the view where the user types: its preparation, then the state asked for (or none).
    bool prepare(QWidget* view, const QString& progId, const std::pair<const char*, ViewStep>* state);

    // Closes what is open (when anything is) and waits for what the views' closing still sends.
    void closeViews(const QString& progId = {});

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
    Typing typeIntoFields(QWidget* view, int kind, int which);

    // The focus inside the view, where a user who works in it has it: on its first control that
    // takes the focus by Tab, unless it is inside already.
    static void focusInside(QMdiSubWindow* sub);

    // Leaves the view by the way; false (noted) when it stays open.
    bool leave(QPointer<QMdiSubWindow> sub, Way way, QTreeWidgetItem* entry, const QString& at);

    // An entry other than this one whose view reads and writes nothing: the parts list, or the mapping report.
    QTreeWidgetItem* elsewhere(QTreeWidgetItem* entry) const;

    // The writes since the mark that no closing view may make: all but those the README names for
    // the live views among the kinds.
    QStringList forbiddenWrites(qint64 mark, const QStringList& progIds) const;

    // Opens the entry's view beside those open, as a double click opens it but without closing the
    // others. The view, or null.
    QWidget* openBeside(QTreeWidgetItem* entry);

    // The most the window's thread was held while the station stalled that long (and a little
    // beyond, while its held answers came).
    qint64 latenessInAStall(int ms);

    // One opening of the view: what it shows with every answer (the first opening of the entry, which
    // also takes a number no register holds to see it refused), then typed into, the focus in a field
    // of that kind, and left by the way. False when the walk cannot go on with the entry.
    bool leaveTyped(QTreeWidgetItem* entry, const std::pair<const char*, ViewStep>* state, Way way, int kind, int which,
                    int& kinds, std::optional<walk::Snapshot>* read);

    // A number no register holds, typed into one field of each kind that shows a number and taken by
    // the view's transfer: refused with one box, the field keeps the text and the focus, and nothing
    // is written. What the field showed is typed back after it.
    void refuseANumberNoRegisterHolds(QWidget* view, QPointer<QMdiSubWindow> sub, QTreeWidgetItem* entry, const QString& at);

    // Opens the entry's view without the station's first answer (stalled: while the station stalls,
    // a live view's first poll unanswered), the line's time-out short. The station answers again once
    // the view stands, but for a stall, which goes on (endStall ends it). The view, or null.
    QWidget* openWithoutAnAnswer(QTreeWidgetItem* entry, QPointer<QMdiSubWindow>* sub, bool stalled);

    void endStall();

    // The writes since the mark that change what a register holds, but for the live views' own (their
    // lease, their watchdog) and those of the view's commands named: a value written that was not read.
    QStringList writesOfUnread(qint64 mark, const ViewKind& kind, const QString& button) const;

    // The windows the program shows beside its main window (a help page, a picture), closed.
    static void closeOtherWindows(const QSet<QWidget*>& before);
    static QSet<QWidget*> shownWindows();

    // Presses one command button as a user who reads the view presses it: a box it raises answered
    // No or Cancel where it asks (else OK), a dialog cancelled, a menu left. False when it is no more.
    bool press(QWidget* view, const QString& name);

    // What a press of a view's button did at the first entry of its kind: it closed the view and wrote
    // nothing, it only read, or anything else (it asked nothing, it wrote).
    enum class Role { Other, Reader, Closer };

    // Every command button of the view opened without the station's first answer, pressed in turn (a
    // Transfer, Apply or OK, a command, one that reads again or closes the view): none writes a value
    // that was not read, and one that closes the view writes nothing. At the first entry of a kind, a
    // press that asked the station anything (a read again) leaves the view read: the next one meets
    // the view opened so anew. At each other entry the buttons that only read or only closed the view
    // there come last, in that order, the view not opened anew for them: the first of them still
    // meets it unread.
    void pressEveryButton(QTreeWidgetItem* entry, QPointer<QMdiSubWindow> sub, QWidget* view, const QString& how);

    // The same for a live view, whose every answer is lost while the station stalls: each button
    // pressed in a stall of its own, at the view's opening in it; what the press wrote reaches the
    // station once the stall ends, and is judged then.
    void pressEveryButtonInAStall(QTreeWidgetItem* entry, QPointer<QMdiSubWindow> sub, QWidget* view, const QString& how);

    // The entry's view opened without the station's first answer (stalled: while the station stalls,
    // a live view's first poll unanswered): what it shows, judged against what it showed with every
    // answer, and its command buttons, which write nothing that was not read.
    void openedWithoutAnAnswer(QTreeWidgetItem* entry, const walk::Snapshot& read, bool stalled);

    void setTimeout(int ms);

    void expectNoFailures(QStringList& failures, const char* what);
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
    // The registers the last view opened read as it opened.
    std::vector<StationLog::Read> m_openingReads;
    // What each button of each kind of view did at its first entry.
    QMap<QString, QMap<QString, Role>> m_roles;
    // The kinds of view walked with the station's values under them turned over.
    QSet<QString> m_turnedOver;
};

} // namespace tvk::test::walk
