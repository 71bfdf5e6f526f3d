#pragma once
// Where the program's folders are, and the one rule for what goes where. The build tree is laid
// out as an installation:
//   bin/Tarvik, lib/ (support libraries), lib/tarvik/ (component libraries), share/tarvik/ (resources).
//
// The rule:
// - Shipped files (catalogues, help, pictures, scripts, station files) are read from programFolder().
// - Libraries (the component libraries and the language library) are loaded only from
//   libraryFolder(), never from the program folder, the data folder or a search path.
// - Everything the program writes goes below userDataFolder(), never beside the program:
//   "test2b.xml", "test2.xml", "Report/TrvkFP.txt", "Report/ResourceReport.xml", the description
//   cache "Cache/Devices/", the static routes "Gantrix3/Target/StaticRoutes.xml". userDataFile()
//   names such a file.
#include <QString>

namespace tvk::paths {

// The program folder: the shipped resources (catalogues, help, pictures, scripts); read only.
// TARVIK_RESOURCE_DIR overrides it.
QString programFolder();
// The installation's library folder: the only place libraries are loaded from (component libraries
// and the language library). TARVIK_LIBRARY_DIR overrides it.
QString libraryFolder();
// The user's data folder ("<XDG data home>/Tarvik"), created on demand: the only place the program
// writes to. TARVIK_DATA_DIR overrides it.
QString userDataFolder();
// A file the program writes: userDataFolder() + "/" + relative (relative is the program's own
// name, such as "Report/TrvkFP.txt", never outside input).
QString userDataFile(const QString& relative);

// The folder the terminal register export saves its scripts to and the terminal script
// initialisation offers first: "Scripts/Terminal" in the data folder (the shipped samples stay in
// the program folder's "Scripts/Terminal").
QString terminalScriptFolder();

// base + "/" + relative when the result stays inside base (no "..", no absolute path, no link out
// of it); empty otherwise. The result is the clean absolute path ("a/./b" gives base/a/b, "a/../b"
// gives base/b, "." gives base). Backslashes count as separators; a drive name ("C:") is absolute;
// an empty relative path and a link that dangles are refused.
QString resolveInside(const QString& base, const QString& relative);

} // namespace tvk::paths
