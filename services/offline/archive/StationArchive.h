#pragma once
// The binary archive of an offline station (little-endian, no padding):
//   u32 format version (1), u32 coupler type index, u32 terminal count N, then N records of
//   u16 layout word, u32 type word, the order number as a counted text, i32 bitTerm,
//   i32 channelCount, i32 sizeIn, i32 sizeOut.
// A counted text is its length L (one byte when L < 255; 0xFF and a u16 when L < 65534; 0xFF,
// 0xFFFF and a u32 otherwise) followed by L bytes of 8-bit text. The prefix 0xFF 0xFFFE marks a text
// of 16-bit characters: its length follows again in the same form, then L UTF-16 characters.
//
// The reader never reads past the data: a value that ends early, a terminal count beyond what a
// station holds (kMaxTerminals) or than the data can hold, a coupler type index outside the coupler
// type table or a channel count outside 0..255 make the archive malformed, with a reason.
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "services/offline/model/OfflineStation.h"

namespace tvk::offline {

inline constexpr uint32_t kArchiveVersion = 1;

QByteArray writeStationArchive(const OfflineStation& station);

struct ArchiveReadResult {
    enum Status { Ok, NewerFormat, OlderFormat, Malformed };
    Status status = Malformed;
    QString reason;            // why a malformed archive was refused
    OfflineStation station;    // the station read (Ok only)
};

// The terminals' icons are not part of the archive: they stay -1 here.
ArchiveReadResult readStationArchive(const QByteArray& data);

} // namespace tvk::offline
