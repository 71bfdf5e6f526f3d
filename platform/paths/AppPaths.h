#pragma once
// Where the program's folders are. The build tree is laid out as an installation:
//   bin/Tarvik, lib/ (support libraries), lib/tarvik/ (component libraries), share/tarvik/ (resources).
#include <QString>

namespace tvk::paths {

// The program folder: the shipped resources (catalogues, help, pictures, scripts).
// TARVIK_RESOURCE_DIR overrides it.
QString programFolder();
// The folder of the component libraries. TARVIK_LIBRARY_DIR overrides it.
QString libraryFolder();
// The user's data folder ("<XDG data home>/Tarvik"), created on demand. TARVIK_DATA_DIR overrides it.
QString userDataFolder();
// Where files go that belong "beside the program": the program folder when it is writable, else
// the user's data folder.
QString writableProgramFolder();

// base + "/" + relative when the result stays inside base (no "..", no absolute path, no link out
// of it); empty otherwise. The result is the clean absolute path ("a/./b" gives base/a/b, "a/../b"
// gives base/b, "." gives base). Backslashes count as separators; a drive name ("C:") is absolute;
// an empty relative path and a link that dangles are refused.
QString resolveInside(const QString& base, const QString& relative);

} // namespace tvk::paths
