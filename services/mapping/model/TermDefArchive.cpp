// The archive form of a terminal with the conversions of older versions, and the exchange of a
// terminal's type for a compatible one.
#include <algorithm>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

namespace {

// The sub-type sits above the low 24 bits of a type word, so 1751 with this flag is 16778967 and
// no longer compares equal to plain 1751. Tests against bare numbers therefore miss flagged words.
constexpr uint32_t kSubType1 = 1u << 24;

// The least a variable group's archive takes: the tree-item part, the version, three numbers and
// the variable count.
constexpr int kMinGroupBytes = 10 * 4 + 2 + 5 * 4;

bool oneOf(uint32_t word, std::initializer_list<uint32_t> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Removes the variables at the 1-based positions given (highest first) from a group.
void dropVariables(VarGrpDef& group, std::initializer_list<int> positions)
{
    // Each removal moves the later variables down by one, so ascending positions would hit the
    // wrong ones. {4, 3, 1} on four variables leaves the second. A position beyond the group's
    // size is skipped.
    for (int p : positions)
        if (p >= 1 && p <= static_cast<int>(group.variables().size()))
            group.removeVariable(group.variables()[static_cast<size_t>(p - 1)].get());
}

} // namespace

TermDef::TermDef()
{
    kind = 6;
    itemCode = 12;
}

// Storing and loading must keep the same order: tree-item part, version, type word, fieldbus,
// channel count, channels. Loading also replaces old type words, finds the description in the
// catalogue and adapts channel layouts that no longer fit it.
void TermDef::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        TreeItem::serialize(ar);
        ar.writeI32(260);
        ar.writeU32(typeWord);
        ar.writeI32(fieldbusIndex);
        ar.writeI32(static_cast<int32_t>(m_channels.size()));
        for (const auto& channel : m_channels)
            channel->serialize(ar);
        return;
    }
    // Loading replaces the channels, so a terminal that is read again does not collect them twice.
    m_channels.clear();
    TreeItem::serialize(ar);
    const int version = ar.readSchema("a terminal");
    typeWord = ar.readU32();
    // Archives up to version 10 hold no fieldbus. The item then keeps the value it had before
    // loading, and the conversions below work with that one.
    if (version > 10)
        fieldbusIndex = ar.readI32();
    // These numbers were replaced by a base number with sub-type 1: 5552 becomes 5551 | kSubType1.
    // This has to precede the catalogue search and convertOldLayouts, which both look at the new
    // word.
    if (version < 9) {
        static const std::pair<uint32_t, uint32_t> renamed[] = {
            {1752, 1751}, {5552, 5551}, {6555, 6551}, {6585, 6581}, {6505, 6501}};
        for (const auto& [from, to] : renamed)
            if (typeWord == from)
                typeWord = to | kSubType1;
    }
    // On fieldbuses 2 to 4 the numbers 3000 to 4999 also move to sub-type 1. A word renamed above
    // already exceeds 4999 and is not touched again.
    if (version < 10 && fieldbusIndex >= 2 && fieldbusIndex <= 4 && typeWord >= 3000 && typeWord <= 4999)
        typeWord |= kSubType1;
    // A failed search leaves description null and reading goes on, because the channels still
    // follow in the archive. The message announces a deletion, but nothing is deleted in this
    // method.
    description = nullptr;
    if (document) {
        description = document->catalogue().findByTypeWord(typeWord);
        if (description)
            image = description->image;
        else
            document->addMessage(QStringLiteral("Terminal discription for %1 not found! Terminal will be deleted").arg(name));
    }
    // Older versions hold further numbers here that are no longer used, and they must be read past
    // exactly or the channel count comes from the wrong place. Version 7 has 5 + 1 + 2 = 8 of
    // them, version 5 has 5 + 2 + 2 = 9, version 3 has 5 + 2 = 7 and version 1 has 5.
    if (version < 8) {
        int dropped = 5;
        if (version > 5)
            ++dropped;
        if (version > 3)
            dropped += 2;
        if (version > 1 && version < 6)
            dropped += 2;
        for (int i = 0; i < dropped; ++i)
            ar.readI32();
    }
    const int count = ar.readRecordCount(kMinGroupBytes, "channels");
    for (int i = 0; i < count; ++i) {
        auto group = std::make_unique<VarGrpDef>(this, VarGrpDef::kChannel, QString(), QString(), false);
        group->serialize(ar);
        m_channels.push_back(std::move(group));
    }

    CouplerDef* c = coupler();
    // Only the first channel is compared with the catalogue, by its number of variables. Without a
    // description or a coupler there is nothing to compare with, and the channels stay as read.
    if (!m_channels.empty() && description && c) {
        const ChannelDesc& bus = description->busChannel(*c);
        VarGrpDef& first = *m_channels.front();
        const size_t stored = first.variables().size();
        const size_t described = bus.variables.size();
        if (stored != described) {
            const uint32_t number = typeNumber();
            struct Extra {
                uint32_t number;
                size_t stored;
                int drop;   // 1-based position of the surplus variable
            };
            static const Extra extras[] = {{9654, 10, 5}, {9656, 14, 7}, {9658, 18, 9}, {9680, 22, 11}};
            bool converted = false;
            // A 5851 stored with five variables lacks PeriodH, which the catalogue describes as a
            // sixth. The variables already there keep their links.
            if (typeWord == 5851 && stored == 5 && described == 6) {
                first.insertAt(3, std::make_unique<VarDef>(&first, QStringLiteral("PeriodH"), QString(), 0, 3, 0, 0, 0, 0, 0));
                converted = true;
            }
            // These types were stored with one variable more than described. A 9654 with ten
            // stored and nine described loses its fifth. Both counts were taken before any change,
            // so converted keeps a second rule from applying.
            for (const Extra& e : extras)
                if (!converted && number == e.number && stored == e.stored && described == e.stored - 1) {
                    dropVariables(first, {e.drop});
                    converted = true;
                }
            // A difference that no rule explains makes the description unusable. It is dropped as
            // if the type had not been found, while the channels remain.
            if (!converted) {
                if (document)
                    document->addMessage(
                        QStringLiteral("Terminal discription for %1 is invalid! Terminal will be deleted").arg(name));
                description = nullptr;
            }
        }
    }
    if (version < 8)
        convertOldLayouts(version);
}

// Rearranges the channels of archives before version 8. At most one of the type-specific branches
// runs, then a second step for fieldbus 2. Variables are moved as objects rather than made anew,
// so the same VarDef changes its group.
void TermDef::convertOldLayouts(int version)
{
    (void)version;
    auto dropSecondChannel = [this] { m_channels.erase(m_channels.begin() + 1); };
    if (typeWord == 5571 && m_channels.size() >= 2 && m_channels[1]->variables().size() == 4) {
        VarGrpDef& one = *m_channels[0];
        VarGrpDef& two = *m_channels[1];
        // Taking the front variable four times empties the second channel in its stored order. The
        // pointers own the variables until they are inserted into the first channel.
        std::unique_ptr<VarDef> moved[4];
        for (auto& v : moved)
            two.removeVariable(two.variables().front().get(), &v);
        one.insertAt(2, std::move(moved[0]));
        one.insertAt(3, std::move(moved[1]));
        // The size is read again for each insertion, since the one before has lengthened the
        // group.
        one.insertAt(static_cast<int>(one.variables().size()), std::move(moved[2]));
        one.insertAt(static_cast<int>(one.variables().size()), std::move(moved[3]));
        dropSecondChannel();
    } else if (typeWord == 5851 && !m_channels.empty() && m_channels[0]->variables().size() >= 5) {
        VarGrpDef& one = *m_channels[0];
        std::unique_ptr<VarDef> v;
        one.removeVariable(one.variables()[4].get(), &v);
        one.insertAt(2, std::move(v));
    } else if (oneOf(typeWord, {9880, 9810, 9080, 9010}) && m_channels.size() >= 2
               && !m_channels[1]->variables().empty()) {
        VarGrpDef& one = *m_channels[0];
        VarGrpDef& two = *m_channels[1];
        std::unique_ptr<VarDef> v;
        two.removeVariable(two.variables().front().get(), &v);
        one.insertAt(static_cast<int>(one.variables().size()), std::move(v));
        // The second channel goes only when its last variable has moved; otherwise it stays with
        // the rest.
        if (two.variables().empty())
            dropSecondChannel();
    } else if (typeWord == (5551 | kSubType1) && !m_channels.empty() && m_channels[0]->variables().size() >= 4) {
        VarGrpDef& one = *m_channels[0];
        // Both variables change type and size, so their links are cleared first. This must come
        // before PDCH is inserted, which would shift the indexes 1 and 3.
        for (int i : {1, 3}) {
            VarDef& v = *one.variables()[static_cast<size_t>(i)];
            v.clearLinks();
            v.varType = 5;
            v.bitSize = 16;
        }
        one.insertAt(2, std::make_unique<VarDef>(&one, QStringLiteral("PDCH"), QString(), 0, 5, 16, 0, 0, 0, 0));
        if (document)
            document->addMessage(QStringLiteral("Verknüpfungen der Klemme %1, Typ QT5551A werden teilweise gelöscht!").arg(name));
    }
    if (fieldbusIndex != 2)
        return;
    if (oneOf(typeWord, {1751, 3552, 3554, 3582, 3584, 3502, 3504, 3522, 3572, 3574, 3512, 3514, 3052, 3952, 3982})) {
        // From four variables the second remains here; the branch below keeps the fourth.
        for (const auto& channel : m_channels)
            dropVariables(*channel, {4, 3, 1});
    } else if (oneOf(typeWord, {2752, 4552, 4554, 4582, 4584, 4502, 4504, 4592, 4594})) {
        for (const auto& channel : m_channels)
            dropVariables(*channel, {3, 2, 1});
    }
}

// Tells whether a dragged terminal may stand beside this one. On the same fieldbus, or without
// channels, it may. Otherwise its description must exist and either mark a bit terminal or
// describe, for this fieldbus, as many variables as its first channel has now.
bool TermDef::acceptsSibling(const TreeItem& item) const
{
    const auto* dragged = dynamic_cast<const TermDef*>(&item);
    if (!dragged)
        return false;
    if (dragged->fieldbusIndex == fieldbusIndex || dragged->m_channels.empty())
        return true;
    const TermDesc* desc = document ? document->catalogue().findByTypeWord(dragged->typeWord) : nullptr;
    if (!desc)
        return false;   // no description: its channel layout on this fieldbus is unknown
    if (desc->bitTerm)
        return true;
    return desc->busChannel(fieldbusIndex).variables.size() == dragged->m_channels.front()->variables().size();
}

// Lists the types this terminal can be exchanged for: supported on its fieldbus, with the same
// table-9 word and group, and not its own type. The range check guards the index into
// busSupported. The pointers returned stay the catalogue's property.
std::vector<TermDesc*> TermDef::typeCandidates() const
{
    std::vector<TermDesc*> result;
    if (!description || !document || fieldbusIndex < 0 || fieldbusIndex >= kFieldbusCount)
        return result;
    for (const auto& d : document->catalogue().terminals())
        if (d->busSupported[static_cast<size_t>(fieldbusIndex)] && d->table9Word(false) == description->table9Word(false)
            && d->group == description->group && d->typeWord != typeWord)
            result.push_back(d.get());
    return result;
}

// Rebuilds the pop-up and m_menuCandidates together, so a command minus kCmdTypeCandidate is the
// index of its type word: command 30002 means the third entry. onCommand relies on this list from
// the latest call.
void TermDef::updateMenu(TreeMenu& menu)
{
    TreeItem::updateMenu(menu);
    m_menuCandidates.clear();
    menu.typeEntries.clear();
    // The low ten bits of a Windows language identifier are the primary language, and 7 is German.
    // 0x0407 and 0x0C07 both pass.
    const bool german = document && (document->applicationLanguage() & 0x3FF) == 0x07;
    for (const TermDesc* candidate : typeCandidates()) {
        const int lang = german && candidate->names.size() > 1 ? 1 : 0;
        menu.typeEntries.emplace_back(kCmdTypeCandidate + static_cast<int>(m_menuCandidates.size()),
                                      candidate->names.value(lang));
        m_menuCandidates.push_back(candidate->typeWord);
    }
    menu.enable(kCmdExchangeType, !m_menuCandidates.empty());
}

void TermDef::onCommand(int command, int value, const TreeUi& ui)
{
    const int position = command - kCmdTypeCandidate;
    if (position >= 0 && position < static_cast<int>(m_menuCandidates.size())) {
        // The list holds type words, not pointers, so the description is looked up anew. If it is
        // gone, exchangeType gets null and changes nothing.
        if (document)
            exchangeType(document->catalogue().findByTypeWord(m_menuCandidates[static_cast<size_t>(position)]));
        return;
    }
    if (command == kCmdExchangeType)
        return;
    TreeItem::onCommand(command, value, ui);
}

// Puts the candidate's type in place of the present one and keeps the channels as they are. It
// does not check compatibility itself; typeCandidates did that when the menu was built.
void TermDef::exchangeType(TermDesc* candidate)
{
    if (!candidate || !description)
        return;
    const int at = name.indexOf(description->abbreviation);
    // An abbreviation is found at position 0 when it is empty, which would put the new one in
    // front of the name. Only the first occurrence is replaced: with A1 exchanged for B1, "Term 2
    // (A1)" becomes "Term 2 (B1)". The old description is needed here, so it is replaced
    // afterwards.
    if (!description->abbreviation.isEmpty() && at >= 0) {
        QString renamed = name;
        renamed.replace(at, description->abbreviation.size(), candidate->abbreviation);
        setName(renamed);
    }
    typeWord = candidate->typeWord;
    description = candidate;
    updateItem(1);
    if (document)
        document->setModifiedFlag(true);
}

} // namespace tvk::mapping
