#pragma once
// Whether a description file holds what the description builder writes, so that a cached file
// that was cut short, edited or left by something else is built anew instead of trusted: the
// Device element named as the device, its identity (the three component names, SelCompID, both
// descriptions), its channels (Tables, each Table with a number and a length) and its views
// (CfgTool/Views, each View with the five attributes the builder gives every entry).
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::station {

// The largest description file read (cached or shipped): a terminal of 64 channels takes well under
// 100 KB, and the file is copied into the station for every position of its name.
inline constexpr qint64 kMaxDescriptionFileBytes = qint64(2) * 1024 * 1024;

bool isWholeDescription(const xml::Node& device, const QString& name);

} // namespace tvk::station
