/*
 * Decides whether a path names a regular file within a size bound, reads it if so, and words the
 * refusal in English or German if not. A failed check yields a Refusal with both forms of the
 * message; refuse hands them to the caller and returns false, so a failure takes one return
 * statement. isBoundedFile tests what the path names at that moment. readBoundedFile tests the
 * descriptor it then reads from and counts the bytes as well, because the size can change after
 * the check.
 */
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

bool isGerman(int32_t languageId)
{
    // Every id but 9 counts as German, unknown ones included.
    return languageId != 9;
}

// Why a file is not read: with the file's name in front ("\"/dev/zero\" is not a regular file")
// and without it ("It is not a regular file").
struct Refusal {
    QString withName;
    QString alone;
};

bool refuse(QString* why, QString* reason, const Refusal& r)
{
    // Either pointer may be null when the caller does not want that text.
    if (why)
        *why = r.withName;
    if (reason)
        *reason = r.alone;
    return false;
}

Refusal refusal(const QString& path, const QString& predicate, int32_t languageId)
{
    return {shown(path) + QLatin1Char(' ') + predicate,
            (isGerman(languageId) ? QStringLiteral("Sie ") : QStringLiteral("It ")) + predicate};
}

Refusal tooLarge(const QString& path, qint64 maxBytes, int32_t languageId)
{
    return refusal(path,
                   (isGerman(languageId) ? QStringLiteral("ist größer als %1") : QStringLiteral("is larger than %1"))
                       .arg(boundText(maxBytes, languageId)),
                   languageId);
}

// Why a file of that status is not read; an empty refusal when it is.
Refusal problemOf(const QString& path, const struct stat& st, qint64 maxBytes, int32_t languageId)
{
    const bool german = isGerman(languageId);
    // A folder would fail the regular-file test too; testing it first gives it a message of its
    // own.
    if (S_ISDIR(st.st_mode))
        return refusal(path, german ? QStringLiteral("ist ein Ordner, keine Datei") : QStringLiteral("is a folder, not a file"),
                       languageId);
    if (!S_ISREG(st.st_mode))
        return refusal(path,
                       german ? QStringLiteral("ist keine gewöhnliche Datei (ein Gerät oder eine Pipe)")
                              : QStringLiteral("is not a regular file (a device or a pipe)"),
                       languageId);
    // A file of exactly maxBytes passes.
    if (st.st_size > maxBytes)
        return tooLarge(path, maxBytes, languageId);
    // Callers take an empty withName as "no problem", so every real refusal needs a text there.
    return {};
}

// The system's text of the failures a read can meet, in German; others by their number.
QString germanSystemText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Es ist ein Ordner");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen symbolischer Verknüpfungen");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Speicher");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Kein solches Gerät");
    case EAGAIN:
        return QStringLiteral("Vorübergehend nicht verfügbar");
    case ESTALE:
        return QStringLiteral("Veralteter Verweis auf eine Netzwerkdatei");
    default:
        return QStringLiteral("Systemfehler %1").arg(error);
    }
}

Refusal systemRefusal(const QString& path, int error, int32_t languageId)
{
    const bool german = isGerman(languageId);
    if (error == ENOENT)
        return refusal(path, german ? QStringLiteral("existiert nicht") : QStringLiteral("does not exist"), languageId);
    const QString text = german ? germanSystemText(error) : qt_error_string(error);
    return {(german ? QStringLiteral("%1 kann nicht gelesen werden: %2") : QStringLiteral("%1 cannot be read: %2"))
                .arg(shown(path), text),
            text};
}

Refusal noName(int32_t languageId)
{
    // With no path to put in front, both forms are the same sentence.
    const QString text = isGerman(languageId) ? QStringLiteral("Es ist keine Datei angegeben") : QStringLiteral("No file is named");
    return {text, text};
}

} // namespace

QString boundText(qint64 maxBytes, int32_t languageId)
{
    // The largest unit that divides the bound evenly is used, so the text is exact: 67108864 gives
    // "64 MB", 1572864 gives "1536 KB" and 1000 gives "1000 bytes".
    if (maxBytes >= kMiB && maxBytes % kMiB == 0)
        return QStringLiteral("%1 MB").arg(maxBytes / kMiB);
    if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(maxBytes / 1024);
    return (isGerman(languageId) ? QStringLiteral("%1 Byte") : QStringLiteral("%1 bytes")).arg(maxBytes);
}

bool isBoundedFile(const QString& path, qint64 maxBytes, QString* why, int32_t languageId)
{
    struct stat st {};
    if (path.isEmpty())
        return refuse(why, nullptr, noName(languageId));
    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return refuse(why, nullptr, systemRefusal(path, errno, languageId));
    const Refusal problem = problemOf(path, st, maxBytes, languageId);
    return problem.withName.isEmpty() || refuse(why, nullptr, problem);
}

bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why, QString* reason,
                     int32_t languageId)
{
    // Cleared before the first check, so that a refusal does not leave the caller with old
    // contents.
    bytes.clear();
    if (path.isEmpty())
        return refuse(why, reason, noName(languageId));
    // Opened without waiting (a pipe without a writer would block the open) and checked on what was
    // opened, so that nothing put in the file's place in between is read instead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(why, reason, systemRefusal(path, errno, languageId));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Kept because ::close may change errno before the message is made.
        const int error = errno;
        ::close(fd);
        return refuse(why, reason, systemRefusal(path, error, languageId));
    }
    if (const Refusal problem = problemOf(path, st, maxBytes, languageId); !problem.withName.isEmpty()) {
        ::close(fd);
        return refuse(why, reason, problem);
    }
    // The file may grow while it is read: never more than the bound and one byte.
    QByteArray data;
    // The spare byte leaves room for the read that meets the end of the file: 100 bytes under a
    // bound of 1000 give a buffer of 101, and after the first 100 bytes the next read returns 0
    // without the buffer having to grow.
    data.resize(static_cast<qsizetype>(std::min<qint64>(st.st_size, maxBytes) + 1));
    qint64 got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                break;
            // A file that outgrew its stated size gets up to 64 KiB more, capped at one byte past
            // the bound: under a bound of 1000, a full buffer of 101 grows to 1001. The new size
            // is larger than got, so read is not asked for 0 bytes, which would look like the end
            // of the file.
            data.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, got + 64 * 1024)));
        }
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refuse(why, reason, systemRefusal(path, error, languageId));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // One byte past the bound is enough to prove the file too large, however much more there is.
    if (got > maxBytes)
        return refuse(why, reason, tooLarge(path, maxBytes, languageId));
    data.truncate(static_cast<qsizetype>(got));
    bytes = std::move(data);
    return true;
}

} // namespace tvk::files
