#pragma once
// The lock of the writers of one file, across processes and copies of the program (and between two
// locks of one process): an advisory lock on an empty lock file beside it ("<file>.lock"), removed
// again when the lock is released. It needs no room on the disk, and a process that ends (killed as
// well) lets go of it.
#include <QByteArray>
#include <QString>

namespace tvk::files {

class FileLock {
public:
    explicit FileLock(const QString& lockPath);
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    enum class Result { Locked, Busy, Failed };
    // Waits up to waitMs for the lock, in short pauses. Failed leaves the system's error in error().
    Result acquire(int waitMs);
    void release();
    int error() const { return m_error; }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace tvk::files
