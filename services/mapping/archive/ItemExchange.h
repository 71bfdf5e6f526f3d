#pragma once
// Export and import of one tree item as a ".gce" file or through the clipboard: u32 magic
// 0x29111964, u32 the item's kind, then the item as a tagged archive object. Only the classes of
// the model can be created from such data; anything else is refused with a clear error.
#include <functional>
#include <memory>
#include <QByteArray>
#include <QString>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/TreeItem.h"

namespace tvk::mapping {

inline constexpr uint32_t kItemExportMagic = 0x29111964u;
// The clipboard format of an exported item.
inline constexpr const char* kItemClipboardFormat = "application/x-gantsysmanager-treeitem";

// The classes an item export may hold.
const ItemClassRegistry& itemClasses();

// The export bytes of the item (the document's export flag is set while they are written).
QByteArray exportItemBytes(TreeItem& item);

struct ItemReadResult {
    std::unique_ptr<TreeItem> item;
    QString error;   // why nothing was read
};
// Reads an exported item against a document (its import flag and option set for the duration).
ItemReadResult readItemBytes(const QByteArray& data, IoConfigDoc* document, int importOption);

// Asked after an import whose variables have links to re-establish (the number of such
// variables); true re-links them. Without a question they are re-linked.
using RelinkQuestion = std::function<bool(int pendingVariables)>;

// File forms; false or -1 with the reason in error. importItem inserts the item into target
// (after the item given) and answers 0, or -1 when nothing was inserted.
bool exportItem(const QString& fileName, TreeItem& item, QString* error);
// The largest ".gce" file read: an item with all its children, of a whole station, takes far less.
inline constexpr qint64 kMaxItemFileBytes = qint64(64) * 1024 * 1024;
int importItem(TreeItem& target, const QString& fileName, TreeItem* after, int importOption, QString* error,
               const RelinkQuestion& ask = {});

// Clipboard forms (need a running application object).
bool exportItemToClipboard(TreeItem& item);
int importItemFromClipboard(TreeItem& target, TreeItem* after, int importOption, QString* error,
                            const RelinkQuestion& ask = {});

// Links the variables of the document's pending list with the partners their links name (by full
// name), on both sides, and empties the list; the number of links made. A name that no variable
// of the document has is dropped.
int resolvePendingLinks(IoConfigDoc& document);

} // namespace tvk::mapping
