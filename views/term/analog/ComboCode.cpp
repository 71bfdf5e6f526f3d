#include "views/term/analog/ComboCode.h"

#include <QComboBox>
#include <QLineEdit>

#include "viewkit/UnknownCodes.h"

namespace tvk::term {

ComboCode::ComboCode(QComboBox* combo, CodeField field, std::function<int(int32_t)> shown)
    : QObject(combo), m_combo(combo), m_field(std::move(field)), m_shown(std::move(shown)), m_entries(combo->count())
{
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            m_userChose = true;
    });
    connect(combo, &QComboBox::activated, this, [this] { m_userChose = true; });
}

void ComboCode::show(int32_t cell)
{
    m_showing = true;
    // The entry of a code shown before without one of its own goes with it.
    while (m_combo->count() > m_entries)
        m_combo->removeItem(m_combo->count() - 1);
    const bool known = m_field.optionOf(cell).has_value();
    const QString code = known ? QString() : unknownCodeEntry(cell & m_field.mask(), (m_field.mask() & 1) == 0);
    if (known) {
        m_combo->setCurrentIndex(m_shown ? m_shown(cell) : m_field.shownOption(cell));
    } else {
        // A code without an entry is shown as itself, and goes back as read unless the user picks
        // another entry.
        m_combo->addItem(code);
        m_combo->setCurrentIndex(m_combo->count() - 1);
    }
    markUnknownCode(m_combo, code);
    m_showing = false;
    m_userChose = false;
}

int32_t ComboCode::apply(int32_t cell) const
{
    const int entry = m_combo->currentIndex();
    if (entry < 0 || entry >= m_field.optionCount())
        return cell;
    if (m_combo->isEditable() && m_combo->currentText() != m_combo->itemText(entry))
        return cell;
    return m_field.apply(cell, entry, m_userChose);
}

} // namespace tvk::term
