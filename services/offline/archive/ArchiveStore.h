#pragma once
// Where the editor keeps its last station between uses: the binary value LastOfflineConfiguration
// under HKEY_CURRENT_USER "SOFTWARE\Halvren\Tarvik_V4\Common". The key belongs to the program and is
// opened, never created. Problems are shown in message boxes captioned with the caption given.
#include <memory>
#include <QString>

#include "services/offline/model/OfflineStation.h"

class QWidget;

namespace tvk::offline {

class TerminalCatalogue;

class ArchiveStore {
public:
    static const QString& key();
    static const QString& valueName();

    // The station kept last. No value yet: the default station, without a message. A value of
    // another format version or a damaged one: a warning, then the default station. A key that
    // cannot be opened or a value that is not binary: an error box and no station (null).
    static std::unique_ptr<OfflineStation> load(QWidget* owner, const QString& caption,
                                                const TerminalCatalogue& catalogue);
    // Writes the station (nothing without one); an error box when the key is missing or the value
    // cannot be written.
    static void save(QWidget* owner, const QString& caption, const OfflineStation* station);

    // Coupler "HV3800" with the terminals QT1854, QT2894 and QT9580, those the catalogue knows.
    static std::unique_ptr<OfflineStation> defaultStation(const TerminalCatalogue& catalogue);
};

} // namespace tvk::offline
