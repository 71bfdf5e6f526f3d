/*
 * Resolves the SNVT list and help file from registry values and checks on disk, and records the
 * outcome of the steps as flag bits. The installation folder is settled first because both files
 * depend on it. A path that was not found stays empty, so a caller can test either the string or
 * its flag.
 */
#include "ext/lon/view/ViewPaths.h"

#include <QFileInfo>

#include "interfaces/RegAccess.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::lon {

namespace {

const QString kCommonKey = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common");
const QString kInfoKey = QStringLiteral("Software\\Halvren\\Gantrix Information System\\Common");

QString inFolder(const QString& folder, const QString& file)
{
    if (folder.isEmpty())
        return file;
    // Accepts either separator at the end, so a folder stored as "C:\X\" does not get a second
    // one.
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder + file
                                                                                   : folder + QLatin1Char('/') + file;
}

bool exists(const QString& path) { return QFileInfo(path).isFile(); }

} // namespace

ViewPaths ViewPaths::resolve()
{
    RegAccess reg;
    ViewPaths p;
    // A missing key is only noted; the value is still read, and that read alone decides which
    // folder is used.
    if (!reg.KeyExists(HKEY_LOCAL_MACHINE, kCommonKey))
        p.flags |= InstallKeyMissing;
    if (reg.ReadRegString(HKEY_LOCAL_MACHINE, kCommonKey, QStringLiteral("InstallPath"), p.installPath))
        p.flags |= InstallPathRead;
    else
        p.flags |= InstallPathMissing;
    // Without a recorded installation folder the program's shipped files are the installation.
    const QString install = (p.flags & InstallPathRead) ? p.installPath : paths::programFolder();

    const QString snvt = inFolder(install, QStringLiteral("SnvtTypes.xml"));
    if (exists(snvt)) {
        p.snvtList = snvt;
        p.flags |= SnvtFound;
    } else {
        p.flags |= SnvtNotFound;
    }

    if (!reg.KeyExists(HKEY_LOCAL_MACHINE, kInfoKey))
        p.flags |= InfoKeyMissing;
    if (reg.ReadRegString(HKEY_LOCAL_MACHINE, kInfoKey, QStringLiteral("InstallationPath"), p.infoPath))
        p.flags |= InfoPathRead;
    else
        p.flags |= InfoPathMissing;

    QString candidate;
    if (!(p.flags & InfoPathRead)) {
        candidate = inFolder(install, QStringLiteral("QT6251.chm"));
    } else {
        QString language;
        if (!reg.KeyExists(HKEY_CURRENT_USER, kCommonKey))
            p.flags |= LanguageKeyMissing;
        if (!reg.ReadRegString(HKEY_CURRENT_USER, kCommonKey, QStringLiteral("Language"), language))
            p.flags |= LanguageMissing;
        static const char* const folders[] = {"1031", "1033", "1034", "1040"};
        // Only the first character counts: "2" gives index 2 and folder 1034, while "7" or a
        // letter falls outside 0..3 and leaves candidate empty. The empty test must come first,
        // since at(0) needs a character.
        const int index = language.isEmpty() ? -1 : language.at(0).unicode() - '0';
        if (index >= 0 && index <= 3)
            candidate = inFolder(inFolder(p.infoPath, QLatin1String(folders[index])), QStringLiteral("QT6251.chm"));
    }
    // Falls back to the installation's help file when no language folder was chosen or it holds no
    // such file.
    if (candidate.isEmpty() || !exists(candidate))
        candidate = inFolder(install, QStringLiteral("QT6251.chm"));
    // Checked again because the fallback path may not exist either.
    if (exists(candidate)) {
        p.help = candidate;
        p.flags |= HelpFound;
    } else {
        p.flags |= HelpNotFound;
    }
    return p;
}

} // namespace tvk::lon
