// Old INI register scripts: any file (in any encoding, or refused by name) converts under any
// name, as a terminal and as a coupler script, into a text that loads as an XML script, and the
// colouring of that text keeps every character of it.
#include "app/core/modHighlight.h"
#include "app/tools/scripts/IniProfile.h"
#include "app/tools/scripts/ScriptConversion.h"
#include "app/tools/scripts/modScript.h"
#include "platform/xml/Xml.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tvk::tools::scripts;

namespace {

void check(const QString& converted)
{
    tvk::xml::Document doc;
    if (!doc.loadXML(converted) || scriptElement(doc).isNull()) {
        std::fprintf(stderr, "a converted script does not load: %s\n", qPrintable(doc.parseError().text()));
        std::abort();
    }
    QString shown;
    for (const auto& run : tvk::app::modHighlight::highlightRuns(converted))
        shown += run.text;
    if (shown != converted) {
        std::fprintf(stderr, "the colouring changed the text\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString problem;
    const IniProfile ini =
        IniProfile::fromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &problem);
    if (!problem.isEmpty() && !ini.sectionNames().isEmpty()) {
        std::fprintf(stderr, "a script refused as it \"%s\" has sections\n", qPrintable(problem));
        std::abort();
    }
    for (const QString& name : ini.sectionNames())
        (void)ini.value(name, QStringLiteral("Init1"));
    // The script's name comes from its file's name, which may hold anything: here the first
    // section's name stands in for it (and for the stamp).
    const QStringList sections = ini.sectionNames();
    const QString name = sections.isEmpty() ? QStringLiteral("fuzz") : scriptName(sections.first());
    const QString stamp = sections.size() < 2 ? QStringLiteral("1/1/26 00:00") : sections.at(1);
    check(convertTerminalScript(ini, name, stamp));
    check(convertCouplerScript(ini, name, stamp));
    return 0;
}
