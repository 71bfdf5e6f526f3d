#pragma once
// The settings a scan and the description builders work with. The shell fills it from the settings
// object; tests fill it directly.
#include <functional>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

#include "app/station/ScanStorage.h"

namespace tvk::station {

class TerminalResource;   // "TerminalResource.xml" (catalogue of terminal views)
class RefList;            // "RefList.xml" (name reference list)

struct StationContext {
    QString resourceFolder;        // PathResCommon: shipped description files live in <resourceFolder>/Devices
    QString deviceCacheFolder;     // the writable cache of built description files; empty: <writableFolder>/Cache/Devices
    QString programFolder;         // the shipped files ("TerminalResource.xml")
    QString writableFolder;        // where "test2.xml" and "Report/TrvkFP.txt" go: the user's data folder
    int companyId = 0;
    int languageId = 7;            // 7 German, 9 English (thread language)
    bool developer = false;        // access level 1
    ScanStorage storage;           // module storage of the scan
    TerminalResource* terminalResource = nullptr;   // the builder reloads it before each search
    const RefList* refList = nullptr;
    // The report box (modLogger.fWriteLog on gtxtLogBox): each text is one line; empty: dropped.
    std::function<void(const QString&)> writeLog;
    // The scan's progress: it is at terminal position n of the station's m; empty: not shown.
    std::function<void(int position, int count)> progress;
    // The files of the last scan that could not be written: the file (named inside the writable
    // folder where it lies there) and the system's reason; the login tells them in one line.
    std::vector<std::pair<QString, QString>> unwrittenFiles;
    // The cached descriptions are being built anew (the user asked for new device files): each
    // device's description is built and replaces its cached file whole; the files a complete scan
    // did not build again are deleted after it, and a scan that stops deletes none.
    bool renewDescriptions = false;
    QSet<QString> renewedFiles;
};

} // namespace tvk::station
