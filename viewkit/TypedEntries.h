#pragma once
// What is still being typed when an action starts. Every action of a view or window (a button by
// click or access key, Enter, a menu command) first takes or refuses every entry still being
// typed in it, so that no action works from a value older than the one the user sees:
//   - the field with the focus is left as if the focus moved on, so that its own reader takes the
//     entry or refuses it by name, as it does when the user leaves it;
//   - the open editor of a grid hands its text to the grid (taken or refused by the grid's model)
//     and closes;
//   - an in-place editor that is neither (a field laid over a list or a label by the view itself)
//     is taken by the function its view registers for it (setEntryTaker).
// The application's key filter (ActionKeys) does the first two before every access key and
// shortcut; an action that also runs from elsewhere calls takeTypedEntries itself and stops when it
// answers false.
//
// A grid cell's entry that its model refuses stays in its editor as typed (the model said why), and
// the action that wanted it stops. Closing takes nothing: a window, a logout or the program's end
// drops every entry still being typed (dropTypedEntries), so that nothing is written that was not
// transferred.
#include <functional>

class QObject;
class QWidget;

namespace tvk {

// Takes the entry being typed in the field with the focus, if that lies in scope (or scope is
// null): a grid's open editor is committed and closed, any other field is left as if by Tab
// without moving the focus. True when there was an entry to take.
bool takeFocusedEntry(QWidget* scope);

// Takes every entry still being typed in scope: the focused one, then every in-place editor a view
// in scope registered. False when a registered editor refused its entry (it said why, and keeps
// what was typed); the action then does nothing.
bool takeTypedEntries(QWidget* scope);

// What became of a grid cell's entry being typed.
enum class CellEntry { None, Taken, Refused };

// Takes the entry of the grid cell being edited with the focus in scope (or anywhere, scope null):
// taken, its editor closes; refused (the model called noteEntryRefused while it took it), the editor
// stays open with the text and keeps the focus. None when no cell of scope is being edited.
CellEntry takeFocusedCell(QWidget* scope);

// The same for the open cell editor given, wherever the focus is.
CellEntry takeCellEditor(QWidget* editor);

// A grid's model calls this where it refuses a cell's entry (having said why): the cell's editor then
// stays open and the action that took it stops.
void noteEntryRefused();
// How many entries were refused so far (noteEntryRefused): an action that sees it grow while it
// takes the entries stops.
int entriesRefused();

// The grid cell editor that w is (or lies in), or null; only while its grid edits it.
QWidget* cellEditorOf(QWidget* w);

// Drops every entry still being typed in scope without taking it: a grid's open editor closes and
// its cell keeps the value it had. For closing, which writes nothing that was not transferred.
void dropTypedEntries(QWidget* scope);
// Drops what is being typed in window whenever it is about to close (an event filter of it).
void dropTypedEntriesOnClose(QWidget* window);

// An action (a menu command, a tool button's action, a view's own button that closes it) that closes
// windows: its key or click drops what is being typed instead of taking it.
void markClosingAction(QObject* action);
bool isClosingAction(const QObject* action);

// Registers how owner's own in-place editor is taken: take() answers true when its entry was taken
// or no editor is open, false when it refused the entry (having said why). Replaces an earlier one.
void setEntryTaker(QWidget* owner, std::function<bool()> take);

} // namespace tvk
