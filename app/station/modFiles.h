#pragma once
// File helpers of the program: the save dialog of a station file and a file test.
#include <functional>
#include <optional>
#include <QString>

class QWidget;

namespace tvk::station::modFiles {

// True when path names an existing normal file (not a folder, not hidden), false otherwise.
bool fFileExists(const QString& path);

// Shows the save dialog of a station file ("Station *.tsn", default extension "TSN", title
// "Select a script-file") in initialFolder. True and the chosen path, or false when cancelled.
bool fSaveStationDialog(QString& path, QWidget* parent = nullptr, const QString& initialFolder = {});

// Answers the save dialog in place of the user (tests): receives the title, the folder and the
// filter and returns the chosen path, or std::nullopt for Cancel. Returns the previous hook.
using SaveDialogHook =
    std::function<std::optional<QString>(const QString& title, const QString& folder, const QString& filter)>;
SaveDialogHook setSaveDialogHook(SaveDialogHook hook);

} // namespace tvk::station::modFiles
