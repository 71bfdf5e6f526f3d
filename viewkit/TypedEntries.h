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
#include <functional>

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

// Registers how owner's own in-place editor is taken: take() answers true when its entry was taken
// or no editor is open, false when it refused the entry (having said why). Replaces an earlier one.
void setEntryTaker(QWidget* owner, std::function<bool()> take);

} // namespace tvk
