#include "app/shell/modStartup.h"

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLibrary>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include "app/channels/ChannelSettings.h"
#include "app/core/AppStrings.h"
#include "app/core/Globals.h"
#include "app/core/MappingStep.h"
#include "app/core/SettingsReport.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/shell/CloseWait.h"
#include "app/shell/LeavingNote.h"
#include "app/shell/MainWindowOps.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmSplash.h"
#include "app/station/RefList.h"
#include "app/station/clsProject.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/PanelLinkDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/LineBreak.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/Wait.h"
#include "viewkit/NumberText.h"
#include "viewkit/ReportLine.h"

namespace tvk::app::modStartup {

namespace {

using forms::kCrLf;

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

ChannelFactories& factories()
{
    static ChannelFactories f;
    return f;
}

template <typename T, typename Default>
T create(const std::function<T()>& factory, Default makeDefault)
{
    if (factory)
        return factory();
    return T(makeDefault());
}

// A value of the common key; a missing one is stored with its default and read again. Empty when
// it can be neither read nor stored.
QString readWithDefault(RegAccess& reg, const QString& key, const QString& name, const QString& fallback)
{
    QString value;
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, name, value))
        return value;
    reg.WriteRegString(HKEY_CURRENT_USER, key, name, fallback);
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, name, value))
        return value;
    return {};
}

// Closing the main window while online logs out first, so that the coupler gets its write
// protection back before the window lets go of the device objects.
class LogoutOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        // A close that waits for a view's handler logs nothing out yet.
        if (auto* window = qobject_cast<QWidget*>(watched); window && closeWaitsForHandler(window, static_cast<QCloseEvent*>(event)))
            return true;
        if (clsProject::instance().Online())
            clsProject::instance().setOnline(false);
        return QObject::eventFilter(watched, event);
    }
};

struct LocaleId {
    QLocale::Language language;
    QLocale::Territory territory;   // AnyTerritory: the language's main form
    uint32_t lcid;
};

constexpr LocaleId kLocaleIds[] = {
    {QLocale::German, QLocale::Germany, 0x0407},      {QLocale::German, QLocale::Switzerland, 0x0807},
    {QLocale::German, QLocale::Austria, 0x0C07},      {QLocale::German, QLocale::Luxembourg, 0x1007},
    {QLocale::German, QLocale::Liechtenstein, 0x1407}, {QLocale::German, QLocale::AnyTerritory, 0x0407},
    {QLocale::English, QLocale::UnitedStates, 0x0409}, {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},   {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},  {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::AnyTerritory, 0x0409}, {QLocale::French, QLocale::AnyTerritory, 0x040C},
    {QLocale::Italian, QLocale::AnyTerritory, 0x0410}, {QLocale::Spanish, QLocale::AnyTerritory, 0x0C0A},
    {QLocale::Dutch, QLocale::AnyTerritory, 0x0413},  {QLocale::Danish, QLocale::AnyTerritory, 0x0406},
    {QLocale::Swedish, QLocale::AnyTerritory, 0x041D}, {QLocale::Finnish, QLocale::AnyTerritory, 0x040B},
    {QLocale::Polish, QLocale::AnyTerritory, 0x0415}, {QLocale::Czech, QLocale::AnyTerritory, 0x0405},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416},   {QLocale::Portuguese, QLocale::AnyTerritory, 0x0816},
    {QLocale::Russian, QLocale::AnyTerritory, 0x0419}, {QLocale::Japanese, QLocale::AnyTerritory, 0x0411},
    {QLocale::Chinese, QLocale::Taiwan, 0x0404},      {QLocale::Chinese, QLocale::AnyTerritory, 0x0804},
    {QLocale::Korean, QLocale::AnyTerritory, 0x0412}, {QLocale::Turkish, QLocale::AnyTerritory, 0x041F},
};

} // namespace

QWidget* gfrmMain()
{
    return mainWindow().data();
}

void setChannelFactories(ChannelFactories f)
{
    factories() = std::move(f);
}

DevComPtr createSerialChannel()
{
    return create(factories().serial, [] { return std::make_shared<devcom::SerialDeviceObj>(); });
}

DevComPtr createNelmChannel()
{
    return create(factories().nelm, [] { return std::make_shared<devcom::NelmDeviceObj>(); });
}

DevComPtr createPanelChannel()
{
    return create(factories().panel, [] { return std::make_shared<devcom::PanelLinkDeviceObj>(); });
}

uint32_t userDefaultLocaleId()
{
    return localeIdOf(QLocale::system());
}

uint32_t localeIdOf(const QLocale& locale)
{
    for (const LocaleId& id : kLocaleIds) {
        if (id.language == locale.language() && id.territory == locale.territory())
            return id.lcid;
    }
    for (const LocaleId& id : kLocaleIds) {
        if (id.language == locale.language() && id.territory == QLocale::AnyTerritory)
            return id.lcid;
    }
    return 0x0409;
}

QString languageDllPath()
{
    return QDir(paths::libraryFolder()).filePath(QStringLiteral("TorvRes")
                                                 + QString::number(userDefaultLocaleId(), 16).toUpper());
}

bool fLoadLanguageDll()
{
    // An absolute path: the loader looks in the library folder only, never on a search path.
    QLibrary library(languageDllPath());
    return library.load();
}

void fInitDeviceChannel()
{
    Globals& g = globals();
    clsCommon& common = clsCommon::instance();
    const QString key = common.CompanyRegKey();
    RegAccess reg;

    const QString device = readWithDefault(reg, key, QStringLiteral("Device"), QStringLiteral("0"));
    if (const auto channel = parseWholeNumber(device))
        common.setDevChannel(*channel);

    if (device == QLatin1String("0")) {
        const QString port = readWithDefault(reg, key, QStringLiteral("Port"), QStringLiteral("2"));
        const QString baud = readWithDefault(reg, key, QStringLiteral("Baud"), QStringLiteral("19200"));
        readWithDefault(reg, key, QStringLiteral("Parity"), QStringLiteral("Even"));
        readWithDefault(reg, key, QStringLiteral("DataBits"), QStringLiteral("8"));
        readWithDefault(reg, key, QStringLiteral("StopBits"), QStringLiteral("1"));
        readWithDefault(reg, key, QStringLiteral("HVxType"), QStringLiteral("RS232"));
        const QString timeout = readWithDefault(reg, key, QStringLiteral("Timeout"), QStringLiteral("500"));
        const QString multiPoint = readWithDefault(reg, key, QStringLiteral("MultiPoint"), QStringLiteral("0"));

        if (!g.gobjDevComSerial)
            g.gobjDevComSerial = createSerialChannel();
        g.gobjDevCom = g.gobjDevComSerial;
        if (ISerialLinkParams* params = g.gobjDevCom ? g.gobjDevCom->serialParams() : nullptr) {
            if (const auto v = parseWholeNumber(baud))
                params->setBaud(*v);
            if (const auto v = parseWholeNumber(port))
                params->setPort(*v);
            if (const auto v = channels::storedTimeout(timeout))
                params->setTimeout(*v);
            params->setIdentWord(family::kIdentWord);
            if (const auto v = parseWholeNumber(multiPoint))
                params->setMultiPoint(*v);
        }
    } else if (device == QLatin1String("1") || device == QLatin1String("2")) {
        // The panel link (2) reaches the panel's station on the device-access values as well.
        const QString timeout = readWithDefault(reg, key, QStringLiteral("Timeout"), QStringLiteral("500"));
        readWithDefault(reg, key, QStringLiteral("MultiPoint"), QStringLiteral("0"));
        const QString netId = readWithDefault(reg, key, QStringLiteral("NelmPexilNetId"), QStringLiteral("169.12.1.106.1.1"));
        const QString port = readWithDefault(reg, key, QStringLiteral("NelmPexilPort"), QStringLiteral("100"));

        DevComPtr& channel = device == QLatin1String("1") ? g.gobjDevComNelm : g.gobjDevComPanel;
        if (!channel)
            channel = device == QLatin1String("1") ? createNelmChannel() : createPanelChannel();
        g.gobjDevCom = channel;
        if (INelmLinkParams* params = g.gobjDevCom ? g.gobjDevCom->nelmParams() : nullptr) {
            params->setNetId(netId);
            if (const auto v = parseWholeNumber(port))
                params->setPort(*v);
            if (const auto v = channels::storedTimeout(timeout))
                params->setTimeout(*v);
        }
    }

    if (!g.gobjService)
        g.gobjService = create(factories().service, [] { return std::make_shared<devcom::HvService>(); });
}

QString defaultResourceFolder()
{
    return paths::programFolder();
}

QString defaultFirmwareFolder()
{
    return paths::programFolder() + QStringLiteral("/Firmware");
}

void fInitSettings()
{
    Globals& g = globals();
    clsCommon& common = clsCommon::instance();
    const QString key = common.CompanyRegKey();
    g.gobjOfflineStation = xml::Node();
    RegAccess reg;

    QString level;
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("AccessLevel"), level)) {
        if (level == QLatin1String("ACX_INHOUSE")) {
            common.setAccessLevel(1);
            g.gbDeveloper = true;
        } else if (level == QLatin1String("ACC_PRODUKTION")) {
            common.setAccessLevel(2);
            g.gbDeveloper = false;
        }
    } else {
        common.setAccessLevel(2);
        reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("AccessLevel"), QStringLiteral("ACC_PRODUKTION"));
    }

    fLoadLanguageDll();

    // The shipped resources are installed in the program folder itself.
    const QString resources = defaultResourceFolder();
    QString path;
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("PathResCommon"), path))
        common.setPathFolderResCommon(path);
    else
        common.setPathFolderResCommon(resources);
    // The shipped files are read there; the file dialogs propose no save in it.
    forms::noteShippedFolder(common.PathFolderResCommon());

    if (reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("PathResFirmware"), path)) {
        common.setPathFolderResFirmware(path);
    } else {
        common.setPathFolderResFirmware(defaultFirmwareFolder());
        if (common.AccessLevel() == 1)
            reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("PathResFirmware"), common.PathFolderResFirmware());
    }

    fInitDeviceChannel();
}

qint64 splashWaitMs()
{
    RegAccess reg;
    QString splashText;
    if (!reg.ReadRegString(HKEY_CURRENT_USER, clsCommon::instance().CompanyRegKey(), QStringLiteral("Splash"), splashText))
        splashText = QStringLiteral("3");
    bool isNumber = false;
    const double seconds = splashText.trimmed().toDouble(&isNumber);
    return isNumber && seconds > 0 ? static_cast<qint64>(seconds * 1000.0) : 0;
}

QWidget* Main(const MainWindowFactory& createMainWindow)
{
    // Settings changes are written beside the window, from the first one on until the program's end.
    RegAccess::setWriteBehind(true);
    // From the first setting on, a change the registry cannot store is told (once, in the report box).
    settingsReport::install();
    // The settings the start changes are written together, each hive once, when the window stands.
    std::optional<RegAccess::Batch> startSettings(std::in_place);
    fInitSettings();

    QElapsedTimer started;
    started.start();

    const qint64 waitMs = splashWaitMs();
    // A splash that is switched off ("Splash" 0 or not a number) is not painted at all.
    QPointer<frmSplash> splash = waitMs > 0 ? new frmSplash() : nullptr;
    if (splash) {
        splash->show();
        QCoreApplication::processEvents();
    }

    QWidget* window = createMainWindow ? createMainWindow() : nullptr;
    mainWindow() = window;
    // The report box takes lines from now on, so that nothing a login reports during the splash
    // wait is lost.
    globals().gtxtLogBox = window ? window->findChild<QPlainTextEdit*>(QStringLiteral("txtLogBox")) : nullptr;
    setReportSink([](const QString& line) {
        if (globals().gtxtLogBox)
            modLogger::writeLog(line + kCrLf);
        else
            QTextStream(stderr) << line << Qt::endl;
    });
    settingsReport::flush();
    // The tools ask for the mapping through the main window's own step.
    mapping::setMainWindowStep([] {
        if (auto* ops = dynamic_cast<MainWindowOps*>(gfrmMain()))
            ops->fCalculateMapping();
    });
    if (window) {
        window->installEventFilter(new LogoutOnClose(window));
        if (auto* ops = dynamic_cast<MainWindowOps*>(window); ops && !window->findChild<OnlineHandler*>()) {
            auto* handler = new OnlineHandler(*ops, window);
            handler->bind(clsProject::instance());
        }
        window->show();
    }

    station::RefList::global().fLoadRefList(clsCommon::instance().PathFolderResCommon() + QStringLiteral("/RefList.xml"));
    startSettings.reset();

    wait::pumpFor(wait::restMs(waitMs, started.elapsed()), QEventLoop::AllEvents);

    delete splash.data();

    Globals& g = globals();
    modLogger::writeLog(QStringLiteral("Welcome to ") + appString(6) + QStringLiteral(" !") + kCrLf);
    if (g.gbDeveloper)
        modLogger::writeLog(QStringLiteral("Developer mode!") + kCrLf);
    return window;
}

void fEndProgram()
{
    // What waits to be written is written while a failure can still be told.
    RegAccess::flush();
    settingsReport::uninstall();
    if (clsProject::instance().Online())
        clsProject::instance().setOnline(false);
    // A port still closing behind the window (its zeros and the lease given back) ends first, with
    // the note standing meanwhile; what it reports goes to the standard error and the note, the
    // report box being gone.
    globals().gtxtLogBox = nullptr;
    if (LeavingNote* note = LeavingNote::openWhilePortCloses())
        note->waitUntilRead();
    clsProject::instance().waitForPortClosed();
    clsProject::instance().setLeavingSink({});
    setReportSink({});
    Globals& g = globals();
    g.gtxtLogBox = nullptr;
    g.clearObjects();
    clsProject::release();
    clsCommon::release();
    // Every change still pending goes into the hive files before the program ends.
    RegAccess::setWriteBehind(false);
}

} // namespace tvk::app::modStartup
