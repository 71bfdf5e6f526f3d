/*
 * Turns the Device elements of a station document into tree items and pairs each item with a
 * clsView record through a shared key. buildTree takes the top-level devices; fAddDeviceBranch
 * adds a device's item first, then its view entries and sub-devices below it, by recursion. The
 * key goes both to the item and to the collection, which is how viewOf gets from an item back to
 * its record. Nothing is cleared first: a build adds to what the tree and the collection already
 * hold.
 */
#include "app/station/modTreeView.h"

#include <optional>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "app/core/clsCommon.h"
#include "viewkit/NumberText.h"

namespace tvk::app::modTreeView {

namespace {

int32_t g_keyCounter = 0;

IconProvider& iconProvider()
{
    static IconProvider provider;
    return provider;
}

QString nextKey()
{
    // Counts up before use, so the first key is Key1 and a counter of 0 means that none was given
    // out.
    ++g_keyCounter;
    return QStringLiteral("Key") + QString::number(g_keyCounter);
}

std::optional<int32_t> numberOf(const QString& text)
{
    return parseWholeNumber(text);
}

QTreeWidgetItem* addNode(QTreeWidget* nodes, QTreeWidgetItem* parent, const QString& key, const QString& text,
                         int icon)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    item->setData(0, kIconRole, icon);
    // A negative index or an unset provider leaves the item without a picture, but the index is
    // stored either way and nodeIcon can still return it.
    if (icon >= 0) {
        if (const IconProvider& provider = iconProvider())
            item->setIcon(0, provider(icon));
    }
    // Either call passes ownership of the item to the tree.
    if (parent)
        parent->addChild(item);
    else
        nodes->addTopLevelItem(item);
    return item;
}

} // namespace

IconProvider setIconProvider(IconProvider provider)
{
    IconProvider previous = std::move(iconProvider());
    iconProvider() = std::move(provider);
    return previous;
}

int32_t keyCounter()
{
    return g_keyCounter;
}

QString nodeKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

int nodeIcon(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    // An item without a stored index fails the conversion and gives -1 rather than 0, since
    // addNode treats 0 as an index that has a picture.
    bool ok = false;
    const int icon = item->data(0, kIconRole).toInt(&ok);
    return ok ? icon : -1;
}

ViewPtr viewOf(const QTreeWidgetItem* item)
{
    // The lookup goes to gcolViews alone, so a record that buildTree put into another collection
    // is not found here.
    const QString key = nodeKey(item);
    return key.isEmpty() ? nullptr : gcolViews().item(key);
}

QString deviceNodeText(const xml::Node& device, int languageType, bool* ok)
{
    if (ok)
        *ok = false;
    if (!device || !device.hasAttribute(QStringLiteral("Pos")))
        return {};
    const std::optional<int32_t> pos = numberOf(device.attribute(QStringLiteral("Pos")));
    const xml::Node selCompId = device.childElement(QStringLiteral("SelCompID"));
    const std::optional<int32_t> sel = selCompId ? numberOf(selCompId.text()) : std::nullopt;
    if (!pos || !sel)
        return {};
    // SelCompID 1 picks NameCompID2 and any other number NameCompID1. The chosen name and
    // description elements must exist but may be empty.
    const xml::Node name = device.childElement(sel == 1 ? QStringLiteral("NameCompID2") : QStringLiteral("NameCompID1"));
    const xml::Node desc = device.childElement(languageType != 0 ? QStringLiteral("Desc1033") : QStringLiteral("Desc1031"));
    if (!name || !desc)
        return {};
    if (ok)
        *ok = true;
    // A device without a name (a box's built-in module) is named by its description alone.
    const QString named = name.text().trimmed();
    return QStringLiteral("Pos ") + QString::number(*pos) + QStringLiteral(": ")
        + (named.isEmpty() ? QString() : named + QStringLiteral("  ")) + QLatin1Char('(') + desc.text() + QLatin1Char(')');
}

QTreeWidgetItem* fAddDeviceNode(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& device,
                                int languageType, ViewCollection& views)
{
    if (!nodes || !device)
        return nullptr;
    bool textOk = false;
    const QString text = deviceNodeText(device, languageType, &textOk);
    const std::optional<int32_t> icon = device.hasAttribute(QStringLiteral("Icon"))
        ? numberOf(device.attribute(QStringLiteral("Icon")))
        : std::nullopt;
    // Text and icon are checked before a key is drawn, so a refused device leaves no item, no
    // record and no gap in the key numbers.
    if (!textOk || !icon)
        return nullptr;

    const QString key = nextKey();
    QTreeWidgetItem* item = addNode(nodes, parent, key, text, *icon);

    auto view = std::make_shared<clsView>();
    view->Caption = text;
    view->ViewProgID = QString();
    view->UserData = QString();
    view->TreeNode = item;
    view->IXmlData = device;
    view->Key = key;
    views.add(view, key);
    return item;
}

void fAddViewNodes(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& list, const xml::Node& device,
                   int languageType, ViewCollection& views)
{
    if (!nodes || !list)
        return;
    const QString descName = languageType == 0 ? QStringLiteral("Desc1031") : QStringLiteral("Desc1033");
    for (const xml::Node& entry : list.childElements()) {
        const QString desc = entry.attribute(descName);
        if (desc.isEmpty())
            continue;
        const QString progId = entry.attribute(QStringLiteral("ProgID"));
        const QString userData = entry.attribute(QStringLiteral("UserData"));
        const QString key = nextKey();
        // An entry whose icon is not a number is shown without a picture.
        const int icon = numberOf(entry.attribute(QStringLiteral("Icon"))).value_or(-1);
        QTreeWidgetItem* item = addNode(nodes, parent, key, desc, icon);

        auto view = std::make_shared<clsView>();
        view->Caption = desc;
        view->ViewProgID = progId;
        view->UserData = userData;
        view->TreeNode = item;
        // The record carries the element of the device, not of the entry; nested entries get the
        // same device passed down.
        view->IXmlData = device;
        view->Key = key;
        views.add(view, key);

        if (!entry.childElements().empty())
            fAddViewNodes(nodes, item, entry, device, languageType, views);
    }
}

void fAddDeviceBranch(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& device, int languageType,
                      ViewCollection& views)
{
    QTreeWidgetItem* item = fAddDeviceNode(nodes, parent, device, languageType, views);
    // Without an item there is nothing to hang the rest on, so the views and sub-devices of a
    // refused device are left out too.
    if (!item)
        return;
    const xml::Node list = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    if (list)
        fAddViewNodes(nodes, item, list, device, languageType, views);
    const xml::Node sub = device.childElement(QStringLiteral("SubDevice"));
    if (sub) {
        // Each child is treated as a device whatever its element name; one that cannot be shown is
        // dropped without stopping the others after it.
        for (const xml::Node& child : sub.childElements())
            fAddDeviceBranch(nodes, item, child, languageType, views);
    }
}

void buildTree(QTreeWidget* nodes, const xml::Node& station, int languageType, ViewCollection& views)
{
    if (!nodes || !station)
        return;
    for (const xml::Node& device : station.selectNodes(QStringLiteral("Devices/Device")))
        fAddDeviceBranch(nodes, nullptr, device, languageType, views);
}

void fBuildTree(QTreeWidget* nodes, const QString& parentKey, const QString& text, const xml::Node& station)
{
    Q_UNUSED(parentKey);
    Q_UNUSED(text);
    // Passing gcolViews here is what lets viewOf find the records of this tree.
    buildTree(nodes, station, clsCommon::instance().LanguageType(), gcolViews());
}

} // namespace tvk::app::modTreeView
