#include "services/mapping/catalogue/TermDescriptions.h"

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

void TermDescriptions::clear()
{
    m_byTypeWord.clear();
    m_terminals.clear();
}

} // namespace tvk::mapping
