#pragma once
// Which menu items and toolbar buttons of the main window are enabled and visible, by access level
// and online state. The table names items by their control array and index (toolbar buttons by
// their 1-based position under the array name "tbToolBar"); an item or property the table leaves
// out keeps whatever state it had.
#include <optional>
#include <QList>
#include <QString>

namespace tvk::app {

struct MenuStateEntry {
    QString array;                 // "mnuProjectItem", "mnuOnlineItem", ..., or "tbToolBar"
    int index = 0;                 // array index, or the toolbar position counted from 1
    std::optional<bool> enabled;   // unset: left as it is
    std::optional<bool> visible;   // unset: left as it is
};

class MenuState {
public:
    static constexpr const char* kToolBar = "tbToolBar";

    // The states after the menu-state procedure: developer is access level 1, online the project's
    // online state, companyId the edition (always 0 in this system; no other edition changes
    // anything).
    static QList<MenuStateEntry> compute(bool developer, bool online, int companyId = 0);

    // The entry for one item, if the table touches it.
    static std::optional<MenuStateEntry> find(const QList<MenuStateEntry>& table, const QString& array,
                                              int index);
};

} // namespace tvk::app
