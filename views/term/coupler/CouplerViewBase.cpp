/*
 * Gives the coupler parameter views their common cycle: read a window of table 100 into m_image,
 * show it, take the edited fields back and write the window. A derived view supplies the fields
 * through InitControls, DataToView and ViewToData, while this class handles device calls, messages
 * and the state line. RefreshData starts the cycle; cmdApply_Click writes, offers a restart and
 * reads back. m_shown holds the entries as last shown and m_typed those still to be written, so
 * input can outlast a failed read or write. buildForm has to set m_frame0 before anything is
 * shown.
 */
#include "views/term/coupler/CouplerViewBase.h"

#include <algorithm>
#include <stdexcept>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/wait/Wait.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/DeviceForm.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/ShownTexts.h"
#include "viewkit/UnknownCodes.h"
#include "views/term/base/RegisterRules.h"
#include "views/term/coupler/CouplerStrings.h"

namespace tvk::term::coupler {

using forms::findControl;
using forms::makeControl;

namespace {

constexpr int kHeaderHeight = 660;
constexpr int kFrameTop = 840;
constexpr int kButtonWidth = 1455;

// The wait after a reboot request before the window is read again.
constexpr int kRebootWaitMs = 1000;

} // namespace

// Only stores the preset; the window size in use, m_count, is set from it in
// UserControl_Initialize and narrowed in RefreshData.
CouplerViewBase::CouplerViewBase(int presetCount, QWidget* parent)
    : ViewBase(parent), m_service(std::make_unique<devcom::HvService>()), m_preset(presetCount)
{
}

// Defined here, where HvService.h is included, because destroying the unique_ptr needs the
// complete type.
CouplerViewBase::~CouplerViewBase() = default;

// --- The form --------------------------------------------------------------------------------

QGroupBox* CouplerViewBase::buildForm(int frameWidth, int frameHeight)
{
    QWidget* c = createScrolledWindow()->contents();
    DeviceForm form(this, c, {kHeaderHeight, kFrameTop, kButtonWidth}, frameWidth);
    QGroupBox* header = form.header();
    // The label widths leave 120 units free at the right edge. With a width of 6000, ValueType
    // runs from 960 for 4920 units and the state label from 120 for 5760, so both end at 5880.
    const int width = form.width();
    addLabel(header, QStringLiteral("lblType"), -1, QStringLiteral("Type:"), 120, 180, 780);
    addLabel(header, QStringLiteral("lblValueType"), -1, QStringLiteral("ValueType"), 960, 180, width - 1080);
    m_lblDeviceState = addDeviceStateLabel(header, 120, 420, width - 240);

    // The snapshots of typed and shown entries are taken from this frame, so an entry field placed
    // outside it would not be noticed as changed or shown again.
    m_frame0 = form.finish(frameHeight, [this] { cmdApply_Click(); }, [this] { cmdCancel_Click(); });
    return m_frame0;
}

// Puts the spin button directly at the right edge of the field: left 3000 and width 900 place it
// at 3900, ending at 4155. The range goes to the spin button and no validator is set on the field,
// so a typed number still has to be checked, as takeNumber does.
QLineEdit* CouplerViewBase::addSpinField(QWidget* parent, const QString& field, const QString& spin, int left, int top,
                                         int width, int increment, int min, int max, const QString& text)
{
    auto* f = makeControl<QLineEdit>(parent, field, left, top, width, 285);
    f->setText(text);
    f->setAlignment(Qt::AlignRight);
    auto* s = makeControl<forms::SpinButton>(parent, spin, left + width, top, 255, 285);
    s->setRange(min, max);
    s->setIncrement(increment);
    // Binding the buddy writes the spin button's value into the field; the field's own start text
    // stays until the first value is shown.
    s->setBuddy(f);
    // Repeats the start text because setBuddy has just overwritten it with the spin button's
    // value.
    f->setText(text);
    return f;
}

// The controls must exist before the tab order and the arrangement are worked out, so InitControls
// runs ahead of both. m_count is set before it, so a derived view already finds the preset there.
void CouplerViewBase::UserControl_Initialize()
{
    ResizeScrolledWindow();
    setCaption(this, QStringLiteral("lblType"), QStringLiteral("Typ:"));
    m_count = m_preset;
    InitControls();
    tabToButtonsLast(this);
    if (scrolledWindow())
        scrolledWindow()->ArrangeConstituentControls();
}

// --- Helpers ---------------------------------------------------------------------------------

void CouplerViewBase::setEnglishCaptions(int32_t languageId, std::initializer_list<CaptionId> captions)
{
    // The span merely points into the initializer list, which lives until the end of the caller's
    // full expression; it must not be stored beyond this call.
    applyEnglishCaptions(this, languageId, couplerStrings(),
                         std::span<const CaptionId>(captions.begin(), captions.size()));
}

QString CouplerViewBase::captionOf(const QString& name) const
{
    return captionWithoutAccessKey(const_cast<CouplerViewBase*>(this), name);
}

void CouplerViewBase::showNumber(const QString& field, int64_t value)
{
    // QString::number ignores the locale, so the field gets plain digits without group separators.
    showText(field, QString::number(value));
}

// A field that is not on the form is skipped silently, so a misspelt name shows up only as a value
// that never appears.
void CouplerViewBase::showText(const QString& field, const QString& text)
{
    if (auto* f = findControl<QLineEdit>(this, field))
        f->setText(text);
}

QString CouplerViewBase::fieldText(const QString& field) const
{
    const auto* f = findControl<QLineEdit>(const_cast<CouplerViewBase*>(this), field);
    return f ? f->text() : QString();
}

// Reads a field as a whole number within min and max, both included in the texts of the refusal.
// Unlike wholeNumber, it refuses a fraction instead of rounding it: "12.5" in a field for 0 to 100
// is reported as not whole. Nothing is returned once the field has been refused, so the caller
// must leave the register alone.
std::optional<int64_t> CouplerViewBase::takeNumber(const QString& field, const QString& captionControl, int64_t min,
                                                   int64_t max)
{
    const QString caption = captionOf(captionControl);
    // Has to come before the text is read, since an emptied field gets its former value back here
    // and that value is then parsed like a typed one.
    showValueAgainIfEmptied(field, caption);
    const QString text = fieldText(field);
    const auto n = FieldNumber::parse(text, QLocale(), m_languageId);
    const QString lo = QString::number(min);
    const QString hi = QString::number(max);
    QString reason;
    // The order decides which reason is named. A fraction is tested before the range, and its
    // message is told through the flag whether the number also lies outside, so "12.5" for 0 to 10
    // gets one message covering both.
    if (!n)
        reason = notANumberReason(caption, text, lo, hi, m_languageId);
    else if (n->hasFraction())
        reason = notWholeReason(caption, text, lo, hi, !n->within(min, max), m_languageId);
    else if (!n->within(min, max))
        reason = outOfRangeReason(caption, text, lo, hi, m_languageId);
    else
        return n->rounded();
    refuseField(field, reason);
    return std::nullopt;
}

void CouplerViewBase::showValueAgainIfEmptied(const QString& field, const QString& caption)
{
    // An emptied field is no entry: it shows its value again, which is taken, and the state line
    // says so.
    if (showShownTextAgain(findControl<QLineEdit>(this, field))) {
        m_keptNotes << keptValueText(caption, fieldText(field), m_languageId);
        showStateLine();
    }
}

void CouplerViewBase::refuseEntry(const QString& field, const QString& caption, const QString& rule)
{
    // The two-argument form of arg fills both places in one pass. With chained calls, a "%2" typed
    // by the user would itself be taken for a placeholder.
    refuseField(field, captionedText(caption, QStringLiteral("\"%1\" %2").arg(fieldText(field), rule)));
}

// Refusals are gathered in m_refusals between the begin and end calls of beginApply, so ViewToData
// can go on to the next field after one has been refused.
void CouplerViewBase::refuseField(const QString& field, const QString& reason)
{
    m_refusals.refuse(findControl<QWidget>(this, field), field, reason, m_languageId,
                      [this](const QString& text) { tell(text, false); });
}

void CouplerViewBase::setEnabledAll(std::initializer_list<const char*> controls, bool enabled)
{
    for (const char* name : controls) {
        if (auto* w = findControl<QWidget>(this, QString::fromLatin1(name)))
            w->setEnabled(enabled);
    }
}

void CouplerViewBase::setVisibleAll(std::initializer_list<const char*> controls, bool visible)
{
    for (const char* name : controls) {
        if (auto* w = findControl<QWidget>(this, QString::fromLatin1(name)))
            w->setVisible(visible);
    }
}

// Works for check boxes and radio buttons alike, and a missing control counts as not ticked. Qt's
// isChecked is also true for a partially checked box, so a box filled by showTick should be read
// with tickShown.
bool CouplerViewBase::isTicked(const QString& name) const
{
    const auto* b = findControl<QAbstractButton>(const_cast<CouplerViewBase*>(this), name);
    return b && b->isChecked();
}

// Qt ignores unticking the checked button of an exclusive group, so a radio choice is changed by
// ticking another button.
void CouplerViewBase::setTicked(const QString& name, bool ticked)
{
    if (auto* b = findControl<QAbstractButton>(this, name))
        b->setChecked(ticked);
}

// An unknown value is shown as a greyed, partially checked box. For a known value the third state
// is switched off again, so a click can't bring the box back to "unknown".
void CouplerViewBase::showTick(const QString& name, std::optional<bool> ticked)
{
    auto* box = findControl<QCheckBox>(this, name);
    if (!box)
        return;
    box->setTristate(!ticked);
    box->setCheckState(!ticked ? Qt::PartiallyChecked : *ticked ? Qt::Checked : Qt::Unchecked);
    box->setEnabled(ticked.has_value());
}

// Nothing means that the value is unknown or the box missing; the caller must keep the two apart
// from an unticked box, or it would write a 0 that nobody chose.
std::optional<bool> CouplerViewBase::tickShown(const QString& name) const
{
    const auto* box = findControl<QCheckBox>(const_cast<CouplerViewBase*>(this), name);
    if (!box || box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->checkState() == Qt::Checked;
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant CouplerViewBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);

    xml::Document params;
    params.loadXML(UserData.toString());
    // The language comes first because the captions, the description and the messages below depend
    // on it.
    m_languageId = requiredParamsNumber(params, "Params/LanguageId");
    InitCommonCaptions(m_languageId, couplerStrings());
    InitLanguage(m_languageId);

    m_deviceName = deviceNameOf(objDeviceNode).required();
    m_description = descriptionOf(objDeviceNode, m_languageId).required();
    // A null device object means offline: ReadRegisters and WriteRegisters then return at once,
    // and showImage still displays what m_image holds.
    m_online = objDevCom != nullptr;
    m_position = devicePosition(objDeviceNode);
    // Without a position nothing is read or shown, and beginApply refuses on the same value.
    if (m_position == -1)
        return {};

    setCaption(this, QStringLiteral("lblValueType"), m_deviceName + QStringLiteral("     (") + m_description + u')');
    // A table 100 listed without a length is a window of no registers, read as such.
    int32_t length = 0;
    clsConvertXml().GetTableLength(objDeviceNode, family::kParameterTable, length);
    m_haveTable = static_cast<bool>(clsConvertXml::tableNode(objDeviceNode, family::kParameterTable));
    m_count = windowCount(m_count, std::max(length, 0));
    // The coupler's window is always read at position 0, whatever position the node names.
    m_position = 0;
    keepShownTexts(this);
    ReadRegisters();
    showImage();
    reportReadProblems();
    return {};
}

void CouplerViewBase::showImage()
{
    // An unread window is greyed if the view asks for it. Typed entries are not laid over it; they
    // stay in m_typed until a read succeeds.
    if (m_online && !m_windowRead && greysUnreadWindow()) {
        showNotRead(m_frame0);
        noteShown();
        return;
    }
    showRead(m_frame0);
    DataToView();
    // The snapshot is taken between showing the read values and laying the typed ones over them.
    // Taken afterwards, it would contain the typed entries, and the next comparison would no
    // longer find them changed.
    noteShown();
    layTypedOver();
}

void CouplerViewBase::noteShown()
{
    m_shown = EntrySnapshot::of(m_frame0);
    noteShownTexts(this);
    // A code a list or a group shows without an entry of its own is said where the user looks.
    m_codeNotes = m_online && m_windowRead ? unknownCodeNotes(m_frame0, m_languageId) : QStringList();
    showStateLine();
}

// Replaces the held entries only if something was changed since the last showing, so a second
// failed read does not lose what was kept at the first. holdTyped, by contrast, replaces them in
// either case.
bool CouplerViewBase::keepTyped()
{
    const EntrySnapshot typed = EntrySnapshot::of(m_frame0).changedSince(m_shown);
    if (!typed.empty())
        m_typed = typed;
    return !m_typed.empty();
}

QString CouplerViewBase::typedStaysText() const
{
    return pick(QStringLiteral("Was eingegeben wurde, bleibt in seinem Feld über dem Gelesenen stehen und wird mit "
                               "\"%1\" geschrieben."),
                QStringLiteral("What was typed stays in its field, over what was read, and is written by \"%1\"."))
        .arg(captionOf(QStringLiteral("cmdApply")));
}

// Reports the problems of reading only; notes on kept values and unknown codes stay on the state
// line.
void CouplerViewBase::reportReadProblems()
{
    if (!m_online || (m_windowProblem.isEmpty() && m_readProblems.isEmpty()))
        return;
    QStringList parts;
    if (!m_windowProblem.isEmpty())
        parts << m_windowProblem;
    parts << m_readProblems;
    reportDeviceState(this, parts.join(QStringLiteral("; ")));
}

// --- Device access ---------------------------------------------------------------------------

int32_t CouplerViewBase::deviceCall(const char* what, int32_t err, QString& problem)
{
    if (err != ComErrNo)
        problem = QString::fromLatin1(what) + QStringLiteral(" (") + comErrText(err) + u')';
    return err;
}

void CouplerViewBase::ReadRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return;
    QString problem;
    m_windowLost = false;
    // A window smaller than the view's registers is not read at all. With a preset of 100 and a
    // table length of 20, m_count is 20; a view showing 40 registers then reports 20 registers
    // against R0..R39.
    m_tooShort = m_haveTable && m_count < registersShown();
    if (!m_haveTable) {
        m_windowRead = false;
        problem = pick(QStringLiteral("Die Gerätebeschreibung hat keine Tabelle 100."),
                       QStringLiteral("The device description has no table 100."));
    } else if (m_tooShort) {
        m_windowRead = false;
        problem = pick(QStringLiteral("Laut Gerätebeschreibung hat Tabelle 100 nur %1 Register (Ansicht: R0..R%2): "
                                      "nichts gelesen"),
                       QStringLiteral("By the device description table 100 has only %1 registers (view: R0..R%2): "
                                      "nothing read"))
                      .arg(m_count)
                      .arg(registersShown() - 1);
    } else {
        int32_t err = ComErrNo;
        QString why;
        try {
            // Reads straight into m_image; windowCount keeps m_count within its 256 cells, which
            // is what prevents an overrun here.
            err = devCom()->VbRegSyncReadReq(m_position, family::kParameterTable, 0, m_count, m_image.data());
            why = comErrText(err);
        } catch (const ComError& e) {
            // An exception may carry the number for "no error". It is turned into -1, because the
            // success test below looks at the number alone.
            err = e.number() != ComErrNo ? e.number() : -1;
            why = QString::fromStdString(e.what());
        }
        m_windowRead = err == ComErrNo;
        const RequestFate fate = requestFate(err);
        m_windowLost = fate == RequestFate::AnswerLost || fate == RequestFate::NotSent;
        if (!m_windowRead)
            problem = pick(QStringLiteral("Tabelle 100, R0..R%1 nicht gelesen (%2)"),
                           QStringLiteral("Table 100, R0..R%1 not read (%2)"))
                          .arg(m_count - 1)
                          .arg(why);
    }
    m_windowProblem = problem;
    showStateLine();
}

void CouplerViewBase::setReadProblems(const QStringList& problems)
{
    m_readProblems = problems;
    showStateLine();
}

void CouplerViewBase::showStateLine()
{
    QStringList parts;
    if (!m_windowProblem.isEmpty())
        parts << m_windowProblem;
    parts << m_readProblems << m_keptNotes << m_codeNotes;
    const QString line = parts.join(QStringLiteral("; "));
    showDeviceState(m_lblDeviceState, line);
    // The tool tip repeats the whole line, so that it can be read even where the label is too
    // narrow.
    if (m_lblDeviceState)
        m_lblDeviceState->setToolTip(line);
}

bool CouplerViewBase::WriteRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return false;
    IHvDeviceObj* dev = devCom().get();
    QStringList problems;
    int32_t lastErr = ComErrNo;
    // Runs one device step and turns both error codes and exceptions into an entry in problems. As
    // no standard exception leaves it, the step that sets the protection again is reached even
    // after a failed write.
    auto call = [&](const QString& what, auto&& op) {
        int32_t err = ComErrNo;
        try {
            err = op();
        } catch (const ComError& e) {
            err = e.number() != ComErrNo ? e.number() : -1;
        } catch (const std::exception&) {
            err = -1;
        }
        lastErr = err;
        if (err != ComErrNo)
            problems << (comErrAnswerLost(err) ? QStringLiteral("%1: %2").arg(what, answerLostText(err, m_languageId))
                                               : QStringLiteral("%1: %2").arg(what).arg(err));
        return err == ComErrNo;
    };
    bool written = false;
    bool tableUnknown = false;   // the table's write got no answer: the coupler may have taken it
    if (call(pick(QStringLiteral("Schreibschutz aufheben"), QStringLiteral("Abolish write protection")),
             [&] { return m_service->WriteProtectionReq(dev, 0); })) {
        // The table is written only once the protection is off; otherwise the message lists the
        // failed step and written stays false.
        written = call(pick(QStringLiteral("Tabelle 100 schreiben"), QStringLiteral("Write table 100")), [&] {
            return dev->VbRegSyncWriteReq(m_position, family::kParameterTable, 0, writeCount(), m_image.data());
        });
        // Must be read right here, as the next call overwrites lastErr.
        tableUnknown = comErrAnswerLost(lastErr);
    }
    // The protection is set again whatever happened before.
    call(pick(QStringLiteral("Schreibschutz setzen"), QStringLiteral("Set write protection")),
         [&] { return m_service->WriteProtectionReq(dev, -1); });
    // Ends the wait cursor before the message box asks for the user's attention.
    hourglass.release();
    if (!problems.isEmpty()) {
        const QString heading =
            written ? pick(QStringLiteral("Die Einstellungen wurden geschrieben, aber:\n"),
                           QStringLiteral("The settings were written, but:\n"))
            : tableUnknown ? pick(QStringLiteral("Ob der Koppler die Einstellungen übernommen hat, ist nicht bekannt:\n"),
                                  QStringLiteral("Whether the coupler took the settings is not known:\n"))
                           : pick(QStringLiteral("Die Einstellungen wurden nicht übernommen:\n"),
                                  QStringLiteral("The settings were not taken:\n"));
        tell(heading + problems.join(u'\n') + (m_typed.empty() ? QString() : u'\n' + typedStaysText()), true);
    }
    // True only if all three steps succeeded. Settings that were written while the protection
    // could not be set again count as a failure, so cmdApply_Click offers no restart and keeps the
    // typed entries.
    return written && problems.isEmpty();
}

void CouplerViewBase::waitAfterReboot()
{
    // The view takes no input while the coupler restarts; the window still paints.
    setEnabled(false);
    wait::pumpFor(kRebootWaitMs, QEventLoop::ExcludeUserInputEvents);
    setEnabled(true);
}

// --- Buttons ---------------------------------------------------------------------------------

bool CouplerViewBase::beginApply()
{
    // Offline there is no coupler to write to, reboot or read.
    if (!m_online || m_position == -1)
        return false;
    // The full stop is removed before ". " is added, since one of the two problem texts ends with
    // one and the other does not.
    if (!m_haveTable || m_tooShort) {
        // No read can help: the description is what keeps the view from writing.
        const QString nothing = pick(QStringLiteral("Es wurde nichts geschrieben."), QStringLiteral("Nothing was written."));
        QString why = m_windowProblem;
        if (why.endsWith(u'.'))
            why.chop(1);
        tell(why.isEmpty() ? nothing : why + QStringLiteral(". ") + nothing, true);
        return false;
    }
    // keepTyped has to run before the new read is shown, because DataToView overwrites the fields.
    // The user presses Apply again after seeing the values read.
    if (!m_windowRead) {
        // What was typed is shown again over what the read brings.
        const bool typed = keepTyped();
        tell(pick(QStringLiteral("Die Parameter des Kopplers konnten nicht gelesen werden. Es wurde nichts "
                                 "geschrieben; die Parameter werden neu gelesen."),
                  QStringLiteral("The coupler's parameters could not be read. Nothing was written; the parameters "
                                 "are read again."))
                 + (typed ? u' ' + typedStaysText() : QString()),
             true);
        ReadRegisters();
        if (m_windowRead || greysUnreadWindow())
            showImage();
        reportReadProblems();
        return false;
    }
    // ViewToData may already have changed some registers when a later field is refused. The copy
    // undoes them, so that m_image does not hold half of an entry.
    const CouplerImage before = m_image;
    // Notes of an earlier Apply are dropped first; emptied fields met by ViewToData add new ones.
    m_keptNotes.clear();
    showStateLine();
    m_refusals.begin();
    // Every field refused in this Apply is named at once.
    if (!m_refusals.end(ViewToData(), m_languageId, [this](const QString& text) { tell(text, false); })) {
        m_image = before;
        return false;
    }
    return true;
}

void CouplerViewBase::cmdApply_Click()
{
    if (!beginApply())
        return;
    // Held before the write, since the failure message of WriteRegisters mentions the typed
    // entries only if m_typed is filled.
    holdTyped();
    const bool written = WriteRegisters();
    // What was typed is shown over the read-back only when the write did not go through.
    typedWritten(written);
    if (written) {
        const auto answer = forms::MsgBox::show(this, lang::rebootQuestion(m_languageId), lang::rebootTitle(m_languageId),
                                                forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo);
        if (answer == forms::MsgBox::Result::Yes) {
            try {
                if (const int32_t reset = m_service->ResetSoftwareReq(devCom().get()); reset != 0)
                    tell(lang::rebootNotDone(m_languageId, reset), true);
            } catch (const std::exception& e) {
                tell(QString::fromStdString(e.what()), true);
            }
            // The wait follows also when the restart request reported an error or threw.
            waitAfterReboot();
        }
    }
    // Reads back after success and failure alike, so the fields start from what the coupler
    // returns and not from what was meant to be written.
    ReadRegisters();
    showImage();
    if (!m_windowRead)
        reportReadProblems();
}

void CouplerViewBase::holdTyped()
{
    m_typed = EntrySnapshot::of(m_frame0).changedSince(m_shown);
}

void CouplerViewBase::typedWritten(bool written)
{
    if (written)
        m_typed = EntrySnapshot();
}

// Each held set is shown once and then released. Without a successful read it is kept, so the
// entries wait for the next one.
void CouplerViewBase::layTypedOver()
{
    if (m_windowRead && !m_typed.empty()) {
        m_typed.showAgain();
        m_typed = EntrySnapshot();
    }
}

void CouplerViewBase::cmdCancel_Click()
{
    raiseReqUnload();
}

} // namespace tvk::term::coupler
