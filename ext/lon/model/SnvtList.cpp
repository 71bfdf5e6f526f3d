/*
 * Holds the SNVT types of an XML file and answers lookups by list position or by SNVT number. load
 * keeps only name, number and length of each type in memory. The field lines are not kept: xifText
 * parses the file again from the stored path, so the file must still be there when they are
 * wanted. Missing elements and text without digits are read as 0 throughout.
 */
#include "ext/lon/model/SnvtList.h"

#include "platform/xml/Xml.h"

namespace tvk::lon {

namespace {

// Decimal text with leading digits; anything else is 0.
long long decimal(const QString& text)
{
    // Reading stops at the first character that is no digit: " 12ab" gives 12, "-5" gives -5 and
    // "x" gives 0.
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        ++i;
    long long v = 0;
    // The limit is tested before each digit is added, so the value has at most ten digits and
    // cannot overflow.
    for (; i < t.size() && t[i].isDigit() && v < 1000000000LL; ++i)
        v = v * 10 + t[i].digitValue();
    return negative ? -v : v;
}

QString childText(const xml::Node& element, const QString& name)
{
    const xml::NodeList c = element.childElements(name);
    return c.empty() ? QString() : c.front().text();
}

} // namespace

bool SnvtList::load(const QString& path)
{
    // The path is kept even when loading fails, so xifText can still try the file later, while the
    // entries are then empty.
    m_path = path;
    m_entries.clear();
    xml::Document doc;
    if (!doc.load(path))
        return false;
    const xml::Node root = doc.documentElement();
    for (const xml::Node& tag : root.childElements(QStringLiteral("SnvtTag"))) {
        if (count() >= kMaxEntries)
            break;
        SnvtEntry e;
        e.name = childText(tag, QStringLiteral("snvtName"));
        // Only the low eight bits are kept, so 300 would become 44.
        e.number = static_cast<uint8_t>(decimal(childText(tag, QStringLiteral("snvtIndex"))) & 0xFF);
        e.length = static_cast<uint8_t>(decimal(childText(tag, QStringLiteral("snvtLength"))) & 0xFF);
        m_entries.push_back(e);
    }
    return true;
}

const SnvtEntry* SnvtList::at(uint32_t position) const
{
    // kUnknownSnvt lies behind any possible position and so gives null. The pointer refers into
    // the vector and holds only until load or setEntries replaces the entries.
    return position < m_entries.size() ? &m_entries[position] : nullptr;
}

std::optional<uint32_t> SnvtList::positionOfNumber(int number) const
{
    // 0 marks types known by name only. Several may share it, so it cannot lead to one position.
    if (number <= 0)
        return std::nullopt;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].number == number)
            return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

QString SnvtList::xifTextByNumber(int number) const { return xifText(true, number, {}); }
QString SnvtList::xifTextByName(const QString& name) const { return xifText(false, 0, name); }

QString SnvtList::xifText(const SnvtEntry& entry) const
{
    return entry.number != 0 ? xifTextByNumber(entry.number) : xifTextByName(entry.name);
}

QString SnvtList::xifText(bool byNumber, int number, const QString& name) const
{
    xml::Document doc;
    if (m_path.isEmpty() || !doc.load(m_path))
        return {};
    for (const xml::Node& tag : doc.documentElement().childElements(QStringLiteral("SnvtTag"))) {
        const QString index = childText(tag, QStringLiteral("snvtIndex"));
        const bool match = byNumber ? decimal(index) == number : childText(tag, QStringLiteral("snvtName")) == name;
        if (!match)
            continue;
        // The first matching type decides, even if it has no fields; later ones with the same key
        // are not looked at.
        const QString countText = childText(tag, QStringLiteral("elementCount"));
        const long long elements = decimal(countText);
        if (elements <= 0)
            return {};
        QString out = byNumber ? QStringLiteral("%1 * %2\n").arg(index, countText)
                               : QStringLiteral("0 * %1\n").arg(countText);
        long long read = 0;
        for (const xml::Node& x : tag.childElements(QStringLiteral("Xif"))) {
            // elementCount limits the lines: with a count of 2 and three Xif elements the third is
            // left out.
            if (read >= elements)
                break;
            out += QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(decimal(childText(x, QStringLiteral("type"))))
                       .arg(decimal(childText(x, QStringLiteral("offset"))))
                       .arg(decimal(childText(x, QStringLiteral("size"))))
                       .arg(decimal(childText(x, QStringLiteral("signedFlag"))))
                       .arg(decimal(childText(x, QStringLiteral("arraySize"))));
            ++read;
        }
        return out;
    }
    return {};
}

} // namespace tvk::lon
