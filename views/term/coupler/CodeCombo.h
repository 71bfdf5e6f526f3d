#pragma once
// A drop-down list that shows a field of a register, entry k standing for codes[k]. It remembers
// whether the user picked an entry since it last showed a value: until then the field is written
// back as the device holds it, so that a code without an entry (shown as itself) or an entry
// selected by the view itself never replaces the device's code.
#include <cstdint>
#include <functional>
#include <vector>
#include <QObject>

class QComboBox;

namespace tvk::term::coupler {

class CodeCombo : public QObject {
    Q_OBJECT
public:
    // mask: the field's bits; the other bits of the register are always kept.
    CodeCombo(QComboBox* combo, int32_t mask, std::vector<int32_t> codes);

    QComboBox* combo() const { return m_combo; }
    // The entry of the code the register holds, or -1.
    int entryOf(int32_t reg) const;
    // Shows the register's code and forgets any choice of the user. A code without an entry is
    // shown as an entry of its own at the end of the list ("Code 15"), marked as such
    // (viewkit/UnknownCodes), until the next show; it goes back as read unless the user picks
    // another entry.
    void show(int32_t reg);
    // Selects an entry in code; not a choice of the user.
    void select(int entry);
    // The register with the field put in: the code of the entry the user picked, else the field as
    // the register holds it.
    int32_t apply(int32_t reg) const;
    int selected() const;
    bool userChose() const { return m_userChose; }

    // Called with the entry the user picked.
    std::function<void(int)> onChosen;

private:
    QComboBox* m_combo;
    int32_t m_mask;
    std::vector<int32_t> m_codes;
    int m_entries;   // the list's own entries
    bool m_userChose = false;
};

} // namespace tvk::term::coupler
