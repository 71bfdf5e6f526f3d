#pragma once
// The state line of a register page (lblDeviceState): what went wrong reading or writing the
// terminal and the entries refused that still stand in their fields, said where the user looks.
//
// Standing in a frame (the page's header), the line keeps the room it was made with, whatever its
// text: nothing on the page moves when the text grows or goes, so a click lands where the user saw
// the field. The text wraps within the room; a text that needs more lines than the room holds is cut
// after the last line that fits with "…", is the line's tooltip whole, and what it tells goes to the
// report box, each piece once while it stands (a refusal added to a cut line adds its own report line). Standing on the page's surface, below what it tells of, the line grows
// to the height its text needs (never below the height it was made with) and the page's scrolled
// window lays out its bars anew; lying outside the part of the page in sight, what it tells goes to
// the report box as well, each piece once while it stands.
#include <QLabel>
#include <QStringList>

#include "viewkit/StateLabel.h"

class QString;

namespace tvk::termhw {

// The line of a page's header (viewkit's StateLabel).
using tvk::StateLabel;

// Sets the line's text (empty: the line is hidden) and makes room for it as above. pieces are what the
// text tells, each on its own, for the report box (none given: the text whole). told are the pieces of
// an operation just ended (a read, a write): they go to the report box now, wherever the line stands
// and whether or not a piece of the same text was told before, since each operation tells its own
// outcome; "once while it stands" holds only for what an operation left standing (a refusal).
void showStateLine(QLabel* line, const QString& text, const QStringList& pieces = {}, const QStringList& told = {});
// The outcome of an operation told in a box (an Apply's write problems) goes to the report box as well,
// each piece with the terminal the page shows.
void reportOutcome(const QWidget* page, const QStringList& pieces);
// An operation begins (a read, a write): what the operations before it told is forgotten, so that
// its own outcome is told again, except the pieces in keep (refusals that still stand).
void forgetTold(QLabel* line, const QStringList& keep = {});

} // namespace tvk::termhw
