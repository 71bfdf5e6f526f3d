#pragma once
// Values of the simulated station changed for a while: every bit of the registers a view read turned
// over, so that what the view shows read differs from what it shows when it read nothing (an empty
// image's zeros, a default: the station's own values are often the same), then put back.
#include <vector>
#include <QString>

#include "StationLog.h"

namespace tvk::test {
class SimProcess;
}

namespace tvk::test::walk {

class ChangedValues {
public:
    explicit ChangedValues(SimProcess& sim) : m_sim(sim) {}
    ~ChangedValues() { restore(); }
    ChangedValues(const ChangedValues&) = delete;
    ChangedValues& operator=(const ChangedValues&) = delete;

    // Turns over every bit of the registers read that hold a value of the station's own: a terminal's
    // user registers (R32..R63), the coupler's tables but those of its own registers, its type list,
    // its diagnosis, cycle time and command tables, its process images and its table directory (they
    // carry the station's make-up and the program's commands, not values a view shows as settings).
    // False when none was changed.
    bool change(const std::vector<StationLog::Read>& reads);
    // Every register changed gets its value back.
    void restore();
    // Whether a register is one change() turns over.
    static bool changeable(int position, int table, int reg);

private:
    struct Range {
        int position, table, first;
        std::vector<int> values;
    };
    SimProcess& m_sim;
    std::vector<Range> m_changed;
};

} // namespace tvk::test::walk
