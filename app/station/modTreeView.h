#pragma once
// Fills the device tree from a station document: one node per device (coupler or controller,
// terminals, the sub-modules of a box module) and below it one node per view entry of its
// description, each with its record in gcolViews under the node's key.
//
// A node's key is "Key" followed by a number from one counter that is never reset during a run.
// The key is kept in the item's data (kKeyRole) and the picture's index into the tree's image list
// in kIconRole; the pictures themselves come from the icon provider that the main window sets.
#include <cstdint>
#include <functional>
#include <QIcon>
#include <QString>

#include "app/station/clsView.h"
#include "platform/xml/Xml.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::app::modTreeView {

inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kIconRole = Qt::UserRole + 1;

// The picture of an image-list index; an empty icon shows none.
using IconProvider = std::function<QIcon(int index)>;
// Sets the provider (an empty one: no pictures) and returns the previous one.
IconProvider setIconProvider(IconProvider provider);

// Adds a branch per element "Devices/Device" of the station, in document order, at the top level
// of the tree, with the records in gcolViews. Texts follow clsCommon.LanguageType. The two middle
// arguments are accepted and not used. A null station or tree adds nothing.
void fBuildTree(QTreeWidget* nodes, const QString& parentKey, const QString& text, const xml::Node& station);

// The same with the language (0 German, else English) and the collection given.
void buildTree(QTreeWidget* nodes, const xml::Node& station, int languageType, ViewCollection& views);

// One device with its view entries and its sub-devices, below parent (the top level when null).
void fAddDeviceBranch(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& device, int languageType,
                      ViewCollection& views);
// The device's node and record; null when the device cannot be shown (Pos, Icon or SelCompID
// missing or not a number, name or description element missing).
QTreeWidgetItem* fAddDeviceNode(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& device,
                                int languageType, ViewCollection& views);
// One node and record per entry of list (a Views element or a View that holds entries) below
// parent. An entry whose description in the language is empty is left out with what it holds.
void fAddViewNodes(QTreeWidget* nodes, QTreeWidgetItem* parent, const xml::Node& list, const xml::Node& device,
                   int languageType, ViewCollection& views);

// "Pos 3: QT3052-0000  (4 analog inputs)"; empty (ok false) when the device cannot be shown.
QString deviceNodeText(const xml::Node& device, int languageType, bool* ok = nullptr);

// The key and the image-list index of a node (empty, -1 for none).
QString nodeKey(const QTreeWidgetItem* item);
int nodeIcon(const QTreeWidgetItem* item);
// The record of a node in gcolViews (null when it has none).
ViewPtr viewOf(const QTreeWidgetItem* item);

// The number of the last key given out.
int32_t keyCounter();

} // namespace tvk::app::modTreeView
