#pragma once
// The flash chips of the device family: flash and sector size by flash type, and which types belong
// to the erasing family (whose boot loader erases the flash itself and names the chip first).
#include <cstdint>
#include <optional>

namespace tvk::firmware {

inline constexpr uint32_t kImageSize = 0x200000;   // 2 MiB
inline constexpr uint32_t kSectorMapSize = 16384;
inline constexpr uint32_t kDescriptorOffset = 0xFF00;   // inside the descriptor's 64 KiB segment
inline constexpr uint16_t kSerialSignature = 0xA308;
inline constexpr uint32_t kTrailerMagic = 0x89ABCDEF;

struct FlashGeometry {
    uint32_t flashSize = 0;
    uint32_t sectorSize = 0;
};

// Sizes of a flash type; none for types without sizes (6 and 7 arise only during a transfer and
// are asked with atRunTime set, types above 14 never have any).
inline std::optional<FlashGeometry> flashGeometry(int type, bool atRunTime = false)
{
    switch (type) {
    case 0: case 1: return FlashGeometry{0x20000, 128};
    case 2: case 9: case 12: return FlashGeometry{0x80000, 128};
    case 3: return FlashGeometry{0x80000, 256};
    case 4: case 8: return FlashGeometry{0x40000, 256};
    case 5: case 10: case 13: return FlashGeometry{0x100000, 128};
    case 6: return atRunTime ? std::optional(FlashGeometry{0x80000, 128}) : std::nullopt;
    case 7: return atRunTime ? std::optional(FlashGeometry{0x40000, 128}) : std::nullopt;
    case 11: return FlashGeometry{0x40000, 128};
    case 14: return FlashGeometry{0x200000, 128};
    default: return std::nullopt;
    }
}

inline bool isErasingFamily(int type)
{
    return type == 2 || type == 5 || (type >= 9 && type <= 14);
}

// Types 6 and 7 keep the sector map of their 256-byte parents: the map is read at half the index.
inline bool halvesSectorMap(int type) { return type == 6 || type == 7; }

} // namespace tvk::firmware
