#pragma once
// The program's own version: the version record of the program (Tarvik) as the build compiles it in.
#include "platform/version/ComponentVersion.h"

namespace tvk::app {

version::ComponentVersion programVersion();

} // namespace tvk::app
