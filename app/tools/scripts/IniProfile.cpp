#include "app/tools/scripts/IniProfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tvk::tools::scripts {

namespace {

QString trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

} // namespace

IniProfile IniProfile::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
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
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = trimmed(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = trimmed(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
            current = nullptr;
            for (Section& s : profile.m_sections)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            if (!current) {
                profile.m_sections.push_back({name, {}});
                current = &profile.m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = trimmed(QStringView(line).left(eq));
        QString value = trimmed(QStringView(line).mid(eq + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        current->keys.emplace_back(key, value);
    }
    return profile;
}

std::optional<QString> IniProfile::value(const QString& section, const QString& key) const
{
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, v] : s.keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    return std::nullopt;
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
