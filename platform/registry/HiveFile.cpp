#include "platform/registry/HiveFile.h"

#include <algorithm>
#include <QHash>
#include <QStringDecoder>

namespace tvk::reg {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

// The key path of a section header: its components joined by "\\", empty ones (leading, trailing
// and doubled backslashes) dropped.
QString joinedPath(QStringView inner)
{
    const bool plain = !inner.startsWith(u'\\') && !inner.endsWith(u'\\') && !inner.contains(QStringView(u"\\\\"));
    if (plain)
        return inner.toString();
    QString path;
    path.reserve(inner.size());
    qsizetype from = 0;
    while (from <= inner.size()) {
        qsizetype end = inner.indexOf(u'\\', from);
        if (end < 0)
            end = inner.size();
        if (end > from) {
            if (!path.isEmpty())
                path += u'\\';
            path += inner.mid(from, end - from);
        }
        from = end + 1;
    }
    return path;
}

// The next component of a joined key path from `from` on (its end in end); false past the last one.
bool nextComponent(QStringView path, qsizetype from, QStringView& component, qsizetype& end)
{
    if (from >= path.size())
        return false;
    end = path.indexOf(u'\\', from);
    if (end < 0)
        end = path.size();
    component = path.mid(from, end - from);
    return true;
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

HiveFile::HiveFile()
{
    clearIndex();
    m_indexed = true;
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
    // What makes the parse linear in the file's size: the sections by key path (the index, built
    // section by section), and per section the entry that holds each value name (a repeated name
    // resets the earlier entry).
    file.clearIndex();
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
    auto keepRaw = [&](QByteArrayView raw, bool malformed) {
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
                current->entries.push_back(Entry{std::nullopt, raw.toByteArray()});
            }
        } else if (!file.m_preamble.empty()) {
            file.m_preamble.back() += '\n';
            file.m_preamble.back() += raw;
        } else {
            file.m_preamble.push_back(raw.toByteArray());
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
        // The line's bytes are copied only where it is kept as it stands.
        const QByteArrayView raw(content.constData() + lineFrom, lineEnd - lineFrom);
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
            const QStringView inner = line.size() >= 2 ? line.mid(1, line.size() - 2) : QStringView();
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 2 || std::any_of(inner.begin(), inner.end(), isControl)) {
                // The lines up to the next good header belong to a key we cannot name: keep them
                // apart, so that nothing is read from them nor added to them. A broken header among
                // such lines is one of them. The header is the section's first line kept.
                if (quarantine) {
                    keepRaw(raw, true);
                    continue;
                }
                if (file.m_malformed++ == 0)
                    file.m_firstMalformed = lineNo;
                Section broken;
                broken.broken = true;
                broken.entries.push_back(Entry{std::nullopt, raw.toByteArray()});
                file.m_sections.push_back(std::move(broken));
                current = &file.m_sections.back();
                quarantine = true;
                continue;
            }
            quarantine = false;
            file.m_sections.push_back(Section{joinedPath(inner), {}});
            const int added = static_cast<int>(file.m_sections.size()) - 1;
            KeyNode& key = file.m_keys[size_t(file.indexSection(added))];
            if (key.section >= 0) {
                // A repeated section adds to the first (its path is in the index already, so no key
                // names it).
                file.m_sections.pop_back();
            } else {
                key.section = added;
            }
            currentIndex = size_t(key.section);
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
    file.m_indexed = true;
    file.indexWhole();
    return file;
}

void HiveFile::indexWhole() const
{
    buildIndex();
    for (const Section& s : m_sections)
        entryOf(s, QString());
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
        if (!s.broken) {   // a broken section's header is its first line kept
            out += '[';
            out += s.path.toUtf8();
            out += "]\n";
        }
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

bool HiveFile::isUnder(const Section& s, const QStringList& prefix)
{
    if (s.broken)
        return false;
    const QStringView path(s.path);
    qsizetype from = 0;
    for (const QString& wanted : prefix) {
        QStringView component;
        qsizetype end = 0;
        if (!nextComponent(path, from, component, end) || !sameName(component, wanted))
            return false;
        from = end + 1;
    }
    return true;
}

void HiveFile::clearIndex() const
{
    m_keys.clear();
    m_keys.emplace_back();
    m_slots.assign(16, -1);
    m_indexed = false;
}

size_t HiveFile::nameHash(int parent, QStringView folded)
{
    return qHash(folded, size_t(parent) * 0x9E3779B97F4A7C15ull + 1);
}

QStringView HiveFile::nameOf(const KeyNode& key) const
{
    QStringView component;
    qsizetype end = 0;
    nextComponent(m_sections[size_t(key.nameSection)].path, key.nameFrom, component, end);
    return component;
}

void HiveFile::growSlots() const
{
    const size_t size = m_slots.size() * 2;
    std::vector<int32_t>().swap(m_slots);   // the old table goes before the new one is taken
    m_slots.assign(size, -1);
    const size_t mask = m_slots.size() - 1;
    for (size_t k = 1; k < m_keys.size(); ++k) {
        const QString folded = nameOf(m_keys[k]).toString().toCaseFolded();
        size_t at = nameHash(m_keys[k].parent, folded) & mask;
        while (m_slots[at] >= 0)
            at = (at + 1) & mask;
        m_slots[at] = int32_t(k);
    }
}

int HiveFile::childKey(int parent, QStringView component) const
{
    const QString folded = component.toString().toCaseFolded();
    const size_t mask = m_slots.size() - 1;
    for (size_t at = nameHash(parent, folded) & mask;; at = (at + 1) & mask) {
        const int32_t k = m_slots[at];
        if (k < 0)
            return -1;
        const KeyNode& key = m_keys[size_t(k)];
        if (key.parent == parent && nameOf(key).toString().toCaseFolded() == folded)
            return k;
    }
}

int HiveFile::indexSection(int section) const
{
    const QStringView path(m_sections[size_t(section)].path);
    int key = 0;
    QStringView component;
    qsizetype end = 0;
    for (qsizetype from = 0; nextComponent(path, from, component, end); from = end + 1) {
        const int child = childKey(key, component);
        if (child >= 0) {
            key = child;
            continue;
        }
        // A key first seen here: it takes its spelling from this section, and stands before the
        // sub-keys seen earlier (subKeys turns them round).
        KeyNode added;
        added.parent = key;
        added.nextSibling = m_keys[size_t(key)].firstChild;
        added.nameSection = section;
        added.nameFrom = int32_t(from);
        const int32_t k = int32_t(m_keys.size());
        m_keys.push_back(added);
        m_keys[size_t(key)].firstChild = k;
        if (m_keys.size() * 4 > m_slots.size() * 3) {
            growSlots();
        } else {
            const size_t mask = m_slots.size() - 1;
            size_t at = nameHash(key, component.toString().toCaseFolded()) & mask;
            while (m_slots[at] >= 0)
                at = (at + 1) & mask;
            m_slots[at] = k;
        }
        key = k;
    }
    return key;
}

void HiveFile::buildIndex() const
{
    if (m_indexed)
        return;
    clearIndex();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (!m_sections[i].broken)
            m_keys[size_t(indexSection(int(i)))].section = int32_t(i);   // sections are unique by path
    }
    m_indexed = true;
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
    const int key = keyAt(path);
    return key < 0 ? -1 : m_keys[size_t(key)].section;
}

QStringList HiveFile::spelled(const QStringList& path) const
{
    // Each component keeps the spelling of the first section that shares it (and all before it):
    // the index's name of its key.
    buildIndex();
    QStringList first = path;
    int key = 0;
    for (qsizetype i = 0; i < first.size(); ++i) {
        key = childKey(key, first[i]);
        if (key < 0)
            break;
        first[i] = nameOf(m_keys[size_t(key)]).toString();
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
    Section section{spelled(path).join(QLatin1Char('\\')), {}};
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
        m_sections.insert(m_sections.begin() + firstRemoved, Section{parent.join(QLatin1Char('\\')), {}});
    m_indexed = false;
    return true;
}

QStringList HiveFile::subKeys(const QStringList& path) const
{
    // The sub-keys as the index holds them, not gathered from every section on each call.
    const int key = keyAt(path);
    QStringList names;
    if (key < 0)
        return names;
    for (int child = m_keys[size_t(key)].firstChild; child >= 0; child = m_keys[size_t(child)].nextSibling)
        names << nameOf(m_keys[size_t(child)]).toString();
    std::reverse(names.begin(), names.end());   // in the order they first appear
    return names;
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
