#pragma once
// The English string table of TvkTermViews: the shared table of the view libraries and the ids of
// this library's views.
#include "viewkit/StringTable.h"

namespace tvk::term {

const StringTable& termStrings();

} // namespace tvk::term
