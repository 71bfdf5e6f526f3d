#pragma once
// The routing table (table 2) and the access list (table 3) of an Ethernet controller: what the
// master writes is stored in the tables at once, and the controller takes it into force at its
// next restart. Until the first restart the tables' start values (those of the station file) are
// in force.
#include <cstdint>
#include <map>
#include <vector>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class ControllerTables : public CouplerBehaviour {
public:
    static constexpr int kRoutingTable = 2;
    static constexpr int kAccessList = 3;

    void restart(Station& s) override;

    // The registers of table 2 or 3 that the controller works with now; empty when the station
    // has no such table.
    static std::vector<uint16_t> inForce(Station& s, int table);

private:
    std::map<int, std::vector<uint16_t>> m_inForce;
};

} // namespace tvk::sim
