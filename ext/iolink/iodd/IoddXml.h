#pragma once
// Reading IODD documents through the system's DOM: selections whose prefix "my" stands for the
// namespace of the document's root element (so files of either IODD version read alike), attributes
// of the XML Schema instance namespace ("xsi:type"), and the text lookup by identifier.
#include <QHash>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::iolink {

inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The namespace URI of an element or attribute name as declared where the node stands.
QString namespaceOf(const xml::Node& element, const QString& qualifiedName);

class IoddSelector {
public:
    IoddSelector() = default;
    explicit IoddSelector(const QString& namespaceUri) : m_ns(namespaceUri) {}
    // Binds "my" to the namespace of the document's root element.
    static IoddSelector forDocument(const xml::Document& doc);

    // The expression with each step "my:Name" matched by local name and namespace.
    QString translate(const QString& xpath) const;
    xml::Node one(const xml::Node& context, const QString& xpath) const;
    xml::NodeList all(const xml::Node& context, const QString& xpath) const;
    const QString& namespaceUri() const { return m_ns; }

private:
    QString m_ns;
};

// The attribute of the element whose local name is localName in the XML Schema instance namespace
// (whatever prefix the file gives it); present is set when there is one.
QString xsiAttribute(const xml::Node& element, const QString& localName, bool* present = nullptr);

// The "value" of the first text element of the list whose "id" equals id exactly; empty otherwise.
// It walks the list: a reader that looks up many texts uses a TextTable.
QString LookupText(const xml::NodeList& texts, const QString& id);

// The texts of a text list by identifier, read once: each lookup gives what LookupText gives (the
// first text of an identifier counts) without walking the list again.
class TextTable {
public:
    TextTable() = default;
    explicit TextTable(const xml::NodeList& texts);
    QString lookup(const QString& id) const { return m_texts.value(id); }

private:
    QHash<QString, QString> m_texts;
};

} // namespace tvk::iolink
