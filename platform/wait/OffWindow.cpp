#include "platform/wait/OffWindow.h"

#include <exception>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace tvk::wait {

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
// Handlers waiting on the window's thread; counted only there.
int g_handlerWaits = 0;
} // namespace

bool handlerWaits()
{
    return g_handlerWaits > 0;
}

HandlerWait::HandlerWait() : m_counted(onWindowThread())
{
    if (m_counted)
        ++g_handlerWaits;
}

HandlerWait::~HandlerWait()
{
    if (m_counted)
        --g_handlerWaits;
}

void offWindowThread(const std::function<void()>& call)
{
    if (!onWindowThread()) {
        call();
        return;
    }
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        // The loop lives until the worker has been joined: the wake-up finds it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window's events go on meanwhile. The loop returns when it is told to quit, which only the
    // worker does, once the call has ended (a timer's handler that runs a loop of its own, or a wait
    // of its own nested in this one, keeps that quit for this loop until it runs again), or when the
    // application is leaving: a loop started then returns at once, so running it again would only
    // spin. Either way what is left is to wait for the worker, which the join does.
    {
        const HandlerWait waiting;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tvk::wait
