#pragma once
// Work that grows with outside input (a file read and parsed), run on a thread of the program's
// pool while the window goes on taking the user's input. Its result reaches the window's thread
// through a QFutureWatcher that the window holds: a watcher that is gone (its window closed) or
// that the window let go of (it started other work meanwhile) hands over nothing, and the result is
// dropped with the work. The application waits for the pool's threads when it ends.
//
//   auto* watcher = new QFutureWatcher<Loaded>(this);
//   connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { ... watcher->result() ... });
//   watcher->setFuture(wait::startBeside<Loaded>([path] { return load(path); }));
#include <exception>
#include <functional>
#include <memory>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace tvk::wait {

// Starts work on a thread of the program's pool; the future holds its result, or the exception it
// raised (QFuture::result() raises it again).
template <class T>
QFuture<T> startBeside(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace tvk::wait
