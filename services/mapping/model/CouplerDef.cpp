/*
 * Keeps a coupler's terminals in bus order and answers for them as a whole: it places, checks and
 * saves them and changes the list. The automation calls (createChild, deleteChild) and the tree
 * calls (insertChild, dropItem) work on the same owning list. Its entries can be null, so a loop
 * tests the pointer before it uses a terminal. After createChild, deleteChild or removeTerminal
 * has changed the list, updateItem works out the expected type words and the cycle time again, and
 * the document, if there is one, is marked changed.
 */
#include "services/mapping/model/CouplerDef.h"

#include <algorithm>

#include "interfaces/HResult.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TerminalCandidates.h"

namespace tvk::mapping {

CouplerDef::CouplerDef(DevBoxDef* device, int type, const QString& name_, const QString& comment_)
    : BoxDef(device, type, name_, comment_)
{
    image = 5;
    itemCode = 8;
}

CouplerDef::~CouplerDef()
{
    // The terminals go while the coupler they were given as owner is still whole; its fields and
    // the BoxDef part follow.
    m_terminals.clear();
}

// Null is allowed and counts as not placed, so list entries can be passed in untested.
bool CouplerDef::isPlaced(const TermDef* terminal)
{
    return terminal && !terminal->disabled && terminal->description && !terminal->description->isControllerGroup();
}

int CouplerDef::terminalBits(const TermDef& terminal, int direction) const
{
    return terminal.description ? terminal.description->processBits(direction, *this) : 0;
}

void CouplerDef::updateAddresses()
{
    for (const auto& t : m_terminals)
        if (isPlaced(t.get()))
            t->assignOffsets();
}

// Appends to messages and keeps what is there, so one list can collect several checks. Disabled
// terminals are left out of both counts but still take part in the name comparison.
bool CouplerDef::checkConfig(QStringList& messages) const
{
    bool ok = true;
    int enabled = 0;
    int withChannels = 0;
    for (const auto& t : m_terminals) {
        if (!t || t->disabled)
            continue;
        ++enabled;
        if (!t->channels().empty())
            ++withChannels;
    }
    if (enabled == 0 && !(featureFlags & kEmptyListAllowed)) {
        messages << QStringLiteral("The coupler %1 has no terminals.").arg(name);
        ok = false;
    }
    for (size_t i = 0; i < m_terminals.size(); ++i) {
        if (!m_terminals[i])
            continue;
        // Looks only at earlier entries, and setting j to i ends the inner loop, so a terminal
        // gives at most one message: three terminals of the same name give two.
        for (size_t j = 0; j < i; ++j)
            if (m_terminals[j] && m_terminals[j]->name == m_terminals[i]->name) {
                messages << QStringLiteral("The name %1 is used by two terminals.").arg(m_terminals[i]->name);
                ok = false;
                j = i;
            }
    }
    // Tested only when nothing else was wrong. Enabled terminals without channels do not count,
    // and exactly 256 with channels still pass.
    if (ok && withChannels > 256) {
        messages << QStringLiteral("The coupler %1 has more than 256 terminals.").arg(name);
        ok = false;
    }
    return ok;
}

// The base save runs first because the element looked up below is part of what it writes. A result
// other than S_OK ends the save, even if it is a success code.
int32_t CouplerDef::saveXml(xml::Node node, int extra)
{
    const int32_t hr = BoxDef::saveXml(node, extra);
    if (hr != S_OK)
        return hr;
    xml::Node box = node.selectSingleNode(QStringLiteral("TreeItem/BoxDef"));
    if (box.isNull())
        return E_POINTER;
    addElement(box, QStringLiteral("CouplerDef"));
    return S_OK;
}

// The qualified call reaches this class's saveXml and not an override; a family's saveXml that
// uses this method would otherwise call itself without end.
xml::Node CouplerDef::saveCouplerXml(xml::Node node, int extra, int32_t& hr)
{
    hr = CouplerDef::saveXml(node, extra);
    if (hr != S_OK)
        return xml::Node();
    xml::Node box = node.selectSingleNode(QStringLiteral("TreeItem/BoxDef"));
    if (box.isNull())
        hr = E_POINTER;
    return box;
}

// Answers 0 for a box type that is not listed. updateItem stores the result in a 16-bit word, so a
// new number must fit there.
int CouplerDef::ownTypeNumber() const
{
    switch (boxType) {
    case 1: case 21: case 35: return 2550;
    case 10: return 2580;
    case 11: return 2050;
    case 20: return 2500;
    case 40: case 41: case 42: return 200;
    case 1001: return 3550;
    case 1002: case 1007: case 1011: return 3850;
    case 1004: return 3580;
    case 1005: return 3880;
    case 1006: return 3750;
    case 1009: return 3700;
    case 1010: return 3800;
    case 1030: case 1031: case 1032: return 310;
    case 2001: case 2008: return 4550;
    case 2004: return 4580;
    case 2005: return 4750;
    case 2006: return 4780;
    case 2009: return 4500;
    case 2030: case 2031: case 2032: return 400;
    case 3011: return 7750;
    case 3012: return 7780;
    case 3013: return 7700;
    case 4001: case 4012: return 8850;
    case 4002: return 8880;
    case 4003: case 4011: return 8550;
    case 4004: return 8580;
    case 4030: case 4031: case 4032: return 800;
    case 4040: case 4041: case 4042: return 810;
    case 5001: case 5005: return 5850;
    case 5002: return 5880;
    case 5004: return 5800;
    case 5030: case 5031: case 5032: return 510;
    case 5201: case 5205: return 5050;
    case 5202: return 5080;
    case 5204: return 5000;
    case 5230: case 5231: case 5232: return 520;
    case 9001: case 9011: return 9550;
    case 9030: case 9031: case 9032: return 900;
    case 9500: case 9591: return 9750;
    case 9510: return 9780;
    case 9520: return 9700;
    default: return 0;
    }
}

// Starts from cleared values and reads the whole list, so it can follow any change and be repeated
// without effect. One loop serves both results: entry walks the expected words, while b and m
// gather bits and channels for the cycle time.
void CouplerDef::updateItem(int flag)
{
    (void)flag;
    expectedTypes.fill(0);
    expectedTypes[0] = static_cast<uint16_t>(ownTypeNumber());
    size_t entry = 1;
    int b = 2;
    bool complex = false;
    int m = 0;
    for (const auto& t : m_terminals) {
        if (!t || t->disabled)
            continue;
        const TermDesc* d = t->description;
        // A word of 0 does not advance entry, so the next terminal overwrites it and the words
        // have no gaps. Index 255 is the last one filled here; index 256 stays 0.
        if (d && entry <= 255) {
            const uint16_t word = d->table9Word(false);
            expectedTypes[entry] = word;
            if (word != 0)
                ++entry;
        }
        if (d && d->bitTerm) {
            b += d->channelCount;
        } else {
            // Rounds up to a whole byte, then adds 24: a b of 2 becomes 8 + 24 = 32. A terminal
            // without a description also comes here, with 0 channels.
            b = (b + 7) / 8 * 8 + 24;
            complex = true;
            m = std::max(m, d ? d->channelCount : 0);
        }
    }
    const int c = complex ? 1 : 0;
    m = complex ? std::max(2, m) : 1;
    // The long long factor keeps the products from overflowing int before the division. No
    // terminals: b = 2, m = 1, so (1 * 20000 + 85000 + 45000) * 1 / 1000 = 150. One non-bit
    // terminal with 4 channels: b = 32, m = 4, so (12 * 20000 + 70000 + 45000) * 4 / 1000 = 1420.
    const long long estimate =
        ((((b + 15) / 16) + 10LL * c) * 20000 + (c == 1 ? 70000 : 85000) + 45000) * m / 1000;
    cycleTime = static_cast<int>(estimate);
}

// A negative index counts as 0. With 3 entries, index 5 adds two empty ones and puts the terminal
// at 5, while index 1 moves the later entries back. The list owns the terminal; the returned
// pointer only refers to it.
TermDef* CouplerDef::insertTerminal(int index, std::unique_ptr<TermDef> terminal)
{
    TermDef* raw = terminal.get();
    const size_t at = static_cast<size_t>(std::max(index, 0));
    if (at >= m_terminals.size()) {
        m_terminals.resize(at);
        m_terminals.push_back(std::move(terminal));
    } else {
        m_terminals.insert(m_terminals.begin() + static_cast<std::ptrdiff_t>(at), std::move(terminal));
    }
    return raw;
}

// The feature bit is set before the terminal is constructed because the constructor receives this
// coupler and can read it. Its earlier state is put back afterwards, so a call made while the bit
// was already set does not clear it.
void CouplerDef::addBuiltInTerminal(uint32_t typeWord, int flag)
{
    const int saved = featureFlags & kBuildingBuiltIn;
    featureFlags |= kBuildingBuiltIn;
    if (typeWord != 0) {
        auto t = std::make_unique<TermDef>(this, typeWord, QString(), QString(), flag);
        if (t->description)
            m_terminals.push_back(std::move(t));
    }
    featureFlags = (featureFlags & ~kBuildingBuiltIn) | saved;
}

void CouplerDef::serializeReference(Archive& ar)
{
    for (const auto& t : m_terminals)
        if (t)
            t->serializeReference(ar);
}

int CouplerDef::childCount() const
{
    return static_cast<int>(std::count_if(m_terminals.begin(), m_terminals.end(), [](const auto& t) { return t != nullptr; }));
}

// Counts filled positions only, in step with childCount: in a list of terminal, empty, terminal,
// index 2 answers the last entry. Index 0, a negative index or one past the count gives
// E_INVALIDARG and a null result.
int32_t CouplerDef::childAt(int oneBasedIndex, TermDef** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    int n = 0;
    for (const auto& t : m_terminals)
        if (t && ++n == oneBasedIndex) {
            *result = t.get();
            return S_OK;
        }
    return E_INVALIDARG;
}

// The sibling and the type are checked before the list is touched, so a failure leaves the coupler
// as it was. The result pointer may be null.
int32_t CouplerDef::createChild(const QString& name_, uint32_t typeWord, const QString& beforeName, TermDef** result)
{
    if (result)
        *result = nullptr;
    // Without beforeName the terminal goes behind all others, even behind an end terminal, unlike
    // in insertChild.
    size_t at = m_terminals.size();
    if (!beforeName.isEmpty()) {
        auto it = std::find_if(m_terminals.begin(), m_terminals.end(),
                               [&](const auto& t) { return t && t->name == beforeName; });
        if (it == m_terminals.end())
            return reportError(kErrNoSuchChild, QStringLiteral("IGxSmTreeItem::CreateChild('%1')").arg(beforeName));
        at = static_cast<size_t>(it - m_terminals.begin());
    }
    auto t = std::make_unique<TermDef>(this, typeWord, name_, QString(), 0);
    if (!t->description)
        return reportError(kErrCannotCreate, QStringLiteral("IGxSmTreeItem::CreateChild('%1')").arg(name_));
    TermDef* raw = insertTerminal(static_cast<int>(at), std::move(t));
    updateItem(1);
    if (document)
        document->setConfigChanged();
    if (result)
        *result = raw;
    return S_OK;
}

int32_t CouplerDef::deleteChild(const QString& name_)
{
    auto it = std::find_if(m_terminals.begin(), m_terminals.end(),
                           [&](const auto& t) { return t && t->name == name_; });
    if (it == m_terminals.end())
        return reportError(kErrNoSuchChild, QStringLiteral("IGxSmTreeItem::DeleteChild('%1')").arg(name_));
    // Must come before the erase, which destroys the terminal. A refused terminal stays in the
    // list and nothing is updated.
    if ((*it)->hasPendingReferences())
        return reportError(kErrPendingReferences, pendingReferencesText(name_));
    m_terminals.erase(it);
    for (const auto& t : m_terminals)
        if (t)
            t->updateItem(0);
    updateItem(1);
    if (document)
        document->setConfigChanged();
    return S_OK;
}

namespace {

constexpr uint32_t kEndTerminal = 9580;

// Compares direction and size pair by pair, so the order of the variables matters; their names may
// differ.
bool sameLayout(const ChannelDesc& a, const ChannelDesc& b)
{
    if (a.variables.size() != b.variables.size())
        return false;
    for (size_t i = 0; i < a.variables.size(); ++i)
        if (a.variables[i].inOut != b.variables[i].inOut || a.variables[i].size != b.variables[i].size)
            return false;
    return true;
}

} // namespace

bool CouplerDef::acceptsChild(const TreeItem& item) const
{
    const auto* terminal = dynamic_cast<const TermDef*>(&item);
    if (!terminal || !terminal->description)
        return false;
    const TermDesc& d = *terminal->description;
    const int bus = fieldbusIndex();
    // A terminal already on this fieldbus skips the comparison. One from another bus must have the
    // same variables here as there.
    if (terminal->fieldbusIndex != bus && !sameLayout(d.busChannel(terminal->fieldbusIndex), d.busChannel(bus)))
        return false;
    // A controller (it has PLC variables) takes controller terminals as well.
    const bool controller = const_cast<CouplerDef*>(this)->plcVars() != nullptr;
    int mask = standardFamilyMask(featureFlags);
    if (controller)
        mask |= controllerFamilyMask(featureFlags);
    return (groupFamily(d.group) & mask) != 0;
}

bool CouplerDef::insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after)
{
    (void)flag;
    auto* terminal = dynamic_cast<TermDef*>(item.get());
    if (!terminal)
        return false;
    // Released only once the cast has succeeded, so that on false the caller still owns the item.
    item.release();
    std::unique_ptr<TermDef> owned(terminal);
    size_t at = m_terminals.size();
    // The new terminal takes the index of the one it was dropped on: dropped on index 2, it
    // becomes 2 and the old one 3. A null after matches nothing, so the place at the end is used.
    auto sibling = std::find_if(m_terminals.begin(), m_terminals.end(),
                                [&](const auto& t) { return after && t.get() == after; });
    if (sibling != m_terminals.end())
        at = static_cast<size_t>(sibling - m_terminals.begin());
    else if (!m_terminals.empty() && m_terminals.back() && m_terminals.back()->typeNumber() == kEndTerminal)
        at = m_terminals.size() - 1;
    // The terminal may come from another coupler, so its owner, document and bus index are set
    // before updateItem runs on it. The raw pointer stays valid after the move because the list
    // holds the same object.
    owned->owner = this;
    owned->document = document;
    owned->fieldbusIndex = fieldbusIndex();
    m_terminals.insert(m_terminals.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
    terminal->updateItem(1);
    return true;
}

bool CouplerDef::dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui)
{
    auto* terminal = dynamic_cast<TermDef*>(&child);
    if (!terminal || child.kind != 6)
        return BoxDef::dropItem(child, value, silent, ui);
    // An end terminal is held back only in the last position. This comes before the test of
    // silent, which skips the question but not the refusal.
    if (!m_terminals.empty() && m_terminals.back().get() == terminal && terminal->typeNumber() == kEndTerminal) {
        ui.tell(QStringLiteral("The end terminal %1 cannot be removed.").arg(terminal->name));
        return false;
    }
    if (!silent && !ui.agrees(QStringLiteral("Delete the terminal %1?").arg(terminal->name)))
        return false;
    return removeTerminal(terminal);
}

// Finds the terminal by address, since names can repeat. The erase destroys it, so after true the
// caller's pointer must not be used.
bool CouplerDef::removeTerminal(TermDef* terminal)
{
    auto it = std::find_if(m_terminals.begin(), m_terminals.end(), [&](const auto& t) { return t && t.get() == terminal; });
    if (it == m_terminals.end())
        return false;
    m_terminals.erase(it);
    updateItem(1);
    if (document)
        document->setConfigChanged();
    return true;
}

} // namespace tvk::mapping
