/*
 * Builds the login's texts about a device object by testing with dynamic_cast which kind of
 * channel it is. A null object or one of another kind fails the casts and yields an empty text, a
 * general word or false, so callers need no check of their own. linkTargetText() goes through the
 * parameter interfaces and supplies the name used in both login lines; the open-failure functions
 * need the concrete channel classes.
 */
#include "app/station/LinkTarget.h"

#include <memory>

#include "interfaces/DeviceObj.h"
#include "interfaces/FirmwareService.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"

namespace tvk::station {

QString linkTargetText(IHvDeviceObj* dev, bool german)
{
    ILinkParams* params = nullptr;
    if (dev) {
        // Only a ComError is absorbed here; any other exception reaches the caller.
        try {
            params = dev->GetDeviceParamObj();
        } catch (const ComError&) {
            params = nullptr;   // no parameters to name
        }
    }
    if (const auto* serial = dynamic_cast<const ISerialLinkParams*>(params)) {
        const int port = serial->port();
        return QStringLiteral("COM%1 (%2)").arg(port).arg(devcom::serialDevicePath(port));
    }
    if (const auto* nelm = dynamic_cast<const INelmLinkParams*>(params)) {
        return german ? QStringLiteral("Net-ID %1, Port %2").arg(nelm->netId()).arg(nelm->port())
                      : QStringLiteral("net id %1, port %2").arg(nelm->netId()).arg(nelm->port());
    }
    return QString();
}

QString noAnswerText(IHvDeviceObj* dev, bool german)
{
    QString target = linkTargetText(dev, german);
    // The German word is in the dative because it follows "von"; in portInUseText() the word is
    // the subject and starts with a capital.
    if (target.isEmpty())
        target = german ? QStringLiteral("der Station") : QStringLiteral("the station");
    return german ? QStringLiteral("Login: Keine Antwort von %1. Offline.").arg(target)
                  : QStringLiteral("Login: no answer from %1. Offline.").arg(target);
}

QString bootLoaderNote(IHvDeviceObj* dev)
{
    // Asking the registry first lets the login run without the firmware service, which then simply
    // adds no note.
    if (!dev || !com::ComponentRegistry::instance().isRegistered(QLatin1String(clsid::kFirmwareServiceProgId)))
        return {};
    // The service lives only for this call; unique_ptr deletes it on return, also when the cast
    // below gives null.
    const std::unique_ptr<QObject> object(
        com::ComponentRegistry::instance().create(QLatin1String(clsid::kFirmwareServiceProgId)));
    auto* service = dynamic_cast<IFirmwareService*>(object.get());
    return service ? service->LeftInBootLoaderNote(dev) : QString();
}

QString openFailureOf(IHvDeviceObj* dev)
{
    if (const auto* serial = dynamic_cast<const devcom::SerialDeviceObj*>(dev))
        return serial->lastOpenError();
    if (const auto* nelm = dynamic_cast<const devcom::NelmDeviceObj*>(dev))
        return nelm->lastOpenError();
    return {};
}

bool portHeldElsewhere(IHvDeviceObj* dev)
{
    // Only the serial channel is asked, so a device-access object gives false even when its last
    // open failed.
    const auto* serial = dynamic_cast<const devcom::SerialDeviceObj*>(dev);
    return serial && serial->portHeldElsewhere();
}

QString portInUseText(IHvDeviceObj* dev, bool german)
{
    QString target = linkTargetText(dev, german);
    if (target.isEmpty())
        target = german ? QStringLiteral("Die Schnittstelle") : QStringLiteral("The port");
    return german ? QStringLiteral("Login: %1 wird von einem anderen Programm benutzt (etwa einer zweiten Kopie "
                                   "dieses Programms). Beenden Sie das andere Programm oder wählen Sie eine andere "
                                   "Schnittstelle. Offline.")
                        .arg(target)
                  : QStringLiteral("Login: %1 is in use by another program (such as a second copy of this one). "
                                   "Close that program or choose another port. Offline.")
                        .arg(target);
}

} // namespace tvk::station
