#include "platform/files/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace tvk::files {

namespace {

QString shown(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

bool refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// Why a file of that status is not read; empty when it is.
QString problemOf(const QString& path, const struct stat& st, qint64 maxBytes)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder, not a file").arg(shown(path));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is not a regular file (a device or a pipe)").arg(shown(path));
    if (st.st_size > maxBytes)
        return QStringLiteral("%1 is larger than %2").arg(shown(path), boundText(maxBytes));
    return {};
}

QString systemText(const QString& path, int error)
{
    if (error == ENOENT)
        return QStringLiteral("%1 does not exist").arg(shown(path));
    return QStringLiteral("%1 cannot be read: %2").arg(shown(path), qt_error_string(error));
}

} // namespace

QString boundText(qint64 maxBytes)
{
    if (maxBytes >= kMiB && maxBytes % kMiB == 0)
        return QStringLiteral("%1 MB").arg(maxBytes / kMiB);
    if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(maxBytes / 1024);
    return QStringLiteral("%1 bytes").arg(maxBytes);
}

bool isBoundedFile(const QString& path, qint64 maxBytes, QString* why)
{
    struct stat st {};
    if (path.isEmpty())
        return refuse(why, QStringLiteral("No file is named"));
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return refuse(why, systemText(path, errno));
    const QString problem = problemOf(path, st, maxBytes);
    return problem.isEmpty() || refuse(why, problem);
}

bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why)
{
    bytes.clear();
    if (path.isEmpty())
        return refuse(why, QStringLiteral("No file is named"));
    // Opened without waiting (a pipe without a writer would block the open) and checked on what was
    // opened, so that nothing put in the file's place in between is read instead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(why, systemText(path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(why, systemText(path, error));
    }
    if (const QString problem = problemOf(path, st, maxBytes); !problem.isEmpty()) {
        ::close(fd);
        return refuse(why, problem);
    }
    // The file may grow while it is read: never more than the bound and one byte.
    QByteArray data;
    data.resize(static_cast<qsizetype>(std::min<qint64>(st.st_size, maxBytes) + 1));
    qint64 got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                break;
            data.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, got + 64 * 1024)));
        }
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refuse(why, systemText(path, error));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return refuse(why, QStringLiteral("%1 is larger than %2").arg(shown(path), boundText(maxBytes)));
    data.truncate(static_cast<qsizetype>(got));
    bytes = std::move(data);
    return true;
}

} // namespace tvk::files
