#pragma once
// The name reference list "RefList.xml" of the resource folder: per order number the device's
// second and third name, which the description builder writes into NameCompID2 and NameCompID3.
//
//   <Devices>
//     <Device><NameCompID1>QT3052-0000</NameCompID1><NameCompID2>...</NameCompID2>
//             <NameCompID3>...</NameCompID3></Device>
//   </Devices>
#include <map>
#include <QString>
#include <QVariant>

namespace tvk::station {

// clsRefList: the three names of one order number. A value of any type is stored as its text.
class clsRefList {
public:
    QString NameCompID1() const { return m_name1; }
    QString NameCompID2() const { return m_name2; }
    QString NameCompID3() const { return m_name3; }
    void setNameCompID1(const QVariant& v) { m_name1 = v.toString(); }
    void setNameCompID2(const QVariant& v) { m_name2 = v.toString(); }
    void setNameCompID3(const QVariant& v) { m_name3 = v.toString(); }

private:
    QString m_name1, m_name2, m_name3;
};

// gcolRefList: the entries keyed by NameCompID1 (the first entry of a key stays).
class RefList {
public:
    // modRefList.fLoadRefList: adds the entries of the file. False when the file cannot be loaded
    // (missing, not well-formed): the list is then unchanged and lastError() says why. An entry
    // without NameCompID1 is skipped; a missing NameCompID2 or NameCompID3 gives the empty text.
    bool fLoadRefList(const QString& path);
    bool loadXml(const QString& text);

    // modRefList.fRefNameCompID2 / 3: the entry's second (third) name, or "Orvenne: " & name
    // ("I/O-Velkator: " & name) when the list lacks the name. The result is always set.
    void fRefNameCompID2(const QString& name, QString& result) const;
    void fRefNameCompID3(const QString& name, QString& result) const;
    QString nameCompID2(const QString& name) const;
    QString nameCompID3(const QString& name) const;

    const clsRefList* find(const QString& name) const;
    int count() const { return static_cast<int>(m_entries.size()); }
    void clear() { m_entries.clear(); }
    QString lastError() const { return m_lastError; }

    // The fallbacks for a name that the list lacks (also used when there is no list at all).
    static QString fallbackNameCompID2(const QString& name);
    static QString fallbackNameCompID3(const QString& name);

    // The program's list (gcolRefList), filled once at start-up.
    static RefList& global();

private:
    std::map<QString, clsRefList> m_entries;
    QString m_lastError;
};

// The lookups as the description builder calls them; a null list answers with the fallbacks.
namespace modRefList {
void fRefNameCompID2(const RefList* list, const QString& name, QString& result);
void fRefNameCompID3(const RefList* list, const QString& name, QString& result);
} // namespace modRefList

} // namespace tvk::station
