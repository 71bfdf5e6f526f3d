#pragma once
namespace tvk::com {
class ComponentRegistry;
}

namespace tvk::termhw {

// The stepper motor page of TvkTermHw.
void registerStepperPages(com::ComponentRegistry& reg);

} // namespace tvk::termhw
