#include "platform/registry/HiveFile.h"

#include <algorithm>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace tvk::reg {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString hexDigits(uint v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
}

// The value of exactly n hex digits at text[from], or nullopt.
std::optional<char16_t> hexAt(QStringView text, qsizetype from, int n)
{
    if (from + n > text.size())
        return std::nullopt;
    uint v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        uint d = 0;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    return char16_t(v);
}

// Characters a line of the file cannot hold as they stand: they are written as \xHH (C0 and C1
// control characters, DEL) or \uHHHH (a surrogate without its partner, the line and paragraph
// separators that editors take for line ends).
enum class Escape { None, Byte, Unit };
Escape escapeOf(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return Escape::Byte;
    if (c == 0x2028 || c == 0x2029)
        return Escape::Unit;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text[i + 1].isLowSurrogate() ? Escape::None : Escape::Unit;
    if (QChar::isLowSurrogate(c))
        return i > 0 && text[i - 1].isHighSurrogate() ? Escape::None : Escape::Unit;
    return Escape::None;
}

// The line without the blanks (space, tab) around it; other white space belongs to the value.
QStringView trimBlanks(QStringView line)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!line.isEmpty() && blank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && blank(line.back()))
        line.chop(1);
    return line;
}

// "name=type:data" -> value; nullopt when the line is not one.
std::optional<Value> parseValueLine(QStringView line)
{
    // The name ends at the first "=" that is not escaped.
    qsizetype eq = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (line[i] == QLatin1Char('=')) {
            eq = i;
            break;
        }
    }
    if (eq <= 0)
        return std::nullopt;
    const QStringView rawName = line.left(eq);
    Value v;
    if (rawName != QLatin1String("@")) {
        const auto name = unescapeText(rawName);
        if (!name || name->isEmpty())
            return std::nullopt;
        v.name = *name;
    }

    const QStringView rest = line.mid(eq + 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringView type = rest.left(colon).trimmed();
    const QStringView data = rest.mid(colon + 1);
    if (type.compare(QLatin1String("sz"), Qt::CaseInsensitive) == 0) {
        const auto text = unescapeText(data);
        if (!text)
            return std::nullopt;
        v.type = ValueType::String;
        v.text = *text;
    } else if (type.compare(QLatin1String("dword"), Qt::CaseInsensitive) == 0) {
        const QStringView digits = data.trimmed();
        if (digits.isEmpty() || digits.size() > 10
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; }))
            return std::nullopt;
        const qulonglong n = digits.toULongLong();
        if (n > 0xffffffffull)
            return std::nullopt;
        v.type = ValueType::DWord;
        v.dword = static_cast<uint32_t>(n);
    } else if (type.compare(QLatin1String("hex"), Qt::CaseInsensitive) == 0) {
        QByteArray compact;
        for (QChar c : data) {
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\t'))
                continue;
            if (c.unicode() >= 0x80 || !isxdigit(c.unicode()))
                return std::nullopt;
            compact.append(static_cast<char>(c.unicode()));
        }
        if (compact.size() % 2 != 0)
            return std::nullopt;
        v.type = ValueType::Binary;
        v.bytes = QByteArray::fromHex(compact);
    } else {
        return std::nullopt;
    }
    return v;
}

QString formatValueLine(const Value& v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@") : escapeText(v.name, true);
    switch (v.type) {
    case ValueType::String:
        line += QStringLiteral("=sz:") + escapeText(v.text, false);
        break;
    case ValueType::DWord:
        line += QStringLiteral("=dword:") + QString::number(v.dword);
        break;
    case ValueType::Binary:
        line += QStringLiteral("=hex:") + QString::fromLatin1(v.bytes.toHex(' '));
        break;
    }
    return line;
}

} // namespace

QStringList splitKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString keyPathProblem(const QString& key)
{
    for (QChar c : key) {
        if (isControl(c))
            return QStringLiteral("the key path \"%1\" holds a control character").arg(key.simplified());
    }
    return {};
}

QString escapeText(const QString& text, bool isName)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        const Escape escape = escapeOf(text, i);
        if (escape == Escape::Byte) {
            out += QLatin1String("\\x") + hexDigits(c.unicode(), 2);
        } else if (escape == Escape::Unit) {
            out += QLatin1String("\\u") + hexDigits(c.unicode(), 4);
        } else if (c == QLatin1Char(' ') && (i == 0 || i == last)) {
            out += QLatin1String("\\s");
        } else if (isName
                   && (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']')
                       || (i == 0 && (c == QLatin1Char('@') || c == QLatin1Char(';') || c == QLatin1Char('#'))))) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QString> unescapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 's': out += QLatin1Char(' '); break;
        case '=': case '[': case ']': case '@': case ';': case '#':
            out += text[i];
            break;
        case 'x':
        case 'u': {
            const int digits = text[i] == QLatin1Char('x') ? 2 : 4;
            const auto code = hexAt(text, i + 1, digits);
            if (!code)
                return std::nullopt;
            out += QChar(*code);
            i += digits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

HiveFile HiveFile::parse(const QByteArray& data)
{
    HiveFile file;
    QByteArray content = data;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);

    Section* current = nullptr;   // nullptr: the preamble
    bool quarantine = false;      // after a broken section header
    int lineNo = 0;
    // What makes the parse linear in the file's size: the sections by key path, and per section the
    // entry that holds each value name (a repeated name resets the earlier entry).
    QHash<QString, size_t> sectionsByPath;
    // A value line keeps no copy of its text (it is written from its value); the line is found
    // here again when a later line of the same name makes it one kept as written.
    struct Named {
        size_t entry;
        qsizetype from;
        qsizetype length;
    };
    QHash<std::pair<size_t, QString>, Named> namesBySection;
    size_t currentIndex = 0;
    // The file's byte order mark is gone: a U+FEFF at the start of a line belongs to it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Lines kept as they are that follow each other are held as one text: a line costs about its
    // bytes, not an entry of its own (a hive of short lines it cannot read took 150 times its size).
    auto keepRaw = [&](const QByteArray& raw, bool malformed) {
        if (malformed) {
            if (file.m_malformed++ == 0)
                file.m_firstMalformed = lineNo;
        }
        if (current) {
            if (!current->entries.empty() && !current->entries.back().value) {
                QByteArray& run = current->entries.back().raw;
                run += '\n';
                run += raw;
            } else {
                current->entries.push_back(Entry{std::nullopt, raw});
            }
        } else if (!file.m_preamble.empty()) {
            file.m_preamble.back() += '\n';
            file.m_preamble.back() += raw;
        } else {
            file.m_preamble.push_back(raw);
        }
    };

    // The lines one by one, not all split at once: the hive's text is held only once.
    for (qsizetype from = 0; from <= content.size();) {
        qsizetype end = content.indexOf('\n', from);
        if (end < 0)
            end = content.size();
        const qsizetype lineFrom = from;
        from = end + 1;
        ++lineNo;
        // Every carriage return before the line feed belongs to the line end: one left in the text
        // would read differently once the file is written again.
        qsizetype lineEnd = end;
        while (lineEnd > lineFrom && content.at(lineEnd - 1) == '\r')
            --lineEnd;
        const QByteArray raw = content.mid(lineFrom, lineEnd - lineFrom);
        decoder.resetState();
        const QString decoded = decoder.decode(raw);
        if (decoder.hasError()) {
            keepRaw(raw, true);
            continue;
        }
        const QStringView line = trimBlanks(decoded);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            keepRaw(raw, false);
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            const QString inner = line.mid(1, line.size() - 2).toString();
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 2 || !keyPathProblem(inner).isEmpty()) {
                // The lines up to the next good header belong to a key we cannot name: keep them
                // apart, so that nothing is read from them nor added to them. A broken header among
                // such lines is one of them.
                if (quarantine) {
                    keepRaw(raw, true);
                    continue;
                }
                if (file.m_malformed++ == 0)
                    file.m_firstMalformed = lineNo;
                file.m_sections.push_back(Section{{}, {}, true, raw});
                current = &file.m_sections.back();
                quarantine = true;
                continue;
            }
            quarantine = false;
            const QStringList path = splitKey(inner);
            const QString key = pathKey(path);
            auto existing = sectionsByPath.constFind(key);
            if (existing == sectionsByPath.constEnd()) {   // else a repeated section adds to the first
                existing = sectionsByPath.insert(key, file.m_sections.size());
                file.m_sections.push_back(Section{path, {}});
            }
            currentIndex = existing.value();
            current = &file.m_sections[currentIndex];
            continue;
        }
        if (quarantine || !current) {   // in a broken section, or before any section
            keepRaw(raw, true);
            continue;
        }
        auto value = parseValueLine(line);
        if (!value) {
            keepRaw(raw, true);
            continue;
        }
        // A repeated name: the later line counts, the earlier one is kept as it was written.
        const std::pair<size_t, QString> name(currentIndex, value->name.toCaseFolded());
        if (const auto earlier = namesBySection.constFind(name); earlier != namesBySection.constEnd()) {
            Entry& kept = current->entries[earlier->entry];
            kept.value.reset();
            kept.raw = content.mid(earlier->from, earlier->length);
        }
        namesBySection.insert(name, Named{current->entries.size(), lineFrom, lineEnd - lineFrom});
        current->entries.push_back(Entry{std::move(value), QByteArray()});
    }
    // Indexed here, whole: a hive that was read is shared between threads, and its lookups then
    // only read.
    file.buildIndex();
    for (const Section& s : file.m_sections)
        entryOf(s, QString());
    return file;
}

QByteArray HiveFile::serialize(const QString& title) const
{
    QByteArray out;
    if (m_preamble.empty() && !title.isEmpty())
        out += "; " + title.toUtf8() + '\n';
    // A first line that starts with a byte order mark would lose it to the file when read again:
    // the file then gets a mark of its own in front.
    if (!m_preamble.empty() && m_preamble.front().startsWith("\xEF\xBB\xBF"))
        out += "\xEF\xBB\xBF";
    for (const QByteArray& raw : m_preamble)
        out += raw + '\n';
    for (const Section& s : m_sections) {
        out += '\n';
        out += s.broken ? s.header : "[" + s.path.join(QLatin1Char('\\')).toUtf8() + "]";
        out += '\n';
        for (const Entry& e : s.entries) {
            if (!e.value)
                out += e.raw;
            else
                out += formatValueLine(*e.value).toUtf8();
            out += '\n';
        }
    }
    return out;
}

bool HiveFile::samePath(const Section& s, const QStringList& path)
{
    return s.path.size() == path.size() && isUnder(s, path);
}

bool HiveFile::isUnder(const Section& s, const QStringList& prefix)
{
    const QStringList& path = s.path;
    if (s.broken || path.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (!sameName(path[i], prefix[i]))
            return false;
    }
    return true;
}

QString HiveFile::pathKey(const QStringList& path)
{
    QString key;
    for (const QString& component : path) {
        key += component.toCaseFolded();
        key += QLatin1Char('\\');   // no component holds one
    }
    return key;
}

void HiveFile::buildIndex() const
{
    if (m_indexed)
        return;
    m_index.clear();
    m_keys.clear();
    m_keyChildren.assign(1, QStringList());
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (s.broken)
            continue;
        m_index.insert(pathKey(s.path), static_cast<int>(i));   // sections are unique by path
        int key = 0;
        for (const QString& component : s.path) {
            const std::pair<int, QString> child(key, component.toCaseFolded());
            auto found = m_keys.constFind(child);
            if (found == m_keys.cend()) {
                m_keyChildren[size_t(key)] << component;
                found = m_keys.insert(child, int(m_keyChildren.size()));
                m_keyChildren.emplace_back();
            }
            key = found.value();
        }
    }
    m_indexed = true;
}

int HiveFile::childKey(int parent, const QString& component) const
{
    return m_keys.value({parent, component.toCaseFolded()}, -1);
}

int HiveFile::keyAt(const QStringList& path) const
{
    buildIndex();
    int key = 0;
    for (const QString& component : path) {
        key = childKey(key, component);
        if (key < 0)
            return -1;
    }
    return key;
}

int HiveFile::entryOf(const Section& s, const QString& name)
{
    if (!s.named) {
        s.names.clear();
        for (size_t i = 0; i < s.entries.size(); ++i) {
            if (s.entries[i].value)
                s.names.insert(s.entries[i].value->name.toCaseFolded(), int(i));
        }
        s.named = true;
    }
    return s.names.value(name.toCaseFolded(), -1);
}

int HiveFile::sectionIndex(const QStringList& path) const
{
    buildIndex();
    return m_index.value(pathKey(path), -1);
}

QStringList HiveFile::spelled(const QStringList& path) const
{
    // Each component keeps the spelling of the first section that shares it (and all before it).
    QStringList first = path;
    std::vector<bool> fixed(path.size(), false);
    for (const Section& s : m_sections) {
        if (s.broken)
            continue;
        for (qsizetype i = 0; i < first.size() && i < s.path.size() && sameName(first[i], s.path[i]); ++i) {
            if (!fixed[i]) {
                first[i] = s.path[i];
                fixed[i] = true;
            }
        }
    }
    return first;
}

bool HiveFile::keyExists(const QStringList& path) const
{
    // A key that has no section of its own exists through a section below it, found by its path,
    // not by a walk through the sections (a read under a missing key asks this).
    return keyAt(path) >= 0;
}

void HiveFile::createKey(const QStringList& path)
{
    if (sectionIndex(path) >= 0)
        return;
    Section section{spelled(path), {}};
    // A key that exists only through deeper keys gets its section just before the first of them,
    // so the order of creation stays as it was.
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (isUnder(m_sections[i], path)) {
            m_sections.insert(m_sections.begin() + static_cast<std::ptrdiff_t>(i), std::move(section));
            m_indexed = false;
            return;
        }
    }
    // A new key goes after the last section below its nearest existing ancestor (grouping the
    // file by key; it still comes after all its existing siblings).
    for (qsizetype depth = path.size() - 1; depth > 0; --depth) {
        const QStringList ancestor = path.mid(0, depth);
        for (size_t i = m_sections.size(); i-- > 0;) {
            if (isUnder(m_sections[i], ancestor)) {
                m_sections.insert(m_sections.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(section));
                m_indexed = false;
                return;
            }
        }
    }
    m_sections.push_back(std::move(section));
    m_indexed = false;
}

bool HiveFile::deleteKey(const QStringList& path)
{
    if (path.isEmpty() || !keyExists(path))
        return false;
    const QStringList parent = spelled(path).mid(0, path.size() - 1);
    std::ptrdiff_t firstRemoved = -1;
    for (size_t i = 0; i < m_sections.size();) {
        if (isUnder(m_sections[i], path)) {
            if (firstRemoved < 0)
                firstRemoved = static_cast<std::ptrdiff_t>(i);
            m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    m_indexed = false;
    // The parent key stays, even when it existed only through the deleted one.
    if (!parent.isEmpty() && !keyExists(parent))
        m_sections.insert(m_sections.begin() + firstRemoved, Section{parent, {}});
    m_indexed = false;
    return true;
}

QStringList HiveFile::subKeys(const QStringList& path) const
{
    // The sub-keys as the index holds them, not gathered from every section on each call.
    const int key = keyAt(path);
    return key < 0 ? QStringList() : m_keyChildren[size_t(key)];
}

const Value* HiveFile::findValue(const QStringList& path, const QString& name) const
{
    const int idx = sectionIndex(path);
    if (idx < 0)
        return nullptr;
    const Section& s = m_sections[size_t(idx)];
    const int entry = entryOf(s, name);
    return entry < 0 ? nullptr : &*s.entries[size_t(entry)].value;
}

QStringList HiveFile::valueNames(const QStringList& path) const
{
    QStringList out;
    const int idx = sectionIndex(path);
    if (idx < 0)
        return out;
    for (const Entry& e : m_sections[idx].entries) {
        if (e.value)
            out << e.value->name;
    }
    return out;
}

void HiveFile::setValue(const QStringList& path, const Value& value)
{
    createKey(path);
    Section& s = m_sections[size_t(sectionIndex(path))];
    if (const int entry = entryOf(s, value.name); entry >= 0) {
        Entry& e = s.entries[size_t(entry)];
        const QString name = e.value->name;
        e.value = value;
        e.value->name = name;
        return;
    }
    s.names.insert(value.name.toCaseFolded(), int(s.entries.size()));
    s.entries.push_back(Entry{value, {}});
}

bool HiveFile::deleteValue(const QStringList& path, const QString& name)
{
    const int idx = sectionIndex(path);
    if (idx < 0)
        return false;
    Section& s = m_sections[size_t(idx)];
    const int entry = entryOf(s, name);
    if (entry < 0)
        return false;
    s.entries.erase(s.entries.begin() + entry);
    s.named = false;   // the later entries moved
    return true;
}

} // namespace tvk::reg
