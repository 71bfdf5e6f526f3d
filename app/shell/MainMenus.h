#pragma once
// The main window's menus and toolbar as data: every menu item with its control array, index,
// parent, captions in both languages and its state as the window is built, and the toolbar's 24
// buttons with their keys and tooltips. The window builds its menus from this table and the
// language switch takes the captions from it.
#include <QList>
#include <QString>

namespace tvk::app {

struct MenuItemDef {
    QString array;        // control array ("mnuOnlineItem") or, for a top menu, its name
    int index = -1;       // -1 for a top menu
    QString parentArray;  // the item under which a submenu item sits; empty for a top menu
    int parentIndex = -1; // for items of a top menu: -1
    QString german;       // the German caption ("-" for a separator)
    int englishId = 0;    // the English caption's number in the program's string table, or 0
    QString english;      // the English caption when it is a fixed text; empty with englishId 0:
                          // the German caption holds in both languages
    bool separator = false;
    bool visible = true;  // as the form builds it
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    QString shortcut;     // "F11"
    bool hasSubmenu = false;
    bool switched = false;   // the language switch sets its caption
};

struct ToolButtonDef {
    int position = 0;     // 1 to 24
    QString key;          // empty for a separator ("Seperator1" is a separator with a key)
    bool separator = false;
    bool checkable = false;
    QString germanTip;
    int englishTipId = 0;
    QString englishTip;   // fixed English tooltip
    QString fixedTip;     // tooltip in both languages (not touched by the language switch)
};

class MainMenus {
public:
    // All menu items in the order they are built (parents before their items).
    static const QList<MenuItemDef>& items();
    // The items whose captions the language switch sets, in the order it sets them.
    static QList<MenuItemDef> switchedItems();
    static const QList<ToolButtonDef>& toolButtons();

    // The caption of an item for a language (0 German, 1 English); English captions come from the
    // program's string table. Items that the switch does not touch give their form caption.
    static QString caption(const MenuItemDef& item, int language);
    static QString toolTip(const ToolButtonDef& button, int language);
    // The tooltip as the button shows it: without the menu mnemonics ("Log&in" shows "Login").
    static QString shownToolTip(const ToolButtonDef& button, int language);
};

} // namespace tvk::app
