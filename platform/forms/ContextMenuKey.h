#pragma once
// The keys that open a control's context menu from the keyboard, in every window of the program:
// Shift+F10 and the menu key. The control with the focus gets the context menu event a right click
// would give it, marked as coming from the keyboard (a control that shows no menu of its own hands
// it on to its window, as Qt does with a click).
class QCoreApplication;

namespace tvk::forms {

// Installs the keys on the application (once; a second call does nothing).
void installContextMenuKeys(QCoreApplication* application);

} // namespace tvk::forms
