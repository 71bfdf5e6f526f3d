#pragma once
// Registration of the measurement pages of TvkTermHw.
namespace tvk::com {
class ComponentRegistry;
}

namespace tvk::termhw {

void registerMeasurePages(com::ComponentRegistry& reg);

} // namespace tvk::termhw
