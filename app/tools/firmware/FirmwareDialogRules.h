#pragma once
// Rules of the firmware dialog that need no window: which chosen files it takes, the folder it
// remembers, the progress text and the final log line. The service's result codes, its bound on an
// image file and its test of a readable image file are the service's own (interfaces/FirmwareCodes.h).
#include <cstdint>
#include <optional>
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
// The words after "Finished download...": " OK " for 0, else " Error " and the code, followed by
// what the code means where it has a meaning (7 German, 9 English): " Error 5128 (...)".
QString resultText(int32_t status, int32_t languageId);
// What a result code of the firmware service means (7 German, 9 English), or nothing for a code
// it does not give.
std::optional<QString> codeMeaning(int32_t status, int32_t languageId);
// The line shown while the service waits for the coupler: how long it has not answered.
QString silenceText(int seconds, int32_t languageId);

// Why the service stopped before it sent anything to the coupler (the image file refused by its
// reader, the serial-number file, the UDP path's checks), by the service's result code (7 German,
// 9 English); nothing for a code of a later step, after which the coupler may have left its
// firmware.
std::optional<QString> refusedBeforeSending(int32_t status, int32_t languageId);
// The question before an update to a coupler the service knows left in its boot loader (left: what
// it knows): whether the coupler was switched off and on since.
QString restartQuestion(const QString& left, int32_t languageId);
// The log line of a download that sent nothing: no reboot is needed, and the reason when the code
// has one.
QString nothingSentText(int32_t status, int32_t languageId);

} // namespace tvk::app::firmware
