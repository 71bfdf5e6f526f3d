/*
 * Takes a station through login and logout when the project goes online or offline. bind()
 * connects the project's signal, and the slot resets the window and hands over to login() or
 * logout(). login() runs the scan hook, which works on the global station node and leaves its link
 * failures and unwritten files in one station context shared for the program's life; what follows
 * depends on them, as a lost link ends the login early and an incomplete scan goes on without
 * saving "test2b.xml". Coupler registers read afterwards settle the monitoring option and whether
 * the mapping is calculated. The text methods build the report lines in German or English.
 */
#include "app/shell/OnlineHandler.h"

#include <QDir>

#include "app/core/Globals.h"
#include "app/core/MappingStep.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/station/DiagnosticCheck.h"
#include "app/station/PanelDevice.h"
#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/clsProject.h"
#include "app/station/modDevice.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/PanelLink.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::app {

namespace {

using forms::kCrLf;

// The coupler types whose stations with a terminal 5551 get no mapping.
const char* const kSpecialCouplers[] = {"3550", "3850", "3800", "3870", "5800",
                                        "5870", "5871", "5000", "5070", "8550"};

// The scan's settings and module storage, and the terminal resource catalogue the scan reads:
// kept for the program's life.
struct ScanState {
    station::StationContext context;
    // The context holds a plain pointer to this member, so the two have to live equally long;
    // keeping both in one static object sees to that.
    station::TerminalResource terminalResource;
};

ScanState& scanState()
{
    // Built at the first call and shared by all later ones, so whatever a scan stores in the
    // context is still there at the next login until something clears it.
    static ScanState state;
    return state;
}

} // namespace

// Gives the context as it stands, without refreshing its settings. login() uses this to reset the
// failures before the scan and to read them after it; code about to scan or renew files calls
// prepareStationContext() instead.
station::StationContext& stationContext()
{
    return scanState().context;
}

// Fills in the settings anew at each call, because language, access level and the like can change
// between two logins. It leaves the stored failures, the list of unwritten files and the progress
// callback alone, which is what lets login() set these before the hook calls in here.
station::StationContext& prepareStationContext()
{
    Globals& g = globals();
    ScanState& scan = scanState();
    station::StationContext& ctx = scan.context;
    const clsCommon& common = clsCommon::instance();
    ctx.resourceFolder = common.PathFolderResCommon();
    ctx.programFolder = paths::programFolder();
    ctx.writableFolder = paths::userDataFolder();
    ctx.companyId = common.CompanyID();
    ctx.languageId = LanguageHelper::current();
    ctx.developer = g.gbDeveloper;
    // Needs ctx.programFolder, so it has to come after that assignment.
    scan.terminalResource.setProgramFolder(ctx.programFolder);
    ctx.terminalResource = &scan.terminalResource;
    ctx.refList = &station::RefList::global();
    // Adds a line break only where the text has none at its end: "abc" gets one, "abc\r\n" passes
    // unchanged, and so does a text ending in a single CR or LF. An empty text becomes an empty
    // line.
    ctx.writeLog = [](const QString& text) {
        const bool ended = text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n'));
        modLogger::writeLog(ended ? text : text + kCrLf);
    };
    return ctx;
}

OnlineHandler::OnlineHandler(MainWindowOps& ops, QObject* parent)
    : QObject(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("OnlineHandler"));
    // Both default hooks prepare the context inside the call, not when the handler is built, so
    // they work with the settings of the moment. login() tests a hook before calling it, so an
    // empty one skips its step.
    m_hooks.scanStation = [](xml::Node& station) {
        station::StationContext& ctx = prepareStationContext();
        station::ModDevice(ctx).fScanStation(globals().gobjDevCom.get(), station);
    };
    m_hooks.renewDeviceFiles = [] {
        station::StationContext& ctx = prepareStationContext();
        station::ModDevice(ctx).fRenewDeviceFiles();
    };
}

// The project is kept as a plain pointer and used again when a login is abandoned, so it must
// outlive its use here. Call this once for a project: a second call would connect the slot again
// and run login() twice for one signal.
void OnlineHandler::bind(clsProject& project)
{
    m_project = &project;
    // With a direct connection the slot runs inside the emit, so the project's state change
    // returns only after the whole login or logout is through.
    connect(&project, &clsProject::ProjectStateChangeOnline, this, &OnlineHandler::onProjectStateChangeOnline,
            Qt::DirectConnection);
}

// True only if both conditions hold: cell 0 names one of the special couplers, and some cell names
// a terminal 5551. Only the first four decimal digits count, so 5551 and 55512 both match "5551",
// while an empty cell gives "0" and matches nothing.
bool OnlineHandler::isSpecialStation(const std::array<int32_t, 256>& typeList)
{
    const QString coupler = QString::number(typeList[0]).left(4);
    bool specialCoupler = false;
    for (const char* type : kSpecialCouplers)
        specialCoupler = specialCoupler || coupler == QLatin1String(type);
    if (!specialCoupler)
        return false;
    for (const int32_t entry : typeList) {
        if (QString::number(entry).left(4) == QLatin1String("5551"))
            return true;
    }
    return false;
}

// Looks at registers 3 to 6 for bit 64 or bit 128; one hit is enough. A register holding 65 (64 +
// 1) calls for the mapping, one holding 63 does not. A table that was not read is all zeros and
// would give false, so the caller has to check the read result first.
bool OnlineHandler::table0NeedsMapping(const std::array<int32_t, 256>& table0)
{
    for (int reg = 3; reg <= 6; ++reg) {
        if (table0[static_cast<size_t>(reg)] & (64 | 128))
            return true;
    }
    return false;
}

QString OnlineHandler::monitoringUnsupportedText(bool german)
{
    return german ? QStringLiteral("Online Monitoring: Eventuell wird Online Monitoring auf dem Koppler-Firmware "
                                   "nicht automatisch unterstützt.")
                  : QStringLiteral("Online Monitoring: Maybe the feature is not automatically supported by this "
                                   "coupler-firmware.");
}

QString OnlineHandler::monitoringNotReadText(bool german, int32_t code)
{
    return german ? QStringLiteral("Online Monitoring: das Merkmalswort des Kopplers (Tabelle 0, R244) wurde nicht gelesen "
                                   "(%1): ob der Koppler Online Monitoring bietet, ist nicht bekannt; die Einstellung "
                                   "bleibt, wie sie ist.")
                        .arg(comErrText(code))
                  : QStringLiteral("Online Monitoring: the coupler's feature word (table 0, R244) was not read (%1): "
                                   "whether the coupler offers online monitoring is not known; the option stays as it is.")
                        .arg(comErrText(code));
}

// The longer text is added only if the option was ticked before, since otherwise nothing has
// changed for the user. The caller must therefore find out wasOn before it unticks the option.
QString OnlineHandler::monitoringDeactivatedText(bool german, bool wasOn)
{
    const QString line = german ? QStringLiteral("Online Monitoring: Die Funktion Online Monitoring ist deaktiviert.")
                                : QStringLiteral("Online Monitoring: The function Online Monitoring is deactivated.");
    if (!wasOn)
        return line;
    // The option is the program's, not the coupler's: switched off here, it stays off for every
    // station and is kept so for the next start, until the user ticks it again (once logged out).
    return line
        + (german ? QStringLiteral(" Optionen > Online Monitoring bleibt nun für jede Station aus, auch beim nächsten Start, "
                                   "bis es (nach dem Abmelden) wieder angehakt wird.")
                  : QStringLiteral(" Options > Online Monitoring now stays off for every station, also at the next start, "
                                   "until it is ticked again (once logged out)."));
}

QString OnlineHandler::mappingServerMissingText(bool german)
{
    return mapping::serverMissingText(german);
}

QString OnlineHandler::mappingNotJudgedText(bool german, int32_t code)
{
    const QString why = comErrText(code);
    return german ? QStringLiteral("Die Tabellen des Kopplers wurden nicht gelesen (%1): ob die Station das Mapping "
                                   "braucht, ist nicht bekannt; es wurde nicht berechnet.")
                        .arg(why)
                  : QStringLiteral("The coupler's tables were not read (%1): whether the station needs the mapping is "
                                   "not known; it was not calculated.")
                        .arg(why);
}

// Gives two lines: what was lost, then what the user can do. With count 3, firstPosition 5 and
// notSent 2 the first reads "3 requests ... got no valid answer (the first at position 5: ...)."
// followed by "2 further requests were not sent ...". The link-lost path takes just the first
// line, so the order of the two matters.
QStringList OnlineHandler::scanIncompleteLines(bool german, const station::LinkFailures& lost)
{
    const QString code = comErrText(lost.firstCode);
    // The requests that went out apart from those not sent once the station counted as silent.
    QString notSent;
    if (lost.notSent == 1)
        notSent = german ? QStringLiteral(" 1 weitere Anfrage wurde nicht mehr gesendet, weil die Station nicht mehr antwortete.")
                         : QStringLiteral(" 1 further request was not sent, as the station no longer answered.");
    else if (lost.notSent > 1)
        notSent = (german ? QStringLiteral(" %1 weitere Anfragen wurden nicht mehr gesendet, weil die Station "
                                           "nicht mehr antwortete.")
                          : QStringLiteral(" %1 further requests were not sent, as the station no longer answered."))
                      .arg(lost.notSent);
    // Singular and plural depend on the answered-for requests alone; the unsent ones have their
    // own wording above.
    const bool one = lost.count == 1;
    if (german)
        return {(one ? QStringLiteral("Scan unvollständig: %1 Anfrage an die Station blieb ohne gültige Antwort "
                                      "(an Position %2: %3).")
                     : QStringLiteral("Scan unvollständig: %1 Anfragen an die Station blieben ohne gültige Antwort "
                                      "(die erste an Position %2: %3)."))
                        .arg(lost.count)
                        .arg(lost.firstPosition)
                        .arg(code)
                    + notSent,
                QStringLiteral("Der Baum zeigt, was gelesen wurde; \"test2b.xml\" wurde nicht ersetzt. "
                               "Zum erneuten Scannen aus- und wieder einloggen.")};
    return {(one ? QStringLiteral("Scan incomplete: %1 request to the station got no valid answer (at position %2: %3).")
                 : QStringLiteral("Scan incomplete: %1 requests to the station got no valid answer (the first at "
                                  "position %2: %3)."))
                    .arg(lost.count)
                    .arg(lost.firstPosition)
                    .arg(code)
                + notSent,
            QStringLiteral("The tree shows what was read; \"test2b.xml\" was not replaced. Log out and in "
                           "again to scan anew.")};
}

QString OnlineHandler::scanProgressText(bool german, int position, int count)
{
    return german ? QStringLiteral("Scan: Position %1 von %2").arg(position).arg(count)
                  : QStringLiteral("Scan: position %1 of %2").arg(position).arg(count);
}

QString OnlineHandler::unwrittenFilesText(bool german, const std::vector<std::pair<QString, QString>>& files)
{
    // The files of one reason together, the reasons in the order they first came.
    QStringList reasons;
    // Runs parallel to reasons: named[i] holds the files that failed for reasons[i], so both lists
    // must grow together. The files a.xml (denied), b.xml (full) and c.xml (denied) come out as
    // "a.xml, c.xml (denied); b.xml (full)".
    std::vector<QStringList> named;
    for (const auto& [file, reason] : files) {
        qsizetype i = reasons.indexOf(reason);
        if (i < 0) {
            reasons << reason;
            named.emplace_back();
            i = reasons.size() - 1;
        }
        named[static_cast<size_t>(i)] << file;
    }
    QStringList groups;
    for (qsizetype i = 0; i < reasons.size(); ++i)
        groups << QStringLiteral("%1 (%2)").arg(named[static_cast<size_t>(i)].join(QStringLiteral(", ")), reasons[i]);
    // Both values go into a single arg() call, which replaces the markers in one pass. With two
    // chained calls, a "%2" in the folder's name would be taken for the second marker.
    return (german ? QStringLiteral("Diese Dateien im Datenordner %1 konnten nicht geschrieben werden: %2.")
                   : QStringLiteral("These files in the data folder %1 could not be written: %2."))
        .arg(paths::userDataFolder(), groups.join(QStringLiteral("; ")));
}

// Stands in for the second line of scanIncompleteLines(), whose advice to log out and in again
// does not fit once the login itself is given up.
QString OnlineHandler::linkLostText(bool german)
{
    return german ? QStringLiteral("Die Station antwortet nicht mehr: \"test2b.xml\" wurde nicht ersetzt. Offline.")
                  : QStringLiteral("The station no longer answers: \"test2b.xml\" was not replaced. Offline.");
}

// Ends a login whose station fell silent during the scan. The node is emptied before the tree is
// refreshed, so no half-read station stays in view, and the project gives up its login before the
// menus are set. Status text, menus and tree are brought up to date here because login() returns
// straight afterwards.
void OnlineHandler::endLoginLinkLost(bool german, const station::LinkFailures& lost)
{
    writeLine(scanIncompleteLines(german, lost).constFirst());
    writeLine(linkLostText(german));
    globals().gobjStationNode = xml::Node();
    if (m_project)
        m_project->abandonLogin();
    m_ops.setOnlineStatusText(QStringLiteral("Offline"));
    m_ops.fSetMenuState();
    m_ops.fRefreshTree();
}

void OnlineHandler::writeLine(const QString& text)
{
    modLogger::writeLog(text + kCrLf);
}

// Reads count registers of the coupler from first on and returns the result, which m_lastResult
// keeps too. The cells are written only on ComErrNo and stay untouched otherwise, so callers must
// test the result before they trust the values. There must be room for count cells.
int32_t OnlineHandler::readCoupler(int table, int first, int count, int32_t* cells)
{
    const DevComPtr dev = globals().gobjDevCom;
    std::vector<int32_t> buffer(static_cast<size_t>(count), 0);
    if (!dev) {
        // Without a connection nothing is sent, and the caller gets an ordinary error code, so it
        // needs no check of its own.
        m_lastResult = ComErrNotSent;
        return m_lastResult;
    }
    try {
        m_lastResult = dev->VbRegSyncReadReq(0, table, first, count, buffer.data());
    } catch (const ComError& e) {
        // An exception that carries the success code is turned into a send error; otherwise the
        // caller would take the unread cells for valid ones.
        m_lastResult = e.number() != ComErrNo ? e.number() : ComErrSendTel;
        return m_lastResult;
    }
    if (m_lastResult == ComErrNo) {
        // Keeps the low 16 bits, so a register delivered as -1 becomes 65535 and compares properly
        // with unsigned words.
        for (int i = 0; i < count; ++i)
            cells[i] = buffer[static_cast<size_t>(i)] & 0xFFFF;
    }
    return m_lastResult;
}

void OnlineHandler::disableMonitoring()
{
    m_ops.setOptionChecked(kOptionMonitoring, false);
    m_ops.setOptionEnabled(kOptionMonitoring, false);
}

void OnlineHandler::onProjectStateChangeOnline(bool online)
{
    forms::Hourglass hourglass;

    // The box is emptied before the first line is written, so it holds just the messages of this
    // change of state, headed by "Online" or "Offline".
    m_ops.clearReportBox();
    writeLine(online ? QStringLiteral("Online") : QStringLiteral("Offline"));
    m_ops.setOnlineStatusText(online ? QStringLiteral("Online ") : QStringLiteral("Offline"));
    m_ops.fSetMenuState();
    m_ops.fCloseDocuments();

    if (online)
        login();
    else
        logout();

    hourglass.release();
}

// The order of the steps matters: the scan comes first, as panel, texts, tree and diagnostics work
// on its results, and the feature word is judged before the mapping, which depends on it. Apart
// from a lost link, failures on the way are noted or reported and the login goes on.
void OnlineHandler::login()
{
    Globals& g = globals();
    const bool german = m_ops.germanChecked();
    const bool developer = clsCommon::instance().AccessLevel() == 1;

    m_ops.fCloseDocuments();

    if (m_ops.optionChecked(kOptionNewDeviceFiles) && !m_deleteQuestionAsked) {
        const auto answer = forms::MsgBox::show(
            nullptr,
            german ? QStringLiteral("Erstelle neue XML Geräte Dateien. Alte XML Geräte Dateien wirklich löschen?")
                   : QStringLiteral("Create new XML device files. Delete really old XML device files?"),
            german ? QStringLiteral("Erstelle neue XML Geräte Dateien") : QStringLiteral("Create new XML device files"),
            forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::OkCancel);
        // The old files are deleted only once the new ones are built: a scan that stops keeps them.
        if (answer == forms::MsgBox::Result::Ok && m_hooks.renewDeviceFiles)
            m_hooks.renewDeviceFiles();
        // Set after Cancel as well as after OK, so a declined question is not put again at the
        // next login.
        m_deleteQuestionAsked = true;
    }

    // The context outlives the login, so failures and files left from the previous station must go
    // before the scan; otherwise they would be reported for this one.
    stationContext().storage.linkFailures = station::LinkFailures{};
    stationContext().unwrittenFiles.clear();
    stationContext().progress = [this, german](int position, int count) {
        m_ops.setStatusText(scanProgressText(german, position, count));
    };
    if (m_hooks.scanStation)
        m_hooks.scanStation(g.gobjStationNode);
    // The callback holds this handler, while the context can live longer, so it is taken out once
    // the scan is done.
    stationContext().progress = nullptr;
    m_ops.setStatusText(QString());
    // A copy, so the judgement of this scan stays fixed for the rest of the login: it decides here
    // whether to go on and further down whether "test2b.xml" is saved.
    const station::LinkFailures lost = stationContext().storage.linkFailures;
    if (lost.linkGone()) {
        endLoginLinkLost(german, lost);
        return;
    }
    if (lost.any()) {
        for (const QString& line : scanIncompleteLines(german, lost))
            writeLine(line);
    }
    if (g.gobjStationNode) {
        // The panel is attached before the texts are read and the tree is refreshed, so that both
        // work on the finished station node.
        attachPanel(german);
        m_ops.fReadTextInfos(g.gobjStationNode);
    }
    m_ops.fRefreshTree();

    // The counterpart in logout() passes -1. A failure is merely kept in m_lastResult and does not
    // stop the login.
    if (developer && g.gobjService) {
        try {
            m_lastResult = g.gobjService->WriteProtectionReq(g.gobjDevCom.get(), 0);
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
    }

    // The texts go to the log as they come, without the line break that writeLine() would add.
    station::fCheckDiagnostic(g.gobjDevCom.get(), stationContext().storage.glngDevErr, LanguageHelper::current(),
                              [](const QString& text) { modLogger::writeLog(text); });

    // Online monitoring: the coupler reports the feature word in R244.
    bool feature = false;
    int32_t featureRead = ComErrNo;
    {
        int32_t word = 0;
        featureRead = readCoupler(0, family::kCouplerRegFeature, 1, &word);
        if (featureRead != ComErrNo) {
            // Not read: whether the coupler offers it is not known; the option stays as it is.
            writeLine(monitoringNotReadText(german, featureRead));
        } else {
            if (word == family::kOnlineMonitoringWord) {
                feature = true;
            } else {
                // Has to be asked before disableMonitoring(), which unticks the option and would
                // make the answer false every time.
                const bool wasOn = m_ops.optionChecked(kOptionMonitoring);
                disableMonitoring();
                writeLine(monitoringUnsupportedText(german));
                writeLine(monitoringDeactivatedText(german, wasOn));
            }
        }
    }

    // Every login reads the tables afresh, never taking the previous station's. Whether the station
    // needs the mapping is decided only from tables read: one not read leaves it not known, and the
    // report box says so.
    std::array<int32_t, 256> typeList{};
    // 255 registers fill cells 0 to 254; cell 255 keeps its zero, which neither test below takes
    // for a match.
    const int32_t typeListRead = readCoupler(family::kTypeListTable, 0, 255, typeList.data());
    std::array<int32_t, 256> table0{};
    // If the type list failed, table 0 is not requested and takes over the same error code.
    // ComErrNo here therefore means that both tables were read, and the single check below covers
    // the two.
    const int32_t table0Read = typeListRead == ComErrNo ? readCoupler(0, 0, 255, table0.data()) : typeListRead;
    const bool special = typeListRead == ComErrNo && isSpecialStation(typeList);
    // A special station gets no mapping even if its coupler reports the feature word. Only the
    // local flag is cleared; the monitoring option stays as it was set above.
    if (special)
        feature = false;

    if (table0Read != ComErrNo) {
        // The branches run from unknown to known. If only the feature word is missing, table 0 can
        // still decide: with bit 64 set in register 3 the mapping is calculated all the same,
        // while with none of the bits set the answer hangs on the unread word and is reported as
        // open.
        writeLine(mappingNotJudgedText(german, table0Read));
    } else if (!special && featureRead != ComErrNo && !table0NeedsMapping(table0)) {
        // The feature word, which would call for the mapping, was not read.
        writeLine(mappingNotJudgedText(german, featureRead));
    } else if (!special && (feature || table0NeedsMapping(table0))) {
        if (com::ComponentRegistry::instance().isRegistered(QString::fromLatin1(kMappingServer)))
            m_ops.fCalculateMapping();
        else
            writeLine(mappingServerMissingText(german));
    }

    // The files of the login that could not be written, the scan's and "test2b.xml", in one line.
    std::vector<std::pair<QString, QString>> unwritten = stationContext().unwrittenFiles;
    // Saved only after a scan without any failure, so an incomplete one leaves the earlier file in
    // place, as the report line has told the user. The reason is stored without the path, since
    // unwrittenFilesText() groups files whose reasons are equal.
    if (g.gobjStationNode && !lost.any()) {
        const QString path = paths::userDataFile(QStringLiteral("test2b.xml"));
        xml::Document doc = g.gobjStationNode.ownerDocument();
        if (!doc.save(path))
            unwritten.emplace_back(QStringLiteral("test2b.xml"), station::withoutPath(doc.errorString(), path));
    }
    if (!unwritten.empty())
        writeLine(unwrittenFilesText(german, unwritten));

    if (m_ops.optionChecked(kOptionStationGraph)) {
        if (m_ops.optionChecked(kOptionMonitoring)) {
            int32_t word = 0;
            // The word is read a second time because the first read may have failed and left the
            // option ticked. If this read fails too, the option again stays as it is.
            if (readCoupler(0, family::kCouplerRegFeature, 1, &word) == ComErrNo
                && word != family::kOnlineMonitoringWord) {
                disableMonitoring();
                writeLine(monitoringUnsupportedText(german));
            }
            m_ops.fShowStationGraph(true, 2);
        } else {
            m_ops.fShowStationGraph(true, 0);
        }
    }
}

// Adds the control panel to the scanned station if the connection offers a panel link; without one
// it returns silently. The caller makes sure that the station node exists. A failed firmware read,
// an unknown panel type and a failed attach all end up in error and give one report line.
void OnlineHandler::attachPanel(bool german)
{
    Globals& g = globals();
    const std::shared_ptr<IPanelLink> link = panelLinkOf(g.gobjDevCom);
    if (!link)
        return;
    QString error;
    QString firmware;
    try {
        firmware = link->Firmware();
    } catch (const ComError& e) {
        error = QString::fromStdString(e.what());
    }
    const QString type = station::PanelDevice::panelType(firmware);
    // An error from the firmware read takes precedence: the firmware text is then empty and names
    // no type, and the message about the type would hide the real cause.
    if (error.isEmpty() && type.isEmpty())
        error = german ? QStringLiteral("die Firmware \"%1\" nennt keinen Paneltyp").arg(firmware)
                       : QStringLiteral("the firmware \"%1\" names no panel type").arg(firmware);
    if (error.isEmpty()) {
        xml::Node coupler;
        for (const xml::Node& device : g.gobjStationNode.selectNodes(QStringLiteral("Devices/Device"))) {
            // The coupler is the device at position 0. If there is none, attach() receives an
            // empty node.
            if (device.attribute(QStringLiteral("Pos")) == QLatin1String("0")) {
                coupler = device;
                break;
            }
        }
        station::PanelDevice::attach(coupler, clsCommon::instance().PathFolderResCommon(), type, &error);
    }
    if (!error.isEmpty())
        writeLine((german ? QStringLiteral("Bedienpanel: ") : QStringLiteral("Control panel: ")) + error);
}

// The node is emptied before the tree is refreshed, so the tree no longer shows the station. The
// connection is still used after that to send the write protection request, and an error there
// does not keep the views from being closed.
void OnlineHandler::logout()
{
    Globals& g = globals();
    g.gobjStationNode = xml::Node();
    m_ops.fRefreshTree();

    if (clsCommon::instance().AccessLevel() == 1 && g.gobjService) {
        try {
            m_lastResult = g.gobjService->WriteProtectionReq(g.gobjDevCom.get(), -1);
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
    }
    // The station graphics go with the other views, also when their option was switched off after
    // they were opened.
    m_ops.fShowStationGraph(false, 0);
    m_ops.fCloseDocuments();
}

} // namespace tvk::app
