/*
 * Shows the controller's settings through the base view and adds a frame that pictures how the DIP
 * switches stand for a chosen mode and last address byte. The ControllerDip model does the
 * calculation: switch clicks, typed text and option choices go into it, and render() then copies
 * its state to the controls. The address byte and the mode that the base view shows take the same
 * path through addressShown() and showMode(). The model must exist before the first render(),
 * which reads it without a check.
 */
#include "views/term/ethernet/clsSpecificNW9x00.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "views/term/ethernet/DipPicture.h"

namespace tvk::term::ethernet {

using forms::controlName;
using forms::findControl;
using Option = ControllerDip::Option;

namespace {
// Indexed like m_options and like the names and captions in buildDipFrame(), so they must change
// order together: button 1, optBootP, selects Option::BootP.
constexpr Option kOptionOf[3] = {Option::SpecIp, Option::BootP, Option::Dhcp};
}

clsSpecificNW9x00::clsSpecificNW9x00(QWidget* parent) : EthernetControllerView(false, parent)
{
    // The model hands its messages to this callback. The controls are redrawn first, so that the
    // frame already agrees with the model when the message box opens.
    m_dip = std::make_unique<ControllerDip>([this](const QString& text, const QString& title) {
        render();
        forms::MsgBox::show(this, text, title, forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
    });
    buildDipFrame();
    UserControl_Initialize();
    render();
}

clsSpecificNW9x00::~clsSpecificNW9x00() = default;

void clsSpecificNW9x00::buildDipFrame()
{
    QGroupBox* frame = addFrame(frame0(), QStringLiteral("frmDipSchalter"), -1,
                                QStringLiteral("Einstellung für DIP-Schalter"), 4560, 3720, 4320, 3375);
    auto* legend = new DipPicture(frame, DipPicture::Look::Legend);
    legend->setObjectName(QStringLiteral("pictureDip"));
    forms::placeTwips(legend, 240, 240, 375, 1000);
    addDipSwitches(frame, m_pictures, DipPicture::Look::LeverDown, DipPicture::Look::LeverUp, 600, 240, 240,
                   [](int k) { return k == 10 ? 375 : 255; }, 1000);
    onDipClicks(m_pictures, this, [this](int e) {
        m_dip->click(e);
        render();
    });
    auto* prompt = addLabel(frame, QStringLiteral("lblIPAdressInput"), -1,
                            QStringLiteral("Gebe die letzte gewünschte Nummer der IP-Adresse ein:"), 240, 1320, 3840, 495);
    prompt->setWordWrap(true);
    m_entry = forms::makeControl<QLineEdit>(frame, QStringLiteral("txtLastIpAddress"), 240, 1800, 855, 375);
    // textEdited comes from the user's typing only, not from setText(), so the text that render()
    // sets does not come back here as an entry.
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_dip->setText(text);
        render();
    });
    const char* const names[3] = {"optSpecIP", "optBootP", "optDhcp"};
    const char* const captions[3] = {"Definierte IP", "BootP", "DHCP"};
    for (int i = 0; i < 3; ++i) {
        m_options[static_cast<size_t>(i)] = addOption(frame, QString::fromLatin1(names[i]), -1,
                                                      QString::fromLatin1(captions[i]), 240, 2280 + 360 * i, 1800);
        // A change of option fires toggled twice, for the button going off and for the one going
        // on; only the second selects a mode.
        connect(m_options[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_dip->select(kOptionOf[i]);
            render();
        });
    }
}

void clsSpecificNW9x00::render()
{
    const SwitchPictures& p = m_dip->pictures();
    // The switch number is the index, so entry 0 of the 21 is not used here, and a number without
    // a picture is skipped.
    for (int e = 1; e <= 20; ++e) {
        DipPicture* pic = m_pictures[static_cast<size_t>(e)];
        if (!pic)
            continue;
        pic->setVisible(p.shown[static_cast<size_t>(e)]);
        pic->setEnabled(p.enabled[static_cast<size_t>(e)]);
    }
    if (m_entry) {
        // An unchanged text is left alone, because setText() moves the cursor to the end and would
        // disturb typing in the middle of the number.
        if (m_entry->text() != m_dip->text()) {
            QSignalBlocker block(m_entry);
            m_entry->setText(m_dip->text());
        }
        m_entry->setEnabled(m_dip->entryEnabled());
    }
    for (int i = 0; i < 3; ++i) {
        QRadioButton* o = m_options[static_cast<size_t>(i)];
        if (!o)
            continue;
        const bool selected = m_dip->option() == kOptionOf[i];
        if (o->isChecked() != selected) {
            // Without the blocker, setChecked() would run the toggled handler, which selects the
            // mode and calls render() again from inside render().
            QSignalBlocker block(o);
            // Exclusive buttons cannot be unchecked one by one.
            o->setAutoExclusive(false);
            // While exclusivity is off, checking this button does not clear the others; the loop
            // clears each of them at its own turn.
            o->setChecked(selected);
            o->setAutoExclusive(true);
        }
    }
}

QVariant clsSpecificNW9x00::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    QVariant result = EthernetControllerView::RefreshData(objDeviceNode, objDevCom, UserData);
    // The base refresh has to come first, since position and name are asked for afterwards. At
    // position -1 the frame keeps its visibility; otherwise the first six characters decide, so
    // any name beginning with NW9500 shows it.
    if (position() != -1) {
        const QString first6 = deviceName().left(6);
        setVisibleAll({"frmDipSchalter"}, first6 == QLatin1String("NW9500") || first6 == QLatin1String("NW9800"));
    }
    return result;
}

void clsSpecificNW9x00::InitLanguage(int32_t languageId)
{
    EthernetControllerView::InitLanguage(languageId);
    setEnglishCaptions(languageId, {{"frmDipSchalter", 3523}, {"lblIPAdressInput", 3524}, {"optSpecIP", 3520}});
}

void clsSpecificNW9x00::addressShown()
{
    // For an address ending in .25 the model gets the text "25", as if it had been typed, and the
    // pictures follow.
    m_dip->setText(fieldText(QStringLiteral("editIpAddr_3")));
    render();
}

void clsSpecificNW9x00::showMode(int32_t r0)
{
    const QString caption = statusCaption(r0, true);
    if (caption.isEmpty()) {
        setStatus(QString(), nullptr);
        return;
    }
    setStatus(caption, reportedValid(r0) ? "#bfcddb" : "#ffff80");
    // Dereferenced without a test: the early return for an empty caption has to keep out every
    // value for which reportedMode() gives no mode.
    const Mode mode = *reportedMode(r0);
    // Any mode other than FixedIp and Dhcp selects BootP.
    m_dip->select(mode == Mode::FixedIp ? Option::SpecIp : mode == Mode::Dhcp ? Option::Dhcp : Option::BootP);
    render();
}

bool clsSpecificNW9x00::needsSecondWait(const QString&) const
{
    // The address in force 0, or not read: the controller is not back yet.
    const QString first = fieldText(QStringLiteral("editIpAddr_0"));
    return first == QLatin1String("0") || first.isEmpty();
}

} // namespace tvk::term::ethernet
