// The scan and the four addressing methods of the DALI main view: their buttons, timers and logs.
#include <QCoreApplication>
#include <QDateTime>

#include "platform/files/WholeFile.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "views/dali/main/DaliIcons.h"
#include "views/dali/main/configMain.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

using Icon = forms::MsgBox::Icon;

namespace {

// Giving the list as parent appends the row at the end and hands it over, so the list's clear()
// deletes it. Nothing here needs to keep the pointer.
void addRow(QTreeWidget* list, int count, int address)
{
    auto* item = new QTreeWidgetItem(list, {QString::number(count), QString::number(address)});
    item->setIcon(0, daliIcon(QStringLiteral("Lamp")));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

// Lets the captions and greyed controls set just before it be painted ahead of a step that may
// take long. Clicks and keys stay queued, but timers do fire in here; handlers that call it
// therefore stop their own timer first, or run from a single-shot tick that has already fired.
void pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Keeps a timer's step from starting inside another exchange: a step's waits run the event loop,
// so timers can fire in the middle of it. The timers are single-shot, so a tick that merely
// returned would end its run for good. start() without an argument repeats the interval last
// given, for example 50 ms for the scan and 200 ms for the random addressing.
bool configMain::busyGuard(QTimer* timer)
{
    if (!m_busy)
        return false;
    timer->start();   // another step waits for the terminal: try again after the interval
    return true;
}

// True means refused, with the box already shown: the caller has to return at once. An
// operationMode other than 0 refuses.
bool configMain::refuseInDsiMode()
{
    if (m_link.operationMode != 0) {
        forms::MsgBox::show(this, daliText(5122) + QLatin1Char('!'), daliText(5098), Icon::Information);
        return true;
    }
    return false;
}

// A log still open is written out first, even when logging has been switched off since. With
// logging off, m_log and m_ctx.log stay null and the closeLog of that run writes no file.
void configMain::openLog(const QString& startText)
{
    closeLog({});
    if (!m_logging.addressing)
        return;
    // The log is kept in memory and replaces the last one whole when the run ends (a full disk keeps
    // the last one, and says so).
    m_logPath = paths::userDataFile(m_variant.library + QStringLiteral(".Logging.Addressing.txt"));
    // The stream writes into m_logBytes through a pointer, so the buffer is emptied before the
    // stream exists and is left alone until closeLog has destroyed it.
    m_logBytes.clear();
    m_log = std::make_unique<QTextStream>(&m_logBytes, QIODevice::WriteOnly);
    // Encoding and byte order mark have to be set before the first output, because the mark goes
    // out together with it.
    m_log->setEncoding(QStringConverter::Utf16);
    m_log->setGenerateByteOrderMark(true);
    *m_log << logTime() << startText << QStringLiteral("\r\n");
    // The context only borrows the stream; m_log owns it.
    m_ctx.log = m_log.get();
}

// May be called with no log open, and then writes nothing. An empty endText closes the log without
// a last line, which openLog and the firmware run use to put away a log left over.
void configMain::closeLog(const QString& endText)
{
    if (m_log && !endText.isEmpty())
        *m_log << logTime() << endText << QStringLiteral("\r\n");
    // Taken back before the stream is destroyed, so that no step can write through a dangling
    // pointer.
    m_ctx.log = nullptr;
    if (m_log) {
        // The stream holds text back in its own buffer; m_logBytes is complete only after the
        // flush and has to be so before the file is written.
        m_log->flush();
        m_log.reset();
        QString why;
        if (!files::writeWholeFile(m_logPath, m_logBytes, &why, files::Durability::Cache))
            forms::MsgBox::show(this, QStringLiteral("%1: %2").arg(m_logPath, why), QString(), Icon::Exclamation);
    }
    m_logBytes.clear();
}

// Reads the controls once, at the start of a run; ticking a box later does not change the run. The
// optical feedback box is not passed in, since it belongs to the random addressing page and may be
// null, which counts as not ticked.
AddressingOptions configMain::optionsOf(QCheckBox* newInstallation, QCheckBox* groups, QCheckBox* scenes, QComboBox* start) const
{
    AddressingOptions o;
    o.newInstallation = newInstallation->isChecked();
    o.deleteGroups = groups->isChecked();
    o.deleteScenes = scenes->isChecked();
    // A combo box without a selection answers -1, which becomes start address 0.
    o.startAddress = std::max(0, start->currentIndex());
    o.opticalFeedback = chkRndAddrOpticalFeedback && chkRndAddrOpticalFeedback->isChecked();
    return o;
}

// ---------------------------------------------------------------------------------------------
// Scan

void configMain::EnableScanControls(bool enable)
{
    treeDevices->setEnabled(enable);
    if (m_variant.firmwareAddressing) {
        // The button stays usable: it cancels the scan.
        for (int t = 1; t <= 3; ++t)
            tabMain->setTabEnabled(t, enable);
    } else {
        // A scan here cannot be cancelled: the button and the whole tab control wait for its end.
        cmdScanDevices->setEnabled(enable);
        tabMain->setEnabled(enable);
    }
    // The progress bar and the feedback box swap places: while one is shown the other is hidden.
    chkOpticalSelectionFeedback->setVisible(enable);
    prgState->setVisible(!enable);
}

// One button starts the scan and, where it stays enabled, cancels it. The flags of m_scan.step are
// start and end: (true, false) begins, (false, false) goes on and (false, true) closes.
void configMain::cmdScanDevices_Click()
{
    if (m_link.operationMode != 0) {
        forms::MsgBox::show(this, daliText(5122) + QLatin1Char('!'), daliText(5098), Icon::Information);
        return;
    }
    if (m_bScanDevices) {
        EnableScanControls(true);
        timerScanDevices->stop();
        m_bScanDevices = false;
        cmdScanDevices->setText(daliText(5071));
        // The closing step comes before scanEnded, which asks the scan whether it was completed.
        m_scan.step(false, true);
        scanEnded();
        return;
    }
    EnableScanControls(false);
    // The open sub-view belongs to a node of the tree that is cleared next, so it goes first.
    RemoveSubViews();
    ClearAddressingLists();
    treeDevices->clear();
    // The scan starts the list anew (and brings back what it does not read, should it stop).
    m_listLoadedBeforeScan = m_listLoaded;
    m_bScanDevices = true;
    if (m_variant.firmwareAddressing)
        cmdScanDevices->setText(daliText(5076));
    m_scan.step(true, false);
    timerScanDevices->start(50);
}

// Call it after the scan's last step. m_listLoaded is what SaveSettingsToRegistry goes by: if it
// was false before the scan and rebuildAll set it during the scan, a scan that stopped early puts
// it back to false and the stored list stays untouched.
void configMain::scanEnded()
{
    // Only a scan that read every address replaces what the store holds; one that stopped keeps
    // the list's standing from before it (its records of the addresses not read came back).
    if (!m_scan.completed())
        m_listLoaded = m_listLoadedBeforeScan;
}

// Does one step per tick and starts the timer again while the result is 0. Any other result ends
// the scan, and a negative one also needs the closing step that a cancel sends.
void configMain::timerScanDevices_Timer()
{
    if (busyGuard(timerScanDevices))
        return;
    m_busy = true;
    const int result = m_scan.step(false, false);
    m_busy = false;
    if (result == 0) {
        timerScanDevices->start(50);
        return;
    }
    // The controls come back and m_bScanDevices falls before the root page is opened below, so
    // that page opens in a view that is ready for clicks.
    EnableScanControls(true);
    m_bScanDevices = false;
    cmdScanDevices->setText(daliText(5071));
    if (result < 0)
        m_scan.step(false, true);
    scanEnded();
    // The scan ends on the root node: the commands page.
    if (QTreeWidgetItem* root = treeDevices->topLevelItem(0)) {
        // Selecting the item is not relied on to open the page, so the click handler is called as
        // well. With the feedback box ticked in DALI mode it also sends RECALL MIN to all devices.
        treeDevices->setCurrentItem(root);
        treeDevices_NodeClick(root);
    }
}

// ---------------------------------------------------------------------------------------------
// Random addressing

void configMain::EnableRndAddrOptions(bool enable)
{
    m_rndOptions->setEnabled(enable);
}

// Takes one of two ways by variant and firmware. The version is a pair of characters, as
// readTerminal shows it: below 0x3148 ("1H") it is refused; from 0x314D ("1M") on, a variant with
// firmware addressing lets the terminal do the run; in the other cases m_rnd does it step by step
// from here. 0x314A therefore takes the stepwise way even in that variant.
void configMain::cmdRndAddrStart_Click()
{
    if (m_link.firmwareVersion < 0x3148) {
        forms::MsgBox::show(this, daliText(5124), daliText(5098), Icon::Information);
        return;
    }
    if (refuseInDsiMode())
        return;
    if (!m_link.online()) {
        forms::MsgBox::show(this, daliText(5904) + QLatin1Char('.'), daliText(5112), Icon::Exclamation);
        return;
    }
    if (m_variant.firmwareAddressing && m_link.firmwareVersion >= 0x314D) {
        // A firmware run has no cancel: its button is greyed and a further call is ignored until
        // the tick has ended the run.
        if (m_bRndAddrActive)
            return;
        // The firmware run opens no log of its own; one left from another run is closed so that
        // nothing is added to it.
        closeLog({});
        EnableRndAddrOptions(false);
        tabMain->setEnabled(false);
        tabAddressing->setEnabled(false);
        cmdRndAddrStart->setEnabled(false);
        lblRndAddrStatus->setText(daliText(5139) + QStringLiteral("..."));
        ClearAddressingLists();
        // The greyed pages and the status text have to be painted now, before the first step
        // occupies the view.
        pump();
        m_bRndAddrActive = true;
        m_fw.options = optionsOf(chkRndAddrCompleteNewInstallation, chkRndAddrDeleteAllGroupAssignments,
                                 chkRndAddrDeleteAllScenes, cboRndAddrStartAddress);
        // The status callback is shared by the addressing methods, so each start points it at its
        // own label.
        m_ctx.status = [this](const QString& s) { lblRndAddrStatus->setText(s); };
        m_busy = true;
        // The three flags are start, end and join a run already under way; readTerminal uses the
        // third.
        const bool finished = m_fw.step(true, false, false);
        m_busy = false;
        // Even a run finished at once goes through the timer, so the unlocking of the pages stands
        // in one place, the tick.
        if (finished)
            timerRndAddrFirmware->start(0);   // the tick ends the run
        else
            timerRndAddrFirmware->start(1000);
        return;
    }
    if (m_bRndAddrActive) {
        EnableRndAddrOptions(true);
        // Stopped before pump() below, which delivers timer events: a tick due by then would run
        // one more step of the run being cancelled.
        timerRndAddr->stop();
        cmdRndAddrStart->setText(daliText(5075));
        lblRndAddrStatus->clear();
        pump();
        m_bRndAddrActive = false;
        // The closing step runs while the log is still open, so what it writes there is kept.
        m_rnd.step(false, true);
        closeLog(QStringLiteral(" end random addressing by user"));
        return;
    }
    openLog(QStringLiteral(" start random addressing"));
    EnableRndAddrOptions(false);
    cmdRndAddrStart->setText(daliText(5076));
    lblRndAddrStatus->setText(daliText(5080) + QStringLiteral("..."));
    ClearAddressingLists();
    pump();
    m_bRndAddrActive = true;
    // The options have to be in place before the starting step. The same goes for the callbacks
    // below, which that step may already use.
    m_rnd.options = optionsOf(chkRndAddrCompleteNewInstallation, chkRndAddrDeleteAllGroupAssignments,
                              chkRndAddrDeleteAllScenes, cboRndAddrStartAddress);
    m_ctx.status = [this](const QString& s) { lblRndAddrStatus->setText(s); };
    m_ctx.addRow = [this](int count, int address) { addRow(lstRndAddrView, count, address); };
    m_busy = true;
    m_rnd.step(true, false);
    m_busy = false;
    timerRndAddr->start(200);
}

// One step per tick, 200 ms after the last one ended, so a slow line stretches the run and does
// not pile up ticks. The end follows the order of the cancel: controls, flag, closing step, log.
void configMain::timerRndAddr_Timer()
{
    if (busyGuard(timerRndAddr))
        return;
    m_busy = true;
    const bool finished = m_rnd.step(false, false);
    m_busy = false;
    if (!finished) {
        timerRndAddr->start(200);
        return;
    }
    EnableRndAddrOptions(true);
    cmdRndAddrStart->setText(daliText(5075));
    lblRndAddrStatus->clear();
    pump();
    m_bRndAddrActive = false;
    m_rnd.step(false, true);
    closeLog(QStringLiteral(" end random addressing"));
}

// Asks the firmware run once a second for its end, then unlocks what the start or readTerminal
// locked.
void configMain::timerRndAddrFirmware_Timer()
{
    if (busyGuard(timerRndAddrFirmware))
        return;
    m_busy = true;
    // State 0 means that no run is left, as after a start that finished at once; the test comes
    // first so that no further step is made then.
    const bool finished = m_fw.state() == 0 || m_fw.step(false, false, false);
    m_busy = false;
    if (!finished) {
        timerRndAddrFirmware->start(1000);
        return;
    }
    EnableRndAddrOptions(true);
    tabMain->setEnabled(true);
    tabAddressing->setEnabled(true);
    cmdRndAddrStart->setEnabled(true);
    lblRndAddrStatus->clear();
    pump();
    m_bRndAddrActive = false;
    m_fw.step(false, true, false);
}

// ---------------------------------------------------------------------------------------------
// Physical selection

void configMain::EnablePhySelOptions(bool enable)
{
    m_phyOptions->setEnabled(enable);
}

// Works as the stepwise random addressing does, with its own label, list and options, but ticks
// every 50 ms. A click during a run cancels it.
void configMain::cmdPhySelStart_Click()
{
    if (refuseInDsiMode())
        return;
    if (m_bPhySelActive) {
        EnablePhySelOptions(true);
        timerPhySel->stop();
        cmdPhySelStart->setText(daliText(5075));
        lblPhySelStatus->clear();
        pump();
        m_bPhySelActive = false;
        m_phy.step(false, true);
        closeLog(QStringLiteral(" end physical addressing by user"));
        return;
    }
    openLog(QStringLiteral(" start physical addressing"));
    EnablePhySelOptions(false);
    cmdPhySelStart->setText(daliText(5076));
    lblPhySelStatus->setText(daliText(5079) + QStringLiteral("..."));
    ClearAddressingLists();
    pump();
    m_bPhySelActive = true;
    m_phy.options = optionsOf(chkPhySelCompleteNewInstallation, chkPhySelDeleteAllGroupAssignments,
                              chkPhySelDeleteAllScenes, cboPhySelStartAddress);
    m_ctx.status = [this](const QString& s) { lblPhySelStatus->setText(s); };
    m_ctx.addRow = [this](int count, int address) { addRow(lstPhySelView, count, address); };
    m_busy = true;
    m_phy.step(true, false);
    m_busy = false;
    timerPhySel->start(50);
}

// The timer is started again only after the step has returned, and m_phy gets its closing step
// before the log is closed.
void configMain::timerPhySel_Timer()
{
    if (busyGuard(timerPhySel))
        return;
    m_busy = true;
    const bool finished = m_phy.step(false, false);
    m_busy = false;
    if (!finished) {
        timerPhySel->start(50);
        return;
    }
    EnablePhySelOptions(true);
    cmdPhySelStart->setText(daliText(5075));
    lblPhySelStatus->clear();
    pump();
    m_bPhySelActive = false;
    m_phy.step(false, true);
    closeLog(QStringLiteral(" end physical addressing"));
}

// ---------------------------------------------------------------------------------------------
// Single assignment and address change

void configMain::cmdSingleAssignStart_Click()
{
    if (refuseInDsiMode())
        return;
    const int index = cboSingleAssignAddress->currentIndex();
    if (index < 0)
        return;
    // Entries 0 to 63 are the address itself, the one after them means 255, no address: index 5
    // gives 5, index 64 gives 255. The question shown differs for the two cases.
    const int address = index >= 64 ? 255 : index;
    const QString question = address == 255
        ? daliText(5099) + QStringLiteral("!\n") + daliText(5097) + QLatin1Char('?')
        : daliText(5096) + QStringLiteral(": ") + QString::number(address) + QLatin1Char('\n') + daliText(5097) + QLatin1Char('?');
    if (forms::MsgBox::show(this, question, daliText(5098), Icon::Information, forms::MsgBox::Buttons::OkCancel)
        != forms::MsgBox::Result::Ok)
        return;
    openLog(QStringLiteral(" start single assignment"));
    // The assignment runs to its end inside this call, without a timer of its own; m_busy holds
    // off the other timers meanwhile.
    m_busy = true;
    singleAssignment(m_ctx, address);
    m_busy = false;
    closeLog(QStringLiteral(" end single assignment"));
    // Cleared before the rebuild, because rebuildAll fills the address-change list again.
    ClearAddressingLists();
    rebuildAll();
}

void configMain::EnableChangeAddrOptions(bool enable)
{
    chkChangeAddrOpticalSelectionFeedback->setEnabled(enable);
    cboChangeAddrNewAddress->setEnabled(enable);
    lstChangeAddrView->setEnabled(enable);
    if (m_variant.firmwareAddressing) {
        // Main tab 1 and addressing tab 3 are left out on purpose: they hold the page with the
        // start button, which must stay within reach to cancel the run.
        for (int t : {0, 2, 3})
            tabMain->setTabEnabled(t, enable);
        for (int t : {0, 1, 2})
            tabAddressing->setTabEnabled(t, enable);
    }
}

// Shows the address planned for the device and lights it. m_feedbackAddress holds the lit address
// plus one, so 0 stands for none: with device 5 lit it is 6, and a click on device 9 sends RECALL
// MIN to 5, RECALL MAX to 9 and leaves 10.
void configMain::lstChangeAddrView_ItemClick(QTreeWidgetItem* item)
{
    if (!item || m_link.operationMode != 0)
        return;
    // The item carries the short address, not a pointer, so a device gone from the list since is
    // simply not found.
    clsDevice* d = m_devices.find(item->data(0, Qt::UserRole).toInt());
    if (!d)
        return;
    // The reverse of cboChangeAddrNewAddress_Click: 255 is the entry at index 64.
    cboChangeAddrNewAddress->setCurrentIndex(d->m_nNewShortAddress == 255 ? 64 : d->m_nNewShortAddress);
    if (chkChangeAddrOpticalSelectionFeedback->isChecked() && m_feedbackAddress - 1 != d->m_nShortAddress) {
        uint8_t data = 0;
        if (m_feedbackAddress - 1 >= 0 && m_feedbackAddress - 1 <= 63)
            feedbackSent(m_link.SendDALICommand(cmd::RecallMin, data, kShort, static_cast<int16_t>(m_feedbackAddress - 1), nullptr));
        if (d->m_nShortAddress >= 0 && d->m_nShortAddress <= 63) {
            feedbackSent(m_link.SendDALICommand(cmd::RecallMax, data, kShort, d->m_nShortAddress, nullptr));
            m_feedbackAddress = d->m_nShortAddress + 1;
        }
    }
}

// Only notes the wish in the device and in the list; nothing is sent until the start button is
// pressed.
void configMain::cboChangeAddrNewAddress_Click()
{
    QTreeWidgetItem* item = lstChangeAddrView->currentItem();
    const int index = cboChangeAddrNewAddress->currentIndex();
    if (!item || index < 0)
        return;
    clsDevice* d = m_devices.find(item->data(0, Qt::UserRole).toInt());
    if (!d)
        return;
    d->m_nNewShortAddress = static_cast<int16_t>(index >= 64 ? 255 : index);
    item->setText(1, cboChangeAddrNewAddress->itemText(index));
}

// Dims all devices so that the one clicked next stands out. The context's changeFeedback callback
// runs it too.
void configMain::chkChangeAddrOpticalSelectionFeedback_Click()
{
    if (m_link.operationMode == 0 && chkChangeAddrOpticalSelectionFeedback->isChecked()) {
        uint8_t data = 0;
        feedbackSent(m_link.SendDALICommand(cmd::RecallMin, data, kBroadcast, 0, nullptr));
    }
}

void configMain::cmdChangeAddrStart_Click()
{
    if (refuseInDsiMode())
        return;
    if (m_bChangeAddrActive) {
        EnableChangeAddrOptions(true);
        timerChangeAddr->stop();
        cmdChangeAddrStart->setText(daliText(5075));
        lblChangeAddrStatus->clear();
        pump();
        m_bChangeAddrActive = false;
        m_chg.step(false, true);
        closeLog(QStringLiteral(" end change addresses by user"));
        return;
    }
    openLog(QStringLiteral(" start change addresses"));
    EnableChangeAddrOptions(false);
    cmdChangeAddrStart->setText(daliText(5076));
    lblChangeAddrStatus->setText(daliText(5107) + QStringLiteral("..."));
    // The address-change list is not cleared here as the other starts do, because it shows the
    // addresses chosen for this very run.
    lstPhySelView->clear();
    lstRndAddrView->clear();
    pump();
    m_bChangeAddrActive = true;
    m_ctx.status = [this](const QString& s) { lblChangeAddrStatus->setText(s); };
    m_busy = true;
    const bool finished = m_chg.step(true, false);
    m_busy = false;
    // A first step that already reports the end is wound up here, without the timer, and the log
    // gets no end line.
    if (finished) {
        EnableChangeAddrOptions(true);
        cmdChangeAddrStart->setText(daliText(5075));
        lblChangeAddrStatus->clear();
        m_bChangeAddrActive = false;
        m_chg.step(false, true);
        closeLog({});
        return;
    }
    timerChangeAddr->start(50);
}

// Same pattern as the other ticks: go on every 50 ms, or restore the controls, close the step and
// then the log.
void configMain::timerChangeAddr_Timer()
{
    if (busyGuard(timerChangeAddr))
        return;
    m_busy = true;
    const bool finished = m_chg.step(false, false);
    m_busy = false;
    if (!finished) {
        timerChangeAddr->start(50);
        return;
    }
    EnableChangeAddrOptions(true);
    cmdChangeAddrStart->setText(daliText(5075));
    lblChangeAddrStatus->clear();
    pump();
    m_bChangeAddrActive = false;
    m_chg.step(false, true);
    closeLog(QStringLiteral(" end change addresses"));
}

} // namespace tvk::dali
