/*
 * Gives every tree item its archive form, its identifier and the state shown in the tree.
 * Identifiers live in a shared IdMap that leads from a number to its item, and item and map must
 * change together. Loading reads an identifier and settles any conflict through registerReadId and
 * claimId, which may give another item a new number. Disabled and flagged states are found by
 * walking the owner chain, so they are not stored in the children.
 */
#include "services/mapping/model/TreeItem.h"

#include <limits>
#include <QRegularExpression>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/IdMap.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

// The document comes from the owner, so an item made without one has none until serialize takes it
// from the archive. The owner is not told of the new child here.
TreeItem::TreeItem(TreeItem* owner_, const QString& name_, const QString& comment_)
    : name(name_), comment(comment_), owner(owner_), document(owner_ ? owner_->document : nullptr)
{
}

TreeItem::~TreeItem() = default;

int32_t TreeItem::reportError(uint32_t code, const QString& text)
{
    m_lastErrorText = text;
    return static_cast<int32_t>(code);
}

void TreeItem::takeNewId()
{
    if (IdMap* map = idMap()) {
        id = map->getNewId();
        map->registerId(id, this);
    }
}

void TreeItem::releaseOwnId()
{
    // Identifier 0 counts too: an item read from an archive may hold it, and a map entry left behind
    // would point at the destroyed item.
    if (IdMap* map = idMap()) {
        // The number may have passed to another item, whose entry must then stay.
        if (map->lookup(id) == this)
            map->releaseId(id);
    }
}

// The base takes no children. The pointer is left untouched, so the caller still owns the item.
bool TreeItem::insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after)
{
    (void)flag;
    (void)item;
    (void)after;
    return false;
}

void TreeItem::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeI32(262);
        ar.writeI32(kind);
        ar.writeI32(id);
        ar.writeI32(carried2);
        ar.writeText(name);
        ar.writeText(comment);
        ar.writeI32(disabled ? 1 : 0);
        ar.writeI32(carried4);
        ar.writeI32(image);
        ar.writeI32(itemCode);
        ar.writeI32(carried3);
        ar.writeI32(static_cast<int32_t>(iconBytes.size()));
        ar.writeBytes(iconBytes);
        return;
    }
    ar.readI32();   // the format version: every version reads alike
    kind = ar.readI32();
    if (!document)
        document = ar.document();
    IdMap* map = archiveIdMap();
    // The old number is given up before the new one is read, or the map would lead to this item
    // under both.
    if (map && id != 0 && map->lookup(id) == this)
        map->releaseId(id);
    const int readId = ar.readI32();
    carried2 = ar.readI32();
    name = ar.readText();
    comment = ar.readText();
    disabled = ar.readI32() != 0;
    // Registration needs the document's import flag, so the document is set before this point.
    if (map)
        registerReadId(*map, readId);
    else
        id = readId;
    carried4 = ar.readI32();
    image = ar.readI32();
    itemCode = ar.readI32();
    carried3 = ar.readI32();
    const int32_t iconLength = ar.readI32();
    if (iconLength < 0)
        ar.fail(ArchiveError::Generic, QStringLiteral("negative icon length %1").arg(iconLength));
    iconBytes = iconLength > 0 ? ar.readBytes(iconLength) : QByteArray();
    if (!document)
        document = ar.document();
}

// Makes x this item's number and moves a previous holder to a new one. If A holds 9 and claims 5
// from B, then 9 and 5 are released, A is registered as 5 and B draws a fresh number. Returns the
// item moved, or null if x was free or already its own.
TreeItem* TreeItem::claimId(IdMap& map, int x, int skip)
{
    TreeItem* holder = map.lookup(x);
    if (holder == this)
        holder = nullptr;
    if (id != x && map.lookup(id) == this)
        map.releaseId(id);
    // x is taken before the holder draws its new identifier, so that the two never coincide.
    if (holder)
        map.releaseId(x);
    id = x;
    map.registerId(x, this);
    if (holder) {
        map.advanceNextFree(skip);
        const int newId = map.getNewId();
        holder->setId(newId);
        map.registerId(newId, holder);
    }
    return holder;
}

void TreeItem::registerReadId(IdMap& map, int readId)
{
    TreeItem* holder = map.lookup(readId);
    if (holder == this)
        holder = nullptr;
    // During an import a holder outside the flagged branch keeps its number. A holder inside it is
    // moved instead, as in an ordinary load.
    if (document && document->importFlag() && holder && !holder->isFlaggedInChain()) {
        // An imported item gives way to what is there already.
        setId(map.getNewId());
        map.registerId(id, this);
        return;
    }
    if (TreeItem* moved = claimId(map, readId); moved && !(document && document->importFlag()))
        moved->updateItem(0);
}

// On loading, the stored number is claimed only if another item holds it; otherwise this item's
// identifier stays unchanged.
void TreeItem::serializeReference(Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeI32(id);
        return;
    }
    const int stored = ar.readI32();
    IdMap* map = idMap();
    if (!map)
        return;
    if (TreeItem* holder = map->lookup(stored); holder && holder != this)
        claimId(*map, stored);
}

QString pendingReferencesText(const QString& childName)
{
    return QStringLiteral("IGxSmTreeItem::DeleteChild('%1')\n\tThe child '%1' or one of it childs has pending "
                          "references! Release these references before deleting the child\n")
        .arg(childName);
}

QString TreeItem::label() const
{
    return disabled ? QStringLiteral("[%1]").arg(name) : name;
}

int TreeItem::overlay() const
{
    // The item's own state goes before that of its owners, so a disabled item under a disabled
    // owner shows 1, not 2.
    return disabled ? 1 : isOwnerDisabled() ? 2 : 0;
}

bool TreeItem::isFlaggedInChain() const
{
    for (const TreeItem* item = this; item; item = item->owner)
        if (item->chainFlag)
            return true;
    return false;
}

bool TreeItem::isOwnerDisabled() const
{
    for (const TreeItem* item = owner; item; item = item->owner)
        if (item->disabled)
            return true;
    return false;
}

// Counts up until no sibling has the name: "Box 9" becomes "Box 10", and "Box" becomes "Box_1",
// then "Box_2". Leading zeros are lost, so "A007" turns into "A8".
QString uniqueName(const QString& name, const QStringList& siblingLabels)
{
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    QString result = name;
    while (siblingLabels.contains(result)) {
        const QRegularExpressionMatch m = trailingNumber.match(result);
        bool ok = false;
        const qlonglong number = m.hasMatch() ? m.captured(2).toLongLong(&ok) : 0;
        // A number that cannot be parsed or has reached the int limit is not raised; the name gets
        // "_1" appended instead.
        if (ok && number < std::numeric_limits<int>::max())
            result = m.captured(1) + QString::number(number + 1);
        else
            result += QStringLiteral("_1");
    }
    return result;
}

bool TreeItem::makeUniqueName(const QStringList& siblingLabels)
{
    const QString unique = uniqueName(name, siblingLabels);
    if (unique == name)
        return false;
    setName(unique);
    return true;
}

// Without Control the drop is a move, even with Shift held. Control copies, and Control with Shift
// links.
int dropEffectFor(bool accepted, int keyState)
{
    if (!accepted)
        return kDropNone;
    if (!(keyState & kKeyControl))
        return kDropMove;
    return (keyState & kKeyShift) ? kDropLink : kDropCopy;
}

int TreeItem::dropEffect(const TreeItem& item, int keyState) const
{
    return dropEffectFor(acceptsChild(item) || acceptsSibling(item), keyState);
}

} // namespace tvk::mapping
