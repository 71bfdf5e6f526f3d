#pragma once
// What a station scan leaves for the description builders and the diagnostic check: the coupler's
// register image, its type list and the registers of the terminal being scanned.
#include <array>
#include <cstdint>
#include <optional>

#include "app/station/LinkFailureRecorder.h"

namespace tvk::station {

struct ScanStorage {
    std::array<int32_t, 256> glngCouplerRegs{};   // coupler table 0: cell n = register Rn
    std::array<int32_t, 256> glngTypeList{};      // coupler table 9: cell 0 coupler type, n = device at position n
    std::array<int32_t, 66> glngTermRegs{};       // channel 0 of the terminal being scanned
    std::optional<int32_t> glngCouplerR255;       // coupler R255 (firmware version); nothing when not read
    bool couplerFeaturesRead = false;             // R200..R254 (the feature registers R247, R248) were read
    int32_t glngDevErr = 0;
    LinkFailures linkFailures;                    // requests of the scan that the link lost

    // Every scan starts from clean storage, so a failed read never shows the previous station.
    void clear() { *this = ScanStorage{}; }
};

// The flags a scan passes down to the builders.
struct ScanFlags {
    bool boxStation = false;    // box-station flag
    bool boxNaming = false;     // box-naming flag (R246 = 1056)
    bool couplerBox = false;    // coupler-box flag: the coupler's name begins with "RH"
    int selCompId = 0;          // from coupler R245
};

} // namespace tvk::station
