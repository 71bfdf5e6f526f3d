#include "app/station/RefList.h"

#include "platform/xml/Xml.h"

namespace tvk::station {

namespace {

// Adds the entries of a loaded list; the first entry of a key stays. A child an entry lacks keeps
// the value that child had in the previous entry (empty before the first), so an entry without
// NameCompID1 repeats the previous key and is not added, yet its names carry on to the next entry.
void addEntries(const xml::Document& doc, std::map<QString, clsRefList>& entries)
{
    QString previous[3];
    static const QString childNames[3] = {QStringLiteral("NameCompID1"), QStringLiteral("NameCompID2"),
                                          QStringLiteral("NameCompID3")};
    for (const xml::Node& device : doc.selectNodes(QStringLiteral("Devices/Device"))) {
        for (int i = 0; i < 3; ++i) {
            const xml::Node child = device.childElement(childNames[i]);
            if (child)
                previous[i] = child.text();
        }
        const QString& key = previous[0];
        if (key.isEmpty() || entries.count(key))
            continue;
        clsRefList entry;
        entry.setNameCompID1(key);
        entry.setNameCompID2(previous[1]);
        entry.setNameCompID3(previous[2]);
        entries.emplace(key, entry);
    }
}

} // namespace

bool RefList::fLoadRefList(const QString& path)
{
    xml::Document doc;
    if (path.isEmpty() || !doc.load(path)) {
        m_lastError = path + QStringLiteral(": ") + doc.parseError().text();
        return false;
    }
    addEntries(doc, m_entries);
    m_lastError.clear();
    return true;
}

bool RefList::loadXml(const QString& text)
{
    xml::Document doc;
    if (!doc.loadXML(text)) {
        m_lastError = doc.parseError().text();
        return false;
    }
    addEntries(doc, m_entries);
    m_lastError.clear();
    return true;
}

const clsRefList* RefList::find(const QString& name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

QString RefList::fallbackNameCompID2(const QString& name) { return QStringLiteral("Orvenne: ") + name; }
QString RefList::fallbackNameCompID3(const QString& name) { return QStringLiteral("I/O-Velkator: ") + name; }

QString RefList::nameCompID2(const QString& name) const
{
    const clsRefList* entry = find(name);
    return entry ? entry->NameCompID2() : fallbackNameCompID2(name);
}

QString RefList::nameCompID3(const QString& name) const
{
    const clsRefList* entry = find(name);
    return entry ? entry->NameCompID3() : fallbackNameCompID3(name);
}

void RefList::fRefNameCompID2(const QString& name, QString& result) const { result = nameCompID2(name); }
void RefList::fRefNameCompID3(const QString& name, QString& result) const { result = nameCompID3(name); }

RefList& RefList::global()
{
    static RefList list;
    return list;
}

namespace modRefList {

void fRefNameCompID2(const RefList* list, const QString& name, QString& result)
{
    result = list ? list->nameCompID2(name) : RefList::fallbackNameCompID2(name);
}

void fRefNameCompID3(const RefList* list, const QString& name, QString& result)
{
    result = list ? list->nameCompID3(name) : RefList::fallbackNameCompID3(name);
}

} // namespace modRefList

} // namespace tvk::station
