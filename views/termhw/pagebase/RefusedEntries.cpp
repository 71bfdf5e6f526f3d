/*
 * Collects one reason per refused field, in the order of first refusal, and turns the list into a
 * single message box. A second refusal of a field overwrites its reason in place, and tell empties
 * the list once it has built the text.
 */
#include "views/termhw/pagebase/RefusedEntries.h"

#include <algorithm>
#include <QStringList>

#include "platform/forms/MsgBox.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::termhw {

void RefusedEntries::refuse(const QString& field, const QString& why)
{
    for (auto& [name, reason] : m_refused) {
        if (name == field) {
            reason = why;
            return;
        }
    }
    m_refused.emplace_back(field, why);
}

void RefusedEntries::take(const QString& field)
{
    std::erase_if(m_refused, [&field](const auto& r) { return r.first == field; });
}

QString RefusedEntries::message(int32_t languageId, const QString& firstLine) const
{
    QStringList lines;
    if (!firstLine.isEmpty())
        lines << firstLine;
    for (const auto& [field, why] : m_refused)
        lines << why;
    lines << nothingWrittenText(languageId);
    return lines.join(u'\n');
}

bool RefusedEntries::tell(QWidget* page, int32_t languageId, const QString& firstLine)
{
    if (m_refused.empty())
        return false;
    const QString text = message(languageId, firstLine);
    // Cleared only after message has read the list, and before the box shows, so an entry refused
    // while the box is up would be kept for the next call.
    m_refused.clear();
    forms::MsgBox::show(page, text, QString(), forms::MsgBox::Icon::Exclamation, forms::MsgBox::Buttons::Ok);
    return true;
}

} // namespace tvk::termhw
