// The firmware dialog driven headless against the simulated station: file choice, update and load
// with the progress bar, the final log line, the refused files and the enabling of the menu entries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TransferFixture.h"
#include "support/FilePermissions.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/tools/firmware/frmFirmwareUpdate.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/devcom/SerialLine.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "interfaces/FirmwareCodes.h"
#include "sim/lib/SimFirmwarePeer.h"
#include "sim/lib/Station.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/TempDir.h"

using namespace tvk;
using tvk::app::frmFirmwareUpdate;
using tvk::forms::MsgBox;
using tvk::test::ImageBuilder;
using tvk::test::pattern;

namespace {

// These globals carry a test's choices into the factory that SetUp registers. The factory captures
// nothing and reads them when the dialog asks for its service, so a test must set them before it
// calls open. TearDown clears the port and the waits; the folder is set anew by the next SetUp.
QString g_logFolder;
// 0 leaves the service's own port alone: the factory calls setUdpPort for other values only.
uint16_t g_udpPort = 0;         // the simulated coupler's UDP firmware port, when the test has one
bool g_instantWaits = false;    // the service's own waits take no time
// A QPointer turns null when the service is destroyed, so a test can check it before it casts and
// connects to it.
QPointer<QObject> g_service;    // the service the last dialog made

} // namespace

// Runs the real dialog and the real service on the simulated device of TransferFixture. The tests
// share one pattern: makeStation, write an image, open the dialog, runDownload, then compare
// status word, log, message boxes and flash. The service is swapped for a prepared one through the
// component registry, so the dialog itself needs no test code besides its file-choice hook.
class FirmwareDialog : public tvk::test::TransferFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so its members can be used on both sides.
        TransferFixture::SetUp();
        g_logFolder = m_dir.path();
        auto& reg = com::ComponentRegistry::instance();
        // Whatever stood under this ProgID goes first, so that the dialog gets its service from
        // the factory below.
        reg.unregisterClass(QLatin1String(clsid::kFirmwareServiceProgId));
        // Runs when a dialog asks for the service, not here: a port or an instant wait that a test
        // chooses after SetUp still takes effect, as long as it is chosen before open.
        reg.registerClass(QLatin1String(clsid::kFirmwareServiceProgId), clsid::kFirmwareService, [] {
            auto* service = new firmware::FirmwareService;
            service->setLogFolder(g_logFolder);
            if (g_udpPort != 0)
                service->setUdpPort(g_udpPort);
            // With an empty sleep function the service's own pauses cost no time. Time the peer
            // takes to answer, or does not answer, still passes, which is why the stall tests can
            // use it and still read a silence of seconds.
            if (g_instantWaits)
                service->setSleep([](int) {});
            service->setProgramFolder(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Firmware/loader"));
            g_service = service;
            return static_cast<QObject*>(service);
        });
        app::clsCommon::instance().setAccessLevel(0);
        // Language 7 gives the German texts that the tests compare with, 9 the English ones. The
        // setting outlives a dialog, so it is put back in TearDown as well.
        LanguageHelper().SetThreadLanguage(7, 1);
    }
    void TearDown() override
    {
        g_udpPort = 0;
        g_instantWaits = false;
        // The hook is static. Left in place, it would hand this test's file to the next dialog
        // that asks for one.
        frmFirmwareUpdate::setFileDialogHook({});
        LanguageHelper().SetThreadLanguage(7, 1);
        TransferFixture::TearDown();
    }

    // Opens the dialog with the file the file choice returns (offline without the device object).
    frmFirmwareUpdate* open(const QString& userData, const QString& chosen, bool online = true)
    {
        // The path is captured by value because the hook outlives this call. An empty path becomes
        // nullopt, which is what a cancelled file choice returns.
        frmFirmwareUpdate::setFileDialogHook([chosen](const QString&, const QString&, const QString&) {
            return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        });
        // The caller owns the dialog and deletes it; each test does so before it ends or opens the
        // next one.
        auto* dialog = new frmFirmwareUpdate;
        xml::Node node;
        // An empty pointer stands for a program without a connection; a start must then fail with
        // an error rather than use the device.
        DevComPtr dev = online ? DevComPtr(m_dev) : DevComPtr();
        QVariant data(userData);
        // The user data select update or load, and the file choice has been made and judged when
        // open returns. Tests therefore read the path field, the boxes and the Start button
        // straight afterwards, and a ScopedMsgBoxAnswer has to exist before open.
        dialog->RefreshData(node, dev, data);
        return dialog;
    }
    // Looks a control up by object name and type, so renaming a control in the dialog breaks the
    // tests here. A miss is reported with its name and comes back as null.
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
        // Collects the values in the order the bar took them. The list stays empty when the start
        // was refused before the bar moved.
        std::vector<int> values;
        auto* bar = control<QProgressBar>(dialog, "pgBar1");
        QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values.push_back(v); });
        // Created before the click, so that it is already listening when the download ends.
        QSignalSpy finished(dialog, &frmFirmwareUpdate::downloadFinished);
        control<QPushButton>(dialog, "cmdScriptStart")->click();
        // A start that is refused or declined may be over when click returns. QSignalSpy::wait
        // counts only signals that arrive while it waits, so waiting then would last the full 60 s
        // and fail.
        if (dialog->isRunning()) {
            // The locked buttons and the visible bar are checked here, in the one moment between
            // start and end that a test calling runDownload would otherwise not see.
            EXPECT_FALSE(control<QPushButton>(dialog, "cmdExit")->isEnabled());
            EXPECT_FALSE(control<QPushButton>(dialog, "cmdBrowse")->isEnabled());
            EXPECT_TRUE(bar->isVisible());
            // The wait runs the event loop, which the dialog needs to show progress and to finish.
            EXPECT_TRUE(finished.wait(60000));
        }
        return values;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the registry
    // access of the whole test, dialogs included.
    tvk::test::ScopedRegistry m_registry;
};

// The window is named by what it does, as the menu entry that opened it.
TEST_F(FirmwareDialog, TheWindowSaysWhatItDoes)
{
    // The titles are the same in German and English, so the expected text does not depend on the
    // language.
    for (const int language : {7, 9}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        for (const auto& [userData, title] : {std::pair{"FIRMWARE_UPDATE", "Firmware Update"}, std::pair{"FIRMWARE_LOAD", "Firmware Load"}}) {
            SCOPED_TRACE(std::to_string(language) + " " + userData);
            // No file and no device: the title has to follow from the user data alone.
            frmFirmwareUpdate* dialog = open(QLatin1String(userData), QString(), false);
            EXPECT_EQ(dialog->windowTitle(), QLatin1String(title));
            delete dialog;
        }
    }
    LanguageHelper().SetThreadLanguage(7, 1);
}

TEST_F(FirmwareDialog, UpdateDownloadsWithTheProgressBarMoving)
{
    makeStation(2);
    ImageBuilder image;
    // 40 * 128 bytes make 40 sectors of 128 bytes, enough steps to see the bar move. The second
    // descriptor value is the image's flash type, 2, the same number the station is made with.
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString path = write(image, QStringLiteral("fw.HEX"));
    // Answers the message boxes in the user's place while it is in scope and keeps their texts.
    // Without it a box would wait for a click that no one makes.
    forms::ScopedMsgBoxAnswer answers;
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), path);
    EXPECT_EQ(control<QLineEdit>(dialog, "txtSelScript")->text(), path);
    // The remembered folder is that of the chosen file, taken over at the choice and not at the
    // start of the download.
    EXPECT_EQ(app::clsCommon::instance().PathFolderResFirmware(), m_dir.path()) << "the folder is remembered";
    ASSERT_TRUE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());

    const std::vector<int> values = runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), 0);
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Finished download... OK "))) << logText(dialog).toStdString();
    // 40 sectors should give well over 20 changes; a bar that only jumped from empty to full would
    // give one or two.
    EXPECT_GT(values.size(), 20u) << "the bar moved sector by sector";
    // The flash is compared byte for byte, since the OK in the log is just what the service
    // reports.
    EXPECT_EQ(flashBytes(0, 40 * 128), pattern(40 * 128, 1));
    EXPECT_FALSE(control<QProgressBar>(dialog, "pgBar1")->isVisible());
    EXPECT_TRUE(control<QPushButton>(dialog, "cmdExit")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdBrowse")->isEnabled()) << "browse stays off after a download";
    // A finished update is the case that does need the reboot box; the failing and refused cases
    // below check that it stays away.
    EXPECT_TRUE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
    QString multiPoint;
    // The update is expected to leave MultiPoint at "0" under the company key, where it is read
    // back as a string.
    EXPECT_TRUE(RegAccess().ReadRegString(HKEY_CURRENT_USER, app::clsCommon::instance().CompanyRegKey(),
                                          QStringLiteral("MultiPoint"), multiPoint));
    EXPECT_EQ(multiPoint, QStringLiteral("0"));
    delete dialog;
}

// A download that fails once the coupler has left its firmware ends with its error alone: there is no
// new firmware to activate, so no reboot box follows.
TEST_F(FirmwareDialog, AFailedDownloadShowsTheServicesCodeAndNoRebootBox)
{
    // Three ways to fail after the coupler was reached: the flash refuses the write, the boot
    // loader answers something else because the image's flash type is 0 and not 2, and the coupler
    // falls silent after one sector.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> options;
        int imageFlashType;
        int32_t status;
        const char* detail;   // a line of the log besides the final one
    } cases[] = {
        {"the flash is not written", {{QStringLiteral("FirmwareFault"), QStringLiteral("writeerror")}}, 2,
         firmware::code::kFlashError, ""},
        {"the boot loader's unexpected answer", {}, 0, firmware::code::kBootUnexpected, ""},
        {"the coupler stops answering after a sector",
         {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("1")}},
         2, firmware::code::kReplyMissing,
         "Finished download... Error 5129 (keine Antwort nach einem Sektor)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new station for each case: neither the options nor the half-written flash of one case
        // may reach the next.
        makeStation(2, c.options);
        ImageBuilder image;
        // 256 bytes are 2 sectors of 128. With the stall set after sector 1, the log must say that
        // the download stopped after 1 of 2.
        image.descriptor(c.imageFlashType == 0 ? 0 : 7, c.imageFlashType).put(0x0000, pattern(256, 1));
        forms::ScopedMsgBoxAnswer answers;
        // The user data are in lower case here and in upper or mixed case elsewhere: the mode is
        // recognised regardless of case.
        frmFirmwareUpdate* dialog = open(QStringLiteral("firmware_update"), write(image));
        runDownload(dialog);
        EXPECT_EQ(dialog->statusWord(), c.status);
        const QString log = logText(dialog);
        // The number is put in from the code constant, so this holds for each case; for the stall
        // it gives 5129, as the detail text shows.
        EXPECT_TRUE(log.contains(QStringLiteral("Finished download... Error %1").arg(c.status))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.detail))) << log.toStdString();
        // The advice about an incomplete image belongs to the case in which a sector was written
        // and the coupler is left in its boot loader.
        if (c.status == firmware::code::kReplyMissing)
            EXPECT_TRUE(log.contains(QStringLiteral("Der Download blieb nach 1 von 2 Sektoren stehen: der Flash enthält "
                                                    "ein unvollständiges Image und der Koppler wartet in seinem "
                                                    "Boot-Loader")))
                << log.toStdString();
        // This sentence is reserved for failures before the first byte. Here it would tell the
        // user that a restart is not needed while the coupler may be waiting in its boot loader.
        EXPECT_FALSE(log.contains(QStringLiteral("nichts zum Koppler gesendet"))) << "the coupler was reached";
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(control<QPushButton>(dialog, "cmdExit")->isEnabled());
        delete dialog;
    }
}

TEST_F(FirmwareDialog, AFileRefusedBeforeAnythingIsSentNeedsNoRebootAndSelectWorksAgain)
{
    makeStation(2);
    // The name ends in .hex, so the file passes the choice; its content is refused only when the
    // download starts and the first character pair is read.
    QFile text(m_dir.filePath(QStringLiteral("notes.hex")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Dies ist keine Firmware.\r\n");
    // Closing writes the text out before the dialog reads it. The object is kept because the cases
    // below take the path from it.
    text.close();
    // No file of this name is created. The choice accepts the path, and the missing file shows
    // when Start opens it.
    const QString gone = m_dir.filePath(QStringLiteral("gone.hex"));
    // A whole image cut off before its end record: every record of it reads well.
    ImageBuilder image;
    image.descriptor(0, 2).put(0x0000, pattern(256, 1));
    const QString cut = write(image, QStringLiteral("cut.hex"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        // Makes sure that the bytes cut off below are exactly the end record and its line break
        // and not part of a data record.
        ASSERT_TRUE(whole.endsWith(":00000001FF\n"));
        // The end record ":00000001FF" has 11 characters and the line break 1, so 12 bytes go. The
        // file closes at the end of this block, before the dialog reads it.
        f.resize(whole.size() - 12);
    }
    // Pairs of code and reason: the log has to explain the number that the status word holds. The
    // case without a device has no fixed code, so it is checked for a nonzero status and an error
    // text.
    const struct {
        const char* name;
        const char* mode;
        QString path;
        bool online;
        int32_t status;   // 0: any failure
        const char* reason;
    } cases[] = {
        {"text named .hex, update", "FIRMWARE_UPDATE", text.fileName(), true, firmware::code::kHexDigit1,
         "Grund: ungültiges erstes Zeichen eines Hexadezimalpaares (4868)."},
        {"text named .hex, load", "FIRMWARE_LOAD", text.fileName(), true, firmware::code::kHexDigit1,
         "Grund: ungültiges erstes Zeichen eines Hexadezimalpaares (4868)."},
        {"file gone after the choice", "FIRMWARE_LOAD", gone, true, firmware::code::kFileMissingUdp,
         "Grund: die Image-Datei kann nicht geöffnet werden (4097)."},
        {"a file cut off before its end record, update", "FIRMWARE_UPDATE", cut, true, firmware::code::kHexNoEndRecord,
         "Grund: die HEX-Datei endet vor ihrem Ende-Datensatz (sie ist abgeschnitten) (4882)."},
        {"no device object", "FIRMWARE_UPDATE", text.fileName(), false, 0, "err: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the load asks a question; in the update cases the Yes stays unused.
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};   // the boot-strap question of the load
        frmFirmwareUpdate* dialog = open(QString::fromLatin1(c.mode), c.path, c.online);
        // Opening the dialog may already use the device. Clearing afterwards leaves just the calls
        // of the download to be counted below.
        m_dev->clearCalls();
        runDownload(dialog);
        if (c.status != 0)
            EXPECT_EQ(dialog->statusWord(), c.status);
        else
            EXPECT_NE(dialog->statusWord(), 0);
        const QString log = logText(dialog);
        EXPECT_TRUE(log.contains(QStringLiteral("Finished download... Error "))) << log.toStdString();
        // Both this sentence and its reason must be there: the user learns that the coupler is
        // untouched and what to do about the file.
        EXPECT_TRUE(log.contains(QStringLiteral("Es wurde nichts zum Koppler gesendet, ein Neustart ist nicht nötig.")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.reason))) << log.toStdString();
        EXPECT_FALSE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
        // After a successful download Browse stays off. After a refusal it must work again, so
        // that another file can be chosen in the same window.
        for (const char* name : {"cmdBrowse", "cmdScriptStart", "cmdExit"})
            EXPECT_TRUE(control<QPushButton>(dialog, name)->isEnabled()) << name;
        // "Nothing sent" is proved on both ways to the coupler: no byte on the serial line and no
        // register write through the device object.
        EXPECT_EQ(bytesSent(), 0u);
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("RegSyncWriteReq")).empty());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        // TVK_FIRMWARE_SHOTS may name a folder for pictures of the window. When it is unset no
        // picture is saved, and no check depends on it.
        const QString shots = qEnvironmentVariable("TVK_FIRMWARE_SHOTS");
        if (!shots.isEmpty() && c.status == firmware::code::kHexDigit1)
            dialog->grab().save(shots + QStringLiteral("/firmware-nothing-sent-7.png"));
        delete dialog;
    }
    // In English the line is English.
    LanguageHelper().SetThreadLanguage(9, 1);
    forms::ScopedMsgBoxAnswer answers;
    // Same text file and code as the first case, so only the language differs: the sentence, the
    // word before the reason and the reason itself must all change with it.
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), text.fileName());
    runDownload(dialog);
    EXPECT_TRUE(logText(dialog).contains(
        QStringLiteral("Nothing was sent to the coupler, so no reboot is needed. "
                       "Reason: invalid first character of a hexadecimal pair (4868).")))
        << logText(dialog).toStdString();
    const QString shots = qEnvironmentVariable("TVK_FIRMWARE_SHOTS");
    if (!shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/firmware-nothing-sent-9.png"));
    delete dialog;
}

// The final line says what the code means next to the number; the codes the service gives once the
// coupler was reached have their meanings too.
TEST(FirmwareDialogRules, TheFinalLineSaysWhatTheCodeMeans)
{
    namespace code = firmware::code;
    // The result is a tail for "Finished download...", so it brings its own leading blank:
    // together they give "Finished download... OK ", the line the dialog tests look for.
    EXPECT_EQ(app::firmware::resultText(0, 7), QStringLiteral(" OK "));
    EXPECT_EQ(app::firmware::resultText(code::kImageBytesB, 7),
              QStringLiteral(" Error 5128 (die Daten eines Sektors konnten nicht gesendet werden oder blieben ohne Antwort)"));
    EXPECT_EQ(app::firmware::resultText(code::kBootNoAnswer, 9), QStringLiteral(" Error 4615 (the boot loader did not answer)"));
    EXPECT_EQ(app::firmware::resultText(code::kHexDigit1, 9),
              QStringLiteral(" Error 4868 (invalid first character of a hexadecimal pair)"));
    // A code without a meaning keeps its bare number, with no empty brackets behind it.
    EXPECT_EQ(app::firmware::resultText(99999, 9), QStringLiteral(" Error 99999"));
    EXPECT_EQ(app::firmware::resultText(code::kCancelledErase, 9),
              QStringLiteral(" Error 4884 (cancelled by the user after the erase of the flash was asked for; the flash may "
                             "be erased)"));
    // Samples from the different stages of a transfer. The wording is left open; what counts is
    // that neither language lacks an entry.
    for (int32_t c : {code::kReplyHead, code::kBootTimeout, code::kBootUnexpected, code::kCancelled, code::kCancelledDownload,
                      code::kHeaderAddr2, code::kReplyMissing, code::kWriteError, code::kEnd0, code::kStrapNotReady,
                      code::kReadEndNotS, code::kReadbackMismatch, code::kFramingFrame, code::kStartDownload, code::kErase})
        for (int language : {7, 9})
            EXPECT_TRUE(app::firmware::codeMeaning(c, language).has_value()) << c << " " << language;
}

TEST(FirmwareDialogRules, EveryCodeBeforeTheTransferHasItsReasonAndNoLaterOneHas)
{
    namespace code = firmware::code;
    // These codes lie outside the run of neighbouring values that the loop below adds, so they are
    // named one by one.
    std::vector<int32_t> before = {code::kFileMissingUdp, code::kSerialNumberFile, code::kSocket,
                                   code::kUdpFlashType, code::kHexNoEndRecord, code::kImageTooLarge};
    // Goes over the numbers rather than the names: a new code placed inside this range without a
    // reason text makes the test fail.
    for (int32_t c = code::kHexLength2; c <= code::kFlashTypeUnsized; ++c)
        before.push_back(c);
    for (int32_t c : before) {
        for (int language : {7, 9}) {
            const auto reason = app::firmware::refusedBeforeSending(c, language);
            // An assertion, because the next check reads the value that the optional holds.
            ASSERT_TRUE(reason.has_value()) << c;
            EXPECT_FALSE(reason->isEmpty()) << c;
        }
    }
    // Two texts that differ prove that the language is used; the loop above would also accept the
    // same text twice.
    EXPECT_NE(app::firmware::refusedBeforeSending(code::kHexDigit1, 7), app::firmware::refusedBeforeSending(code::kHexDigit1, 9));
    // Past these the coupler may already wait in its boot loader.
    // Code 1 is a missing file on the serial path, and also a reply that did not arrive.
    for (int32_t c : {code::kOk, code::kFileMissing, code::kCancelled, code::kBootTimeout, code::kFlashError, code::kReadbackMismatch,
                      code::kStartDownload, code::kErase, code::kStrapSend0})
        EXPECT_FALSE(app::firmware::refusedBeforeSending(c, 7).has_value()) << c;
}

TEST_F(FirmwareDialog, LoadAsksForTheBootStrapModeAndOpensThePort)
{
    makeStation(2);
    ImageBuilder image;
    // 512 bytes from 0x2000 are 4 sectors of 128, placed away from address 0 so that the flash
    // check at the end also proves the address. All three rounds use this one image.
    image.descriptor(1, 2).put(0x2000, pattern(512, 3));
    const QString path = write(image);
    {
        // No: nothing happens, everything is usable again.
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        frmFirmwareUpdate* dialog = open(QStringLiteral("Firmware_Load"), path);
        EXPECT_EQ(dialog->mode(), app::firmware::Mode::Load);
        // Clicked directly and not through runDownload: a No ends the action within the click, so
        // there is no running download to wait for.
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
        // Makes the next PortOpen fail with 0, the value that means "not opened". It holds for one
        // call, so the last round gets its port.
        m_dev->failNext(QStringLiteral("PortOpen"), 0);
        runDownload(dialog);
        EXPECT_NE(dialog->statusWord(), 0);
        EXPECT_TRUE(logText(dialog).contains(QStringLiteral("the port could not be opened")));
        EXPECT_EQ(bytesSent(), 0u);
        // The single box is the boot-strap question. A second one could only be the reboot box,
        // which has no place here.
        EXPECT_EQ(answers.texts().size(), 1) << answers.texts().join(" | ").toStdString();
        EXPECT_FALSE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
        delete dialog;
    }
    // The load talks to a coupler that is already in boot-strap mode. The two rounds above end
    // before that matters, so the station is switched over only now.
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_LOAD"), path);
    runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), 0) << logText(dialog).toStdString();
    // Same bytes at 0x2000: the load reached the flash through the boot strap and kept the image's
    // address.
    EXPECT_EQ(flashBytes(0x2000, 512), pattern(512, 3));
    delete dialog;
}

// The load's port held by another program (another copy of this one): the log says so, and nothing is
// sent.
TEST_F(FirmwareDialog, ALoadOnAPortAnotherProgramHoldsSaysSo)
{
    // A pseudo-terminal gives a real device file that can be opened and held, which the simulated
    // device object cannot offer. O_NOCTTY keeps it from becoming the controlling terminal,
    // O_CLOEXEC keeps it out of child processes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt have to succeed before the other end can be opened by its name.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    const QString path = QString::fromLocal8Bit(::ptsname(master));
    // Plays the other program. It opens the device first and stays open to the end of the test, so
    // the dialog's own attempt meets a port in use.
    devcom::SerialLine holder;
    ASSERT_TRUE(holder.open(path, 19200));
    // The number at the end of the variable is the port: it ties COM6, chosen by setPort(6) below,
    // to the device that holder has open.
    qputenv("TARVIK_SERIAL_DEVICE_6", path.toLocal8Bit());
    auto serial = std::make_shared<devcom::SerialDeviceObj>();
    serial->params().setPort(6);

    ImageBuilder image;
    image.descriptor(1, 2).put(0x2000, pattern(512, 3));
    const QString file = write(image);
    // The steps of open() are repeated here because open() hands over the fixture's simulated
    // device, and this test needs a real serial object.
    frmFirmwareUpdate::setFileDialogHook([file](const QString&, const QString&, const QString&) {
        return std::optional<QString>(file);
    });
    forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    auto* dialog = new frmFirmwareUpdate;
    xml::Node node;
    DevComPtr dev = serial;
    QVariant data(QStringLiteral("FIRMWARE_LOAD"));
    dialog->RefreshData(node, dev, data);
    runDownload(dialog);
    EXPECT_NE(dialog->statusWord(), 0);
    // The message names both the COM port and the device path, so the user can tell which device
    // to free.
    EXPECT_TRUE(logText(dialog).contains(
        QStringLiteral("err: the port could not be opened (COM6 (%1): in use by another program)").arg(path)))
        << logText(dialog).toStdString();
    EXPECT_FALSE(answers.texts().join(' ').contains(QStringLiteral("You have to reboot")));
    delete dialog;
    // The environment belongs to the whole process; left set, a later test would find COM6 tied to
    // a terminal that is closed.
    qunsetenv("TARVIK_SERIAL_DEVICE_6");
    ::close(master);
}

TEST_F(FirmwareDialog, RefusedFiles)
{
    makeStation(2);
    {
        forms::ScopedMsgBoxAnswer answers;
        // The file is not created: the name alone is refused. A missing file with the right
        // ending, such as gone.hex above, passes this step.
        frmFirmwareUpdate* dialog = open(QString(), m_dir.filePath(QStringLiteral("fw.h31")));
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("File is not a firmware-file")});
        EXPECT_FALSE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());
        // The folder is remembered even for a refused file, so the next choice can start where the
        // user was looking.
        EXPECT_EQ(app::clsCommon::instance().PathFolderResFirmware(), m_dir.path());
        delete dialog;
    }
    forms::ScopedMsgBoxAnswer answers;
    // In the source each backslash is doubled; the path is \\server\share\fw.hex, a network path.
    // It is refused in the log and not in a box, and unlike a wrong ending it is checked here for
    // leaving no path behind.
    frmFirmwareUpdate* dialog = open(QString(), QStringLiteral("\\\\server\\share\\fw.hex"));
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Zugriff auf Dateien im Netzwerk nicht möglich.")));
    EXPECT_FALSE(control<QPushButton>(dialog, "cmdScriptStart")->isEnabled());
    EXPECT_TRUE(dialog->filePath().isEmpty());
    delete dialog;
}

TEST_F(FirmwareDialog, TheToolIsOfferedOnceTheServiceIsInstalled)
{
    // SetUp has registered the service and an earlier test may have registered the window. Both
    // go, so that the first registerFirmwareTool really starts without them.
    app::ToolWindows::unregisterWindow(QLatin1String(app::ToolWindows::kFirmwareUpdate));
    com::ComponentRegistry::instance().unregisterClass(QLatin1String(clsid::kFirmwareServiceProgId));
    // Without the service the registration must return false and also leave no menu entry, which
    // the next check covers.
    EXPECT_FALSE(app::registerFirmwareTool());
    EXPECT_FALSE(app::ToolWindows::isAvailable(QLatin1String(app::ToolWindows::kFirmwareUpdate)));
    // A plain registration without the prepared factory is enough, as this test opens no dialog.
    com::ComponentRegistry::instance().registerClass<firmware::FirmwareService>(
        QLatin1String(clsid::kFirmwareServiceProgId), clsid::kFirmwareService);
    EXPECT_TRUE(app::registerFirmwareTool());
    EXPECT_TRUE(app::ToolWindows::isAvailable(QLatin1String(app::ToolWindows::kFirmwareUpdate)));
    // The window list is static and would carry the entry into later tests. The service needs no
    // such step, since the next SetUp replaces it.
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
        // A button narrower than its size hint would cut its caption off. Going over all push
        // buttons includes ones added later without a change here.
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        }
        // With no file chosen, the path field holds a prompt in the language of the window.
        EXPECT_EQ(control<QLineEdit>(dialog, "txtSelScript")->text(),
                  language == 9 ? QStringLiteral("Firmwar Update File") : QStringLiteral("Firmware-Update-Datei"));
        if (!shots.isEmpty()) {
            // Sets up a download at 40 percent for the picture alone; the checks are done by then.
            control<QProgressBar>(dialog, "pgBar1")->show();
            control<QProgressBar>(dialog, "pgBar1")->setValue(40);
            control<QLabel>(dialog, "lblDuration")->setText(QStringLiteral("40 %"));
            dialog->grab().save(shots + QStringLiteral("/firmware-%1.png").arg(language));
        }
        delete dialog;
    }
}

// A boot loader that does not answer: the log says for how long, in one line brought up to date,
// Cancel is offered, and it ends the wait with a final line that says what the code means.
TEST_F(FirmwareDialog, ASilentBootLoaderIsToldAndCancelEndsTheWait)
{
    // The station takes the update command but its boot loader stays silent, so the service keeps
    // waiting until Cancel.
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("noanswer")}});
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(256, 1));
    forms::ScopedMsgBoxAnswer answers;
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), write(image));
    // Start is clicked by hand because the test has to act while the download is running, and
    // runDownload returns only at its end.
    QSignalSpy finished(dialog, &frmFirmwareUpdate::downloadFinished);
    control<QPushButton>(dialog, "cmdScriptStart")->click();
    // Looks every 10 ms, at most 600 times, so for about 6 s, and stops early when the download
    // ends. qWait runs the event loop, without which the log could not grow. The last look
    // decides, whatever ended the loop.
    auto waitForLog = [&](const QString& text) {
        for (int i = 0; i < 600 && !logText(dialog).contains(text) && dialog->isRunning(); ++i)
            QTest::qWait(10);
        return logText(dialog).contains(text);
    };
    ASSERT_TRUE(waitForLog(QStringLiteral("Der Koppler antwortet seit 2 s nicht."))) << logText(dialog).toStdString();
    // By the time the line says 2 s an earlier count may have been shown. One match proves that it
    // was replaced and not added to.
    EXPECT_EQ(logText(dialog).count(QStringLiteral("antwortet seit")), 1) << "one line, brought up to date";
    ASSERT_TRUE(control<QPushButton>(dialog, "cmdCancel")->isEnabled());
    control<QPushButton>(dialog, "cmdCancel")->click();
    // Cancel is a request: the end comes later through the event loop, and this wait has to be
    // running to count it.
    ASSERT_TRUE(finished.wait(10000));
    // kCancelled is 4880, a stop before the flash was written. A stop during the write has its own
    // code, 4881, as the next test shows.
    EXPECT_EQ(dialog->statusWord(), firmware::code::kCancelled);
    const QString log = logText(dialog);
    EXPECT_TRUE(log.contains(QStringLiteral("Finished download... Error 4880 (vom Benutzer abgebrochen, bevor der Flash "
                                            "beschrieben wurde)")))
        << log.toStdString();
    EXPECT_TRUE(answers.texts().isEmpty()) << "no reboot box";
    delete dialog;
}

// Over the device-access channel the coupler stops answering in the middle of the download: Cancel
// stays offered while the flash is written, the log says how long the coupler has been silent, and
// Cancel stops the download saying how far it came.
TEST_F(FirmwareDialog, CancelStopsAStalledDownloadOverTheDeviceAccessChannel)
{
    // The three texts of a case come at different times: the first while the coupler is silent,
    // the other two after Cancel.
    const struct {
        int language;
        const char* silent;
        const char* end;
        const char* howFar;
    } cases[] = {
        {7, "Der Koppler antwortet seit 1 s nicht.",
         "Finished download... Error 4881 (vom Benutzer während des Schreibens abgebrochen; der Flash ist unvollständig)",
         "Vom Benutzer nach 8 von 40 Sektoren abgebrochen"},
        {9, "The coupler has not answered for 1 s.",
         "Finished download... Error 4881 (cancelled by the user while the flash was written; the flash is incomplete)",
         "Cancelled by the user after 8 of 40 sectors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dialog is opened, so that the window and its log use this language from
        // the start.
        LanguageHelper().SetThreadLanguage(c.language, 1);
        // This kind of link makes the service download over UDP instead of the serial line.
        makeStation(2, {}, sim::SimDeviceObj::LinkKind::Nelm);
        // The peer works on the flash of the station just made, so it has to be created anew after
        // makeStation in each round.
        sim::SimFirmwarePeer peer(flash());
        QString error;
        // Port 0 lets the system pick a free one, so parallel runs do not collide. The real number
        // is read from the peer below and must be in g_udpPort before open.
        ASSERT_TRUE(peer.start(0, &error)) << error.toStdString();
        // The peer stops answering after one download frame. The log then counts 8 of 40 sectors,
        // so one frame carries 8 sectors, 1024 bytes.
        peer.setFault(QStringLiteral("stall"), 1);
        g_udpPort = peer.port();
        g_instantWaits = true;
        ImageBuilder image;
        image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
        forms::ScopedMsgBoxAnswer answers;
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), write(image));
        QSignalSpy finished(dialog, &frmFirmwareUpdate::downloadFinished);
        control<QPushButton>(dialog, "cmdScriptStart")->click();
        const QString silent = QString::fromUtf8(c.silent);
        // The limit is about 6 s. A download that ends too early leaves the loop at once, and the
        // assertion below prints the log.
        for (int i = 0; i < 600 && !logText(dialog).contains(silent) && dialog->isRunning(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(logText(dialog).contains(silent)) << logText(dialog).toStdString();
        EXPECT_GT(control<QProgressBar>(dialog, "pgBar1")->value(), 2) << "the download had begun";
        ASSERT_TRUE(control<QPushButton>(dialog, "cmdCancel")->isEnabled()) << "Cancel stays offered while the flash is written";
        control<QPushButton>(dialog, "cmdCancel")->click();
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(dialog->statusWord(), firmware::code::kCancelledDownload);
        const QString log = logText(dialog);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.howFar))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.end))) << log.toStdString();
        // One frame arrived before the stall and none was counted after it: Cancel did not let the
        // download go on.
        EXPECT_EQ(peer.downloadFrames(), 1);
        EXPECT_TRUE(answers.texts().isEmpty()) << "no reboot box";
        const QString shots = qEnvironmentVariable("TVK_FIRMWARE_SHOTS");
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/firmware-cancelled-%1.png").arg(c.language));
        delete dialog;
    }
}

// The station on its serial line, held silent by `stall` while an update waits for the boot loader:
// Cancel ends the wait and the log says that the command sent may still reach the coupler and send
// it into its boot loader. It does, once the stall ends, and says so on the line. The user switches
// the coupler off and on as the log advises; the next update drops what still waits on the line
// instead of taking it for the boot loader's answer, and downloads.
TEST_F(FirmwareDialog, AnUpdateCancelledDuringAStallTellsWhatMayFollowAndTheNextOneTakesNoLateAnswer)
{
    // The station runs as a process of its own here, because it has to stall in real time while
    // the dialog keeps running.
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    // The station's line is opened as COM8, whose environment variable is removed at the end of
    // the test.
    ASSERT_TRUE(openSerialTo(sim, 8, 300, serial));

    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString file = write(image);
    frmFirmwareUpdate::setFileDialogHook([file](const QString&, const QString&, const QString&) {
        return std::optional<QString>(file);
    });
    forms::ScopedMsgBoxAnswer answers;
    auto* dialog = new frmFirmwareUpdate;
    xml::Node node;
    DevComPtr dev = serial;
    QVariant data(QStringLiteral("FIRMWARE_UPDATE"));
    dialog->RefreshData(node, dev, data);

    // Started before the stall, so the time measured is never shorter than the stall has lasted.
    // After the cancel the test waits for the rest and 500 ms more: with 1400 ms gone that is 1100
    // + 500 = 1600 ms. If the 2500 ms are already over, just the 500 ms remain.
    QElapsedTimer stalled;
    stalled.start();
    // The stall must be in force before Start, so that the update command is sent but held back.
    ASSERT_TRUE(sim.command(QStringLiteral("stall 2500")).startsWith(QLatin1String("ok")));
    QSignalSpy finished(dialog, &frmFirmwareUpdate::downloadFinished);
    control<QPushButton>(dialog, "cmdScriptStart")->click();
    const QString silent = QStringLiteral("Der Koppler antwortet seit 1 s nicht.");
    // At most 300 looks of 10 ms, about 3 s, for a line that is due after 1 s.
    for (int i = 0; i < 300 && !logText(dialog).contains(silent) && dialog->isRunning(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(logText(dialog).contains(silent)) << logText(dialog).toStdString();
    control<QPushButton>(dialog, "cmdCancel")->click();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(dialog->statusWord(), firmware::code::kCancelled);
    // The service cannot know whether the command will arrive, so the log has to name both the
    // possible outcome and the remedy.
    EXPECT_TRUE(logText(dialog).contains(
        QStringLiteral("der Befehl, der ihn in seinen Boot-Loader schickt, wurde gesendet und kann ihn noch erreichen, "
                       "der Koppler kann also in seinen Boot-Loader gehen und dort warten. Antwortet er danach nicht, "
                       "schalte ihn vor dem nächsten Download aus und wieder ein.")))
        << logText(dialog).toStdString();
    if (const QString shots = qEnvironmentVariable("TVK_FIRMWARE_SHOTS"); !shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/firmware-cancelled-unanswered-7.png"));

    // The stall ends: the held command sends the coupler into its boot loader, which greets on the line.
    QTest::qWait(static_cast<int>(std::max<qint64>(0, 2500 - stalled.elapsed())) + 500);
    // The restart is the switching off and on that the log advised. It brings the coupler back,
    // but the greeting sent before it still waits unread on the line.
    ASSERT_EQ(sim.command(QStringLiteral("restart")), QStringLiteral("ok restart"));

    // The same dialog and file are used again, and the port stays open, so the late bytes are
    // still there for this second download to deal with.
    control<QPushButton>(dialog, "cmdScriptStart")->click();
    ASSERT_TRUE(finished.wait(30000));
    // Had the old greeting been taken for the boot loader's answer, the update would run out of
    // step; a status of 0 shows that it was dropped.
    EXPECT_EQ(dialog->statusWord(), 0) << logText(dialog).toStdString();
    EXPECT_TRUE(logText(dialog).contains(QStringLiteral("Finished download... OK "))) << logText(dialog).toStdString();
    delete dialog;
    // Closed after the dialog is gone, since the dialog and its service work on this object.
    // ComErrNo means that the port closed without an error.
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_8");
}

// A coupler an update left in its boot loader: every Start asks whether it was switched off and on
// since (in the dialog opened again too); No sends nothing and ends with 4885 and its advice in the
// program's language, Yes downloads.
TEST_F(FirmwareDialog, AStartAfterADownloadStoppedInTheBootLoaderAsksWhetherTheCouplerWasRestarted)
{
    // The coupler falls silent after 3 sectors, which leaves it in its boot loader with an
    // incomplete image. That count returns in the question below.
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3")}});
    g_instantWaits = true;
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString file = write(image);
    {
        // The first download only creates the state. No question comes yet, because nothing had
        // been left behind when it started.
        forms::ScopedMsgBoxAnswer answers;
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), file);
        runDownload(dialog);
        EXPECT_EQ(dialog->statusWord(), firmware::code::kReplyMissing);
        EXPECT_TRUE(answers.texts().isEmpty());
        delete dialog;
    }
    // Two rounds, each with a new dialog: what is known about the coupler must outlive the dialog,
    // and a No must not use the question up.
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), file);
        // The stopped download has already sent bytes, so the count is taken before the start and
        // compared, not checked against 0.
        const size_t sent = bytesSent();
        runDownload(dialog);
        // Exactly one box, asserted because the checks below read the first text.
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("Wurde der Koppler seitdem aus- und wieder eingeschaltet?")))
            << answers.texts()[0].toStdString();
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("3 von 40 Sektoren"))) << answers.texts()[0].toStdString();
        // A code of its own, 4885, so that a declined start is not mistaken for a cancelled or
        // failed download.
        EXPECT_EQ(dialog->statusWord(), firmware::code::kBootLoaderWaits);
        EXPECT_EQ(bytesSent(), sent) << "nothing is sent";
        const QString log = logText(dialog);
        EXPECT_TRUE(log.contains(QStringLiteral("schalte den Koppler aus und wieder ein"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Es wurde nichts gesendet."))) << log.toStdString();
        delete dialog;
    }
    // Both steps are needed for the Yes below: without the stall option the download can go
    // through, and after the restart the coupler has really left its boot loader.
    m_station->options.erase(QStringLiteral("FirmwareFault"));
    m_station->restart();
    // The answers are used in order: Yes to the question about the restart, then Ok to the reboot
    // box that follows a successful update.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
    frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), file);
    runDownload(dialog);
    EXPECT_EQ(dialog->statusWord(), 0) << logText(dialog).toStdString();
    EXPECT_EQ(flashBytes(0, 40 * 128), pattern(40 * 128, 1));
    delete dialog;
}

// While the flash is written, the percentage beside the bar is the share of the bar that is filled,
// on both paths: the label never runs ahead of the bar.
TEST_F(FirmwareDialog, TheProgressLabelTellsWhatTheBarShows)
{
    // The serial path reports sector by sector, the UDP path sends several sectors in a frame; the
    // label must match the bar on both.
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "UDP" : "serial");
        makeStation(2, {}, udp ? sim::SimDeviceObj::LinkKind::Nelm : sim::SimDeviceObj::LinkKind::Serial);
        // Declared outside the block that fills it, so that it answers until the download is over.
        // On the serial path it stays empty.
        std::unique_ptr<sim::SimFirmwarePeer> peer;
        if (udp) {
            peer = std::make_unique<sim::SimFirmwarePeer>(flash());
            QString error;
            ASSERT_TRUE(peer->start(0, &error)) << error.toStdString();
            g_udpPort = peer->port();
        }
        g_instantWaits = true;
        ImageBuilder image;
        // 27 sectors do not divide 100 evenly, so a label that rounds differently from the bar
        // shows up.
        image.descriptor(7, 2).put(0x0000, pattern(27 * 128, 1));
        forms::ScopedMsgBoxAnswer answers;
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_UPDATE"), write(image));
        // The service exists once open has returned; without it there would be no signal to
        // connect to.
        ASSERT_TRUE(g_service);
        auto* bar = control<QProgressBar>(dialog, "pgBar1");
        auto* label = control<QLabel>(dialog, "lblDuration");
        // Connected after the dialog's own slot: it sees each state as the dialog shows it.
        std::vector<std::pair<QString, QString>> shown;   // (label, the bar's share)
        auto* service = static_cast<firmware::FirmwareService*>(g_service.data());
        // The queued delivery with the dialog as receiver puts the sample behind the dialog's own
        // handling of the same state. A direct call would read the label and the bar before they
        // were updated.
        auto sample = QObject::connect(service, &firmware::FirmwareService::OnDownloadState, dialog, [&](int, int) {
            // The share is measured from the bar's minimum, so it is right for any range; the
            // lower limit of 1 keeps an empty range from dividing by zero.
            const double share = 100.0 * (bar->value() - bar->minimum()) / std::max(1, bar->maximum() - bar->minimum());
            // Rounded and filled to two digits, as the label writes it: 3.7 gives "04 %", 100
            // gives "100 %".
            shown.emplace_back(label->text(), QStringLiteral("%1 %").arg(qRound(share), 2, 10, QLatin1Char('0')));
        }, Qt::QueuedConnection);
        runDownload(dialog);
        // The sampling ends before the list is checked, so nothing is added while it is counted
        // and compared.
        QObject::disconnect(sample);
        EXPECT_EQ(dialog->statusWord(), 0) << logText(dialog).toStdString();
        // One state for each of the 27 sectors, over UDP too. Asserted because the check of the
        // last entry needs a list that is not empty.
        ASSERT_EQ(shown.size(), 27u);
        for (const auto& [text, share] : shown)
            EXPECT_EQ(text.toStdString(), share.toStdString());
        EXPECT_EQ(shown.back().first, QStringLiteral("100 %"));
        delete dialog;
        // The peer ends with this round, so its port must not reach a later dialog.
        g_udpPort = 0;
    }
}

// A serial-number file that cannot be read: the load sends nothing, and the log's last line gives the
// reason the code stands for in the program's language.
TEST_F(FirmwareDialog, ALoadWithAnUnreadableSerialNumberFileTellsWhy)
{
    ImageBuilder image;
    // The third value, 0x1234, is the number in the file name VK1234.ini, so this image sends the
    // load to that serial-number file.
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    // The service looks for the file in its log folder, which the factory sets to g_logFolder.
    const QString vkPath = QDir(g_logFolder).filePath(QStringLiteral("VK1234.ini"));
    {
        QFile f(vkPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is a proper number, so the refusal can come only from the missing right to
        // read.
        f.write("SerialNumber=5\n");
    }
    // An empty set of permissions takes reading away from the owner as well.
    ASSERT_TRUE(QFile::setPermissions(vkPath, QFileDevice::Permissions()));
    const struct {
        int language;
        const char* told;
        const char* reason;
    } cases[] = {
        {7, "VK1234.ini kann nicht gelesen werden",
         "Grund: die Seriennummer-Datei enthält keine reine Zahl oder kann nicht gelesen werden (4879)."},
        {9, "VK1234.ini cannot be read",
         "Reason: the serial-number file holds no plain number or cannot be read (4879)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        makeStation(2);
        // With the coupler ready in boot-strap mode nothing else stands in the way of the load;
        // the serial-number file alone must stop it.
        ASSERT_TRUE(sim::enterBootStrap(*m_station));
        forms::ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        frmFirmwareUpdate* dialog = open(QStringLiteral("FIRMWARE_LOAD"), path);
        {
            // A process with root rights reads a file whatever its permissions say. This guard
            // makes them count during the download, and the assertion stops the test where that is
            // not possible.
            tvk::test::ScopedPermissionsHonoured honoured;
            ASSERT_TRUE(honoured.active());
            runDownload(dialog);
        }
        EXPECT_EQ(dialog->statusWord(), firmware::code::kSerialNumberFile);
        // The file is read before the first byte goes out, so a coupler is not left half loaded
        // over a number that cannot be had.
        EXPECT_EQ(bytesSent(), 0u);
        const QString log = logText(dialog);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.told))) << log.toStdString();
        // Trimmed because of a possible line break at the end; the reason has to be the last thing
        // the user reads.
        EXPECT_TRUE(log.trimmed().endsWith(QString::fromUtf8(c.reason))) << log.toStdString();
        delete dialog;
    }
}
