/*
 * Builds the VD9500 page and carries values between it and the panel. A refresh with a box number
 * and a listed device leads to readAll, which blanks the fields, reads the dual-port image and
 * lets DataToView fill them. The status record comes next, and the two support boxes it sets
 * decide whether the net id and the terminal words are read. Those boxes are also state for later:
 * a partially checked one means not read, and WriteSettings and the commands go by them. Apply
 * sends the net id the panel itself reports, not the text of the field.
 */
#include "views/panel/settings/clsVD9500Settings.h"

#include "platform/devcom/PanelLinkFrame.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/NumberText.h"
#include "interfaces/Language.h"

namespace tvk::panel {

using forms::controlName;
using forms::makeControl;

clsVD9500Settings::clsVD9500Settings(QWidget* parent) : PanelSettingsBase(parent)
{
    resize(forms::twipsToPixels(10500), forms::twipsToPixels(7000));
    QWidget* s = surface();
    QGroupBox* info = infoFrame(7200);
    label(info, QStringLiteral("Label1"), QStringLiteral("Boxnummer:"), 120, 480, 1095, 255);
    lblValueBoxNo = label(info, QStringLiteral("lblValueBoxNo"), QStringLiteral("BoxNo"), 1320, 480, 2000, 255);
    label(info, QStringLiteral("lblRelease"), QStringLiteral("Software release:"), 120, 720, 1700, 255);
    lblValueRelease = label(info, QStringLiteral("lblValueRelease"), QStringLiteral("Release"), 1920, 720, 1500, 255);
    label(info, QStringLiteral("lblRevision"), QStringLiteral("Software revision:"), 120, 960, 1700, 255);
    lblValueRevision = label(info, QStringLiteral("lblValueRevision"), QStringLiteral("Revision"), 1920, 960, 1500, 255);
    lblPLCIntfState = label(info, QStringLiteral("lblPLCIntfState"), QStringLiteral("PLC interface state: 0x0"), 120, 1320, 4200, 255);
    lblYBusDiagState = label(info, QStringLiteral("lblYBusDiagState"), QStringLiteral("Y Bus diagnosis state: 0x0"), 120, 1560, 4200, 255);
    chkPLCInterfaceSupport =
        check(info, QStringLiteral("chkPLCInterfaceSupport"), QStringLiteral("2 Byte PLC interface "), 5040, 480, 3255, 255);
    chkMailboxSupport = check(info, QStringLiteral("chkMailboxSupport"), QStringLiteral("NelmPexil mailbox"), 5040, 720, 3255, 255);
    label(info, QStringLiteral("Label4"), QStringLiteral("VD9500 PexilNetId:"), 5040, 1080, 2775, 255);
    editPexilNetId = makeControl<QLineEdit>(info, QStringLiteral("editPexilNetId"), 5040, 1320, 2295, 285);
    editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));
    // Disabling the group box disables its children with it, so the support boxes and the net id
    // field only show what was read; the user cannot change what WriteSettings and command later
    // test.
    info->setEnabled(false);

    auto* frame1 = makeControl<QGroupBox>(s, controlName(QStringLiteral("Frame"), 1), 240, 2280, 8655, 4200);
    label(frame1, QStringLiteral("Label2"), QStringLiteral("Terminals:"), 120, 240, 1500, 255);
    List1 = makeControl<QListWidget>(frame1, QStringLiteral("List1"), 120, 480, 4500, 3500);
    struct Command {
        const char* name;
        const char* text;
        int left, top;
        std::function<void(IPanelLink&)> call;
    };
    // The loop below builds a button from each row, so a new command needs only a row. The two
    // protection rows share one call and differ in its argument alone.
    const Command commands[] = {
        {"YBusReset", "Y Bus Reset", 4800, 480, [](IPanelLink& l) { panelResult("PLCIntfYBusReset", l.PLCIntfYBusReset()); }},
        {"VendorSettings", "Vendor Settings", 6720, 480, [](IPanelLink& l) { panelResult("PLCIntfVendorSettings", l.PLCIntfVendorSettings()); }},
        {"ProtectionON", "Write Protection ON", 4800, 960, [](IPanelLink& l) { panelResult("PLCIntfWriteProtection", l.PLCIntfWriteProtection(true)); }},
        {"ProtectionOFF", "Write Protection OFF", 6720, 960, [](IPanelLink& l) { panelResult("PLCIntfWriteProtection", l.PLCIntfWriteProtection(false)); }},
        {"CouplerReset", "Coupler Reset", 4800, 1440, [](IPanelLink& l) { panelResult("PLCIntfCouplerReset", l.PLCIntfCouplerReset()); }},
    };
    for (const Command& c : commands) {
        QPushButton* b = button(frame1, QString::fromLatin1(c.name), QString::fromLatin1(c.text), c.left, c.top, 1800, 375);
        // Caption and call are captured by value: the table is local to the constructor and gone
        // when a click arrives.
        connect(b, &QPushButton::clicked, this, [this, what = QString::fromLatin1(c.text), call = c.call] { command(what, call); });
    }
    auto* frame4 = makeControl<QGroupBox>(frame1, controlName(QStringLiteral("Frame"), 4), 4800, 2040, 3720, 1200);
    frame4->setTitle(QString::fromUtf8("VD9500 Prozessdatenlänge"));
    label(frame4, QStringLiteral("Label3"), QStringLiteral("Input: "), 120, 360, 1200, 255);
    lblInputLength = label(frame4, QStringLiteral("lblInputLength"), QStringLiteral("0"), 1440, 360, 1000, 255);
    label(frame4, QStringLiteral("Label5"), QStringLiteral("Output:"), 120, 720, 1200, 255);
    lblOutputLength = label(frame4, QStringLiteral("lblOutputLength"), QStringLiteral("0"), 1440, 720, 1000, 255);

    QPushButton* cancel = button(s, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 9000, 240, 1215, 375);
    cmdApply = button(s, QStringLiteral("cmdApply"), QString::fromUtf8("&Übernehmen"), 9000, 720, 1215, 375);
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    connect(cmdApply, &QPushButton::clicked, this, &clsVD9500Settings::cmdApply_Click);
}

std::span<const CaptionId> clsVD9500Settings::englishCaptions() const
{
    static const CaptionId captions[] = {{"cmdApply", 105}, {"cmdCancel", 104}, {"lblType", 2000}, {"Frame_4", 2022},
                                         {"Label1", 2025}};
    return captions;
}

QVariant clsVD9500Settings::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    takeArgumentsAndType(objDeviceNode, objDevCom, UserData);
    // Without a box number the opening ends here, with only the type line filled and nothing read
    // from the panel.
    const auto box = boxNumberOf(UserData);
    if (!box)
        return {};
    lblValueBoxNo->setText(QStringLiteral("Box ") + QString::number(*box));
    readAllWhenListed(objDeviceNode);
    return {};
}

void clsVD9500Settings::readAll()
{
    forms::Hourglass hourglass;
    beginRequests();
    // Withdrawn before the first request. DataToView alone sets it again, at its end, so a reading
    // that breaks off leaves Apply refused.
    m_read = false;
    if (panelLink()) {
        // Nothing of an earlier read, and none of the form's texts, stands as the panel's value.
        for (QLabel* l : {lblValueRelease, lblValueRevision, lblPLCIntfState, lblYBusDiagState, lblInputLength, lblOutputLength})
            l->clear();
        showNotRead(chkMailboxSupport);
        showNotRead(chkPLCInterfaceSupport);
        editPexilNetId->clear();
        List1->clear();
    }
    // DataToView takes bytes straight from the image, so it runs only after the image was read;
    // otherwise the fields stay as they were left above.
    if (ReadImage(kDpramSize))
        DataToView();
    hourglass.release();
    tellOutcome();
}

void clsVD9500Settings::DataToView()
{
    const PanelImage& im = image();
    auto hex = [&](int address) { return hexText(im.at(address)); };
    lblValueRelease->setText(hex(780));
    lblValueRevision->setText(hex(783));
    // readAll has cleared the whole label, so the leading text is put back together with the two
    // bytes.
    lblPLCIntfState->setText(QStringLiteral("PLC interface state: ") + hex(776) + QLatin1Char(' ') + hex(777));
    lblYBusDiagState->setText(QStringLiteral("Y Bus diagnosis state: ") + hex(772) + QLatin1Char(' ') + hex(773));
    lblInputLength->setText(QString::number(im.at(783)));
    lblOutputLength->setText(QString::number(im.at(782)));
    // Mailbox and PLC interface support in one read of the panel's status record.
    PanelState state;
    // When this read fails, both boxes keep the partially checked state from readAll, and neither
    // the net id nor the terminals are asked for.
    if (readStep(statusName(), [&] { state = panelLink()->State(); })) {
        setCheck(chkMailboxSupport, state.mbxSupport);
        setCheck(chkPLCInterfaceSupport, state.plcIntfSupport);
    }
    // Three outcomes: supported and listed reads the id; unsupported or not listed shows the zero
    // text; support not read while the mailbox is listed matches neither branch, and the field
    // stays blank.
    if (chkMailboxSupport->checkState() == Qt::Checked && m_mailbox) {
        // A net id not read is left blank, never shown as 0.0.0.0.0.0.
        const auto id = readNetId(netIdName());
        editPexilNetId->setText(id ? netIdText(*id) : QString());
    } else if (chkMailboxSupport->checkState() == Qt::Unchecked || !m_mailbox) {
        editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));   // not used: the form's text
    }
    if (chkPLCInterfaceSupport->checkState() == Qt::Checked) {
        std::vector<uint16_t> words(11, 0);
        List1->clear();
        // Rows are added only when the read succeeded, so a failed one leaves the list empty
        // rather than showing ten zero words.
        if (readStep(captionName(findChild<QLabel*>(QStringLiteral("Label2"))), [&] { panelResult("PLCIntfRead", panelLink()->PLCIntfRead(0, 9, 0, 10, words)); })) {
            for (int i = 0; i < 10; ++i) {
                const uint16_t v = words[static_cast<size_t>(i)];
                // The word is shown twice, as unsigned hexadecimal without leading zeros and as a
                // signed 16-bit number: 65534 in row 3 gives Terminal 3: 0xFFFE (-2).
                List1->addItem(QStringLiteral("Terminal %1: 0x%2 (%3)")
                                   .arg(i)
                                   .arg(QString::number(v, 16).toUpper())
                                   .arg(static_cast<int16_t>(v)));
            }
        }
    }
    m_read = readsWhole();
}

void clsVD9500Settings::WriteSettings()
{
    if (!chkMailboxSupport->isChecked() || !m_mailbox)
        return;
    // Read again from the panel, as the field is only a display; an empty result is told apart
    // below by whether the panel answered.
    const auto id = readNetId(netIdName());
    if (!id) {
        if (!panelSilent())
            forms::MsgBox::show(this, QStringLiteral("The PexilNetId of the VD9590 or VD9500 is not initialized!"), boxTitle());
        return;   // a net id whose read got no answer is told with the operation
    }
    // The mailbox's own net id is a read of its own: its answer lost is no write that may have taken.
    QString mailboxNetId;
    if (!readStep(QStringLiteral("Mailbox ") + netIdName(), [&] { mailboxNetId = panelLink()->PexilNetId(); }))
        return;
    bool refused = false;
    writeStep(netIdName(), [&] {
        // The six bytes of the net id land in bytes 6 to 11; bytes 0 to 5 stay zero, and the call
        // is told 12 bytes.
        std::vector<uint8_t> block(13, 0);
        std::copy(id->begin(), id->end(), block.begin() + 6);
        int32_t one = 1;
        const int32_t code = panelLink()->MbxWrite(mailboxNetId, 200, 0xF810, one, 12, block);
        // An answer lost and a request not sent are thrown, so writeStep handles them as a failed
        // step. Any other nonzero code is kept in refused and told after the step.
        if (devcom::panel::linkAnswerLost(code) || devcom::panel::linkNotSent(code))
            throw ComError(devcom::panel::linkNotSent(code) ? kPanelNotSent : kPanelAnswerLost,
                           "the mailbox write got no usable answer");
        refused = code != 0;
    });
    if (refused)
        forms::MsgBox::show(this, QStringLiteral("The PexilNetId of the VD9590 or VD9500 is not initialized!"), boxTitle());
}

QString clsVD9500Settings::netIdName() const
{
    return captionName(findChild<QLabel*>(QStringLiteral("Label4")));
}

void clsVD9500Settings::command(const QString& what, const std::function<void(IPanelLink&)>& call)
{
    // Tested before isChecked, because QCheckBox reports a partially checked box as checked; the
    // command would otherwise go out on an unread state.
    if (panelLink() && chkPLCInterfaceSupport->checkState() == Qt::PartiallyChecked) {
        forms::MsgBox::show(this, lang::isEnglish(languageId())
                                      ? QStringLiteral("Whether the panel has the PLC interface was not read: nothing was sent.")
                                      : QStringLiteral("Ob das Panel die SPS-Schnittstelle hat, wurde nicht gelesen: es wurde "
                                                       "nichts gesendet."));
        return;
    }
    if (!chkPLCInterfaceSupport->isChecked())
        return;
    beginRequests();
    writeStep(what, [&] { call(*panelLink()); });
    tellOutcome();
}

} // namespace tvk::panel
