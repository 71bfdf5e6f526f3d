/*
 * Turns the station document into a two-level list, devices on top and their tables or channels
 * below. buildOnlineTree starts from whichever node the caller holds, goes to its document and
 * searches from the root, so the node's own place does not matter. A bad number ends the build
 * with an empty tree and a prefixed message. onlineDeviceAt searches the finished tree, and its
 * pointer holds as long as that tree is not changed.
 */
#include "services/offline/tablesync/OnlineTree.h"

#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

// Takes plain digits and nothing else, no sign or blanks; nine digits at most, since 999999999
// still fits an int. On false, value is left as it was.
bool decimal(const QString& text, int& value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toInt();
    return true;
}

} // namespace

Result buildOnlineTree(const xml::Node& anyNode, int language, OnlineTree& tree)
{
    tree.clear();
    const QString prefix = QStringLiteral("Populate online tree failed\n");
    auto fail = [&](const QString& why) {
        tree.clear();
        return Result{ResultFailed, prefix + why};
    };
    const xml::Node devices = anyNode ? anyNode.ownerDocument().selectSingleNode(QStringLiteral("/Station/Devices"))
                                      : xml::Node();
    if (!devices)
        return fail(QStringLiteral("No <Devices> node found"));
    const xml::NodeList all = devices.selectNodes(QStringLiteral(".//Device"));
    if (all.empty())
        return fail(QStringLiteral("No <Device> nodes available"));
    for (const xml::Node& device : all) {
        const xml::Node tables = device.childElement(QStringLiteral("Tables"));
        // Skipped before Pos is looked at, so a device without tables cannot fail the build.
        if (!tables || tables.childElements().empty())
            continue;
        OnlineItem item;
        if (!decimal(device.attribute(QStringLiteral("Pos")), item.pos))
            return fail(QStringLiteral("Device without a valid Pos"));
        item.text = device.attribute(QStringLiteral("Name"));
        if (item.text.isEmpty())
            item.text = QStringLiteral("Unnamed");
        for (const xml::Node& table : tables.childElements()) {
            OnlineItem child;
            child.pos = item.pos;
            if (!decimal(table.attribute(QStringLiteral("Number")), child.number)
                || !decimal(table.attribute(QStringLiteral("Length")), child.length))
                return fail(QStringLiteral("Table without a valid Number or Length"));
            // The label is cut to 11 characters; child.number keeps the full value.
            child.text = (text(item.pos == 0 ? TxtTable : TxtChannel, language) + QLatin1Char(' ')
                          + QString::number(child.number))
                             .left(11);
            item.children.push_back(child);
        }
        tree.push_back(std::move(item));
    }
    if (tree.empty())
        return fail(QStringLiteral("No <Table> nodes found"));
    return {};
}

const OnlineItem* onlineDeviceAt(const OnlineTree& tree, int pos)
{
    for (const OnlineItem& item : tree)
        if (item.pos == pos)
            return &item;
    return nullptr;
}

} // namespace tvk::offline::sync
