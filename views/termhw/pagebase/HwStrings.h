#pragma once
// The English string table of TvkTermHw: the shared table of the view libraries and the ids of
// this library's pages.
#include "viewkit/StringTable.h"

namespace tvk::termhw {

const StringTable& hwStrings();

} // namespace tvk::termhw
