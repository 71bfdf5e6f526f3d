#include "views/term/coupler/CodeCombo.h"

#include <QComboBox>

namespace tvk::term::coupler {

CodeCombo::CodeCombo(QComboBox* combo, int32_t mask, std::vector<int32_t> codes, int fallback)
    : QObject(combo), m_combo(combo), m_mask(mask), m_codes(std::move(codes)), m_fallback(fallback)
{
    // Only the user's pick emits activated; a selection in code does not.
    connect(combo, &QComboBox::activated, this, [this](int entry) {
        m_userChose = true;
        if (onChosen)
            onChosen(entry);
    });
}

int CodeCombo::entryOf(int32_t reg) const
{
    const int32_t field = reg & m_mask;
    for (size_t k = 0; k < m_codes.size(); ++k) {
        if (m_codes[k] == field)
            return static_cast<int>(k);
    }
    return -1;
}

void CodeCombo::show(int32_t reg)
{
    const int entry = entryOf(reg);
    if (entry < 0 && m_fallback < 0)
        m_combo->setCurrentIndex(-1);   // a code without entry shows none, not the entry shown before
    else
        select(entry >= 0 ? entry : m_fallback);
    m_userChose = false;
}

void CodeCombo::select(int entry)
{
    if (entry >= 0 && entry < m_combo->count())
        m_combo->setCurrentIndex(entry);
}

int32_t CodeCombo::apply(int32_t reg) const
{
    const int entry = selected();
    if (!m_userChose || entry < 0 || entry >= static_cast<int>(m_codes.size()))
        return reg;
    return (reg & ~m_mask) | m_codes[static_cast<size_t>(entry)];
}

int CodeCombo::selected() const
{
    return m_combo->currentIndex();
}

} // namespace tvk::term::coupler
