/*
 * Supplies what the report views share: one module object with its log, the report texts, and the
 * common first steps of a refresh.
 */
#include "native/report/ReportModule.h"

#include <array>

namespace tvk::native {

NativeModule& reportModule()
{
    static NativeModule module(QStringLiteral("HvReportSrv"));
    return module;
}

QString reportText(int id, int language)
{
    // The rows follow the ReportText ids from kTxtFilter to kTxtItems, in that order. Adding a
    // text in one place only would shift those after it.
    static const std::array<std::array<const char*, 2>, 11> texts{{
        {"XML Files (*.xml)", "XML Dateien (*.xml)"},
        {"Mapping Report", "Prozessdaten-Zuordnungsübersicht"},
        {"P&rint", "D&rucken"},
        {"Export mapping as", "Export Prozessdaten-Zuordnung unter"},
        {"Export options", "Export Optionen"},
        {"Insert <RoutingInfo>", "<RoutingInfo> einfügen"},
        {"Format by inserting tabs and newlines.", "Formatiere mittels\nTabulator und\nZeilenumbruch"},
        {"Total", "Gesamt"},
        {"Export failed", "Export fehlgeschlagen"},
        {"Parts List", "Stückliste"},
        {"Items", "Stück"},
    }};
    return moduleText(texts, id, language);
}

// Checks the log folder first, then loads UserData. The message counts only when false is
// returned, since Load leaves its preset error text there on success too.
bool beginReportRefresh(const QVariant& userData, int& language, QString& message)
{
    language = 0;
    if (!reportModule().log().CheckDirectory(message))
        return false;
    CUserDataXml loaded;
    if (loaded.Load(userData, message) != 0)
        return false;
    language = reportLanguage(ReadLanguageId(loaded));
    return true;
}

} // namespace tvk::native
