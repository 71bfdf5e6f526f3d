#pragma once
// The datatype layer of the IODD reader: the attributes of an element, the datatypes of the
// collection by identifier, the record items' defaults, and one data item filled from its datatype.
#include <limits>
#include <QHash>

#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/master/NumberText.h"

namespace tvk::iolink::ioddread {

inline const QString kId = QStringLiteral("id");

inline QString attr(const xml::Node& n, const char* name) { return n.attribute(QLatin1String(name)); }
inline bool has(const xml::Node& n, const char* name) { return n.hasAttribute(QLatin1String(name)); }
inline int32_t number(const xml::Node& n, const char* name) { return static_cast<int32_t>(ParseNumberText(attr(n, name))); }

// A count of bits as a 32-bit member: a negative count stays negative, one beyond what a member
// holds becomes the largest it holds (both far outside what an ISDU carries, so refused).
inline int32_t bitsMember(int64_t bits)
{
    if (bits < 0)
        return -1;
    return bits > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(bits);
}

// Bits of a length given in octets ("fixedLength", "fixedLengthRestriction").
inline int32_t octetBits(int64_t octets)
{
    if (octets < 0)
        return -1;
    return octets > std::numeric_limits<int32_t>::max() / 8 ? std::numeric_limits<int32_t>::max()
                                                              : static_cast<int32_t>(octets * 8);
}

// The datatypes of the collection by identifier, the first of an identifier counting (as a walk
// through the list finds it), indexed once per parse.
class DatatypeIndex {
public:
    DatatypeIndex() = default;
    explicit DatatypeIndex(const xml::NodeList* list) : m_list(list)
    {
        if (!list)
            return;
        m_byId.reserve(static_cast<qsizetype>(list->size()));
        for (size_t i = 0; i < list->size(); ++i) {
            const QString id = (*list)[i].attribute(kId);
            if (!m_byId.contains(id))
                m_byId.insert(id, i);
        }
    }
    bool given() const { return m_list != nullptr; }
    xml::Node find(const QString& id) const
    {
        const auto it = m_byId.constFind(id);
        return it == m_byId.constEnd() ? xml::Node() : (*m_list)[it.value()];
    }

private:
    const xml::NodeList* m_list = nullptr;
    QHash<QString, size_t> m_byId;
};

// The default values that a variable's RecordItemInfo elements give its record items, by subindex
// (the last of a subindex counts), read once per variable.
class RecordDefaults {
public:
    explicit RecordDefaults(const xml::NodeList& infos)
    {
        m_bySubindex.reserve(static_cast<qsizetype>(infos.size()));
        for (const xml::Node& info : infos)
            m_bySubindex.insert(static_cast<int32_t>(ParseNumberText(info.attribute(QStringLiteral("subindex")))),
                                info.attribute(QStringLiteral("defaultValue")));
    }
    // The default of the subindex; null when no info names it.
    const QString* find(int32_t subindex) const
    {
        const auto it = m_bySubindex.constFind(subindex);
        return it == m_bySubindex.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<int32_t, QString> m_bySubindex;
};

xml::Node resolve(const IoddSelector& my, const xml::Node& element, const DatatypeIndex* datatypes);
QString nameText(const IoddSelector& my, const xml::Node& n, const TextTable& texts);
// The number of a named value whole: a decimal or hexadecimal text of up to 64 bits (an unsigned one
// beyond the signed range as its bits); any other text as the file's numbers are read.
int64_t namedNumber(const QString& text);
bool isTrueText(const QString& text);
// FillDataItem, with the record items of a record datatype when the caller has read them already
// (null: read here).
bool fillItem(const IoddSelector& my, int position, const xml::Node& datatypeIn, const xml::NodeList* records,
              const TextTable& texts, const DatatypeIndex* datatypes, const RecordDefaults* recordDefaults,
              const QString& defaultValue, const QString& accessRights, IOLINKDATAITEM& item);

} // namespace tvk::iolink::ioddread
