#pragma once
// Window lengths in dialog units, the measure of dialog templates: a quarter of the font's average
// character width across and an eighth of its height down, so a form keeps its proportions in the
// font it is shown in.
#include <QRect>

class QWidget;

namespace tvk::forms {

// The pixel rectangle of a dialog-unit rectangle in the application font.
QRect dluRect(int x, int y, int width, int height);
// Places a control at its dialog-unit rectangle.
void placeDlu(QWidget* widget, int x, int y, int width, int height);

} // namespace tvk::forms
