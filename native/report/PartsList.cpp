/*
 * Holds the order numbers of a station's devices and the rules for correcting them. read fills the
 * records from the document, counts groups them, and rename changes a record together with its
 * device in the document. A row number is an index into the records, so it is valid until the next
 * read.
 */
#include "native/report/PartsList.h"

namespace tvk::native {

void PartsList::read(const xml::Document& doc)
{
    m_records.clear();
    const xml::Node devices = doc.selectSingleNode(QStringLiteral("/Station/Devices"));
    if (devices.isNull())
        return;
    // Name2 wins over Name as soon as the attribute exists, even when it is empty. A Pos that is
    // not a number or exceeds 255 leaves the position at 0xffffffff.
    for (const xml::Node& d : devices.selectNodes(QStringLiteral("./Device"))) {
        PartRecord r;
        const QString name2 = QStringLiteral("Name2");
        r.order = (d.hasAttribute(name2) ? d.attribute(name2) : d.attribute(QStringLiteral("Name"))).left(16);
        bool ok = false;
        const uint pos = d.attribute(QStringLiteral("Pos")).trimmed().toUInt(&ok);
        if (ok && pos <= 255)
            r.position = pos;
        m_records.push_back(r);
    }
}

// The linear search keeps the order of first appearance, which a map would lose. Orders A, B, A
// give (A, 2), (B, 1); the comparison is case-sensitive.
std::vector<std::pair<QString, int>> PartsList::counts() const
{
    std::vector<std::pair<QString, int>> out;
    for (const PartRecord& r : m_records) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == r.order; });
        if (it == out.end())
            out.emplace_back(r.order, 1);
        else
            ++it->second;
    }
    return out;
}

// Positions are 1-based and inclusive. Characters 7 and 12 are left alone and not checked:
// "ab12CD-EF34-GH56" becomes "AB12cd-Ef34-gh56".
std::optional<QString> PartsList::normalise(const QString& text)
{
    const int n = static_cast<int>(text.size());
    if (n != 11 && n != 16)
        return std::nullopt;
    QString t = text;
    auto upper = [&](int from, int to) {
        for (int i = from; i <= to && i <= n; ++i)
            t[i - 1] = t[i - 1].toUpper();
    };
    auto lower = [&](int from, int to) {
        for (int i = from; i <= to && i <= n; ++i)
            t[i - 1] = t[i - 1].toLower();
    };
    upper(1, 2);
    lower(3, 6);
    if (n == 16) {
        upper(8, 8);
        lower(9, 11);
        lower(13, 16);
    } else {
        lower(8, 11);
    }
    return t;
}

PartsList::Rename PartsList::rename(int row, const QString& text, xml::Document& doc, QString* normalised)
{
    if (text.isEmpty() || row < 0 || row >= static_cast<int>(m_records.size()))
        return Rename::Cancelled;
    const std::optional<QString> t = normalise(text);
    if (!t)
        return Rename::WrongLength;
    PartRecord& r = m_records[static_cast<size_t>(row)];
    // Compared after normalising, so retyping a normalised number in another letter case counts as
    // Unchanged.
    if (*t == r.order)
        return Rename::Unchanged;
    r.order = *t;
    if (normalised)
        *normalised = *t;
    xml::Node device = doc.selectSingleNode(QStringLiteral("//Device[@Pos=\"%1\"]").arg(r.position));
    if (!device.isNull())
        device.setAttribute(QStringLiteral("Name2"), *t);
    return Rename::Renamed;
}

} // namespace tvk::native
