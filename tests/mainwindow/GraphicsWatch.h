#pragma once
// What would set the station graphics going while a view closes: their window activated (the
// area's signal, the window's own) and the keyboard focus entering them, counted.
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/shell/frmMain.h"

namespace tvk::test {

class GraphicsWatch : public QObject {
public:
    explicit GraphicsWatch(app::frmMain& window)
    {
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
            if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                m_graphics = sub;
        }
        if (!m_graphics)
            return;
        connect(m_graphics, &QMdiSubWindow::aboutToActivate, this, [this] { ++activated; });
        connect(window.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub == m_graphics)
                ++activated;
        });
        qApp->installEventFilter(this);
    }
    ~GraphicsWatch() override { qApp->removeEventFilter(this); }
    bool found() const { return m_graphics; }
    int activated = 0;
    int focused = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_graphics && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == m_graphics || m_graphics->isAncestorOf(w))
                ++focused;
        }
        return false;
    }

private:
    QPointer<QMdiSubWindow> m_graphics;
};

} // namespace tvk::test
