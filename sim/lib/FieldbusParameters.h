#pragma once
// Table 100 (fieldbus and coupler parameters) of the coupler families: the values a coupler of
// the family leaves the factory with. A station file's own Table 100 entries are
// applied on top.
namespace tvk::sim {

class Station;

// Sets table 100 for the family of the station's coupler: by the bus code of a box's order number
// (R202), else by the coupler's type number. A coupler of no known family keeps its table.
void applyFieldbusParameterTable(Station& station);

} // namespace tvk::sim
