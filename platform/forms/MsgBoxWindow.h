#pragma once
// The window MsgBox::show opens. It is at least as wide as its title and the room a title bar gives
// beside it (the window's icon and buttons), so that a window manager shows the title whole ("Test
// communication", not "Test co…ication").
#include <QString>

#include "platform/forms/MsgBox.h"

class QMessageBox;
class QWidget;

namespace tvk::forms {

// Not yet shown; the caller owns it.
QMessageBox* buildMsgBoxWindow(QWidget* parent, const QString& text, const QString& title, MsgBox::Icon icon,
                               MsgBox::Buttons buttons, MsgBox::Result defaultButton);
// The width a box needs for its title.
int msgBoxTitleWidth(const QString& title);

} // namespace tvk::forms
