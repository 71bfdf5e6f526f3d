#include "views/termhw/pagebase/PageWait.h"

#include <QEventLoop>
#include <QTimer>

#include "viewkit/TimedWait.h"

namespace tvk::termhw {

void pauseResponsive(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (WaitClock::instance().manual()) {
        WaitClock::instance().advance(milliseconds);
        return;
    }
    QEventLoop pause;
    QTimer::singleShot(milliseconds, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tvk::termhw
