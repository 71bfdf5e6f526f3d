#pragma once
// The text a view last showed in each of its entry fields. A field the user emptied is no entry:
// the view shows its value again (that text) and takes it, without a word, as the tool windows'
// cells do. A text the program sets is a shown text; a typed one, or an empty one, is not.
class QLineEdit;
class QWidget;

namespace tvk {

// From now on, every line edit below root keeps the text last set in it by the program (its text
// now, to begin with). Fields already kept are left as they are; call it again after adding fields.
void keepShownTexts(QWidget* root);
// An emptied field (blanks only) shows its last shown text again; true when it did.
bool showShownTextAgain(QLineEdit* field);

} // namespace tvk
