#include "platform/forms/BusyControls.h"

namespace tvk::forms {

BusyControls::BusyControls(const QList<QWidget*>& controls)
{
    for (QWidget* c : controls) {
        if (!c)
            continue;
        if (!m_focus)
            m_focus = c->window()->focusWidget();
        m_controls << QPointer<QWidget>(c);
    }
    for (const QPointer<QWidget>& c : m_controls)
        c->setEnabled(false);
}

BusyControls::~BusyControls()
{
    release();
}

void BusyControls::release()
{
    if (m_released)
        return;
    m_released = true;
    for (const QPointer<QWidget>& c : m_controls)
        if (c)
            c->setEnabled(true);
    // The window's own focus, also while a box or another window is active: the window gives it to
    // that control when it is active again.
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled() && m_focus->window()->focusWidget() != m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
}

} // namespace tvk::forms
