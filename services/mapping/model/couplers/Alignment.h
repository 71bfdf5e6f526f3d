#pragma once
// Sizes of process-image areas rounded up to whole units.

namespace tvk::mapping {

// The value rounded up to the next multiple of a positive unit.
constexpr int roundUp(int value, int unit)
{
    return (value + unit - 1) / unit * unit;
}

} // namespace tvk::mapping
