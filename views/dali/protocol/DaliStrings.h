#pragma once
// The DALI views' string table: each text by number in English and German. The language is the
// user-interface language read when a main view is created.
#include <cstdint>
#include <QString>

namespace tvk::dali {

// The text of an id in the current language; "#<id>" for an id the table lacks.
QString daliText(int id);
QString daliText(int id, bool english);
// The message of an operation stopped because the station did not answer (or the terminal did not
// take the frame): a result for which stationSilent() holds.
QString stationSilentText(int16_t result);
// The same when the call that found the station silent sent a frame: that frame may have gone out.
QString stationSilentAfterSendText(int16_t result);
// The message of a command that changes a device and failed (result not 0): why, and whether it was
// not sent (the device keeps what it held) or may have gone out (what it holds is not known).
QString sendFailedText(int16_t result, bool handedOver);
// The same, named by what the change was to set (a group, a scene, a variable) and the device's address.
QString changeFailedText(const QString& what, int address, int16_t result, bool handedOver);
// Why a command failed (result not 0), without what became of it.
QString sendFailedReason(int16_t result);
// The message of a command to a lamp (a level, a lamp command, a scene called, a preview) that failed,
// named by its operation: why, and whether it was not sent (the lamp keeps its level) or may have
// gone out (the lamp's level is not known until a level is set).
QString lampSendFailedText(const QString& operation, int16_t result, bool handedOver);
// True when the DALI views show English.
bool english();
// Reads the user-interface language (done by every new main view).
void readLanguage();
void setEnglish(bool on);

} // namespace tvk::dali
