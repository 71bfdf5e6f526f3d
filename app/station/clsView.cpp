/*
 * Keeps the records in a vector in the order they were added, beside a hash from key to place.
 * Lookups by key go through the hash, and each change updates both, so a stored place stays the
 * record's index in the vector.
 */
#include "app/station/clsView.h"

namespace tvk::app {

bool ViewCollection::add(const ViewPtr& view, const QString& key)
{
    if (!view || key.isEmpty() || m_index.contains(key))
        return false;
    m_index.insert(key, static_cast<int>(m_items.size()));
    m_items.push_back(view);
    return true;
}

ViewPtr ViewCollection::item(const QString& key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : m_items[static_cast<size_t>(*it)];
}

bool ViewCollection::remove(const QString& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return false;
    const int place = *it;
    m_items.erase(m_items.begin() + place);
    m_index.remove(key);
    // Records behind the erased one moved down a place: removing place 1 turns a stored 2 into 1.
    for (auto& index : m_index) {
        if (index > place)
            --index;
    }
    return true;
}

void ViewCollection::clear()
{
    m_items.clear();
    m_index.clear();
}

ViewPtr ViewCollection::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

ViewCollection& gcolViews()
{
    static ViewCollection views;
    return views;
}

} // namespace tvk::app
