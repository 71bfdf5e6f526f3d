/*
 * Runs calls on the attached device's station queue, either waiting for the end (run) or handing
 * the result back later (post). Without a station both make the call at once on the caller's
 * thread.
 */
#include "views/dali/main/StationCalls.h"

#include <atomic>
#include <exception>
#include <QCoreApplication>
#include <QEventLoop>

#include "native/support/poll/StationQueue.h"
#include "platform/wait/OffWindow.h"

namespace tvk::dali {

StationCalls::StationCalls(QObject* view) : m_reply(std::make_shared<native::DYN_CReplyBox>(view)) {}

StationCalls::~StationCalls()
{
    close();
}

void StationCalls::attach(const DevComPtr& device)
{
    m_device = device;
    m_station = device ? native::DYN_CStation::of(device) : nullptr;
}

void StationCalls::close()
{
    m_reply->close();
}

void StationCalls::run(const std::function<void()>& call)
{
    if (!m_station || native::DYN_CStation::isInline() || !wait::onWindowThread()) {
        call();
        return;
    }
    // What the job and the waiting loop share; the loop is looked at on the window's thread only.
    struct Waiting {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        QEventLoop* loop = nullptr;
    };
    // Shared because the queued quit can run after run has returned; it then finds loop null. The
    // call itself is captured by reference, which holds since run does not leave before done is
    // set.
    auto waiting = std::make_shared<Waiting>();
    m_station->post([waiting, &call](native::DYN_CStation&) {
        try {
            call();
        } catch (...) {
            waiting->error = std::current_exception();
        }
        // Set after error, so the waiting thread sees the exception once it sees done.
        waiting->done = true;
        // quit is queued to the application object's thread, so the job never touches loop itself.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] {
                if (waiting->loop)
                    waiting->loop->quit();
            },
            Qt::QueuedConnection);
    });
    QEventLoop loop;
    waiting->loop = &loop;
    // A timer's handler that runs a loop of its own returns here: the end is looked for after every wake-up.
    while (!waiting->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting->loop = nullptr;
    if (waiting->error)
        std::rethrow_exception(waiting->error);
}

void StationCalls::post(std::function<void(const DevComPtr& device)> call, std::function<void()> done)
{
    if (!m_station) {
        call(m_device);
        if (done)
            done();
        return;
    }
    // The job holds its own share of the reply box and does not use this object, which may be gone
    // by the time it runs.
    m_station->post([call = std::move(call), done = std::move(done), reply = m_reply](native::DYN_CStation& station) {
        call(station.device());
        if (done)
            reply->send(done);
    });
}

} // namespace tvk::dali
