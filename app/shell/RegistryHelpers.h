#pragma once
// The main window's own registry helpers and the keys of its values. The helpers work on the
// registry directly and report nothing: a value that cannot be written stays as it was, a missing
// key or value reads as the empty text.
#include <cstdint>
#include <QString>

namespace tvk::app {

// The key of the view options ("Messagebox", "TreeView", "DeleteDevices"); the same key as the
// common settings key, spelled differently (key paths compare without regard to letter case).
inline constexpr const char* kOptionKey = "Software\\Halvren\\Tarvik_v4\\Common";

// Creates the key when it is missing and writes the text as a string value.
void fStringSpeichern(uint32_t hKey, const QString& sPath, const QString& sValue, const QString& iData);

// The text of a value (see fRegAbfrageWert); the empty text when the key or the value is missing.
QString fWertLesen(uint32_t hKey, const QString& sPath, const QString& sValue);

// Reads one value of an existing key: a string value gives its text up to the first zero
// character; a binary value of one or two bytes gives its signed 16-bit number (low byte first)
// in decimal; a longer binary value, a 32-bit value and a missing value give the empty text.
QString fRegAbfrageWert(uint32_t hKey, const QString& sPath, const QString& sValueName);

} // namespace tvk::app
