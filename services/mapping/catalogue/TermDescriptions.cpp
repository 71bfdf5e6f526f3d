/*
 * Owns the descriptions in list order and keeps a second index from type word to description. The
 * map holds plain pointers into the list, so changes to the list or to a type word have to be
 * matched in the map, here or by the caller.
 */
#include "services/mapping/catalogue/TermDescriptions.h"

#include <algorithm>

namespace tvk::mapping {

TermDesc* TermDescriptions::findByTypeWord(uint32_t typeWord) const
{
    auto it = m_byTypeWord.find(typeWord);
    return it == m_byTypeWord.end() ? nullptr : it->second;
}

TermDesc* TermDescriptions::add(std::unique_ptr<TermDesc> desc)
{
    desc->owner = this;
    TermDesc* raw = desc.get();
    m_terminals.push_back(std::move(desc));
    m_byTypeWord[raw->typeWord] = raw;
    return raw;
}

bool TermDescriptions::remove(const TermDesc* desc)
{
    auto it = std::find_if(m_terminals.begin(), m_terminals.end(), [desc](const auto& d) { return d.get() == desc; });
    if (it == m_terminals.end())
        return false;
    // Copied first, because erasing the list entry destroys desc.
    const uint32_t word = desc->typeWord;
    m_terminals.erase(it);
    m_byTypeWord.erase(word);
    // Runs to the end without a break, so the last remaining description with this word gets the
    // entry.
    for (const auto& d : m_terminals)
        if (d->typeWord == word)
            m_byTypeWord[word] = d.get();
    return true;
}

TermDesc* TermDescriptions::insert(size_t index, std::unique_ptr<TermDesc> desc)
{
    desc->owner = this;
    TermDesc* raw = desc.get();
    m_terminals.insert(m_terminals.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_terminals.size())), std::move(desc));
    m_byTypeWord[raw->typeWord] = raw;
    return raw;
}

std::unique_ptr<TermDesc> TermDescriptions::take(const TermDesc* desc)
{
    auto it = std::find_if(m_terminals.begin(), m_terminals.end(), [desc](const auto& d) { return d.get() == desc; });
    if (it == m_terminals.end())
        return nullptr;
    std::unique_ptr<TermDesc> taken = std::move(*it);
    m_terminals.erase(it);
    return taken;
}

void TermDescriptions::rekey(uint32_t oldTypeWord, TermDesc* desc)
{
    auto it = m_byTypeWord.find(oldTypeWord);
    // The old word may by now lead to another description, whose entry has to stay.
    if (it != m_byTypeWord.end() && it->second == desc)
        m_byTypeWord.erase(it);
    m_byTypeWord[desc->typeWord] = desc;
}

void TermDescriptions::clear()
{
    m_byTypeWord.clear();
    m_terminals.clear();
}

} // namespace tvk::mapping
