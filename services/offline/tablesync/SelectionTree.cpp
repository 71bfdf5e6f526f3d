/*
 * Holds the check state of devices and tables apart from any widget. forSaving or forRestoring
 * builds it, the two toggles change it and keep device and table marks in step, and result turns
 * it into index sets. The indices follow the order of the station it was built from, so the caller
 * can use them on that station directly.
 */
#include "services/offline/tablesync/SelectionTree.h"

#include <algorithm>

#include "services/offline/tablesync/OnlineAccess.h"

namespace tvk::offline::sync {

SelectionTree SelectionTree::forSaving(const OnlineTree& tree, const OnlineAccess& access)
{
    SelectionTree s;
    s.m_saving = true;
    for (const OnlineItem& item : tree) {
        // The device starts checked even when none of its tables is a default choice.
        Device d{item.text, item.pos, true, {}};
        for (const OnlineItem& child : item.children) {
            const bool chosen = access.defaultChoice(item.pos, child.number);
            // The default is kept beside the current mark so that toggleDevice can come back to it
            // later.
            d.tables.push_back(Table{child.text, chosen, chosen});
        }
        s.m_devices.push_back(std::move(d));
    }
    return s;
}

SelectionTree SelectionTree::forRestoring(const SavedStation& station)
{
    SelectionTree s;
    for (const DeviceImage& device : station.devices) {
        Device d{nameOf(device), posOf(device), true, {}};
        for (const RegisterTable& table : device.tables)
            d.tables.push_back(Table{table.name, true, true});
        s.m_devices.push_back(std::move(d));
    }
    return s;
}

void SelectionTree::toggleDevice(int d)
{
    if (d < 0 || d >= static_cast<int>(m_devices.size()))
        return;
    Device& device = m_devices[static_cast<size_t>(d)];
    device.checked = !device.checked;
    // Checking a coupler at position 0 with tables A (default) and B (not) gives A checked and B
    // unchecked; unchecking it clears both.
    const bool couplerDefaults = m_saving && device.pos == 0 && device.checked;
    for (Table& t : device.tables) {
        if (couplerDefaults)
            t.checked = t.checked || t.byDefault;
        else
            t.checked = device.checked;
    }
}

void SelectionTree::toggleTable(int d, int t)
{
    if (d < 0 || d >= static_cast<int>(m_devices.size()))
        return;
    Device& device = m_devices[static_cast<size_t>(d)];
    if (t < 0 || t >= static_cast<int>(device.tables.size()))
        return;
    device.tables[static_cast<size_t>(t)].checked = !device.tables[static_cast<size_t>(t)].checked;
    // Unchecking the last checked table unchecks the device, and checking one table checks it
    // again.
    device.checked = std::any_of(device.tables.begin(), device.tables.end(), [](const Table& x) { return x.checked; });
}

bool SelectionTree::canAccept() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const Device& d) { return d.checked; });
}

Selection SelectionTree::result() const
{
    Selection s;
    for (int d = 0; d < static_cast<int>(m_devices.size()); ++d) {
        const Device& device = m_devices[static_cast<size_t>(d)];
        if (!device.checked)
            continue;
        s.devices.insert(d);
        for (int t = 0; t < static_cast<int>(device.tables.size()); ++t)
            if (device.tables[static_cast<size_t>(t)].checked)
                s.tables.insert({d, t});
    }
    return s;
}

} // namespace tvk::offline::sync
