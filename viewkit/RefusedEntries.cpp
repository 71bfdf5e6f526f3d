/*
 * Keeps refused entries as pairs of field name and reason in a vector, which holds the order of
 * first refusal for every text built from it. RefusedEntries stores and words them; ApplyRefusals
 * puts a collecting phase around one such list. Between begin and end, refuse just adds to the
 * list and end tells it; at other times refuse tells its entry and empties the list again.
 */
#include "viewkit/RefusedEntries.h"

#include <algorithm>

#include <QWidget>

#include "platform/forms/MsgBox.h"
#include "viewkit/RegisterEntry.h"

namespace tvk {

void RefusedEntries::refuse(const QString& field, const QString& why)
{
    // Replacing the reason in place keeps one pair per field; a second pair would name the field
    // twice.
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

bool RefusedEntries::has(const QString& field) const
{
    return std::any_of(m_refused.begin(), m_refused.end(), [&field](const auto& r) { return r.first == field; });
}

QStringList RefusedEntries::fields() const
{
    QStringList out;
    for (const auto& [field, why] : m_refused)
        out << field;
    return out;
}

QStringList RefusedEntries::reasons() const
{
    QStringList out;
    for (const auto& [field, why] : m_refused)
        out << why;
    return out;
}

QString RefusedEntries::line(int32_t languageId) const
{
    if (m_refused.empty())
        return {};
    return refusalText(reasons().join(QStringLiteral("; ")), languageId);
}

QString RefusedEntries::message(int32_t languageId, const QString& firstLine) const
{
    // With no refusal this would still give the closing sentence, so text and tell test for that
    // first.
    QStringList lines;
    if (!firstLine.isEmpty())
        lines << firstLine;
    for (const auto& [field, why] : m_refused)
        lines << why;
    lines << nothingWrittenText(languageId);
    return lines.join(u'\n');
}

QString RefusedEntries::text(int32_t languageId) const
{
    if (m_refused.size() == 1)
        return refusalText(m_refused.front().second, languageId);
    return m_refused.empty() ? QString() : message(languageId);
}

bool RefusedEntries::tell(QWidget* page, int32_t languageId, const QString& title, const QString& firstLine) const
{
    if (m_refused.empty())
        return false;
    forms::MsgBox::show(page, message(languageId, firstLine), title, forms::MsgBox::Icon::Exclamation,
                        forms::MsgBox::Buttons::Ok);
    return true;
}

void ApplyRefusals::refuse(QWidget* field, const QString& name, const QString& reason, int32_t languageId,
                           const Tell& tell)
{
    // Looked at before the entry is added, since afterwards the list is never empty and no field
    // would get the focus.
    if (m_entries.empty() && field)
        field->setFocus();
    m_entries.refuse(name, reason);
    if (m_collecting)
        return;
    tell(m_entries.text(languageId));
    m_entries.clear();
}

void ApplyRefusals::begin()
{
    m_entries.clear();
    m_collecting = true;
}

bool ApplyRefusals::end(bool taken, int32_t languageId, const Tell& tell)
{
    m_collecting = false;
    // When taken is false and no field was refused, the result is false without a message.
    if (taken && m_entries.empty())
        return true;
    if (!m_entries.empty())
        tell(m_entries.text(languageId));
    m_entries.clear();
    return false;
}

} // namespace tvk
