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
    static const std::array<std::array<const char*, 2>, 17> texts{{
        {"Pos", "Pos"},
        {"Type", "Typ"},
        {"Channel", "Kanal"},
        {"I-Address", "E-Adresse"},
        {"Bitsize", "Bitlänge"},
        {"O-Address", "A-Adresse"},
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
    if (id < 0 || id >= static_cast<int>(texts.size()))
        return QString();
    return QString::fromUtf8(texts[static_cast<size_t>(id)][language == 1 ? 1 : 0]);
}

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
