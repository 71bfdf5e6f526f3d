#pragma once
// The table editors of the Ethernet controllers in TvkTermViews.
#include "platform/com/ComponentRegistry.h"

namespace tvk::term::tables {

void registerControllerTableViews(com::ComponentRegistry& reg);

} // namespace tvk::term::tables
