#pragma once
// A list or tree that shows its current row plainly while it has the focus: when the focus comes
// and the current row is not selected (or there is none), the current row (or the first) is
// selected, so that it stands in the highlight colour rather than in a faint dotted frame only.
class QAbstractItemView;

namespace tvk::forms {

// Installs the rule on the view (the view owns what it installs).
void markCurrentRowOnFocus(QAbstractItemView* view);

} // namespace tvk::forms
