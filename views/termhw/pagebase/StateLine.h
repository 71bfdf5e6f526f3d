#pragma once
// The state line of a register page (lblDeviceState): what went wrong reading or writing the
// terminal and the entries refused that still stand in their fields, said where the user looks. Its
// text wraps and is shown whole: the line grows to the height its text needs (never below the height
// it was made with). Standing in a frame (the page's header), the frame grows along and what lies
// below the frame on the page moves down with it, and back up when the line shrinks; standing on the
// page's surface, it only grows. The page's scrolled window lays out its bars anew.
class QLabel;
class QString;

namespace tvk::termhw {

// Sets the line's text (empty: the line is hidden) and makes room for it as above.
void showStateLine(QLabel* line, const QString& text);

} // namespace tvk::termhw
