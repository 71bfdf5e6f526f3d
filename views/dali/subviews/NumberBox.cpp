#include "views/dali/subviews/NumberBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/forms/MsgBox.h"
#include "viewkit/RefusedEntries.h"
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
    QObject::connect(box, &QLineEdit::textEdited, m_watch, [this] { m_edited = true; });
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

void NumberBox::setCompanions(QWidget* slider, std::vector<QLabel*> labels)
{
    m_slider = slider;
    m_labels.assign(labels.begin(), labels.end());
}

void NumberBox::companionsShow(bool number) const
{
    if (m_slider)
        m_slider->setEnabled(number);
    if (!number)
        for (const QPointer<QLabel>& label : m_labels)
            if (label)
                label->clear();
}

NumberBox::Entry NumberBox::read()
{
    const RegisterEntry e = entry();
    companionsShow(e.ok());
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
    m_edited = false;
    m_told.clear();
    rewrite(value ? QString::number(*value) : QString());
    companionsShow(value.has_value());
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
    return readyToUse(m_box, {this});
}

QString NumberBox::notTakenReason() const
{
    const RegisterEntry e = entry();
    const QString field = m_caption ? m_caption() : QString();
    if (e.empty())
        return emptyReason(field, e.limitText(m_range.min), e.limitText(m_range.max), languageId());
    return e.reason(field, languageId());
}

bool NumberBox::readyToUse(QWidget* parent, const std::vector<const NumberBox*>& boxes)
{
    RefusedEntries refused;
    for (const NumberBox* box : boxes)
        if (const QString why = box->notTakenReason(); !why.isEmpty())
            refused.refuse(QString::number(reinterpret_cast<quintptr>(box), 16), why);
    if (refused.empty())
        return true;
    forms::MsgBox::show(parent, refused.text(languageId()), daliText(5098), forms::MsgBox::Icon::Information);
    for (const NumberBox* box : boxes)
        if (box->entry().refused() && box->m_onRefused)
            box->m_onRefused();
    return false;
}

void NumberBox::finish()
{
    const RegisterEntry e = entry();
    if (e.ok() && m_edited && m_box->isEnabled()) {
        m_edited = false;
        m_value = static_cast<int>(e.value());
        if (m_onTaken)
            m_onTaken(*m_value);
    }
    if (!e.refused() || !m_box->isEnabled()) {
        m_told.clear();
        return;
    }
    if (e.text() != m_told) {
        m_told = e.text();
        forms::MsgBox::show(m_box, e.refusal(m_caption ? m_caption() : QString(), languageId()), daliText(5098),
                            forms::MsgBox::Icon::Information);
    }
    if (m_onRefused)
        m_onRefused();
}

} // namespace tvk::dali
