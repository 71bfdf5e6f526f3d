#include "views/dali/subviews/NumberBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/forms/MsgBox.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::dali {

namespace {

int32_t languageId()
{
    return english() ? 9 : 7;
}

// Ends a box's entry on Return and when the user leaves the box for another control (by the
// keyboard or the mouse); a window that merely loses the focus to another window ends nothing.
class EntryWatch : public QObject {
public:
    EntryWatch(QLineEdit* box, std::function<void()> finish) : QObject(box), m_finish(std::move(finish))
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this] { m_finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
                || reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason)
                m_finish();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_finish;
};

} // namespace

NumberBox::NumberBox(QLineEdit* box, int min, int max) : m_box(box), m_range{min, max}
{
    const RegisterEntry e = entry();
    if (e.ok())
        m_value = static_cast<int>(e.value());
    m_watch = new EntryWatch(box, [this] { finish(); });
}

NumberBox::~NumberBox()
{
    // The watch calls back into this box; it goes with it (unless the line edit took it along).
    delete m_watch.data();
}

RegisterEntry NumberBox::entry() const
{
    return RegisterEntry::read(m_box->text(), EntryFormat::Decimal, m_range);
}

void NumberBox::setRange(int min, int max)
{
    m_range = {min, max};
}

NumberBox::Entry NumberBox::read()
{
    const RegisterEntry e = entry();
    if (e.empty())
        return Entry::Empty;
    if (!e.ok())
        return Entry::Refused;
    m_value = static_cast<int>(e.value());
    const QString plain = QString::number(*m_value);
    if (m_box->text() != plain)
        rewrite(plain);
    return Entry::Taken;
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

bool NumberBox::readyToUse() const
{
    return readyToUse(m_caption ? m_caption() : QString());
}

bool NumberBox::readyToUse(const QString& field) const
{
    const RegisterEntry e = entry();
    if (e.ok())
        return true;
    const QString text = e.notTakenMessage(field, languageId());
    forms::MsgBox::show(m_box, text, daliText(5098), forms::MsgBox::Icon::Information);
    return false;
}

void NumberBox::finish()
{
    const RegisterEntry e = entry();
    if (!e.refused() || !m_box->isEnabled()) {
        m_told.clear();
        return;
    }
    if (e.text() == m_told)
        return;
    m_told = e.text();
    forms::MsgBox::show(m_box, e.refusal(m_caption ? m_caption() : QString(), languageId()), daliText(5098),
                        forms::MsgBox::Icon::Information);
}

} // namespace tvk::dali
