#pragma once
// Controls that a host shows without the view contract: a control that takes no parameters and
// reads what it shows itself sets this dynamic property to true; the host then calls no
// RefreshData and reports nothing missing.
namespace tvk {

inline constexpr const char* kNoRefreshDataProperty = "tvkNoRefreshData";

} // namespace tvk
