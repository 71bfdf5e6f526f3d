#include "platform/forms/SpinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace tvk::forms {

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow, name] : {std::tuple{m_up, Qt::UpArrow, "upButton"},
                                       std::tuple{m_down, Qt::DownArrow, "downButton"}}) {
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, &SpinButton::stepUp);
    connect(m_down, &QToolButton::clicked, this, &SpinButton::stepDown);
}

void SpinButton::setMinimum(int min)
{
    setRange(min, std::max(min, m_max));
}

void SpinButton::setMaximum(int max)
{
    setRange(std::min(max, m_min), max);
}

void SpinButton::setRange(int min, int max)
{
    m_min = min;
    m_max = std::max(min, max);
    // The limits bind the arrows only, never what the buddy holds: its text stays as it stands (a
    // bound that follows another field must not change a number typed here), and the value is that
    // number within the new limits, so that the next step starts from what is shown.
    long long from = m_value;
    if (m_buddy) {
        if (const auto typed = buddyNumber(m_buddy->text()))
            from = *typed;
    }
    assign(static_cast<int>(std::clamp<long long>(from, m_min, m_max)), false);
}

std::optional<long long> SpinButton::buddyNumber(const QString& text) const
{
    if (m_fromText) {
        const std::optional<int> v = m_fromText(text);
        return v ? std::optional<long long>(*v) : std::nullopt;
    }
    bool ok = false;
    const long long typed = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(typed) : std::nullopt;
}

void SpinButton::setTextMapping(std::function<QString(int)> toText, std::function<std::optional<int>(const QString&)> fromText)
{
    m_toText = std::move(toText);
    m_fromText = std::move(fromText);
    if (m_buddy) {
        if (const auto typed = buddyNumber(m_buddy->text()))
            assign(static_cast<int>(std::clamp<long long>(*typed, m_min, m_max)), false);
    }
}

void SpinButton::setIncrement(int increment)
{
    m_increment = std::max(1, increment);
}

void SpinButton::setBuddy(QLineEdit* buddy)
{
    if (m_buddy) {
        disconnect(m_buddy, nullptr, this, nullptr);
        m_buddy->removeEventFilter(this);
    }
    m_buddy = buddy;
    m_buddyObject = buddy;
    if (!m_buddy)
        return;
    connect(m_buddy, &QLineEdit::textChanged, this, &SpinButton::buddyTextChanged);
    m_buddy->installEventFilter(this);
    writeBuddy();
}

void SpinButton::setValue(int value)
{
    assign(value, true);
}

void SpinButton::step(int direction)
{
    // 64-bit so that stepping near the ends of int cannot wrap around.
    const long long next = static_cast<long long>(m_value) + static_cast<long long>(direction) * m_increment;
    long long result = next;
    if (next > m_max)
        result = m_wrap ? m_min : m_max;
    else if (next < m_min)
        result = m_wrap ? m_max : m_min;
    // The buddy always shows the value after a click, even when the value stayed at an end.
    assign(static_cast<int>(result), true);
}

void SpinButton::assign(int value, bool updateBuddy)
{
    const int clamped = std::clamp(value, m_min, m_max);
    const bool changed = clamped != m_value;
    m_value = clamped;
    if (updateBuddy)
        writeBuddy();
    if (changed)
        emit valueChanged(m_value);
}

void SpinButton::writeBuddy()
{
    if (!m_buddy)
        return;
    const QString text = m_toText ? m_toText(m_value) : QString::number(m_value);
    if (m_buddy->text() == text)
        return;
    m_writing = true;
    m_buddy->setText(text);
    m_writing = false;
}

void SpinButton::buddyTextChanged(const QString& text)
{
    if (m_writing)
        return;
    const auto typed = buddyNumber(text);
    if (!typed)
        return;
    // Out of range: the value stops at the end, the text stays as typed (the user may be
    // mid-way through a longer number).
    assign(static_cast<int>(std::clamp<long long>(*typed, m_min, m_max)), false);
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event)
{
    // The buddy's own events reach here while it is being destroyed (hide, focus, child removal):
    // compare plain object addresses, never through the buddy's type, which is gone by then.
    if (event->type() == QEvent::KeyPress && watched == m_buddyObject && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tvk::forms
