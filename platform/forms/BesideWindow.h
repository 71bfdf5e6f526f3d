#pragma once
// Work on outside input that a flow waits for (a file read and parsed before the flow goes on), run
// beside the window: the window paints and its timers run meanwhile (wait::offWindowThread), and
// once the work takes longer than kProgressAfterMs a progress window of the owner says what is done,
// with a bar that moves. The user's input waits until the work has ended.
#include <functional>

#include <QString>

class QWidget;

namespace tvk::forms {

// How long work runs before its progress window shows: quicker work shows none.
inline constexpr int kProgressAfterMs = 300;

// Runs work as said above and returns once it has ended; an exception it raised is raised again.
void runWithProgress(QWidget* owner, const QString& objectName, const QString& title, const QString& label,
                     const std::function<void()>& work);

} // namespace tvk::forms
