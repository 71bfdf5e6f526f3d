#pragma once
// Small element writers for the host's description of the master: texts, decimal and "#x"
// hexadecimal numbers, CDATA sections, and removal of children.
#include <cstdint>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::iolink::hostxml {

inline xml::Node text(xml::Node parent, const QString& name, const QString& value)
{
    return parent.appendElement(name, value);
}
inline xml::Node decimal(xml::Node parent, const QString& name, int32_t value)
{
    return parent.appendElement(name, QString::number(value));
}
// "#x" and the value in lower-case hexadecimal without leading zeros.
inline xml::Node hex(xml::Node parent, const QString& name, uint32_t value)
{
    return parent.appendElement(name, QStringLiteral("#x") + QString::number(value, 16));
}
xml::Node cdata(xml::Node parent, const QString& name, const QString& value);
// A new element inserted before the reference (appended when the reference is null).
xml::Node insertBefore(xml::Node parent, const xml::Node& reference, const QString& name);
void removeFirst(xml::Node parent, const QString& xpath);
// Removes every child element of that name. The children are walked one by one, so that the
// removals cost in proportion to them (a removal looks at every node the caller still holds).
void removeChildElements(xml::Node parent, const QString& name);

} // namespace tvk::iolink::hostxml
