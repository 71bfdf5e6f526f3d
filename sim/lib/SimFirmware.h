#pragma once
// The coupler's flash and its boot loader in the simulated station.
//
// The boot loader takes over the byte channel when the firmware-entry command of table 99 arrives
// (update) or when the console puts the coupler into boot-strap mode (load). It is attached to a
// coupler whose station file gives the option "FlashType" (the chip's flash type 0..14); options:
//   FlashType          flash type of the chip (sizes as the device family's chips)
//   FlashBase          device address of the first flash byte (default 0)
//   FlashManufacturer, FlashDevice   the chip identifiers the loader reports (default 0x1F, 0x13)
//   EraseMs            how long an erase takes (default 200)
//   FirmwareFault      none, noanswer, badsum, writeerror, erasenever, otheraddress, empty, stall
//   FirmwareFaultAfter the number of sectors written before writeerror or stall strikes (default 0);
//                      stall: the boot loader takes no more sectors and answers nothing from then on
//
// Serial protocol (boot loader): see the firmware service; the flash keeps what was written for
// the readback. Erasing-family chips are erased by the loader (an erase sets every byte to 0xFF,
// a write can only clear bits); the others rewrite a sector as a whole.
#include <cstdint>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class Station;

struct SimChip {
    int type = 2;
    uint32_t flashSize = 0x80000;
    uint32_t sectorSize = 128;
    bool erasing = true;
};
// The chip of a flash type; false for a type the family has no chip of.
bool simChip(int type, SimChip& chip);

struct SimFlash {
    SimChip chip;
    uint32_t base = 0;
    uint8_t manufacturer = 0x1F;
    uint8_t device = 0x13;
    int eraseMs = 200;
    QString fault;        // FirmwareFault
    int faultAfter = 0;
    std::vector<uint8_t> bytes;
    int sectorsWritten = 0;
    int erases = 0;
    bool finished = false;   // the last transfer ended with its end command

    void erase();
    // Writes a sector; false when the address lies outside the flash.
    bool write(uint32_t address, const uint8_t* data, int count);
    bool read(uint32_t address, uint8_t* data, int count) const;
};

// The flash of a station's coupler (created from its options on first use); null when the coupler
// has no "FlashType" option or an unknown type.
std::shared_ptr<SimFlash> stationFlash(Station& station);

// Forgets the flash of a station (a new station at the same address starts with a fresh one).
void forgetStationFlash(const Station& station);

// A boot loader on the byte channel: update (entered from the running firmware) or boot strap.
std::unique_ptr<RawHandler> makeBootLoader(Station& station, bool bootStrap);

// Puts the coupler into boot-strap mode (its processor's loader waits on the byte channel); false
// when the coupler has no flash.
bool enterBootStrap(Station& station);

} // namespace tvk::sim
