#pragma once
// Telling the user that the program's settings cannot be saved. Every setting goes through the
// registry; when the registry's file cannot be written (a full disk, a folder without rights) the
// change is not stored and the file keeps every value as it was. The first such failure of a run
// is told once in the report box, in the program's language; later ones are not repeated. A failure
// whose caller shows a box of its own for it (RegAccess::CallerTellsStoreFailures: the offline
// editor's "RegSetValueEx" box) is not told again here: that box is the run's one report.
#include <cstdint>
#include <QString>

namespace tvk::app::settingsReport {

// The report line: "The settings cannot be saved: <reason>" (English, 9) or "Die Einstellungen
// können nicht gespeichert werden: <reason>" (any other language id), without a line end.
QString text(int32_t languageId, const QString& reason);

// Starts listening to the registry for the run. A failure before the report box exists waits for
// it (see flush()); a failure on another thread is told on the user-interface thread.
void install();
// Tells a failure that waited, once the report box exists.
void flush();
// Stops listening and forgets the run's report (the program ends).
void uninstall();

} // namespace tvk::app::settingsReport
