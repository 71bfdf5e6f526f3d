#include "views/termhw/pagebase/HwPageBase.h"

#include <algorithm>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"

namespace tvk::termhw {

using forms::findControl;
using forms::makeControl;

HwPageBase::HwPageBase(RegisterMap map, QWidget* parent)
    : ViewBase(parent), m_map(std::move(map)), m_convert(std::make_unique<clsConvertXml>())
{
}

HwPageBase::~HwPageBase()
{
    // Closing takes no entry: a field left as the page goes (its focus leaving it while the page is
    // hidden or its controls destroyed) reaches nothing of the page, which is going.
    m_closing = true;
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->removeEventFilter(this);
        e->blockSignals(true);
    }
    for (auto* s : findChildren<forms::SpinButton*>())
        s->blockSignals(true);
}


QString HwPageBase::boxTitle() const
{
    return lang::terminalTitle(m_desc, m_position, m_channel, m_languageId);
}

bool HwPageBase::takeChannel(const QVariant& userData, int32_t& channel)
{
    const Params::Reading params = Params::parse(userData);
    const auto number = params.hasUserData ? parseWholeNumber(params.params.UserData) : std::nullopt;
    if (!params.ok || !number)
        return false;
    channel = *number;
    return true;
}

QString HwPageBase::firmwareText(int32_t r9)
{
    return QStringLiteral("Version ") + QChar((r9 >> 8) & 0xFF) + u' ' + QChar(r9 & 0xFF);
}

// --- Language --------------------------------------------------------------------------------

QString HwPageBase::pick(const QString& german, const QString& english) const
{
    return lang::pick(m_languageId, german, english);
}

QString HwPageBase::english(const Caption& caption) const
{
    if (caption.englishId != 0) {
        if (const auto t = hwStrings().text(caption.englishId))
            return *t + caption.english;   // a literal beside an id is its suffix
    }
    return caption.english.isEmpty() ? caption.german : caption.english;
}

void HwPageBase::setCaptionOf(const QString& name, const QString& text)
{
    setCaption(this, name, text);
}

void HwPageBase::initLanguage()
{
    if (!lang::isEnglish(m_languageId))
        return;
    static const CaptionId common[] = {
        {"cmdApply", 4020}, {"cmdCancel", 4021}, {"lblType", 111}, {"lblChannel", 112}, {"chkAllChannels", 2870},
    };
    applyEnglishCaptions(this, m_languageId, hwStrings(), common);
    for (const FrameDef& f : m_map.frames)
        setCaptionOf(forms::controlName(QStringLiteral("Frame"), f.index), english(f.caption));
    for (const BoxDef& b : m_map.boxes)
        setCaptionOf(forms::controlName(b.array, b.index), english(b.caption));
    for (const RowDef& r : m_map.rows) {
        const int captionIndex = r.captionIndex == -1 ? r.index : r.captionIndex;
        if (captionIndex >= 0)
            setCaptionOf(forms::controlName(QStringLiteral("lblRegister"), captionIndex), english(r.caption));
    }
    InitLanguage();
}

// --- State line and boxes --------------------------------------------------------------------

void HwPageBase::setFirmwareCaption(const QString& text)
{
    setCaptionOf(QStringLiteral("lblFirmwareValue"), text);
}

void HwPageBase::tell(const QString& text, bool critical)
{
    forms::MsgBox::show(this, text, boxTitle(), critical ? forms::MsgBox::Icon::Critical : forms::MsgBox::Icon::Information,
                        forms::MsgBox::Buttons::Ok);
}

void HwPageBase::showDeviceState(bool told)
{
    QStringList parts = m_readProblems + m_keptValues.reasons();
    if (const QString refused = m_refused.line(m_languageId); !refused.isEmpty())
        parts << refused;
    // Each piece is reported once while it stands: a value kept for an emptied field as well. What
    // a read just ended left (told) is reported now, on every page alike.
    showStateLine(m_lblDeviceState, parts.join(QStringLiteral("; ")),
                  m_readProblems + m_keptValues.reasons() + m_refused.reasons(), told ? m_readProblems : QStringList());
}

// --- RefreshData -----------------------------------------------------------------------------

QString HwPageBase::noChannelText(const QVariant& userData, int32_t languageId)
{
    const Params::Reading params = Params::parse(userData);
    return lang::pick(languageId,
                      QStringLiteral("Die Seite kann nicht arbeiten: ihr Eintrag nennt keinen Kanal (UserData \"%1\" ist "
                                     "keine Zahl); es wird nichts gelesen oder geschrieben."),
                      QStringLiteral("The page cannot work: its entry names no channel (UserData \"%1\" is no number); "
                                     "nothing is read or written."))
        .arg(params.params.UserData.left(40));
}

void HwPageBase::cannotWork(const QString& why)
{
    // No value stands in a field as if read, and none can be typed: the page says why instead.
    m_cannotWork = why;
    showNotRead(findChild<QWidget*>(QStringLiteral("Frame2")));
    if (m_chkAllChannels)
        m_chkAllChannels->setEnabled(false);
    m_readProblems = {why};
    showDeviceState(true);
}

QVariant HwPageBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    if (!takeChannel(UserData, m_channel)) {
        cannotWork(noChannelText(UserData, m_languageId));
        return {};
    }
    m_online = objDevCom != nullptr;

    int32_t position = -1;
    m_convert->GetDevicePos(objDeviceNode, position);
    m_position = position;
    if (m_position == -1) {
        cannotWork(pick(QStringLiteral("Die Klemme hat keine Position; es wird nichts gelesen oder geschrieben."),
                        QStringLiteral("The terminal has no position; nothing is read or written.")));
        return {};
    }
    m_convert->GetDeviceDesc(objDeviceNode, m_languageId, m_desc);
    setCaptionOf(QStringLiteral("lblValuePos"), QString::number(m_position));
    setCaptionOf(QStringLiteral("lblValueChannel"), QString::number(qint64(m_channel) + 1));
    setCaptionOf(QStringLiteral("lblValueType"), m_desc);
    applyVariants();
    if (!m_online) {
        afterOffline();
        fitToText();
        return {};
    }
    readWholePage();
    fitToText();
    return {};
}

void HwPageBase::readWholePage()
{
    m_readProblems.clear();
    forgetTold(m_lblDeviceState);
    // Reads until the first lost answer, then stops (DataToView shows what was read).
    m_opening = true;
    m_reading = true;
    m_readStopped = false;
    readFirmware();
    if (m_map.allChannels || m_map.readsLayout) {
        int32_t r11 = 0;
        const bool ok = readRegister(m_channel, family::kRegLayout, r11);
        m_channelCount = ok ? (r11 & 0xFF00) / 256 : 0;
        // Without the layout word the terminal's channels are not known.
        m_chkAllChannels->setEnabled(ok);
    }
    afterFirmware();
    m_headerRead = !m_readStopped;
    const QStringList headerProblems = m_readProblems;
    DataToView();
    m_opening = false;
    m_reading = false;
    m_readProblems = headerProblems + m_readProblems;
    showDeviceState(true);
}

void HwPageBase::readFirmware()
{
    int32_t r9 = 0;
    if (readRegister(m_channel, family::kRegFirmware, r9))
        setFirmwareCaption(firmwareText(r9));
    else
        setFirmwareCaption(QStringLiteral("?"));
}

// --- Buttons ---------------------------------------------------------------------------------

void HwPageBase::cmdApply_Click()
{
    if (!m_cannotWork.isEmpty()) {
        tell(m_cannotWork, true);
        return;
    }
    if (!m_online) {
        forms::Hourglass hourglass;
        return;
    }
    if (m_position == -1) {
        tell(pick(QStringLiteral("Die Klemme hat keine Position. Es wurde nichts geschrieben."),
                  QStringLiteral("The terminal has no position. Nothing was written.")),
             true);
        return;
    }
    if (!m_registersRead) {
        // What the user typed or chose stands on over what the read anew brings, and the box says so.
        const QStringList kept = keepEntries();
        QString text = pick(QStringLiteral("Die Register dieses Kanals konnten nicht gelesen werden. Es wurde nichts geschrieben; "
                                           "die Register werden neu gelesen."),
                            QStringLiteral("The registers of this channel could not be read. Nothing was written; the registers "
                                           "are read again."));
        if (!kept.isEmpty())
            text += u'\n'
                    + pick(QStringLiteral("Was Sie eingegeben haben, bleibt stehen: %1."),
                           QStringLiteral("What you entered stands on: %1."))
                          .arg(kept.join(QStringLiteral(", ")));
        tell(text, true);
        // A header the opening lost is read as the page opens: the firmware and the channels, and a
        // selection the opening left (R1) is put back before the registers are read.
        if (m_headerRead)
            DataToView();
        else
            readWholePage();
        return;
    }
    commitPendingEntries();
    if (m_refused.tell(this, m_languageId, boxTitle())) {
        // Back from the refusal the focus is in the first field refused, not on Apply.
        focusRefused();
        return;
    }
    if (!confirmApply())
        return;
    m_writeProblems.clear();
    // The first answer lost (or request not sent) stops the Transfer: nothing more goes out but the
    // close of the bracket, and nothing is read back, so the fields keep what was typed.
    m_writing = true;
    m_writeStopped = false;
    ViewToData();
    m_writing = false;
    if (m_writeStopped)
        m_writeProblems << (m_map.readBack ? pick(QStringLiteral("Nichts wurde zurückgelesen, die Klemme antwortet nicht. "),
                                                  QStringLiteral("Nothing was read back, the terminal does not answer. "))
                                           : pick(QStringLiteral("Die Klemme antwortet nicht. "),
                                                  QStringLiteral("The terminal does not answer. ")))
                + pick(QStringLiteral("Die Felder behalten, was Sie eingegeben haben; was die Klemme jetzt hält, ist erst nach "
                                      "dem nächsten Lesen bekannt."),
                       QStringLiteral("The fields keep what you entered; what the terminal holds now is known only once it is "
                                      "read again."));
    else if (m_map.readBack)
        DataToView();
    afterApply();
    if (!m_writeProblems.isEmpty()) {
        reportOutcome(this, m_writeProblems);
        tell(m_writeProblems.join(u'\n'), true);
    }
}

void HwPageBase::cmdCancel_Click()
{
    raiseReqUnload();
}

} // namespace tvk::termhw
