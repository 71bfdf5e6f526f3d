#include "viewkit/AfterPress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace tvk {

namespace {

// Waits for the release of the mouse button; then queues what is to be told and goes.
class ReleaseWatch : public QObject {
public:
    ReleaseWatch(QObject* context, std::function<void()> tell) : m_context(context), m_tell(std::move(tell)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || !m_context) {
            // Queued: the release goes on to the button first, and its click runs.
            if (m_context)
                QTimer::singleShot(0, m_context.data(), [tell = m_tell] { tell(); });
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_tell;
};

} // namespace

void tellAfterPress(QObject* context, std::function<void()> tell)
{
    if (!tell)
        return;
    if (QGuiApplication::mouseButtons() == Qt::NoButton || !qApp) {
        tell();
        return;
    }
    qApp->installEventFilter(new ReleaseWatch(context, std::move(tell)));
}

} // namespace tvk
