#pragma once
// A short pause of a page between a command and its read-back that keeps the window painting and
// its timers running: a timer ends a local event loop that holds back the user's input meanwhile.
// While a test runs the views' wait clock by hand (viewkit/TimedWait.h), the pause advances that
// clock instead of waiting.
namespace tvk::termhw {

void pauseResponsive(int milliseconds);

} // namespace tvk::termhw
