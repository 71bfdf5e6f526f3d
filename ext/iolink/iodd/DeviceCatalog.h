#pragma once
// The IO-Link device catalogue: one entry per device variant of every usable IODD file in the IODD
// folder, after the two standard entries for digital input and output. The catalogue dialog shows
// it; the port scan finds a device in it by its identifiers.
#include <functional>
#include <vector>
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "platform/xml/Xml.h"

class QWidget;

namespace tvk::iolink {

inline constexpr uint32_t kStdIoVendorId = 1433;

class DeviceCatalog {
public:
    // The catalogue of the folder; without one, of the IODD folder and then of the IODD files the
    // program ships (a shipped file whose name the IODD folder holds as well is left out: the
    // user's file of that name counts).
    explicit DeviceCatalog(const QString& folder = QString());

    std::vector<IOLINKDEVICEDESCRIPTION> catalog;
    bool catalogLoaded = false;
    QWidget* messageOwner = nullptr;
    // Whether the files are read beside the window (see LoadCatalog); false reads them in place, on
    // the calling thread (a measure of the reading itself).
    bool besideWindow = true;

    // Scans the folders (once per object is what callers rely on). Called on the window's thread,
    // the files are read and parsed beside the window (runBesideWindow), the progress shown in a
    // dialog of messageOwner ("dlgCatalogProgress"); progress is called after each file (done of
    // total) on the thread that reads them.
    void LoadCatalog(const std::function<void(int done, int total)>& progress = {});
    // Replaces the description by the first entry with the same non-zero vendor and device
    // identifiers, keeping its portSetting, parsed fully from its file; true when it was. Without
    // such an entry, or when its file is missing, cannot be read or is refused (the parse tells
    // why, in a box of messageOwner), the description stays as it was: nothing of that file reaches it.
    bool FindByIds(IOLINKDEVICEDESCRIPTION& description);
    // The entry parsed fully from its file into description (its portSetting 0); false, with the
    // description unchanged, when the file is missing, cannot be read or is refused (a box of owner
    // says why). The file is parsed beside the window as the catalogue is read.
    bool ParseEntry(size_t entry, IOLINKDEVICEDESCRIPTION& description, QWidget* owner) const;

    // The IODD folder (where an import writes); the folder an entry's file lies in.
    const QString& folder() const { return m_folders.front(); }
    QString folderOf(size_t entry) const;

    // The entries of one IODD document (fileName is the file's name, folder where its pictures lie).
    // A file that is not usable contributes nothing.
    static std::vector<IOLINKDEVICEDESCRIPTION> readEntries(const xml::Document& doc, const QString& fileName,
                                                            const QString& folder);
    // The same appended to out; returns how many.
    static size_t appendEntries(const xml::Document& doc, const QString& fileName, const QString& folder,
                                std::vector<IOLINKDEVICEDESCRIPTION>& out);

private:
    void loadHere(const std::function<void(int done, int total)>& progress);

    std::vector<QString> m_folders;
    std::vector<size_t> m_entryFolder;   // for each entry of catalog, its folder in m_folders
};

} // namespace tvk::iolink
