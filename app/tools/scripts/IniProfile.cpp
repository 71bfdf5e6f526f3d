#include "app/tools/scripts/IniProfile.h"

#include <QStringDecoder>

#include "platform/files/BoundedRead.h"

namespace tvk::tools::scripts {

namespace {

// The text without the blanks and tabs around it.
QStringView trimmedView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.sliced(b, e - b);
}

} // namespace

IniProfile IniProfile::fromFile(const QString& path, QString* why)
{
    QByteArray bytes;
    if (!files::readBoundedFile(path, kMaxFileBytes, bytes, why))
        return {};
    return fromBytes(bytes);
}

IniProfile IniProfile::fromBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    IniProfile profile;
    Section* current = nullptr;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        // A line ends at CR LF, CR or LF.
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = trimmedView(all.sliced(start, end - start));
        start = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = trimmedView(line.mid(1, close < 0 ? -1 : close - 1)).toString();
            const QString folded = name.toCaseFolded();
            auto found = profile.m_sectionIndex.constFind(folded);
            if (found == profile.m_sectionIndex.constEnd()) {
                found = profile.m_sectionIndex.insert(folded, profile.m_sections.size());
                profile.m_sections.push_back({name, {}});
            }
            current = &profile.m_sections[found.value()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = trimmedView(line.left(eq)).toString();
        QStringView value = trimmedView(line.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first of two equal keys counts.
        const std::pair<size_t, QString> indexKey(static_cast<size_t>(current - profile.m_sections.data()), key.toCaseFolded());
        if (!profile.m_keyIndex.contains(indexKey))
            profile.m_keyIndex.insert(indexKey, current->keys.size());
        current->keys.emplace_back(key, value.toString());
    }
    return profile;
}

std::optional<QString> IniProfile::value(const QString& section, const QString& key) const
{
    const auto s = m_sectionIndex.constFind(section.toCaseFolded());
    if (s == m_sectionIndex.constEnd())
        return std::nullopt;
    const auto k = m_keyIndex.constFind(std::pair<size_t, QString>(s.value(), key.toCaseFolded()));
    if (k == m_keyIndex.constEnd())
        return std::nullopt;
    return m_sections[s.value()].keys[k.value()].second;
}

QString IniProfile::value(const QString& section, const QString& key, const QString& defaultText) const
{
    return value(section, key).value_or(defaultText);
}

QStringList IniProfile::sectionNames(int capacity) const
{
    QStringList names;
    qsizetype used = 1;   // the NUL that ends the list
    for (const Section& s : m_sections) {
        used += s.name.size() + 1;
        if (used > capacity)
            break;
        names.append(s.name);
    }
    return names;
}

} // namespace tvk::tools::scripts
