#pragma once
// The firmware dialog: the user chooses a firmware image and downloads it into the bus coupler
// through the firmware service, over the running firmware (update) or through the boot-strap
// loader (load). The download runs on a worker thread; the service's progress events reach the
// window as queued signals, so the window stays responsive. While it runs, the dialog's buttons
// and the main window's device tree are disabled; Cancel is offered throughout: before the flash is
// written it leaves the coupler's firmware as it was, during the download it stops at the next
// sector and the log says how far it came. While the coupler does not answer, the log says for how
// long.
#include <functional>
#include <memory>
#include <optional>
#include <QDialog>
#include <QPointer>

#include "app/tools/firmware/FirmwareDialogRules.h"
#include "interfaces/FirmwareService.h"
#include "interfaces/ViewContract.h"
#include "platform/forms/Hourglass.h"
#include "platform/xml/Xml.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace tvk {
class ScrolledWindow;
}

namespace tvk::app {

class frmFirmwareUpdate : public QDialog, public IView {
    Q_OBJECT
public:
    explicit frmFirmwareUpdate(QWidget* parent = nullptr);
    ~frmFirmwareUpdate() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The file choice in place of the window (tests): returns the chosen path or nothing.
    using FileDialogHook = std::function<std::optional<QString>(const QString& title, const QString& folder,
                                                                const QString& filter)>;
    static FileDialogHook setFileDialogHook(FileDialogHook hook);

    firmware::Mode mode() const { return m_mode; }
    QString filePath() const { return m_path; }
    int32_t statusWord() const { return m_status; }
    bool isRunning() const { return m_worker != nullptr; }

    void cmdBrowse_Click();
    void cmdScriptStart_Click();
    void cmdCancel_Click();
    void cmdExit_Click();

signals:
    // The download ended (the final line is in the log).
    void downloadFinished(int status);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnDownloadStart(int nTotalSectors);
    void OnDownloadState(int nSector, int nTotalSectors);
    void OnSilence(int seconds);
    void OnFileNotWritten(const QString& path, const QString& reason);

private:
    void Form_Load();
    void InitLanguage();
    bool fSelectFirmware(QString& path);
    void log(const QString& text);
    void setBusy(bool busy);
    void startWorker(std::function<int32_t(int32_t*)> call);
    // The end of a download; reachedDevice is false when the port did not open. A download that
    // sent the coupler nothing (that, a call that failed as a call, or a file refused before the
    // transfer) asks for no reboot, says why in the log and lets the user choose another file.
    void finishDownload(int32_t hr, int32_t ret, bool retWritten, bool reachedDevice = true);
    void restoreAfterCancel();

    firmware::Mode m_mode = firmware::Mode::Update;
    DevComPtr m_devCom;
    xml::Node m_node;
    std::unique_ptr<QObject> m_serviceObject;
    IFirmwareService* m_service = nullptr;
    QString m_path;
    int32_t m_status = 0;
    int m_languageId = 7;
    QThread* m_worker = nullptr;
    bool m_silenceShown = false;   // the log's last line is the running wait's silence line
    std::unique_ptr<forms::Hourglass> m_hourglass;

    ScrolledWindow* m_scrolled = nullptr;
    QGroupBox* m_fraFirmwareAction = nullptr;
    QLineEdit* m_txtSelScript = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QPushButton* m_cmdScriptStart = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QGroupBox* m_fraScriptLog = nullptr;
    QPlainTextEdit* m_txtLogBox = nullptr;
    QProgressBar* m_pgBar1 = nullptr;
    QLabel* m_lblDuration = nullptr;
    QPushButton* m_cmdExit = nullptr;
};

// Registers the dialog as the firmware tool window when the firmware service is installed (its
// class is registered); the menu entries that open it are enabled from then on.
bool registerFirmwareTool();

} // namespace tvk::app
