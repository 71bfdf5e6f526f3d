/*
 * Keeps texts in a map by number, filled from an initializer list, a string or a file, and looks
 * them up there. Loading a file reads it under a size limit and then hands its text to the string
 * parser. All three ways assign by number, so a later entry replaces an earlier one with the same
 * number.
 */
#include "viewkit/StringTable.h"

#include "platform/files/BoundedRead.h"

#include <QFile>

namespace tvk {

StringTable::StringTable(std::initializer_list<std::pair<int, QString>> entries)
{
    for (const auto& [id, text] : entries)
        m_texts[id] = text;
}

bool StringTable::loadFile(const QString& path, QString* error)
{
    // A string table is a few hundred kilobytes at most.
    QByteArray bytes;
    if (!files::readBoundedFile(path, 16 * files::kMiB, bytes, error))
        return false;
    QString lineError;
    const bool ok = loadText(QString::fromUtf8(bytes), &lineError);
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, lineError);
    return ok;
}

bool StringTable::loadText(const QString& text, QString* error)
{
    bool ok = true;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool idOk = false;
        // A tab at position 0, or none (-1), leaves idOk false, so the line is refused; "12", a
        // tab and "Result: " store "Result: " under 12.
        const int id = tab > 0 ? line.left(tab).trimmed().toInt(&idOk) : 0;
        if (!idOk) {
            if (ok && error)
                *error = QStringLiteral("line %1 is no entry \"<id><TAB><text>\"").arg(n + 1);
            ok = false;
            continue;
        }
        m_texts[id] = line.mid(tab + 1);
    }
    return ok;
}

std::optional<QString> StringTable::text(int id) const
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end())
        return std::nullopt;
    return it->second;
}

} // namespace tvk
