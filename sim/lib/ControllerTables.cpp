/*
 * Copies the routing table and the access list at each restart and answers from those copies, so a
 * later write of the station's tables has no effect before the next restart.
 */
#include "sim/lib/ControllerTables.h"

#include <memory>

#include "sim/lib/Station.h"

namespace tvk::sim {

void ControllerTables::restart(Station& s)
{
    for (int n : {kRoutingTable, kAccessList}) {
        if (const RegisterTable* t = s.table(n))
            m_inForce[n] = t->values;
        else
            m_inForce.erase(n);
    }
}

std::vector<uint16_t> ControllerTables::inForce(Station& s, int table)
{
    const RegisterTable* t = s.table(table);
    if (!t)
        return {};
    // An empty copy still counts as taken; only a missing entry falls through to the start values.
    if (auto* self = s.extension<ControllerTables>()) {
        const auto it = self->m_inForce.find(table);
        if (it != self->m_inForce.end())
            return it->second;
    }
    // Not restarted yet: the start values are in force.
    return t->startValues.empty() ? t->values : t->startValues;
}

namespace {

const StationExtensionRegistration controllerTablesRegistration([](Station&) { return std::make_unique<ControllerTables>(); });

} // namespace

} // namespace tvk::sim
