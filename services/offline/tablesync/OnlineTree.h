#pragma once
// The online station as the table synchroniser lists it: the devices of the station document that
// have tables, each with its coupler tables or terminal channels, built from the document that the
// host's node belongs to.
#include <vector>
#include <QString>

#include "platform/xml/Xml.h"
#include "services/offline/tablesync/SyncResult.h"

namespace tvk::offline::sync {

struct OnlineItem {
    QString text;
    int pos = 0;
    int number = -1;   // table or channel; -1 for a device
    int length = -1;
    std::vector<OnlineItem> children;   // the tables of a device
};

using OnlineTree = std::vector<OnlineItem>;

// "Populate online tree failed\n..." when the document has no devices or no tables.
Result buildOnlineTree(const xml::Node& anyNode, int language, OnlineTree& tree);

// The device item at a position, or null.
const OnlineItem* onlineDeviceAt(const OnlineTree& tree, int pos);

} // namespace tvk::offline::sync
