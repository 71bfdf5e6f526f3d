/*
 * Maps the fixed tool names to factories in one shared map: registerWindow fills it, and factory,
 * which isAvailable relies on, reads it without creating a window.
 */
#include "app/core/ToolWindows.h"

#include <map>

namespace tvk::app {

namespace {

std::map<QString, ToolWindows::Factory>& toolWindows()
{
    static std::map<QString, ToolWindows::Factory> map;
    return map;
}

} // namespace

const QStringList& ToolWindows::names()
{
    static const QStringList list{QLatin1String(kScriptInitCoupler), QLatin1String(kScriptInitTerm),
                                  QLatin1String(kFirmwareUpdate), QLatin1String(kScript)};
    return list;
}

bool ToolWindows::registerWindow(const QString& name, Factory factory)
{
    // An unknown name is refused here, which keeps the map's keys within names().
    if (!names().contains(name))
        return false;
    toolWindows()[name] = std::move(factory);
    return true;
}

void ToolWindows::unregisterWindow(const QString& name)
{
    toolWindows().erase(name);
}

ToolWindows::Factory ToolWindows::factory(const QString& name)
{
    const auto it = toolWindows().find(name);
    // Returned by value, so the caller's copy outlives unregisterWindow.
    return it == toolWindows().end() ? Factory() : it->second;
}

} // namespace tvk::app
