/*
 * Edits the children of an XML node in place; both removal functions ignore a null parent, and a
 * search without a match changes nothing.
 */
#include "ext/iolink/host/HostXml.h"

namespace tvk::iolink::hostxml {

xml::Node cdata(xml::Node parent, const QString& name, const QString& value)
{
    // A CDATA section cannot hold "]]>"; such a text is split over two sections.
    QString body = value;
    // For a]]>b the first section holds a]] and the second >b.
    body.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    xml::Document d;
    // The two-argument arg fills both places in one pass, so a %1 within the value stays literal.
    if (!d.loadXML(QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(name, body)))
        return text(parent, name, value);
    return parent.appendChild(d.documentElement());
}

xml::Node insertBefore(xml::Node parent, const xml::Node& reference, const QString& name)
{
    if (reference.isNull())
        return parent.appendElement(name);
    return parent.insertBefore(xml::Document::createElement(name), reference);
}

void removeFirst(xml::Node parent, const QString& xpath)
{
    if (parent.isNull())
        return;
    const xml::Node n = parent.selectSingleNode(xpath);
    if (!n.isNull())
        parent.removeChild(n);
}

void removeChildElements(xml::Node parent, const QString& name)
{
    if (parent.isNull())
        return;
    xml::Node child = parent.firstChild();
    while (!child.isNull()) {
        // Fetched before the removal, which would cut the child off from its siblings.
        xml::Node next = child.nextSibling();
        if (child.isElement() && child.nodeName() == name)
            parent.removeChild(child);
        child = std::move(next);
    }
}

} // namespace tvk::iolink::hostxml
