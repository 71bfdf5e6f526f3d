/*
 * Holds a page up for a given time, by advancing the wait clock when it is run by hand and by
 * pumping events otherwise; zero or negative times return at once.
 */
#include "views/termhw/pagebase/PageWait.h"

#include <QEventLoop>

#include "platform/wait/Wait.h"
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
    wait::pumpFor(milliseconds, QEventLoop::ExcludeUserInputEvents);
}

} // namespace tvk::termhw
