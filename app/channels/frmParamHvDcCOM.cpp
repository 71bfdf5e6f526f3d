/*
 * Shows the serial channel's settings, finds the usable COM ports on a second thread and hands the
 * saved values to the channel's parameter object. FillFields puts the stored port into the box and
 * starts the scan; the thread writes only into its own ScanResult, and a queued call brings the
 * list back to the window's thread. There settleLoading joins the thread before showPortList reads
 * the result. SaveSettings takes the port from the box, maps a new device if needed, stores
 * everything and ends in InitComPort.
 */
#include "app/channels/frmParamHvDcCOM.h"

#include <algorithm>

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "app/channels/SerialPortList.h"
#include "app/core/AppStrings.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/NumericEdit.h"
#include "viewkit/Captions.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::channels {

using forms::controlName;
using forms::makeControl;

namespace {

// Selects the text in a fixed list; a text the list lacks is added first, so that it is shown
// (and saved again) as it was stored.
void showText(QComboBox* box, const QString& text)
{
    // The search runs over the entries already there: a stored baud rate of "115200" is not among
    // the four, so it becomes the fifth entry with index 4.
    int i = box->findText(text);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

} // namespace

frmParamHvDcCOM::frmParamHvDcCOM(QWidget* parent)
    : ChannelDialogBase(QStringLiteral("Kommunikationskanal via COM"), QStringLiteral("Communication channel via COM"), parent)
{
    SSTab1 = createTabs(QStringLiteral("frmParamHvDcCOM"), 5760, 4680, 5295, 4215);
    QWidget* page = addTabPage(SSTab1, QStringLiteral("COM Port"));

    fraDummy = makeControl<QFrame>(page, QStringLiteral("fraDummy"), 120, 120, 3255, 3555);
    // Rows top down: port, baud, data bits, parity, stop bits, interface kind, time-out, multipoint.
    static const char* const captions[8] = {"Schnittstelle:", "Baudrate:", "Datenbits:", "Parity:",
                                            "Stopbits:", "Timeout:", "Multipoint:", "HVx Type"};
    // Maps a label's index to its row. Label 7 ("HVx Type") stands in row 5, at 150 + 5 * 420 =
    // 2250, beside comboSelPort[5] at 2220; the 30 units more bring its text level with the box.
    static const int rowOfLabel[8] = {0, 1, 2, 3, 4, 6, 7, 5};
    for (int i = 0; i < 8; ++i) {
        lblSelectedPort[i] = makeControl<QLabel>(fraDummy, controlName(QStringLiteral("lblSelectedPort"), i), 120,
                                                 150 + rowOfLabel[i] * 420, 1335, 255);
        lblSelectedPort[i]->setText(QString::fromUtf8(captions[i]));
    }
    static const int rowOfCombo[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        comboSelPort[i] = makeControl<QComboBox>(fraDummy, controlName(QStringLiteral("comboSelPort"), i), 1500,
                                                 120 + rowOfCombo[i] * 420, 1575, 315);
    fpLITimeOut = makeControl<forms::NumericEdit>(fraDummy, QStringLiteral("fpLITimeOut"), 1500, 120 + 6 * 420, 1575, 315);
    fpLImultiPoint = makeControl<forms::NumericEdit>(fraDummy, QStringLiteral("fpLImultiPoint"), 1500, 120 + 7 * 420, 1575, 315);
    for (forms::NumericEdit* field : {fpLITimeOut, fpLImultiPoint}) {
        // The fields take the whole 32-bit range, wider than what a channel accepts, so that
        // FillFields can show a stored value such as -1 as it is.
        field->setRange(-2147483648LL, 2147483647LL);
        field->setValue(0);
    }
    setNumberFields(fpLITimeOut, fpLImultiPoint);

    createButtons(page, 3600, 1455);
    createBusyIndicator(page, 3600, 1800, 1455, 255);
    scrolledWindow()->ArrangeConstituentControls();
}

// Filled by the scan thread and read by the window's thread after the join, so it needs no lock.
// Its address also tells which scan a queued call belongs to.
struct frmParamHvDcCOM::ScanResult {
    PortScan scan;
    QList<SerialPortEntry> entries;
};

// A std::thread destroyed while still joinable ends the program, and the scan's lambda uses this
// dialog until it has posted its call; hence the join comes before any member goes.
frmParamHvDcCOM::~frmParamHvDcCOM()
{
    // The scan tries each port once, on lines of its own: it ends within moments.
    if (m_scanThread.joinable())
        m_scanThread.join();
}

void frmParamHvDcCOM::bindParams(IHvDeviceObj* objDevCom)
{
    m_params = paramsOf(objDevCom, &IHvDeviceObj::serialParams);
}

void frmParamHvDcCOM::Form_Load()
{
    ResizeScrolledWindow();
    forms::Hourglass hourglass;
    loadSettings();
}

void frmParamHvDcCOM::InitLanguage()
{
    // In the order of the label indexes, not of the rows on the screen: the last one belongs to
    // row 5.
    static const char* const english[8] = {"COM-Port", "Baud", "Databits", "Parity", "Stopbits",
                                           "Timeout", "Multipoint", "HVx Type"};
    for (int i = 0; i < 8; ++i)
        lblSelectedPort[i]->setText(QString::fromLatin1(english[i]));
    InitButtonCaptions();
}

QWidget* frmParamHvDcCOM::firstField() const
{
    return comboSelPort[0];
}

void frmParamHvDcCOM::ReadSettings()
{
    m_settings = SerialChannelSettings::read(m_reg);
}

void frmParamHvDcCOM::FillFields()
{
    // Until the scan's list is shown, the box shows the stored port.
    QComboBox* ports = comboSelPort[0];
    ports->clear();
    m_scan = {};
    // Emptied together with the box. Until the scan's list is shown, mapChosenDevice finds no
    // entry for the index and maps nothing.
    m_entries.clear();
    // A stored port that is no number or is below 1 leaves the box empty. "2" gives one entry with
    // the number 2 as its data.
    if (const auto stored = settingNumber(m_settings.port); stored && *stored >= 1) {
        const SerialPortEntry entry{*stored, devcom::serialDevicePath(*stored), false};
        ports->addItem(portEntryText(entry), entry.comPort);
        ports->setCurrentIndex(0);
    }
    ports->setEnabled(false);
    fitPortBox();
    startPortScan();

    comboSelPort[1]->clear();
    comboSelPort[1]->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                               QStringLiteral("57600")});
    comboSelPort[2]->clear();
    comboSelPort[2]->addItems({QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                               QStringLiteral("8")});
    comboSelPort[3]->clear();
    comboSelPort[3]->addItems({QStringLiteral("Even"), QStringLiteral("Odd"), QStringLiteral("None")});
    comboSelPort[4]->clear();
    comboSelPort[4]->addItems({QStringLiteral("1"), QStringLiteral("2")});
    comboSelPort[5]->clear();
    comboSelPort[5]->addItems({QStringLiteral("RS232"), QStringLiteral("RS485")});

    showText(comboSelPort[1], m_settings.baud);
    showText(comboSelPort[5], m_settings.hvxType);

    // A stored text that is no number leaves the field with the value it had, at first the 0 set
    // by the constructor.
    if (const auto v = settingNumber(m_settings.timeout))
        fpLITimeOut->setValue(*v);
    if (const auto v = settingNumber(m_settings.multiPoint))
        fpLImultiPoint->setValue(*v);

    // Data bits, parity and stop bits are fixed for the coupler's interface.
    comboSelPort[2]->setCurrentText(QStringLiteral("8"));
    comboSelPort[3]->setCurrentText(QStringLiteral("Even"));
    comboSelPort[4]->setCurrentText(QStringLiteral("1"));
    for (int i = 2; i <= 4; ++i)
        comboSelPort[i]->setEnabled(false);
}

void frmParamHvDcCOM::startPortScan()
{
    // Without a device object or its parameters no thread starts, and the port box stays as
    // FillFields left it.
    if (!device() || !m_params)
        return;
    // Assigning a new thread to one that is still joinable would end the program, so an earlier
    // scan is waited for.
    if (m_scanThread.joinable())
        m_scanThread.join();
    // A port the channel's own object has open (a log-out still closing it) is held by the program
    // itself: it is listed as it opened before.
    const auto* own = dynamic_cast<const devcom::SerialDeviceObj*>(device().get());
    const QString ownPath = own ? own->devicePath() : QString();
    // Copied on the window's thread, so that the scan reads neither m_params nor m_settings while
    // the dialog may be changing them.
    const int baud = m_params->baud();
    const QString stored = m_settings.port;
    auto result = std::make_shared<ScanResult>();
    // Set before the thread starts: loading() is true from here on, and the queued call has
    // something to compare with.
    m_scanResult = result;
    busyIndicator()->show();
    m_scanThread = std::thread([this, result, ownPath, baud, stored] {
        result->scan = scanComPorts(
            [&](int n) {
                const devcom::PortProbe probe = devcom::probeSerialPort(n, baud);
                return probe == devcom::PortProbe::Opens
                    || (probe == devcom::PortProbe::HeldElsewhere && !ownPath.isEmpty()
                        && devcom::serialDevicePath(n) == ownPath);
            },
            stored);
        QList<int> scanned;
        // Turns the entries back into numbers: "COM3" gives 3.
        for (const QString& entry : result->scan.ports)
            scanned << portOfEntry(entry).toInt();
        result->entries = serialPortEntries(scanned, presentSerialDevices(), devcom::serialDevicePath);
        // The dialog waits for this thread before it goes: it is there when the list arrives.
        QMetaObject::invokeMethod(this, [this, result] {
            // A call from an older scan, or one whose list Test or OK has already taken, finds
            // another pointer or null here and does nothing.
            if (m_scanResult == result)
                settleLoading();
        }, Qt::QueuedConnection);
    });
}

void frmParamHvDcCOM::settleLoading()
{
    // With no scan under way there is nothing to take, so repeated calls do no harm.
    if (!m_scanResult)
        return;
    // After the join the thread has written its last, and its result can be read without a lock.
    if (m_scanThread.joinable())
        m_scanThread.join();
    showPortList();
}

void frmParamHvDcCOM::showPortList()
{
    // The result is taken out of the member first, so loading() is already false while the list is
    // being filled.
    const std::shared_ptr<ScanResult> result = std::move(m_scanResult);
    m_scanResult.reset();
    busyIndicator()->hide();
    m_scan = result->scan;
    m_entries = result->entries;
    QComboBox* ports = comboSelPort[0];
    ports->clear();
    for (const SerialPortEntry& entry : m_entries)
        ports->addItem(portEntryText(entry), entry.comPort);
    // Searched by number, since the entry's text also holds the path: "COM3" selects the entry
    // with data 3. When the scan opened no port nothing is selected, even if present devices are
    // listed, and the user has to choose one.
    ports->setCurrentIndex(m_scan.shown.isEmpty() ? -1 : ports->findData(portOfEntry(m_scan.shown).toInt()));
    ports->setEnabled(true);
    fitPortBox();
    // The channel's port is the one shown (the stored one when it was found).
    if (m_params && !m_scan.shown.isEmpty()) {
        // Only the parameter object changes here. If "2" is stored but COM 1 is the first port
        // found, it gets 1, while m_settings.port stays "2" until SaveSettings.
        if (const auto shown = settingNumber(portOfEntry(m_scan.shown)))
            m_params->setPort(*shown);
    }
}

void frmParamHvDcCOM::SaveSettings(const ChannelNumbers& numbers)
{
    // With no port listed the stored port stays.
    const QString port = portOfEntry(comboSelPort[0]->currentText());
    if (!port.isEmpty())
        m_settings.port = port;
    // Done before InitComPort, so that the number handed to the channel already has its path
    // stored.
    mapChosenDevice();
    m_settings.baud = comboSelPort[1]->currentText().trimmed();
    m_settings.dataBits = comboSelPort[2]->currentText().trimmed();
    // Only the first letter is stored, "E" for "Even". FillFields does not depend on it, as it
    // sets this box to "Even" whatever was read.
    m_settings.parity = comboSelPort[3]->currentText().trimmed().left(1);
    m_settings.stopBits = comboSelPort[4]->currentText().trimmed();
    m_settings.hvxType = comboSelPort[5]->currentText().trimmed();
    m_settings.timeout = numbers.timeout;
    m_settings.multiPoint = numbers.multiPoint;
    m_settings.store(m_reg);
    InitComPort();
}

void frmParamHvDcCOM::mapChosenDevice()
{
    // Box and m_entries are filled in the same order by showPortList, so one index serves both.
    const int index = comboSelPort[0]->currentIndex();
    if (index < 0 || index >= m_entries.size() || !m_entries[index].needsMapping)
        return;
    const SerialPortEntry& entry = m_entries[index];
    m_reg.WriteRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("SerialDevice%1").arg(entry.comPort),
                         entry.devicePath);
}

void frmParamHvDcCOM::InitComPort()
{
    // The port is closed before the parameters change, so they are not changed under an open port.
    closePort();
    if (m_params)
        m_settings.applyTo(*m_params);
}

ChannelDialogBase::ChannelNumbers frmParamHvDcCOM::storedNumbers() const
{
    return {m_settings.timeout, m_settings.multiPoint};
}

void frmParamHvDcCOM::fitPortBox()
{
    QComboBox* ports = comboSelPort[0];
    int widest = 0;
    for (int i = 0; i < ports->count(); ++i)
        widest = std::max(widest, ports->fontMetrics().horizontalAdvance(ports->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(ports);
    // The style adds its frame and arrow to the bare text width, so the result is what the whole
    // box needs.
    const int needed = ports->style()
                           ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, ports->fontMetrics().height()), ports)
                           .width();
    // Only the missing width is added. A box of 105 pixels that needs 180 gives dx = 75; a second
    // call then finds 0 and leaves all as it is, so repeated calls do not add up. The dialog does
    // not shrink again for shorter entries.
    const int dx = needed - ports->width();
    if (dx <= 0)
        return;
    // The boxes and fields of the column stay one width; what stands right of the frame moves.
    const int frameRight = fraDummy->geometry().right();
    // The port box itself is among these children; the labels start further left and keep their
    // width.
    for (QWidget* w : fraDummy->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->x() >= ports->x())
            w->resize(w->width() + dx, w->height());
    }
    fraDummy->resize(fraDummy->width() + dx, fraDummy->height());
    if (QWidget* page = fraDummy->parentWidget()) {
        // frameRight is the edge from before the frame grew; measured now, controls close beside
        // the frame could fail the test and be covered by it.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != fraDummy && w->x() > frameRight)
                w->move(w->x() + dx, w->y());
        }
    }
    SSTab1->resize(SSTab1->width() + dx, SSTab1->height());
    resize(width() + dx, height());
    scrolledWindow()->ArrangeConstituentControls();
}

} // namespace tvk::channels
