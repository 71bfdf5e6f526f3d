#pragma once
// A menu that may hold more entries than the screen has room for in one column: it shows one column
// as high as the screen and scrolls, where the style would otherwise lay the entries out in more
// columns side by side (a menu of 256 entries was wider than a 1280 x 800 screen, and the entries
// past the columns that fit were out of reach). A menu that fits on the screen looks as before.
class QMenu;

namespace tvk::forms {

// Makes the menu scroll in one column when its entries do not fit.
void scrollWhenTooLong(QMenu* menu);

} // namespace tvk::forms
