#include "platform/files/WholeFile.h"

#include <cerrno>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>

namespace tvk::files {

namespace {

QString systemText(int error)
{
    return qt_error_string(error);
}

// The name of a temporary file beside target: hidden, so that a folder listing does not show it
// while it is written, and named by the process that writes it (".<name>.<pid>.<8 hex digits>").
QByteArray temporaryName(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral("%1/.%2.%3.%4")
                             .arg(info.absolutePath(), info.fileName())
                             .arg(::getpid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return QFile::encodeName(name);
}

// Whether a temporary file named rest after its target's name (".<name>.<rest>") was left by a
// write that never ended: one whose process is gone, or one of the older form without a process that
// was left more than an hour ago. Others' files and those being written stay.
bool isStaleTemporary(const QFileInfo& file, QStringView rest)
{
    static const QRegularExpression withProcess(QStringLiteral("^([0-9]{1,10})\\.[0-9a-f]{8}$"));
    static const QRegularExpression withoutProcess(QStringLiteral("^[0-9a-f]{8}$"));
    const QString tail = rest.toString();
    const auto m = withProcess.match(tail);
    const bool old = !m.hasMatch() && withoutProcess.match(tail).hasMatch();
    if (!m.hasMatch() && !old)
        return false;
    if (file.isSymLink() || file.ownerId() != ::getuid())
        return false;
    if (old)
        return file.lastModified().secsTo(QDateTime::currentDateTime()) > 3600;
    const qint64 pid = m.captured(1).toLongLong();
    return pid != ::getpid() && pid > 0 && pid <= std::numeric_limits<pid_t>::max()
        && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The temporary files left by earlier writes of target, removed at the next write of the same file.
void removeStaleTemporariesOf(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QFileInfo file(folder.filePath(name));
        if (isStaleTemporary(file, QStringView(name).mid(prefix.size())))
            ::unlink(QFile::encodeName(file.filePath()).constData());
    }
}

} // namespace

WholeFile::WholeFile(const QString& path, Durability durability) : m_path(path), m_durability(durability)
{
    // A symbolic link stays a link: the file it points at is replaced.
    const QFileInfo info(path);
    m_target = info.isSymLink() && !info.symLinkTarget().isEmpty() ? info.symLinkTarget() : path;
}

WholeFile::~WholeFile()
{
    cancel();
}

bool WholeFile::fail(int error)
{
    if (!m_failed) {
        m_failed = true;
        m_error = systemText(error);
    }
    return false;
}

void WholeFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

bool WholeFile::open()
{
    if (m_failed)
        return false;
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty())
        return fail(ENOENT);
    // The permissions a new file gets (the process's umask applies); a file that is replaced
    // keeps its own.
    mode_t mode = 0666;
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (m_clearStale)
        removeStaleTemporariesOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(m_target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = name;
            if (exists && ::fchmod(m_fd, old.st_mode & 07777) != 0) {
                const int error = errno;
                removeTemporary();
                return fail(error);
            }
            return true;
        }
        if (errno != EEXIST && errno != EINTR)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool WholeFile::write(QByteArrayView bytes)
{
    if (m_failed || (m_fd < 0 && !open()))
        return false;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(ENOSPC);
        data += n;
        left -= n;
    }
    return true;
}

bool WholeFile::commit()
{
    if (m_failed || (m_fd < 0 && !open())) {
        removeTemporary();
        return false;
    }
    if (m_durability == Durability::Durable && ::fsync(m_fd) != 0) {
        const int error = errno;
        removeTemporary();
        return fail(error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        removeTemporary();
        return fail(error);
    }
    const QByteArray target = QFile::encodeName(m_target);
    if (::rename(m_temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        removeTemporary();
        return fail(error);
    }
    m_temporary.clear();
    // The new name on the disk as well: without it a power cut could bring back the old file.
    if (m_durability == Durability::Durable && m_syncFolder)
        syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void WholeFile::cancel()
{
    removeTemporary();
}

int removeStaleTemporaries(const QString& folder)
{
    // A temporary file is ".<name>.<pid>.<8 hex digits>" or ".<name>.<8 hex digits>": what follows
    // the last two dots, or the last one, is matched; the name between may hold dots of its own.
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const qsizetype last = name.lastIndexOf(QLatin1Char('.'));
        if (last <= 1)
            continue;
        const qsizetype before = name.lastIndexOf(QLatin1Char('.'), last - 1);
        const QFileInfo file(dir.filePath(name));
        const bool stale = (before > 1 && isStaleTemporary(file, QStringView(name).mid(before + 1)))
            || isStaleTemporary(file, QStringView(name).mid(last + 1));
        if (stale && ::unlink(QFile::encodeName(file.filePath()).constData()) == 0)
            ++removed;
    }
    return removed;
}

bool syncFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    const int dir = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

bool writeWholeFile(const QString& path, QByteArrayView bytes, QString* error, Durability durability)
{
    WholeFile file(path, durability);
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace tvk::files
