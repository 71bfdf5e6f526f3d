#pragma once
// The archive of a DALI line: the scene levels and group memberships of all 64 short addresses as
// the two grids hold them (cell texts), moved to and from the devices and an XML file whose root
// is "physicaltree".
#include <array>
#include <functional>
#include <optional>
#include <QByteArray>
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

// What the cells are read for: the file converts a scene level to a byte and a group cell to a
// 16-bit number; the line takes both as a byte.
enum class ArchiveUse { Save, Download };

// A cell holding a number that its use cannot take, or a text that is no number. The number is
// checked as typed, before it is rounded: a file or a line never gets a value other than the one in
// the cell. An emptied cell and the "?" of an unknown value (an upload without an answer) are no
// fault: they are left out as ever.
struct ArchiveCellFault {
    bool group = false;
    int address = 0;
    int index = 0;     // scene or group
    QString cell;      // the cell's text
    int min = 0;
    int max = 0;
    bool noNumber = false;   // the cell holds a text that is no number
    bool notWhole = false;   // the cell holds a fraction (within the range or not)

    // `Szene 7 von Adresse 2: "256" liegt nicht zwischen 0 und 255` (English: `Scene 7 of address 2:
    // "256" is not between 0 and 255`); for a text that is no number `Szene 7 von Adresse 2: "abc"
    // ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 255`, for a fraction `... "2.5" ist keine
    // ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255` (or `... und liegt nicht zwischen
    // 0 und 255` beyond the range).
    QString text(bool german) const;
};
std::optional<ArchiveCellFault> archiveCellFault(const ArchiveGrids& grids, ArchiveUse use);

// The file; version is the writing library's "major.minor.revision". The cells must have no fault.
QString archiveXml(const ArchiveGrids& grids, const QString& version);
// Writes the file; nothing (and an existing file stays as it was) when a cell has a fault or the
// file cannot be written, with the reason in error.
bool saveArchive(const QString& path, const ArchiveGrids& grids, const QString& version, QString* error);
// Reads a file into the grids; false with a message when the file is not well-formed (the grids
// unchanged); a file without the line's node leaves the grids unchanged and is no error.
bool loadArchive(const QString& path, ArchiveGrids& grids, QString* error);
// The same from the bytes of a file (decoded as the file declares) or from a text.
bool parseArchiveBytes(const QByteArray& bytes, ArchiveGrids& grids, QString* error);
bool parseArchive(const QString& text, ArchiveGrids& grids, QString* error);

// Reads every address's scene levels and groups from the line. The first scene query an address
// does not answer marks its whole row "?" and the upload goes on with the next address. progress
// gets the queries done, address × 16 + scene + 1 (up to kUploadSteps), and may return false to stop.
// A station that does not answer (stationSilent) is no silent ballast: the upload stops there and
// gives that result, the grids holding a part read; kOk otherwise.
inline constexpr int kUploadSteps = 64 * 16;
int16_t uploadArchive(DaliLink& link, ArchiveGrids& grids, const std::function<bool(int)>& progress);
// Writes the grids into the devices that answer QUERY BALLAST; progress gets address × 32 plus the
// scene, or 16 plus the group, being written (below kDownloadSteps). A cell fault sends nothing:
// false, with the fault in error. A station that does not answer stops the download, with the
// result in stoppedBy (kOk when it ran through); stoppedAfterSend tells whether the command it stopped
// at had handed its frame to the terminal (it may have gone out), not a query.
inline constexpr int kDownloadSteps = 64 * 32;
bool downloadArchive(DaliLink& link, const ArchiveGrids& grids, const std::function<bool(int)>& progress,
                     QString* error, int16_t* stoppedBy = nullptr, bool* stoppedAfterSend = nullptr);

} // namespace tvk::dali
