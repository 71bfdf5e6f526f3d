#include "app/shell/MenuState.h"

namespace tvk::app {

namespace {

const std::optional<bool> kLeave;

} // namespace

QList<MenuStateEntry> MenuState::compute(bool developer, bool online, int companyId)
{
    (void)companyId;   // edition 0 is the only edition; its settings are part of the table below
    const QString project = QStringLiteral("mnuProjectItem");
    const QString onlineMenu = QStringLiteral("mnuOnlineItem");
    const QString toolBar = QLatin1String(kToolBar);

    QList<MenuStateEntry> table;
    auto set = [&table](const QString& array, int index, std::optional<bool> enabled,
                        std::optional<bool> visible) {
        table.append(MenuStateEntry{array, index, enabled, visible});
    };

    // The project menu offers "Offline Mode" (the offline editor) and "Exit" (item 21, untouched).
    for (int index : {1, 2, 3, 5, 6, 8, 9, 11, 12})
        set(project, index, false, false);
    for (int index : {4, 7, 10, 13, 18})   // separators
        set(project, index, kLeave, false);
    set(project, 19, true, true);
    set(project, 20, kLeave, true);

    // Online menu: login offline, logout and the device commands online.
    set(onlineMenu, 1, !online, kLeave);
    set(onlineMenu, 2, online, kLeave);
    set(onlineMenu, 4, false, false);
    set(onlineMenu, 6, kLeave, false);
    set(onlineMenu, 7, online, kLeave);
    set(onlineMenu, 8, online, kLeave);
    set(onlineMenu, 10, online, true);   // the station menu: save and restore the station's registers
    set(onlineMenu, 11, kLeave, false);
    // Developer items: the developer submenu is shown but never enabled.
    set(onlineMenu, 12, false, developer);
    set(onlineMenu, 13, kLeave, developer ? kLeave : std::optional<bool>(false));
    set(onlineMenu, 14, developer ? std::optional<bool>(true) : kLeave,
        developer ? kLeave : std::optional<bool>(false));
    set(onlineMenu, 15, online, kLeave);

    // The channel can only be changed offline.
    set(QStringLiteral("mnuOptionItem"), 1, !online, kLeave);
    set(QStringLiteral("mnuDevChannelItem"), 2, !online, kLeave);

    // Toolbar, by position.
    for (int position : {1, 2, 3})
        set(toolBar, position, false, kLeave);
    set(toolBar, 4, online ? std::optional<bool>(false) : kLeave, kLeave);
    set(toolBar, 9, !online, kLeave);
    set(toolBar, 10, online, kLeave);
    set(toolBar, 14, online, kLeave);
    return table;
}

std::optional<MenuStateEntry> MenuState::find(const QList<MenuStateEntry>& table, const QString& array,
                                              int index)
{
    for (const MenuStateEntry& entry : table) {
        if (entry.array == array && entry.index == index)
            return entry;
    }
    return std::nullopt;
}

} // namespace tvk::app
