#pragma once
// What login and logout mean for the user, run when the project changes its online state.
// Login: scan the station, add the text infos, rebuild the tree, check the diagnostics, test the
// coupler's online-monitoring feature, let the process-image mapping run when the coupler needs it,
// save the station as "test2b.xml" and open the station graphics when that option is on. Logout:
// drop the station, empty the tree, close the station graphics and the documents. Both reset the
// report box and the status bar and set the menus. Works on the main window through MainWindowOps.
// A scan in which the link lost requests (a station that stops answering, answers that arrive
// broken) is reported in the report box, and its station does not replace "test2b.xml". A scan
// that ended with the link gone ends the login there: the project goes back offline with its port
// closed, and nothing more is asked of the station or written.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/core/MappingStep.h"
#include "app/shell/MainWindowOps.h"
#include "app/station/StationContext.h"
#include "platform/xml/Xml.h"
#include "interfaces/Discard.h"

namespace tvk::app {

class clsProject;

class OnlineHandler : public QObject {
    Q_OBJECT
public:
    // Option items of the main window that the handler reads and writes.
    static constexpr int kOptionStationGraph = 2;
    static constexpr int kOptionMonitoring = 3;
    static constexpr int kOptionNewDeviceFiles = 5;

    // The scan and the deletion of the cached description files; by default the station scan on
    // the program's station context and device object.
    struct ScanHooks {
        std::function<void(xml::Node& station)> scanStation;
        std::function<void()> renewDeviceFiles;
    };

    explicit OnlineHandler(MainWindowOps& ops, QObject* parent = nullptr);

    void setScanHooks(ScanHooks hooks) { m_hooks = std::move(hooks); }
    // Runs onProjectStateChangeOnline whenever the project changes its online state.
    void bind(clsProject& project);

    void onProjectStateChangeOnline(bool online);

    // The question about deleting the description files comes once per main window.
    bool deleteQuestionAsked() const { return m_deleteQuestionAsked; }
    void resetDeleteQuestion() { m_deleteQuestionAsked = false; }

    // The result code of the last device or service call.
    int32_t lastResult() const { return m_lastResult; }

    // A coupler 3550, 3850, 3800, 3870, 5800, 5870, 5871, 5000, 5070 or 8550 (the first four digits
    // of its type number) with a terminal 5551 in its type list gets no mapping.
    static bool isSpecialStation(const std::array<int32_t, 256>& typeList);
    // The coupler's table 0 asks for the mapping: bit 6 or 7 in one of R3..R6.
    static bool table0NeedsMapping(const std::array<int32_t, 256>& table0);

    // The server that computes the process-image mapping (through MainWindowOps::fCalculateMapping).
    // While no library registers it, a login that needs the mapping writes one line and goes on.
    static constexpr const char* kMappingServer = mapping::kServer;

    // The texts of the handler in German or English.
    static QString monitoringUnsupportedText(bool german);
    static QString monitoringDeactivatedText(bool german, bool wasOn = false);
    static QString monitoringNotReadText(bool german, int32_t code);
    static QString mappingServerMissingText(bool german);
    // The coupler's type list or table 0 was not read at login: the mapping was not judged (code why).
    static QString mappingNotJudgedText(bool german, int32_t code);
    // A scan in which the link lost requests: what was lost, and that the station copy stays.
    static QStringList scanIncompleteLines(bool german, const station::LinkFailures& lost);
    // The status bar while the scan runs: "Scan: position n of m".
    static QString scanProgressText(bool german, int position, int count);
    // The login ended because the link went away during the scan.
    static QString linkLostText(bool german);
    // The one line of a login whose files could not be written: each "<file> (<reason>)".
    static QString unwrittenFilesText(bool german, const std::vector<std::pair<QString, QString>>& files);

private:
    void login();
    // Over the panel link the station's control panel joins the tree below the coupler.
    void attachPanel(bool german);
    void logout();
    // One register read of the coupler into cells; the cells stay 0 unless the read succeeded.
    TVK_NODISCARD int32_t readCoupler(int table, int first, int count, int32_t* cells);
    // The coupler lacks the feature: the monitoring option loses its check mark and is disabled.
    void disableMonitoring();
    void writeLine(const QString& text);
    // The scan ended with the link gone: report it and go back offline without another request.
    void endLoginLinkLost(bool german, const station::LinkFailures& lost);

    MainWindowOps& m_ops;
    clsProject* m_project = nullptr;
    ScanHooks m_hooks;
    bool m_deleteQuestionAsked = false;
    int32_t m_lastResult = 0;
};

// The program's station context: the scan's settings and module storage (what the scan leaves for
// the diagnostic check and the description builders). It lives as long as the program.
station::StationContext& stationContext();
// The program's station context, filled from the settings for the next scan.
station::StationContext& prepareStationContext();

} // namespace tvk::app
