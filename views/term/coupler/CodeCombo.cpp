#include "views/term/coupler/CodeCombo.h"

#include <QComboBox>

#include "viewkit/UnknownCodes.h"

namespace tvk::term::coupler {

CodeCombo::CodeCombo(QComboBox* combo, int32_t mask, std::vector<int32_t> codes)
    : QObject(combo), m_combo(combo), m_mask(mask), m_codes(std::move(codes)), m_entries(combo->count())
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
    // The entry of a code shown before without one of its own goes with it.
    while (m_combo->count() > m_entries)
        m_combo->removeItem(m_combo->count() - 1);
    const int entry = entryOf(reg);
    QString code;
    if (entry >= 0) {
        select(entry);
    } else {
        // A code without an entry is shown as itself, not as another choice, and goes back as read
        // unless the user picks another entry.
        code = unknownCodeEntry(reg & m_mask, (m_mask & 1) == 0);
        m_combo->addItem(code);
        m_combo->setCurrentIndex(m_combo->count() - 1);
    }
    markUnknownCode(m_combo, code);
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
