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
    const uint32_t word = desc->typeWord;
    m_terminals.erase(it);
    m_byTypeWord.erase(word);
    for (const auto& d : m_terminals)
        if (d->typeWord == word)
            m_byTypeWord[word] = d.get();
    return true;
}

void TermDescriptions::clear()
{
    m_byTypeWord.clear();
    m_terminals.clear();
}

} // namespace tvk::mapping
