#pragma once
// Where the LON view finds its SNVT list and its help file: the installation folder (InstallPath
// of the machine's common key; without it the program's shipped files) and, for the help, the
// information system's language folders when that system is installed.
#include <cstdint>
#include <QString>

namespace tvk::lon {

struct ViewPaths {
    enum Flag : uint16_t {
        InstallPathMissing = 0x0001,
        InstallKeyMissing = 0x0002,
        InfoPathMissing = 0x0004,
        InfoKeyMissing = 0x0008,
        LanguageKeyMissing = 0x0010,
        LanguageMissing = 0x0020,
        SnvtNotFound = 0x0100,
        HelpNotFound = 0x0200,
        InstallPathRead = 0x1000,
        InfoPathRead = 0x2000,
        SnvtFound = 0x4000,
        HelpFound = 0x8000,
    };

    QString snvtList;
    QString help;
    QString installPath;
    QString infoPath;
    uint16_t flags = 0;

    static ViewPaths resolve();
};

} // namespace tvk::lon
