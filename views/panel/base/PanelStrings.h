#pragma once
// The English string table of TvkPanelViews.
#include "viewkit/StringTable.h"

namespace tvk::panel {

const StringTable& panelStrings();

} // namespace tvk::panel
