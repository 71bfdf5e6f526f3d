#pragma once
// Registration of the drive, output and power pages of TvkTermHw.
namespace tvk::com {
class ComponentRegistry;
}

namespace tvk::termhw {

void registerDrivePages(com::ComponentRegistry& reg);

} // namespace tvk::termhw
