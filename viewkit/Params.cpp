/*
 * Writes and reads the small XML text that carries company, language, user data and display mode.
 * The writers join strings through element, and parse loads such a text into a Reading that starts
 * from the defaults and reports trouble in ok and error. requiredParamsNumber serves callers that
 * hold a loaded document and cannot go on without a value, so it throws instead. Both readers take
 * their numbers through parseWholeNumber.
 */
#include "viewkit/Params.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/xml/Xml.h"
#include "viewkit/NumberText.h"

namespace tvk {

namespace {

// The record's UserData goes in as element text, so that the text stays one well-formed element
// whatever the record holds and reads back exactly: escaped as for any document, and a text of
// blanks only (which the reader would drop) as character references.
QString elementText(const QString& s)
{
    if (!s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; }))
        return QStringLiteral("&#32;").repeated(s.size());
    return xml::escapeText(s);
}

// The value goes in as it is, so it must be escaped already; numbers need no escaping, UserData
// passes through elementText first.
QString element(const char* name, const QString& value)
{
    const QString n = QLatin1String(name);
    return u'<' + n + u'>' + value + QLatin1String("</") + n + u'>';
}

const char kDeclaration[] = "<?xml version=\"1.0\" ?>";

} // namespace

QString Params::fullText() const
{
    return QLatin1String(kDeclaration) + QLatin1String("<Params>")
        + element("CompanyId", QString::number(CompanyId)) + element("LanguageId", QString::number(LanguageId))
        + element("UserData", elementText(UserData)) + element("DisplayMode", QString::number(DisplayMode))
        + QLatin1String("</Params>");
}

QString Params::shortText() const
{
    return QLatin1String(kDeclaration) + QLatin1String("<Params>")
        + element("CompanyId", QString::number(CompanyId)) + element("LanguageId", QString::number(LanguageId))
        + element("UserData", QStringLiteral("0")) + QLatin1String("</Params>");
}

QString Params::graphicsText(int32_t displayMode)
{
    return QLatin1String("<Params>") + element("DisplayMode", QString::number(displayMode))
        + QLatin1String("</Params>");
}

Params::Reading Params::parse(const QVariant& userData)
{
    Reading r;
    if (userData.typeId() != QMetaType::QString) {
        r.ok = false;
        r.error = QStringLiteral("the parameter is not a Params text");
        return r;
    }
    xml::Document doc;
    if (!doc.loadXML(userData.toString())) {
        r.ok = false;
        r.error = QStringLiteral("the Params text is malformed: ") + doc.parseError().text();
        return r;
    }
    const xml::Node root = doc.documentElement();
    if (!root || root.nodeName() != QLatin1String("Params")) {
        r.ok = false;
        r.error = QStringLiteral("the text has no root element Params");
        return r;
    }
    QStringList bad;
    // Sets has as soon as the element exists, even when its text is refused. With LanguageId "abc"
    // the field stays 7, hasLanguageId is true and the name joins bad, while the other elements
    // are still read.
    auto number = [&](const char* name, int32_t& field, bool& has) {
        const xml::Node e = root.childElement(QLatin1String(name));
        has = bool(e);
        if (!e)
            return;
        if (const auto v = parseWholeNumber(e.text()))
            field = *v;
        else
            bad << QStringLiteral("%1 \"%2\"").arg(QLatin1String(name), e.text());
    };
    number("CompanyId", r.params.CompanyId, r.hasCompanyId);
    number("LanguageId", r.params.LanguageId, r.hasLanguageId);
    number("DisplayMode", r.params.DisplayMode, r.hasDisplayMode);
    // Copied as text and not checked here; its meaning is left to the view.
    if (const xml::Node e = root.childElement(QStringLiteral("UserData"))) {
        r.hasUserData = true;
        r.params.UserData = e.text();
    }
    // Reported after all elements were read, so that one error lists every bad number and the good
    // fields keep their values.
    if (!bad.isEmpty()) {
        r.ok = false;
        r.error = QStringLiteral("Params holds no number in ") + bad.join(QStringLiteral(", "));
    }
    return r;
}

int32_t requiredParamsNumber(const xml::Document& params, const char* path)
{
    // The search starts at the document, so the path includes the root element.
    const xml::Node n = params.asNode().selectSingleNode(QLatin1String(path));
    if (!n)
        throw std::runtime_error(std::string("the Params text has no ") + path);
    const auto v = parseWholeNumber(n.text());
    if (!v)
        throw std::runtime_error(std::string(path) + " \"" + n.text().toStdString() + "\" is no number");
    return *v;
}

} // namespace tvk
