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

// --- Controls --------------------------------------------------------------------------------

const EditField* HwPageBase::field(int row) const
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

EditField* HwPageBase::fieldOf(int row)
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

void HwPageBase::setSpinLimits(int row, int min, int max)
{
    if (EditField* f = fieldOf(row))
        f->setLimits(min, max);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setRange(min, max);
        m_loading = was;
    }
}

void HwPageBase::setRowVisible(int row, bool visible)
{
    for (const char* name : {"lblRegister", "lblRegValue", "UpDownReg"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
            w->setVisible(visible);
    }
    if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
        if (auto* cb = combo(r->combo))
            cb->setVisible(visible);
    }
}

void HwPageBase::setRowSigned(int row, bool isSigned)
{
    for (RowDef& r : m_map.rows) {
        if (r.index == row)
            r.field.isSigned = isSigned;
    }
    if (EditField* f = fieldOf(row))
        f->setSigned(isSigned);
}

void HwPageBase::keepWriteProblemsAsState()
{
    m_readProblems << m_writeProblems;
    m_writeProblems.clear();
}

void HwPageBase::setRowCaption(int row, const QString& text)
{
    setCaptionOf(forms::controlName(QStringLiteral("lblRegister"), row), text);
}

QCheckBox* HwPageBase::box(int index, const QString& array) const
{
    return findControl<QCheckBox>(const_cast<HwPageBase*>(this), array, index);
}

QComboBox* HwPageBase::combo(const QString& name) const
{
    return findControl<QComboBox>(const_cast<HwPageBase*>(this), name);
}

QGroupBox* HwPageBase::frame(int index) const
{
    return findControl<QGroupBox>(const_cast<HwPageBase*>(this), QStringLiteral("Frame"), index);
}

QString HwPageBase::keptValueNote(const QString& field, const QString& typed, const QString& value) const
{
    if (typed.isEmpty())
        return pick(QStringLiteral("%1: kein Wert eingegeben; es bleibt %2"), QStringLiteral("%1: nothing typed; %2 stays"))
            .arg(field, value);
    return pick(QStringLiteral("%1: \"%2\" nicht übernommen, das Feld ist abgeschaltet; es bleibt %3"),
                QStringLiteral("%1: \"%2\" not taken, the field is switched off; %3 stays"))
        .arg(field, typed, value);
}

void HwPageBase::applyEnableRules()
{
    bool dropped = false;
    for (const EnableRule& rule : m_map.enables) {
        const QCheckBox* b = box(rule.box, rule.array);
        const bool on = b && b->isChecked();
        for (int row : rule.rows) {
            // A field switched off cannot be corrected: a refused entry in it ends, the field shows
            // its value again, and the state line says which text was not taken.
            auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
            if (!on && e && m_refused.has(e->objectName())) {
                if (const EditField* f = fieldOf(row)) {
                    m_refused.take(e->objectName());
                    m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), e->text(), fieldText(row, *f)));
                    e->setText(fieldText(row, *f));
                    dropped = true;
                }
            }
            // A field not read stays greyed whatever its box says.
            for (const char* name : {"lblRegValue", "UpDownReg"}) {
                if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
                    w->setEnabled(on && rowRead(row));
            }
            if (rule.captions) {
                if (auto* w = findControl<QWidget>(this, QStringLiteral("lblRegister"), row))
                    w->setEnabled(on);
            }
            if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
                if (auto* cb = combo(r->combo))
                    cb->setEnabled(on && rowRead(row));
            }
        }
        for (const QString& name : rule.controls) {
            if (auto* w = findChild<QWidget*>(name))
                w->setEnabled(on);
        }
    }
    if (dropped)
        showDeviceState();
}

void HwPageBase::ShowRegValues()
{
    // A field holding a refused entry keeps it as typed; a field not read is blank.
    for (const auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && !m_refused.has(e->objectName()))
            e->setText(rowRead(row) ? fieldText(row, f) : QString());
    }
}

void HwPageBase::loadField(int row, int32_t value)
{
    EditField* f = fieldOf(row);
    if (!f)
        return;
    f->load(value);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setValue(f->spin());
        m_loading = was;
    }
}

void HwPageBase::onSpinChanged(int row, int value)
{
    if (m_loading)
        return;
    EditField* f = fieldOf(row);
    if (!f)
        return;
    m_entered.insert(row);
    if (f->setSpin(value)) {
        m_refused.take(forms::controlName(QStringLiteral("lblRegValue"), row));
        m_keptValues.take(forms::controlName(QStringLiteral("lblRegValue"), row));
    }
    ShowRegValues();
    showDeviceState();
}

void HwPageBase::commitEntry(int row)
{
    EditField* f = fieldOf(row);
    auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
    if (!f || !e || m_closing || !rowRead(row))
        return;
    const QString typed = e->text();
    // A field the user did not type in is no entry: emptied on entering and left as it was, it
    // shows its value again without a word.
    const bool edited = m_edited.count(row) > 0;
    m_edited.erase(row);
    if (m_map.emptyOnFocus && typed.trimmed().isEmpty() && !edited && !m_refused.has(e->objectName())) {
        e->setText(fieldText(row, *f));
        return;
    }
    // An emptied field is no entry: it shows its value again. A field that showed its value says
    // in the state line that this value stays (one that held a refused text drops it: the refusal
    // ends); the value it shows is taken as it stands.
    if (typed.trimmed().isEmpty() || typed == fieldText(row, *f)) {
        const bool wasRefused = m_refused.has(e->objectName());
        m_refused.take(e->objectName());
        e->setText(fieldText(row, *f));
        if (typed.trimmed().isEmpty() && !wasRefused)
            m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), QString(), fieldText(row, *f)));
        else
            m_keptValues.take(e->objectName());
        showDeviceState();
        return;
    }
    m_keptValues.take(e->objectName());
    const EditField::Entry result = f->enter(typed, locale(), m_languageId);
    const QString why = f->reason(result, fieldCaption(row), typed, m_languageId, locale());
    if (why.isEmpty()) {
        m_refused.take(e->objectName());
        m_entered.insert(row);
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
            const bool was = m_loading;
            m_loading = true;
            s->setValue(f->spin());
            m_loading = was;
        }
    } else {
        // Refused: the field keeps what was typed, the state line says why at once, and every Apply
        // while it stands names it and writes nothing.
        m_refused.refuse(e->objectName(), why);
    }
    ShowRegValues();
    showDeviceState();
}

QString HwPageBase::fieldCaption(int row) const
{
    const RowDef* r = m_map.row(row);
    if (!r)
        return QStringLiteral("R%1").arg(row);
    QString caption = r->caption.german.isEmpty() ? QString()
                      : lang::isEnglish(m_languageId) ? english(r->caption)
                                                      : r->caption.german;
    const int captionIndex = r->captionIndex == -1 ? r->index : r->captionIndex;
    if (captionIndex != -2 && !caption.isEmpty())
        return caption;
    // No caption of its own: the caption of its line names it.
    if (caption.isEmpty()) {
        if (const auto it = m_lineCaption.find(row); it != m_lineCaption.end()) {
            if (const auto* l = qobject_cast<const QLabel*>(it->second))
                caption = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(it->second))
                caption = b->text();
            caption = caption.remove(u'&').trimmed();
            if (caption.endsWith(u':'))
                caption.chop(1);
        }
    }
    return (caption.isEmpty() ? QString() : caption + u' ') + QStringLiteral("(R%1)").arg(r->field.reg);
}

void HwPageBase::commitPendingEntries()
{
    // A text still being typed counts as left, and a refused one is read again: corrected, it is
    // taken; still standing, it is refused again.
    for (auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && (e->text() != fieldText(row, f) || m_refused.has(e->objectName())))
            commitEntry(row);
    }
}

bool HwPageBase::eventFilter(QObject* watched, QEvent* event)
{
    // A field emptied on entering and left without a key typed is no entry: it shows its value
    // again as it loses the focus (the field reports no finished edit when its text did not change
    // since the last one).
    if (event->type() == QEvent::FocusOut && !m_closing && m_map.emptyOnFocus && m_fieldOfEdit.count(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        const int row = m_fieldOfEdit[watched];
        const EditField* f = field(row);
        if (f && e->text().isEmpty() && !m_edited.count(row) && !m_refused.has(e->objectName()) && rowRead(row))
            e->setText(fieldText(row, *f));
    }
    if (event->type() == QEvent::FocusIn && !m_closing && m_fieldOfEdit.count(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        m_edited.erase(m_fieldOfEdit[watched]);
        // A field holding a refused entry keeps it, to be corrected.
        if (m_map.emptyOnFocus && !m_refused.has(e->objectName()))
            e->clear();
        else
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return ViewBase::eventFilter(watched, event);
}

// --- Device access ---------------------------------------------------------------------------

int32_t HwPageBase::deviceCall(bool write, int channel, int reg, int32_t& value, QString& why)
{
    return callAt(write, m_position, channel, reg, value, why);
}

int32_t HwPageBase::callAt(bool write, int position, int channel, int reg, int32_t& value, QString& why)
{
    // The request runs off the window's thread: a station that stalls holds no painting.
    const DevComPtr device = devCom();
    return wait::offWindowThreadResult([&] { return registerCall(device, write, position, channel, reg, value, why); });
}

bool HwPageBase::noteLostRead(int32_t err)
{
    if (!m_reading || (!comErrAnswerLost(err) && !comErrNotSent(err)))
        return false;
    // The terminal does not answer: the page cannot be read whole, and every further request would
    // wait out its own time-out.
    m_readStopped = true;
    m_readProblems << pick(QStringLiteral("Lesen abgebrochen, die Klemme antwortet nicht: was danach kommt, wurde nicht gelesen"),
                           QStringLiteral("reading stopped, the terminal does not answer: what follows was not read"));
    return true;
}

bool HwPageBase::readRegister(int channel, int reg, int32_t& value)
{
    if (m_reading && m_readStopped)
        return false;
    QString why;
    const int32_t err = deviceCall(false, channel, reg, value, why);
    if (err == ComErrNo)
        return true;
    m_readProblems << pick(QStringLiteral("R%1 nicht gelesen (%2)"), QStringLiteral("R%1 not read (%2)")).arg(reg).arg(why);
    noteLostRead(err);
    return false;
}

bool HwPageBase::readRegisterAt(int position, int channel, int reg, int32_t& value)
{
    if (m_reading && m_readStopped)
        return false;
    QString why;
    const int32_t err = callAt(false, position, channel, reg, value, why);
    if (err == ComErrNo)
        return true;
    if (comErrAnswerLost(err) || comErrNotSent(err)) {
        m_readProblems << pick(QStringLiteral("Pos. %1: R%2 nicht gelesen (%3)"), QStringLiteral("Pos. %1: R%2 not read (%3)"))
                              .arg(position)
                              .arg(reg)
                              .arg(why);
        noteLostRead(err);
    }
    return false;
}

bool HwPageBase::writeRegister(int channel, int reg, int32_t value)
{
    // While the page opens, a write (a selection before a read) after a lost answer asks nothing.
    if (m_opening && m_readStopped)
        return false;
    QString why;
    const int32_t err = deviceCall(true, channel, reg, value, why);
    if (err != ComErrNo && m_opening)
        noteLostRead(err);
    if (err == ComErrNo)
        return true;
    m_lastWriteError = err;
    m_writeProblems << writeProblem(m_languageId,
                                    pick(QStringLiteral("Kanal %1: R%2"), QStringLiteral("Channel %1: R%2"))
                                        .arg(channel + 1)
                                        .arg(reg),
                                    err, why);
    return false;
}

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

bool HwPageBase::rowRead(int row) const
{
    if (m_greyedRows.count(row))
        return false;
    const auto it = m_fields.find(row);
    if (it != m_fields.end()) {
        const int reg = it->second.spec().reg;
        if (reg >= family::kRegFeature && reg < int(m_wasRead.size()))
            return m_wasRead[size_t(reg)];
        return true;
    }
    if (const RowDef* r = m_map.row(row); r && r->field.reg >= family::kRegFeature && r->field.reg < int(m_wasRead.size()))
        return m_wasRead[size_t(r->field.reg)];
    return true;
}

void HwPageBase::greyNotRead(QWidget* w)
{
    if (!w)
        return;
    // Only what is enabled now is greyed here (and enabled again after a read); what the page
    // switched off for reasons of its own stays as it is.
    if (!w->testAttribute(Qt::WA_ForceDisabled))
        m_greyed.emplace_back(w);
    w->setEnabled(false);
}

void HwPageBase::greyRow(int row)
{
    m_greyedRows.insert(row);
    for (const char* name : {"lblRegValue", "UpDownReg"})
        greyNotRead(findControl<QWidget>(this, QLatin1String(name), row));
    if (auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row))
        e->setText(QString());
}

QStringList HwPageBase::keepEntries()
{
    // Fields: a text still standing (typed, refused) as it is, an entry taken or spun by its value.
    QStringList names;
    for (auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (!e || !e->isEnabled() || !rowRead(row))
            continue;
        const bool pending = m_refused.has(e->objectName()) || (!e->text().trimmed().isEmpty() && e->text() != fieldText(row, f));
        if (pending)
            m_keptEntries[row] = {e->text(), std::nullopt};
        else if (m_entered.count(row))
            m_keptEntries[row] = {QString(), f.spin()};
        else
            continue;
        names << fieldCaption(row);
    }
    // Boxes and lists the user changed from what was read.
    for (const BoxDef& b : m_map.boxes) {
        QCheckBox* c = box(b.index, b.array);
        if (c && c->isEnabled() && wasRead(b.reg) && c->isChecked() != boxChecked(b, m_read[size_t(b.reg)])) {
            m_keptChoices[c->objectName()] = c->isChecked() ? 1 : 0;
            names << c->text().remove(u'&');
        }
    }
    for (const RowDef& r : m_map.rows) {
        if (r.combo.isEmpty() || !wasRead(r.field.reg))
            continue;
        QComboBox* cb = combo(r.combo);
        if (cb && cb->isEnabled() && cb->currentIndex() != m_read[size_t(r.field.reg)]) {
            m_keptChoices[cb->objectName()] = cb->currentIndex();
            names << fieldCaption(r.index);
        }
    }
    return names;
}

void HwPageBase::restoreEntries()
{
    for (auto it = m_keptChoices.begin(); it != m_keptChoices.end();) {
        QWidget* w = findChild<QWidget*>(it->first);
        if (!w || !w->isEnabled()) {
            ++it;
            continue;
        }
        if (auto* c = qobject_cast<QCheckBox*>(w); c && c->isChecked() != (it->second != 0))
            c->click();
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->currentIndex() != it->second) {
            cb->setCurrentIndex(it->second);
            emit cb->activated(it->second);
        }
        it = m_keptChoices.erase(it);
    }
    for (auto it = m_keptEntries.begin(); it != m_keptEntries.end();) {
        const int row = it->first;
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (!e || !e->isEnabled() || !rowRead(row)) {
            ++it;   // still not read: kept for the next read
            continue;
        }
        if (it->second.spin) {
            if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row))
                s->setValue(*it->second.spin);
        } else {
            e->setText(it->second.text);
            m_edited.insert(row);
            commitEntry(row);
        }
        it = m_keptEntries.erase(it);
    }
}

void HwPageBase::focusRefused()
{
    const QStringList fields = m_refused.fields();
    if (fields.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(fields.first()))
        w->setFocus(Qt::OtherFocusReason);
}

uint16_t HwPageBase::bracketCodeWord() const
{
    return devcom::terminalCodeWord();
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

// --- Device to controls and back ---------------------------------------------------------------

void HwPageBase::DataToView()
{
    forms::Hourglass hourglass;
    if (!m_online || m_position == -1)
        return;
    m_readProblems.clear();
    if (!m_opening) {
        m_readStopped = false;
        // A read anew tells its own outcome.
        forgetTold(m_lblDeviceState);
    }
    m_reading = true;
    // What was greyed as not read by the read before is enabled again; this read greys anew.
    for (const QPointer<QWidget>& w : m_greyed) {
        if (w)
            w->setEnabled(true);
    }
    m_greyed.clear();
    m_greyedRows.clear();
    std::array<int32_t, 64> read = m_read;
    bool ok = true;
    m_wasRead.fill(false);
    for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg) {
        if (!inBlock(reg))
            continue;
        int32_t v = 0;
        if (readRegister(dataChannel(), reg, v)) {
            read[static_cast<size_t>(reg)] = v & 0xFFFF;
            m_wasRead[size_t(reg)] = true;
        } else {
            ok = false;
        }
    }
    m_reading = m_opening;
    m_registersRead = ok;
    // What was read is shown; what was not is blank and greyed, and nothing is written from it.
    m_read = read;
    m_refused.clear();
    m_keptValues.clear();
    m_entered.clear();
    m_edited.clear();
    for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg)
        if (inBlock(reg) && wasRead(reg))
            setCell(reg, EditField::fromRegister(static_cast<uint16_t>(m_read[size_t(reg)]), m_map.isSigned(reg)));

    m_loading = true;
    for (const BoxDef& b : m_map.boxes) {
        if (QCheckBox* c = box(b.index, b.array)) {
            if (wasRead(b.reg)) {
                c->setChecked(boxChecked(b, m_read[size_t(b.reg)]));
            } else {
                c->setChecked(false);
                greyNotRead(c);
            }
        }
    }
    for (const RowDef& r : m_map.rows) {
        if (!r.combo.isEmpty()) {
            if (r.field.reg < family::kRegFeature)
                continue;
            // A code the list has no entry for selects nothing; its cell goes back as read.
            QComboBox* cb = combo(r.combo);
            const int32_t v = cell(r.field.reg);
            if (cb && wasRead(r.field.reg)) {
                cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : -1);
            } else if (cb) {
                cb->setCurrentIndex(-1);
                greyNotRead(cb);
            }
            continue;
        }
        EditField* f = fieldOf(r.index);
        if (r.field.reg < 0 || r.field.reg >= int(m_read.size()))
            continue;   // a field the page unpacks itself (showExtra)
        if (!wasRead(r.field.reg)) {
            greyRow(r.index);
            continue;
        }
        f->load(m_read[size_t(r.field.reg)]);
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), r.index))
            s->setValue(f->spin());
    }
    showExtra();
    m_loading = false;
    applyEnableRules();
    ShowRegValues();
    // What the user typed or chose before this read stands on over what was read.
    restoreEntries();
    showDeviceState(!m_opening);
}

void HwPageBase::ViewToData()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return;
    setCell(family::kRegFeature,
            composeBits(m_map.boxes, family::kRegFeature, cell(family::kRegFeature) & m_map.featureKeep,
                        [this](const BoxDef& b) { return box(b.index, b.array) && box(b.index, b.array)->isChecked(); }));
    for (int reg = family::kRegFeature + 1; reg <= m_map.lastRegister; ++reg) {
        setCell(reg, composeBits(m_map.boxes, reg, cell(reg),
                                 [this](const BoxDef& b) { return box(b.index, b.array) && box(b.index, b.array)->isChecked(); }));
    }
    for (const auto& [row, f] : m_fields) {
        if (f.spec().reg >= family::kRegFeature && f.spec().reg <= m_map.lastRegister)
            setCell(f.spec().reg, f.cell());
    }
    composeExtra();

    std::vector<int> channels;
    if (m_map.allChannels && m_chkAllChannels->isChecked()) {
        for (int c = 0; c < m_channelCount; ++c)
            channels.push_back(c);
    } else {
        channels.push_back(dataChannel());
    }
    writeBlock(channels);
}

void HwPageBase::writeBlock(const std::vector<int>& channels)
{
    for (int ch : channels) {
        // Without the code word taken the terminal takes none of the registers behind it (it may
        // acknowledge them all the same): they are not written, and the bracket is closed in case
        // a code word whose answer was lost opened it.
        if (!writeRegister(ch, family::kRegCodeWord, bracketCodeWord())) {
            m_writeProblems << pick(QStringLiteral("Kanal %1: die Register R%2..R%3 wurden nicht geschrieben."),
                                    QStringLiteral("Channel %1: the registers R%2..R%3 were not written."))
                                   .arg(ch + 1)
                                   .arg(family::kRegFeature)
                                   .arg(m_map.lastRegister);
            ignoreResult(writeRegister(ch, family::kRegCodeWord, 0), kToldAfterApply);
            continue;
        }
        afterCodeWord(ch);
        int inBlockCount = 0;
        int failed = 0;
        for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg) {
            if (!inBlock(reg))
                continue;
            ++inBlockCount;
            if (!writeRegister(ch, reg, cell(reg) & 0xFFFF))
                ++failed;
        }
        writesAfterRegisters(ch);
        const bool closed = writeRegister(ch, family::kRegCodeWord, 0);
        // What the lines of the registers that failed leave unsaid: the others were written, and a
        // bracket not closed may leave the registers open.
        if (failed > 0 && failed < inBlockCount)
            m_writeProblems << pick(QStringLiteral("Kanal %1: die übrigen Register R%2..R%3 wurden geschrieben."),
                                    QStringLiteral("Channel %1: the other registers R%2..R%3 were written."))
                                   .arg(ch + 1)
                                   .arg(family::kRegFeature)
                                   .arg(m_map.lastRegister);
        if (!closed) {
            if (failed == 0)
                m_writeProblems << pick(QStringLiteral("Kanal %1: die Register R%2..R%3 wurden geschrieben."),
                                        QStringLiteral("Channel %1: the registers R%2..R%3 were written."))
                                       .arg(ch + 1)
                                       .arg(family::kRegFeature)
                                       .arg(m_map.lastRegister);
            m_writeProblems << (comErrAnswerLost(m_lastWriteError)
                                    ? pick(QStringLiteral("Kanal %1: das Codewort R31 ist vielleicht noch gesetzt; dann bleiben "
                                                          "die Register für Schreibzugriffe offen, bis es gelöscht wird."),
                                           QStringLiteral("Channel %1: the code word R31 may still be set; the registers then "
                                                          "stay open to writes until it is cleared."))
                                    : pick(QStringLiteral("Kanal %1: das Codewort R31 bleibt gesetzt; die Register bleiben für "
                                                          "Schreibzugriffe offen, bis es gelöscht wird."),
                                           QStringLiteral("Channel %1: the code word R31 stays set; the registers stay open to "
                                                          "writes until it is cleared.")))
                                   .arg(ch + 1);
        }
    }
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
    ViewToData();
    if (m_map.readBack)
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
