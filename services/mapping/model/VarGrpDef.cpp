/*
 * Owns the variables of one group and keeps its byte size, order and image in step with them.
 * Variables arrive by drop, by archive, by a change of count or through the automation methods,
 * and every way in makes the group their owner. Drops are sorted in by position, while the other
 * ways place a variable at a given index or in stored order, so the list is not always sorted by
 * offset. After a removal updateItem recomputes the size and passes the change up the owner chain.
 * The editable flag decides which menu commands, drops and deletions the user is offered.
 */
#include "services/mapping/model/VarGrpDef.h"

#include <algorithm>

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

constexpr int kBitType = 1;   // BIT

} // namespace

VarGrpDef::VarGrpDef(TreeItem* owner_, int type, const QString& name_, const QString& comment_, bool editable_)
    : TreeItem(owner_, name_, comment_), groupType(type), editable(editable_)
{
    kind = 8;
    itemCode = 13;
    image = type == kInputs ? 13 : type == kOutputs ? 15 : 16;
}

// Searches from the end and passes only variables that lie strictly behind the new one, so equal
// positions keep their order of arrival: into offsets 0, 2, 2, 4 a new 2 goes at index 3. The
// result is sorted only if the list was sorted before.
int VarGrpDef::insertSorted(std::unique_ptr<VarDef> variable)
{
    size_t index = m_variables.size();
    while (index > 0 && m_variables[index - 1]->isAfter(*variable))
        --index;
    variable->owner = this;
    m_variables.insert(m_variables.begin() + static_cast<std::ptrdiff_t>(index), std::move(variable));
    return static_cast<int>(index);
}

// An index below 0 inserts at the front, one past the end appends.
void VarGrpDef::insertAt(int index, std::unique_ptr<VarDef> variable)
{
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_variables.size());
    variable->owner = this;
    m_variables.insert(m_variables.begin() + static_cast<std::ptrdiff_t>(at), std::move(variable));
}

void VarGrpDef::recalcSizeOnly()
{
    int size = 0;
    // The size reaches to the last byte in use: 12 bits at byte 4 give 11 / 8 + 4 + 1 = 6. The
    // maximum is taken over all variables because the last in the list need not be the one that
    // reaches furthest.
    for (const auto& v : m_variables)
        size = std::max(size, (v->bitSize - 1) / 8 + v->byteOffset + 1);
    groupSize = size;
}

// With flag 0 the change stays in this group; otherwise the owners are told as well.
void VarGrpDef::updateItem(int flag)
{
    recalcSizeOnly();
    if (flag && owner)
        owner->updateItem(1);
}

void VarGrpDef::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        TreeItem::serialize(ar);
        ar.writeI32(260);
        ar.writeI32(groupType);
        ar.writeI32(groupSize);
        ar.writeI32(editable ? 1 : 0);
        ar.writeI32(static_cast<int32_t>(m_variables.size()));
        for (const auto& v : m_variables)
            v->serialize(ar);
        return;
    }
    TreeItem::serialize(ar);
    const int schema = ar.readSchema("a variable group");
    groupType = ar.readI32();
    groupSize = ar.readI32();
    // Schema 2 stored the opposite meaning, so a stored 0 reads as editable there and as not
    // editable from schema 3 on. Before schema 2 nothing was stored and the present value stays.
    if (schema == 2)
        editable = ar.readI32() == 0;
    else if (schema > 2)
        editable = ar.readI32() != 0;
    m_variables.clear();
    const int count = ar.readRecordCount(VarDef::kMinArchiveBytes, "variables");
    for (int i = 0; i < count; ++i) {
        auto v = std::make_unique<VarDef>(this, QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
        v->serialize(ar);
        m_variables.push_back(std::move(v));
    }
    // Chosen again because the type just read may differ from the one given to the constructor.
    image = groupType == kInputs ? 13 : groupType == kOutputs ? 15 : 16;
}

bool VarGrpDef::acceptsChild(const TreeItem& item) const
{
    return dynamic_cast<const VarDef*>(&item) != nullptr;
}

// On false the caller still owns the item, since it is released only after the cast has succeeded.
// The name is made unique before the insertion, so that the variable's own label is not among
// those compared. The index hint is not used: the position decides the place.
bool VarGrpDef::insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after)
{
    (void)flag;
    (void)after;
    auto* variable = dynamic_cast<VarDef*>(item.get());
    if (!variable)
        return false;
    item.release();
    std::unique_ptr<VarDef> owned(variable);
    QStringList names;
    for (const auto& v : m_variables)
        names << v->label();
    owned->makeUniqueName(names);
    owned->document = document;
    // Kept because the move on the next line empties owned.
    VarDef* placed = owned.get();
    insertSorted(std::move(owned));
    if (document)
        document->setConfigChanged();
    placed->updateItem(1);
    return true;
}

// The nearest owner of kind 1 or 2, or null when there is none up to the top.
TreeItem* VarGrpDef::boxOwner() const
{
    for (TreeItem* item = owner; item; item = item->owner)
        if (item->kind == 1 || item->kind == 2)
            return item;
    return nullptr;
}

// Only the direct owner of that box counts, not one further up.
bool VarGrpDef::ownerTakesFixedVariables() const
{
    const TreeItem* box = boxOwner();
    return box && box->owner && box->owner->kind == 13;
}

void VarGrpDef::updateMenu(TreeMenu& menu)
{
    // The base goes first, so that the settings below have the last word on these two commands.
    TreeItem::updateMenu(menu);
    menu.enable(kCmdAdd, editable);
    menu.enable(kCmdGroupVariables, editable);
}

// Permission is checked before the question, so the user is not asked about a deletion that would
// be refused. After true the child is destroyed and must not be used.
bool VarGrpDef::dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui)
{
    (void)value;
    auto* variable = dynamic_cast<VarDef*>(&child);
    if (!variable || child.kind != 7)
        return false;
    if (!editable && !ownerTakesFixedVariables())
        return false;
    if (!silent && !ui.agrees(QStringLiteral("Delete the variable %1?").arg(variable->name)))
        return false;
    if (!removeVariable(variable))
        return false;
    if (document)
        document->setConfigChanged();
    return true;
}

// The direction has to match the group: inputs take direction 0, outputs direction 1, and a group
// of another type takes nothing. A group that is not editable takes whole variables only, never
// sub-variables, and only below an owner that takes fixed variables.
int VarGrpDef::dropEffect(const TreeItem& item, int keyState) const
{
    const auto* variable = dynamic_cast<const VarDef*>(&item);
    if (!variable)
        return kDropNone;
    if (!editable) {
        if (variable->varFlags & VarDef::kSubVariable)
            return kDropNone;
        if (!ownerTakesFixedVariables())
            return kDropNone;
    }
    const bool accepted = (groupType == kInputs && variable->direction == 0)
        || (groupType == kOutputs && variable->direction == 1);
    if (!accepted)
        return kDropNone;
    // Copy and link are offered only on a group whose variables the user may change.
    return dropEffectFor(true, editable ? keyState : 0);
}

bool VarGrpDef::hasLinksDeep() const
{
    return std::any_of(m_variables.begin(), m_variables.end(), [](const auto& v) { return v->hasLinksDeep(); });
}

// With keep the variable is handed to the caller, its owner still pointing at this group until an
// insertion sets a new one. Without keep it is destroyed.
bool VarGrpDef::removeVariable(VarDef* variable, std::unique_ptr<VarDef>* keep)
{
    auto it = std::find_if(m_variables.begin(), m_variables.end(), [variable](const auto& v) { return v.get() == variable; });
    if (it == m_variables.end())
        return false;
    // Held here until the method returns, so the list no longer contains the variable when the
    // size is recomputed, and its destructor runs only after that.
    std::unique_ptr<VarDef> taken = std::move(*it);
    m_variables.erase(it);
    if (keep)
        *keep = std::move(taken);
    updateItem(1);
    if (document)
        document->setConfigChanged();
    return true;
}

// Grows or shrinks a run of variables that starts at firstIndex and answers the signed difference.
// Names count from 1: with "Channel %d", going from 2 to 4 adds "Channel 3" and "Channel 4" at
// firstIndex + 2 and + 3. Only the group's own size is updated; telling the owner and marking the
// document are left to the caller.
int VarGrpDef::resizeVariableCount(int oldCount, int newCount, int firstIndex, int reserved, const QString& nameFormat,
                                   int bitOffset)
{
    (void)reserved;
    const int direction = groupType == kInputs ? 0 : 1;
    for (int k = oldCount; k < newCount; ++k) {
        QString name_ = nameFormat;
        name_.replace(QStringLiteral("%d"), QString::number(k + 1));
        auto v = std::make_unique<VarDef>(this, name_, QString(), direction, kBitType, 0, 0, 0, 0, 0);
        // With -1 the new variables stay at position 0; otherwise they follow each other, each
        // starting where the one before ends.
        if (bitOffset != -1) {
            v->setBitOffset(bitOffset);
            bitOffset += v->bitSize;
        }
        insertAt(firstIndex + k, std::move(v));
    }
    if (newCount < oldCount) {
        // Removes the end of the run, not of the list: with firstIndex 4, going from 8 to 5 erases
        // indexes 9 to 11. Both ends are clamped to the list.
        const size_t from = std::min(static_cast<size_t>(std::max(firstIndex + newCount, 0)), m_variables.size());
        const size_t to = std::min(from + static_cast<size_t>(oldCount - newCount), m_variables.size());
        m_variables.erase(m_variables.begin() + static_cast<std::ptrdiff_t>(from),
                          m_variables.begin() + static_cast<std::ptrdiff_t>(to));
    }
    recalcSizeOnly();
    return newCount - oldCount;
}

// The index counts from 1. The group keeps ownership of the variable it answers.
int32_t VarGrpDef::childAt(int oneBasedIndex, VarDef** result) const
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (oneBasedIndex < 1 || oneBasedIndex > childCount())
        return E_INVALIDARG;
    *result = m_variables[static_cast<size_t>(oneBasedIndex - 1)].get();
    return S_OK;
}

int32_t VarGrpDef::createChild(const QString& name_, int type, const QString& beforeName, const QVariant& position,
                               VarDef** result)
{
    if (groupType != kInputs && groupType != kOutputs)
        return reportError(kErrWrongGroup, QStringLiteral("IGxSmTreeItem::CreateChild('%1')").arg(name_));
    if (!result)
        return E_POINTER;
    *result = nullptr;
    size_t at = m_variables.size();
    // The new variable goes in front of the first one with this name, or at the end when no name
    // is given.
    if (!beforeName.isEmpty()) {
        auto it = std::find_if(m_variables.begin(), m_variables.end(), [&](const auto& v) { return v->name == beforeName; });
        if (it == m_variables.end())
            return reportError(kErrNoSuchChild, QStringLiteral("IGxSmTreeItem::CreateChild('%1')").arg(beforeName));
        at = static_cast<size_t>(it - m_variables.begin());
    }
    // The position is a bit offset and counts only as a short or int value; anything else means 0.
    // For example, 19 gives byte 2, bit 3. It sets the variable's offset, not its place in the
    // list.
    const int typeId = position.typeId();
    const int bits = typeId == QMetaType::Short || typeId == QMetaType::Int ? position.toInt() : 0;
    // A variable is made of a type the document knows; of any other it would have no size.
    if (!document || !document->types().find(type))
        return reportError(kErrCannotCreate, QStringLiteral("IGxSmTreeItem::CreateChild('%1')").arg(name_));
    // Size 0 lets the constructor take the size of the type, which was just found in the document.
    auto v = std::make_unique<VarDef>(this, name_, QString(), groupType == kInputs ? 0 : 1, type, 0, bits / 8, bits % 8, 0, 0);
    VarDef* made = v.get();
    insertAt(static_cast<int>(at), std::move(v));
    made->updateItem(1);
    document->setConfigChanged();
    *result = made;
    return S_OK;
}

// Deletes the first variable with exactly this name. Refusals come before any change, so a failed
// call leaves the group as it was.
int32_t VarGrpDef::deleteChild(const QString& name_)
{
    auto it = std::find_if(m_variables.begin(), m_variables.end(), [&](const auto& v) { return v->name == name_; });
    if (it == m_variables.end())
        return reportError(kErrNoSuchChild, QStringLiteral("IGxSmTreeItem::DeleteChild('%1')").arg(name_));
    if ((*it)->hasPendingReferences())
        return reportError(kErrPendingReferences, pendingReferencesText(name_));
    m_variables.erase(it);
    // The remaining variables are updated with flag 0; the single updateItem(1) that follows then
    // carries the change to the owners once.
    for (const auto& v : m_variables)
        v->updateItem(0);
    updateItem(1);
    if (document)
        document->setConfigChanged();
    return S_OK;
}

} // namespace tvk::mapping
