// The archive form of a process variable, with the identifier rules of reading and the upgrades
// of older axis interface layouts.
#include <algorithm>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarDef.h"

namespace tvk::mapping {

namespace {

// The least a variable's archive takes: the tree-item part with two empty texts and no icon
// (10 numbers, 2 prefix bytes), the version and five numbers, and two counts (or one link).
constexpr int kMinTreeItemBytes = 10 * 4 + 2;
// 42 + 24 + 8 = 74 bytes. The assertion ties this to the constant in the header, which the
// variable group uses for its own record count.
constexpr int kMinVariableBytes = kMinTreeItemBytes + 6 * 4 + 2 * 4;
static_assert(kMinVariableBytes == VarDef::kMinArchiveBytes);
// The oldest link form has a version, an id, an offset and a bit count, and no partner text.
constexpr int kMinLinkBytes = 4 * 4;

// The largest generated array: a process image is at most 64 KiB.
constexpr int kMaxGeneratedElements = 0x10000;

} // namespace

// Stores the base part, the variable's own numbers, the sub-variables recursively and then the
// links. Reading follows the same order and settles the id straight after the base part, before
// any sub-variable claims one.
void VarDef::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        TreeItem::serialize(ar);
        ar.writeI32(260);
        ar.writeI32(varType);
        ar.writeI32(bitSize);
        ar.writeI32(byteOffset);
        ar.writeI32(bitInByte);
        ar.writeI32(direction);
        ar.writeI32(varFlags);
        ar.writeI32(relatedId);
        ar.writeI32(ordinal);
        ar.writeI32(static_cast<int32_t>(m_subVariables.size()));
        for (const auto& sub : m_subVariables)
            sub->serialize(ar);
        // For an export, each link also gets the offset held by the partner's link back to this
        // variable, which an import could not look up from this side alone. The first link back is
        // used when there are several.
        if (document && document->exportFlag()) {
            for (VarLink& link : links)
                if (VarDef* other = link.linkedVariable(document))
                    for (const VarLink& back : other->links)
                        if (back.isLinkTo(id)) {
                            link.partnerOffset = back.bitOffset;
                            break;
                        }
        }
        ar.writeI32(static_cast<int32_t>(links.size()));
        for (VarLink& link : links)
            link.serialize(ar, document);
        return;
    }

    // The base part overwrites id, so an id already held has to go back to the map first;
    // otherwise its entry would stay behind.
    if (document && id != 0)
        releaseOwnId();
    TreeItem::serialize(ar);
    if (document) {
        IdMap& map = document->variableIds();
        // An import does not keep the stored id, because the target document may already use it
        // for another variable.
        if (document->importFlag())
            id = map.getNewId();
        // A free id is simply registered. If the stored id is 40 and its holder has no links, at
        // any level, this variable takes 40 and the holder moves to a new id. A holder with links
        // keeps 40, since its partners refer to it by that number, and this variable gets a new id
        // and a message.
        TreeItem* holder = map.lookup(id);
        if (!holder || holder == this) {
            map.registerId(id, this);
        } else if (auto* other = dynamic_cast<VarDef*>(holder); other && !other->hasLinksDeep()) {
            // The holder without links makes way; the next free id moves on by 10 first.
            claimId(map, id, 10);
        } else {
            document->addMessage(QStringLiteral("Internal Error (loading variable %1): variable id in use by %2")
                                     .arg(name, holder->name));
            id = map.getNewId();
            map.registerId(id, this);
        }
    }
    const int schema = ar.readSchema("a variable");
    varType = ar.readI32();
    bitSize = ar.readI32();
    byteOffset = ar.readI32();
    bitInByte = ar.readI32();
    direction = ar.readI32();
    // Fields an older schema lacks keep the value the variable already had.
    if (schema > 3)
        varFlags = ar.readI32();
    if (schema > 4)
        relatedId = ar.readI32();
    if (schema > 5)
        ordinal = ar.readI32();
    // Related ids move by the import option: 5 with option 100 becomes 105. 0 means no relation
    // and stays 0.
    if (document && document->importFlag() && relatedId != 0)
        relatedId += document->importOption();
    if (schema > 1) {
        m_subVariables.clear();
        const int count = ar.readRecordCount(kMinVariableBytes, "sub-variables");
        for (int i = 0; i < count; ++i) {
            // The empty name and type 0 keep the constructor from taking an id or expanding a
            // type; both come from the archive.
            auto sub = std::make_unique<VarDef>(this, QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
            sub->serialize(ar);
            // Set after reading, because serialize replaces varFlags with the stored value.
            sub->varFlags |= kSubVariable;
            m_subVariables.push_back(std::move(sub));
        }
        upgradeAxisInterface();
    }
    readLinks(ar, schema);
    if (document && document->types().find(varType))
        imageFromType();
    else if (document && document->importFlag())
        enterGeneratedType();
}

// Schemas before 3 hold exactly one link without a count. During an import the links are parked in
// pendingLinks, as the variables are given new ids and the stored ones no longer lead to the
// partners. The document lists this variable once, however often it is read.
void VarDef::readLinks(Archive& ar, int schema)
{
    std::vector<VarLink> read;
    if (schema < 3) {
        VarLink link;
        link.serialize(ar, document);
        read.push_back(link);
    } else {
        const int count = ar.readRecordCount(kMinLinkBytes, "variable links");
        for (int i = 0; i < count; ++i) {
            VarLink link;
            link.serialize(ar, document);
            read.push_back(link);
        }
    }
    if (document && document->importFlag()) {
        pendingLinks = std::move(read);
        links.clear();
        if (!pendingLinks.empty()) {
            auto& list = document->pendingLinks();
            if (std::find(list.begin(), list.end(), this) == list.end())
                list.push_back(this);
        }
    } else {
        links = std::move(read);
    }
}

// offset counts bytes from the start of this variable, and the index is clamped to the list. The
// non-empty name makes the constructor take an id at once, so byteOffset and direction must
// already have been read.
void VarDef::insertSub(int index, const QString& subName, int type, int bits, int offset, int flags)
{
    auto sub = std::make_unique<VarDef>(this, subName, QString(), direction, type, bits, byteOffset + offset, 0, flags, 0);
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_subVariables.size());
    m_subVariables.insert(m_subVariables.begin() + static_cast<std::ptrdiff_t>(at), std::move(sub));
}

// Brings older layouts of types 50 and 51 up to date, recognising them by their sub-variable
// count. The order of the steps matters: type 51 with 3 parts grows to 6 and then runs into the
// next step, which makes it 12.
void VarDef::upgradeAxisInterface()
{
    auto& subs = m_subVariables;
    if (varType == 51 && subs.size() == 3) {
        if (subs[2]->name == QLatin1String("nAxisMode"))
            subs[2]->name += QStringLiteral("Req");
        insertSub(3, QStringLiteral("nAxisModeDWord"), 7, 32, 12, 0);
        insertSub(4, QStringLiteral("fAxisModeLReal"), 11, 64, 16, 0);
        insertSub(5, QStringLiteral("fActPosCorrection"), 11, 64, 24, 0);
    }
    if (varType == 51 && subs.size() == 6) {
        insertSub(6, QStringLiteral("fExtSetPos"), 11, 64, 32, 0);
        insertSub(7, QStringLiteral("fExtSetVelo"), 11, 64, 40, 0);
        insertSub(8, QStringLiteral("fExtSetAcc"), 11, 64, 48, 0);
        insertSub(9, QStringLiteral("nExtSetDirection"), 7, 32, 56, 0);
        insertSub(10, QStringLiteral("nReserved"), 7, 32, 60, 0);
        insertSub(11, QStringLiteral("fExtCtrlOutput"), 11, 64, 64, 0);
    }
    // Four parts are put in at 7 to 10, which turns 14 into 18 and moves the former seventh and
    // later parts back by four.
    if (varType == 50 && subs.size() == 14) {
        subs[3]->name += QStringLiteral("Con");
        insertSub(7, QStringLiteral("nSafEntries"), 7, 32, 28, 0);
        insertSub(8, QStringLiteral("nAxisId"), 7, 32, 32, 0);
        insertSub(9, QStringLiteral("nOpModeDWord"), 7, 32, 36, 0);
        insertSub(10, QStringLiteral("nReserved2_HIDDEN"), 7, 32, 40, kHidden);
    }
    // A list just extended above also has 18 parts, but its part 9 is already called nOpModeDWord,
    // so the name test leaves it alone. Clearing the flags makes the renamed part visible.
    if (varType == 50 && subs.size() == 18 && subs[9]->name == QLatin1String("nReserved1_HIDDEN")) {
        subs[9]->name = QStringLiteral("nOpModeDWord");
        subs[9]->varFlags = 0;
    }
}

// Rebuilds an imported array or string type that the document does not know, from its code and the
// variable's size. For example, code 0x70002000 with 64 bits has kind 2, so the unit is 16 bits, n
// is 4 and the type becomes WORD_ARRAY_0_3. The caller has checked that document is set.
void VarDef::enterGeneratedType()
{
    const uint32_t code = static_cast<uint32_t>(varType);
    if ((code & 0x70000000u) != 0x70000000u)
        return;
    const int generatedKind = static_cast<int>((code >> 12) & 7);
    if (generatedKind < 1 || generatedKind > 4)
        return;
    const bool words = generatedKind == 2 || generatedKind == 4;
    const int unit = words ? 16 : 8;
    const int n = bitSize / unit;
    if (n < 1 || n > kMaxGeneratedElements) {
        document->addMessage(QStringLiteral("Variable %1: a generated type of %2 bits is not possible").arg(name).arg(bitSize));
        return;
    }
    static const char* const names[] = {"BYTE_ARRAY_0_%1", "WORD_ARRAY_0_%1", "BYTE_STRING_0_%1", "WORD_STRING_0_%1"};
    DataType t;
    t.code = varType;
    t.name = QString::fromLatin1(names[generatedKind - 1]).arg(n - 1);
    // Rounded down to whole units: 20 bits of a byte kind give 2 elements and 16 bits.
    t.bits = n * unit;
    t.elementType = words ? 5 : 3;
    t.dimensions = 1;
    t.upperBounds[0] = n - 1;
    // Strings get no flag 1, so createSubVariables does not split them into elements.
    t.flags = generatedKind >= 3 ? 0 : 1;
    document->types().assign(t);
    imageFromType();
}

} // namespace tvk::mapping
