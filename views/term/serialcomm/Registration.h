#pragma once
// Registers the views of this folder under "TvkTerm." + their class names.
namespace tvk::com {
class ComponentRegistry;
}

namespace tvk::term {

void registerSerialViews(com::ComponentRegistry& reg);

} // namespace tvk::term
