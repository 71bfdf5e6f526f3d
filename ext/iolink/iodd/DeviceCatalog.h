#pragma once
// The IO-Link device catalogue: one entry per device variant of every usable IODD file in the IODD
// folder, after the two standard entries for digital input and output. The catalogue dialog shows
// it; the port scan finds a device in it by its identifiers.
#include <vector>
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "platform/xml/Xml.h"

class QWidget;

namespace tvk::iolink {

inline constexpr uint32_t kStdIoVendorId = 1433;

class DeviceCatalog {
public:
    explicit DeviceCatalog(const QString& folder = QString());

    std::vector<IOLINKDEVICEDESCRIPTION> catalog;
    bool catalogLoaded = false;
    QWidget* messageOwner = nullptr;

    // Scans the folder (once per object is what callers rely on).
    void LoadCatalog();
    // Replaces the description by the entry with the same non-zero vendor and device identifiers,
    // keeping its portSetting, and parses it fully; unchanged without such an entry.
    bool FindByIds(IOLINKDEVICEDESCRIPTION& description);

    const QString& folder() const { return m_folder; }

    // The entries of one IODD document (fileName is the file's name, folder where its pictures lie).
    // A file that is not usable contributes nothing.
    static std::vector<IOLINKDEVICEDESCRIPTION> readEntries(const xml::Document& doc, const QString& fileName,
                                                            const QString& folder);

private:
    QString m_folder;
};

} // namespace tvk::iolink
