/*
 * Builds the controls of the Settings page and of its Advanced dialog in code, shows the port's
 * stored settings in them and carries each change back. The port's description is the shared
 * state: onSetActive() fills the controls from it, and the handlers alter its portSetting word. A
 * handler goes through change(), which marks the port and applies the configuration; vendor check,
 * device check, port mode and cycle time then call writeSettings() for the master's own object.
 * The Advanced dialog works on plain int fields that OnAdvanced() fills before exec() and reads
 * back after OK.
 */
#include "ext/iolink/view/SettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/master/CycleTime.h"
#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::iolink {

namespace {

// Parents, names and places a control, then hands it back with its own type, so that creation and
// assignment to the member fit in one statement. The parent owns the control from here on and
// deletes it.
template <class T>
T* control(QWidget* parent, const QString& name, int x, int y, int w, int h, T* c)
{
    c->setParent(parent);
    c->setObjectName(name);
    placeDlu(c, x, y, w, h);
    return c;
}

void label(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    placeDlu(new QLabel(text, parent), x, y, w, h);
}

// The box is a sibling of the controls that appear inside it, not their parent, so their positions
// count from the page and not from the box. Callers create the box first: in Qt a later sibling
// lies on top, and a box made afterwards would cover its controls.
void group(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* g = new QGroupBox(text, parent);
    placeDlu(g, x, y, w, h);
}

QLineEdit* readOnly(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* e = control(parent, name, x, y, w, h, new QLineEdit);
    e->setReadOnly(true);
    return e;
}

// The settings object of port p: 0x8000 + 16 p, subindex s.
uint32_t settingsOffset(int port, int subindex)
{
    // The index fills the upper 16 bits and the subindex the lower ones. Port 2 (counted from 0)
    // with subindex 0x22 gives 0x8020 and so 0x80200022.
    return (static_cast<uint32_t>(0x8000 + 0x10 * port) << 16) | static_cast<uint32_t>(subindex);
}

} // namespace

// Only builds the controls; their states are set in exec(). Cancel goes straight to reject(), so
// the public fields then keep what the caller put in.
dlgSettingsAdvanced::dlgSettingsAdvanced(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSettingsAdvanced"));
    setWindowTitle(QStringLiteral("Advanced"));
    resize(dluRect(0, 0, 223, 133).size());
    auto* ok = control(this, QStringLiteral("cmdOK"), 160, 110, 50, 14, new QPushButton(QStringLiteral("OK")));
    ok->setDefault(true);
    auto* cancel = control(this, QStringLiteral("cmdCancel"), 100, 110, 50, 14, new QPushButton(QStringLiteral("Cancel")));
    group(this, QStringLiteral("Timestamp"), 123, 3, 87, 37);
    m_timestamp = control(this, QStringLiteral("chkTimestampInput"), 130, 20, 57, 10, new QCheckBox(QStringLiteral("enable Input")));
    group(this, QStringLiteral("Data Storage"), 7, 3, 86, 55);
    m_storage = control(this, QStringLiteral("chkDataStorage"), 15, 22, 37, 10, new QCheckBox(QStringLiteral("enable")));
    m_upload = control(this, QStringLiteral("chkDataStorageUpload"), 24, 36, 61, 10, new QCheckBox(QStringLiteral("enable upload")));
    group(this, QStringLiteral("Process Data Format"), 7, 67, 86, 34);
    m_octets = control(this, QStringLiteral("chkOnlyOctetString"), 14, 82, 70, 10, new QCheckBox(QStringLiteral("only Octet String")));
    connect(ok, &QPushButton::clicked, this, &dlgSettingsAdvanced::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user's action and not from setChecked(), so exec() can set the
    // storage box without OnDataStorageEnable() overwriting the upload box.
    connect(m_storage, &QCheckBox::clicked, this, &dlgSettingsAdvanced::OnDataStorageEnable);
    forms::growToText(this);
}

// Copies the public fields into the boxes each time the dialog is opened, so the caller must set
// them before this call. Values set later are not shown.
int dlgSettingsAdvanced::exec()
{
    m_timestamp->setChecked(timestampInput != 0);
    m_storage->setChecked(dataStorage != 0);
    m_upload->setChecked(dataStorageUpload != 0);
    m_octets->setChecked(onlyOctetString != 0);
    m_storage->setEnabled(dataStorageAllowed != 0);
    // Upload depends on storage: its box can be used only while storage is on, here by the field
    // and later by OnDataStorageEnable().
    m_upload->setEnabled(dataStorage != 0);
    return QDialog::exec();
}

// Upload follows storage in both directions: switching storage on ticks it as well, switching
// storage off unticks and greys it. With storage on, the user may still untick upload alone.
void dlgSettingsAdvanced::OnDataStorageEnable()
{
    m_upload->setEnabled(m_storage->isChecked());
    m_upload->setChecked(m_storage->isChecked());
}

// The one place where the boxes flow back into the public fields. The caller may read them as the
// user's choice once exec() has returned Accepted.
void dlgSettingsAdvanced::onOk()
{
    timestampInput = m_timestamp->isChecked();
    dataStorage = m_storage->isChecked();
    dataStorageUpload = m_upload->isChecked();
    onlyOctetString = m_octets->isChecked();
    accept();
}

// Lays out the page without any values; onSetActive() supplies them. The port is counted from 0
// inside and from 1 in what is shown or named, so port 0 becomes "Port1::Settings".
dlgIOLinkSettings::dlgIOLinkSettings(CGxExtPP& master, int port, QWidget* parent)
    : PageBase(master, port, parent)
{
    setObjectName(QStringLiteral("Port%1::Settings").arg(port + 1));
    resize(dluRect(0, 0, 420, 230).size());
    group(this, QStringLiteral("Information"), 35, 7, 252, 72);
    label(this, QStringLiteral("DeviceDescription:"), 47, 25, 60, 8);
    m_fileName = readOnly(this, QStringLiteral("txtDeviceDescription"), 113, 25, 150, 14);
    label(this, QStringLiteral("VendorID:"), 47, 42, 34, 8);
    m_vendorId = readOnly(this, QStringLiteral("txtVendorId"), 113, 42, 40, 14);
    label(this, QStringLiteral("DeviceID:"), 179, 42, 32, 8);
    m_deviceId = readOnly(this, QStringLiteral("txtDeviceId"), 215, 42, 46, 14);
    label(this, QStringLiteral("IO-Link Revision:"), 47, 60, 55, 8);
    m_revision = readOnly(this, QStringLiteral("txtRevision"), 113, 60, 40, 14);
    m_logo = control(this, QStringLiteral("picVendorLogo"), 300, 12, 15, 13, new QLabel);
    m_symbol = control(this, QStringLiteral("picDeviceSymbol"), 300, 90, 15, 13, new QLabel);
    group(this, QStringLiteral("Start-up checks"), 36, 87, 102, 54);
    m_checkVendor = control(this, QStringLiteral("chkCheckVendorId"), 54, 105, 66, 10, new QCheckBox(QStringLiteral("check VendorID")));
    m_checkDevice = control(this, QStringLiteral("chkCheckDeviceId"), 54, 122, 65, 10, new QCheckBox(QStringLiteral("check DeviceID")));
    group(this, QStringLiteral("Cycletime"), 180, 87, 108, 54);
    label(this, QStringLiteral("Master Cycletime in ms"), 198, 105, 74, 8);
    m_cycle = control(this, QStringLiteral("txtCycleTime"), 198, 117, 42, 14, new QLineEdit);
    m_setCycle = control(this, QStringLiteral("cmdSetCycleTime"), 246, 117, 24, 14, new QPushButton(QStringLiteral("set")));
    group(this, QStringLiteral("Communication mode"), 36, 147, 102, 42);
    m_mode = control(this, QStringLiteral("cboPortMode"), 54, 163, 80, 14, new QComboBox);   // wide enough for "communication"
    group(this, QStringLiteral("Error Reaction"), 179, 150, 107, 40);
    m_inputZero = control(this, QStringLiteral("chkInputZero"), 191, 166, 78, 10, new QCheckBox(QStringLiteral("Set Input Data to 0")));
    m_advanced = control(this, QStringLiteral("cmdAdvanced"), 35, 200, 102, 14, new QPushButton(QStringLiteral("Advanced")));

    connect(m_checkVendor, &QCheckBox::clicked, this, &dlgIOLinkSettings::OnCheckVendorId);
    connect(m_checkDevice, &QCheckBox::clicked, this, &dlgIOLinkSettings::OnCheckDeviceId);
    connect(m_setCycle, &QPushButton::clicked, this, &dlgIOLinkSettings::OnSetCycleTime);
    // currentIndexChanged also fires when the code itself clears, fills or selects, unlike the
    // clicked signals of the check boxes. Without the m_filling test, merely opening the page
    // would apply a port mode.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            OnPortModeChanged();
    });
    connect(m_inputZero, &QCheckBox::clicked, this, &dlgIOLinkSettings::OnInputZero);
    connect(m_advanced, &QPushButton::clicked, this, &dlgIOLinkSettings::OnAdvanced);
    forms::growToText(this);
    setMinimumSize(size());
}

// Reads the time back from the code held in the low bits of the setting word, so the field shows
// what is stored and not what was typed. OnSetCycleTime() relies on this to restore the field
// after a refusal.
void dlgIOLinkSettings::showCycleTime()
{
    m_cycle->setText(forms::interfaceLocale(LanguageHelper::current())
                         .toString(cycleTimeMs(static_cast<uint8_t>(description().portSetting & port::cycleTimeCode)), 'f', 1));
}

// Refills the page from the description on each activation. A revision of 0 is taken as no IO-Link
// device: the identity fields stay empty, the controls are disabled and the mode box merely
// displays the digital direction, if there is one.
void dlgIOLinkSettings::onSetActive()
{
    const IOLINKDEVICEDESCRIPTION& d = description();
    // Must be set before m_mode is first touched and stay set until its last selection, since
    // clear(), addItem() and setCurrentIndex() can each emit the change signal.
    m_filling = true;
    m_vendorId->clear();
    m_deviceId->clear();
    m_revision->clear();
    m_cycle->clear();
    m_fileName->setText(d.fileName);
    m_mode->clear();
    const bool device = d.ioLinkRevision != 0;
    m_checkVendor->setEnabled(device);
    m_checkDevice->setEnabled(device);
    m_setCycle->setEnabled(device);
    m_cycle->setEnabled(device);
    m_mode->setEnabled(device);
    m_inputZero->setEnabled(device);
    m_advanced->setEnabled(device);
    if (device) {
        // Upper case is applied to the digits before the prefix is added, so the "x" stays small:
        // 0x1ab is shown as "0x01AB".
        m_vendorId->setText(QStringLiteral("0x%1").arg(QStringLiteral("%1").arg(d.vendorId, 4, 16, QLatin1Char('0')).toUpper()));
        m_deviceId->setText(QStringLiteral("0x%1").arg(QStringLiteral("%1").arg(d.deviceId, 6, 16, QLatin1Char('0')).toUpper()));
        // The high nibble is the major and the low nibble the minor number: 0x11 is shown as "V
        // 1.1".
        m_revision->setText(QStringLiteral("V %1.%2").arg(d.ioLinkRevision >> 4).arg(d.ioLinkRevision & 0x0F));
        m_checkVendor->setChecked((d.portSetting & port::checkVendorId) != 0);
        m_checkDevice->setChecked((d.portSetting & port::checkDeviceId) != 0);
        showCycleTime();
        // The second argument is the mode number that OnPortModeChanged() reads back. It must come
        // from there and not from the index, because the entry for output is not present for every
        // device.
        m_mode->addItem(QStringLiteral("StdDigIn"), 1);
        m_mode->setCurrentIndex(0);
        if (d.pdOutLengthCode & 0x40) {
            m_mode->addItem(QStringLiteral("StdDigOut"), 2);
            m_mode->setCurrentIndex(1);
        }
        // Added last on purpose: count() - 1 then finds it at index 1 or, with StdDigOut present,
        // at index 2. The stored communication bit takes precedence over the selection made above.
        m_mode->addItem(QStringLiteral("communication"), 3);
        if (d.portSetting & port::communicationMode)
            m_mode->setCurrentIndex(m_mode->count() - 1);
        m_inputZero->setChecked((d.portSetting & port::inputZeroOnError) != 0);
        // The flag is set only after a picture was really obtained, so a failed load is tried
        // again at the next activation, while a successful one is not repeated.
        if (!d.vendorLogoPath.isEmpty() && !m_logoLoaded) {
            const QPixmap p = QPixmap::fromImage(loadPicture(d.vendorLogoPath));
            if (!p.isNull()) {
                m_logo->setPixmap(p.scaled(m_logo->size(), Qt::KeepAspectRatio));
                m_logoLoaded = true;
            }
        }
        if (!d.deviceSymbolPath.isEmpty() && !m_symbolLoaded) {
            const QPixmap p = QPixmap::fromImage(loadPicture(d.deviceSymbolPath));
            if (!p.isNull()) {
                m_symbol->setPixmap(p.scaled(m_symbol->size(), Qt::KeepAspectRatio));
                m_symbolLoaded = true;
            }
        }
    } else {
        // The mask leaves out bits 0x20 and 0x40, so both 0x01 and 0x41 count as 1 here.
        if ((d.pdInLengthCode & 0x9F) == 1)
            m_mode->addItem(QStringLiteral("StdDigIn"), 1);
        else if ((d.pdOutLengthCode & 0x9F) == 1)
            m_mode->addItem(QStringLiteral("StdDigOut"), 1);
        // If neither entry was added, count() is 0 and the index becomes -1, which leaves the box
        // without a selection.
        m_mode->setCurrentIndex(m_mode->count() - 1);
    }
    m_filling = false;
}

// The common path of the handlers for a single setting. The update works directly on the stored
// word, and portChanged is set after it and before the configuration is applied, so the mark is
// there when the master goes through it.
void dlgIOLinkSettings::change(const std::function<void(int32_t&)>& update)
{
    guarded([&] {
        forms::Hourglass wait;
        int32_t& s = description().portSetting;
        update(s);
        s |= port::portChanged;
        ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
    });
}

// Writes one value to the master's settings object of this port; does nothing outside host mode.
// The length is in bytes and must not exceed 4, the size of the buffer.
void dlgIOLinkSettings::writeSettings(int subindex, uint32_t value, int length)
{
    // The master's own port configuration object is reached through the host; on the master
    // terminal's registers the port registers carry these settings (ApplyPortConfiguration).
    if (!m_master.hostMode)
        return;
    guarded([&] {
        // The bytes are laid out low byte first whatever the machine's own order, so the first
        // ones carry the value also for short lengths: mode 3 with length 2 is sent as 03 00.
        uint8_t bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        const uint32_t offset = settingsOffset(m_port, subindex);
        // A result other than 0 is a failure and is reported with the offset taken apart again:
        // port 1 and subindex 0x22 read "Port2: ... 0x8010:22".
        if (m_master.WriteDeviceData(m_master.masterAddress, kGroupParameter, offset, static_cast<uint32_t>(length), bytes) != 0)
            forms::MsgBox::show(this,
                                QStringLiteral("Port%1: the master's port setting 0x%2:%3 was not written%4")
                                    .arg(m_port + 1)
                                    .arg(QStringLiteral("%1").arg(offset >> 16, 4, 16, QLatin1Char('0')).toUpper())
                                    .arg(QStringLiteral("%1").arg(offset & 0xFF, 2, 16, QLatin1Char('0')).toUpper())
                                    .arg(m_master.lastFailureSuffix()),
                                QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    });
}

// clicked arrives after the box has toggled, so isChecked() is already the new state. Besides the
// bit in the setting word, the master gets the vendor number to compare with, or 0 when the check
// is switched off.
void dlgIOLinkSettings::OnCheckVendorId()
{
    const bool on = m_checkVendor->isChecked();
    change([on](int32_t& s) { s = on ? (s | port::checkVendorId) : (s & ~port::checkVendorId); });
    writeSettings(0x05, on ? description().vendorId : 0, 4);
}

void dlgIOLinkSettings::OnCheckDeviceId()
{
    const bool on = m_checkDevice->isChecked();
    change([on](int32_t& s) { s = on ? (s | port::checkDeviceId) : (s & ~port::checkDeviceId); });
    writeSettings(0x04, on ? description().deviceId : 0, 4);
}

// The setting word only tells communication (3) from the digital modes, which both clear the bit.
// The mode number itself goes to the master's object as two bytes.
void dlgIOLinkSettings::OnPortModeChanged()
{
    const int mode = m_mode->currentData().toInt() & 0xFFFF;
    change([mode](int32_t& s) { s = mode == 3 ? (s | port::communicationMode) : (s & ~port::communicationMode); });
    writeSettings(0x28, static_cast<uint32_t>(mode), 2);
}

// This setting lives in the setting word alone; unlike the two checks, nothing is written to the
// master's object.
void dlgIOLinkSettings::OnInputZero()
{
    const bool on = m_inputZero->isChecked();
    change([on](int32_t& s) { s = on ? (s | port::inputZeroOnError) : (s & ~port::inputZeroOnError); });
}

void dlgIOLinkSettings::OnSetCycleTime()
{
    const IOLINKDEVICEDESCRIPTION& d = description();
    // A time is stored as typed or not at all: an emptied field gets back the stored time, and a
    // text that is no number, or a time no code stands for, is refused with nothing written. The
    // refusal names the text and the range: the device's minimum up to the longest time a code
    // stands for. The decimal separator of the interface language is taken as well as the point.
    const QString text = m_cycle->text().trimmed();
    if (text.isEmpty()) {
        showCycleTime();
        return;
    }
    // Each refusal shows its message first and then puts the stored time back in the field, so a
    // rejected text does not remain there looking like a setting.
    const auto refuse = [this](const QString& message) {
        forms::MsgBox::show(this, message, refusalTitle(), forms::MsgBox::Icon::Critical);
        showCycleTime();
    };
    // In the interface's language, as every refusal of the program.
    const int32_t language = LanguageHelper::current();
    const QString caption = QStringLiteral("Master Cycletime in ms");
    const QLocale numbers = forms::interfaceLocale(language);
    const QString shortest = numbers.toString(cycleTimeMs(d.minCycleTimeCode), 'f', 1);
    const QString longest = numbers.toString(cycleTimeMs(kLongestMasterCycleCode), 'f', 1);
    const auto ms = cycleTimeEntry(text, QLocale(), language);
    if (!ms) {
        refuse(refusalText(notANumberReason(caption, text, shortest, longest, language), language));
        return;
    }
    // Prepared before the checks because two of them need it: no code for the time, and a code
    // below the device's minimum.
    const QString outside = refusalText(outOfRangeReason(caption, text, shortest, longest, language), language);
    const QString tooShort = lang::pick(language, QStringLiteral("Zykluszeit zu kurz. "), QStringLiteral("CycleTime too short. "));
    const QString tooLong = lang::pick(language, QStringLiteral("Zykluszeit zu lang. "), QStringLiteral("CycleTime too long. "));
    QString why;
    const std::optional<uint8_t> code = masterCycleTimeCode(*ms, &why);
    if (!code) {
        // The kind of failure is recognised by the English wording of masterCycleTimeCode(), and
        // the fixed start is cut off by its length. From "CycleTime between two steps: A or B"
        // remains "A or B", which gets the decimal separator and the "or" of the interface
        // language. Changing that wording there means changing it here too.
        if (why.startsWith(QLatin1String("CycleTime between")))
            refuse(caption + QStringLiteral(": \"") + text
                   + lang::pick(language, QStringLiteral("\" ist keine Stufe der Zykluszeit ("),
                                QStringLiteral("\" is no step of the cycle time ("))
                   + why.mid(QStringLiteral("CycleTime between two steps: ").size())
                         .replace(u'.', forms::interfaceDecimalPoint(language))
                         .replace(QStringLiteral(" or "), lang::pick(language, QStringLiteral(" oder "), QStringLiteral(" or ")))
                   + QStringLiteral("). ") + nothingWrittenText(language));
        else
            refuse((*ms < 0 ? tooShort : tooLong) + outside);
        return;
    }
    // Compares codes, not milliseconds, and so relies on a longer time having a larger code.
    if (*code < d.minCycleTimeCode) {
        refuse(tooShort + outside);
        return;
    }
    const uint8_t c = *code;
    // The old code must be cleared before the new one is put in, or their bits would mix: 0x20
    // followed by 0x11 would give 0x31.
    change([c](int32_t& s) { s = (s & ~port::cycleTimeCode) | c; });
    writeSettings(0x22, c, 1);
    showCycleTime();
}

// Edits four bits of the setting word in one dialog. It does not use change() but sets all of them
// and applies the configuration once; after Cancel nothing has been touched.
void dlgIOLinkSettings::OnAdvanced()
{
    IOLINKDEVICEDESCRIPTION& d = description();
    dlgSettingsAdvanced dialog(this);
    dialog.timestampInput = (d.portSetting & port::timestampInput) != 0;
    // Up to revision 1.0 (0x10) data storage is not offered: its box is greyed and both storage
    // fields keep their default 0, so OK clears both storage bits.
    if (d.ioLinkRevision <= 0x10) {
        dialog.dataStorageAllowed = 0;
    } else {
        dialog.dataStorage = (d.portSetting & port::dataStorage) != 0;
        // The upload bit is read only with storage on, so the dialog never opens with upload
        // ticked and storage unticked.
        if (dialog.dataStorage)
            dialog.dataStorageUpload = (d.portSetting & port::dataStorageUpload) != 0;
    }
    dialog.onlyOctetString = (d.portSetting & port::onlyOctetString) != 0;
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto set = [](int32_t& s, int32_t bit, bool on) { s = on ? (s | bit) : (s & ~bit); };
    guarded([&] {
        int32_t& s = d.portSetting;
        set(s, port::timestampInput, dialog.timestampInput);
        set(s, port::dataStorage, dialog.dataStorage);
        set(s, port::dataStorageUpload, dialog.dataStorageUpload);
        set(s, port::onlyOctetString, dialog.onlyOctetString);
        s |= port::portChanged;
        ignoreResult(m_master.ApplyPortConfiguration(), CGxExtPP::kToldByTheMaster);
    });
}

} // namespace tvk::iolink
