#pragma once
// The Ethernet coupler and controller views of TvkTermViews.
#include "platform/com/ComponentRegistry.h"

namespace tvk::term::ethernet {

void registerEthernetViews(com::ComponentRegistry& reg);

} // namespace tvk::term::ethernet
