#pragma once
// The network-variable image of a terminal slot: self-identification and self-documentation
// (offsets 0..1023), the configuration block with program ID and CRC (1024..1279) and, for newer
// firmware, the 16-byte variable names behind it (1280..2303).
#include <array>
#include <cstdint>
#include <span>
#include <vector>
#include <QByteArray>
#include <QString>

#include "ext/lon/model/LonProject.h"

namespace tvk::lon {

class SnvtList;

inline constexpr int kImageSize = 1280;
inline constexpr int kBufferSize = 2304;
inline constexpr int kConfigOffset = 1024;
inline constexpr int kNamesOffset = 1280;

// CRC-16 with polynomial 0x1021, initial 0xFFFF, not reflected, complemented.
uint16_t ImageCrc(std::span<const uint8_t> bytes);

// The self-documentation texts of the variables in order: "@0|1" for the first output, "@0|3" for
// the first input, "@0#<n>" from 100 upwards for every other one.
std::vector<QString> selfDocTexts(const LonProject& project);

// True when every used variable's type is in the list.
bool allTypesKnown(const LonProject& project, const SnvtList& snvt);

// Builds the image into the first 1280 bytes of the buffer (and the names when withNames and the
// project has variables); sets the project's program-ID prefix. Every variable's type must be in
// the list (allTypesKnown).
void BuildImage(LonProject& project, const SnvtList& snvt, QByteArray& buffer, bool withNames);

// Takes an uploaded image into the project: variables, name and model number. Variable names come
// from the name area when withNames, else "NV<i>". A type whose SNVT number is not in the list gets
// kUnknownSnvt. False (nothing changed) when the image's count is 0 or above 62.
bool TakeOverImage(const QByteArray& buffer, const SnvtList& snvt, bool withNames, LonProject& project);

} // namespace tvk::lon
