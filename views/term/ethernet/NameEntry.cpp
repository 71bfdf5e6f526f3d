/*
 * Remembers the text last put into a line edit, so that a comparison tells a user's change;
 * without an attached field nothing counts as changed.
 */
#include "views/term/ethernet/NameEntry.h"

#include <QLineEdit>

namespace tvk::term::ethernet {

void NameEntry::attach(QLineEdit* field)
{
    m_field = field;
}

void NameEntry::show(const QString& text)
{
    m_shown = text;
    if (!m_field)
        return;
    m_field->setText(text);
}

bool NameEntry::changed() const
{
    return m_field && m_field->text() != m_shown;
}

QString NameEntry::text() const
{
    return m_field ? m_field->text() : QString();
}

} // namespace tvk::term::ethernet
