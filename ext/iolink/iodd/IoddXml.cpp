/*
 * Selects elements of a loaded document by expressions whose prefix "my" stands for the root
 * element's namespace, and looks up texts by identifier. forDocument reads that namespace; one and
 * all then match a lone step against the children directly, while any longer expression goes
 * through translate to the DOM's own XPath. Both routes must select the same nodes. namespaceOf
 * serves the direct route and xsiAttribute, so the prefixes may differ from file to file.
 */
#include "ext/iolink/iodd/IoddXml.h"

#include <QRegularExpression>

namespace tvk::iolink {

// Walks from the element towards the root, so the nearest declaration wins; an xmlns="" on the way
// ends the walk and gives no namespace. For "a:b" the declaration sought is "xmlns:a", for "b" it
// is "xmlns".
QString namespaceOf(const xml::Node& element, const QString& qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    const QString declaration = colon < 0 ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + qualifiedName.left(colon);
    if (colon < 0 && qualifiedName != element.nodeName())
        return {};   // an attribute without prefix is in no namespace
    for (xml::Node n = element; n && n.isElement(); n = n.parentNode()) {
        if (n.hasAttribute(declaration))
            return n.attribute(declaration);
    }
    // The XML namespaces standard binds the prefix xml without a declaration, so the walk may find
    // none for it.
    if (colon >= 0 && qualifiedName.left(colon) == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    return {};
}

IoddSelector IoddSelector::forDocument(const xml::Document& doc)
{
    const xml::Node root = doc.documentElement();
    return IoddSelector(root ? namespaceOf(root, root.nodeName()) : QString());
}

QString IoddSelector::translate(const QString& xpath) const
{
    static const QRegularExpression step(QStringLiteral("my:([A-Za-z_][A-Za-z0-9_.-]*)"));
    const QString ns = xml::xpathLiteral(m_ns);
    QString out;
    qsizetype done = 0;
    // Text between matches is copied as it stands: in "my:A/@id" only "my:A" is replaced, and
    // "/@id" is added after the loop.
    for (auto it = step.globalMatch(xpath); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += xpath.mid(done, m.capturedStart() - done);
        out += QStringLiteral("*[local-name()=") + xml::xpathLiteral(m.captured(1)) + QStringLiteral(" and namespace-uri()=")
               + ns + QStringLiteral("]");
        done = m.capturedEnd();
    }
    return out + xpath.mid(done);
}

namespace {

// The local name of a selection that is one step "my:Name" alone, or an empty view.
QStringView singleStep(const QString& xpath)
{
    if (!xpath.startsWith(QLatin1String("my:")) || xpath.size() == 3)
        return {};
    for (qsizetype i = 3; i < xpath.size(); ++i) {
        const QChar c = xpath[i];
        // Must accept the same names as the pattern in translate, where a digit, dot or hyphen may
        // not come first. A "/" or "[" fails here and sends the expression to the XPath route.
        const bool nameChar = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_') || (i > 3 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                                                   || c == QLatin1Char('-')));
        if (!nameChar)
            return {};
    }
    // The view points into xpath and is valid only while the caller's string lives.
    return QStringView(xpath).sliced(3);
}

// The element children of that local name in the namespace, in document order (all of them, or
// the first): what the step selects, without building and compiling an expression each time.
xml::NodeList childrenNamed(const xml::Node& context, QStringView local, const QString& ns, bool firstOnly)
{
    xml::NodeList out;
    for (const xml::Node& child : context.childElements()) {
        const QString name = child.nodeName();
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        // Without a prefix colon is -1 and the whole name is compared. Testing the local name
        // first spares other children the climb through their ancestors.
        if (QStringView(name).sliced(colon + 1) != local || namespaceOf(child, name) != ns)
            continue;
        out.push_back(child);
        if (firstOnly)
            break;
    }
    return out;
}

} // namespace

xml::Node IoddSelector::one(const xml::Node& context, const QString& xpath) const
{
    if (!context)
        return {};
    if (const QStringView local = singleStep(xpath); !local.isEmpty()) {
        xml::NodeList found = childrenNamed(context, local, m_ns, true);
        return found.empty() ? xml::Node() : std::move(found.front());
    }
    return context.selectSingleNode(translate(xpath));
}

xml::NodeList IoddSelector::all(const xml::Node& context, const QString& xpath) const
{
    if (!context)
        return {};
    if (const QStringView local = singleStep(xpath); !local.isEmpty())
        return childrenNamed(context, local, m_ns, false);
    return context.selectNodes(translate(xpath));
}

QString xsiAttribute(const xml::Node& element, const QString& localName, bool* present)
{
    if (present)
        *present = false;
    if (!element)
        return {};
    for (const auto& [name, value] : element.attributes()) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon < 0 || name.mid(colon + 1) != localName)
            continue;
        if (namespaceOf(element, name) == kXsiNamespace) {
            if (present)
                *present = true;
            return value;
        }
    }
    return {};
}

QString LookupText(const xml::NodeList& texts, const QString& id)
{
    for (const xml::Node& t : texts) {
        // An element without an id is no match, not even when an empty id is looked up.
        if (t.isElement() && t.hasAttribute(QStringLiteral("id")) && t.attribute(QStringLiteral("id")) == id)
            return t.attribute(QStringLiteral("value"));
    }
    return {};
}

TextTable::TextTable(const xml::NodeList& texts)
{
    const QString id = QStringLiteral("id");
    m_texts.reserve(static_cast<qsizetype>(texts.size()));
    for (const xml::Node& t : texts) {
        if (!t.isElement() || !t.hasAttribute(id))
            continue;
        const QString key = t.attribute(id);
        // QHash::insert would replace the earlier value, and the last text of a repeated
        // identifier would count instead of the first.
        if (!m_texts.contains(key))
            m_texts.insert(key, t.attribute(QStringLiteral("value")));
    }
}

} // namespace tvk::iolink
