#include "platform/files/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include "platform/wait/Wait.h"

namespace tvk::files {

FileLock::FileLock(const QString& lockPath) : m_path(QFile::encodeName(lockPath)) {}

FileLock::Result FileLock::acquire(int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file when it lets go: a lock on a file that is no
            // longer the one of that name locks nothing, so the named one is taken instead.
            struct stat held {};
            struct stat named {};
            if (::fstat(fd, &held) == 0 && ::stat(m_path.constData(), &named) == 0 && held.st_dev == named.st_dev
                && held.st_ino == named.st_ino) {
                m_fd = fd;
                return Result::Locked;
            }
            ::close(fd);
        } else {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR) {
                m_error = error;
                return Result::Failed;
            }
        }
        const int step = wait::nextStepMs(waitMs, clock.elapsed(), 10);
        if (step == 0)
            return Result::Busy;
        wait::sleepFor(step);
    }
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tvk::files
