#pragma once
// The English texts of the coupler views, the service-functions view and the placeholder: the
// shared table of the view libraries and the coupler ids of TvkTermViews.
#include "viewkit/StringTable.h"

namespace tvk::term::coupler {

const StringTable& couplerStrings();

// The prefix of the checksum line of the service-functions view.
inline constexpr int kChecksumPrefixId = 407;

} // namespace tvk::term::coupler
