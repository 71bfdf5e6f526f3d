/*
 * Chooses the way to the master and carries its single register accesses. Loading and applying
 * test hostMode first, then registerMode, and show a box when neither is set. Register accesses go
 * through device, which throws without a device object, and then run off the window's thread.
 */
#include "ext/iolink/master/GxExtPP.h"

#include "interfaces/ComError.h"
#include "interfaces/HResult.h"
#include "platform/forms/MsgBox.h"
#include "platform/wait/OffWindow.h"

namespace tvk::iolink {

CGxExtPP::CGxExtPP() = default;

PexilAddress CGxExtPP::portAddress(int port) const
{
    // The mask keeps the port within 0 to 3: port 3 gives 0x1003, and 5 would give 0x1001.
    PexilAddress a;
    std::copy(masterNetId.begin(), masterNetId.end(), a.netId);
    a.port = static_cast<uint16_t>(kFirstPortNumber + (port & 3));
    return a;
}

namespace {

void initialisationFailed(QWidget* owner)
{
    forms::MsgBox::show(owner, QStringLiteral("Initialisation failed"), QStringLiteral("Init Error"),
                        forms::MsgBox::Icon::Critical);
}

} // namespace

bool CGxExtPP::LoadPortConfiguration()
{
    if (hostMode) {
        // Gives no result; a host that fails raises a ComError, so returning means success.
        ReadTreeItemXml();
        return true;
    }
    if (registerMode) {
        // Offline, or without a position on the terminal bus, there are no registers to read.
        if (!deviceObject)
            return false;
        return ReadPortRegisters();
    }
    initialisationFailed(messageOwner);
    return false;
}

bool CGxExtPP::ApplyPortConfiguration()
{
    if (hostMode)
        return WriteTreeItemXml();
    // Without a device object this fails with no box from here.
    if (registerMode)
        return deviceObject ? WritePortRegisters() : false;
    initialisationFailed(messageOwner);
    return false;
}

IHvDeviceObj& CGxExtPP::device()
{
    if (!deviceObject)
        throw ComError(E_POINTER, "no device object");
    return *deviceObject;
}

// Every register access runs off the window's thread (at once where it already does).
int32_t CGxExtPP::writeReg(int reg, uint16_t value)
{
    // Fetched before the hand-over, so a missing device object throws on the caller's thread.
    IHvDeviceObj& dev = device();
    return wait::offWindowThreadResult([&] { return dev.RegSyncWriteReq(position, 0, reg, 1, &value); });
}

int32_t CGxExtPP::readReg(int reg, uint16_t& value)
{
    IHvDeviceObj& dev = device();
    return wait::offWindowThreadResult([&] { return dev.RegSyncReadReq(position, 0, reg, 1, &value); });
}

void CGxExtPP::noCommunication()
{
    forms::MsgBox::show(messageOwner, QStringLiteral("No Communication to QT6004"), QStringLiteral("QT6004 Error"),
                        forms::MsgBox::Icon::Critical);
}

} // namespace tvk::iolink
