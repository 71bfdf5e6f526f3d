#include "ext/iolink/iodd/IoddXml.h"

#include <QRegularExpression>

namespace tvk::iolink {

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
    for (auto it = step.globalMatch(xpath); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += xpath.mid(done, m.capturedStart() - done);
        out += QStringLiteral("*[local-name()=") + xml::xpathLiteral(m.captured(1)) + QStringLiteral(" and namespace-uri()=")
               + ns + QStringLiteral("]");
        done = m.capturedEnd();
    }
    return out + xpath.mid(done);
}

xml::Node IoddSelector::one(const xml::Node& context, const QString& xpath) const
{
    return context ? context.selectSingleNode(translate(xpath)) : xml::Node();
}

xml::NodeList IoddSelector::all(const xml::Node& context, const QString& xpath) const
{
    return context ? context.selectNodes(translate(xpath)) : xml::NodeList();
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
        if (t.isElement() && t.hasAttribute(QStringLiteral("id")) && t.attribute(QStringLiteral("id")) == id)
            return t.attribute(QStringLiteral("value"));
    }
    return {};
}

} // namespace tvk::iolink
