/*
 * Lets the user pick an image file and hands it to a firmware service on a worker thread, so that
 * the window keeps reacting during the transfer. RefreshData sets the device and the mode, creates
 * the service, connects its signals and opens the file choice. Start then checks the file, asks
 * what the mode needs and passes the service call to startWorker, whose end leads to
 * finishDownload, which reports the result and frees the controls. The service's signals are
 * connected as queued, so their slots touch the widgets on the dialog's own thread. A set m_worker
 * marks a running download; starting, cancelling and closing all depend on it.
 */
#include "app/tools/firmware/frmFirmwareUpdate.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include "app/core/AppStrings.h"
#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/station/LinkTarget.h"
#include "interfaces/FirmwareCodes.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ScrolledWindow.h"
#include "interfaces/Language.h"

namespace tvk::app {

using forms::MsgBox;
using forms::twipsRect;

namespace {

// Start value of the service's result code. It tells a call that never wrote its code from one
// that wrote 0, which stands for success.
constexpr int32_t kNotWritten = INT32_MIN;

// One hook for the whole process, not one per dialog. The local static is built at the first call,
// so the order of static initialisation does not matter.
frmFirmwareUpdate::FileDialogHook& fileHook()
{
    static frmFirmwareUpdate::FileDialogHook hook;
    return hook;
}

// Takes the caption from the string table and uses the UTF-8 fallback when the table gives an
// empty text: without an entry 503, the browse button reads "&Select...".
QString text(int id, const char* fallback)
{
    const QString t = appString(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// The main window's device tree (disabled while a download runs).
QTreeWidget* deviceTree()
{
    // findChild searches the whole widget tree below each top-level window, and the first tree
    // with this object name wins. Without one the result is null, which enableDeviceTree accepts.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvTreeView")))
            return tree;
    }
    return nullptr;
}

void enableDeviceTree(bool enable)
{
    if (QTreeWidget* tree = deviceTree())
        tree->setEnabled(enable);
}

} // namespace

// Hands back the hook that was set before, so that a caller can restore it. An empty hook makes
// fSelectFirmware open the real file dialog again.
frmFirmwareUpdate::FileDialogHook frmFirmwareUpdate::setFileDialogHook(FileDialogHook hook)
{
    // The moved-from function is left in an unspecified state, so it must be assigned before
    // anyone tests it; the next line does that.
    FileDialogHook previous = std::move(fileHook());
    fileHook() = std::move(hook);
    return previous;
}

// WA_DeleteOnClose makes an accepted close delete the dialog, so it has to be created with new and
// no pointer to it may be used after that.
frmFirmwareUpdate::frmFirmwareUpdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(ToolWindows::kFirmwareUpdate));
    setAttribute(Qt::WA_DeleteOnClose);
    Form_Load();
}

frmFirmwareUpdate::~frmFirmwareUpdate()
{
    if (m_worker) {
        // Closing is refused while a download runs; at the end of the program, wait for it.
        m_worker->wait();
        // The finished handler of startWorker would normally release the thread, but it cannot run
        // any more once the dialog, its context object, is going away. The wait has to come first,
        // because destroying a running QThread ends the program.
        delete m_worker;
    }
}

// Builds the controls with German captions at fixed places given in twips (1440 to the inch, so
// 7200 is 5 inches). The widgets have parents, so Qt deletes them with the dialog. Start stays
// disabled until a file is chosen, Cancel until a worker runs.
void frmFirmwareUpdate::Form_Load()
{
    resize(forms::twipsToPixels(7200), forms::twipsToPixels(6360));
    m_scrolled = ScrolledWindow::createIn(this, 120);
    QWidget* s = m_scrolled->contents();

    m_fraFirmwareAction = new QGroupBox(s);
    m_fraFirmwareAction->setObjectName(QStringLiteral("fraFirmwareAction"));
    m_fraFirmwareAction->setGeometry(twipsRect(120, 120, 6720, 1020));
    m_txtSelScript = new QLineEdit(m_fraFirmwareAction);
    m_txtSelScript->setObjectName(QStringLiteral("txtSelScript"));
    m_txtSelScript->setReadOnly(true);
    m_txtSelScript->setGeometry(twipsRect(240, 420, 4680, 345));
    m_txtSelScript->setText(QStringLiteral("Firmware-Update-Datei"));
    m_cmdBrowse = new QPushButton(QStringLiteral("&Auswahl..."), m_fraFirmwareAction);
    m_cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    m_cmdBrowse->setGeometry(twipsRect(5040, 390, 1500, 405));

    m_cmdScriptStart = new QPushButton(QStringLiteral("St&art"), s);
    m_cmdScriptStart->setObjectName(QStringLiteral("cmdScriptStart"));
    m_cmdScriptStart->setGeometry(twipsRect(120, 1260, 1500, 405));
    m_cmdScriptStart->setEnabled(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Abbre&chen"), s);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(twipsRect(1740, 1260, 1500, 405));
    m_cmdCancel->setEnabled(false);

    m_fraScriptLog = new QGroupBox(QStringLiteral("Log"), s);
    m_fraScriptLog->setObjectName(QStringLiteral("fraScriptLog"));
    m_fraScriptLog->setGeometry(twipsRect(120, 1800, 6720, 3000));
    m_txtLogBox = new QPlainTextEdit(m_fraScriptLog);
    m_txtLogBox->setObjectName(QStringLiteral("txtLogBox"));
    m_txtLogBox->setReadOnly(true);
    m_txtLogBox->setGeometry(twipsRect(120, 300, 6480, 2580));

    m_pgBar1 = new QProgressBar(s);
    m_pgBar1->setObjectName(QStringLiteral("pgBar1"));
    m_pgBar1->setGeometry(twipsRect(120, 4920, 5160, 300));
    m_pgBar1->setTextVisible(false);
    m_pgBar1->hide();
    m_lblDuration = new QLabel(s);
    m_lblDuration->setObjectName(QStringLiteral("lblDuration"));
    m_lblDuration->setGeometry(twipsRect(5400, 4920, 1440, 300));
    m_lblDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_cmdExit = new QPushButton(QStringLiteral("&Beenden"), s);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(twipsRect(5340, 5400, 1500, 405));

    connect(m_cmdBrowse, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdBrowse_Click);
    connect(m_cmdScriptStart, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdScriptStart_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdCancel_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmFirmwareUpdate::cmdExit_Click);
    m_scrolled->ArrangeConstituentControls();

    // 7 is German, the language of the captions set above; it stands if the call leaves the value
    // as it is. InitLanguage replaces texts on existing controls, so this step has to follow their
    // creation.
    int32_t primary = 7;
    int32_t sub = 1;
    LanguageHelper().GetThreadLanguage(primary, sub);
    m_languageId = primary;
    if (lang::isEnglish(m_languageId))
        InitLanguage();
}

void frmFirmwareUpdate::InitLanguage()
{
    m_txtSelScript->setEnabled(false);
    m_txtSelScript->setText(QStringLiteral("Firmwar Update File"));
    m_txtLogBox->clear();
    m_lblDuration->clear();
    m_cmdBrowse->setText(text(503, "&Select..."));
    m_cmdScriptStart->setText(text(504, "St&art"));
    m_cmdCancel->setText(text(501, "&Cancel"));
    m_fraScriptLog->setTitle(text(723, "Log"));
    m_cmdExit->setText(text(502, "&Exit"));
}

// The test for null covers a resize that arrives before Form_Load has created the scrolled area.
void frmFirmwareUpdate::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_scrolled)
        m_scrolled->fitToHost();
}

// Prepares the dialog for one device and must run before a download can start, since it alone sets
// m_devCom, m_mode and m_service. It returns an empty value once the first file choice is over.
QVariant frmFirmwareUpdate::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    m_node = objDeviceNode;
    m_devCom = objDevCom;
    m_mode = firmware::modeFromUserData(UserData.toString());
    m_fraFirmwareAction->setTitle(m_mode == firmware::Mode::Load ? text(722, "Firmware Load")
                                                                 : text(721, "Firmware Update"));
    // The window is named by what it does, as the menu entry that opened it.
    setWindowTitle(m_mode == firmware::Mode::Load ? QStringLiteral("Firmware Load") : QStringLiteral("Firmware Update"));
    QString error;
    // m_serviceObject owns the service; m_service is only a second view of the same object and
    // must not outlive it. The cast gives null both for a failed creation and for an object
    // without the interface, so one test covers both cases.
    m_serviceObject.reset(com::ComponentRegistry::instance().create(QLatin1String(clsid::kFirmwareServiceProgId), &error));
    m_service = dynamic_cast<IFirmwareService*>(m_serviceObject.get());
    if (m_service) {
        // Qt's SIGNAL() macro puts a "2" before the signature, and the text form of connect
        // expects it; here it is added by hand to the signature constants. Such a connection is
        // checked only at run time, so a changed slot signature still compiles but no longer
        // connects. Queued delivery moves a signal raised during the worker's call to the dialog's
        // thread.
        connect(m_serviceObject.get(), QByteArray("2") + kFirmwareOnDownloadStart, this,
                SLOT(OnDownloadStart(int)), Qt::QueuedConnection);
        connect(m_serviceObject.get(), QByteArray("2") + kFirmwareOnDownloadState, this,
                SLOT(OnDownloadState(int,int)), Qt::QueuedConnection);
        connect(m_serviceObject.get(), QByteArray("2") + kFirmwareOnSilence, this, SLOT(OnSilence(int)),
                Qt::QueuedConnection);
        connect(m_serviceObject.get(), QByteArray("2") + kFirmwareOnFileNotWritten, this,
                SLOT(OnFileNotWritten(QString,QString)), Qt::QueuedConnection);
    } else {
        m_serviceObject.reset();
        log(QStringLiteral("\rerr: ") + (error.isEmpty() ? QStringLiteral("no firmware service") : error) + "\r");
    }
    // The window is shown first because the file choice is modal and holds this method until the
    // user has answered.
    show();
    cmdBrowse_Click();
    return {};
}

// Returns true only with an accepted file in path. A cancelled choice leaves path as it was, a
// file with the wrong extension empties it.
bool frmFirmwareUpdate::fSelectFirmware(QString& path)
{
    const QString title = text(731, "Select a firmware-file");
    const QString filter = QStringLiteral("Firmware (*.hex);;Firmware (*.h31);;Firmware (*.h51);;Firmware (*.h*);;"
                                          "Textdateien (*.txt)");
    clsCommon& common = clsCommon::instance();
    std::optional<QString> chosen;
    // The hook gets the same title, start folder and filter as the dialog would. No value or an
    // empty text counts as cancelled.
    if (fileHook()) {
        chosen = fileHook()(title, common.PathFolderResFirmware(), filter);
    } else {
        QFileDialog dialog(this, title, common.PathFolderResFirmware(), filter);
        forms::prepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("HEX"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    // The folder is remembered before the extension is tested, so a refused file counts too:
    // choosing C:/fw/readme.txt stores C:/fw and then shows the error.
    common.setPathFolderResFirmware(firmware::folderOf(*chosen));
    RegAccess().WriteRegString(HKEY_CURRENT_USER, common.CompanyRegKey(), QStringLiteral("PathResFirmware"),
                               common.PathFolderResFirmware());
    if (!firmware::isFirmwareFile(*chosen)) {
        MsgBox::show(this, text(732, "File is not a firmware-file"), text(730, "Firmware"), MsgBox::Icon::Critical);
        path.clear();
        return false;
    }
    path = *chosen;
    return true;
}

void frmFirmwareUpdate::cmdBrowse_Click()
{
    QString path;
    if (!fSelectFirmware(path)) {
        m_cmdScriptStart->setEnabled(false);
        return;
    }
    if (firmware::isNetworkPath(path)) {
        // With an empty m_path, cmdScriptStart_Click returns before it changes anything, so a
        // network file cannot be sent.
        m_path.clear();
        log(QStringLiteral("\rZugriff auf Dateien im Netzwerk nicht möglich.\r"));
        return;
    }
    m_path = path;
    m_txtSelScript->setText(path);
    // Start needs a service as well as a file; when RefreshData could not create one, the button
    // stays disabled.
    m_cmdScriptStart->setEnabled(m_service != nullptr);
}

// Writing through this method clears m_silenceShown, because the waiting line is then no longer
// the last one and OnSilence must not overwrite what was just logged. Text written to the box
// another way would break that rule.
void frmFirmwareUpdate::log(const QString& text)
{
    modLogger::fWriteLog(m_txtLogBox, text);
    m_silenceShown = false;
}

// A call with true needs a later call with false, or the device tree stays disabled.
// finishDownload and restoreAfterCancel make that second call.
void frmFirmwareUpdate::setBusy(bool busy)
{
    if (busy)
        m_hourglass = std::make_unique<forms::Hourglass>();
    else
        m_hourglass.reset();
    enableDeviceTree(!busy);
}

// Once setBusy(true) has run, each way out must lead to startWorker, finishDownload or
// restoreAfterCancel; a plain return would leave the dialog locked with Exit and Browse disabled.
void frmFirmwareUpdate::cmdScriptStart_Click()
{
    if (m_worker || !m_service || m_path.isEmpty())
        return;
    setBusy(true);
    m_txtLogBox->clear();
    m_pgBar1->setValue(0);
    m_pgBar1->show();
    m_cmdScriptStart->setEnabled(false);
    m_lblDuration->clear();
    m_cmdExit->setEnabled(false);
    m_cmdBrowse->setEnabled(false);

    // The worker's lambdas capture these copies and not the dialog, so the thread never reads its
    // members. dev and service are bare pointers: m_devCom and m_serviceObject have to keep the
    // objects alive until the worker has ended.
    IHvDeviceObj* dev = m_devCom.get();
    const QString path = m_path;
    IFirmwareService* service = m_service;
    if (!tvk::firmware::imageFileReadable(path)) {
        // Gone or locked since it was chosen: nothing is asked and nothing is sent. (The service's
        // serial path gives such a file the code 1, which also stands for a reply that did not
        // arrive, so the dialog checks the file itself and tells it by the code the UDP path gives.)
        finishDownload(S_OK, tvk::firmware::code::kFileMissingUdp, true, false);
        return;
    }
    if (m_mode == firmware::Mode::Update) {
        // A coupler this program left in its boot loader takes no update until it was switched off
        // and on: the user says whether it was; otherwise the service refuses and sends nothing.
        if (const QString left = service->LeftInBootLoader(dev); !left.isEmpty()) {
            // Answering No does not end the start: the call goes out all the same, and
            // finishDownload reports what the service returned.
            const QString question = firmware::restartQuestion(left, m_languageId);
            if (MsgBox::show(this, question, text(730, "Firmware"), MsgBox::Icon::Question, MsgBox::Buttons::YesNo)
                == MsgBox::Result::Yes)
                service->CouplerRestarted(dev);
        }
        log(QStringLiteral("\r") + text(724, "Starting download...please wait...") + "\r");
        clsCommon& common = clsCommon::instance();
        RegAccess reg;
        QString value;
        // A missing entry is created as "0" and read again. If that fails too, the text that is
        // not a number becomes 0 in multiPointFrom; a stored "12" gives 12.
        if (!reg.ReadRegString(HKEY_CURRENT_USER, common.CompanyRegKey(), QStringLiteral("MultiPoint"), value)) {
            reg.WriteRegString(HKEY_CURRENT_USER, common.CompanyRegKey(), QStringLiteral("MultiPoint"),
                               QStringLiteral("0"));
            reg.ReadRegString(HKEY_CURRENT_USER, common.CompanyRegKey(), QStringLiteral("MultiPoint"), value);
        }
        const int32_t multiPoint = firmware::multiPointFrom(value);
        startWorker([service, dev, path, multiPoint](int32_t* ret) {
            return service->SrvFirmwareUpdate(dev, path, 0, 0, -1, multiPoint, ret);
        });
        return;
    }

    // Any answer but Yes ends in restoreAfterCancel, so no result line is logged and
    // downloadFinished is not emitted.
    const QString question = text(725, "Please switch coupler to boot-strap-mode !") + QStringLiteral("\n\n")
        + text(726, "Yes, I did it !");
    if (MsgBox::show(this, question, text(722, "Firmware Load"), MsgBox::Icon::None, MsgBox::Buttons::YesNo)
        != MsgBox::Result::Yes) {
        log(QStringLiteral("\r") + text(505, "Action canceled by user") + "\r");
        restoreAfterCancel();
        return;
    }
    log(QStringLiteral("\r") + text(724, "Starting download...please wait...") + "\r");
    // Stays 0 when there is no device or PortOpen throws, so both cases take the same branch as a
    // port that reports failure.
    int32_t opened = 0;
    try {
        opened = dev ? dev->PortOpen() : 0;
    } catch (const ComError& e) {
        log(QStringLiteral("\rerr: %1  %2\r").arg(QString::fromStdString(e.what()), QString::fromStdString(e.source())));
    }
    if (!opened) {
        // Without an open port nothing can reach the boot-strap loader. The reason, when the device
        // object gives one, names the port (another program may hold it).
        QString line = QStringLiteral("\rerr: the port could not be opened");
        if (const QString why = station::openFailureOf(dev); !why.isEmpty())
            line += QStringLiteral(" (%1: %2)").arg(station::linkTargetText(dev, lang::isGerman(m_languageId)), why);
        log(line + QStringLiteral("\r"));
        finishDownload(S_OK, ComErrSendTel, true, false);
        return;
    }
    startWorker([service, dev, path](int32_t* ret) { return service->SrvFirmwareLoad(dev, path, -1, 0, -1, ret); });
}

// Runs the call on its own thread and returns at once; the result arrives later in the finished
// handler. Cancel is offered only from here until finishDownload.
void frmFirmwareUpdate::startWorker(std::function<int32_t(int32_t*)> call)
{
    m_cmdCancel->setEnabled(true);
    // Both lambdas share this pair, so it lives until the last of them is gone. The first number
    // is the call's return value, the second the code it writes through the pointer. No lock is
    // needed, since the dialog reads the pair only after the thread function has returned.
    auto result = std::make_shared<std::pair<int32_t, int32_t>>(S_OK, kNotWritten);
    m_worker = QThread::create([call, result] { result->first = call(&result->second); });
    // With the dialog as context, this handler runs on its thread and is dropped if the dialog is
    // destroyed. The thread may still be winding up when it signals, hence deleteLater. m_worker
    // is cleared before finishDownload, because the message box there runs an event loop and
    // closeEvent refuses as long as m_worker is set.
    connect(m_worker, &QThread::finished, this, [this, result] {
        m_worker->deleteLater();
        m_worker = nullptr;
        finishDownload(result->first, result->second, result->second != kNotWritten);
    });
    m_worker->start();
}

// Common end of a download, for the worker's result and for refusals before a worker exists. hr
// tells whether the call itself failed, ret is the service's code and counts only with retWritten,
// and reachedDevice is false when the caller knows that nothing was sent.
void frmFirmwareUpdate::finishDownload(int32_t hr, int32_t ret, bool retWritten, bool reachedDevice)
{
    m_cmdCancel->setEnabled(false);
    if (failed(hr)) {
        const ComError e = m_service ? m_service->lastError() : ComError(hr, "no firmware service");
        log(QStringLiteral("\rerr: %1  %2\r").arg(QString::fromStdString(e.what()), QString::fromStdString(e.source())));
        // A failed call must not end with status 0, which would read as OK. With a written code of
        // 5128 the status is 5128; with 0 or no code it is hr.
        m_status = retWritten && ret != 0 ? ret : hr;
    } else {
        m_status = retWritten ? ret : 0;
    }
    if (m_service && !m_service->lastDetail().isEmpty())
        log(QStringLiteral("\r") + m_service->lastDetail() + "\r");
    // Released before the message box below, so that the device tree is usable again whatever the
    // user does with the box.
    setBusy(false);
    log(QStringLiteral("\r") + text(727, "Finished download...") + firmware::resultText(m_status, m_languageId));
    // A call that failed as a call, or a file refused before the transfer, sent the coupler nothing:
    // it runs its firmware as before, and another file may be chosen.
    const bool sentNothing = !reachedDevice || failed(hr)
        || firmware::refusedBeforeSending(m_status, m_languageId).has_value();
    // Only here does finishDownload enable Browse again. After a transfer that reached the coupler
    // it stays disabled, while Start is enabled and sends the same m_path once more.
    if (sentNothing) {
        log(QStringLiteral("\r") + firmware::nothingSentText(m_status, m_languageId) + "\r");
        m_cmdBrowse->setEnabled(true);
    }
    m_lblDuration->clear();
    m_pgBar1->hide();
    m_cmdScriptStart->setEnabled(true);
    // Only a download that succeeded has new firmware to activate; a failed one ends with its error.
    if (!sentNothing && m_status == 0)
        MsgBox::show(this,
                     text(728, "You have to reboot to activate new settings !") + QStringLiteral("\n\n")
                         + text(729, "Please switch power supply off and on again") + QStringLiteral("\n")
                         + text(402, "Finished ?"),
                     text(730, "Firmware"), MsgBox::Icon::Information);
    // The result of this request replaces the download's code in m_status, and downloadFinished
    // then carries it. If the request throws, the download's code remains.
    if (clsCommon::instance().AccessLevel() == 1 && globals().gobjService && m_devCom) {
        try {
            m_status = globals().gobjService->WriteProtectionReq(m_devCom.get(), 0);
        } catch (const ComError& e) {
            log(QStringLiteral("\rerr: %1  %2\r").arg(QString::fromStdString(e.what()), QString::fromStdString(e.source())));
        }
    }
    m_cmdExit->setEnabled(true);
    // Emitted last, with the controls already restored and no member used afterwards, so a
    // receiver may close the dialog.
    emit downloadFinished(m_status);
}

void frmFirmwareUpdate::restoreAfterCancel()
{
    setBusy(false);
    m_lblDuration->clear();
    m_pgBar1->hide();
    m_cmdScriptStart->setEnabled(true);
    m_cmdExit->setEnabled(true);
    m_cmdBrowse->setEnabled(true);
}

// Only asks the service to stop. The worker runs on until its call returns, and finishDownload
// then restores the controls. RequestCancel is called from the dialog's thread while the worker is
// inside the service, so it has to allow that. Disabling the button keeps it to one request for
// each download.
void frmFirmwareUpdate::cmdCancel_Click()
{
    if (m_worker && m_service) {
        m_service->RequestCancel();
        m_cmdCancel->setEnabled(false);
        log(QStringLiteral("\r") + text(505, "Action canceled by user") + "\r");
    }
}

void frmFirmwareUpdate::cmdExit_Click()
{
    if (!m_worker)
        close();
}

// Catches closing by the title bar too, which does not pass through cmdExit_Click. An accepted
// close would delete the dialog, and its destructor would block the program's windows in wait()
// until the transfer ended.
void frmFirmwareUpdate::closeEvent(QCloseEvent* event)
{
    if (m_worker) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmFirmwareUpdate::OnDownloadStart(int nTotalSectors)
{
    // The flash is written from now on. Cancel stays offered: it stops the download at its next
    // sector, and the log then says how far it came.
    m_silenceShown = false;
    // The bar spans the sectors, so that it shows the share the percentage beside it tells.
    m_pgBar1->setMinimum(0);
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows an endless
    // busy animation instead of a share.
    m_pgBar1->setMaximum(std::max(nTotalSectors, 1));
    m_pgBar1->setValue(0);
}

void frmFirmwareUpdate::OnFileNotWritten(const QString& path, const QString& reason)
{
    // Both texts are filled in by one arg call, so a percent sign followed by a digit in the path
    // is not taken for a placeholder.
    log(QStringLiteral("\r")
        + (lang::isEnglish(m_languageId) ? QStringLiteral("%1 could not be written (%2); the last one is kept.")
                             : QStringLiteral("%1 konnte nicht geschrieben werden (%2); die letzte bleibt erhalten."))
              .arg(path, reason)
        + QStringLiteral("\r"));
}

void frmFirmwareUpdate::OnSilence(int seconds)
{
    // A queued signal can still arrive after the worker has ended; it must not add a waiting line
    // below the final result.
    if (!m_worker)
        return;
    const QString line = firmware::silenceText(seconds, m_languageId);
    if (m_silenceShown) {
        // The log's last line is the running wait's: it is brought up to date in place.
        QTextCursor cursor(m_txtLogBox->document()->lastBlock());
        // The cursor starts at the beginning of the last block, so this selects the whole line and
        // insertText replaces it. That works because the waiting line is logged without a closing
        // line break and so remains the last block.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
        return;
    }
    log(QStringLiteral("\r") + line);
    // Has to follow log(), which clears the flag.
    m_silenceShown = true;
}

// The maximum is adjusted before the value: when the total grows from 100 to 200, sector 101 would
// otherwise be held at 100.
void frmFirmwareUpdate::OnDownloadState(int nSector, int nTotalSectors)
{
    // A finished sector ends the wait, so the next silence gets a line of its own.
    m_silenceShown = false;
    // A readback that follows the download in the same call counts on to twice the sectors.
    if (nTotalSectors > 0 && nTotalSectors != m_pgBar1->maximum())
        m_pgBar1->setMaximum(nTotalSectors);
    // QProgressBar ignores a value outside its range, so it is clamped: sector 130 with a maximum
    // of 128 shows a full bar.
    m_pgBar1->setValue(std::clamp(nSector, 0, m_pgBar1->maximum()));
    m_lblDuration->setText(firmware::progressText(nSector, nTotalSectors));
}

// Has to run after the firmware service was registered, otherwise it returns false and the window
// is not registered. The dialogs it creates have no parent and delete themselves on closing.
bool registerFirmwareTool()
{
    if (!com::ComponentRegistry::instance().isRegistered(QLatin1String(clsid::kFirmwareServiceProgId)))
        return false;
    return ToolWindows::registerWindow(QLatin1String(ToolWindows::kFirmwareUpdate),
                                       [] { return new frmFirmwareUpdate; });
}

} // namespace tvk::app
