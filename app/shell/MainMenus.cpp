/*
 * Holds the main window's menus and toolbar as two fixed tables and picks the text of a row for a
 * language. Rows are flat: a child names its parent by array name and index, and the order of the
 * rows is the order they were appended in. buildItems() and buildButtons() fill the tables on
 * first use, and items() and toolButtons() then hand out the same constant lists. Texts are not
 * resolved while building; caption() and toolTip() do that at each call, so a language change
 * needs no new table.
 */
#include "app/shell/MainMenus.h"

#include "app/core/AppStrings.h"
#include "platform/forms/TextFit.h"

namespace tvk::app {

namespace {

// Builders of the table rows.
struct Rows {
    // The builders return a reference to the row just appended so that the caller can set further
    // fields. The next append may move the list's storage, so such a reference must not be used
    // after another builder call.
    QList<MenuItemDef> list;

    MenuItemDef& top(const QString& name, const QString& german, int englishId)
    {
        // A top menu has no parent array. Its children give its name as parentArray and -1 as
        // parentIndex, since it is one menu and not an indexed entry of an array.
        MenuItemDef d;
        d.array = name;
        d.german = german;
        d.englishId = englishId;
        d.hasSubmenu = true;
        d.switched = true;
        list.append(d);
        return list.last();
    }
    // An item whose caption the language switch sets (englishId or a fixed English text).
    MenuItemDef& item(const QString& parentArray, int parentIndex, const QString& array, int index,
                      const QString& german, int englishId, const QString& english = {})
    {
        // Both English sources may be passed, but caption() prefers a nonzero englishId; the fixed
        // text counts only when the id is 0.
        MenuItemDef d;
        d.parentArray = parentArray;
        d.parentIndex = parentIndex;
        d.array = array;
        d.index = index;
        d.german = german;
        d.englishId = englishId;
        d.english = english;
        d.switched = true;
        list.append(d);
        return list.last();
    }
    // An item with one caption for both languages.
    MenuItemDef& both(const QString& parentArray, int parentIndex, const QString& array, int index,
                      const QString& caption)
    {
        // The id is 0 and no English text is given, so with switched left on caption() would
        // return an empty string for English. Clearing it makes the german field serve both
        // languages.
        MenuItemDef& d = item(parentArray, parentIndex, array, index, caption, 0);
        d.switched = false;
        return d;
    }
    MenuItemDef& separator(const QString& parentArray, int parentIndex, const QString& array, int index)
    {
        // Built on both(), so separators stay out of switchedItems() and a language switch does
        // not touch them.
        MenuItemDef& d = both(parentArray, parentIndex, array, index, QStringLiteral("-"));
        d.separator = true;
        return d;
    }
};

QList<MenuItemDef> buildItems()
{
    Rows r;
    const QString project = QStringLiteral("mnuMainItemProject");
    const QString pItem = QStringLiteral("mnuProjectItem");
    r.top(project, QStringLiteral("&Projekt"), 600);
    r.item(project, -1, pItem, 1, QStringLiteral("&Neu..."), 601);
    r.item(project, -1, pItem, 2, QStringLiteral("Ö&ffnen..."), 602);
    r.item(project, -1, pItem, 3, QStringLiteral("&Löschen..."), 603);
    r.separator(project, -1, pItem, 4);
    // This row and the three others marked the same way start disabled. The table is constant for
    // its users, so enabling them has to happen on the menu made from it.
    r.item(project, -1, pItem, 5, QStringLiteral("&Sichern"), 604).enabled = false;
    r.item(project, -1, pItem, 6, QStringLiteral("Sichern &unter..."), 605).enabled = false;
    r.separator(project, -1, pItem, 7);
    r.item(project, -1, pItem, 8, QStringLiteral("&Import"), 606).enabled = false;
    r.item(project, -1, pItem, 9, QStringLiteral("E&xport"), 607).enabled = false;
    r.separator(project, -1, pItem, 10);
    r.item(project, -1, pItem, 11, QStringLiteral("Druck Eigensc&haften"), 608);
    r.item(project, -1, pItem, 12, QStringLiteral("&Drucken"), 609);
    r.separator(project, -1, pItem, 13);
    // Indices 14 to 17 are reserved as four hidden rows without a caption; being unswitched, they
    // are not given a text by a language change.
    for (int i = 14; i <= 17; ++i)
        r.both(project, -1, pItem, i, QString()).visible = false;
    r.separator(project, -1, pItem, 18);
    r.both(project, -1, pItem, 19, QStringLiteral("Offline &Mode"));
    r.separator(project, -1, pItem, 20);
    r.item(project, -1, pItem, 21, QStringLiteral("&Beenden"), 610);

    const QString online = QStringLiteral("mnuMainItemOnline");
    const QString oItem = QStringLiteral("mnuOnlineItem");
    r.top(online, QStringLiteral("O&nline"), 615);
    r.item(online, -1, oItem, 1, QStringLiteral("&Einloggen"), 616).shortcut = QStringLiteral("F11");
    r.item(online, -1, oItem, 2, QStringLiteral("&Ausloggen"), 617).shortcut = QStringLiteral("F12");
    r.separator(online, -1, oItem, 3);
    // An index identifies a row and is not its position: mnuOnlineItem goes from 4 to 6 and
    // mnuOnlineCouplerItem from 2 to 4. Renumbering to close a gap would also break the children
    // that name a parent by its index.
    r.item(online, -1, oItem, 4, QStringLiteral("&Prozeßabbild (zykl.)..."), 618);
    r.separator(online, -1, oItem, 6);
    r.item(online, -1, oItem, 7, QStringLiteral("K&lemmen"), 619).hasSubmenu = true;
    // A second-level row names its parent by array and index: mnuOnlineItem and 7 is the entry
    // appended just before, which needs hasSubmenu for it.
    r.item(oItem, 7, QStringLiteral("mnuOnlineTerminalItem"), 0, QStringLiteral("Script &Init..."), 622);
    r.item(online, -1, oItem, 8, QStringLiteral("K&oppler"), 620).hasSubmenu = true;
    const QString coupler = QStringLiteral("mnuOnlineCouplerItem");
    r.item(oItem, 8, coupler, 0, QStringLiteral("&Dienste"), 623);
    r.separator(oItem, 8, coupler, 1);
    r.item(oItem, 8, coupler, 2, QStringLiteral("Script &Init..."), 622);
    r.separator(oItem, 8, coupler, 4).visible = false;
    r.item(oItem, 8, coupler, 5, QStringLiteral("&Firmware Update..."), 625);
    r.separator(online, -1, oItem, 9);
    r.both(online, -1, oItem, 10, QStringLiteral("&Station")).hasSubmenu = true;
    const QString station = QStringLiteral("mnuOnlineStationItem");
    // The id is 0 here, so English takes the fixed text that follows; the same holds for the other
    // rows that pass a second caption.
    r.item(oItem, 10, station, 0, QStringLiteral("Einstellung &speichern in Datei..."), 0,
           QStringLiteral("&Save station-settings in file..."));
    // Hidden: the restore is offered by the coupler's tree entry.
    r.item(oItem, 10, station, 1, QStringLiteral("Einstellungen aus Datei &übertragen..."), 0,
           QStringLiteral("&Restore station-settings from file..."))
        .visible = false;
    r.separator(online, -1, oItem, 11);
    r.item(online, -1, oItem, 12, QStringLiteral("&DevOnly"), 621).hasSubmenu = true;
    const QString devOnly = QStringLiteral("mnuDevOnlyItem");
    r.both(oItem, 12, devOnly, 0, QStringLiteral("HV&3xxx Einstellung..."));
    r.both(oItem, 12, devOnly, 1, QStringLiteral("HV&5xxx Einstellung..."));
    r.both(oItem, 12, devOnly, 2, QStringLiteral("&Debug..."));
    r.separator(online, -1, oItem, 13);
    r.item(online, -1, oItem, 14, QStringLiteral("&Firmware Load..."), 624);
    r.both(online, -1, oItem, 15, QStringLiteral("Loader..."));
    r.item(online, -1, oItem, 16, QStringLiteral("&Konvertierung von Script Dateien in XML ..."), 0,
           QStringLiteral("&Conversion of script files in XML ..."));
    r.item(online, -1, oItem, 17, QStringLiteral("SPS Deklarations-&Generator..."), 0,
           QStringLiteral("P&LC Declaration-Generator..."));

    const QString option = QStringLiteral("mnuMainItemOption");
    const QString opItem = QStringLiteral("mnuOptionItem");
    r.top(option, QStringLiteral("&Optionen"), 629);
    r.item(option, -1, opItem, 0, QStringLiteral("&Sprache"), 630).hasSubmenu = true;
    const QString language = QStringLiteral("mnuLanguageItem");
    // Neither language is checked here, because the table is built without knowing the current
    // one. The indices match the numbers caption() works with: 1 is English.
    r.item(opItem, 0, language, 0, QStringLiteral("&Deutsch"), 633).checkable = true;
    r.item(opItem, 0, language, 1, QStringLiteral("&Englisch"), 634).checkable = true;
    r.item(option, -1, opItem, 1, QStringLiteral("&Kommunikationskanal..."), 645).hasSubmenu = true;
    const QString channel = QStringLiteral("mnuDevChannelItem");
    {
        // Of the four channels only this one starts checked. Nothing in the rows ties them
        // together, so a table user has to keep the choice exclusive itself.
        MenuItemDef& com = r.both(opItem, 1, channel, 0, QStringLiteral("via &COM..."));
        com.checkable = true;
        com.checked = true;
    }
    r.both(opItem, 1, channel, 1, QStringLiteral("via &Nelm...")).checkable = true;
    r.both(opItem, 1, channel, 2, QStringLiteral("via &VD9590...")).checkable = true;
    {
        // Hidden but still a row of the table, so code that walks items() meets it and has to heed
        // visible.
        MenuItemDef& gx3 = r.both(opItem, 1, channel, 3, QStringLiteral("via Nelm with &GX3..."));
        gx3.checkable = true;
        gx3.visible = false;
    }
    {
        MenuItemDef& graphic = r.item(option, -1, opItem, 2, QStringLiteral("&Grafik der Station anzeigen"), 646);
        graphic.checkable = true;
        graphic.checked = true;
    }
    r.item(option, -1, opItem, 3, QStringLiteral("Online &Monitoring"), 647).checkable = true;
    r.item(option, -1, opItem, 4, QStringLiteral("&Ansicht"), 0, QStringLiteral("&View")).hasSubmenu = true;
    const QString view = QStringLiteral("mnuOptionAnsichtItem");
    r.item(opItem, 4, view, 0, QStringLiteral("&Berichtsbox"), 0, QStringLiteral("&Reportbox")).checkable = true;
    r.item(opItem, 4, view, 1, QStringLiteral("B&aumansicht"), 0, QStringLiteral("&Treeview")).checkable = true;
    r.item(option, -1, opItem, 5, QStringLiteral("Erstelle neue &XML Geräte Dateien"), 0,
           QStringLiteral("Create new &XML device files"))
        .checkable = true;

    const QString help = QStringLiteral("mnuMainItemHelp");
    const QString hItem = QStringLiteral("mnuHelpItem");
    r.top(help, QStringLiteral("&Hilfe"), 637);
    r.item(help, -1, hItem, 1, QStringLiteral("&Hilfe-Assistent..."), 638).shortcut = QStringLiteral("F1");
    r.separator(help, -1, hItem, 2);
    r.both(help, -1, hItem, 3, QStringLiteral("&Produkt")).visible = false;
    r.separator(help, -1, hItem, 4).visible = false;
    r.item(help, -1, hItem, 5, QStringLiteral("&Info"), 639);
    return r.list;
}

QList<ToolButtonDef> buildButtons()
{
    QList<ToolButtonDef> list;
    // All 24 positions start as separators and keyed() turns some into buttons. What is not named
    // below stays a separator, as positions 6 to 8 do between PrintProject and OnlineLog.
    for (int position = 1; position <= 24; ++position) {
        ToolButtonDef b;
        b.position = position;
        b.separator = true;
        list.append(b);
    }
    // Positions count from 1 and the list from 0, so position 9 is list[8]. The range is not
    // checked: the position must lie between 1 and 24. The list no longer grows here, so the
    // returned references stay valid.
    auto keyed = [&list](int position, const QString& key) -> ToolButtonDef& {
        ToolButtonDef& b = list[position - 1];
        b.key = key;
        b.separator = false;
        return b;
    };
    keyed(1, QStringLiteral("NewProject"));
    keyed(2, QStringLiteral("OpenProject"));
    keyed(3, QStringLiteral("SaveProject"));
    keyed(4, QStringLiteral("PrintProject"));   // does nothing: no tooltip
    // Written directly because keyed() would clear the separator flag.
    list[4].key = QStringLiteral("Seperator1");   // position 5: a separator with a key
    {
        ToolButtonDef& b = keyed(9, QStringLiteral("OnlineLog"));
        b.germanTip = QStringLiteral("Einloggen");
        // The same id as the login entry of the online menu, so the English tip is that entry's
        // caption. The ids 617, 637 and 639 below are shared with menu rows in the same way.
        b.englishTipId = 616;
    }
    {
        ToolButtonDef& b = keyed(10, QStringLiteral("OfflineLog"));
        b.germanTip = QStringLiteral("Ausloggen");
        b.englishTipId = 617;
    }
    // A fixed tip comes before the language in toolTip(), so this button reads the same in German
    // and English.
    keyed(14, QStringLiteral("Services")).fixedTip = QStringLiteral("Services");
    {
        // No string id is set for this button and the next, so their English tips come from
        // englishTip.
        ToolButtonDef& b = keyed(18, QStringLiteral("Baumansicht"));
        b.checkable = true;
        b.germanTip = QStringLiteral("Baumansicht");
        b.englishTip = QStringLiteral("Treeview");
    }
    {
        ToolButtonDef& b = keyed(19, QStringLiteral("Berichtsbox"));
        b.checkable = true;
        b.germanTip = QStringLiteral("Berichtsbox");
        b.englishTip = QStringLiteral("Reportbox");
    }
    {
        ToolButtonDef& b = keyed(23, QStringLiteral("Help"));
        b.germanTip = QStringLiteral("Hilfe");
        b.englishTipId = 637;
    }
    {
        ToolButtonDef& b = keyed(24, QStringLiteral("Info"));
        b.germanTip = QStringLiteral("Information");
        b.englishTipId = 639;
    }
    return list;
}

} // namespace

const QList<MenuItemDef>& MainMenus::items()
{
    // Built at the first call and kept until the program ends, so references and pointers to its
    // rows stay good.
    static const QList<MenuItemDef> list = buildItems();
    return list;
}

QList<MenuItemDef> MainMenus::switchedItems()
{
    // The rows are copies in table order; a change to them does not reach the table behind
    // items().
    QList<MenuItemDef> list;
    for (const MenuItemDef& item : items()) {
        if (item.switched)
            list.append(item);
    }
    return list;
}

const QList<ToolButtonDef>& MainMenus::toolButtons()
{
    static const QList<ToolButtonDef> list = buildButtons();
    return list;
}

QString MainMenus::caption(const MenuItemDef& item, int language)
{
    // Only 1 means English and every other number gives German. These are not the language ids 7
    // and 9 that HelpPage takes: passing 9 here would give the German caption.
    if (language != 1 || !item.switched)
        return item.german;
    // For example, the first project entry has id 601 and gets appString(601), while the script
    // conversion entry has id 0 and gets its fixed English text.
    if (item.englishId != 0)
        return appString(item.englishId);
    return item.english;
}

QString MainMenus::toolTip(const ToolButtonDef& button, int language)
{
    // One return covers two cases: a fixed tip wins over the others, and a button without a German
    // tip gets the fixed one even when it is empty. An English tip therefore shows only if a
    // German one is set too.
    if (!button.fixedTip.isEmpty() || button.germanTip.isEmpty())
        return button.fixedTip;
    if (language != 1)
        return button.germanTip;
    if (button.englishTipId != 0)
        return appString(button.englishTipId);
    return button.englishTip;
}

QString MainMenus::shownToolTip(const ToolButtonDef& button, int language)
{
    // Tips that share a string id with a menu caption can carry its mnemonic mark, which has no
    // use in a tooltip. Use toolTip() for the raw text and this one for display.
    return forms::withoutMnemonics(toolTip(button, language));
}

} // namespace tvk::app
