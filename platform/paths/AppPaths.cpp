#include "platform/paths/AppPaths.h"

#include <filesystem>
#include <system_error>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tvk::paths {

namespace {

// The folder of the running program; without a QCoreApplication the kernel's link to it.
QString applicationDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return QFileInfo(QString::fromStdString(exe.string())).absolutePath();
    return QDir::currentPath();
}

// The canonical form when the folder exists, else the clean absolute path.
QString settle(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

QString overrideOr(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return settle(value.isEmpty() ? fallback : value);
}

bool isInside(const QString& path, const QString& base)
{
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

} // namespace

QString programFolder()
{
    return overrideOr("TARVIK_RESOURCE_DIR", applicationDir() + QStringLiteral("/../share/tarvik"));
}

QString libraryFolder()
{
    return overrideOr("TARVIK_LIBRARY_DIR", applicationDir() + QStringLiteral("/../lib/tarvik"));
}

QString userDataFolder()
{
    QString folder = qEnvironmentVariable("TARVIK_DATA_DIR");
    if (folder.isEmpty()) {
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        folder = data + QStringLiteral("/Tarvik");
    }
    QDir().mkpath(folder);
    return settle(folder);
}

QString userDataFile(const QString& relative)
{
    return QDir(userDataFolder()).filePath(relative);
}

QString terminalScriptFolder()
{
    return userDataFile(QStringLiteral("Scripts/Terminal"));
}

QString resolveInside(const QString& base, const QString& relative)
{
    if (base.isEmpty() || relative.isEmpty() || relative.contains(QChar(u'\0')))
        return {};
    // Names from outside input may use backslashes.
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1Char('/')))
        return {};
    if (rel.size() >= 2 && rel[1] == QLatin1Char(':') && rel[0].unicode() < 0x80 && rel[0].isLetter())
        return {};   // a drive name

    QStringList parts;
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts << part;
    }

    const QString absBase = QDir::cleanPath(QDir(base).absolutePath());
    const QString result = parts.isEmpty() ? absBase : absBase + QLatin1Char('/') + parts.join(QLatin1Char('/'));

    // Links: every existing link on the way must lead to a place inside the base.
    const QString canonicalBase = QFileInfo(absBase).canonicalFilePath();
    if (canonicalBase.isEmpty())
        return result;   // no base on disk, so nothing below it either
    QString current = absBase;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            if (target.isEmpty() || !isInside(target, canonicalBase))
                return {};   // leads outside, or dangles where we cannot check it
        } else if (!info.exists()) {
            break;
        }
    }
    return result;
}

} // namespace tvk::paths
