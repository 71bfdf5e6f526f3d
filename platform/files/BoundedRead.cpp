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

// Why a file is not read: with the file's name in front ("\"/dev/zero\" is not a regular file")
// and without it ("It is not a regular file").
struct Refusal {
    QString withName;
    QString alone;
};

bool refuse(QString* why, QString* reason, const Refusal& r)
{
    if (why)
        *why = r.withName;
    if (reason)
        *reason = r.alone;
    return false;
}

Refusal refusal(const QString& path, const QString& predicate)
{
    return {shown(path) + QLatin1Char(' ') + predicate, QStringLiteral("It ") + predicate};
}

// Why a file of that status is not read; an empty refusal when it is.
Refusal problemOf(const QString& path, const struct stat& st, qint64 maxBytes)
{
    if (S_ISDIR(st.st_mode))
        return refusal(path, QStringLiteral("is a folder, not a file"));
    if (!S_ISREG(st.st_mode))
        return refusal(path, QStringLiteral("is not a regular file (a device or a pipe)"));
    if (st.st_size > maxBytes)
        return refusal(path, QStringLiteral("is larger than %1").arg(boundText(maxBytes)));
    return {};
}

Refusal systemRefusal(const QString& path, int error)
{
    if (error == ENOENT)
        return refusal(path, QStringLiteral("does not exist"));
    return {QStringLiteral("%1 cannot be read: %2").arg(shown(path), qt_error_string(error)), qt_error_string(error)};
}

Refusal noName()
{
    return {QStringLiteral("No file is named"), QStringLiteral("No file is named")};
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
        return refuse(why, nullptr, noName());
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return refuse(why, nullptr, systemRefusal(path, errno));
    const Refusal problem = problemOf(path, st, maxBytes);
    return problem.withName.isEmpty() || refuse(why, nullptr, problem);
}

bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why, QString* reason)
{
    bytes.clear();
    if (path.isEmpty())
        return refuse(why, reason, noName());
    // Opened without waiting (a pipe without a writer would block the open) and checked on what was
    // opened, so that nothing put in the file's place in between is read instead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(why, reason, systemRefusal(path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(why, reason, systemRefusal(path, error));
    }
    if (const Refusal problem = problemOf(path, st, maxBytes); !problem.withName.isEmpty()) {
        ::close(fd);
        return refuse(why, reason, problem);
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
            return refuse(why, reason, systemRefusal(path, error));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return refuse(why, reason, refusal(path, QStringLiteral("is larger than %1").arg(boundText(maxBytes))));
    data.truncate(static_cast<qsizetype>(got));
    bytes = std::move(data);
    return true;
}

} // namespace tvk::files
