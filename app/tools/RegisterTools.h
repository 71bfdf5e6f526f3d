#pragma once
// Registers the program's own windows behind the internal view names (register tables, common and
// local-user settings, controller settings, process data) with the shell; the program does it
// when it starts.
namespace tvk::tools {

void registerToolWindows();
void unregisterToolWindows();

} // namespace tvk::tools
