#pragma once
// A list or a group of options that shows a field of a register may meet a code it has no entry
// for. It then shows that code as it is (a list adds an entry of the code itself, a group ticks no
// option), writes it back exactly as read unless the user chooses another, and is marked with the
// code, so that the view says so in its state line: which control, which code, and that it is
// written back as read.
#include <cstdint>
#include <QString>
#include <QStringList>

class QRadioButton;
class QWidget;

namespace tvk {

// Marks control as showing the code codeText that it has no entry for; an empty text ends the mark.
void markUnknownCode(QWidget* control, const QString& codeText);
// The text a list shows for a code it has no entry for: "Code 15", or for a field that does not
// begin at bit 0 (hex) its bits as they stand in the register, "Code 0x0C00".
QString unknownCodeEntry(int32_t code, bool hex);
// The state line's notes of the controls below root that show a code they have no entry for, each
// named by its caption (the label left of it on its row, else the title of its frame).
QStringList unknownCodeNotes(const QWidget* root, int32_t languageId);
// Clears an option without ticking another one of its group.
void clearOption(QRadioButton* option);

} // namespace tvk
