#pragma once
// The focus of a page whose controls are locked for a while (a wait, a scan): locking the control
// that has the focus gives it away to the next one. take() notes where it was before the lock and
// where it went; back() returns it at the end, unless the user has put it elsewhere meanwhile.
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tvk {

class LockedFocus {
public:
    // Before the controls are locked.
    void before(QWidget* page)
    {
        QWidget* had = QApplication::focusWidget();
        m_had = had && page && page->isAncestorOf(had) ? had : nullptr;
    }
    // Right after they were locked.
    void locked() { m_movedTo = QApplication::focusWidget(); }
    // After they were unlocked.
    void back()
    {
        if (m_had && m_had != m_movedTo && QApplication::focusWidget() == m_movedTo.data() && m_had->isEnabled()
            && m_had->isVisible())
            m_had->setFocus();
        m_had = nullptr;
        m_movedTo = nullptr;
    }

private:
    QPointer<QWidget> m_had;
    QPointer<QWidget> m_movedTo;
};

} // namespace tvk
