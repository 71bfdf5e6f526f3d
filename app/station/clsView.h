#pragma once
// The record of one tree node (clsView) and the program's collection of them (gcolViews), keyed by
// the node key "Key<n>". A double click on a node looks its record up to open the node's view.
#include <memory>
#include <vector>
#include <QHash>
#include <QString>
#include <QVariant>

#include "platform/xml/Xml.h"

class QObject;
class QTreeWidgetItem;

namespace tvk::app {

class clsView {
public:
    QString Key;
    xml::Node IXmlData;                // the Device element of the node's device (device and view nodes)
    QTreeWidgetItem* TreeNode = nullptr;
    QObject* IExchange = nullptr;      // never set
    QVariant ViewProgID;               // view node: the entry's ProgID; device node: the empty text
    QVariant Icon;                     // never set: the tree holds the node's picture
    QVariant Caption;                  // the node's text
    QVariant UserData;                 // view node: the entry's UserData; device node: the empty text

    QString progId() const { return ViewProgID.toString(); }
    QString userData() const { return UserData.toString(); }
};

using ViewPtr = std::shared_ptr<clsView>;

// A collection of records keyed by text, in the order they were added.
class ViewCollection {
public:
    // False (and nothing added) when the key is empty or already in the collection.
    bool add(const ViewPtr& view, const QString& key);
    // The record of a key, or null when there is none.
    ViewPtr item(const QString& key) const;
    bool contains(const QString& key) const { return m_index.contains(key); }
    bool remove(const QString& key);
    void clear();
    int count() const { return static_cast<int>(m_items.size()); }
    // The record at a 0-based place, or null.
    ViewPtr at(int index) const;
    const std::vector<ViewPtr>& items() const { return m_items; }

private:
    std::vector<ViewPtr> m_items;
    QHash<QString, int> m_index;
};

// The program's view records (created on first use).
ViewCollection& gcolViews();

} // namespace tvk::app
