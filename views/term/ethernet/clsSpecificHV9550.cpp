/*
 * Builds the coupler page, reads tables, MAC id and address switches from the coupler into it, and
 * packs the edited settings back into register cells. Two models, m_dip and m_module, hold the DIP
 * switch state: clicks and entries go to a model, and render() copies the models to the widgets.
 * DataToView reads in a fixed order and ends at the first lost answer, leaving the rest blank.
 * ViewToData checks the entries before it changes a cell; the fourth address number comes from
 * showNetId, which therefore has to run before it.
 */
#include "views/term/ethernet/clsSpecificHV9550.h"

#include <algorithm>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/ConvertXml.h"
#include "views/term/ethernet/DipPicture.h"
#include "views/term/ethernet/EthernetRules.h"

namespace tvk::term::ethernet {

using forms::controlName;
using forms::findControl;
using Option = CouplerDip::Option;

namespace {

// Used here: the ident word in R0, the addresses in use in R2 to R9 and, for some models, the net
// id in R16 to R18.
constexpr int kStateTable = 121;
// R0 other than 0 tells that a ProfiNET name follows from R1 on.
constexpr int kProfiNetTable = 122;
constexpr int kCouplerNameFirst = 4;
constexpr int kCouplerNameRegs = 10;       // written: 19 characters and a 0 (m_name)
constexpr int32_t kSettingsWritten = 39;   // R0..R38
constexpr int32_t kSettingsShown = 19;     // R0..R18: the addresses, the name and the link bits
// One register more than is written, so a name of up to 22 characters read from the device shows
// whole.
constexpr int kNameShownRegs = 11;  // shown: R4..R14
// The three link bits of cell 16. Its other low 16 bits go back in ViewToData as they were read.
constexpr int32_t kSpeedBit = 0x2000;
constexpr int32_t kAnegBit = 0x1000;
constexpr int32_t kDuplexBit = 0x0100;
const char* const kLinkBoxes[] = {"chkSpeed", "chkANEG", "chkDuplex"};
// What the state line tells besides the tables not read (those by their number).
constexpr int kOfflineProblem = -1;
constexpr int kMacProblem = -2;
constexpr int kSwitchProblem = -3;
// Told last: the reads it names come before it.
constexpr int kStopProblem = 1000;

// The four arrays from here run in step: index i gives one radio button's object name, caption,
// option and place. A further option needs an entry in each of them and a change of the loops that
// count to 6.
const char* const kOptionNames[6] = {"optSpecIP", "optBootP", "optDhcp", "optDhcpIP", "optProfiNet", "optProfiNetIP"};
const char* const kOptionCaptions[6] = {"Definierte IP", "BootP", "DHCP", "DHCP + IP", "ProfiNET", "ProfiNET + IP"};
constexpr Option kOptions[6] = {Option::SpecIp, Option::BootP, Option::Dhcp, Option::DhcpIp, Option::ProfiNet,
                                Option::ProfiNetIp};
const int kOptionPlace[6][3] = {{120, 2400, 1215}, {120, 2760, 1215}, {120, 3120, 1215},
                                {1680, 2400, 1215}, {1680, 2760, 1575}, {1680, 3120, 1575}};

// The fields run in groups of four. In use: 0 address, 4 mask, 8 DNS server, 20 gateway. Stored:
// 12 address, 16 mask, 24 gateway. The loops over field numbers in this class rest on this
// numbering.
QString ip(int index)
{
    return controlName(QStringLiteral("editIpAddr"), index);
}

// A request whose answer was lost or that was not sent: the coupler is not answering.
bool lostOrNotSent(int32_t err)
{
    const RequestFate fate = requestFate(err);
    return fate == RequestFate::AnswerLost || fate == RequestFate::NotSent;
}

// The fields of the addresses in use (table 121): IP address, mask, DNS server, gateway.
constexpr int kInUseFields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 22, 23};

bool startsWithOneOf(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes) {
        if (name.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

} // namespace

// Both models are made before the frames, because the slots and render() go through them, and
// render() comes last, when the widgets it fills exist.
clsSpecificHV9550::clsSpecificHV9550(QWidget* parent) : CouplerViewBase(0, parent)
{
    // Renders first, so that the widgets already match the models while the message box is shown.
    auto message = [this](const QString& text, const QString& title) {
        render();
        forms::MsgBox::show(this, text, title, forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
    };
    m_dip = std::make_unique<CouplerDip>(message);
    m_module = std::make_unique<ModuleDip>(message);

    QGroupBox* frame0 = buildForm(9000, 8160);
    QGroupBox* dhcp = addFrame(frame0, QStringLiteral("fraDHCP"), -1, QStringLiteral("IP Einstellungen"), 120, 120, 4320,
                               2880);
    // Rows from top to bottom with their label index and first field. Row order and field order
    // differ: the gateway, field 20, stands above the DNS server, field 8.
    const struct {
        int label;
        const char* caption;
        int firstField;
    } inUse[4] = {{6, "IP Adresse", 0}, {7, "Subnet Maske", 4}, {8, "Gateway", 20}, {3, "DNS Server", 8}};
    for (int row = 0; row < 4; ++row) {
        // The tops are 360, 720, 1080 and 1440, so the status line at 1800 and the name at 2160 go
        // on in the same spacing.
        const int top = 360 + 360 * row;
        addLabel(dhcp, QStringLiteral("lblNW9x00"), inUse[row].label, QString::fromLatin1(inUse[row].caption), 120,
                 top + 30, 1560);
        // What the coupler reports it uses is shown, not edited: Apply writes none of it.
        for (int c = 0; c < 4; ++c)
            forms::makeControl<QLineEdit>(dhcp, ip(inUse[row].firstField + c), 1800 + 600 * c, top, 540, 285)->setReadOnly(true);
    }
    addLabel(dhcp, QStringLiteral("lblNW9x00"), 2, QStringLiteral("Status"), 120, 1830, 1560);
    forms::makeControl<QLineEdit>(dhcp, QStringLiteral("txtStatus"), 1800, 1800, 2400, 285)->setReadOnly(true);
    addLabel(dhcp, QStringLiteral("lblNW9x00"), 5, QStringLiteral("Name"), 120, 2190, 1560);
    addLabel(dhcp, QStringLiteral("Name"), -1, QString(), 120, 2190, 1560);
    m_name.attach(forms::makeControl<QLineEdit>(dhcp, QStringLiteral("editDHCPName"), 1800, 2160, 2400, 285));

    QGroupBox* spec = addFrame(frame0, QStringLiteral("fraSpecIP"), -1, QStringLiteral("Definierte IP Einstellungen"),
                               4560, 120, 4320, 1500);
    // The stored settings live in cells 0 to 3, 17 and 18. Label indexes 1, 4 and 9 are also the
    // ones ViewToData passes along with these fields' entries, so a change here has to be made
    // there too.
    const struct {
        int label;
        const char* caption;
        int firstField;
    } stored[3] = {{1, "IP Adresse", 12}, {4, "Subnet Maske", 16}, {9, "Gateway", 24}};
    for (int row = 0; row < 3; ++row) {
        const int top = 360 + 360 * row;
        addLabel(spec, QStringLiteral("lblNW9x00"), stored[row].label, QString::fromLatin1(stored[row].caption), 120,
                 top + 30, 1560);
        for (int c = 0; c < 4; ++c)
            forms::makeControl<QLineEdit>(spec, ip(stored[row].firstField + c), 1800 + 600 * c, top, 540, 285);
    }
    addCheck(frame0, QStringLiteral("chkANEG"), -1, QStringLiteral("ANEG enabled"), 4560, 1680, 4320);
    addCheck(frame0, QStringLiteral("chkSpeed"), -1, QStringLiteral("100 Mbps = checked  / 10 Mbps = unchecked"), 4560,
             1950, 4320);
    addCheck(frame0, QStringLiteral("chkDuplex"), -1, QStringLiteral("Full duplex = checked / Half duplex = unchecked"),
             4560, 2220, 4320);

    addLabel(frame0, QStringLiteral("Label2"), -1, QStringLiteral("Mac ID"), 120, 3210, 1320);
    forms::makeControl<QLineEdit>(frame0, QStringLiteral("editMacId"), 1560, 3180, 2880, 285);
    addLabel(frame0, QStringLiteral("Label1"), -1, QStringLiteral("Pexil Net ID"), 120, 3570, 1320);
    forms::makeControl<QLineEdit>(frame0, QStringLiteral("editPexilNetId"), 1560, 3540, 2880, 285);
    addLabel(frame0, QStringLiteral("lblProfiNetName"), -1, QStringLiteral("ProfiNet Name:"), 120, 3960, 1320);
    addLabel(frame0, QStringLiteral("lblValuePNname"), -1, QString(), 1560, 3960, 2880);
    // Hidden until DataToView meets a ProfiNET model or the suffix B903.
    setVisibleAll({"lblProfiNetName", "lblValuePNname"}, false);

    buildCouplerFrame(frame0);
    buildModuleFrame(frame0);
    auto* warning = addLabel(frame0, QStringLiteral("lblWarning"), -1, QString(), 240, 7680, 8640, 375);
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    UserControl_Initialize();
    render();
}

clsSpecificHV9550::~clsSpecificHV9550() = default;

void clsSpecificHV9550::buildCouplerFrame(QGroupBox* frame0)
{
    QGroupBox* frame = addFrame(frame0, QStringLiteral("frmDipSchalter"), -1,
                                QStringLiteral("Einstellung für DIP-Schalter"), 4560, 2520, 4215, 3615);
    auto* housing = new DipPicture(frame, DipPicture::Look::Housing);
    housing->setObjectName(QStringLiteral("pictureDip"));
    forms::placeTwips(housing, 120, 360, 375, 975);
    addDipSwitches(frame, m_pictures, DipPicture::Look::White, DipPicture::Look::Grey, 480, 360, 360,
                   [](int) { return 375; }, 975);
    // A click goes to the model alone; render() then shows what the model made of it.
    onDipClicks(m_pictures, this, [this](int e) {
        m_dip->click(e);
        render();
    });
    auto* prompt = addLabel(frame, QStringLiteral("lblIPAdressInput"), -1,
                            QStringLiteral("Gebe die letzte gewünschte Nummer der IP-Adresse ein:"), 120, 1380, 3960, 480);
    prompt->setWordWrap(true);
    m_entry = forms::makeControl<QLineEdit>(frame, QStringLiteral("txtLastIpAddress"), 120, 1920, 1215, 375);
    // Qt sends textEdited for the user's typing and not for setText, so the text that render()
    // puts in does not come back here as an entry.
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_dip->setText(text);
        render();
    });
    for (int i = 0; i < 6; ++i) {
        m_options[static_cast<size_t>(i)] =
            addOption(frame, QString::fromLatin1(kOptionNames[i]), -1, QString::fromLatin1(kOptionCaptions[i]),
                      kOptionPlace[i][0], kOptionPlace[i][1], kOptionPlace[i][2]);
        // toggled is sent for the button that goes off as well as for the one that goes on;
        // passing on both would select the option just left.
        connect(m_options[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_dip->select(kOptions[i]);
            render();
        });
    }
}

// The frame takes the same place as the coupler's frame and starts hidden. DataToView shows one of
// the two at most, since its coupler test excludes the modules.
void clsSpecificHV9550::buildModuleFrame(QGroupBox* frame0)
{
    QGroupBox* frame = addFrame(frame0, QStringLiteral("frmDipSchalterQLB"), -1,
                                QStringLiteral("Quelbrin-Modul: Einstellung für DIP-Schalter"), 4560, 2520, 4215, 2415);
    auto* housing = new DipPicture(frame, DipPicture::Look::Housing);
    housing->setObjectName(QStringLiteral("picDipQLB_0"));
    forms::placeTwips(housing, 120, 240, 375, 975);
    m_modulePictures[0] = housing;
    // The two pictures of switch k lie on the same spot, and the model's state decides which one
    // is seen: index k holds the grey one, 10 + k the white one. For k = 3 these are 3 and 13,
    // both at left 480 + 720 = 1200. Indexes 9 and 10 get no picture.
    for (int k = 1; k <= 8; ++k) {
        const int left = 480 + 360 * (k - 1);
        auto* on = new DipPicture(frame, DipPicture::Look::White, k);
        on->setObjectName(controlName(QStringLiteral("picDipQLB"), 10 + k));
        forms::placeTwips(on, left, 240, 375, 975);
        auto* off = new DipPicture(frame, DipPicture::Look::Grey, k);
        off->setObjectName(controlName(QStringLiteral("picDipQLB"), k));
        forms::placeTwips(off, left, 240, 375, 975);
        m_modulePictures[static_cast<size_t>(k)] = off;
        m_modulePictures[static_cast<size_t>(10 + k)] = on;
    }
    // The list leaves out 9 and 10, which have no picture to connect. Index 0 is the housing,
    // whose clicks go to the model too.
    for (int e : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}) {
        connect(m_modulePictures[static_cast<size_t>(e)], &QAbstractButton::clicked, this, [this, e] {
            m_module->click(e);
            render();
        });
    }
    auto* prompt = addLabel(frame, QStringLiteral("lblIPAdressInputQLB"), -1,
                            QStringLiteral("Gebe die letzte gewünschte Nummer der IP-Adresse ein:"), 120, 1260, 3960, 480);
    prompt->setWordWrap(true);
    m_moduleEntry = forms::makeControl<QLineEdit>(frame, QStringLiteral("txtLastIpAddressQLB"), 120, 1800, 975, 495);
    m_moduleEntry->setFont(QFont(QStringLiteral("MS Sans Serif"), 13));
    // Typing only hands the text to the model, without a render; the pictures are redrawn when the
    // button below has run show().
    connect(m_moduleEntry, &QLineEdit::textEdited, this, [this](const QString& text) { m_module->setText(text); });
    auto* show = forms::makeControl<QPushButton>(frame, QStringLiteral("cmdAnzeigenQLB"), 1680, 1800, 1935, 495);
    show->setText(QStringLiteral("Anzeigen"));
    connect(show, &QPushButton::clicked, this, [this] {
        m_module->show();
        render();
    });
    frame->hide();
}

// Copies the state of both models to the widgets. Texts and options are set only where they differ
// and with their signals blocked, so that a render does not start the slots that change a model.
void clsSpecificHV9550::render()
{
    const auto sync = [](auto& pictures, const SwitchPictures& state) {
        // Entry 0 is left alone, which in the module's array is the housing, and entries without a
        // picture are skipped.
        for (size_t e = 1; e < pictures.size(); ++e) {
            if (!pictures[e])
                continue;
            pictures[e]->setVisible(state.shown[e]);
            pictures[e]->setEnabled(state.enabled[e]);
        }
    };
    sync(m_pictures, m_dip->pictures());
    sync(m_modulePictures, m_module->pictures());
    const auto syncText = [](QLineEdit* e, const QString& text) {
        // Equal text is left as it is: setText would move the cursor to the end while the user
        // types in the middle.
        if (e && e->text() != text) {
            QSignalBlocker block(e);
            e->setText(text);
        }
    };
    // m_switchesUnknown is both flag and reason: empty means that the switches are known, and any
    // text is shown as the frame's tooltip below.
    const bool known = m_switchesUnknown.isEmpty();
    syncText(m_entry, known ? m_dip->text() : QString());
    if (m_entry)
        m_entry->setEnabled(known && m_dip->entryEnabled());
    syncText(m_moduleEntry, m_module->text());
    for (int i = 0; i < 6; ++i) {
        QRadioButton* o = m_options[static_cast<size_t>(i)];
        const bool selected = known && m_dip->option() == kOptions[i];
        if (o && o->isChecked() != selected) {
            QSignalBlocker block(o);
            // Qt does not let the checked button of an exclusive group be unchecked by
            // setChecked(false). Lifting the exclusiveness for the moment allows a state with no
            // option chosen, which is needed when the switches are unknown.
            o->setAutoExclusive(false);
            o->setChecked(selected);
            o->setAutoExclusive(true);
        }
        if (o)
            o->setEnabled(known);
    }
    // Switches never read are shown neither on nor off.
    if (!known) {
        // Has to follow the sync above, which sets the pictures visible by the model alone.
        for (size_t e = 1; e < m_pictures.size(); ++e) {
            if (m_pictures[e])
                m_pictures[e]->setVisible(false);
        }
    }
    if (auto* frame = findControl<QWidget>(this, QStringLiteral("frmDipSchalter")))
        frame->setToolTip(m_switchesUnknown);
}

// --- Initialisation --------------------------------------------------------------------------

void clsSpecificHV9550::InitControls()
{
    // Net id and MAC id are reported by the coupler and not entered: ViewToData takes neither from
    // its field.
    if (auto* f = findControl<QLineEdit>(this, QStringLiteral("editPexilNetId"))) {
        f->setEnabled(false);
        f->setText(QStringLiteral("0.0.0.0.0.0"));
    }
    if (auto* f = findControl<QLineEdit>(this, QStringLiteral("editMacId"))) {
        f->setEnabled(false);
        f->setText(QStringLiteral("00 - 00 - 00 - 00 - 00 - 00"));
    }
    // Covers fields 0 to 27, stored and in use alike, and so has to run before showInUse(false),
    // which blanks those in use again.
    for (int i = 0; i < 28; ++i) {
        if (auto* f = findControl<QLineEdit>(this, ip(i))) {
            f->setText(QStringLiteral("0"));
            f->setAlignment(Qt::AlignCenter);
        }
    }
    // The addresses in use stand blank and grey until the coupler reports them.
    showInUse(false);
}

void clsSpecificHV9550::InitLanguage(int32_t languageId)
{
    // Labels 1 and 6, and 4 and 7, carry the same captions in the two address frames and so share
    // a text number.
    setEnglishCaptions(languageId, {{"lblNW9x00_1", 3488}, {"lblNW9x00_6", 3488}, {"lblNW9x00_4", 3489},
                                    {"lblNW9x00_7", 3489}, {"fraDHCP", 3521}, {"fraSpecIP", 3522},
                                    {"frmDipSchalter", 3523}, {"lblIPAdressInput", 3524}, {"optSpecIP", 3520},
                                    {"frmDipSchalterQLB", 3525}, {"lblIPAdressInputQLB", 3524},
                                    {"cmdAnzeigenQLB", 3526}});
}

// The base class does its refresh first; noteShown() comes last, when the fields hold their final
// text.
QVariant clsSpecificHV9550::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    QVariant result = CouplerViewBase::RefreshData(objDeviceNode, objDevCom, UserData);
    render();
    fitControlsToText();
    noteShown();
    return result;
}

int32_t clsSpecificHV9550::writeCount() const
{
    // Does not go past the registers there are: with 25 of them 25 are written, with 60 only the
    // 39 of the settings.
    return std::min(registerCount(), kSettingsWritten);
}

int32_t clsSpecificHV9550::registersShown() const
{
    // Covers each cell this class shows or changes; the highest is cell 18, the second half of the
    // stored gateway.
    return kSettingsShown;
}

// --- Display ---------------------------------------------------------------------------------

void clsSpecificHV9550::report(int what, const QString& text)
{
    // Told in the header's state line, which stays in sight whatever part of the page is shown.
    if (text.isEmpty())
        m_problems.remove(what);
    else
        m_problems.insert(what, text);
    // The whole collection is handed over each time, so that clearing one message leaves the
    // others standing.
    setReadProblems(m_problems.values());
}

// Reads a table from register 0 in the length the device description gives. True means that the
// image holds the answer; after false the image must not be used. m_lastLost then tells whether
// the coupler failed to answer, and the reason is reported under the table number.
bool clsSpecificHV9550::readTable(int number, Table& image, int32_t& count)
{
    clsConvertXml convert;
    convert.GetTableLength(deviceNode(), number, count);
    QString why;
    m_lastLost = false;
    try {
        // A negative length from the description becomes a read of 0 registers.
        const int32_t err = devCom()->VbRegSyncReadReq(0, number, 0, std::max(count, 0), image.data());
        if (err == ComErrNo) {
            // Takes back the message of an earlier failure, as when table 121 fails at first and
            // is read well the second time.
            report(number, QString());
            return true;
        }
        m_lastLost = lostOrNotSent(err);
        why = comErrText(err);
    } catch (const ComError& e) {
        // An exception that carries the no-error number has no fate to look up; it is counted as a
        // lost answer.
        m_lastLost = e.number() == ComErrNo || lostOrNotSent(e.number());
        why = QString::fromStdString(e.what());
    }
    report(number, pick(QStringLiteral("Tabelle %1 nicht gelesen (%2)"), QStringLiteral("Table %1 not read (%2)"))
               .arg(number)
               .arg(why));
    return false;
}

// Fills the net id and address field 15, and sets the two flags by which ViewToData decides where
// the fourth address number comes from. With read false it leaves m_addressByteFromNetId as it
// was, so that flag counts only together with m_addressByteRead.
void clsSpecificHV9550::showNetId(bool read)
{
    m_addressByteRead = read;
    if (!read) {
        // Nothing of an earlier read or of the form stands for a value not read now.
        showText(QStringLiteral("editPexilNetId"), QString());
        showText(ip(15), QString());
        return;
    }
    // The model decides where the three registers lie: R16 to R18 of table 121 or R33 to R35 of
    // table 0. The caller has to have read that same table.
    const bool inState = netIdInStateTable(m_model);
    const Table& netTable = inState ? m_tab121 : m_tab0;
    const int netFirst = inState ? 16 : 33;
    const int32_t r0 = netTable[static_cast<size_t>(netFirst)];
    const int32_t r1 = netTable[static_cast<size_t>(netFirst + 1)];
    const int32_t r2 = netTable[static_cast<size_t>(netFirst + 2)];
    showText(QStringLiteral("editPexilNetId"), netIdText(r0, r1, r2));
    // A net id of zeros names no station and gives no address byte: the fourth number is then the
    // one table 100 holds, and Apply writes it back as read.
    m_addressByteFromNetId = netIdNamesStation(r0, r1, r2);
    // The fourth net id byte is the high byte of the second register: r1 = 4354 is 2 + 256 * 17
    // and puts 17 into the field.
    if (m_addressByteFromNetId)
        showNumber(ip(15), highByte(r1));
    else if (windowRead())
        showNumber(ip(15), highByte(cell(1)));
    else
        showText(ip(15), QString());
}

void clsSpecificHV9550::showSettings()
{
    // The fourth number is taken over from the net id or from cell 1 and not typed, so its field
    // stays shut; the field lists below leave out 15 for the same reason.
    setEnabledAll({"editIpAddr_15"}, false);
    // Fields over registers the description does not give take no entry: no Apply could write it.
    for (int f : {12, 13, 14, 16, 17, 18, 19, 24, 25, 26, 27}) {
        if (auto* e = findControl<QLineEdit>(this, ip(f)))
            e->setEnabled(windowDescribed());
    }
    if (auto* e = findControl<QLineEdit>(this, QStringLiteral("editDHCPName")))
        e->setEnabled(windowDescribed());
    if (!windowRead()) {
        for (int f : {12, 13, 14, 16, 17, 18, 19, 24, 25, 26, 27})
            showText(ip(f), QString());
        // Goes through show(), so that the emptied field does not count as a name changed by the
        // user.
        m_name.show(QString());
        // The link bits not read: neither on nor off, and no click sets one.
        for (const char* box : kLinkBoxes)
            showTick(QLatin1String(box), std::nullopt);
        return;
    }
    showTick(QStringLiteral("chkSpeed"), (cell(16) & kSpeedBit) != 0);
    showTick(QStringLiteral("chkANEG"), (cell(16) & kAnegBit) != 0);
    showTick(QStringLiteral("chkDuplex"), (cell(16) & kDuplexBit) != 0);
    // Only the first three bytes are shown from here. The fourth is the high byte of cell 1, but
    // field 15 belongs to showNetId, which may have put the net id's byte there.
    const auto specific = addressBytes(cell(0), cell(1));
    for (int i = 0; i < 3; ++i)
        showNumber(ip(12 + i), specific[static_cast<size_t>(i)]);
    showAddress(16, cell(2), cell(3));
    showAddress(24, cell(17), cell(18));
    // Cells 4 to 14 are taken as one run of memory, so cell() has to return references into
    // contiguous storage.
    m_name.show(unpackName(std::span<const int32_t>(&cell(kCouplerNameFirst), kNameShownRegs)));
}

void clsSpecificHV9550::showAddress(int firstField, int32_t r0, int32_t r1)
{
    const auto bytes = addressBytes(r0, r1);
    for (int i = 0; i < 4; ++i)
        showNumber(ip(firstField + i), bytes[static_cast<size_t>(i)]);
}

void clsSpecificHV9550::clearInUse()
{
    // Only the addresses in use: the stored specific settings stay as read.
    showInUse(false);
}

// read tells whether m_tab121 holds an answer. Even then the addresses count only if the low 16
// bits of R0 are the ident word. registerOrder concerns the DNS server alone.
void clsSpecificHV9550::showInUse(bool read, bool registerOrder)
{
    // Reported: the addresses the coupler uses, in white fields. Not reported (table 121 not read,
    // or the coupler still obtaining its address): blank and grey, no address that was not read.
    const bool known = read && (m_tab121[0] & 0xFFFF) == family::kIdentWord;
    for (int f : kInUseFields) {
        if (auto* e = findControl<QLineEdit>(this, ip(f))) {
            e->setEnabled(known);
            if (!known)
                e->clear();
        }
    }
    if (!known)
        return;
    showAddress(0, m_tab121[2], m_tab121[3]);
    showAddress(4, m_tab121[4], m_tab121[5]);
    const auto dns = dnsBytes(m_tab121[8], m_tab121[9], registerOrder);
    for (int i = 0; i < 4; ++i)
        showNumber(ip(8 + i), dns[static_cast<size_t>(i)]);
    // The gateway's registers 6 and 7 come before those of the DNS server, although its fields
    // start at 20.
    showAddress(20, m_tab121[6], m_tab121[7]);
}

// Works in stages: the device name decides which frames and options are shown, then come tables 0,
// 121 and 122, the MAC id, the address switches and, for a mode other than Specific, table 121
// once more. Each way out renders before it returns, directly or through stop(), so that the
// widgets match the models wherever the reading ended.
void clsSpecificHV9550::DataToView()
{
    const QString name = deviceName();
    // From "HV9853-B903" the model is "9853" and the suffix "B903".
    m_model = modelField(name);
    m_suffix = suffixField(name);
    const bool profiNetModel = m_model == QLatin1String("9853");
    m_dip->setProfiNetModel(profiNetModel);
    const QString first6 = name.left(6);
    // Model, hyphen and suffix in one piece: "HV8551-B900" gives "8551-B900".
    const QString module = name.mid(2, 9);
    const bool isModule = module == QLatin1String("8551-B900") || module == QLatin1String("8552-B900");
    const bool coupler = !isModule && startsWithOneOf(first6, {"NW9550", "HV9550", "NW9850", "HV9850", "NW9853",
                                                                "HV9853", "NW9500", "HV9500", "NW9800", "HV9800"});
    setVisibleAll({"frmDipSchalterQLB"}, isModule);
    setVisibleAll({"frmDipSchalter"}, coupler);
    if (first6 == QLatin1String("HV9570") || first6 == QLatin1String("HV9573") || first6 == QLatin1String("HV9575"))
        setVisibleAll({"chkDuplex", "chkANEG", "chkSpeed"}, false);
    // The mode options follow the model, whatever the reads below bring.
    setVisibleAll({"optDhcpIP", "optProfiNet", "optProfiNetIP"}, profiNetModel);
    m_problems.clear();
    setReadProblems({});
    // As long as this is false, ViewToData reads the net id's table itself before it writes.
    m_addressByteRead = false;
    m_switchesUnknown.clear();

    if (!isOnline()) {
        // Nothing was read: no status to show.
        showText(QStringLiteral("txtStatus"), QString());
        report(kOfflineProblem, pick(QStringLiteral("Offline: vom Gerät wurde nichts gelesen"),
                    QStringLiteral("Offline: nothing was read from the device")));
        render();
        return;
    }
    forms::Hourglass hourglass;
    // No MAC id of an earlier read stands for this one.
    showText(QStringLiteral("editMacId"), QString());
    // The opening stops at its first lost answer (table 100's too): what was not read after it is
    // not asked for, and nothing of it is shown.
    bool stopped = !windowRead() && windowLost();
    const auto readNext = [&](int number, Table& image, int32_t& count) {
        if (stopped)
            return false;
        const bool read = readTable(number, image, count);
        // Only a lost answer or an unsent request stops the row. After another error the next
        // table is still asked for.
        stopped = !read && m_lastLost;
        return read;
    };
    const bool read0 = readNext(0, m_tab0, m_count0);
    const bool read121 = readNext(kStateTable, m_tab121, m_count121);
    const bool read122 = readNext(kProfiNetTable, m_tab122, m_count122);
    // Only the result of the table that holds this model's net id counts here; the other one may
    // have failed.
    showNetId(netIdInStateTable(m_model) ? read121 : read0);
    showSettings();
    showInUse(read121, m_model == QLatin1String("9570"));
    // The common end after a lost answer. It sets m_switchesUnknown before it renders, since
    // render() hides the switches by it. The caller still has to return by itself.
    const auto stop = [&] {
        // A MAC id answered before the loss stays shown.
        showText(QStringLiteral("txtStatus"), QString());
        m_switchesUnknown = pick(QStringLiteral("Die DIP-Schalter sind nicht bekannt: der Koppler antwortet nicht."),
                                 QStringLiteral("The DIP switches are not known: the coupler does not answer."));
        report(kStopProblem, pick(QStringLiteral("das Lesen hielt dort an; was danach kommt, wurde nicht gelesen"),
                                  QStringLiteral("reading stopped there; what comes after it was not read")));
        render();
    };
    if (stopped) {
        stop();
        return;
    }

    // A starting choice, which the mode read further down may replace.
    if (!profiNetModel)
        m_dip->select(Option::SpecIp);

    EthernetBlock block{};
    // Three outcomes: 0 goes on, a lost answer ends through stop(), and another result keeps what
    // the tables gave but leaves the switches unread and unknown.
    const int32_t macResult = service().ReadEthernetBlockReq(devCom().get(), block.data());
    if (macResult != 0 && lostOrNotSent(macResult)) {
        report(kMacProblem, pick(QStringLiteral("Die MAC-ID wurde nicht gelesen (%1); die DIP-Schalter sind nicht bekannt"),
                                 QStringLiteral("The MAC id was not read (%1); the DIP switches are not known"))
                                .arg(comErrText(macResult)));
        stop();
        return;
    }
    if (macResult != 0) {
        // The addresses in use stay as table 121 gave them.
        showText(QStringLiteral("editMacId"), QString());
        m_switchesUnknown = pick(QStringLiteral("Die DIP-Schalter sind nicht bekannt: die MAC-ID wurde nicht gelesen."),
                                 QStringLiteral("The DIP switches are not known: the MAC id was not read."));
        report(kMacProblem, pick(QStringLiteral("Die MAC-ID wurde nicht gelesen (Ergebnis %1); die DIP-Schalter sind nicht bekannt"),
                    QStringLiteral("The MAC id was not read (result %1); the DIP switches are not known"))
                   .arg(macResult));
        render();
        return;
    }
    showText(QStringLiteral("editMacId"), couplerMacText(block));

    auto* status = findControl<QLineEdit>(this, QStringLiteral("txtStatus"));
    int32_t switches = 0;
    // Stays empty when the switches could not be read; value_or below then puts Specific in its
    // place.
    std::optional<SwitchMode> mode;
    const int32_t switchResult = service().ReadEthernetValueReq(devCom().get(), switches);
    if (switchResult != 0 && lostOrNotSent(switchResult)) {
        report(kSwitchProblem, pick(QStringLiteral("Die Adressschalter wurden nicht gelesen (%1); die DIP-Schalter sind nicht bekannt"),
                                    QStringLiteral("The address switches were not read (%1); the DIP switches are not known"))
                                   .arg(comErrText(switchResult)));
        stop();
        return;
    }
    if (switchResult == 0) {
        mode = switchMode(switches, profiNetModel);
        if (status) {
            status->setText(switchStatusText(*mode));
            status->setStyleSheet(QStringLiteral("background-color: #0000ff; color: #ffffff;"));
        }
    } else {
        showText(QStringLiteral("txtStatus"), QString());
        m_switchesUnknown = pick(QStringLiteral("Die DIP-Schalter sind nicht bekannt: die Adressschalter wurden nicht gelesen."),
                                 QStringLiteral("The DIP switches are not known: the address switches were not read."));
        report(kSwitchProblem, pick(QStringLiteral("Die Adressschalter wurden nicht gelesen; die DIP-Schalter sind nicht bekannt"),
                    QStringLiteral("The address switches were not read; the DIP switches are not known")));
    }

    QString profiNetName;
    if (profiNetModel || m_suffix == QLatin1String("B903")) {
        setVisibleAll({"lblProfiNetName", "lblValuePNname"}, true);
        // A name counts only if table 122 was read and its R0 is not 0. It may take R1 to R120,
        // which is up to 240 characters.
        if (read122 && (m_tab122[0] & 0xFFFF) != 0)
            profiNetName = unpackName(std::span<const int32_t>(m_tab122.data() + 1, 120));
        setCaption(this, QStringLiteral("lblValuePNname"), profiNetName);
    }
    // Also told when there is no name, so that the model does not keep the answer of an earlier
    // refresh.
    m_dip->setHasProfiNetName(!profiNetName.isEmpty());

    // Unread switches take the path of Specific: the address byte goes to both models, but
    // render() shows no switch, because m_switchesUnknown is set.
    const SwitchMode shown = mode.value_or(SwitchMode::Specific);
    if (shown == SwitchMode::Specific || (shown == SwitchMode::ProfiNet && !profiNetModel)) {
        // Takes the byte from the field, so showNetId has to have filled it before. The text is
        // empty if neither the net id nor table 100 gave a value.
        const QString byte15 = fieldText(ip(15));
        m_dip->copyLastAddressByte(byte15);
        m_module->copyAddressByte(byte15);
        m_dip->select(Option::SpecIp);
        render();
        return;
    }
    if (shown != SwitchMode::BootP)
        setEnabledAll({"fraDHCP"}, true);
    // Read a second time, as the coupler may have obtained its address since the first read; R0
    // tells whether it has.
    if (!readTable(kStateTable, m_tab121, m_count121)) {
        // The addresses in use are not known.
        clearInUse();
        if (m_lastLost) {
            stop();
            return;
        }
        render();
        return;
    }
    // Without the ident word the coupler is still obtaining its address: the status says so and
    // the addresses are blanked.
    if ((m_tab121[0] & 0xFFFF) != family::kIdentWord) {
        if (status) {
            status->setText(inProcessText(shown));
            status->setStyleSheet(QStringLiteral("background-color: #ffff00; color: #ffffff;"));
            status->setEnabled(false);
        }
        clearInUse();
        render();
        return;
    }
    // Fills the fields again, now from the second read, whose addresses may differ from those of
    // the first.
    showInUse(true, m_model == QLatin1String("9570") && shown != SwitchMode::ProfiNet);

    if (shown == SwitchMode::BootP) {
        m_dip->setModeSwitches(Option::BootP);
        m_module->showBootP();
        m_dip->select(Option::BootP);
        render();
        return;
    }
    const bool dhcp = shown == SwitchMode::Dhcp;
    if (dhcp)
        m_module->showDhcp();
    // Without a name the number is 0, the address switches are cleared and the plain option is
    // chosen. With a name, the number profiNetLastNumber finds in it goes to the switches, and the
    // option becomes the one with "+ IP".
    if (profiNetName.isEmpty()) {
        m_dip->setText(QStringLiteral("0"));
        m_dip->setModeSwitches(dhcp ? Option::Dhcp : Option::ProfiNet);
        m_dip->clearAddressSwitches();
        m_dip->select(dhcp ? Option::Dhcp : Option::ProfiNet);
    } else {
        m_dip->setText(profiNetLastNumber(profiNetName));
        m_dip->setModeSwitches(dhcp ? Option::Dhcp : Option::ProfiNet);
        m_dip->showLastByteOnSwitches();
        m_dip->select(dhcp ? Option::DhcpIp : Option::ProfiNetIp);
    }
    render();
}

// Works in two passes: first all entries are gathered and checked, then the cells are changed.
// False means that something was refused and no cell was touched. bytes is indexed by field
// number; the entries of the addresses in use stay 0 and go into no cell.
bool clsSpecificHV9550::ViewToData()
{
    std::array<int, 28> bytes{};
    const bool inState = netIdInStateTable(m_model);
    // Has to come before the loop below, because showNetId also refills field 15, which the loop
    // reads.
    if (!m_addressByteRead) {
        // R1's high byte is written back from the address byte, which must be the coupler's: the
        // table that holds it is read once more before anything is written.
        showNetId(inState ? readTable(kStateTable, m_tab121, m_count121) : readTable(0, m_tab0, m_count0));
    }
    for (int f : {12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 26, 27}) {
        // Both flags are asked, since m_addressByteFromNetId keeps an older value when the table
        // was not read. In that case the byte set here is not written either, as field 15 is
        // refused below.
        if (f == 15 && (!m_addressByteRead || !m_addressByteFromNetId)) {
            // R1's high byte as read: no net id gave another.
            bytes[15] = highByte(cell(1));
            continue;
        }
        // The label stands for the field's row: 12 to 15 take label 1, 16 to 19 label 4, 24 to 27
        // label 9.
        const char* label = f < 16 ? "lblNW9x00_1" : f < 20 ? "lblNW9x00_4" : "lblNW9x00_9";
        // A refused entry leaves its byte at 0, but that 0 reaches no cell, as the method ends at
        // anyRefused().
        if (const auto v = takeNumber(ip(f), QString::fromLatin1(label), 0, 255))
            bytes[static_cast<size_t>(f)] = static_cast<int>(*v);
    }
    // Every field is read first, so that all refused ones are named at once: the entries first, so
    // that a refused one keeps the focus, then the address byte that could not be read.
    if (m_name.changed()) {
        // Asked only of a changed name: one that came from the device longer than the limit must
        // not keep the other settings from being written.
        if (const QString refused = nameRefusal(m_name.text(), m_name.maxChars(), languageId()); !refused.isEmpty())
            refuseEntry(QStringLiteral("editDHCPName"), captionOf(QStringLiteral("lblNW9x00_5")), refused);
    }
    if (!m_addressByteRead)
        refuseField(ip(15), pick(QStringLiteral("Die letzte Zahl der definierten IP-Adresse (das Adressbyte der "
                                                "Pexil Net ID, Tabelle %1) ist nicht bekannt: die Tabelle wurde "
                                                "nicht gelesen."),
                                 QStringLiteral("The last number of the specific IP address (the address byte of "
                                                "the Pexil net id, table %1) is not known: the table could not be "
                                                "read."))
                                .arg(inState ? kStateTable : 0));
    // The last point at which the method may give up; from here on the cells change.
    if (anyRefused())
        return false;
    // Packs field f and the one after it into a register: 10 and 20 give 10 + 256 * 20 = 5130. f
    // has to be the first or third field of its group.
    const auto reg = [&](int f) { return packBytes(bytes[static_cast<size_t>(f)], bytes[static_cast<size_t>(f + 1)]); };
    cell(0) = reg(12);
    // Carries field 14 and, in the high byte, the address byte settled above for field 15.
    cell(1) = reg(14);
    cell(2) = reg(16);
    cell(3) = reg(18);
    // A link bit whose box shows no state (not read) goes back as it stands in the image.
    int32_t v = cell(16);
    const auto bit = [&v, this](const QString& box, int32_t mask) {
        // With v = 0x3100 and the mask 0x1000, a ticked box leaves 0x3100 and an unticked one
        // gives 0x2100. Clearing also drops whatever stands above the low 16 bits.
        if (const std::optional<bool> on = tickShown(box))
            v = *on ? (v | mask) : (v & (0xFFFF & ~mask));
    };
    bit(QStringLiteral("chkSpeed"), kSpeedBit);
    bit(QStringLiteral("chkANEG"), kAnegBit);
    bit(QStringLiteral("chkDuplex"), kDuplexBit);
    cell(16) = v;
    cell(17) = reg(24);
    cell(18) = reg(26);
    // The name registers are written anew only for a name the user changed.
    if (m_name.changed()) {
        std::array<int32_t, kCouplerNameRegs> name{};
        // "AB" becomes 65 + 256 * 66 = 16961 in the first register and 0 in the nine others.
        // Writing all ten wipes the rest of a longer older name. R14 is not touched, but the
        // closing 0 in R13 at the latest ends the name before it.
        packName(m_name.text(), m_name.maxChars(), name);
        for (int i = 0; i < kCouplerNameRegs; ++i)
            cell(kCouplerNameFirst + i) = name[static_cast<size_t>(i)];
    }
    return true;
}

} // namespace tvk::term::ethernet
