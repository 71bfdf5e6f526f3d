#pragma once
namespace tvk::com {
class ComponentRegistry;
}

namespace tvk::termhw {

// The register documentation page of TvkTermHw.
void registerExportPages(com::ComponentRegistry& reg);

} // namespace tvk::termhw
