#include "views/dali/subviews/NumberBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/forms/MsgBox.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::dali {

namespace {

RegisterEntry entryOf(const QString& text, EntryRange range)
{
    return RegisterEntry::read(text, EntryFormat::Decimal, range);
}

int32_t languageId()
{
    return english() ? 9 : 7;
}

} // namespace

NumberBox::NumberBox(QLineEdit* box, int min, int max) : m_box(box), m_range{min, max}
{
    const RegisterEntry e = entryOf(box->text(), m_range);
    if (e.ok())
        m_value = static_cast<int>(e.value());
}

void NumberBox::setRange(int min, int max)
{
    m_range = {min, max};
}

NumberBox::Entry NumberBox::read()
{
    const RegisterEntry e = entryOf(m_box->text(), m_range);
    if (e.empty())
        return Entry::Empty;
    if (e.ok()) {
        m_value = static_cast<int>(e.value());
        const QString plain = QString::number(*m_value);
        if (m_box->text() != plain)
            rewrite(plain);
        return Entry::Taken;
    }
    rewrite(m_value ? QString::number(*m_value) : QString());
    return Entry::Refused;
}

void NumberBox::show(std::optional<int> value)
{
    m_value = value;
    rewrite(value ? QString::number(*value) : QString());
}

void NumberBox::rewrite(const QString& text) const
{
    const QSignalBlocker quiet(m_box);
    m_box->setText(text);
    m_box->deselect();
    m_box->setCursorPosition(static_cast<int>(text.size()));
}

bool NumberBox::readyToUse(const QString& field) const
{
    const RegisterEntry e = entryOf(m_box->text(), m_range);
    if (e.ok())
        return true;
    const QString text = e.notTakenMessage(field, languageId());
    forms::MsgBox::show(m_box, text, daliText(5098), forms::MsgBox::Icon::Information);
    return false;
}

} // namespace tvk::dali
