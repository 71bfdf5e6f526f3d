/*
 * Builds variables from their data type, expands arrays and structures into owned sub-variables,
 * and keeps links between variables in step on both sides. The constructor takes an id and a size,
 * then createSubVariables makes children through the same constructor, so expansion recurses down
 * the type. Links hold the partner's id rather than a pointer and are resolved through the
 * document at each use, so the id map has to stay right whenever a variable is made, swapped or
 * destroyed. linkWith enters a link in both partners, so code that drops one side has to see to
 * the other as well.
 */
#include "services/mapping/model/VarDef.h"

#include <algorithm>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarGrpDef.h"

namespace tvk::mapping {

VarDef::VarDef(TreeItem* owner_, const QString& name_, const QString& comment_, int direction_, int type,
               int size, int byteOffset_, int bitOffset_, int flags, int related)
    : TreeItem(owner_, name_, comment_)
{
    kind = 7;
    itemCode = 14;
    direction = direction_;
    varType = type;
    // With an empty name no id is taken and size 0 stays 0. The archive readers rely on this: they
    // construct with an empty name and type 0, and serialize then supplies the id and the sizes.
    if (document && !name.isEmpty()) {
        takeNewId();
        if (const DataType* t = document->types().find(type)) {
            imageFromType();
            if (size == 0)
                size = t->bits;
        }
    }
    bitSize = size;
    byteOffset = byteOffset_;
    bitInByte = bitOffset_;
    varFlags = flags;
    relatedId = related;
    // A variable constructed with kFixed gets no sub-variables at this point.
    if (document && type != 0 && !(flags & kFixed))
        createSubVariables();
}

// The order matters: the sub-variables go first, while this variable and its document pointer are
// still usable, and the id is returned last, because the partners' links to this variable are
// matched by it.
VarDef::~VarDef()
{
    if (document && hasLinks())
        document->setConfigChanged();
    m_subVariables.clear();
    if (document) {
        // The partners only drop their links here: their owners may be going away as well.
        for (const VarLink& link : links)
            if (VarDef* other = link.linkedVariable(document); other && other != this)
                std::erase_if(other->links, [this](const VarLink& l) { return l.isLinkTo(id); });
        document->forgetPending(this);
    }
    releaseOwnId();
}

IdMap* VarDef::idMap()
{
    return document ? &document->variableIds() : nullptr;
}

// Arrays are tested before structures, so a type with both dimensions and members gets the array
// image. Examples: a plain input gives 12, a plain output 14, an output array 21, an output
// structure 23. An unknown type gives 0.
void VarDef::imageFromType()
{
    const DataType* t = document ? document->types().find(varType) : nullptr;
    if (!t) {
        image = 0;
        return;
    }
    const bool arrayType = t->dimensions > 0;
    const bool structType = !arrayType && !t->members.empty();
    const int base = arrayType ? 20 : structType ? 22 : (direction == 0 ? 12 : 14);
    image = (arrayType || structType) ? base + (direction == 0 ? 0 : 1) : base;
}

// Appends to m_subVariables without clearing it, so it is meant for a variable that has none yet.
// Nothing is made unless the type is known, has flag 1 set and kNoSubVariables is absent.
void VarDef::createSubVariables()
{
    const DataType* t = document ? document->types().find(varType) : nullptr;
    if (!t || !(t->flags & 1) || (varFlags & kNoSubVariables))
        return;
    // A type nested deeper than this refers to itself: it has no layout to expand.
    int depth = 0;
    for (const TreeItem* up = owner; dynamic_cast<const VarDef*>(up); up = up->owner)
        if (++depth > 32)
            return;
    const DataType type = *t;   // the catalogue may grow while the members are made
    const int fixed = varFlags & kFixed;
    // Each sub-variable is made at its place (the running bit count k into this variable), so
    // that its own elements and members are made where it sits.
    int k = 0;
    // Position example: with byteOffset 10, bitInByte 6 and k = 3, the part starts at bit 9 from
    // byte 10, which is byte 11, bit 1. extraFlags are added only after construction, so kFixed
    // passed that way does not stop an array element from expanding itself, whereas kFixed in
    // flags does stop a structure member.
    auto place = [&](const QString& subName, int subType, int bits, int flags, int extraFlags) {
        auto sub = std::make_unique<VarDef>(this, subName, comment, direction, subType, bits, byteOffset + (bitInByte + k) / 8,
                                            (bitInByte + k) % 8, flags, 0);
        sub->varFlags |= kSubVariable | extraFlags;
        m_subVariables.push_back(std::move(sub));
        k += bits;
    };
    if (type.dimensions >= 1) {
        const DataType* element = document->types().find(type.elementType);
        const int elementBits = element ? element->bits : 0;
        const int dims = std::min(type.dimensions, 4);
        int index[4] = {0, 0, 0, 0};
        // The loop below places an element before it tests any bound, so a dimension with no
        // elements has to end the expansion here. Dimensions beyond the fourth are ignored.
        for (int d = 0; d < dims; ++d) {
            if (type.upperBounds[d] < type.lowerBounds[d])
                return;
            index[d] = type.lowerBounds[d];
        }
        for (;;) {
            QString elementName = name;
            for (int d = 0; d < dims; ++d)
                elementName += QStringLiteral("[%1]").arg(index[d]);
            place(elementName, type.elementType, elementBits, 0, fixed);
            // Counts like an odometer with the last index running fastest: bounds 0..1 and 1..2
            // give [0][1], [0][2], [1][1], [1][2]. When the first index wraps too, d falls to -1
            // and the loop ends.
            int d = dims - 1;
            while (d >= 0 && ++index[d] > type.upperBounds[d]) {
                index[d] = type.lowerBounds[d];
                --d;
            }
            if (d < 0)
                break;
        }
        return;
    }
    for (const TypeMember& m : type.members) {
        const int flags = ((m.flags & 1) ? 0 : kNoSubVariables) | fixed;
        place(m.name, m.type, m.bits, flags, (m.flags & 2) ? kHidden : 0);
    }
}

// Destroys the sub-variable, so the caller's pointer is dangling after true. Only direct children
// are searched.
bool VarDef::removeSubVariable(VarDef* sub)
{
    auto it = std::find_if(m_subVariables.begin(), m_subVariables.end(), [sub](const auto& v) { return v.get() == sub; });
    if (it == m_subVariables.end())
        return false;
    m_subVariables.erase(it);
    return true;
}

// Bits beyond a byte carry over: setOffset(3, 10) gives byte 4, bit 2. The sub-variables are laid
// out again one behind the other by their bitSize; runBit may grow past 7, and the nested call
// normalises it. With byteOffset -1 the running position stands still, so they all get this
// variable's position.
void VarDef::setOffset(int byte, int bit)
{
    byteOffset = byte + bit / 8;
    bitInByte = bit % 8;
    int runByte = byteOffset;
    int runBit = bitInByte;
    for (const auto& sub : m_subVariables) {
        sub->setOffset(runByte, runBit);
        if (byteOffset != -1) {
            runByte += sub->bitSize / 8;
            runBit += sub->bitSize % 8;
        }
    }
}

// The nearest owner that is not a variable, or null when the chain ends first.
TreeItem* VarDef::ownerItem() const
{
    TreeItem* item = owner;
    while (dynamic_cast<VarDef*>(item))
        item = item->owner;
    return item;
}

VarDef* VarDef::rootVariable()
{
    VarDef* v = this;
    while (auto* up = dynamic_cast<VarDef*>(v->owner))
        v = up;
    return v;
}

// For a chain of items A and B above this variable, 0 gives A, 1 gives B and 2 gives null, because
// the last entry is the variable itself.
TreeItem* VarDef::ancestorAt(int n) const
{
    std::vector<TreeItem*> chain;   // the top item first, this variable last
    for (TreeItem* item = const_cast<VarDef*>(this); item; item = item->owner)
        if (!item->isHiddenInPath())
            chain.insert(chain.begin(), item);
    if (n < 0 || static_cast<size_t>(n) + 1 >= chain.size())
        return nullptr;
    return chain[static_cast<size_t>(n)];
}

// Runs from the variable outwards and leaves out the topmost item: variable v in G in B under root
// R gives "v . G . B". Exported links store this text to find their partner again, so its format
// is part of the archive form.
QString VarDef::pathName() const
{
    QString text = name;
    for (const TreeItem* item = owner; item && item->owner; item = item->owner)
        text += QStringLiteral(" . ") + item->name;
    return text;
}

// Runs the other way from pathName, outermost variable first, and stops at the first owner that is
// not a variable.
QString VarDef::qualifiedName() const
{
    QString text = name;
    for (const VarDef* v = dynamic_cast<const VarDef*>(owner); v; v = dynamic_cast<const VarDef*>(v->owner))
        text = v->name + QStringLiteral(" . ") + text;
    return text;
}

bool VarDef::hasLinks() const
{
    return std::any_of(links.begin(), links.end(), [](const VarLink& l) { return l.isSet(); });
}

bool VarDef::hasLinksDeep() const
{
    if (hasLinks())
        return true;
    return std::any_of(m_subVariables.begin(), m_subVariables.end(), [](const auto& v) { return v->hasLinksDeep(); });
}

int VarDef::findLinkTo(const VarDef& other) const
{
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].isLinkTo(other.id))
            return static_cast<int>(i);
    return -1;
}

// Each side stores the partner's id together with the offset passed for the partner. A bitCount of
// 0 takes the smaller size, so 16 bits linked with 8 give 8. Existing links to the same partner
// are not looked for, and the document is not marked as changed here.
void VarDef::linkWith(VarDef& other, int offsetHere, int offsetThere, int bitCount)
{
    if (bitCount == 0)
        bitCount = std::min(bitSize, other.bitSize);
    VarLink here;
    here.set(other.id, offsetThere, bitCount);
    links.push_back(here);
    VarLink there;
    there.set(id, offsetHere, bitCount);
    other.links.push_back(there);
}

// Drops this side only; clearLinks calls it on each partner after emptying its own list.
void VarDef::removeLinksTo(const VarDef& other)
{
    links.erase(std::remove_if(links.begin(), links.end(), [&](const VarLink& l) { return l.isLinkTo(other.id); }),
                links.end());
    if (owner)
        owner->updateItem(1);
}

bool VarDef::clearLinks()
{
    if (varFlags & kFixed)
        return false;
    // The list is copied and emptied before the partners are told, so their owners' updateItem
    // already finds this side without links.
    const std::vector<VarLink> old = links;
    links.clear();
    for (const VarLink& link : old)
        if (VarDef* other = link.linkedVariable(document); other && other != this)
            other->removeLinksTo(*this);
    if (document)
        document->setConfigChanged();
    return true;
}

// A fixed sub-variable keeps its links and those below it, but its siblings are still cleared, as
// its result is not looked at.
bool VarDef::clearLinksDeep()
{
    if (varFlags & kFixed)
        return false;
    clearLinks();
    for (const auto& sub : m_subVariables)
        sub->clearLinksDeep();
    return true;
}

// Mode 0 lists names, mode 2 full names, both split by commas; mode 3 puts full names on separate
// lines. Mode 1 gives the full name for a single link and plain names for several, counting links
// whose partner is not found even though the text skips them.
QString VarDef::linkText(int mode) const
{
    QString text;
    bool first = true;
    for (const VarLink& link : links) {
        const VarDef* other = link.linkedVariable(document);
        if (!other)
            continue;
        if (first) {
            if (mode == 0)
                text = other->name;
            else if (mode == 1)
                text = links.size() == 1 ? other->fullName() : other->name;
            else if (mode == 2 || mode == 3)
                text = other->fullName();
            first = false;
            continue;
        }
        if (mode == 0 || mode == 1)
            text += QStringLiteral(", ") + other->name;
        else if (mode == 2)
            text += QStringLiteral(", ") + other->fullName();
        else if (mode == 3)
            text += QStringLiteral("\n") + other->fullName();
    }
    return text;
}

bool VarDef::updateValueText()
{
    const QString text = valueMarked ? QStringLiteral("><") : QString();
    if (text == valueText)
        return false;
    valueText = text;
    return true;
}

void VarDef::clearValueText()
{
    valueText.clear();
    for (const auto& sub : m_subVariables)
        sub->clearValueText();
}

VarDef* VarLink::linkedVariable(const IoConfigDoc* doc) const
{
    return doc ? doc->findVariableById(id) : nullptr;
}

// The fields are read in the order written, and later additions are guarded by the schema, so a
// new field belongs at the end behind its own test. The partner text is written even when empty,
// to keep the layout the same with and without an export.
void VarLink::serialize(Archive& ar, const IoConfigDoc* doc)
{
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeI32(id);
        ar.writeI32(bitOffset);
        ar.writeI32(bitCount);
        // An export names the partner, so that an import can find it again by its full name.
        const VarDef* partner = doc && doc->exportFlag() ? linkedVariable(doc) : nullptr;
        ar.writeText(partner ? partner->fullName() : QString());
        ar.writeI32(partnerOffset);
        return;
    }
    const int schema = ar.readSchema("a variable link");
    id = ar.readI32();
    bitOffset = ar.readI32();
    bitCount = ar.readI32();
    name = schema > 1 ? ar.readText() : QString();
    partnerOffset = schema > 2 ? ar.readI32() : 0;
}

// Compares sizes and counts only; types and names may differ.
bool VarDef::sameShape(const VarDef& other) const
{
    if (bitSize != other.bitSize || m_subVariables.size() != other.m_subVariables.size())
        return false;
    for (size_t i = 0; i < m_subVariables.size(); ++i)
        if (!m_subVariables[i]->sameShape(*other.m_subVariables[i]))
            return false;
    return true;
}

// Needs shapes already found equal, since the other's sub-variables are indexed without a check.
// Swapping ids redirects the partners without touching them: if this has id 12 and other 7, links
// to 7 reach this variable afterwards. Links this variable held before are replaced, not merged.
void VarDef::takePlaceOf(VarDef& other)
{
    std::swap(id, other.id);
    links = std::move(other.links);
    other.links.clear();
    varFlags |= other.varFlags & (kCarried1 | kCarried2);
    if (IdMap* map = idMap()) {
        map->registerId(id, this);
        // The other keeps the map's entry of the id it now holds, so that it gives it back when it goes.
        map->registerId(other.id, &other);
    }
    for (size_t i = 0; i < m_subVariables.size(); ++i)
        m_subVariables[i]->takePlaceOf(*other.m_subVariables[i]);
}

bool VarDef::takeOver(VarDef& other)
{
    // The whole shape is checked first: a take-over that failed half-way would leave both variables
    // with ids and links of the other.
    if (&other == this)
        return true;
    if (!sameShape(other))
        return false;
    takePlaceOf(other);
    return true;
}

} // namespace tvk::mapping
