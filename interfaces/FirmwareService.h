#pragma once
// The firmware download service (HvFirmwareSrv): reads a firmware image and downloads it into the
// bus coupler through the device object's raw byte channel (serial channel) or over UDP (Ethernet
// couplers on the device-access channel).
//
// Methods return an HRESULT for failures of the call itself, with the error's description and
// source in lastError(); every failure of the transfer is a non-zero result code in pRet (0 =
// success). A failing HRESULT is always negative. BOOL arguments are true only when their low 16
// bits are 0xFFFF (the caller's true value -1).
//
// The calls block until the transfer ends; run them on a worker thread to keep a window
// responsive. The implementing QObject raises the events as signals, on the thread that runs the
// call; connect to them by these signatures (queued, across threads).
#include <cstdint>
#include <QString>
#include <QUuid>

#include "interfaces/DeviceObj.h"

namespace tvk {

class IFirmwareService {
public:
    virtual ~IFirmwareService() = default;

    // Load through the boot-strap loader; serial channel only.
    TVK_NODISCARD virtual int32_t SrvFirmwareLoad(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase, int32_t bReadback,
                                    int32_t bDownload, int32_t* pRet) = 0;
    // Update through the running firmware; serial channel or UDP.
    TVK_NODISCARD virtual int32_t SrvFirmwareUpdate(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase,
                                      int32_t bReadback, int32_t bDownload, int32_t nMultiPoint, int32_t* pRet) = 0;
    TVK_NODISCARD virtual int32_t SrvSoftwareVersion(int32_t* pVal) = 0;

    // The error information of the last failing call (empty after a call that succeeded).
    virtual ComError lastError() const = 0;
    // Lines that say more about the last transfer: why it failed (the first difference of a readback),
    // and the serial number a load gave.
    virtual QString lastDetail() const = 0;
    // Asks a running call to stop: a wait for the coupler before the flash is written ends with
    // one cancel code, a download under way stops at its next sector with another, and the detail
    // says how far it came. Any thread may call it.
    virtual void RequestCancel() = 0;

    // What is known of the coupler on this device object's line being left in its boot loader by an
    // earlier call of this program (a download stopped, an erase asked for), or empty. While it is
    // known an update sends nothing and ends with the code that says so; a load clears it.
    virtual QString LeftInBootLoader(IHvDeviceObj* pObj) = 0;
    // The coupler on this device object's line was switched off and on: it no longer waits in its
    // boot loader. What the program kept of it stays in its file until the next call records what that
    // call left (the command that sends the coupler to its boot loader is recorded before it goes).
    virtual void CouplerRestarted(IHvDeviceObj* pObj) = 0;
    // For a station on this device object's line that does not answer: when the program's record of
    // couplers left in their boot loader holds its coupler, a sentence that names the record, says
    // what it holds and what to do (in the program's language); else empty.
    virtual QString LeftInBootLoaderNote(IHvDeviceObj* pObj) = 0;
};

// Signals of the service object (the events).
inline constexpr const char* kFirmwareOnDownloadStart = "OnDownloadStart(int)";            // nTotalSectors
inline constexpr const char* kFirmwareOnDownloadState = "OnDownloadState(int,int)";        // nSector, nTotalSectors
inline constexpr const char* kFirmwareOnEraseFlashMessage = "OnEraseFlashMessage(int,int)"; // manuId, devId
inline constexpr const char* kFirmwareOnSilence = "OnSilence(int)";                          // seconds without answer
// A file of the download (write.log, readback.txt) that could not be written (the old one kept):
// its path and the system's reason.
inline constexpr const char* kFirmwareOnFileNotWritten = "OnFileNotWritten(QString,QString)";

namespace clsid {
inline constexpr const char* kFirmwareServiceProgId = "HvFirmwareSrv.FirmwareService";
inline constexpr const char* kFirmwareServiceProgIdVersion = "HvFirmwareSrv.FirmwareService.1";
inline const QUuid kFirmwareService{QStringLiteral("{72379E81-019D-11D5-923E-00105ADFB6C2}")};
inline const QUuid kIFirmwareService{QStringLiteral("{72379E80-019D-11D5-923E-00105ADFB6C2}")};
} // namespace clsid

} // namespace tvk
