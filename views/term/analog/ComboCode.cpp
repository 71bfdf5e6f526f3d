#include "views/term/analog/ComboCode.h"

#include <QComboBox>
#include <QLineEdit>

namespace tvk::term {

ComboCode::ComboCode(QComboBox* combo, CodeField field, std::function<int(int32_t)> shown)
    : QObject(combo), m_combo(combo), m_field(std::move(field)), m_shown(std::move(shown))
{
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            m_userChose = true;
    });
    connect(combo, &QComboBox::activated, this, [this] { m_userChose = true; });
}

void ComboCode::show(int32_t cell)
{
    const int entry = m_shown ? m_shown(cell) : m_field.shownOption(cell);
    m_showing = true;
    m_combo->setCurrentIndex(entry);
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
