/*
 * Builds the DALI main view, reads the terminal once a device is handed over, and keeps the pages,
 * the device list and the stored settings in step with it. RefreshData binds the process image and
 * calls readTerminal, which enables the pages and starts the watchdog's lease when its reads
 * succeed. A click in the tree opens one sub-view at a time, and the commands of that sub-view
 * come back through HandleObjectEvents to the shared link. m_busy marks an exchange on that link,
 * so the timers of the addressing runs wait; m_listLoaded decides whether the destructor may
 * replace the stored device list.
 */
#include "views/dali/main/configMain.h"

#include <algorithm>
#include <array>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "views/dali/subviews/DaliWidgets.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/Wait.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/dali/main/DaliIcons.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/SubViews.h"

namespace tvk::dali {

using Icon = forms::MsgBox::Icon;

namespace {

// Single-shot, so each handler starts its timer again when its work is done, and ticks cannot pile
// up behind a slow exchange. The parent deletes the timer.
QTimer* timer(QObject* parent, const char* name)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(true);
    return t;
}

// The new-address column of the address-change list: the address, or "255 (MASK)".
QString newAddressText(int address)
{
    return address == 255 ? QStringLiteral("255 (") + daliText(5092) + QLatin1Char(')') : QString::number(address);
}

} // namespace

// The order matters: the link gets its sleeper and caller before any exchange, the controls exist
// before they are connected or filled, and the widths are noted after the captions have been
// fitted. No device is touched here; that waits for RefreshData.
configMain::configMain(const DaliVariant& variant, QWidget* parent) : ViewBase(parent), m_variant(variant)
{
    readLanguage();
    setObjectName(variant.firmwareAddressing ? QStringLiteral("configQT6481") : QStringLiteral("configQT6401"));
    // Waits inside an exchange keep the window painted but take no clicks.
    m_link.setSleeper([](int ms) { wait::pumpFor(ms, QEventLoop::ExcludeUserInputEvents); });
    // Every register call of the line's handshakes runs off the window's thread.
    m_link.setCaller([this](const std::function<void()>& call) { m_calls.run(call); });
    // The context only points at these members and holds callbacks into this view, so it must not
    // be used beyond the view's life. Its status and addRow callbacks are set later, by the start
    // of each addressing method.
    m_ctx.link = &m_link;
    m_ctx.devices = &m_devices;
    m_ctx.message = [this](const QString& text, const QString& title, Icon icon) { forms::MsgBox::show(this, text, title, icon); };

    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    buildHeader(c);
    auto* frame2 = make<CaptionFrame>(c, "Frame2", 120, 1440, 9135, 7335);
    // Other code addresses these tabs by number: 1 is the addressing page, and a scan greys 1 to
    // 3. Adding a page in between means changing those numbers.
    tabMain = make<QTabWidget>(frame2, "tabMain", 120, 240, 8880, 6975);
    tabMain->addTab(buildDevicePage(), daliText(5000));
    tabMain->addTab(buildAddressingPage(), daliText(5001));
    tabMain->addTab(buildOptionsPage(), daliText(5070));
    tabMain->addTab(buildArchivePage(), daliText(5125));
    // Shown over the greyed pages when the opening read stopped: why, and a way to read again.
    lblReadFailed = make<QLabel>(frame2, "lblReadFailed", 480, 2400, 8160, 1155);
    lblReadFailed->setWordWrap(true);
    lblReadFailed->setAlignment(Qt::AlignCenter);
    lblReadFailed->setFrameShape(QFrame::Box);
    lblReadFailed->setAutoFillBackground(true);
    lblReadFailed->hide();
    cmdReadAgain = make<QPushButton>(frame2, "cmdReadAgain", 3360, 3720, 2415, 375);
    cmdReadAgain->setText(daliText(5934));
    cmdReadAgain->hide();
    connect(cmdReadAgain, &QPushButton::clicked, this, [this] { readTerminal(); });

    // Only the watchdog has its interval set here; the others get theirs with each start.
    timerWatchdog = timer(this, "timerWatchdog");
    timerWatchdog->setInterval(500);
    timerScanDevices = timer(this, "timerScanDevices");
    timerPhySel = timer(this, "timerPhySel");
    timerRndAddr = timer(this, "timerRndAddr");
    timerRndAddrFirmware = timer(this, "timerRndAddrFirmware");
    timerChangeAddr = timer(this, "timerChangeAddr");
    connect(timerWatchdog, &QTimer::timeout, this, [this] { timerWatchdog_Timer(); });
    connect(timerScanDevices, &QTimer::timeout, this, [this] { timerScanDevices_Timer(); });
    connect(timerPhySel, &QTimer::timeout, this, [this] { timerPhySel_Timer(); });
    connect(timerRndAddr, &QTimer::timeout, this, [this] { timerRndAddr_Timer(); });
    connect(timerRndAddrFirmware, &QTimer::timeout, this, [this] { timerRndAddrFirmware_Timer(); });
    connect(timerChangeAddr, &QTimer::timeout, this, [this] { timerChangeAddr_Timer(); });

    // These let the addressing steps refresh the view without knowing it: deviceFound redraws the
    // tree alone, while rebuild also renews the lists and marks the device list as valid.
    m_ctx.rebuild = [this] { rebuildAll(); };
    m_ctx.changeFeedback = [this] { chkChangeAddrOpticalSelectionFeedback_Click(); };
    m_ctx.deviceFound = [this] { CreateTreeDevices(); };
    m_ctx.progress = [this](int value) { prgState->setValue(value); };
    CreateScenesView();
    CreateGroupsView();
    for (QTabWidget* tabs : {tabMain, tabAddressing, tabArchiv})
        placeOnTabPages(tabs);
    growInfoLabels();
    fitControlsToText();
    m_frame1 = c->findChild<QWidget*>(QStringLiteral("Frame1"));
    m_frame2 = frame2;
    // Noted after the captions were fitted and before the sub-view area is first widened, as the
    // sizes to start from. showSubView gives every new sub-view m_subViewSize before letting it
    // grow, so growth for one does not carry over to the next.
    m_tabMainWidth = tabMain->width();
    m_frame1Width = m_frame1->width();
    m_frame2Width = m_frame2->width();
    m_subViewSize = m_subViewArea->size();
    // Where German captions widened the tab control, the two frames follow it.
    fitSubViewArea();
    giveRoomWhenShort(sw, frame2);
    sw->ArrangeConstituentControls();
}

// The flag falls first so that a lease just answered does not start the timer again. Closing the
// calls then keeps queued answers from reaching a view that is going, and the list is saved last,
// while m_devices still exists.
configMain::~configMain()
{
    m_watchdogOn = false;
    timerWatchdog->stop();
    m_calls.close();
    SaveSettingsToRegistry();
}

// A closed view may live on until it is deleted, so its lease stops here already. The settings are
// saved in the destructor, not here.
void configMain::closeEvent(QCloseEvent* event)
{
    m_watchdogOn = false;
    timerWatchdog->stop();
    ViewBase::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Entry

bool configMain::feedback(int16_t commandId, int16_t addrType, int16_t addr)
{
    // The command takes its data byte by reference, so a variable is needed although its value is
    // not used afterwards.
    uint8_t data = 0;
    const int16_t result = m_link.SendDALICommand(commandId, data, addrType, addr, nullptr);
    if (result == kOk)
        return true;
    // kErrorShown says that the user has already seen a box for this failure; a second one is left
    // out.
    if (result != kErrorShown)
        forms::MsgBox::show(this, lampSendFailedText(daliText(5100), result, m_link.frameHandedOver()), daliText(5113),
                            Icon::Critical);
    return false;
}

void configMain::fail(const QString& text)
{
    forms::MsgBox::show(this, text, daliText(5113), Icon::Critical);
}

// The position in this list is also the index in m_link.image, so the order has to match constants
// such as kStatus. All four are tried even after a failure, each with its own box, and an entry
// that fails is left at its defaults and not half filled.
bool configMain::bindProcessImage(const xml::Node& node)
{
    const char* directions[4] = {"STATUS", "INPUT", "CONTROL", "OUTPUT"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        ProcessVariable& v = m_link.image[i];
        v = {};
        const xml::Node var = node.selectSingleNode(QStringLiteral("ProcessData/Channel/Variable[@Dir='%1']").arg(QLatin1String(directions[i])));
        bool good = !var.isNull();
        if (good) {
            // The offset is written as word and bit: "12.8" gives offset 12 and bit 8. A text
            // without exactly one point leaves both flags false and is refused.
            const QStringList offset = var.attribute(QStringLiteral("Offset")).split(QLatin1Char('.'));
            bool okOffset = false;
            bool okBit = false;
            bool okTable = false;
            if (offset.size() == 2) {
                v.offset = offset[0].toInt(&okOffset);
                v.bit = offset[1].toInt(&okBit);
            }
            v.table = var.attribute(QStringLiteral("Table")).toInt(&okTable);
            good = okOffset && okBit && okTable && v.offset >= 0 && v.bit >= 0 && v.table >= 0;
            if (!good)
                v = {};
        }
        if (!good) {
            fail(QStringLiteral("Error: RefreshData.GetChannelVariableInfo()!\nnRet: 1"));
            ok = false;
        }
    }
    return ok;
}

void configMain::writeLogFiles(const xml::Node& node, const QVariant& userData)
{
    // Each file is replaced whole or left as it was (UTF-16 with its byte order mark).
    auto write = [this](const QString& suffix, const QString& text) {
        QByteArray bytes;
        {
            // The inner block ends the stream's life, which flushes the last text into bytes
            // before they are written.
            QTextStream out(&bytes, QIODevice::WriteOnly);
            out.setEncoding(QStringConverter::Utf16);
            out.setGenerateByteOrderMark(true);
            out << text;
        }
        // A file that cannot be written (a full disk) keeps the last one, and that is told.
        const QString path = paths::userDataFile(m_variant.library + suffix);
        QString why;
        if (!files::writeWholeFile(path, bytes, &why, files::Durability::Cache))
            reportLine(QStringLiteral("%1: %2").arg(path, why));
    };
    if (m_logging.mappingData)
        write(QStringLiteral(".Logging.MappingData.xml"), node.xml());
    if (m_logging.userData)
        write(QStringLiteral(".Logging.UserData.xml"), userData.toString());
}

// Entry point for a device. It returns an empty value on every way out; failures are told in boxes
// and seen in the greyed pages. The problems of node and process image are collected first, so the
// user sees each of them before the read is given up.
QVariant configMain::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    // Both have to know the device before readTerminal: the link's register calls go through
    // m_calls.run.
    m_link.device = objDevCom;
    m_calls.attach(objDevCom);
    const Params::Reading params = Params::parse(UserData);
    // Without these parameters the channel is unknown, so the pages are greyed and nothing is
    // read.
    if (!params.ok || !params.hasUserData || !params.hasCompanyId) {
        tabMain->setEnabled(false);
        cmdScanDevices->setEnabled(false);
        chkOpticalSelectionFeedback->setEnabled(false);
        fail(errorBoxText(QStringLiteral("RefreshData"),
                          params.error.isEmpty() ? QStringLiteral("Params/UserData or Params/CompanyId missing") : params.error,
                          m_variant.library, 5));
        return {};
    }
    m_channel = params.params.UserData.toInt();

    RegAccess reg;
    DeviceStore store(reg, m_variant.library);
    // Reset first, so that no switch from an earlier call remains.
    m_logging = {};
    store.readLogging(m_logging);
    writeLogFiles(objDeviceNode, UserData);

    bool failed = false;
    // The byte order stands beside the device node, under the same parent. Only MOTOROLA, in any
    // letter case, selects that order; a missing node or another text counts as Intel.
    const xml::Node global = objDeviceNode.parentNode().selectSingleNode(QStringLiteral("ProcessDataGlobal"));
    m_link.motorola = !global.isNull() && global.attribute(QStringLiteral("EndianFormat")).toUpper() == QLatin1String("MOTOROLA");
    lblValueFormat->setText(m_link.motorola ? QStringLiteral("Motorola") : QStringLiteral("Intel"));

    bool posOk = false;
    // A missing or negative position becomes -1, which also keeps SaveSettingsToRegistry from
    // storing anything. The number in the box tells the cases apart: 1 for no node, 0 for a bad
    // attribute.
    m_terminalPos = objDeviceNode.isNull() ? -1 : objDeviceNode.attribute(QStringLiteral("Pos")).toInt(&posOk);
    if (!posOk || m_terminalPos < 0) {
        m_terminalPos = -1;
        failed = true;
        fail(QStringLiteral("Error: RefreshData.GetDevicePos()!\nnRet: %1").arg(objDeviceNode.isNull() ? 1 : 0));
    }
    if (objDeviceNode.isNull() || objDeviceNode.selectSingleNode(QStringLiteral("ProcessData")).isNull()) {
        failed = true;
        forms::MsgBox::show(this, daliText(5135) + QLatin1Char('\n') + daliText(5136), daliText(5112), Icon::Exclamation);
    } else {
        // The call stands to the left of || so that it runs, and reports its own problems, even
        // when failed is already true.
        failed = !bindProcessImage(objDeviceNode) || failed;
        lblValuePos->setText(QString::number(m_terminalPos));
        // The channel counts from 0 inside and from 1 on the page.
        lblValueChannel->setText(QString::number(m_channel + 1));
        lblValueType->setText(objDeviceNode.attribute(QStringLiteral("Name")));
        const ProcessVariable& st = m_link.image[kStatus];
        // The offset counts words and the label shows bytes: offset 3 with bit 8 gives 3 * 2 + 1 =
        // 7.
        lblValueOffset->setText(QString::number(st.offset * 2 + st.bit / 8) + QStringLiteral(" [Byte]"));
    }
    if (!m_link.device || failed) {
        fail(QStringLiteral("Error: RefreshData!"));
        return {};
    }

    readTerminal();
    return {};
}

// The opening read of the terminal: its options, its firmware and, where the firmware runs the random
// addressing, whether a run is under way. It stops at the first register that does not come, says
// which in the interface's language, and leaves the pages grey with the reason beside them and
// "Read again", which reads once more.
bool configMain::readTerminal()
{
    // "Read again" comes here too, so the last failure is taken off the page before the new
    // attempt.
    lblReadFailed->hide();
    cmdReadAgain->hide();
    // While this is set writeFeature returns at once, so putting the options read into the
    // controls cannot write them back to the terminal.
    m_refreshing = true;
    // Every failing way out goes through here, which clears m_refreshing again and leaves the
    // pages grey. It returns false so that the caller can return its result directly.
    auto failed = [this](int textId, const QString& why) {
        m_refreshing = false;
        tabMain->setEnabled(false);
        cmdScanDevices->setEnabled(false);
        chkOpticalSelectionFeedback->setEnabled(false);
        const QString text = daliText(textId).arg(why) + QStringLiteral("; ") + daliText(5933);
        lblReadFailed->setText(text);
        lblReadFailed->show();
        lblReadFailed->raise();
        cmdReadAgain->show();
        cmdReadAgain->raise();
        fail(text);
        return false;
    };
    int32_t r32 = 0;
    int32_t r9 = 0;
    uint8_t status = 0;
    int step = 5930;   // the text of the register under way
    try {
        if (const int32_t err = m_link.deviceRead(m_terminalPos, 0, 32, 1, &r32))
            return failed(step, comErrText(err));
        step = 5931;
        if (const int32_t err = m_link.deviceRead(m_terminalPos, 0, 9, 1, &r9))
            return failed(step, comErrText(err));
        if (m_variant.firmwareAddressing) {
            step = 5932;
            const ProcessVariable& st = m_link.image[kStatus];
            int32_t cell = 0;
            if (const int32_t err = m_link.deviceRead(0, st.table, st.offset, 1, &cell))
                return failed(step, comErrText(err));
            // The register cell holds two bytes; bit 0 means that the status is the low one,
            // otherwise it is the high one. A cell of 0x8001 gives 0x01 for bit 0 and 0x80 for bit
            // 8.
            status = static_cast<uint8_t>(st.bit == 0 ? (cell & 0xFF) : ((cell >> 8) & 0xFF));
        }
    } catch (const std::exception& e) {
        // m_calls.run raises again here what was raised on the station's thread; step still names
        // the register that was under way.
        return failed(step, QString::fromStdString(e.what()));
    }
    // Reached only with all registers read, so no page shows half of a new terminal and half of an
    // old one.
    tabMain->setEnabled(true);
    cmdScanDevices->setEnabled(true);
    chkOpticalSelectionFeedback->setEnabled(true);
    showFeature(r32);
    // Only the low 16 bits count. Their two bytes are also shown as characters: 0x314D appears as
    // "0x314D  (1M)".
    m_link.firmwareVersion = r9 & 0xFFFF;
    lblFirmwareVersion->setText(QStringLiteral("0x") + QString::number(m_link.firmwareVersion, 16).toUpper()
                                + QStringLiteral("  (") + QChar((m_link.firmwareVersion >> 8) & 0xFF)
                                + QChar(m_link.firmwareVersion & 0xFF) + QLatin1Char(')'));
    // From this version on the terminal does the random addressing itself, so the list of found
    // devices gives way to the feedback box. The box may be null.
    if (chkRndAddrOpticalFeedback) {
        const bool firmwareRun = m_link.firmwareVersion >= 0x314D;
        chkRndAddrOpticalFeedback->setVisible(firmwareRun);
        lstRndAddrView->setVisible(!firmwareRun);
    }
    RegAccess reg;
    DeviceStore store(reg, m_variant.library);
    QString error;
    // A failed read leaves m_listLoaded false, so closing the view does not overwrite the stored
    // list with one that was not read.
    m_listLoaded = store.read(m_terminalPos, m_devices, &error);
    if (!m_listLoaded)
        fail(errorBoxText(QStringLiteral("ReadSettingsFromRegistry"), error, m_variant.library, 13));
    // The displays are built from m_devices and so come after the store has been read. The two
    // grids are only emptied.
    CreateTreeDevices();
    CreateChangeAddrListView();
    CreateScenesView();
    CreateGroupsView();
    m_online = true;

    // The terminal was already addressing when the view opened, for instance started by an earlier
    // view. The view goes to that page and locks itself as cmdRndAddrStart_Click would, and the
    // tick unlocks it at the end.
    if (m_variant.firmwareAddressing && (status & kStatusFirmwareAddressing)) {
        chkRndAddrOpticalFeedback->show();
        lstRndAddrView->hide();
        tabMain->setCurrentIndex(1);
        tabAddressing->setCurrentIndex(1);
        closeLog({});
        EnableRndAddrOptions(false);
        tabMain->setEnabled(false);
        tabAddressing->setEnabled(false);
        cmdRndAddrStart->setEnabled(false);
        lblRndAddrStatus->setText(daliText(5141));
        ClearAddressingLists();
        // Joins the run without starting a new one. It has to come before the timer, since the
        // tick takes state 0 as the end of the run.
        m_fw.step(false, false, true);
        m_bRndAddrActive = true;
        timerRndAddrFirmware->start(1000);
    }
    // Set before the timer starts, because the tick sends nothing while it is false. The two
    // statements here also restart the lease after "Read again".
    m_watchdogOn = true;
    timerWatchdog->start(500);
    m_refreshing = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Options and watchdog

void configMain::writeFeature(uint16_t clearMask, uint16_t setBits)
{
    // Changes some bits of R32 and leaves the rest as the terminal has them: read, change, unlock
    // through R31, write, lock again. On any failure the controls are set to what the terminal
    // most likely holds.
    if (!m_link.device || m_refreshing)
        return;
    int32_t cell = 0;
    if (const int32_t err = m_link.deviceRead(m_terminalPos, 0, 32, 1, &cell)) {
        // Nothing was written: the controls show again the options last known of the terminal.
        fail((english() ? QStringLiteral("Error: R32 of the terminal could not be read (%1); nothing was written.")
                        : QStringLiteral("Fehler: R32 der Busklemme konnte nicht gelesen werden (%1); nichts wurde "
                                         "geschrieben."))
                 .arg(comErrText(err)));
        showFeature(m_feature);
        return;
    }
    // Bits outside clearMask survive: with 0x0018 read, clearMask 0xF000 and setBits 0x1000, the
    // value is 0x1018.
    const int32_t value = (cell & ~clearMask) | setBits;
    const int32_t codeWord = static_cast<int32_t>(devcom::terminalCodeWord());
    const int32_t closed = 0;
    const int languageId = english() ? 9 : 7;
    auto problem = [languageId](int reg, int32_t err) {
        const QString what = english() ? QStringLiteral("R%1 of the terminal").arg(reg)
                                       : QStringLiteral("R%1 der Busklemme").arg(reg);
        return writeProblem(languageId, what, err, comErrText(err)) + QLatin1Char('.');
    };
    // The code word opens R32 for the write: one the terminal did not take ends it there (one
    // whose answer was lost may have opened it).
    QStringList problems;
    if (const int32_t err = m_link.deviceWrite(m_terminalPos, 0, 31, 1, &codeWord)) {
        problems << problem(31, err);
        // With the answer lost the register may be open, so the write is tried and the closing
        // write below is still made.
        if (requestFate(err) != RequestFate::AnswerLost) {
            fail(problems.join(QLatin1Char('\n')));
            showFeature(cell);
            return;
        }
    }
    const int32_t written = m_link.deviceWrite(m_terminalPos, 0, 32, 1, &value);
    if (written != 0)
        problems << problem(32, written);
    // The bracket is closed whatever became of the value.
    if (const int32_t err = m_link.deviceWrite(m_terminalPos, 0, 31, 1, &closed))
        problems << problem(31, err);
    // Problems of all three writes are gathered and shown in one box, after the bracket has been
    // closed.
    if (!problems.isEmpty())
        fail(problems.join(QLatin1Char('\n')));
    // Judged by the write of R32 alone; a problem with the code word does not by itself set the
    // controls back.
    const RequestFate fate = requestFate(written);
    if (fate == RequestFate::Failed || fate == RequestFate::NotSent) {
        // The terminal keeps its option: the controls show it again.
        showFeature(cell);
        return;
    }
    // Written, or perhaps taken (its answer was lost): the controls show what was chosen.
    m_feature = value;
    // Only a change of the mode bits touches operationMode, which decides whether DALI commands
    // are allowed in this view: 0x1000 gives 1, any other value gives 0.
    if (clearMask == 0xF000)
        m_link.operationMode = setBits == 0x1000 ? 1 : 0;
}

// Also notes the value as the options last known, which writeFeature falls back on when it cannot
// read. The two check boxes are inverted, a set bit meaning not ticked: 0x1008 leaves the power
// supply box empty, ticks the counting box and selects mode 1.
void configMain::showFeature(int32_t r32)
{
    m_feature = r32;
    chkPowerSupplyUnit->setChecked((r32 & 0x08) == 0);
    chkCountDALIDevices->setChecked((r32 & 0x10) == 0);
    // Modes other than 0 and 1 have no button, so both the selection and operationMode stay as
    // they were.
    const int mode = (r32 >> 12) & 0x0F;
    if (mode == 0) {
        Option4->setChecked(true);
        m_link.operationMode = 0;
    } else if (mode == 1) {
        Option5->setChecked(true);
        m_link.operationMode = 1;
    }
}

// The lease goes out in the station's queue, off the window's thread; the next tick is due once it
// has gone (one lease under way at a time, however long the station takes).
void configMain::timerWatchdog_Timer()
{
    // A tick that was already due when the view closed ends here and is not started again.
    if (!m_link.device || !m_watchdogOn)
        return;
    // Copied into the queued call, which runs after this method has returned.
    const std::array<int32_t, 3> cells{static_cast<int32_t>(devcom::watchdogCommandWord()), 1, family::kWatchdogLeaseMs};
    m_calls.post(
        [cells](const DevComPtr& device) {
            try {
                ignoreResult(device->VbRegSyncWriteReq(0, 99, 0, 3, cells.data()),
                             "a watchdog write not taken is tried again at the next tick; the lease lapses only after 15 s");
            } catch (const std::exception&) {
                // The next tick tries again; the lease lapses only after 15 s.
            }
        },
        [this] {
            // Asked again because the view may have been closed while the lease was on its way.
            if (m_watchdogOn)
                timerWatchdog->start(500);
        });
}

// ---------------------------------------------------------------------------------------------
// Known devices and displays

void configMain::CreateTreeDevices()
{
    // Builds the whole tree anew, so items kept from before are invalid afterwards. Each item
    // carries a key that treeDevices_NodeClick takes apart: "Root", or two digits of address
    // followed by the kind.
    treeDevices->clear();
    auto* root = new QTreeWidgetItem(treeDevices, {daliText(5014)});
    root->setData(0, Qt::UserRole, QStringLiteral("Root"));
    root->setIcon(0, daliIcon(QStringLiteral("DALI")));
    for (const clsDevice& d : m_devices.list()) {
        // The leading zero is part of the key: address 7 gives "07Device", whose first two
        // characters are the address. Without it they would be "7D", which is no number.
        const QString nn = QStringLiteral("%1").arg(d.m_nShortAddress, 2, 10, QLatin1Char('0'));
        auto* node = new QTreeWidgetItem(root, {daliText(5015) + QStringLiteral(" #") + nn});
        node->setData(0, Qt::UserRole, nn + QStringLiteral("Device"));
        node->setIcon(0, daliIcon(d.m_bDALIConflict ? QStringLiteral("LampDALIError") : QStringLiteral("LampDALI")));
        // The two arrays go together by index; the first word of each pair ends the key and must
        // be one that the click handler knows.
        const std::pair<const char*, int> children[] = {{"Variables", 5016}, {"Groups", 5017}, {"Scenes", 5018}};
        const char* icons[] = {"LampFade", "Groups", "Scenes"};
        for (int i = 0; i < 3; ++i) {
            auto* child = new QTreeWidgetItem(node, {daliText(children[i].second)});
            child->setData(0, Qt::UserRole, nn + QString::fromLatin1(children[i].first));
            child->setIcon(0, daliIcon(QString::fromLatin1(icons[i])));
        }
    }
    root->setExpanded(true);
}

void configMain::CreateChangeAddrListView()
{
    // Also takes over the addresses planned so far, which live in the devices and not in the list.
    lstChangeAddrView->clear();
    for (const clsDevice& d : m_devices.list()) {
        // A device an address change left at one of two addresses shows both.
        const QString where = !d.uncertain() ? QString::number(d.m_nShortAddress)
            : daliText(5911).arg(d.m_nShortAddress)
                  .arg(d.m_nMaybeShortAddress == 255 ? daliText(5912) : QString::number(d.m_nMaybeShortAddress));
        auto* item = new QTreeWidgetItem(lstChangeAddrView, {where, newAddressText(d.m_nNewShortAddress)});
        item->setIcon(0, daliIcon(QStringLiteral("Lamp")));
        // The click handlers find the device by this value, as the text of the column may name two
        // addresses.
        item->setData(0, Qt::UserRole, d.m_nShortAddress);
        item->setToolTip(0, where);
    }
    // Two addresses need more room than the design's column gives one: the column grows to show
    // them whole, never narrower than designed.
    lstChangeAddrView->resizeColumnToContents(0);
    lstChangeAddrView->setColumnWidth(0, std::max(forms::twipsToPixels(kChangeAddrColumnWidth),
                                                  lstChangeAddrView->columnWidth(0)));
    // The first row is selected so that the combo box for the new address has a device to act on.
    if (lstChangeAddrView->topLevelItemCount() > 0)
        lstChangeAddrView->setCurrentItem(lstChangeAddrView->topLevelItem(0));
}

void configMain::CreateScenesView()
{
    // Empties the cells and keeps the headers and the size of the grid.
    gridScenes->clearContents();
}

void configMain::CreateGroupsView()
{
    gridGroups->clearContents();
}

void configMain::ClearAddressingLists()
{
    lstPhySelView->clear();
    lstRndAddrView->clear();
    lstChangeAddrView->clear();
}

// Called after the line has been read or changed. It also empties the scene and group grids of the
// archive page, so values typed there and not saved are gone.
void configMain::rebuildAll()
{
    m_listLoaded = true;   // the list now is what the line answered
    CreateChangeAddrListView();
    CreateScenesView();
    CreateGroupsView();
    CreateTreeDevices();
}

void configMain::SaveSettingsToRegistry()
{
    // Only a list that was loaded from the store or found on the line replaces the stored one.
    if (!m_listLoaded || m_terminalPos < 0)
        return;
    // A position below 0 was turned away above, since the store files each list under its
    // terminal's position.
    RegAccess reg;
    DeviceStore(reg, m_variant.library).save(m_terminalPos, m_devices);
}

// ---------------------------------------------------------------------------------------------
// Sub-views

QString configMain::subViewName() const
{
    return m_subView ? m_subView->objectName() : QString();
}

// Does nothing without a sub-view. Deletion is left to the event loop, so a call of the sub-view
// still on the stack can return first; it is taken out of its parent at once so that the area can
// be fitted without it.
void configMain::RemoveSubViews()
{
    if (m_subView) {
        m_subView->hide();
        m_subView->deleteLater();
        m_subView->setParent(nullptr);
        m_subView = nullptr;
        m_subViewKind.clear();
        fitSubViewArea();
        scrolledWindow()->ArrangeConstituentControls();
    }
}

// Shows the page for a kind, keeping the open one where it still fits. A page of another kind
// goes, as does a device page for another address. Outside DALI mode a device page is removed and
// none is made, so only the root page can be seen there.
void configMain::showSubView(const QString& kind, int address)
{
    static const std::map<QString, QString> classes{{QStringLiteral("Root"), QStringLiteral("Commands")},
                                                    {QStringLiteral("Device"), QStringLiteral("LightControl")},
                                                    {QStringLiteral("Variables"), QStringLiteral("Variables")},
                                                    {QStringLiteral("Groups"), QStringLiteral("Groups")},
                                                    {QStringLiteral("Scenes"), QStringLiteral("Scenes")}};
    const QString model = m_variant.firmwareAddressing ? QStringLiteral("QT6481") : QStringLiteral("QT6401");
    // For a kind not in the map at() throws, so callers check the kind first, as
    // treeDevices_NodeClick does.
    const QString name = QStringLiteral("config") + model + classes.at(kind);
    if (m_subView && m_subViewKind != kind)
        RemoveSubViews();
    if (m_subView && kind != QLatin1String("Root") && (m_subView->DALIAddr() != address || m_link.operationMode != 0))
        RemoveSubViews();
    if (!m_subView && (kind == QLatin1String("Root") || m_link.operationMode == 0)) {
        QString error;
        // A component registered under this name takes precedence; without one, or with one that
        // is no DaliSubView, the built-in page is made. An object of the wrong type is deleted
        // here, since nobody else owns it.
        QObject* o = com::ComponentRegistry::instance().create(m_variant.library + QLatin1Char('.') + name, &error);
        m_subView = qobject_cast<DaliSubView*>(o);
        if (!m_subView) {
            delete o;
            m_subView = createSubView(classes.at(kind));
        }
        if (m_subView) {
            m_subView->setObjectName(name);
            m_subView->setParent(m_subViewArea->contents());
            // Starts from the size noted in the constructor and then grows, before the area around
            // it is fitted to the result.
            m_subView->setGeometry(QRect(QPoint(0, 0), m_subViewSize));
            forms::growToText(m_subView);
            // A sub-view that grew for its texts (the German captions are longer) is shown whole:
            // its area takes the room it needs to its right, the tab control widening where the
            // page lacks it.
            fitSubViewArea();
            m_subViewArea->ArrangeConstituentControls();
            scrolledWindow()->ArrangeConstituentControls();
            // Both are set before the page is shown, so it can send commands and ask for the mode
            // from the start.
            m_subView->setEventSink([this](const QString& event, QVariantMap& args) { HandleObjectEvents(event, args); });
            m_subView->setModeSource([this] { return static_cast<int>(m_link.operationMode); });
            m_subView->show();
            m_subViewKind = kind;
        }
    }
    if (m_subView && kind != QLatin1String("Root")) {
        // The root page gets no address; its callers pass -1.
        m_subView->setDALIAddrType(0);
        m_subView->setDALIAddr(address);
    }
    chkOpticalSelectionFeedback->setVisible(kind == QLatin1String("Root"));
}

// Lights the device first, where that is wanted, and then opens its page. The page opens even when
// the lighting failed.
void configMain::treeDevices_NodeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = item->data(0, Qt::UserRole).toString();
    if (chkOpticalSelectionFeedback->isChecked() && m_link.operationMode == 0) {
        // The device lit is noted only once its RECALL MAX went through: a click on it again retries.
        if (key == QLatin1String("Root")) {
            // Forgotten before the command goes out: after it no device is lit, so a later click
            // on any of them sends again.
            m_highlighted = -1;
            feedback(cmd::RecallMin, kBroadcast, 0);
        } else {
            bool ok = false;
            const int a = key.left(2).toInt(&ok);
            if (ok && a != m_highlighted) {
                m_highlighted = -1;
                // The second command goes out only if the first went through, so a silent line
                // gives one box and not two. A click on another node of the same device, say
                // "07Groups" after "07Device", sends nothing.
                if (feedback(cmd::RecallMin, kBroadcast, 0) && feedback(cmd::RecallMax, kShort, static_cast<int16_t>(a)))
                    m_highlighted = a;
            }
        }
    }
    if (key == QLatin1String("Root")) {
        showSubView(key, -1);
        return;
    }
    // "07Scenes" gives address 7 and kind "Scenes".
    bool ok = false;
    const int address = key.left(2).toInt(&ok);
    const QString kind = key.mid(2);
    static const QStringList kinds{QStringLiteral("Device"), QStringLiteral("Variables"), QStringLiteral("Groups"),
                                   QStringLiteral("Scenes")};
    // Rejects a key that showSubView could not look up.
    if (!ok || !kinds.contains(kind)) {
        fail(QStringLiteral("Error: treeDevices_NodeClick:") + key);
        RemoveSubViews();
        return;
    }
    showSubView(kind, address);
}

// Carries out a sub-view's command on the shared link. args works both ways: the values come in by
// name, a missing one reading as 0, and the results are put into the same map for the sub-view to
// read. A name not listed here changes nothing in it.
void configMain::HandleObjectEvents(const QString& name, QVariantMap& args)
{
    if (name == QLatin1String("SendDALICommand")) {
        uint8_t data = static_cast<uint8_t>(args.value(QStringLiteral("nData")).toInt());
        const auto id = static_cast<int16_t>(args.value(QStringLiteral("nCommandId")).toInt());
        const auto type = static_cast<int16_t>(args.value(QStringLiteral("nAddrType")).toInt());
        const auto addr = static_cast<int16_t>(args.value(QStringLiteral("nAddr")).toInt());
        // Set around each exchange, since its waits let timers fire; scan and addressing ticks
        // then put themselves off.
        m_busy = true;
        args[QStringLiteral("nRet")] = m_link.SendDALICommand(id, data, type, addr, nullptr);
        // Asked directly after the command, before another one can go out on the same link.
        args[QStringLiteral("bHandedOver")] = m_link.frameHandedOver();
        m_busy = false;
    } else if (name == QLatin1String("ReceiveDALIData")) {
        uint8_t data = 0;
        m_busy = true;
        const int16_t r = m_link.ReceiveDALIData(data, nullptr);
        m_busy = false;
        args[QStringLiteral("nRet")] = r;
        // Filled in whatever the result was, so nRet has to be looked at first: after a failed
        // receive the data may be just the 0 it began with.
        args[QStringLiteral("nData")] = data;
    } else if (name == QLatin1String("SendDSICommand")) {
        m_busy = true;
        args[QStringLiteral("nRet")] = m_link.SendDSICommand(static_cast<uint8_t>(args.value(QStringLiteral("nData")).toInt()));
        args[QStringLiteral("bHandedOver")] = m_link.frameHandedOver();
        m_busy = false;
    }
}

} // namespace tvk::dali
