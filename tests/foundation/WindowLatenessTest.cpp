// The measure of the window's lateness: the window's thread does a piece of work of its own on one
// processor, with three of the program's own worker threads busy on that processor, or with other
// processes busy there instead. Starved by the program's own threads the window was held (the measure
// must see it: the kernel's wait for a processor does not say who held it); behind other processes
// it was not (the machine's load).
#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/WindowLateness.h"

using tvk::test::WindowLateness;

namespace {

// The first processor the calling thread may run on; -1 when it cannot tell.
int firstProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return -1;
}

cpu_set_t only(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

// The calling thread on one processor while it lives; then where it was allowed before.
class Pinned {
public:
    explicit Pinned(int cpu)
    {
        CPU_ZERO(&m_before);
        m_ok = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        const cpu_set_t set = only(cpu);
        m_ok = m_ok && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~Pinned() { sched_setaffinity(0, sizeof m_before, &m_before); }
    bool ok() const { return m_ok; }

private:
    cpu_set_t m_before;
    bool m_ok = false;
};

double threadCpuMs()
{
    return tvk::test::cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
}

// The window's thread works workMs of processor time of its own in one event, then its loop runs on
// a while; the lateness measured meanwhile.
qint64 latenessOfOwnWork(double workMs)
{
    WindowLateness lateness;
    QTest::qWait(50);
    bool done = false;
    QTimer::singleShot(0, [&] {
        const double start = threadCpuMs();
        volatile unsigned spin = 0;
        while (threadCpuMs() - start < workMs)
            for (int i = 0; i < 10000; ++i)
                spin = spin + 1;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    QTest::qWait(50);
    lateness.stop();
    return lateness.worstMs();
}

// A piece of work well within what a test allows, which three threads beside it on its processor
// stretch far beyond it.
double windowWorkMs()
{
    return 0.8 * WindowLateness::allowedMs();
}

} // namespace

TEST(WindowLateness, AWindowStarvedByTheProgramsOwnThreadsIsHeld)
{
    const int cpu = firstProcessor();
    ASSERT_GE(cpu, 0);
    const Pinned window(cpu);
    ASSERT_TRUE(window.ok());
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&stop, cpu] {
            const cpu_set_t set = only(cpu);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            volatile unsigned spin = 0;
            while (!stop)
                spin = spin + 1;
        });
    const qint64 worst = latenessOfOwnWork(windowWorkMs());
    stop = true;
    for (std::thread& w : workers)
        w.join();
    EXPECT_GT(worst, WindowLateness::allowedMs()) << "a window starved by three threads of its own program passed as answering";
}

TEST(WindowLateness, AWindowBehindOtherProcessesIsNotHeld)
{
    const int cpu = firstProcessor();
    ASSERT_GE(cpu, 0);
    const Pinned window(cpu);
    ASSERT_TRUE(window.ok());
    std::vector<pid_t> others;
    for (int i = 0; i < 3; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Another process busy on the window's processor for at most a minute.
            const cpu_set_t set = only(cpu);
            sched_setaffinity(0, sizeof set, &set);
            const time_t end = time(nullptr) + 60;
            volatile unsigned spin = 0;
            while (time(nullptr) < end)
                spin = spin + 1;
            _exit(0);
        }
        others.push_back(pid);
    }
    const qint64 worst = latenessOfOwnWork(windowWorkMs());
    for (const pid_t pid : others) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_LT(worst, WindowLateness::allowedMs()) << "the machine's load was read as a held window";
}
