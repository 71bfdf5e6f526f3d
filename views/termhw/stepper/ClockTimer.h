#pragma once
// A repeating timer of the page on the views' wait clock (viewkit/TimedWait.h): a Qt timer wakes
// it, and while a test runs the clock by hand every advance of the clock fires what is due, as
// often as it is due. The callback may stop the timer or start it anew.
#include <functional>
#include <QObject>
#include <QTimer>

namespace tvk::termhw::stepper {

class ClockTimer : public QObject {
    Q_OBJECT
public:
    ClockTimer(QObject* parent, int intervalMs, std::function<void()> tick);

    // Arms the timer: the first tick one interval from now.
    void start();
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }

private:
    void check();
    void arm();

    int m_interval;
    bool m_active = false;
    qint64 m_due = 0;
    quint64 m_generation = 0;
    std::function<void()> m_tick;
    QTimer m_timer;
};

} // namespace tvk::termhw::stepper
