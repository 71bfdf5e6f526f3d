#pragma once
// The factory values of a terminal's user registers: a channel whose window the station file left
// all 0 gets them, at power-on as well; the terminal option "defaults" = "off" keeps them 0.
#include <cstdint>
#include <vector>

namespace tvk::sim {

class Terminal;

void applyFactoryValues(Terminal& t, int first, const std::vector<uint16_t>& values);

} // namespace tvk::sim
