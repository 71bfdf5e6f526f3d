#pragma once
// A wait of a view that keeps the window responsive: a timer looks at the clock in small steps,
// reports the share of the wait that has passed and calls back once the time is over. The clock
// is the process's steady clock unless a test puts its own (ScopedWaitClock), which it advances
// by hand.
#include <functional>
#include <QObject>
#include <QTimer>

namespace tvk {

// The clock of every TimedWait: milliseconds.
class WaitClock : public QObject {
    Q_OBJECT
public:
    static WaitClock& instance();
    qint64 now() const;

    // Tests: the clock stands still until advanced; every wait looks at it at once.
    void setManual(bool manual);
    bool manual() const { return m_manual; }
    void advance(qint64 milliseconds);

signals:
    void advanced();

private:
    bool m_manual = false;
    qint64 m_manualNow = 0;
};

class ScopedWaitClock {
public:
    ScopedWaitClock() { WaitClock::instance().setManual(true); }
    ~ScopedWaitClock() { WaitClock::instance().setManual(false); }
    ScopedWaitClock(const ScopedWaitClock&) = delete;
    ScopedWaitClock& operator=(const ScopedWaitClock&) = delete;
    void advance(qint64 milliseconds) { WaitClock::instance().advance(milliseconds); }
};

class TimedWait : public QObject {
    Q_OBJECT
public:
    // progress receives 0..100; done runs once, after the wait (not when the wait is destroyed first).
    TimedWait(QObject* parent, int durationMs, std::function<void(int)> progress, std::function<void()> done);

    bool running() const { return m_running; }
    static constexpr int kStepMs = 100;

private:
    void check();

    int m_duration;
    qint64 m_start;
    bool m_running = true;
    QTimer m_timer;
    std::function<void(int)> m_progress;
    std::function<void()> m_done;
};

} // namespace tvk
