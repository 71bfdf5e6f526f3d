#pragma once
// The diagnostic check after a scan: reads the coupler's diagnostic table once and writes the
// verdict to the report box (OK, fieldbus error, or terminal-bus error with code and argument).
#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"

namespace tvk::station {

// Texts of the check in one language; all empty for a language other than 7 and 9.
struct DiagnosticTexts {
    QString heading, ok, fieldbusError, terminalBusError, errorCode, errorArgument, fieldbusNotConnected, end;
    QString readFailed;   // the diagnostic table could not be read
    static DiagnosticTexts forLanguage(int languageId);
};

// The lines of a verdict from the registers R0..R3 of the diagnostic table (without line ends).
QStringList diagnosticLines(const int32_t* registers, int languageId);

// modDevice.fCheckDiagnostic: reads R0..R64 of table 90 through objDevCom, stores the device error
// code in devErr and writes one text per line (each ending in CR LF) through write. A read that
// returns a device error writes nothing. A read that fails as a call (or no device object at all)
// is reported as a failure: the heading, the failure with its reason and the end text.
// Returns the device error code of the read, or -1 when it failed as a call.
int32_t fCheckDiagnostic(IHvDeviceObj* objDevCom, int32_t& devErr, int languageId,
                         const std::function<void(const QString&)>& write);

} // namespace tvk::station
