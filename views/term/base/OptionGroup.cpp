#include "views/term/base/OptionGroup.h"

#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "viewkit/UnknownCodes.h"

namespace tvk::term {

OptionGroup::OptionGroup(QWidget* root, const QString& array, CodeField field)
    : OptionGroup(root, array, {}, std::move(field))
{
}

OptionGroup::OptionGroup(QWidget* root, const QString& array, std::vector<int> indexes, CodeField field)
    : QObject(root), m_field(std::move(field))
{
    for (int k = 0; k < m_field.optionCount(); ++k) {
        const int index = k < static_cast<int>(indexes.size()) ? indexes[static_cast<size_t>(k)] : k;
        QRadioButton* option = forms::findControl<QRadioButton>(root, array, index);
        m_options.push_back(option);
        if (!option)
            continue;
        // A click counts as a choice even on the option already selected; a selection made in
        // code other than by show() counts as well.
        connect(option, &QRadioButton::clicked, this, [this, k] { chosen(k); });
        connect(option, &QRadioButton::toggled, this, [this, k](bool on) {
            if (on && !m_showing)
                chosen(k);
        });
    }
}

void OptionGroup::show(int32_t cell)
{
    const std::optional<int> option = m_field.optionOf(cell);
    m_showing = true;
    if (!option) {
        // A code without an option is shown as such: no option ticked, and the group marked with
        // the code, which goes back as read unless the user chooses an option.
        for (QRadioButton* o : m_options)
            clearOption(o);
    } else if (*option < static_cast<int>(m_options.size()) && m_options[static_cast<size_t>(*option)]) {
        m_options[static_cast<size_t>(*option)]->setChecked(true);
    }
    m_showing = false;
    m_userChose = false;
    QRadioButton* first = nullptr;
    for (QRadioButton* o : m_options) {
        if (o && !first)
            first = o;
    }
    markUnknownCode(first, option ? QString() : unknownCodeEntry(cell & m_field.mask(), (m_field.mask() & 1) == 0));
}

void OptionGroup::choose(int option)
{
    if (option >= 0 && option < static_cast<int>(m_options.size()) && m_options[static_cast<size_t>(option)])
        m_options[static_cast<size_t>(option)]->click();
}

int OptionGroup::selected() const
{
    for (size_t k = 0; k < m_options.size(); ++k) {
        if (m_options[k] && m_options[k]->isChecked())
            return static_cast<int>(k);
    }
    return -1;
}

void OptionGroup::chosen(int option)
{
    m_userChose = true;
    if (onChosen)
        onChosen(option);
}

} // namespace tvk::term
