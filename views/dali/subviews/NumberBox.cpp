#include "views/dali/subviews/NumberBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/forms/MsgBox.h"
#include "viewkit/RefusedEntries.h"
#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::dali {

namespace {

int32_t languageId()
{
    return english() ? 9 : 7;
}

// The page a box lies on: its DALI page, or its window where it lies on none.
QWidget* pageOf(QWidget* box)
{
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<DaliSubView*>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

// Ends a box's entry on Return, when the user leaves the box for another control of its page (by
// the keyboard or the mouse), and when an action takes the entry where it stands (the focus stays
// in the box). The focus going anywhere else ends nothing: the tree, the document window's frame,
// another window, or no control at all as the view closes (its close button, Ctrl+F4, Esc, F12, the
// program's end). What was typed then stays in the box and goes to no lamp, a refused text is told
// by no box, and the view closes.
class EntryWatch : public QObject {
public:
    EntryWatch(QLineEdit* box, std::function<void()> finish) : QObject(box), m_box(box), m_finish(std::move(finish))
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this] { m_finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
                 || reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason)
                && withinPage(QApplication::focusWidget()))
                m_finish();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether the focus went to a control of the box's page that stays in sight (or stayed in the box).
    bool withinPage(QWidget* to) const
    {
        if (!to || !m_box)
            return false;
        if (to == m_box)
            return true;
        QWidget* page = pageOf(m_box);
        return page && page->isAncestorOf(to) && to->isVisible() && m_box->isVisible();
    }

    QPointer<QLineEdit> m_box;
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
