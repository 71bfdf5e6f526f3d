/*
 * Shows a VD9590 panel and sends back the switches and the power-off delay the user can change.
 * DataToView is the hub: a reading on opening, Apply and a command that succeeded all lead to it,
 * and it blanks the page, fills it from one status record and then sets m_read. Check boxes are
 * kept in m_checks under their object names, and kFlags ties those names to the bools of the
 * record. Apply writes each setting as a step of its own and rereads within the same requests; a
 * command does the same after its one call.
 */
#include "views/panel/settings/clsVD9590Settings.h"

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "interfaces/Language.h"

namespace tvk::panel {

using forms::controlName;
using forms::makeControl;

namespace {

// The check boxes and the value of the panel's status each one shows.
struct Flag {
    const char* name;
    // Which bool of a PanelState to show, applied to a record with .* in DataToView.
    bool PanelState::*value;
};
// A name here must have been entered in m_checks by the constructor: operator[] of the map makes a
// null pointer for an unknown one, and DataToView passes that on to setCheck.
const Flag kFlags[] = {
    {"chkConfErr", &PanelState::confErr},           {"chkComErr", &PanelState::comErr},
    {"chkYBusErr", &PanelState::yBusErr},           {"chkPDLenErr", &PanelState::pdLenErr},
    {"chkEnableUPS", &PanelState::enableUPS},       {"chkDisplayOff", &PanelState::displayOff},
    {"chkKbdOff", &PanelState::kbdOff},             {"chkAkkuNotPresent", &PanelState::akkuNotPresent},
    {"chkAkkuWaiting", &PanelState::akkuWaiting},   {"chkAkkuCharged", &PanelState::akkuCharged},
    {"chkAkkuCharging", &PanelState::akkuCharging}, {"chkAkkuVoltageOK", &PanelState::akkuVoltageOK},
    {"chkExtVoltageOK", &PanelState::extVoltageOK}, {"chkMailboxSupport", &PanelState::mbxSupport},
    {"chkPLCInterfaceSupport", &PanelState::plcIntfSupport},
};

} // namespace

clsVD9590Settings::clsVD9590Settings(QWidget* parent) : PanelSettingsBase(parent)
{
    // With this set, cmdApply_Click rereads the panel itself before telling the outcome. Calling
    // readAll instead would start a new round of requests and tell a second time.
    m_readBackInApply = true;
    resize(forms::twipsToPixels(10500), forms::twipsToPixels(7600));
    QWidget* s = surface();
    // The type text ("VD9590-0000     (Control panel with UPS)") takes the room up to the right column,
    // which stands where the device map's does, clear of it.
    QGroupBox* info = infoFrame(3900);
    label(info, QStringLiteral("lblFirmware"), QStringLiteral("Firmware:"), 120, 480, 1095, 255);
    lblValueFirmware = label(info, QStringLiteral("lblValueFirmware"), QStringLiteral("Firmware"), 1320, 480, 3135, 255);
    label(info, QStringLiteral("lblAddress"), QStringLiteral("Adresse:"), 120, 720, 1095, 255);
    lblValueAddress = label(info, QStringLiteral("lblValueAddress"), QStringLiteral("Adresse"), 1320, 720, 2775, 255);
    label(info, QStringLiteral("lblIdentSwitch"), QStringLiteral("Ident Schalter:"), 120, 960, 1200, 255);
    lblValueIdentSwitch = label(info, QStringLiteral("lblValueIdentSwitch"), QStringLiteral("IdentSwitch"), 1320, 960, 3015, 255);
    m_checks["chkMailboxSupport"] = check(info, QStringLiteral("chkMailboxSupport"), QStringLiteral("NelmPexil mailbox"), 120, 1320, 3255, 255);
    m_checks["chkPLCInterfaceSupport"] =
        check(info, QStringLiteral("chkPLCInterfaceSupport"), QStringLiteral("2 Byte PLC interface "), 120, 1560, 3015, 255);
    m_checks["chkConfErr"] = check(info, QStringLiteral("chkConfErr"), QStringLiteral("Fehler: Konfiguration"), 5280, 240, 3255, 255);
    m_checks["chkComErr"] = check(info, QStringLiteral("chkComErr"), QStringLiteral("Fehler: Kommunikation"), 5280, 480, 3255, 255);
    m_checks["chkYBusErr"] = check(info, QStringLiteral("chkYBusErr"), QStringLiteral("Fehler: Y-Bus"), 5280, 720, 3255, 255);
    m_checks["chkPDLenErr"] = check(info, QStringLiteral("chkPDLenErr"), QString::fromUtf8("Fehler: Prozesdatenlänge"), 5280, 960, 3135, 255);
    label(info, QStringLiteral("Label1"), QStringLiteral("VD9590 PexilNetId:"), 5280, 1320, 2775, 255);
    editPexilNetId = makeControl<QLineEdit>(info, QStringLiteral("editPexilNetId"), 5280, 1560, 2295, 285);
    editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));
    // Disabled with all its children: the error flags, the support boxes and the net id field are
    // display only. Their state can still be read, and WriteSettings does so for the mailbox box
    // and the net id.
    info->setEnabled(false);

    auto* frame1 = makeControl<QGroupBox>(s, controlName(QStringLiteral("Frame"), 1), 240, 2280, 8655, 4800);
    auto* frame3 = makeControl<QGroupBox>(frame1, controlName(QStringLiteral("Frame"), 3), 120, 240, 5000, 4400);
    frame3->setTitle(QStringLiteral("USV"));
    label(frame3, QStringLiteral("lblDelayTime"), QString::fromUtf8("USV-Abschaltverzögerung:"), 120, 360, 2600, 255);
    Combo1 = makeControl<QComboBox>(frame3, QStringLiteral("Combo1"), 2800, 300, 1800, 315);
    m_checks["chkEnableUPS"] = check(frame3, QStringLiteral("chkEnableUPS"), QStringLiteral("USV aktiv"), 120, 840, 3000, 255);
    m_checks["chkExtVoltageOK"] = check(frame3, QStringLiteral("chkExtVoltageOK"), QStringLiteral("Externe Spannung ist OK"), 120, 1200, 3600, 255);
    m_checks["chkAkkuVoltageOK"] = check(frame3, QStringLiteral("chkAkkuVoltageOK"), QStringLiteral("Spannung ist OK"), 120, 1560, 3600, 255);
    auto* charger = makeControl<QGroupBox>(frame3, QStringLiteral("LadereglerFrame"), 120, 1920, 4700, 2280);
    charger->setTitle(QStringLiteral("Laderegler"));
    m_checks["chkAkkuCharged"] = check(charger, QStringLiteral("chkAkkuCharged"), QStringLiteral("Geladen"), 120, 360, 3000, 255);
    m_checks["chkAkkuCharging"] = check(charger, QStringLiteral("chkAkkuCharging"), QStringLiteral("Ladend"), 120, 720, 3000, 255);
    m_checks["chkAkkuNotPresent"] = check(charger, QStringLiteral("chkAkkuNotPresent"), QStringLiteral("Akku nicht vorhanden"), 120, 1080, 3600, 255);
    m_checks["chkAkkuWaiting"] = check(charger, QStringLiteral("chkAkkuWaiting"), QStringLiteral("Wartend"), 120, 1440, 3000, 255);
    m_checks["chkDisplayOff"] = check(frame1, QStringLiteral("chkDisplayOff"), QStringLiteral("Display AUS"), 5400, 360, 3000, 255);
    m_checks["chkKbdOff"] = check(frame1, QStringLiteral("chkKbdOff"), QStringLiteral("Tastatur AUS"), 5400, 720, 3000, 255);
    QPushButton* reset = button(frame1, QStringLiteral("ResetCommand"), QStringLiteral("&Reset VD9590"), 5400, 1200, 1800, 375);
    auto* frame4 = makeControl<QGroupBox>(frame1, controlName(QStringLiteral("Frame"), 4), 5400, 1800, 3120, 1800);
    frame4->setTitle(QString::fromUtf8("Prozessdatenlänge"));
    QPushButton* autoConfig = button(frame4, QStringLiteral("AutoConfigCommand"), QStringLiteral("A&uto config"), 120, 360, 1800, 375);
    label(frame4, QStringLiteral("Label3"), QStringLiteral("Input [Word]: "), 120, 900, 1500, 255);
    lblInputLength = label(frame4, QStringLiteral("lblInputLength"), QStringLiteral("0"), 1740, 900, 1000, 255);
    label(frame4, QStringLiteral("Label5"), QStringLiteral("Output [Word]"), 120, 1260, 1500, 255);
    lblOutputLength = label(frame4, QStringLiteral("lblOutputLength"), QStringLiteral("0"), 1740, 1260, 1000, 255);

    QPushButton* cancel = button(s, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 9000, 240, 1215, 375);
    QPushButton* apply = button(s, QStringLiteral("cmdApply"), QString::fromUtf8("&Übernehmen"), 9000, 720, 1215, 375);
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    connect(apply, &QPushButton::clicked, this, &clsVD9590Settings::cmdApply_Click);
    connect(reset, &QPushButton::clicked, this,
            [this, reset] { runCommand(captionName(reset), [](IPanelLink& l) { l.PanelReset(); }); });
    connect(autoConfig, &QPushButton::clicked, this, [this, autoConfig] {
        runCommand(captionName(autoConfig), [](IPanelLink& l) {
            // AutoConfig needs somewhere to put a number that is not used here: runCommand reads
            // the status record afterwards, and the process-data lengths with it.
            int32_t discarded = 0;
            l.AutoConfig(discarded);
        });
    });

    // These six only report. They are disabled one by one because the UPS switch and the delay
    // list in the same frame must stay usable.
    for (const char* name : {"chkExtVoltageOK", "chkAkkuVoltageOK", "chkAkkuNotPresent", "chkAkkuWaiting", "chkAkkuCharged",
                             "chkAkkuCharging"})
        m_checks[name]->setEnabled(false);
    // The position in the list is the number exchanged with the panel as upsDelay, so the order of
    // the entries matters.
    Combo1->addItems(upsDelayEntries());
    // A combo box selects its first entry when filled; cleared, it says that no delay has been
    // read.
    Combo1->setCurrentIndex(-1);
}

std::span<const CaptionId> clsVD9590Settings::englishCaptions() const
{
    static const CaptionId captions[] = {
        {"cmdApply", 105},          {"cmdCancel", 104},         {"lblType", 2000},         {"lblFirmware", 2001},
        {"lblAddress", 2002},       {"lblIdentSwitch", 2003},   {"chkConfErr", 2004},      {"chkComErr", 2005},
        {"chkYBusErr", 2006},       {"chkPDLenErr", 2007},      {"LadereglerFrame", 2011}, {"Frame_3", 2023},
        {"Frame_4", 2021},          {"chkAkkuNotPresent", 2012}, {"chkAkkuVoltageOK", 2013}, {"chkAkkuWaiting", 2014},
        {"chkAkkuCharged", 2015},   {"chkAkkuCharging", 2016},  {"chkDisplayOff", 2017},   {"chkEnableUPS", 2018},
        {"chkKbdOff", 2019},        {"chkExtVoltageOK", 2020},  {"lblDelayTime", 2024}};
    return captions;
}

QVariant clsVD9590Settings::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    takeArgumentsAndType(objDeviceNode, objDevCom, UserData);
    readAllWhenListed(objDeviceNode);
    return {};
}

void clsVD9590Settings::readAll()
{
    forms::Hourglass hourglass;
    beginRequests();
    // The result is not tested: DataToView takes nothing from the image here and makes its own
    // status read.
    ReadImage(kDpramSize);
    DataToView();
    hourglass.release();
    tellOutcome();
}

void clsVD9590Settings::DataToView()
{
    IPanelLink* link = panelLink();
    // Cleared before the link is tested, so a pass without a link also leaves Apply refused.
    m_read = false;
    if (!link)
        return;   // offline the controls keep what they show
    // Nothing of an earlier read stands as the panel's value: what is not read now stays blank.
    for (QLabel* l : {lblValueFirmware, lblValueAddress, lblValueIdentSwitch, lblInputLength, lblOutputLength})
        l->clear();
    // Every box goes back to partially checked, which the mailbox test below relies on to tell not
    // read from no.
    for (auto& [name, box] : m_checks)
        showNotRead(box);
    Combo1->setCurrentIndex(-1);
    editPexilNetId->clear();

    // The whole status record in one read: every value of the page but the net id comes from it.
    PanelState state;
    if (readStep(statusName(), [&] { state = link->State(); })) {
        lblValueFirmware->setText(state.firmware);
        lblValueAddress->setText(hexText(state.address, 8));
        lblValueIdentSwitch->setText(hexText(state.identSwitch, 4));
        for (const Flag& f : kFlags)
            setCheck(m_checks[f.name], state.*f.value);
        lblInputLength->setText(QString::number(state.inputLength));
        lblOutputLength->setText(QString::number(state.outputLength));
        // The panel's number is taken only when the list has such an entry. With ten entries, for
        // example, 9 selects the last, while 10 or -1 leaves the box unselected, and WriteSettings
        // then sends no delay.
        Combo1->setCurrentIndex(state.upsDelay >= 0 && state.upsDelay < Combo1->count() ? state.upsDelay : -1);
    }
    QCheckBox* mailbox = m_checks["chkMailboxSupport"];
    if (mailbox->checkState() == Qt::Checked && m_mailbox) {
        // The net id as the panel holds it: Apply writes back exactly what is shown.
        if (const auto id = readNetId(netIdName()))
            editPexilNetId->setText(netIdText(*id));
    } else if (mailbox->checkState() == Qt::Unchecked || !m_mailbox) {
        editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));   // not used: the form's text
    }
    m_read = readsWhole();
}

// Sends the three switches whether changed or not. The results of the steps are not looked at, so
// after a failed one this method still goes on to the next. It depends on the m_read test in
// cmdApply_Click: isChecked is true for a partially checked box, so an unread switch would be sent
// as on.
void clsVD9590Settings::WriteSettings()
{
    IPanelLink* link = panelLink();
    const auto box = [this](const char* name) { return m_checks[name]; };
    writeStep(captionName(box("chkEnableUPS")), [&] { link->setEnableUPS(box("chkEnableUPS")->isChecked()); });
    writeStep(captionName(box("chkDisplayOff")), [&] { link->setDisplayOff(box("chkDisplayOff")->isChecked()); });
    writeStep(captionName(box("chkKbdOff")), [&] { link->setKbdOff(box("chkKbdOff")->isChecked()); });
    if (Combo1->currentIndex() >= 0)
        writeStep(captionName(findChild<QLabel*>(QStringLiteral("lblDelayTime"))),
                  [&] { link->setUpsDelay(static_cast<int16_t>(Combo1->currentIndex())); });
    // The field is disabled, so its text is what DataToView last put there.
    if (box("chkMailboxSupport")->isChecked() && m_mailbox)
        writeStep(netIdName(), [&] { link->setPexilNetId(editPexilNetId->text()); });
}

QString clsVD9590Settings::netIdName() const
{
    // Looked up by object name; in this view Label1 is the caption over the net id field.
    return captionName(findChild<QLabel*>(QStringLiteral("Label1")));
}

// Runs one call as a write step and, when it succeeded, reads the whole page again within the same
// requests, so one outcome covers both. After a failure the page keeps its values and m_read is
// not touched.
void clsVD9590Settings::runCommand(const QString& what, const std::function<void(IPanelLink&)>& call)
{
    forms::Hourglass hourglass;
    beginRequests();
    if (!writeStep(what, [&] { call(*panelLink()); })) {
        hourglass.release();
        tellOutcome();
        return;
    }
    // The call may have changed any value. DataToView blanks the page before reading, so a panel
    // that does not answer after a reset leaves blanks, not its earlier values.
    ReadImage(kDpramSize);
    DataToView();
    hourglass.release();
    tellOutcome();
}

} // namespace tvk::panel
