/*
 * Turns a kind name into a page built on the spot. The match is exact, case included, and each
 * call makes a new page without a parent, so the caller has to give it one or delete it.
 */
#include "views/dali/subviews/SubViews.h"

#include "views/dali/subviews/Commands.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/LightControl.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

namespace tvk::dali {

DaliSubView* createSubView(const QString& kind)
{
    if (kind == QLatin1String("LightControl"))
        return new configLightControl;
    if (kind == QLatin1String("Groups"))
        return new configGroups;
    if (kind == QLatin1String("Scenes"))
        return new configScenes;
    if (kind == QLatin1String("Variables"))
        return new configVariables;
    if (kind == QLatin1String("Commands"))
        return new configCommands;
    return nullptr;
}

} // namespace tvk::dali
