#pragma once
// Document-wide identifiers of one kind of item. Numbering starts at 1; the map hands out the
// smallest identifier that is free after the last release.
#include <unordered_map>

namespace tvk::mapping {

class TreeItem;

class IdMap {
public:
    int getNewId()
    {
        while (m_items.count(m_next))
            ++m_next;
        return m_next;
    }
    void registerId(int id, TreeItem* item)
    {
        if (id == m_next) {
            ++m_next;
            while (m_items.count(m_next))
                ++m_next;
        }
        m_items[id] = item;
    }
    void releaseId(int id)
    {
        auto it = m_items.find(id);
        if (it == m_items.end())
            return;
        m_items.erase(it);
        if (id < m_next)
            m_next = id;
    }
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (const auto& [id, item] : m_items)
            visit(id, item);
    }
    TreeItem* lookup(int id) const
    {
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : it->second;
    }
    int nextFree() const { return m_next; }
    // Moves the next free identifier on by n (a clash repaired while reading).
    void advanceNextFree(int n) { m_next += n; }
    size_t size() const { return m_items.size(); }
    void clear()
    {
        m_items.clear();
        m_next = 1;
    }

private:
    std::unordered_map<int, TreeItem*> m_items;
    int m_next = 1;
};

} // namespace tvk::mapping
