#pragma once
// Rules of the firmware dialog that need no window: which chosen files it takes, the folder it
// remembers, the progress text and the final log line.
#include <cstdint>
#include <QString>

namespace tvk::app::firmware {

enum class Mode { Update, Load };

// "FIRMWARE_LOAD" in any letter case selects the load; any other text the update.
Mode modeFromUserData(const QString& userData);
// Only the extension ".hex" (any letter case) names a firmware file.
bool isFirmwareFile(const QString& path);
// A path on a network share (it begins with two backslashes).
bool isNetworkPath(const QString& path);
// The folder of a chosen file: the path before its file name, without the last separator.
QString folderOf(const QString& path);
// "nn %" for a sector of a total; empty when there is no total.
QString progressText(int sector, int total);
// The multipoint address from the registry text (decimal; anything else counts as 0).
int32_t multiPointFrom(const QString& text);
// The words after "Finished download...": " OK " for 0, else " Error " and the code.
QString resultText(int32_t status);

} // namespace tvk::app::firmware
