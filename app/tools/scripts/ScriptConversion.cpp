#include "app/tools/scripts/ScriptConversion.h"

#include <algorithm>

#include "app/tools/scripts/ScriptValues.h"

namespace tvk::tools::scripts {

namespace {

const QString kMissing = QStringLiteral("Unbekannt");

// Characters that an XML file cannot hold at all (control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, lone surrogates) as U+FFFD, so that the converted file still
// loads and the odd character shows where it was.
QString holdable(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        const bool high = QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode());
        if (high) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Markup characters escaped, and what holdable() replaces.
QString escaped(const QString& text)
{
    QString out = holdable(text);
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

// A text as it may stand inside a comment: a comment ends at the first "--", so a blank goes
// between two hyphens ("line3-->pump" reads "line3- ->pump"); what holdable() replaces as well.
// (Each comment written here ends in a blank before its "-->", so a text that ends in a hyphen
// stays inside.)
QString commentText(const QString& text)
{
    const QString in = holdable(text);
    QString out;
    out.reserve(in.size() + in.size() / 4);
    for (const QChar c : in) {
        if (c == u'-' && !out.isEmpty() && out.back() == u'-')
            out += u' ';
        out += c;
    }
    return out;
}

// The register block of one present key at the given indentation (terminal 5, coupler 10 blanks).
QString registerBlock(const QString& entry, int indent)
{
    const qsizetype comma = entry.indexOf(u',');
    const QString offset = comma < 0 ? QString() : entry.left(comma);
    const QString value = entry.mid(comma + 1, 50);
    const QString outer(indent, u' ');
    const QString inner(indent + 5, u' ');
    return outer + QStringLiteral("<Register>") + kCrLf                                          //
        + inner + QStringLiteral("<Offset>") + escaped(offset) + QStringLiteral("</Offset>") + kCrLf    //
        + inner + QStringLiteral("<Value>") + escaped(value) + QStringLiteral("</Value>") + kCrLf       //
        + inner + QStringLiteral("<!--  optional: description -->") + kCrLf                     //
        + inner + QStringLiteral("<Desc></Desc>") + kCrLf                                          //
        + outer + QStringLiteral("</Register>") + kCrLf;
}

QString blocksOf(const IniProfile& ini, const QString& section, int lastKey, int indent)
{
    QString blocks;
    for (int k = 1; k <= lastKey; ++k) {
        const QString entry = ini.value(section, QStringLiteral("Init") + QString::number(k), kMissing);
        if (entry != kMissing)
            blocks += registerBlock(entry, indent);
    }
    return blocks;
}

} // namespace

QString buildStamp(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::ShortFormat);
}

QString scriptName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString file = path.mid(slash + 1);
    const qsizetype point = file.indexOf(u'.');
    return point < 0 ? file : file.left(point);
}

QString shownText(const QString& converted, qsizetype longest)
{
    longest = std::max<qsizetype>(longest, 2);
    QString shown;
    shown.reserve(converted.size() + converted.size() / longest + 1);
    qsizetype run = 0;   // characters of the line shown so far
    const qsizetype size = converted.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = converted[i];
        if (c == u'\r' && i + 1 < size && converted[i + 1] == u'\n')
            continue;
        if (c == u'\n') {
            shown += c;
            run = 0;
            continue;
        }
        if (run >= longest && !c.isLowSurrogate()) {
            shown += u'\n';
            run = 0;
        }
        shown += c;
        ++run;
    }
    return shown;
}

QString convertTerminalScript(const IniProfile& ini, const QString& name, const QString& stamp)
{
    return QStringLiteral("<!-- XML-syntax for terminal script init -->") + kCrLf
        + QStringLiteral("<!-- Build: ") + commentText(stamp) + QStringLiteral(" -->") + kCrLf
        + QStringLiteral("<!-- Terminal: ") + commentText(name) + QStringLiteral("  -->") + kCrLf
        + QStringLiteral("<Script>") + kCrLf
        + QStringLiteral("     <!--  Optional entry for description -->") + kCrLf
        + QStringLiteral("     <Desc>Terminal-script-initialisation for ") + escaped(name) + QStringLiteral("</Desc>")
        + kCrLf + blocksOf(ini, QStringLiteral("Initialisierung"), 1001, 5) + QStringLiteral("</Script>");
}

QString convertCouplerScript(const IniProfile& ini, const QString& name, const QString& stamp)
{
    QString tables;
    for (const QString& section : ini.sectionNames()) {
        if (section.isEmpty() || section == QLatin1String("Init"))
            continue;
        tables += QStringLiteral("     <Table>") + kCrLf + QStringLiteral("          <Nummer>")
            + escaped(section.mid(4, 255)) + QStringLiteral("</Nummer>") + kCrLf + blocksOf(ini, section, 5, 10)
            + QStringLiteral("     </Table>") + kCrLf;
    }
    return QStringLiteral("<!-- XML-syntax for Coupler script init -->") + kCrLf
        + QStringLiteral("<!-- Build: ") + commentText(stamp) + QStringLiteral(" -->") + kCrLf
        + QStringLiteral("<!-- Coupler: ") + commentText(name) + QStringLiteral("  -->") + kCrLf
        + QStringLiteral("<Script>") + kCrLf
        + QStringLiteral("<!--  Optional entry for description -->") + kCrLf
        + QStringLiteral("     <Desc>Coupler-script-initialisation for ") + escaped(name) + QStringLiteral("</Desc>")
        + kCrLf + QStringLiteral("     <!--  Coupler-tables  -->") + kCrLf + tables + QStringLiteral("</Script>");
}

} // namespace tvk::tools::scripts
