#pragma once
// What a firmware loader needs of its surroundings: the byte channel to the boot loader, the
// progress hooks, and the clock. The service implements the port for the device object; tests
// implement it over the simulated station.
#include <atomic>
#include <cstdint>
#include <functional>
#include <QString>

#include "services/firmware/loader/LeftCouplers.h"

namespace tvk::firmware {

class LoaderPort {
public:
    virtual ~LoaderPort() = default;
    // 0 = success, else the device error code.
    virtual int32_t sendBytes(const uint8_t* buffer, int count) = 0;
    virtual int32_t receiveBytes(uint8_t* buffer, int count) = 0;

    virtual void onFlashIdentified(uint8_t /*manuId*/, uint8_t /*devId*/) {}
    virtual void onDeviceErrorBytes(const uint8_t* /*bytes*/, int /*count*/) {}
    virtual void keepAlive() {}
    virtual void onTransferStart(uint32_t /*totalSectors*/, uint32_t /*sectorSize*/) {}
    virtual void onSectorStarted(uint32_t /*firstAddress*/, uint32_t /*lastAddress*/, uint32_t /*totalSectors*/) {}
    // While the loader waits for the coupler: how long nothing has come back, in whole seconds,
    // once for each second that passes (the wait for the boot loader, a datagram's reply).
    virtual void onSilence(int /*seconds*/) {}
    // Drops what waits on the byte channel to be read (late answers of requests the station held
    // back, what a boot loader said after a cancel), so that the next byte read is an answer to
    // what is sent next.
    virtual void discardInput() {}
    // A file of the download (write.log, readback.txt) that could not be written: the old one is
    // kept whole; reason is the system's text.
    virtual void onFileNotWritten(const QString& /*path*/, const QString& /*reason*/) {}
    // What the run may leave of the coupler from now on, kept (in the file) before the step that may
    // leave it so: a program ended under way leaves the entry behind.
    virtual void keepLeft(const LeftState& /*left*/) {}
    // What the run has reached so far (the boot loader's greeting, the erase asked for, the sectors
    // confirmed), kept as it goes so that a program killed under way leaves it known. The port may
    // keep a count of sectors later than it came, within a bound of time; a new step it keeps at
    // once. The run's end keeps what it left (keepLeft through the caller).
    virtual void keepProgress(const LeftState& /*left*/) {}
};

// Waits and the user's cancel request. The default sleeps for real; tests pass a clock of their own.
struct LoaderTiming {
    std::function<void(int milliseconds)> sleep;
    // Set by another thread: the waits before the flash is written end with kCancelled (or
    // kCancelledErase once the erase was asked for); the download stops at its next sector (or
    // reply) with kCancelledDownload.
    const std::atomic<bool>* cancel = nullptr;

    void wait(int milliseconds) const;
    bool cancelled() const { return cancel && cancel->load(); }
};

} // namespace tvk::firmware
