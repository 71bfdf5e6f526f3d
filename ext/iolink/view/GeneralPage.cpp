/*
 * Shows the devices of the four ports and lets the user change them by catalogue, by scan or
 * through the bus options. The shared state is the master's ports array: the handlers first make
 * sure through configurationRead that it was really read, then edit it, mark ports with
 * portChanged and call ApplyPortConfiguration. The check boxes are redrawn from what the master
 * holds, not from the click. Apart from this, the port fields listen for a typed key sequence that
 * exports the host's description as an XML file.
 */
#include "ext/iolink/view/GeneralPage.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/view/CatalogDialog.h"
#include "interfaces/ComError.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"

namespace tvk::iolink {

namespace {

// Written in lower case, because check folds the letters A to Z before it compares.
constexpr char kSequence[] = "qrbwlempda";
// The number of keys without the closing zero of the string; it has to change together with
// kSequence.
constexpr int kSequenceLength = 10;
// One position for the whole process: keys typed in different port fields continue the same
// sequence. Between two calls of check it lies between 0 and 9.
int g_sequencePosition = 0;

// The port setting after a device was assigned to the port.
int32_t assignedSetting(uint8_t revision, uint8_t cycleCode)
{
    // Revision 0 is a port without a device: it is marked as changed but gets no ID checks and no
    // communication mode.
    if (revision == 0)
        return port::portChanged;
    // The cycle code goes unshifted into the low bits of the setting, with the flags added to it.
    int32_t s = cycleCode | port::checkDeviceId | port::checkVendorId | port::communicationMode | port::portChanged;
    // Revision 0x10 gets no data storage, while 0x11 gets both storage flags.
    if (revision > 0x10)
        s |= port::dataStorage | port::dataStorageUpload;
    return s;
}

// Two blanks separate the names, so a port with neither name shows just these blanks.
QString fieldText(const IOLINKDEVICEDESCRIPTION& d) { return d.vendorName + QStringLiteral("  ") + d.productName; }

} // namespace

CMyEdit::CMyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // The field only displays a device; a read-only line edit still receives key presses, which
    // keyPressEvent relies on.
    setReadOnly(true);
}

// Reports the characters of the key press one by one. Keys without text, such as the arrows,
// report nothing, and the base class still handles the key, so that copying keeps working.
void CMyEdit::keyPressEvent(QKeyEvent* event)
{
    for (QChar c : event->text())
        emit typed(c);
    QLineEdit::keyPressEvent(event);
}

// Returns true exactly on the last key of the sequence and then starts over. After three right
// keys the position is 3: the right fourth key makes it 4, the first key of the sequence makes it
// 1, any other key 0.
bool KeySequence::check(QChar c)
{
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        c = c.toLower();
    const bool match = c == QLatin1Char(kSequence[g_sequencePosition]);
    ++g_sequencePosition;
    if (!match) {
        // The wrong key may begin a new attempt. Going back to 1 is enough, because the first key
        // does not occur again later in the sequence; with a repeated first key a longer partial
        // match could be lost.
        if (c == QLatin1Char(kSequence[0])) {
            g_sequencePosition = 1;
            return false;
        }
        g_sequencePosition = 0;
    }
    if (g_sequencePosition == kSequenceLength) {
        g_sequencePosition = 0;
        return true;
    }
    return false;
}

int KeySequence::position() { return g_sequencePosition; }
void KeySequence::reset() { g_sequencePosition = 0; }

// Places the controls only. The ports are read when the page first becomes active, in onSetActive.
dlgIOLinkGen::dlgIOLinkGen(CGxExtPP& master, QWidget* parent)
    : PageBase(master, 0, parent)
{
    setObjectName(QStringLiteral("General"));
    resize(dluRect(0, 0, 420, 230).size());
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picLogo"));
    placeDlu(picture, 246, 205, 58, 12);
    m_title = new QLabel(QStringLiteral("Halvren xx6004"), this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 3 / 2);
    m_title->setFont(big);
    placeDlu(m_title, 150, 205, 96, 12);
    // Ports count from 0 in the code and from 1 in texts and object names: n = 2 is "Port3", in
    // the row at 36 + 18 * 2 = 72 dialog units.
    for (int n = 0; n < 4; ++n) {
        auto* l = new QLabel(QStringLiteral("Port%1:").arg(n + 1), this);
        placeDlu(l, 6, 36 + 18 * n, 20, 8);
        m_ports[static_cast<size_t>(n)] = new CMyEdit(this);
        m_ports[static_cast<size_t>(n)]->setObjectName(QStringLiteral("txtPort_%1").arg(n + 1));
        placeDlu(m_ports[static_cast<size_t>(n)], 42, 36 + 18 * n, 192, 14);
        connect(m_ports[static_cast<size_t>(n)], &CMyEdit::typed, this, &dlgIOLinkGen::CheckKeySequence);
        auto* catalog = new QPushButton(QStringLiteral("Catalog"), this);
        catalog->setObjectName(QStringLiteral("cmdCatalog_%1").arg(n + 1));
        placeDlu(catalog, 240, 36 + 18 * n, 50, 14);
        // The lambda takes n by value, since the loop variable is gone when the button is clicked.
        connect(catalog, &QPushButton::clicked, this, [this, n] { OnCatalog(n); });
    }
    auto* import = new QPushButton(QStringLiteral("Import Devicedescription"), this);
    import->setObjectName(QStringLiteral("cmdImport"));
    placeDlu(import, 43, 121, 90, 14);
    connect(import, &QPushButton::clicked, this, &dlgIOLinkGen::OnImportDeviceDescription);
    auto* scan = new QPushButton(QStringLiteral("Scan devices"), this);
    scan->setObjectName(QStringLiteral("cmdScan"));
    placeDlu(scan, 163, 121, 72, 14);
    connect(scan, &QPushButton::clicked, this, &dlgIOLinkGen::OnScanDevices);
    auto* version = new QLabel(QStringLiteral("V 1,1,0,3"), this);
    placeDlu(version, 41, 207, 31, 8);
    m_busGroup = new QGroupBox(QStringLiteral("YBus Settings"), this);
    m_busGroup->setObjectName(QStringLiteral("fraYBus"));
    placeDlu(m_busGroup, 38, 148, 110, 48);   // holds "Use fix 14 Byte YBus" in full
    m_optimized = new QCheckBox(QStringLiteral("optimized Mode"), this);
    m_optimized->setObjectName(QStringLiteral("chkOptimizedMode"));
    placeDlu(m_optimized, 51, 162, 65, 10);
    // Connected to clicked, not to toggled: ShowPortDevices sets the boxes from code, and that
    // must not start a write to the terminal.
    connect(m_optimized, &QCheckBox::clicked, this, &dlgIOLinkGen::OnOptimizedMode);
    m_fix14 = new QCheckBox(QStringLiteral("Use fix 14 Byte YBus"), this);
    m_fix14->setObjectName(QStringLiteral("chkFix14ByteYBus"));
    placeDlu(m_fix14, 52, 178, 82, 10);
    connect(m_fix14, &QCheckBox::clicked, this, &dlgIOLinkGen::OnFixed14ByteYBus);
    // Has to run before the frame is measured, because the widths read below are those the texts
    // have taken.
    forms::growToText(this);
    // The frame keeps as much room right of its check boxes as left of them, whatever width
    // their texts took in the font the desktop gives.
    const int margin = m_optimized->x() - m_busGroup->x();
    const int right = std::max(m_optimized->geometry().right(), m_fix14->geometry().right()) + margin;
    // QRect::right is x + width - 1, hence the + 1 in the new width: a frame at x = 38 that shall
    // reach 160 needs 160 - 38 + 1 = 123. The frame is only ever widened.
    if (right > m_busGroup->geometry().right())
        m_busGroup->resize(right - m_busGroup->x() + 1, m_busGroup->height());
    // The height 0 leaves the page's own height as the minimum; only the width can grow, up to the
    // frame's right edge.
    setMinimumSize(size().expandedTo(QSize(m_busGroup->geometry().right() + 1, 0)));
}

void dlgIOLinkGen::onSetActive()
{
    if (m_initialised)
        return;
    // Set before the read, so that a failed read is not repeated at each activation of the page.
    // Later attempts are left to configurationRead, when the user wants to change something.
    m_initialised = true;
    guarded([this] { ignoreResult(m_master.LoadPortConfiguration(), "a read that failed is told by its box"); });
    ShowPortDevices();
}

// Redraws fields and boxes from the master and writes nothing, so it can be called after a success
// as well as after a failure.
void dlgIOLinkGen::ShowPortDevices()
{
    for (int n = 0; n < 4; ++n)
        m_ports[static_cast<size_t>(n)]->setText(fieldText(m_master.ports[static_cast<size_t>(n)]));
    const bool bus = m_master.registerMode;
    m_busGroup->setVisible(bus);
    m_optimized->setVisible(bus);
    m_fix14->setVisible(bus);
    // Options not read are neither on nor off; a click on one says which the user wants.
    const bool read = !bus || m_master.portConfigurationRead();
    for (QCheckBox* box : {m_optimized, m_fix14}) {
        box->setTristate(!read);
        if (!read)
            box->setCheckState(Qt::PartiallyChecked);
    }
    // Without a read there are no settings to judge, so the boxes keep their middle state.
    if (!read)
        return;
    // Each box shows what the terminal holds: optimised mode on where every port has it, off where
    // none has (a port write that stopped half way leaves them mixed: neither), the fixed
    // interface neither on nor off while its code is not known.
    int optimizedPorts = 0;
    bool unknown = false;
    for (int n = 0; n < 4; ++n) {
        // What the terminal holds, not a change still to be written (a port write that stopped).
        const std::optional<int32_t> held = bus ? m_master.heldSetting(n) : m_master.ports[static_cast<size_t>(n)].portSetting;
        unknown = unknown || !held;
        // A port whose setting is not known adds nothing here; it has already made the whole
        // result undecided through unknown.
        optimizedPorts += held && (*held & port::optimizedMode) ? 1 : 0;
    }
    // With two of four ports optimised the box is in its middle state, with none it is off, with
    // four it is on. One unknown port is enough for the middle state.
    const bool mixed = bus && (unknown || (optimizedPorts != 0 && optimizedPorts != 4));
    m_optimized->setTristate(mixed);
    m_optimized->setCheckState(mixed ? Qt::PartiallyChecked : optimizedPorts == 4 ? Qt::Checked : Qt::Unchecked);
    const bool codeKnown = !bus || m_master.terminalBusModeKnown();
    m_fix14->setTristate(!codeKnown);
    // 3 is the code that OnFixed14ByteYBus sets for the fixed interface.
    m_fix14->setCheckState(!codeKnown ? Qt::PartiallyChecked : m_master.terminalBusMode == 3 ? Qt::Checked : Qt::Unchecked);
}

// The gate before each change of the ports: true means the array may be edited and written.
// Without register mode, in host mode or after an earlier read it passes at once; otherwise it
// reads now and returns false with a message if that fails.
bool dlgIOLinkGen::configurationRead()
{
    if (!m_master.registerMode || m_master.hostMode || m_master.portConfigurationRead())
        return true;
    // What the page shows of the ports was not read: they are read now (the terminal may answer
    // again), or nothing is changed and nothing written.
    bool read = false;
    guarded([&] {
        forms::Hourglass wait;
        read = m_master.LoadPortConfiguration();
    });
    // Comes before the message, so that a box the user has just clicked no longer shows the click
    // while the failure is told.
    ShowPortDevices();
    if (!read)
        forms::MsgBox::show(this,
                            m_master.deviceObject
                                ? QStringLiteral("The port configuration could not be read from the QT6004: nothing was "
                                                 "changed or written.")
                                : QStringLiteral("The view reaches no QT6004 (offline, or without its position): nothing "
                                                 "was changed or written."),
                            QStringLiteral("QT6004 Error"), forms::MsgBox::Icon::Critical);
    return read;
}

// Gives port n, counted from 0, the device chosen in the catalogue; a cancelled dialog leaves the
// port as it was.
void dlgIOLinkGen::OnCatalog(int n)
{
    if (!configurationRead())
        return;
    guarded([&] {
        // The wait cursor covers the dialog's constructor, which reads the catalogue, and is
        // released before the user has to choose.
        forms::Hourglass wait;
        dlgDeviceCatalog dialog(this);
        wait.release();
        if (dialog.exec() == QDialog::Accepted) {
            forms::Hourglass busy;
            IOLINKDEVICEDESCRIPTION& d = m_master.ports[static_cast<size_t>(n)];
            d = std::move(dialog.selectedDescription);   // a description of thousands of variables is not copied
            // Must follow the assignment, which replaces the whole description including
            // portSetting.
            d.portSetting = assignedSetting(d.ioLinkRevision, d.minCycleTimeCode);
            ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
        }
    });
    m_ports[static_cast<size_t>(n)]->setText(fieldText(m_master.ports[static_cast<size_t>(n)]));
}

void dlgIOLinkGen::OnImportDeviceDescription()
{
    ImportDeviceDescription(this);
}

// Reads ten identification octets from each port, fills in names from the catalogue and collects
// one report line per port. A port that fails is reported, skipped and keeps its former device;
// the configuration is applied once, after all four.
void dlgIOLinkGen::OnScanDevices()
{
    if (!configurationRead())
        return;
    guarded([this] {
        DeviceCatalog catalog;
        catalog.messageOwner = this;
        QString report;
        forms::Hourglass wait;
        for (int n = 0; n < 4; ++n) {
            IOLINKDEVICEDESCRIPTION& d = m_master.ports[static_cast<size_t>(n)];
            uint8_t b[10] = {};
            const uint32_t rc = m_master.ReadDeviceData(m_master.portAddress(n), kGroupIdentification, 0, sizeof b, b);
            if (rc != 0) {
                // What came back, or the step that failed, follows the line's own text.
                report += (rc == 1810 ? QStringLiteral("Port%1: Can't read Device data because port is in communication")
                                      : QStringLiteral("Port%1: Can't read Device data. Please check EtherCAT communication"))
                              .arg(n + 1)
                    + QStringLiteral(" (%1)    \n").arg(m_master.lastFailure());
                continue;
            }
            if (m_master.lastReplyLength() < sizeof b) {
                // The octets that did not come are no zeros of the device: the port keeps its device.
                report += lang::pick(LanguageHelper::current(),
                                     QStringLiteral("Port%1: Die Gerätedaten kamen unvollständig (%2 von %3 Bytes); der "
                                                    "Port behält sein Gerät    \n"),
                                     QStringLiteral("Port%1: The device data came short (%2 of %3 octets); the port keeps "
                                                    "its device    \n"))
                              .arg(n + 1)
                              .arg(m_master.lastReplyLength())
                              .arg(sizeof b);
                continue;
            }
            // Kept before the IDs are overwritten, to tell below whether the same device still
            // sits on the port.
            const uint32_t formerVendor = d.vendorId;
            const uint32_t formerDevice = d.deviceId;
            // The names are emptied so that those of the former device cannot survive: they come
            // from the catalogue or from the substitutes below.
            d.fileName.clear();
            d.vendorName.clear();
            d.productName.clear();
            d.minCycleTimeCode = b[0];
            d.isduSupported = b[1];
            d.ioLinkRevision = b[2];
            d.pdInLengthCode = b[3];
            d.pdOutLengthCode = b[4];
            // Both IDs arrive with the high octet first: 0x01 0x36 gives vendor 0x0136 = 310, and
            // 0x00 0x01 0x02 gives device 258.
            d.vendorId = static_cast<uint32_t>(b[5] << 8 | b[6]);
            d.deviceId = static_cast<uint32_t>(b[7] << 16 | b[8] << 8 | b[9]);
            // Another device without a catalogue entry keeps nothing of the one before: no
            // variables, process data, menus or pictures that are not its own.
            if (!catalog.FindByIds(d) && (d.vendorId != formerVendor || d.deviceId != formerDevice))
                d.clearDescribed();
            d.portSetting = assignedSetting(d.ioLinkRevision, b[0]);
            // Substitute names for a device the catalogue does not name: vendor 310 becomes
            // "Vendor(0x0136)", device 258 "Device(0x00000102)". Only the digits are turned to
            // upper case, so the x stays small.
            if (d.deviceId != 0) {
                if (d.vendorName.isEmpty())
                    d.vendorName = QStringLiteral("Vendor(0x%1)").arg(QStringLiteral("%1").arg(d.vendorId, 4, 16, QLatin1Char('0')).toUpper());
                if (d.productName.isEmpty())
                    d.productName = QStringLiteral("Device(0x%1)").arg(QStringLiteral("%1").arg(d.deviceId, 8, 16, QLatin1Char('0')).toUpper());
            }
            if (d.ioLinkRevision != 0) {
                // Reached without a name when a device answers with a revision but with device ID
                // 0, which got no substitute above.
                if (d.productName.isEmpty())
                    d.productName = QStringLiteral("IO-Link Device");
                // The file that describes the device, where one does: two files may name the same.
                const QString file = d.fileName.isEmpty() ? QString()
                                                          : QStringLiteral(" (%1)").arg(QFileInfo(d.fileName).fileName());
                report += QStringLiteral("Port%1: Found Device %2 %3%4    \n").arg(n + 1).arg(d.vendorName, d.productName, file);
            } else {
                report += QStringLiteral("Port%1: no Device found    \n").arg(n + 1);
            }
        }
        // The user sees the report before the fields change and the configuration is applied.
        forms::MsgBox::show(this, report, QStringLiteral("Information"), forms::MsgBox::Icon::Information);
        for (int n = 0; n < 4; ++n)
            m_ports[static_cast<size_t>(n)]->setText(fieldText(m_master.ports[static_cast<size_t>(n)]));
        ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
    });
}

void dlgIOLinkGen::OnOptimizedMode()
{
    // Taken before configurationRead, which may redraw the box and so lose what the user clicked.
    // A click on a box in its middle state makes it checked.
    const bool on = m_optimized->isChecked();
    if (!configurationRead())
        return;
    guarded([&] {
        forms::Hourglass wait;
        // The option is one for the whole terminal but is kept as a bit in each port's setting, so
        // all ports are changed alike and the other bits stay.
        for (IOLINKDEVICEDESCRIPTION& d : m_master.ports) {
            if (on)
                d.portSetting |= port::optimizedMode;
            else
                d.portSetting &= ~port::optimizedMode;
            d.portSetting |= port::portChanged;
        }
        ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
    });
    // Shows the result as held by the terminal: if the write stopped after some ports, the box
    // goes to its middle state.
    ShowPortDevices();
}

// Switches the terminal between the fixed interface, code 3, and code 1. Only the way back to 1
// also marks the ports as changed and applies their configuration again.
void dlgIOLinkGen::OnFixed14ByteYBus()
{
    const bool fixed = m_fix14->isChecked();
    if (!configurationRead())
        return;
    guarded([&] {
        forms::Hourglass wait;
        const int16_t code = fixed ? 3 : 1;
        // Remembered before the call, since the failure message has to tell about the mode that
        // was there before.
        const int16_t before = m_master.terminalBusMode;
        const int32_t result = m_master.SetTerminalBusMode(code);
        const QString failure = m_master.terminalBusModeFailure(result);
        wait.release();
        if (!failure.isEmpty()) {
            forms::MsgBox::show(this, QStringLiteral("%1: %2. %3")
                                          .arg(m_master.terminalBusModeHead(QStringLiteral("set"), code, result), failure,
                                               m_master.terminalBusModeAfter(before)),
                                QStringLiteral("QT6004 Error"), forms::MsgBox::Icon::Critical);
            // Leaves only the lambda: ShowPortDevices below still runs and puts the box back to
            // the mode the master knows.
            return;
        }
        if (fixed) {
            forms::MsgBox::show(this, QStringLiteral("set YBus Interface fix to 14"), QStringLiteral("Info"));
        } else {
            forms::Hourglass busy;
            for (IOLINKDEVICEDESCRIPTION& d : m_master.ports)
                d.portSetting |= port::portChanged;
            ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
        }
    });
    ShowPortDevices();
}

QString dlgIOLinkGen::exportPath() const
{
    // Without a folder of its own the page exports to the user data folder.
    const QString folder = m_exportFolder.isEmpty() ? paths::userDataFolder() : m_exportFolder;
    return QDir(folder).filePath(QStringLiteral("GxSmIoLinkSettings.xml"));
}

// Called for each typed character; it does nothing until KeySequence::check reports the complete
// sequence.
void dlgIOLinkGen::CheckKeySequence(QChar c)
{
    if (!KeySequence::check(c))
        return;
    // The export of the host's description: without a host, or when the file cannot be written,
    // the user is told so.
    const QString path = exportPath();
    try {
        const xml::Document doc = m_master.GetHostDocument();
        // An empty document is not saved, so a missing host leaves no empty file behind; both
        // cases give the same message.
        if (doc.isEmpty() || !doc.save(path)) {
            forms::MsgBox::show(this, QStringLiteral("File:\n\"%1\"\ncould not be created").arg(path), QStringLiteral("Info"),
                                forms::MsgBox::Icon::Exclamation);
            return;
        }
    } catch (const ComError& e) {
        // An error thrown while the host is asked is caught here and told with its own text, so
        // the key press does not pass it on.
        forms::MsgBox::show(this, QStringLiteral("File:\n\"%1\"\ncould not be created: %2").arg(path, QString::fromStdString(e.what())),
                            QStringLiteral("Info"), forms::MsgBox::Icon::Exclamation);
        return;
    }
    forms::MsgBox::show(this, QStringLiteral("File:\n\"%1\"\nsuccessful created").arg(path), QStringLiteral("Info"));
}

} // namespace tvk::iolink
