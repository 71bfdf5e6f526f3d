/*
 * Decides from a node's view record what to open, and holds the factories of the program's own
 * windows. ViewOpening::plan only computes a ViewOpenPlan; it does not look into the factory map,
 * so Kind::Internal does not tell whether a factory is registered. Both classes rely on
 * internalNames() for the accepted names.
 */
#include "app/core/ViewOpening.h"

#include <map>

#include "viewkit/Params.h"

namespace tvk::app {

namespace {

std::map<QString, InternalViews::Factory>& internalViews()
{
    static std::map<QString, InternalViews::Factory> map;
    return map;
}

} // namespace

const QStringList& ViewOpening::internalNames()
{
    static const QStringList names{QStringLiteral("TableView"), QStringLiteral("CommonSetting"),
                                   QStringLiteral("CommonLocalUserSetting"), QStringLiteral("ControllerSetting"),
                                   QStringLiteral("ProcessData")};
    return names;
}

bool ViewOpening::isInternalName(const QString& name)
{
    return internalNames().contains(name, Qt::CaseSensitive);
}

ViewOpenPlan ViewOpening::plan(const QString& viewProgId, const QString& userData, int companyId,
                               int languageId, bool monitoring)
{
    ViewOpenPlan plan;
    // Renamed before the kind is chosen, so "TvkCommon.Table" is tested as "TableView" and counts
    // as internal.
    plan.progId = viewProgId == QLatin1String("TvkCommon.Table") ? QStringLiteral("TableView") : viewProgId;

    Params params;
    params.CompanyId = companyId;
    params.LanguageId = languageId;
    params.UserData = userData;
    params.DisplayMode = monitoring ? 1 : 0;
    plan.params = params.fullText();

    // With empty userData "TableView" gives Nothing, while a ProgID outside the list still gives
    // Document. Case counts, so "tableview" is a Document too.
    if (plan.progId.isEmpty())
        plan.kind = ViewOpenPlan::Kind::Nothing;
    else if (isInternalName(plan.progId))
        plan.kind = userData.isEmpty() ? ViewOpenPlan::Kind::Nothing : ViewOpenPlan::Kind::Internal;
    else
        plan.kind = ViewOpenPlan::Kind::Document;
    return plan;
}

bool InternalViews::registerWindow(const QString& name, Factory factory)
{
    if (!ViewOpening::isInternalName(name))
        return false;
    internalViews()[name] = std::move(factory);
    return true;
}

void InternalViews::unregisterWindow(const QString& name)
{
    internalViews().erase(name);
}

InternalViews::Factory InternalViews::factory(const QString& name)
{
    const auto it = internalViews().find(name);
    return it == internalViews().end() ? Factory() : it->second;
}

} // namespace tvk::app
