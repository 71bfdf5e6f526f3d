#pragma once
// The process-image mapping of the scanned station as the program asks for it: the configuration
// server that computes it, the report line that says the server is missing, and the main window's
// mapping step. The shell installs that step when it starts the program; the tools run it after
// they changed what a coupler maps.
#include <functional>
#include <QString>

#include "interfaces/ClassIds.h"

namespace tvk::app::mapping {

// The server that computes the mapping.
inline constexpr const char* kServer = clsid::kHvCfgDataProgId;

// The station stays without process data because the server is not installed.
QString serverMissingText(bool german);

// The main window's mapping step; an empty one makes running it do nothing.
void setMainWindowStep(std::function<void()> step);
void runMainWindowStep();

} // namespace tvk::app::mapping
