// Reading and writing the catalogue's XML file.
//
// File: root terminalDescriptions with channels/channel (id, name[@LcId], sizeIn, sizeOut,
// parameter, variables/variable) and terminals/terminal (type, subType, abbreviation, name[@LcId],
// bitTerm, group, table9Entry, channelCount, image, fieldbus/<bus key> = channel id). Every value is
// an element's text; where an element occurs twice the first one counts.
#include <algorithm>
#include <map>
#include <set>

#include <QHash>

#include "platform/xml/Xml.h"
#include "services/mapping/catalogue/TermDescriptions.h"

namespace tvk::mapping {

namespace {

const QString kEnglish = QStringLiteral("1033");
const QString kGerman = QStringLiteral("1031");

// A value that cannot be read ends the whole load.
struct ReadError {
    QString text;
};

QString where(const xml::Node& node)
{
    QString path;
    for (xml::Node n = node; n && n.isElement(); n = n.parentNode())
        path = path.isEmpty() ? n.nodeName() : n.nodeName() + QLatin1Char('/') + path;
    return path;
}

// The first child element's text, or nothing.
bool childText(const xml::Node& parent, const QString& name, QString& text)
{
    const xml::Node child = parent.childElement(name);
    if (!child)
        return false;
    text = child.text();
    return true;
}

bool childNumber(const xml::Node& parent, const QString& name, long long& value)
{
    QString text;
    if (!childText(parent, name, text))
        return false;
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ReadError{QStringLiteral("%1/%2: \"%3\" is not a number").arg(where(parent), name, text)};
    return true;
}

template <class T>
void readInt(const xml::Node& parent, const QString& name, T& field)
{
    long long v = 0;
    if (childNumber(parent, name, v))
        field = static_cast<T>(v);
}

// English and German names; false when both are empty (one empty takes the other).
bool readNames(const xml::Node& element, QStringList& names)
{
    QString en;
    QString de;
    for (const xml::Node& n : element.childElements(QStringLiteral("name"))) {
        const QString lang = n.attribute(QStringLiteral("LcId"));
        if (lang == kEnglish && en.isNull())
            en = n.text();
        else if (lang == kGerman && de.isNull())
            de = n.text();
    }
    if (en.isEmpty() && de.isEmpty()) {
        names = QStringList{QString(), QString()};
        return false;
    }
    if (en.isEmpty())
        en = de;
    if (de.isEmpty())
        de = en;
    names = QStringList{en, de};
    return true;
}

QByteArray decodeBinary(const QString& text, const xml::Node& at)
{
    QByteArray bytes;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        if (!ok || v > 0xFF)
            throw ReadError{QStringLiteral("%1/parameter: \"%2\" is not a byte string").arg(where(at), text)};
        bytes.append(static_cast<char>(v));
    }
    return bytes;
}

QString encodeBinary(const QByteArray& bytes)
{
    QStringList parts;
    for (char c : bytes)
        parts << QStringLiteral("%1").arg(static_cast<uint8_t>(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

bool readVariable(const xml::Node& e, VarDesc& v)
{
    if (!readNames(e, v.names))
        return false;
    readInt(e, QStringLiteral("inOut"), v.inOut);
    readInt(e, QStringLiteral("size"), v.size);
    readInt(e, QStringLiteral("offs"), v.offs);
    QString type;
    if (childText(e, QStringLiteral("type"), type))
        v.type = typeCodeFromText(type);
    readInt(e, QStringLiteral("flags"), v.flags);
    return true;
}

bool readChannel(const xml::Node& e, ChannelDesc& c)
{
    if (!readNames(e, c.names))
        return false;
    readInt(e, QStringLiteral("sizeIn"), c.sizeIn);
    readInt(e, QStringLiteral("sizeOut"), c.sizeOut);
    c.parameter.clear();
    QString parameter;
    if (childText(e, QStringLiteral("parameter"), parameter))
        c.parameter = decodeBinary(parameter, e);
    c.variables.clear();
    for (const xml::Node& var : e.selectNodes(QStringLiteral("variables/variable"))) {
        VarDesc v;
        readVariable(var, v);   // appended whether its names were there or not
        c.variables.push_back(v);
    }
    return true;
}

bool readTruth(const xml::Node& parent, const QString& name, int& field)
{
    QString text;
    if (!childText(parent, name, text))
        return false;
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
        field = 1;
    else if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
        field = 0;
    else
        throw ReadError{QStringLiteral("%1/%2: \"%3\" is not a truth value").arg(where(parent), name, text)};
    return true;
}

} // namespace

// The state of one load: the channel elements by id and the channels read so far.
class LoadContext {
public:
    xml::Document doc;
    std::map<long long, xml::Node> channelElements;
    std::map<long long, std::pair<ChannelDesc, int>> cache;   // channel, read with names
    std::vector<std::unique_ptr<TermDesc>> read;
};

namespace {

bool readTerminal(const xml::Node& e, TermDesc& d, LoadContext& ctx)
{
    if (!readNames(e, d.names))
        return false;
    long long v = 0;
    if (childNumber(e, QStringLiteral("type"), v))
        d.typeWord = static_cast<uint32_t>(v);
    if (childNumber(e, QStringLiteral("subType"), v))
        d.typeWord += static_cast<uint32_t>(static_cast<uint8_t>(v)) << 24;
    childText(e, QStringLiteral("abbreviation"), d.abbreviation);
    readTruth(e, QStringLiteral("bitTerm"), d.bitTerm);
    readInt(e, QStringLiteral("channelCount"), d.channelCount);
    readInt(e, QStringLiteral("image"), d.image);
    d.table9Entry = 0;
    if (childNumber(e, QStringLiteral("table9Entry"), v))
        d.table9Entry = static_cast<uint16_t>(v & 0xFFFF);
    QString group;
    if (!childText(e, QStringLiteral("group"), group))
        return false;
    const GroupRow* row = findGroup(group);
    d.group = row ? row->number : 0;

    const xml::Node fieldbus = e.childElement(QStringLiteral("fieldbus"));
    for (int b = 0; b < kFieldbusCount; ++b) {
        ChannelDesc channel;
        int supported = 0;
        long long id = 0;
        if (fieldbus && childNumber(fieldbus, fieldbusKeys()[b], id)) {
            auto cached = ctx.cache.find(id);
            if (cached != ctx.cache.end()) {
                // A channel without names counts as not supported for every terminal that uses it.
                channel = cached->second.first;
                supported = cached->second.second;
            } else if (auto el = ctx.channelElements.find(id); el != ctx.channelElements.end()) {
                supported = readChannel(el->second, channel) ? 1 : 0;
                ctx.cache.emplace(id, std::make_pair(channel, supported));
            }
        }
        // A channel named by many terminals shares its variables with each of them (they are
        // copied only when one terminal changes them), so a small file cannot ask for gigabytes.
        d.busSupported[b] = supported;
        d.busChannels[b] = channel;
    }
    return true;
}

} // namespace

bool TermDescriptions::loadDocument(LoadContext& ctx)
{
    const xml::Node root = ctx.doc.documentElement();
    if (!root || root.nodeName() != QLatin1String("terminalDescriptions"))
        return true;   // nothing to read
    try {
        for (const xml::Node& ch : root.selectNodes(QStringLiteral("channels/channel"))) {
            long long id = 0;
            if (childNumber(ch, QStringLiteral("id"), id))
                ctx.channelElements.emplace(id, ch);   // the first channel of an id counts
        }
        for (const xml::Node& term : root.selectNodes(QStringLiteral("terminals/terminal"))) {
            auto d = std::make_unique<TermDesc>(this);
            if (readTerminal(term, *d, ctx))
                ctx.read.push_back(std::move(d));
        }
    } catch (const ReadError& e) {
        m_lastError = QStringLiteral("Error reading terminal descriptions\n%1\nNo terminal descriptions loaded").arg(e.text);
        return false;
    }
    for (auto& d : ctx.read)
        add(std::move(d));
    return true;
}

namespace {

QString parseErrorText(const xml::ParseError& e, const QString& source)
{
    return QStringLiteral("Error parsing terminal descriptions\nXML pasing error: %1\n%2\nLine %3 Linepos %4\n"
                          "No terminal descriptions loaded")
        .arg(e.reason, source)
        .arg(e.line)
        .arg(e.column);
}

} // namespace

bool TermDescriptions::loadXml(const QString& path)
{
    m_lastError.clear();
    LoadContext ctx;
    if (!ctx.doc.load(path)) {
        m_lastError = parseErrorText(ctx.doc.parseError(), path);
        return false;
    }
    return loadDocument(ctx);
}

bool TermDescriptions::loadXmlText(const QString& text, const QString& sourceName)
{
    m_lastError.clear();
    LoadContext ctx;
    if (!ctx.doc.loadXML(text)) {
        m_lastError = parseErrorText(ctx.doc.parseError(), sourceName);
        return false;
    }
    return loadDocument(ctx);
}

namespace {

void writeNames(xml::Node& parent, const QStringList& names)
{
    if (names.size() > 0)
        parent.appendElement(QStringLiteral("name"), names[0]).setAttribute(QStringLiteral("LcId"), kEnglish);
    if (names.size() > 1)
        parent.appendElement(QStringLiteral("name"), names[1]).setAttribute(QStringLiteral("LcId"), kGerman);
}

void writeChannel(xml::Node& e, const ChannelDesc& c)
{
    writeNames(e, c.names);
    e.appendElement(QStringLiteral("sizeIn"), QString::number(c.sizeIn));
    e.appendElement(QStringLiteral("sizeOut"), QString::number(c.sizeOut));
    if (!c.parameter.isEmpty())
        e.appendElement(QStringLiteral("parameter"), encodeBinary(c.parameter));
    xml::Node vars = e.appendElement(QStringLiteral("variables"));
    for (const VarDesc& v : c.variables) {
        xml::Node ve = vars.appendElement(QStringLiteral("variable"));
        writeNames(ve, v.names);
        ve.appendElement(QStringLiteral("inOut"), QString::number(v.inOut));
        ve.appendElement(QStringLiteral("size"), QString::number(v.size));
        ve.appendElement(QStringLiteral("offs"), QString::number(v.offs));
        ve.appendElement(QStringLiteral("type"), typeTextForCode(v.type));
        if (v.flags != 0)
            ve.appendElement(QStringLiteral("flags"), QString::number(v.flags));
    }
}

// Appends a text to a key: its length and its characters, so that a null and an empty text give
// the same key, as they compare equal.
void appendText(QByteArray& key, const QString& text)
{
    const qsizetype n = text.size();
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(reinterpret_cast<const char*>(text.constData()), n * qsizetype(sizeof(QChar)));
}

void appendInt(QByteArray& key, qint64 value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendTexts(QByteArray& key, const QStringList& texts)
{
    appendInt(key, texts.size());
    for (const QString& t : texts)
        appendText(key, t);
}

// The channels written to the file, each once. A channel of a terminal is written as the first one
// saved that is the same or compatible with it (a parameter block missing on one side). Channels that
// agree in everything but the parameter block are kept together under one key, so that a channel is
// matched without comparing it with every other; the variables' key is made once per shared list.
class SavedChannels {
public:
    // The 1-based id of the channel as written, saving it when no written one takes it.
    size_t idOf(const ChannelDesc& c)
    {
        Group& g = m_groups[keyOf(c)];
        size_t j = kNone;
        if (!g.any) {
            g.any = true;
        } else if (c.parameter.isEmpty()) {
            j = g.first;   // every channel of the group is compatible with one without a block
        } else {
            const size_t same = g.byParameter.value(c.parameter, kNone);
            const size_t open = g.withoutParameter.empty() ? kNone : *g.withoutParameter.begin();
            j = std::min(same, open);
            if (j != kNone && j == open && j != same) {
                m_saved[j].parameter = c.parameter;   // the block it lacked is taken from this one
                g.withoutParameter.erase(g.withoutParameter.begin());
                g.byParameter.insert(c.parameter, j);
            }
        }
        if (j == kNone) {
            j = m_saved.size();
            m_saved.push_back(c);
            if (j < g.first || g.first == kNone)
                g.first = j;
            if (c.parameter.isEmpty())
                g.withoutParameter.insert(j);
            else if (!g.byParameter.contains(c.parameter))
                g.byParameter.insert(c.parameter, j);
        }
        return j + 1;
    }

    const std::vector<ChannelDesc>& saved() const { return m_saved; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Group {
        bool any = false;
        size_t first = kNone;
        std::set<size_t> withoutParameter;
        QHash<QByteArray, size_t> byParameter;
    };

    QByteArray keyOf(const ChannelDesc& c)
    {
        QByteArray key;
        appendTexts(key, c.names);
        appendInt(key, c.sizeIn);
        appendInt(key, c.sizeOut);
        const auto known = m_variableKeys.constFind(c.variables.constData());
        if (known != m_variableKeys.cend() && known->first == c.variables.size()) {
            key += known->second;
            return key;
        }
        QByteArray vars;
        appendInt(vars, c.variables.size());
        for (const VarDesc& v : c.variables) {
            appendTexts(vars, v.names);
            for (int value : {v.inOut, v.size, v.offs, v.type, v.flags})
                appendInt(vars, value);
        }
        m_variableKeys.insert(c.variables.constData(), {c.variables.size(), vars});
        key += vars;
        return key;
    }

    std::vector<ChannelDesc> m_saved;
    QHash<QByteArray, Group> m_groups;
    // The variables' key by the shared list it was made of (the terminals keep the lists alive).
    QHash<const VarDesc*, std::pair<qsizetype, QByteArray>> m_variableKeys;
};

xml::Document buildDocument(const std::vector<std::unique_ptr<TermDesc>>& terminals)
{
    xml::Document doc;
    doc.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    xml::Node root = doc.createRoot(QStringLiteral("terminalDescriptions"));
    xml::Node channels = root.appendElement(QStringLiteral("channels"));
    xml::Node terms = root.appendElement(QStringLiteral("terminals"));
    SavedChannels saved;
    for (const auto& d : terminals) {
        xml::Node t = terms.appendElement(QStringLiteral("terminal"));
        t.appendElement(QStringLiteral("type"), QString::number(d->type()));
        t.appendElement(QStringLiteral("subType"), QString::number(static_cast<int8_t>(d->subType())));
        t.appendElement(QStringLiteral("abbreviation"), d->abbreviation);
        writeNames(t, d->names);
        t.appendElement(QStringLiteral("bitTerm"), QString::number(d->bitTerm));
        const GroupRow* row = findGroup(d->group);
        t.appendElement(QStringLiteral("group"), row ? QString::fromLatin1(row->key) : QString());
        if (d->table9Entry != 0)
            t.appendElement(QStringLiteral("table9Entry"), QString::number(d->table9Entry));
        t.appendElement(QStringLiteral("channelCount"), QString::number(d->channelCount));
        t.appendElement(QStringLiteral("image"), QString::number(d->image));
        xml::Node fb = t.appendElement(QStringLiteral("fieldbus"));
        for (int b = 0; b < kFieldbusCount; ++b) {
            if (!d->busSupported[b])
                continue;
            fb.appendElement(fieldbusKeys()[b], QString::number(saved.idOf(d->busChannels[b])));
        }
    }
    for (size_t j = 0; j < saved.saved().size(); ++j) {
        xml::Node c = channels.appendElement(QStringLiteral("channel"));
        c.appendElement(QStringLiteral("id"), QString::number(j + 1));
        writeChannel(c, saved.saved()[j]);
    }
    return doc;
}

} // namespace

bool TermDescriptions::saveXml(const QString& path) const
{
    m_lastError.clear();
    const xml::Document doc = buildDocument(m_terminals);
    if (!doc.save(path)) {
        m_lastError = doc.errorString();
        return false;
    }
    return true;
}

QString TermDescriptions::toXmlText() const
{
    return buildDocument(m_terminals).xml();
}

} // namespace tvk::mapping
