#pragma once
// The program's own version: the version record of the program (Tarvik) as the build compiles it in.
#include "platform/version/ComponentVersion.h"

namespace tvk::app {

version::ComponentVersion programVersion();

// The version line that the splash window and the about box show: text 511, two blanks, then
// major.minor.0.revision of the version ("Version:    4.0.0.0").
QString versionCaption(const version::ComponentVersion& v = programVersion());

} // namespace tvk::app
