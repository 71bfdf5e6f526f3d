// The firmware dialog driven headless against the simulated station: file choice, update and load
// with the progress bar, the final log line, the refused files and the enabling of the menu entries.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TransferFixture.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/tools/firmware/frmFirmwareUpdate.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "services/firmware/image/FirmwareCodes.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"

using namespace tvk;
using tvk::app::frmFirmwareUpdate;
using tvk::forms::MsgBox;
using tvk::test::ImageBuilder;
using tvk::test::pattern;

namespace {

QString g_logFolder;

} // namespace

class FirmwareDialog : public tvk::test::TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        g_logFolder = m_dir.path();
        auto& reg = com::ComponentRegistry::instance();
        reg.unregisterClass(QLatin1String(clsid::kFirmwareServiceProgId));
        reg.registerClass(QLatin1String(clsid::kFirmwareServiceProgId), clsid::kFirmwareService, [] {
            auto* service = new firmware::FirmwareService;
            service->setLogFolder(g_logFolder);
            service->setProgramFolder(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Firmware/loader"));
            return static_cast<QObject*>(service);
        });
        app::clsCommon::instance().setAccessLevel(0);
        LanguageHelper().SetThreadLanguage(7, 1);
    }
    void TearDown() override
    {
        frmFirmwareUpdate::setFileDialogHook({});
        LanguageHelper().SetThreadLanguage(7, 1);
        TransferFixture::TearDown();
    }

    // Opens the dialog with the file the file choice returns.
    frmFirmwareUpdate* open(const QString& userData, const QString& chosen)
    {
        frmFirmwareUpdate::setFileDialogHook([chosen](const QString&, const QString&, const QString&) {
            return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        });
        auto* dialog = new frmFirmwareUpdate;
        xml::Node node;
        DevComPtr dev = m_dev;
        QVariant data(userData);
        dialog->RefreshData(node, dev, data);
        return dialog;
    }
    template <class T>
    T* control(QWidget* dialog, const char* name)
    {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString logText(QWidget* dialog) { return control<QPlainTextEdit>(dialog, "txtLogBox")->toPlainText(); }

    // Starts the download and lets the window run until it ends; the progress values it showed.
    std::vector<int> runDownload(frmFirmwareUpdate* dialog)
    {
        std::vector<int> values;
        auto* bar = control<QProgressBar>(dialog, "pgBar1");
        QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values.push_back(v); });
        QSignalSpy finished(dialog, &frmFirmwareUpdate::downloadFinished);
        control<QPushButton>(dialog, "cmdScriptStart")->click();
        if (dialog->isRunning()) {
            EXPECT_FALSE(control<QPushButton>(dialog, "cmdExit")->isEnabled());
            EXPECT_FALSE(control<QPushButton>(dialog, "cmdBrowse")->isEnabled());
            EXPECT_TRUE(bar->isVisible());
            EXPECT_TRUE(finished.wait(60000));
        }
        return values;
    }

    tvk::test::ScopedRegistry m_registry;
};

TEST_F(FirmwareDialog, UpdateDownloadsWithTheProgressBarMoving)
{
    makeStation(2);
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString path = write(image, QStringLiteral("fw.HEX"));
    forms::ScopedMsgBoxAnswer answers;
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), path);
    EXPECT_EQ(control<QLineEdit>(dialog, "txtSelScript")->text(), path);
    EXPECT_EQ(app::clsCommon::instance().PathFolderResFirmware(), m_dir.path()) << "the folder is remembered";
    ASSERT_TRUE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());

    const std::vector<int> values = runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), 0);
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Finished download... OK "))) << logText(dialog).toStdString();
    EXPECT_GT(values.size(), 20u) << "the bar moved sector by sector";
    EXPECT_EQ(flashBytes(0, 40 * 128), pattern(40 * 128, 1));
    EXPECT_FALSE(control<QProgressBar>(dialog, "pgBar1")->isVisible());
    EXPECT_TRUE(control<QPushButton>(dialog, "cmdExit")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdBrowse")->isEnabled()) << "browse stays off after a download";
    EXPECT_TRUE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
    QString multiPoint;
    EXPECT_TRUE(RegAccess().ReadRegString(HKEY_CURRENT_USER, app::clsCommon::instance().CompanyRegKey(),
                                          QStringLiteral("MultiPoint"), multiPoint));
    EXPECT_EQ(multiPoint, QStringLiteral("0"));
    delete dialog;
}

TEST_F(FirmwareDialog, AFailedDownloadShowsTheServicesCode)
{
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("writeerror")}});
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(256, 1));
    forms::ScopedMsgBoxAnswer answers;
    frmFirmwareUpdate* dialog = open(QStringLiteral("firmware_update"), write(image));
    runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), firmware::code::kFlashError);
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Finished download... Error 5131")));
    delete dialog;
}

TEST_F(FirmwareDialog, LoadAsksForTheBootStrapModeAndOpensThePort)
{
    makeStation(2);
    ImageBuilder image;
    image.descriptor(1, 2).put(0x2000, pattern(512, 3));
    const QString path = write(image);
    {
        // No: nothing happens, everything is usable again.
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        frmFirmwareUpdate* dialog = open(QStringLiteral("Firmware_Load"), path);
        EXPECT_EQ(dialog->mode(), app::firmware::Mode::Load);
        control<QPushButton>(dialog, "cmdScriptStart")->click();
        EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Action canceled by user")));
        for (const char* name : {"cmdScriptStart", "cmdExit", "cmdBrowse"})
            EXPECT_TRUE(control<QPushButton>(dialog, name)->isEnabled()) << name;
        EXPECT_EQ(bytesSent(), 0u);
        delete dialog;
    }
    {
        // The port does not open: the load stops with an error, and as nothing was downloaded there
        // is nothing to reboot for.
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_LOAD"), path);
        m_dev->failNext(QStringLiteral("PortOpen"), 0);
        runDownload(dialog);
        EXPECT_NE(dialog->statusWord(), 0);
        EXPECT_TRUE(logText(dialog).contains(QStringLiteral("the port could not be opened")));
        EXPECT_EQ(bytesSent(), 0u);
        EXPECT_EQ(answers.texts().size(), 1) << answers.texts().join(" | ").toStdString();
        EXPECT_FALSE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
        delete dialog;
    }
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_LOAD"), path);
    runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), 0) << logText(dialog).toStdString();
    EXPECT_EQ(flashBytes(0x2000, 512), pattern(512, 3));
    delete dialog;
}

TEST_F(FirmwareDialog, RefusedFiles)
{
    makeStation(2);
    {
        forms::ScopedMsgBoxAnswer answers;
        frmFirmwareUpdate* dialog = open(QString(), m_dir.filePath(QStringLiteral("fw.h31")));
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("File is not a firmware-file")});
        EXPECT_FALSE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());
        EXPECT_EQ(app::clsCommon::instance().PathFolderResFirmware(), m_dir.path());
        delete dialog;
    }
    forms::ScopedMsgBoxAnswer answers;
    frmFirmwareUpdate* dialog = open(QString(), QStringLiteral("\\\\server\\share\\fw.hex"));
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Zugriff auf Dateien im Netzwerk nicht möglich.")));
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());
    EXPECT_TRUE(dialog->filePath().isEmpty());
    delete dialog;
}

TEST_F(FirmwareDialog, TheToolIsOfferedOnceTheServiceIsInstalled)
{
    app::ToolWindows::unregisterWindow(QLatin1String(app::ToolWindows::kFirmwareUpdate));
    com::ComponentRegistry::instance().unregisterClass(QLatin1String(clsid::kFirmwareServiceProgId));
    EXPECT_FALSE(app::registerFirmwareTool());
    EXPECT_FALSE(app::ToolWindows::isAvailable(QLatin1String(app::ToolWindows::kFirmwareUpdate)));
    com::ComponentRegistry::instance().registerClass<firmware::FirmwareService>(
        QLatin1String(clsid::kFirmwareServiceProgId), clsid::kFirmwareService);
    EXPECT_TRUE(app::registerFirmwareTool());
    EXPECT_TRUE(app::ToolWindows::isAvailable(QLatin1String(app::ToolWindows::kFirmwareUpdate)));
    app::ToolWindows::unregisterWindow(QLatin1String(app::ToolWindows::kFirmwareUpdate));
}

TEST_F(FirmwareDialog, BothLanguagesFitTheWindow)
{
    makeStation(2);
    const QString shots = qEnvironmentVariable("TVK_FIRMWARE_SHOTS");
    for (int language : {7, 9}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        forms::ScopedMsgBoxAnswer answers;
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), QString());
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        }
        EXPECT_EQ(control<QLineEdit>(dialog, "txtSelScript")->text(),
                  language == 9 ? QStringLiteral("Firmwar Update File") : QStringLiteral("Firmware-Update-Datei"));
        if (!shots.isEmpty()) {
            control<QProgressBar>(dialog, "pgBar1")->show();
            control<QProgressBar>(dialog, "pgBar1")->setValue(40);
            control<QLabel>(dialog, "lblDuration")->setText(QStringLiteral("40 %"));
            dialog->grab().save(shots + QStringLiteral("/firmware-%1.png").arg(language));
        }
        delete dialog;
    }
}
