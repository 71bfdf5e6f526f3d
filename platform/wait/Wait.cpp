#include "platform/wait/Wait.h"

#include "platform/wait/OffWindow.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace tvk::wait {

int restMs(qint64 totalMs, qint64 elapsedMs)
{
    if (totalMs <= 0 || elapsedMs >= totalMs)
        return 0;
    const qint64 rest = totalMs - std::max<qint64>(elapsedMs, 0);
    return static_cast<int>(std::min<qint64>(rest, std::numeric_limits<int>::max()));
}

int nextStepMs(qint64 totalMs, qint64 elapsedMs, int stepMs)
{
    const int rest = restMs(totalMs, elapsedMs);
    return rest == 0 ? 0 : std::min(rest, std::max(stepMs, 1));
}

void sleepFor(int milliseconds)
{
    const int rest = restMs(milliseconds, 0);
    if (rest > 0)
        QThread::msleep(static_cast<unsigned long>(rest));
}

void pumpFor(int milliseconds, QEventLoop::ProcessEventsFlags flags)
{
    const int rest = restMs(milliseconds, 0);
    if (rest == 0)
        return;
    if (!QCoreApplication::instance()) {
        sleepFor(rest);
        return;
    }
    // The loop ends on the timer: a handler that runs past the time ends the wait when it returns,
    // as the timer is then due.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(rest);
    const HandlerWait waiting;
    loop.exec(flags);
}

} // namespace tvk::wait
