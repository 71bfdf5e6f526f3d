#pragma once
// A drop-down list whose entries stand for codes of a register field (entry k for code k of a
// CodeField). Like the option groups it remembers whether the user picked an entry since it last
// showed a value, so that a code without entry goes back to the device as it was read.
#include <cstdint>
#include <functional>
#include <QObject>

#include "views/term/base/RegisterRules.h"

class QComboBox;

namespace tvk::term {

class ComboCode : public QObject {
    Q_OBJECT
public:
    // shown: the entry to show for a cell; empty: the field's own (its entry, else its fallback).
    ComboCode(QComboBox* combo, CodeField field, std::function<int(int32_t)> shown = {});

    // Selects the entry for the cell and forgets any pick of the user. A code without an entry is
    // shown as an entry of its own at the end of the list ("Code 0x3000"), marked as such
    // (viewkit/UnknownCodes), until the next show.
    void show(int32_t cell);
    // The cell with the field put in. A text typed into the list that names no entry, or no entry
    // selected, leaves the cell as it is.
    int32_t apply(int32_t cell) const;
    bool userChose() const { return m_userChose; }

private:
    QComboBox* m_combo;
    CodeField m_field;
    std::function<int(int32_t)> m_shown;
    int m_entries;   // the list's own entries
    bool m_showing = false;
    bool m_userChose = false;
};

} // namespace tvk::term
