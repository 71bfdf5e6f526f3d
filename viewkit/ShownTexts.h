#pragma once
// The value each entry field of a view shows as read. A field the user emptied is no entry: the
// view shows that value again (its text as the last read showed it) and takes it, without a word,
// as the tool windows' cells do. What the station holds is known only from a read, so the value
// follows every read the view shows (noteShownTexts), also one that set the very text the field
// held already, as the read-back after an Apply does with the number typed: no text change tells of
// it. A text the program sets between reads (a spin arrow, an entry shown again as typed) and a
// typed one are no value shown.
class QLineEdit;
class QWidget;

namespace tvk {

// From now on, every line edit below root keeps the value it shows as read; none until the first
// noteShownTexts. Fields already kept are left as they are; call it again after adding fields.
void keepShownTexts(QWidget* root);
// A read was just shown: every line edit below root that holds nothing typed since the program last
// set its text takes that text as the value it shows (an empty one shows no value). Fields typed
// into keep the value of the read before.
void noteShownTexts(QWidget* root);
// An emptied field (blanks only) shows its shown value again; true when it did. A field that shows
// no value stays empty.
bool showShownTextAgain(QLineEdit* field);

} // namespace tvk
