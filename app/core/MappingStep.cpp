/*
 * Keeps one replaceable callback in a function-local static, so code that runs the mapping step
 * needs no link to the main window, and words the report line for a missing server.
 */
#include "app/core/MappingStep.h"

namespace tvk::app::mapping {

namespace {

std::function<void()>& mainWindowStep()
{
    static std::function<void()> step;
    return step;
}

} // namespace

QString serverMissingText(bool german)
{
    return german ? QStringLiteral("Mapping: Der Konfigurationsserver %1 ist nicht installiert; "
                                   "die Station bleibt ohne Prozessdaten.").arg(QLatin1String(kServer))
                  : QStringLiteral("Mapping: The configuration server %1 is not installed; "
                                   "the station stays without process data.").arg(QLatin1String(kServer));
}

void setMainWindowStep(std::function<void()> step)
{
    mainWindowStep() = std::move(step);
}

void runMainWindowStep()
{
    // The stored function itself is called, not a copy, so a step must not replace itself while it
    // runs.
    if (mainWindowStep())
        mainWindowStep()();
}

} // namespace tvk::app::mapping
