/*
 * Judges every channel's window separately in the live and in the power-on registers, so one can
 * be filled while the other keeps its own values.
 */
#include "sim/lib/FactoryValues.h"

#include <algorithm>

#include "sim/lib/Station.h"

namespace tvk::sim {

void applyFactoryValues(Terminal& t, int first, const std::vector<uint16_t>& values)
{
    const auto option = t.options.find(QStringLiteral("defaults"));
    if (option != t.options.end() && option->second.trimmed().compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return;
    for (std::vector<ChannelRegisters>* set : {&t.channels, &t.powerOn}) {
        for (ChannelRegisters& regs : *set) {
            // The window, first to first + values.size() - 1, must lie inside the register set.
            const auto begin = regs.begin() + static_cast<std::ptrdiff_t>(first);
            const auto end = begin + static_cast<std::ptrdiff_t>(values.size());
            if (std::all_of(begin, end, [](uint16_t v) { return v == 0; }))
                std::copy(values.begin(), values.end(), begin);
        }
    }
}

} // namespace tvk::sim
