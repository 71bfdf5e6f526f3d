#include "views/term/ethernet/EthernetControllerView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "interfaces/ComError.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Twips.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/LockedFocus.h"
#include "viewkit/TimedWait.h"

namespace tvk::term::ethernet {

using forms::controlName;
using forms::findControl;

namespace {

constexpr int kStatusTable = 120;
constexpr int kNameFirst = 13;
constexpr int kNameRegs = 10;
constexpr int kNameChars = 19;
// R0..R22: the addresses, the mode word and the whole name.
constexpr int kWriteRegs = kNameFirst + kNameRegs;

const char* const kRowGerman[6] = {"IP-Adresse", "SubNet Maske", "Default Gateway", "DNS Server 1", "DNS Server 2",
                                   "DNS Server 3"};
const char* const kRowEnglish[6] = {"IP address", "Subnet mask", "Default gateway", "DNS server 1", "DNS server 2",
                                    "DNS server 3"};

QString edit(const char* array, int index)
{
    return controlName(QString::fromLatin1(array), index);
}

} // namespace

EthernetControllerView::EthernetControllerView(bool withModeList, QWidget* parent)
    : CouplerViewBase(0, parent), m_withModeList(withModeList), m_name(kNameChars)
{
    const int frameHeight = withModeList ? 4680 : 7440;
    m_frame0 = buildForm(9000, frameHeight);
    QGroupBox* current = addFrame(m_frame0, QStringLiteral("fraEthernet1"), -1, QStringLiteral("Ethernet Einstellungen"),
                                  120, 120, 4320, 3480);
    QGroupBox* change = addFrame(m_frame0, QStringLiteral("fraEthernet2"), -1,
                                 QStringLiteral("Ethernet Einstellungen ändern"), 4560, 120, 4320, 3480);
    for (QGroupBox* f : {current, change})
        f->setFont(QFont(QStringLiteral("Verdana"), f->font().pointSize()));

    addLabel(current, QStringLiteral("lblEthernetStatus1"), -1, QStringLiteral("Ethernet Status"), 120, 390, 1560);
    auto* status = addLabel(current, QStringLiteral("txtEthernetStatus"), -1, QStringLiteral("txtEthernetStatus"), 1800,
                            360, 2400, 315);
    status->setAlignment(Qt::AlignCenter);
    addLabel(current, QStringLiteral("lblNW9x50"), 0, QStringLiteral("MAC-ID"), 120, 750, 1560);
    // The settings in force are shown, not edited: Apply writes none of them.
    auto* mac = forms::makeControl<QLineEdit>(current, QStringLiteral("editMacId"), 1800, 720, 2400, 285);
    mac->setText(QStringLiteral("editMacId"));
    mac->setReadOnly(true);

    if (withModeList) {
        addLabel(change, QStringLiteral("lblEthernetStatus2"), -1, QStringLiteral("Ethernet Status"), 120, 390, 1560);
        auto* combo = addCombo(change, QStringLiteral("cmbEthernetStatus"), -1, {}, 1800, 360, 2400);
        combo->setEditable(true);
        connect(combo, &QComboBox::activated, this, [this](int) {
            cmbEthernetStatus_Click();
            m_modePicked = m_mode.has_value();
        });
    }
    addLabel(change, QStringLiteral("lblNW9x50"), 1, QStringLiteral("Name"), 120, 750, 1560);
    auto* name = forms::makeControl<QLineEdit>(change, QStringLiteral("editDHCPName"), 1800, 720, 2400, 285);
    m_name.attach(name);
    m_name.show(QStringLiteral("editDHCPName"));

    for (int row = 0; row < 6; ++row) {
        const int top = 1080 + row * 360;
        addLabel(current, QStringLiteral("lblNW9x50"), 2 + row, QString::fromUtf8(kRowGerman[row]), 120, top + 30, 1560);
        addLabel(change, QStringLiteral("lblNW9x50"), 12 + row, QString::fromUtf8(kRowGerman[row]), 120, top + 30, 1560);
        for (int col = 0; col < 4; ++col) {
            const int left = 1800 + col * 600;
            auto* inForce = forms::makeControl<QLineEdit>(current, edit("editIpAddr", 4 * row + col), left, top, 540, 285);
            inForce->setText(QStringLiteral("000"));
            inForce->setReadOnly(true);
            forms::makeControl<QLineEdit>(change, edit("editTab100", 4 * row + col), left, top, 540, 285)
                ->setText(QStringLiteral("000"));
        }
    }

    const int reportWidth = withModeList ? 8760 : 4200;
    auto* report = addLabel(m_frame0, QStringLiteral("lblReport"), -1, QString(), 120, 3720, reportWidth, 600);
    report->setWordWrap(true);
    m_progress = forms::makeControl<QProgressBar>(m_frame0, QStringLiteral("prgReboot"), 120, 4380, reportWidth, 240);
    m_progress->setRange(0, 100);
    m_progress->hide();
    // The narrow notice of a coupler without the mode list takes the lines its text needs, and the
    // progress bar moves down below it.
    setApplyNotice(true);
    report->ensurePolished();
    const int missing = report->heightForWidth(report->width()) - report->contentsRect().height();
    setApplyNotice(false);
    if (missing > 0) {
        report->resize(report->width(), report->height() + missing);
        m_progress->move(m_progress->x(), m_progress->y() + missing);
        if (m_frame0->height() < m_progress->geometry().bottom() + forms::twipsToPixels(120))
            m_frame0->resize(m_frame0->width(), m_progress->geometry().bottom() + forms::twipsToPixels(120));
    }
}

QString EthernetControllerView::applyNoticeText()
{
    return QStringLiteral("Spend time for coupler-reboot, coupler still in process.\r\n"
                          "If you choose the communication via Nelm then reconnect to coupler.");
}

EthernetControllerView::~EthernetControllerView() = default;

clsSpecificNJ9550::clsSpecificNJ9550(QWidget* parent) : EthernetControllerView(true, parent)
{
    UserControl_Initialize();
}

// --- Initialisation --------------------------------------------------------------------------

void EthernetControllerView::InitControls()
{
    ResetFields();
    if (auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus"))) {
        combo->clear();
        for (Mode m : {Mode::FixedIp, Mode::Dhcp, Mode::BootP, Mode::BootPSave})
            combo->addItem(modeCaption(m));
        combo->setEditText(QString());
    }
}

void EthernetControllerView::ResetFields()
{
    // Nothing is shown as read before it is: every value field stands blank and grey until its read
    // answers, and then shows what was read in a white field. The state in force, the mode to write
    // and the name stand blank too (the name and the mode list grey) until their reads answer.
    setStatus(QString(), nullptr);
    if (auto* status = findControl<QLabel>(this, QStringLiteral("txtEthernetStatus")))
        status->setStyleSheet(QString());
    if (auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus"))) {
        combo->setStyleSheet(QString());
        combo->setEnabled(false);
    }
    m_name.show(QString());
    enableField(QStringLiteral("editDHCPName"), false);
    if (auto* mac = findControl<QLineEdit>(this, QStringLiteral("editMacId"))) {
        mac->setEnabled(false);
        mac->clear();
        mac->setAlignment(Qt::AlignCenter);
    }
    for (int i = 0; i < 24; ++i) {
        if (auto* f = findControl<QLineEdit>(this, edit("editIpAddr", i))) {
            f->clear();
            f->setAlignment(Qt::AlignCenter);
            f->setEnabled(false);
        }
        if (auto* f = findControl<QLineEdit>(this, edit("editTab100", i))) {
            f->clear();
            f->setAlignment(Qt::AlignCenter);
            f->setEnabled(false);
        }
    }
}

void EthernetControllerView::InitLanguage(int32_t languageId)
{
    if (languageId != lang::English)
        return;
    setCaption(this, QStringLiteral("fraEthernet1"), QStringLiteral("Ethernet Settings"));
    setCaption(this, QStringLiteral("fraEthernet2"), QStringLiteral("Change Ethernet Settings"));
    setCaption(this, QStringLiteral("lblEthernetStatus1"), QStringLiteral("Ethernet State"));
    setCaption(this, QStringLiteral("lblEthernetStatus2"), QStringLiteral("Ethernet State"));
    for (int row = 0; row < 6; ++row) {
        setCaption(this, controlName(QStringLiteral("lblNW9x50"), 2 + row), QString::fromLatin1(kRowEnglish[row]));
        setCaption(this, controlName(QStringLiteral("lblNW9x50"), 12 + row), QString::fromLatin1(kRowEnglish[row]));
    }
}

QVariant EthernetControllerView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    QVariant result = CouplerViewBase::RefreshData(objDeviceNode, objDevCom, UserData);
    if (position() != -1 && !m_failures.isEmpty())
        showFailure();
    fitControlsToText();
    noteShown();
    return result;
}

// --- Display ---------------------------------------------------------------------------------

void EthernetControllerView::setStatus(const QString& caption, const char* background)
{
    if (auto* status = findControl<QLabel>(this, QStringLiteral("txtEthernetStatus"))) {
        status->setText(caption);
        if (background)
            status->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(background)));
    }
    if (auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus"))) {
        combo->setEditText(caption);
        if (background)
            combo->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; }").arg(QLatin1String(background)));
    }
}

void EthernetControllerView::setMode(std::optional<Mode> mode)
{
    if (!mode)
        return;   // no mode: the fields keep their states
    m_mode = mode;
    const bool fixed = *mode == Mode::FixedIp;
    for (int i = 0; i < 24; ++i) {
        if (auto* f = findControl<QLineEdit>(this, edit("editTab100", i)))
            f->setEnabled(windowRead() && (fixed || i >= 12));   // a field not read stays grey
    }
}

void EthernetControllerView::cmbEthernetStatus_Click()
{
    auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus"));
    if (!combo)
        return;
    const QString text = combo->currentText();
    std::optional<Mode> picked;
    for (Mode m : {Mode::FixedIp, Mode::BootP, Mode::Dhcp, Mode::BootPSave}) {
        if (text == modeCaption(m))
            picked = m;
    }
    if (picked)
        setMode(picked);
}

void EthernetControllerView::DataToView()
{
    ResetFields();
    m_failures.clear();
    m_statusRead = false;
    // The mode to write is known again only from the state read now (or the user's pick).
    m_mode.reset();
    m_modePicked = false;
    m_modeUnknown.clear();
    forms::Hourglass hourglass;
    clsConvertXml convert;
    convert.GetTableLength(deviceNode(), kStatusTable, m_tab120Length);
    if (!isOnline()) {
        m_modeUnknown = pick(QStringLiteral("Offline: vom Controller wurde nichts gelesen."),
                             QStringLiteral("Offline: nothing was read from the controller."));
        m_failures << m_modeUnknown;
        return;
    }
    // The settings of table 100 are shown whatever else can be read: Apply writes them back.
    if (windowRead()) {
        std::array<int32_t, kNameRegs> name{};
        for (int i = 0; i < kNameRegs; ++i)
            name[static_cast<size_t>(i)] = cell(kNameFirst + i);
        m_name.show(unpackName(name));
        enableField(QStringLiteral("editDHCPName"), true);
        if (auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus")))
            combo->setEnabled(true);
        for (int k = 0; k < 12; ++k) {
            showNumber(edit("editTab100", 2 * k), lowByte(cell(k)));
            showNumber(edit("editTab100", 2 * k + 1), highByte(cell(k)));
        }
        for (int i = 0; i < 24; ++i)
            enableField(edit("editTab100", i), true);
    }
    if (!m_withModeList)
        setEnabledAll({"editTab100_3"}, false);   // shown and written back as read
    if (!windowRead() && windowLost()) {
        // The opening stops at its first lost answer: the settings in force are not asked for.
        m_modeUnknown = pick(QStringLiteral("Die Tabelle 100 wurde nicht gelesen; das Lesen hielt dort an, die Einstellungen in Kraft wurden nicht gelesen."),
                             QStringLiteral("Table 100 was not read; reading stopped there, the settings in force were not read."));
        m_failures << m_modeUnknown;
        return;
    }
    if (m_tab120Length <= 0) {
        // No register of the settings in force to read: nothing of them is shown as read, and no
        // mode comes from them. The MAC address is read all the same.
        m_modeUnknown = pick(QStringLiteral("Die Gerätebeschreibung nennt keine Register der Tabelle 120 (Einstellungen "
                                            "in Kraft); sie wurden nicht gelesen."),
                             QStringLiteral("The device description names no registers of table 120 (settings in "
                                            "force); they were not read."));
        m_failures << m_modeUnknown;
        showMac();
        return;
    }
    {
        int32_t err = ComErrNo;
        QString why;
        try {
            err = devCom()->VbRegSyncReadReq(0, kStatusTable, 0, m_tab120Length, m_tab120.data());
            why = comErrText(err);
        } catch (const ComError& e) {
            err = e.number() != ComErrNo ? e.number() : -1;
            why = QString::fromStdString(e.what());
        }
        if (err != ComErrNo) {
            m_modeUnknown = pick(QStringLiteral("Die Tabelle 120 (Einstellungen in Kraft) wurde nicht gelesen (%1)."),
                                 QStringLiteral("Table 120 (settings in force) was not read (%1)."))
                                .arg(why);
            m_failures << m_modeUnknown;
            return;
        }
    }
    m_statusRead = true;

    // The state in force is shown (and gives the mode) whatever becomes of the MAC address.
    const int32_t r0 = m_tab120[0];
    const QString caption = statusCaption(r0, !m_withModeList);
    if (m_withModeList) {
        if (!caption.isEmpty())
            setStatus(caption, "#bfcddb");
        cmbEthernetStatus_Click();
        m_modePicked = false;
    }
    if (caption.isEmpty()) {
        setStatus(QString(), nullptr);
        m_modeUnknown = pick(QStringLiteral("Der Controller meldet keine bekannte Adressart (Tabelle 120 R0 = 0x%1)."),
                             QStringLiteral("The controller reports no known address mode (table 120 R0 = 0x%1)."))
                            .arg(r0 & 0xFFFF, 4, 16, QLatin1Char('0'));
        m_failures << m_modeUnknown;
    }
    for (int k = 0; k < 12; ++k) {
        showNumber(edit("editIpAddr", 2 * k), lowByte(m_tab120[static_cast<size_t>(2 + k)]));
        showNumber(edit("editIpAddr", 2 * k + 1), highByte(m_tab120[static_cast<size_t>(2 + k)]));
    }
    for (int i = 0; i < 24; ++i)
        enableField(edit("editIpAddr", i), true);
    addressShown();
    if (!m_withModeList) {
        showMode(r0);
        setMode(reportedMode(r0));
        // The fourth byte of the IP address is shown and written back as read.
        setEnabledAll({"editTab100_3"}, false);
    }

    showMac();
}

void EthernetControllerView::showMac()
{
    // The MAC address answered is shown whatever is known of the settings in force.
    EthernetBlock block{};
    const int32_t result = service().ReadEthernetBlockReq(devCom().get(), block.data());
    if (result != 0) {
        showText(QStringLiteral("editMacId"), QString());   // no MAC address that was not read
        m_failures << pick(QStringLiteral("Die MAC-Adresse wurde nicht gelesen (Ergebnis %1)."),
                           QStringLiteral("The MAC address was not read (result %1)."))
                          .arg(result);
        return;
    }
    showText(QStringLiteral("editMacId"), controllerMacText(block));
    enableField(QStringLiteral("editMacId"), true);
}

void EthernetControllerView::enableField(const QString& name, bool on)
{
    if (auto* f = findControl<QLineEdit>(this, name))
        f->setEnabled(on);
}

void EthernetControllerView::showFailure()
{
    if (auto* l = findControl<QLabel>(this, QStringLiteral("lblReport"))) {
        l->setText(m_failures.join(u' '));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: #ff0000; background-color: #a0a0a0;"));
    }
    // "Communication failed" stands only in the state in force, a label, and only where it was not
    // read. A field the user edits (the mode list, the name) shows no such text as its value, since
    // Apply would send it: it stays blank, and the report line says what failed.
    if (isOnline() && !m_statusRead && m_tab120Length > 0) {
        if (auto* status = findControl<QLabel>(this, QStringLiteral("txtEthernetStatus")))
            status->setText(QStringLiteral("Communication failed"));
    }
}

// --- Apply -----------------------------------------------------------------------------------

std::optional<int> EthernetControllerView::takeByte(int field)
{
    const auto v = takeNumber(edit("editTab100", field), controlName(QStringLiteral("lblNW9x50"), 12 + field / 4), 0, 255);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

bool EthernetControllerView::ViewToData()
{
    // The fixed addresses are only written in the FIXED IP mode; the DNS servers always. Without a
    // mode every field is taken, since the mode chosen next may write them all.
    const int first = m_mode && *m_mode != Mode::FixedIp ? 12 : 0;
    std::array<int, 24> bytes{};
    // Every field is read, so that all refused ones are named at once: the entries first, so that
    // a refused one keeps the focus, then the mode.
    for (int f = first; f < 24; ++f) {
        if (const auto b = takeByte(f))
            bytes[static_cast<size_t>(f)] = *b;
    }
    if (m_name.changed()) {
        if (const QString refused = nameRefusal(m_name.text(), kNameChars, languageId()); !refused.isEmpty())
            refuseEntry(QStringLiteral("editDHCPName"), captionOf(controlName(QStringLiteral("lblNW9x50"), 1)), refused);
    }
    if (!m_mode) {
        // Without a mode nothing of the entries would be written: the table would go back as read,
        // and the reboot asked for, as if the entries had been taken. The refusal names the read
        // that gave no mode.
        const QString why = m_modeUnknown;
        if (m_withModeList)
            refuseField(QStringLiteral("cmbEthernetStatus"),
                        pick(QStringLiteral("Es ist keine Adressart gewählt, und die Adressart in Kraft ist nicht "
                                            "bekannt: %1 Wähle eine unter „%2“."),
                             QStringLiteral("No address mode is chosen, and the mode in force is not known: %1 "
                                            "Choose one under \"%2\"."))
                            .arg(why, captionOf(QStringLiteral("lblEthernetStatus2"))));
        else
            refuseField(QStringLiteral("txtEthernetStatus"),
                        pick(QStringLiteral("Die Adressart in Kraft ist nicht bekannt: %1"),
                             QStringLiteral("The address mode in force is not known: %1"))
                            .arg(why));
        return false;
    }
    if (anyRefused())
        return false;
    for (int k = first / 2; k < 12; ++k)
        cell(k) = packBytes(bytes[static_cast<size_t>(2 * k)], bytes[static_cast<size_t>(2 * k + 1)]);
    // The mode word goes back as read unless the user picked a mode: the mode in force is no
    // source of it (a mode stored and not yet in force stays).
    if (m_modePicked)
        cell(12) = modeWord(*m_mode);
    // The name registers are written anew only for a name the user changed.
    if (m_name.changed()) {
        std::array<int32_t, kNameRegs> name{};
        packName(m_name.text(), kNameChars, name);
        for (int i = 0; i < kNameRegs; ++i)
            cell(kNameFirst + i) = name[static_cast<size_t>(i)];
    }
    return true;
}

int32_t EthernetControllerView::writeCount() const
{
    return std::min(registerCount(), kWriteRegs);
}

int32_t EthernetControllerView::registersShown() const
{
    return kWriteRegs;
}

bool EthernetControllerView::needsSecondWait(const QString& statusBefore) const
{
    const auto* status = findControl<QLabel>(const_cast<EthernetControllerView*>(this), QStringLiteral("txtEthernetStatus"));
    // The address in force 0, or not read: the controller is not back yet.
    const QString first = fieldText(edit("editIpAddr", 0));
    return (status && status->text() == statusBefore) || first == QLatin1String("0") || first.isEmpty();
}

void EthernetControllerView::setApplyNotice(bool on)
{
    auto* l = findControl<QLabel>(this, QStringLiteral("lblReport"));
    if (!l)
        return;
    if (on) {
        l->setText(applyNoticeText());
        l->setStyleSheet(QStringLiteral("background-color: #ffff00; border: 1px solid black;"));
    } else {
        l->setText(QString());
        l->setStyleSheet(QString());
    }
}

void EthernetControllerView::cmdApply_Click()
{
    if (m_wait)
        return;
    QString statusBefore;
    if (auto* combo = findControl<QComboBox>(this, QStringLiteral("cmbEthernetStatus")))
        statusBefore = combo->currentText();
    if (!beginApply())
        return;
    setApplyNotice(true);
    // What was typed is shown over the read-back when the write did not go through.
    holdTyped();
    const bool written = WriteRegisters();
    typedWritten(written);
    if (written) {
        const auto answer = forms::MsgBox::show(this, lang::rebootQuestion(languageId()), lang::rebootTitle(languageId()),
                                                forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo);
        if (answer == forms::MsgBox::Result::Yes) {
            try {
                if (const int32_t reset = service().ResetSoftwareReq(devCom().get()); reset != 0)
                    tell(lang::rebootNotDone(languageId(), reset), true);
            } catch (const std::exception& e) {
                tell(QString::fromStdString(e.what()), true);
            }
            startWait([this, statusBefore] { afterRebootWait(statusBefore, true); });
            return;
        }
    }
    afterRebootWait(statusBefore, written);
}

void EthernetControllerView::afterRebootWait(const QString& statusBefore, bool written)
{
    ReadRegisters();
    DataToView();
    noteShown();
    layTypedOver();
    if (written && needsSecondWait(statusBefore)) {
        startWait([this] {
            ReadRegisters();
            DataToView();
            noteShown();
            finishApply();
        });
        return;
    }
    finishApply();
}

void EthernetControllerView::finishApply()
{
    setApplyNotice(false);
    if (!m_failures.isEmpty())
        showFailure();
}

void EthernetControllerView::startWait(std::function<void()> then)
{
    // The controls locked during the wait give the focus away; it comes back at the end.
    m_focus.before(this);
    setEnabledAll({"cmdApply", "fraEthernet2", "frmDipSchalter"}, false);
    m_focus.locked();
    m_progress->setValue(0);
    m_progress->show();
    m_wait = new TimedWait(
        this, kRebootWaitMs, [this](int percent) { m_progress->setValue(percent); },
        [this, then = std::move(then)] {
            m_wait->deleteLater();
            m_wait = nullptr;
            m_progress->hide();
            setEnabledAll({"cmdApply", "fraEthernet2", "frmDipSchalter"}, true);
            m_focus.back();
            then();
        });
}

} // namespace tvk::term::ethernet
