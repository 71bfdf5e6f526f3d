#pragma once
// Controls placed at their design rectangles grow where their text needs it. German texts are
// longer than the English ones the designs were drawn for (and the other way round in places):
// after the captions of a form are set, growToText widens every label, check box, option button,
// push button and frame title whose text does not fit, moves the controls to its right along as
// far as they must to stay clear of it (not at all where the design leaves room), and widens the
// containers that then no longer hold their children. Nothing shrinks, so the design geometry
// stays wherever the text fits. Widgets managed by a layout are left to the layout.
#include <QString>

class QLineEdit;
class QWidget;

namespace tvk::forms {

// A caption as it is drawn: without its mnemonic marks ("Log&in" shows "Login", "&&" shows "&").
QString withoutMnemonics(const QString& caption);

// The width a control needs to show its whole text on one line; 0 for a control without text
// (or whose text wraps, or that shows a picture).
int textWidthNeeded(const QWidget* control);

// Widens the controls below root (and root itself) as described above. Returns how many pixels
// root grew.
int growToText(QWidget* root);

// The width a text box needs to show the given text whole, with its frame and margins.
int lineEditWidthFor(const QLineEdit* edit, const QString& text);

} // namespace tvk::forms
