#pragma once
// A modal window a test opens and answers: `open` shows it (and returns once it is closed); the first
// modal window of type T that comes up is handed to `answer`, which must close it. True when one came.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tvk::test {

template <class T>
bool whenModal(const std::function<void()>& open, const std::function<void(T*)>& answer)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || seen)
            return;
        poll.stop();
        seen = true;
        answer(window);
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

} // namespace tvk::test
