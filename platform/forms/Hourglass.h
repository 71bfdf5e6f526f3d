#pragma once
// The hourglass: a wait cursor for the lifetime of the object. Nested hourglasses stack; each
// one restores exactly what it set.
#include <QCoreApplication>
#include <QGuiApplication>

namespace tvk::forms {

class Hourglass {
public:
    Hourglass()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Hourglass() { release(); }

    // Restores the cursor before the end of the scope (a second call does nothing).
    void release()
    {
        if (m_active) {
            m_active = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool m_active;
};

} // namespace tvk::forms
