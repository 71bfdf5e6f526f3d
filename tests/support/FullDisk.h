#pragma once
// A disk that runs out of room, for any user and without a disk of its own: for the lifetime of a
// ScopedFileSizeLimit every write of the process past the given size of a file fails (EFBIG), as a
// write fails on a full disk. SIGXFSZ, which would end the process, is ignored meanwhile; the limit
// and the signal's handling are put back at the end.
//
// KeptFile is a file with known bytes alone in a folder of its own, to check that a write that
// failed left it byte for byte and left nothing beside it.
#include <csignal>
#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tvk::test {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        m_saved.rlim_cur = m_saved.rlim_max = RLIM_INFINITY;
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
        if (!m_active)
            std::signal(SIGXFSZ, m_previous);
    }
    ~ScopedFileSizeLimit() { release(); }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // Whether the limit is in force (check it: a test without it proves nothing).
    bool active() const { return m_active; }
    // Ends the limit before the end of the scope.
    void release()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
        m_active = false;
    }

private:
    rlimit m_saved{};
    void (*m_previous)(int) = SIG_DFL;
    bool m_active = false;
};

class KeptFile {
public:
    // The file name in a new folder, holding old.
    explicit KeptFile(const QString& name, const QByteArray& old = QByteArrayLiteral("the old content\n"))
        : m_path(m_dir.filePath(name)), m_old(old)
    {
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(old);
    }
    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    QByteArray old() const { return m_old; }

    // What differs from the old state: empty when the file holds its old bytes and the folder
    // holds nothing else (no temporary file left behind).
    QString changes() const
    {
        QString found;
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            found += QStringLiteral("the file is gone; ");
        else if (const QByteArray now = f.readAll(); now != m_old)
            found += QStringLiteral("the file holds %1 bytes \"%2\"; ")
                         .arg(now.size())
                         .arg(QString::fromUtf8(now.left(40)));
        const QStringList entries = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (entries != QStringList{QFileInfo(m_path).fileName()})
            found += QStringLiteral("the folder holds %1").arg(entries.join(QStringLiteral(", ")));
        return found;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_old;
};

} // namespace tvk::test
