/*
 * Adds two controller-table editors to the registry it is given, each with its name and fixed id;
 * the component entry calls it with its own registry, so the editors land beside the other views.
 */
#include "views/term/controllertables/Registration.h"

#include <QUuid>

#include "views/term/controllertables/clsNW9550Table2.h"
#include "views/term/controllertables/clsSpecificNW9550Table3.h"

namespace tvk::term::tables {

void registerControllerTableViews(com::ComponentRegistry& reg)
{
    reg.registerClass<clsSpecificNW9550Table3>(QStringLiteral("TvkTerm.clsSpecificNW9550Table3"),
                                               QUuid("{6ECEC93D-E6BB-406F-8610-CE11FDBC2845}"));
    reg.registerClass<clsNW9550Table2>(QStringLiteral("TvkTerm.clsNW9550Table2"),
                                       QUuid("{96A63CD7-1066-4373-B22A-F1CA44248C5B}"));
}

} // namespace tvk::term::tables
