#pragma once
// The window MsgBox::show opens. It is at least as wide as its title and the room a title bar gives
// beside it (the window's icon and buttons), so that a window manager shows the title whole ("Test
// communication", not "Test co…ication").
#include <QString>

#include "platform/forms/MsgBox.h"

class QMessageBox;
class QWidget;

namespace tvk::forms {

// The text as the window shows it: a word wider than widest pixels in the box's font (a name or a
// path of thousands of characters) is cut in its middle with "…", so that its start and its end
// show and the box stays within the screen; every other character stays. Rich text is shown as it is.
// Words are split at white space where a line may break (not at a no-break space). A box whose text
// was cut holds the whole text in its details.
QString msgBoxShownText(const QString& text, int widest);
// The widest a word of a box is shown.
int msgBoxWidestWord();

// Not yet shown; the caller owns it. Its text is msgBoxShownText(text, msgBoxWidestWord()).
QMessageBox* buildMsgBoxWindow(QWidget* parent, const QString& text, const QString& title, MsgBox::Icon icon,
                               MsgBox::Buttons buttons, MsgBox::Result defaultButton);
// The width a box needs for its title.
int msgBoxTitleWidth(const QString& title);

} // namespace tvk::forms
