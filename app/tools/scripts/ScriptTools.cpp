/*
 * Puts three factories into the ToolWindows registry, each under its own name, and takes them out
 * again by the same names. Registering builds no window: a factory makes a new one, without a
 * parent, when it is called.
 */
#include "app/core/ToolWindows.h"
#include "app/tools/scripts/ScriptDialogBase.h"
#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"

namespace tvk::tools::scripts {

void registerScriptTools()
{
    using app::ToolWindows;
    ToolWindows::registerWindow(QLatin1String(ToolWindows::kScriptInitCoupler), [] { return new frmScriptInitCoupler; });
    ToolWindows::registerWindow(QLatin1String(ToolWindows::kScriptInitTerm), [] { return new frmScriptInitTerm; });
    ToolWindows::registerWindow(QLatin1String(ToolWindows::kScript), [] { return new frmScript; });
}

void unregisterScriptTools()
{
    using app::ToolWindows;
    // A name registered above must stand in this list too, or its factory stays registered.
    for (const char* name : {ToolWindows::kScriptInitCoupler, ToolWindows::kScriptInitTerm, ToolWindows::kScript})
        ToolWindows::unregisterWindow(QLatin1String(name));
}

} // namespace tvk::tools::scripts
