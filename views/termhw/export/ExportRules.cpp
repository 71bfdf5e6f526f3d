/*
 * Decides what a register export contains and builds its script as one string, without touching a
 * device or a file. The page count and the register list shape the reading beforehand;
 * exportScriptText then turns the pages read into markup, passing each number through
 * scriptHexValue and each register through registerElement.
 */
#include "views/termhw/export/ExportRules.h"

#include "interfaces/DeviceFamily.h"
#include "platform/xml/Xml.h"

namespace tvk::termhw {

namespace exportrules {

// Terminal types whose user registers R32..R63 are paged through R4, with their page count: the
// stepper motor terminal (user registers, coil current table, target positions, target velocities
// and accelerations).
struct PagedType {
    int type;
    int pages;
};
constexpr PagedType kPagedTypes[] = {{2791, 4}};

// Puts value and desc in unescaped, so callers must pass text free of markup characters.
QString registerElement(int reg, const QString& value, const QString& desc)
{
    return QStringLiteral("<Register><Offset>") + QString::number(reg) + QStringLiteral("</Offset><Value>") + value
        + QStringLiteral("</Value><Desc>") + desc + QStringLiteral("</Desc></Register>");
}

} // namespace exportrules

// A type missing from the table counts as having one page, which makes the export treat it as
// unpaged.
int registerPageCount(int typeNumber)
{
    for (const exportrules::PagedType& p : exportrules::kPagedTypes) {
        if (p.type == typeNumber)
            return p.pages;
    }
    return 1;
}

// The range 30 to 33 gives 30, 32, 33. A first above last simply runs no loop, and 31 to 31 gives
// an empty list too.
std::vector<int> exportedRegisters(int first, int last)
{
    std::vector<int> regs;
    if (first < 0 || last > kExportLastRegister)
        return regs;
    for (int r = first; r <= last; ++r) {
        if (r != family::kRegCodeWord)
            regs.push_back(r);
    }
    return regs;
}

// Upper case is applied to the digits alone, so the prefix stays "0x": 0x1ABCD gives "0xABCD" and
// 10 gives "0x000A".
QString scriptHexValue(uint32_t value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QString exportStamp(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), QLocale::ShortFormat);
}

QString exportScriptText(const std::vector<ExportedPage>& pages, const QString& description, const QString& stamp,
                         bool german, bool perChannel, int terminalType)
{
    QString text = QStringLiteral("<Script>");
    text += german ? QStringLiteral("<!--erstellt: ") : QStringLiteral("<!--Build: ");
    text += stamp + QStringLiteral("-->");
    text += german ? QStringLiteral("<!--Registerwerte von Klemme-->") : QStringLiteral("<!--Register values from terminal-->");
    // The description is the user's text: markup characters go in as entities, so that the file
    // stays readable whatever was typed.
    text += QStringLiteral("<Desc>") + xml::escapeText(description) + QStringLiteral("</Desc>");
    if (terminalType > 0)
        text += QStringLiteral("<TerminalType>") + QString::number(terminalType) + QStringLiteral("</TerminalType>");
    for (const ExportedPage& p : pages) {
        // The wrapping goes by page: pages 0 and 1 of channel 0 give two Channel elements, both
        // numbered 1.
        if (perChannel)
            text += QStringLiteral("<Channel><Number>") + QString::number(p.channel + 1) + QStringLiteral("</Number>");
        // The page entry comes before the page's registers, so that writing in order selects the
        // page first. Page 0 gets its entry too.
        text += exportrules::registerElement(family::kRegPageSelect, scriptHexValue(static_cast<uint32_t>(p.page)),
                                QStringLiteral("Registerpage ") + QString::number(p.page));
        for (const auto& [reg, value] : p.registers)
            text += exportrules::registerElement(reg, scriptHexValue(value), QString());
        if (perChannel)
            text += QStringLiteral("</Channel>");
    }
    text += QStringLiteral("</Script>");
    return text;
}

} // namespace tvk::termhw
