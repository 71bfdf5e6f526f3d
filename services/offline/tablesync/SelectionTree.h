#pragma once
// The choice of devices and tables before a save or a restore: a two-level check tree with its
// rules. A device is checked while any of its tables is; checking or unchecking a device does the
// same to its tables, except that checking the coupler when saving checks only its default tables.
#include <set>
#include <utility>
#include <vector>
#include <QString>

#include "services/offline/tablesync/OnlineTree.h"
#include "services/offline/tablesync/SavedStation.h"

namespace tvk::offline::sync {

class OnlineAccess;

// Indices of the chosen devices and of the chosen tables (device index, table index).
struct Selection {
    std::set<int> devices;
    std::set<std::pair<int, int>> tables;
    bool device(int d) const { return devices.count(d) != 0; }
    bool table(int d, int t) const { return tables.count({d, t}) != 0; }
};

class SelectionTree {
public:
    struct Table {
        QString text;
        bool checked = true;
        bool byDefault = true;
    };
    struct Device {
        QString text;
        int pos = 0;
        bool checked = true;
        std::vector<Table> tables;
    };

    // Saving: the online station, its tables checked by their default choice.
    static SelectionTree forSaving(const OnlineTree& tree, const OnlineAccess& access);
    // Restoring: the saved station, everything checked.
    static SelectionTree forRestoring(const SavedStation& station);

    bool saving() const { return m_saving; }
    const std::vector<Device>& devices() const { return m_devices; }
    void toggleDevice(int d);
    void toggleTable(int d, int t);
    // OK is possible while any device is checked.
    bool canAccept() const;
    // The checked devices and the checked tables of checked devices.
    Selection result() const;

private:
    bool m_saving = false;
    std::vector<Device> m_devices;
};

} // namespace tvk::offline::sync
