#pragma once
// The archive of a DALI line: the scene levels and group memberships of all 64 short addresses as
// the two grids hold them (cell texts), moved to and from the devices and an XML file whose root
// is "physicaltree".
#include <array>
#include <functional>
#include <QString>

#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::dali {

struct ArchiveGrids {
    // [address][scene or group]: scene cells "0".."254", "" not in the scene, "?" no answer;
    // group cells "1", "0", "" not read, "?" no answer.
    std::array<std::array<QString, 16>, 64> scenes;
    std::array<std::array<QString, 16>, 64> groups;

    void clear();
};

// The file; version is the writing library's "major.minor.revision".
QString archiveXml(const ArchiveGrids& grids, const QString& version);
bool saveArchive(const QString& path, const ArchiveGrids& grids, const QString& version, QString* error);
// Reads a file into the grids; false with a message when the file is not well-formed (the grids
// unchanged); a file without the line's node leaves the grids unchanged and is no error.
bool loadArchive(const QString& path, ArchiveGrids& grids, QString* error);
bool parseArchive(const QString& text, ArchiveGrids& grids, QString* error);

// Reads every address's scene levels and groups from the line. The first scene query an address
// does not answer marks its whole row "?" and the upload goes on with the next address. progress
// gets the queries done, address × 16 + scene + 1 (up to kUploadSteps), and may return false to stop.
inline constexpr int kUploadSteps = 64 * 16;
void uploadArchive(DaliLink& link, ArchiveGrids& grids, const std::function<bool(int)>& progress);
// Writes the grids into the devices that answer QUERY BALLAST; progress gets address × 32 plus the
// scene, or 16 plus the group, being written (below kDownloadSteps).
inline constexpr int kDownloadSteps = 64 * 32;
void downloadArchive(DaliLink& link, const ArchiveGrids& grids, const std::function<bool(int)>& progress);

} // namespace tvk::dali
