/*
 * Finds out why a station has no mapping data and words it for the user. mappingDataMessage is the
 * entry for the views: it passes a message through when the station has mapping data, and
 * otherwise asks the coupler through missingMappingReason and appends the text for the answer.
 */
#include "native/support/pd/MissingMapping.h"

#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"

namespace tvk::native {

// NoOnlineMonitoring is answered only when the coupler was read and gave another word. A null
// device, an error code or a ComError says nothing about the feature, so they all end as
// NotMapped.
MissingMapping missingMappingReason(IHvDeviceObj* dev)
{
    if (!dev)
        return MissingMapping::NotMapped;
    int32_t word = 0;
    try {
        if (dev->VbRegSyncReadReq(0, 0, family::kCouplerRegFeature, 1, &word) != ComErrNo)
            return MissingMapping::NotMapped;
    } catch (const ComError&) {
        return MissingMapping::NotMapped;
    }
    // Only the low 16 bits hold the register; the mask keeps the upper half of word out of the
    // comparison.
    return (word & 0xFFFF) == family::kOnlineMonitoringWord ? MissingMapping::NotMapped
                                                            : MissingMapping::NoOnlineMonitoring;
}

// The German literals contain umlauts, so this source has to be compiled as UTF-8.
QString missingMappingText(MissingMapping reason, bool english)
{
    if (reason == MissingMapping::NoOnlineMonitoring)
        return english ? QStringLiteral("The coupler does not support online monitoring (its firmware does not report "
                                        "the feature), so the login did not map the station's process image. Use a "
                                        "coupler or coupler firmware that supports online monitoring and log in "
                                        "again (Online > Login).")
                       : QStringLiteral("Der Koppler unterstützt kein Online Monitoring (seine Firmware meldet die "
                                        "Funktion nicht), deshalb hat das Einloggen das Prozessabbild der Station "
                                        "nicht gemappt. Verwenden Sie einen Koppler oder eine Koppler-Firmware mit "
                                        "Online Monitoring und loggen Sie sich erneut ein (Online > Einloggen).");
    return english ? QStringLiteral("The login did not map the station's process image (the report box shows what "
                                    "the login found). Log in again (Online > Login) to have it mapped.")
                   : QStringLiteral("Das Einloggen hat das Prozessabbild der Station nicht gemappt (die Berichtsbox "
                                    "zeigt, was das Einloggen vorfand). Loggen Sie sich erneut ein (Online > "
                                    "Einloggen), um es mappen zu lassen.");
}

QString mappingDataMessage(const ProcessDataGlobal& global, IHvDeviceObj* dev, bool english)
{
    // Returning here also spares the register read, which otherwise happens on each call.
    if (global.status == 0 || global.found)
        return global.message;
    return global.message + QStringLiteral("\n\n") + missingMappingText(missingMappingReason(dev), english);
}

} // namespace tvk::native
