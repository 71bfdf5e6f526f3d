#pragma once
// Qt's own texts (the standard buttons of message boxes: Yes, No, Cancel, OK; the file dialogs) in
// the interface language. The program's own texts come from its string tables; this only loads the
// translations that Qt ships for its widgets (Debian package qt6-translations-l10n).
#include <QString>

namespace tvk::app::QtTranslations {

// Installs Qt's translations for the language (0 German, 1 English: Qt's own English, nothing to
// load) in place of those installed before. False when the German file is not found; Qt's texts
// then stay English.
bool follow(int languageType);

// The file it loads for German, looked up in Qt's translations folder.
QString germanFile();

} // namespace tvk::app::QtTranslations
