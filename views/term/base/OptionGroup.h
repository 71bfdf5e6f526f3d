#pragma once
// A group of option buttons (an array name_0, name_1, ...) that shows a field of several bits of a
// register. It remembers whether the user chose an option since the group last showed a value, so
// that a code without an option is written back as the device had it unless the user chose another.
#include <cstdint>
#include <functional>
#include <vector>
#include <QObject>
#include <QString>

#include "views/term/base/RegisterRules.h"

class QRadioButton;
class QWidget;

namespace tvk::term {

class OptionGroup : public QObject {
    Q_OBJECT
public:
    // The options are looked up below root by their names; root owns the group.
    OptionGroup(QWidget* root, const QString& array, CodeField field);
    // Option k of the field is the array's member indexes[k] (arrays whose members are spread over
    // several frames, or that lack some indexes).
    OptionGroup(QWidget* root, const QString& array, std::vector<int> indexes, CodeField field);

    const CodeField& field() const { return m_field; }
    // Selects the option of the cell's code and forgets any choice of the user. A code without an
    // option ticks none and marks the group with the code (viewkit/UnknownCodes): it goes back as
    // read unless the user chooses an option.
    void show(int32_t cell);
    // Selects an option as the user does.
    void choose(int option);
    // The cell with the field put in (CodeField::apply).
    int32_t apply(int32_t cell) const { return m_field.apply(cell, selected(), m_userChose); }
    // The checked option, -1 when none is.
    int selected() const;
    bool userChose() const { return m_userChose; }

    // Called with the option the user chose.
    std::function<void(int)> onChosen;

private:
    void chosen(int option);

    CodeField m_field;
    std::vector<QRadioButton*> m_options;
    bool m_showing = false;
    bool m_userChose = false;
};

} // namespace tvk::term
