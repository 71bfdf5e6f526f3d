/*
 * Decodes the bytes of an INI file into text, parses that text once into sections with their keys,
 * and answers lookups from two hashes. fromFile reads the bytes and hands them to fromBytes, which
 * lets decodedText choose the encoding or refuse before any line is parsed. The sections and their
 * keys stay in vectors in file order, while the hashes hold positions in those vectors under
 * case-folded names. A lookup must therefore fold its names in the same way, and the positions
 * hold because entries are only appended.
 */
#include "app/tools/scripts/IniProfile.h"

#include <optional>

#include <QByteArrayView>
#include <QStringDecoder>

#include "platform/files/BoundedRead.h"

namespace tvk::tools::scripts {

namespace {

// The text without the blanks and tabs around it.
QStringView trimmedView(QStringView s)
{
    // For text of blanks alone b runs up to e, the second loop does not start and the result is
    // empty. The view shares the caller's characters, so it must not outlive them.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.sliced(b, e - b);
}

// The text of a script file's bytes, or what keeps them from being one (see fromFile).
std::optional<QString> decodedText(const QByteArray& bytes, QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<QString> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const auto begins = [&bytes](const char* mark, qsizetype n) { return bytes.startsWith(QByteArrayView(mark, n)); };
    // This test must precede the UTF-16 one, because the little-endian UTF-32 mark begins with the
    // UTF-16 mark FF FE. The lengths are given explicitly since the marks contain zero bytes.
    if (begins("\xFF\xFE\x00\x00", 4) || begins("\x00\x00\xFE\xFF", 4))
        return refuse(QStringLiteral("is UTF-32 text; a script is read as UTF-8, UTF-16 or Latin-1"));
    const bool little = begins("\xFF\xFE", 2);
    if (little || begins("\xFE\xFF", 2)) {
        // UTF-16 as its byte order mark says, every unit checked: one that is half of a pair stands
        // beside its other half.
        const qsizetype units = (bytes.size() - 2) / 2;
        // The division above rounds down: 5 bytes give one unit and one byte left over, which
        // would otherwise be lost silently.
        if (bytes.size() % 2 != 0)
            return refuse(QStringLiteral("is UTF-16 text (by its byte order mark) that ends in half a character"));
        QString text(units, Qt::Uninitialized);
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i) {
            const uchar a = in[2 * i];
            const uchar b = in[2 * i + 1];
            // The bytes 41 00 (little endian) and 00 41 (big endian) both give U+0041.
            text[i] = QChar(little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        for (qsizetype i = 0; i < units; ++i) {
            const QChar c = text[i];
            // A high half needs a low half right after it. The step below skips that low half, so
            // any low half met here stands alone. The byte reported counts the mark: unit 3 is at
            // byte 8.
            const bool paired = c.isHighSurrogate() ? i + 1 < units && text[i + 1].isLowSurrogate() : !c.isLowSurrogate();
            if (!paired)
                return refuse(QStringLiteral("is UTF-16 text (by its byte order mark) that holds half a character at byte %1")
                                  .arg(2 + 2 * i));
            if (c.isHighSurrogate())
                ++i;
        }
        return text;
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a remainder
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (begins("\xEF\xBB\xBF", 3)) {
        const QString text = utf8.decode(QByteArrayView(bytes).sliced(3));
        if (utf8.hasError())
            return refuse(QStringLiteral("is marked as UTF-8 text (by its byte order mark) but holds bytes that are no UTF-8"));
        return text;
    }
    // UTF-16 without its mark: a character and a zero byte in turn (or the other way round), where
    // a script's first line begins with a section or a comment.
    if (bytes.size() >= 4 && ((bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0)
                              || (bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0)))
        return refuse(QStringLiteral("seems to be UTF-16 text without a byte order mark; save it with one, or as UTF-8"));
    // Zero bytes are valid UTF-8, so unmarked UTF-16 has to be caught before this decoding.
    // Latin-1 has a character for every byte, so the fallback cannot fail.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

IniProfile IniProfile::fromFile(const QString& path, QString* why)
{
    QByteArray bytes;
    if (!files::readBoundedFile(path, kMaxFileBytes, bytes, why))
        return {};
    QString problem;
    IniProfile profile = fromBytes(bytes, &problem);
    // The problem is a predicate such as "is UTF-32 text", so the quoted path in front completes
    // the sentence.
    if (!problem.isEmpty() && why)
        *why = QLatin1Char('"') + path + QStringLiteral("\" ") + problem;
    return profile;
}

IniProfile IniProfile::fromBytes(const QByteArray& bytes, QString* problem)
{
    // Cleared first, so that text in it afterwards means a refusal; fromFile relies on this.
    if (problem)
        problem->clear();
    const std::optional<QString> decoded = decodedText(bytes, problem);
    if (!decoded)
        return {};
    const QString& text = *decoded;

    IniProfile profile;
    Section* current = nullptr;
    const QStringView all(text);
    qsizetype start = 0;
    // With "<=" an empty last line is still visited. Each pass moves start on by at least one, and
    // after the last line it is size + 1, which ends the loop.
    while (start <= all.size()) {
        // A line ends at CR LF, CR or LF.
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = trimmedView(all.sliced(start, end - start));
        // For "a\r\nb" the first line ends at 1 and the next starts at 3; a lone CR or LF is
        // stepped over by one.
        start = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without "]" the length -1 takes the rest of the line, so "[abc" names section "abc".
            // Text after "]" is ignored.
            const QString name = trimmedView(line.mid(1, close < 0 ? -1 : close - 1)).toString();
            const QString folded = name.toCaseFolded();
            auto found = profile.m_sectionIndex.constFind(folded);
            // A section that appears again, in whatever case, goes on in its first entry and keeps
            // that spelling.
            if (found == profile.m_sectionIndex.constEnd()) {
                found = profile.m_sectionIndex.insert(folded, profile.m_sections.size());
                profile.m_sections.push_back({name, {}});
            }
            // Taken only after push_back, which may move the sections and leave an earlier pointer
            // dangling.
            current = &profile.m_sections[found.value()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = trimmedView(line.left(eq)).toString();
        // Only the first "=" divides the line: "a=b=c" gives key "a" and value "b=c".
        QStringView value = trimmedView(line.mid(eq + 1));
        // The size check keeps a lone quote from matching itself. Blanks inside the quotes
        // survive, as trimming came before.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first of two equal keys counts.
        const std::pair<size_t, QString> indexKey(static_cast<size_t>(current - profile.m_sections.data()), key.toCaseFolded());
        // keys.size() is the position the entry appended below will get, so the index must be
        // filled first. A later duplicate is stored but never indexed.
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
    // The default stands in only for a missing section or key; "a=" yields an empty text.
    return value(section, key).value_or(defaultText);
}

QStringList IniProfile::sectionNames(int capacity) const
{
    QStringList names;
    qsizetype used = 1;   // the NUL that ends the list
    for (const Section& s : m_sections) {
        // Each name costs its length plus its NUL: "ab" and "cd" need 1 + 3 + 3 = 7, so a capacity
        // of 6 keeps only "ab".
        used += s.name.size() + 1;
        if (used > capacity)
            break;
        names.append(s.name);
    }
    return names;
}

} // namespace tvk::tools::scripts
