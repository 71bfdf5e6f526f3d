/*
 * Reads a device's diagnostic registers in one block and turns them into a short report, in
 * English or German, that is handed line by line to a callback. fCheckDiagnostic does the read and
 * picks the report: a failed read gives the heading, the reason and the end line, while a good one
 * passes its cells to diagnosticLines, which draws the verdict from register 0. The return value
 * concerns the read alone, so a device that reports a bus error still yields ComErrNo.
 */
#include "app/station/DiagnosticCheck.h"

#include <array>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/LineBreak.h"
#include "interfaces/Language.h"

namespace tvk::station {

namespace {
// Sizes both the buffer and the read request, so the two cannot drift apart; the cells are 0 to
// 64.
constexpr int kRegisterCount = 65;
using forms::kCrLf;
} // namespace

// Every language that is not English gets the German texts.
DiagnosticTexts DiagnosticTexts::forLanguage(int languageId)
{
    DiagnosticTexts t;
    if (lang::isEnglish(languageId)) {
        t.heading = QStringLiteral("Check diagnostic data ...");
        t.ok = QStringLiteral("Check diagnostic data is OK");
        t.fieldbusError = QStringLiteral("Diagnostic Error - Fieldbus Error");
        t.terminalBusError = QStringLiteral("Diagnostic Error - Terminalbus error");
        t.errorCode = QStringLiteral("Diagnostic Error - Errorcode:");
        t.errorArgument = QStringLiteral("Diagnostic Error - Errorargument");
        t.fieldbusNotConnected = QStringLiteral("Diagnostic Error - Fieldbus is not connected!");
        t.end = QStringLiteral("Check diagnostic data finished");
        t.readFailed = QStringLiteral("Diagnostic Error - The diagnostic data cannot be read:");
    } else {
        t.heading = QStringLiteral("Überprüfung der Diagnosedaten ...");
        t.ok = QStringLiteral("Überprüfung der Diagnosedaten in Ordnung");
        t.fieldbusError = QStringLiteral("Diagnose Fehler - Feldbusfehler");
        t.terminalBusError = QStringLiteral("Diagnose Fehler - Klemmenbusfehler");
        t.errorCode = QStringLiteral("Diagnose Fehler - Fehlercode: ");
        t.errorArgument = QStringLiteral("Diagnose Fehler - Fehlerargument");
        t.fieldbusNotConnected = QStringLiteral("Diagnose Fehler - Feldbus ist nicht angeschlossen!");
        t.end = QStringLiteral("Überprüfung der Diagnosedaten beendet");
        t.readFailed = QStringLiteral("Diagnose Fehler - Die Diagnosedaten können nicht gelesen werden:");
    }
    return t;
}

// The caller must pass at least four readable cells, since registers 0, 2 and 3 are used without a
// check.
QStringList diagnosticLines(const int32_t* registers, int languageId)
{
    const DiagnosticTexts t = DiagnosticTexts::forLanguage(languageId);
    const int32_t r0 = registers[0];
    QStringList lines{t.heading};
    // Bit 0 is tested first and hides bit 1: a value of 3 reports only the fieldbus error, without
    // code or argument.
    if (r0 & 1) {
        lines << t.fieldbusError << t.fieldbusNotConnected;
    } else if (r0 & 2) {
        lines << t.terminalBusError;
        // The mask shows the low 16 bits as unsigned, so a cell holding -1 prints as 65535.
        lines << t.errorCode + QLatin1Char(' ') + QString::number(registers[2] & 0xFFFF);
        lines << t.errorArgument + QLatin1Char(' ') + QString::number(registers[3] & 0xFFFF);
    } else {
        lines << t.ok;
    }
    lines << t.end;
    return lines;
}

int32_t fCheckDiagnostic(IHvDeviceObj* objDevCom, int32_t& devErr, int languageId,
                         const std::function<void(const QString&)>& write)
{
    auto writeLine = [&](const QString& line) {
        if (write)
            write(line + kCrLf);
    };

    std::array<int32_t, kRegisterCount> registers{};
    QString failure;
    // Stays -1 when there is no device object or the call throws; devErr then keeps the caller's
    // value.
    int32_t code = -1;
    if (!objDevCom) {
        failure = QStringLiteral("no device object");
    } else {
        try {
            code = objDevCom->VbRegSyncReadReq(0, family::kDiagnosticTable, 0, kRegisterCount, registers.data());
            devErr = code;
        } catch (const ComError& e) {
            failure = QString::fromStdString(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("error %1").arg(e.number());
        }
    }

    // Never a verdict from registers that were not read, and never silence: a read that failed, as a
    // call or by its code, is told with its reason.
    if (failure.isEmpty() && code != ComErrNo)
        failure = comErrText(code);
    if (!failure.isEmpty()) {
        const DiagnosticTexts t = DiagnosticTexts::forLanguage(languageId);
        writeLine(t.heading);
        writeLine(t.readFailed + QLatin1Char(' ') + failure);
        writeLine(t.end);
        // A device error code is passed on as it is; a read that gave no code returns -1.
        return code != ComErrNo && code != -1 ? code : -1;
    }
    for (const QString& line : diagnosticLines(registers.data(), languageId))
        writeLine(line);
    return code;
}

} // namespace tvk::station
