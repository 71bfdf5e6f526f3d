#pragma once
// The project file ".hlc" (the project record, guarded by its checksum) and its text export.
#include <QDateTime>
#include <QString>

#include "ext/lon/model/LonProject.h"

namespace tvk::lon {

class SnvtList;

enum class OpenResult {
    Ok,
    Unreadable,       // the file could not be opened or read
    Damaged,          // unknown magic or not one whole record
    DamagedChecksum,  // magic 0x0815 with a checksum that does not match
    BadCount,         // more than 62 variables (refused without a message)
};

// Reads a project record; on anything but Ok the project is left as it was.
OpenResult readProjectRecord(const QByteArray& bytes, LonProject& project);
OpenResult openProjectFile(const QString& path, LonProject& project);
// The log line of a failed open (empty for Ok and BadCount).
QString openResultText(OpenResult result);

// The chosen path, with "." and the extension appended unless it ends in the extension in lower
// or upper case.
QString pathWithExtension(const QString& chosen, const QString& extension);
// The path a project is saved under: ".hlc" is appended unless the extension is "hlc" or "HLC".
QString projectSavePath(const QString& chosen);
// The text export beside it: the chosen file name up to its last point, with ".txt".
QString textExportPath(const QString& chosen);

// Sets the magic and checksum of the project and writes its record; false, with the system's reason
// in error, when the file cannot be written (the project then keeps its new magic and checksum all
// the same, and an old file stays as it was).
bool saveProjectFile(const QString& path, LonProject& project, QString* error = nullptr);

// "Mon Dec  7 09:05:03 2026": English weekday and month, day padded to two characters.
QString calendarText(const QDateTime& when);

// The text export with LF line ends (writeTextFile turns them into CR LF).
QString textExport(const LonProject& project, const SnvtList& snvt, const QString& projectPath, const QDateTime& when);
// One variable's line of the export, beginning with its line feed.
QString textExportLine(const NvRecord& record, const QString& typeName);
// Writes the text with CR LF line ends; false, with the system's reason in error, when the file
// cannot be written (an old file stays as it was).
bool writeTextFile(const QString& path, const QString& text, QString* error = nullptr);
// The view's line for a file that could not be written: its path and the system's reason.
QString notWrittenText(const QString& path, const QString& reason);

// The type name of a record for lists and exports: the SNVT list entry's name, "?" when the
// index is not in the list.
QString snvtNameOf(const SnvtList& snvt, const NvRecord& record);

} // namespace tvk::lon
