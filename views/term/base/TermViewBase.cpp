/*
 * Carries a terminal view from its form to the device and back. The derived constructor builds the
 * form and runs UserControl_Initialize; RefreshData then takes the parameters and reads layout,
 * firmware and the view's register window into m_image, which DataToView shows. Apply runs the
 * other way: ViewToData fills m_image, WriteRegisters sends it, and the window is read back and
 * shown again. Snapshots of the fields, m_shown and m_typed, let entries survive a failed read or
 * write. Problems are gathered in lists and joined into the state line.
 */
#include "views/term/base/TermViewBase.h"

#include <algorithm>
#include <stdexcept>
#include <vector>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/DeviceForm.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/ShownTexts.h"
#include "viewkit/UnknownCodes.h"
#include "viewkit/WriteProblem.h"
#include "views/term/base/TermStrings.h"

namespace tvk::term {

using forms::makeControl;
using forms::findControl;

namespace {

// Whether a failed read ends the opening: its answer was lost, it was not sent or it failed as a call
// (the station may not answer at all); a read the station refused leaves the others worth asking.
bool endsOpening(int32_t err)
{
    // A negative number includes the -1 that deviceRead puts in for an exception carrying no error
    // number of its own.
    return comErrAnswerLost(err) || comErrNotSent(err) || err < 0 || err > ComErrOtherAnswer;
}

// Layout of the common controls, twips.
constexpr int kHeaderHeight = 780;
constexpr int kAllChannelsTop = 930;
constexpr int kFrameTop = 1275;
constexpr int kButtonWidth = 1215;

} // namespace

TermViewBase::TermViewBase(Generation generation, QWidget* parent)
    : ViewBase(parent), m_generation(generation)
{
}

TermViewBase::~TermViewBase() = default;

// --- The form --------------------------------------------------------------------------------

QGroupBox* TermViewBase::buildForm(int frameWidth, int frameHeight)
{
    // Has to run before UserControl_Initialize, which looks controls up by name. The frame
    // returned is where a view puts its own controls; it is also the part that the entry snapshots
    // cover.
    QWidget* c = createScrolledWindow()->contents();
    DeviceForm form(this, c, {kHeaderHeight, kFrameTop, kButtonWidth}, frameWidth);
    QGroupBox* header = form.header();
    const int width = form.width();
    const int row1 = 180;
    const int row2 = 450;
    addLabel(header, QStringLiteral("lblPos"), QStringLiteral("Pos.:"), 120, row1, 855);
    addLabel(header, QStringLiteral("lblValuePos"), QStringLiteral("ValuePos"), 1020, row1, 615);
    addLabel(header, QStringLiteral("lblType"), QStringLiteral("Typ:"), 1710, row1, 780);
    // Starts at 2550 and takes the rest of the width up to 120 twips from the right edge, since
    // type texts can be long.
    addLabel(header, QStringLiteral("lblValueType"), QStringLiteral("ValueType"), 2550, row1, width - 2670);
    addLabel(header, QStringLiteral("lblChannel"), QStringLiteral("Kanal:"), 120, row2, 855);
    addLabel(header, QStringLiteral("lblValueChannel"), QStringLiteral("ValueKanal"), 1020, row2, 615);
    addLabel(header, QStringLiteral("lblFirmware"), QStringLiteral("Firmware:"), 1710, row2, 960);
    addLabel(header, QStringLiteral("lblFirmwareValue"), QStringLiteral("ValueFirmware"), 2700, row2, 1500);
    // Ends 120 twips before the right edge as well, but is never narrower than 600, which applies
    // to forms less than 5040 wide.
    m_lblDeviceState = addDeviceStateLabel(header, 4320, row2, std::max(600, width - 4440));

    m_chkAllChannels = addCheck(c, QStringLiteral("chkAllChannels"), -1,
                                QStringLiteral("Einstellung für alle Kanäle dieser Klemme übernehmen"),
                                DeviceForm::kMargin, kAllChannelsTop, width);

    m_frame0 = form.finish(frameHeight, [this] { cmdApply_Click(); }, [this] { cmdCancel_Click(); });
    return m_frame0;
}

forms::SpinButton* TermViewBase::addSpin(QWidget* parent, const QString& name, int left, int top, int width,
                                         int height)
{
    return makeControl<forms::SpinButton>(parent, name, left, top, width, height);
}

// --- Initialisation and language -------------------------------------------------------------

void TermViewBase::UserControl_Initialize()
{
    // The derived constructor calls this once its controls exist. InitControls comes before the
    // language step so that the view's bindings are in place when captions change.
    ResizeScrolledWindow();
    setCaptionOf(QStringLiteral("lblType"), QStringLiteral("Typ:"));
    InitControls();
    tabToButtonsLast(this);
    // A first-generation view takes its language from the thread now; a second-generation one gets
    // it with the parameters of RefreshData and keeps its built-in German captions until then.
    if (m_generation == Generation::First) {
        if (!m_languageHelper)
            m_languageHelper = std::make_unique<LanguageHelper>();
        m_languageHelper->GetThreadLanguage(m_languageId, m_subLanguageId);
        if (lang::isEnglish(m_languageId))
            initLanguage(m_languageId);
    }
    if (scrolledWindow())
        scrolledWindow()->ArrangeConstituentControls();
}

void TermViewBase::initLanguage(int32_t languageId)
{
    // The common captions go first, so a view can replace one of them in its own InitLanguage.
    InitCommonCaptions(languageId, termStrings());
    InitLanguage(languageId);
}

void TermViewBase::setEnglishCaptions(int32_t languageId, std::span<const CaptionId> captions)
{
    applyEnglishCaptions(this, languageId, termStrings(), captions);
}

std::optional<QString> TermViewBase::stringOf(int id) const
{
    return termStrings().text(id);
}

QString TermViewBase::captionOf(const QString& name) const
{
    return captionWithoutAccessKey(const_cast<TermViewBase*>(this), name);
}

bool TermViewBase::setCaptionOf(const QString& name, const QString& text)
{
    return setCaption(this, name, text);
}

void TermViewBase::appendCaption(const QString& name, const QString& suffix)
{
    // A name without a control leaves all three casts null and nothing happens. The suffix is
    // added at each call, so a caller that runs more than once, as InitLanguage does in a
    // second-generation view refreshed twice, must set the caption anew first.
    QWidget* w = findChild<QWidget*>(name, Qt::FindChildrenRecursively);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(l->text() + suffix);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(b->text() + suffix);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(g->title() + suffix);
}

// --- Helpers for the views -------------------------------------------------------------------

void TermViewBase::setRegisterWindow(int first, int count)
{
    // ReadRegisters lets the device read fill m_image directly from the first register on, so this
    // check is what keeps the read inside the array. 34 with 8 passes; 62 with 3 throws.
    if (first < 0 || count < 0 || first + count > family::kRegsPerChannel)
        throw std::logic_error("a register window lies within registers 0 to 63");
    m_firstRegister = first;
    m_registerCount = count;
}

void TermViewBase::bindSpin(const QString& spin, const QString& field, int increment, int min, int max)
{
    auto* s = findControl<forms::SpinButton>(this, spin);
    auto* f = findControl<QLineEdit>(this, field);
    if (!s || !f)
        return;
    s->setRange(min, max);
    s->setIncrement(increment);
    s->setBuddy(f);
}

void TermViewBase::bitsToBoxes(const QString& array, std::span<const BoxBit> map, int32_t value)
{
    for (const BoxBit& b : map) {
        // The comparison turns the bit round for an inverted entry: a bit of 1 then leaves the box
        // unticked.
        if (auto* box = findControl<QCheckBox>(this, array, b.box))
            box->setChecked(bitOf(value, b.bit) != b.inverted);
    }
}

int32_t TermViewBase::boxesToBits(const QString& array, std::span<const BoxBit> map, int32_t value) const
{
    for (const BoxBit& b : map) {
        // A box that is not on the form leaves its bit as it was in value. The const_cast serves
        // the lookup; the box is only read.
        if (const auto* box = findControl<QCheckBox>(const_cast<TermViewBase*>(this), array, b.box))
            value = withBit(value, b.bit, box->isChecked() != b.inverted);
    }
    return value;
}

bool TermViewBase::isTicked(const QString& array, int index) const
{
    const auto* box = findControl<QCheckBox>(const_cast<TermViewBase*>(this), array, index);
    return box && box->isChecked();
}

void TermViewBase::showNumber(const QString& field, int64_t value)
{
    if (auto* f = findControl<QLineEdit>(this, field))
        f->setText(QString::number(value));
}

QString TermViewBase::fieldText(const QString& field) const
{
    const auto* f = findControl<QLineEdit>(const_cast<TermViewBase*>(this), field);
    return f ? f->text() : QString();
}

void TermViewBase::refuseField(const QString& field, const QString& reason)
{
    // The refusal is collected in m_refusals, which cmdApply_Click opens before ViewToData and
    // closes after it.
    m_refusals.refuse(findControl<QLineEdit>(this, field), field, reason, m_languageId,
                      [this](const QString& text) { tell(text, false); });
}

std::optional<FieldNumber> TermViewBase::fieldEntry(const QString& field, const QString& caption)
{
    return readField(field, caption, std::nullopt);
}

std::optional<FieldNumber> TermViewBase::fieldEntry(const QString& field, const QString& caption, int64_t min,
                                                    int64_t max)
{
    return readField(field, caption, std::make_pair(min, max));
}

std::optional<FieldNumber> TermViewBase::readField(const QString& field, const QString& caption,
                                                   std::optional<std::pair<int64_t, int64_t>> range)
{
    auto* f = findControl<QLineEdit>(this, field);
    if (!f)
        return std::nullopt;
    // The field has its earlier text back at this point, and parsing below goes on with that text,
    // so an emptied field does not stop the Apply.
    if (showShownTextAgain(f)) {
        // An emptied field is no entry: its value stays, and the state line says so.
        m_keptNotes << keptValueText(caption, f->text(), m_languageId);
        showDeviceState();
    }
    if (const auto v = FieldNumber::parse(f->text(), QLocale(), m_languageId))
        return v;
    // The range serves the message only; whether a number lies within it is for the callers to
    // check.
    refuseField(field, range ? notANumberReason(caption, f->text(), QString::number(range->first),
                                                QString::number(range->second), m_languageId)
                             : notANumberReason(caption, f->text(), m_languageId));
    return std::nullopt;
}

std::optional<int64_t> TermViewBase::wholeField(const QString& field, const QString& caption, int64_t min, int64_t max)
{
    const auto entry = fieldEntry(field, caption, min, max);
    if (!entry)
        return std::nullopt;
    const QString lo = QString::number(min);
    const QString hi = QString::number(max);
    // Tested before the range, so "100.5" with a maximum of 100 is refused as not whole, with the
    // flag saying that it is out of range too. "12.0" has no fraction and passes as 12.
    if (entry->hasFraction()) {
        refuseField(field, notWholeReason(caption, fieldText(field), lo, hi, !entry->within(min, max), m_languageId));
        return std::nullopt;
    }
    if (!entry->within(min, max)) {
        refuseField(field, outOfRangeReason(caption, fieldText(field), lo, hi, m_languageId));
        return std::nullopt;
    }
    return entry->rounded();
}

bool TermViewBase::takeField(const QString& field, int reg, const QString& caption, int64_t min, int64_t max,
                             int64_t step)
{
    // In steps of 1 a fraction is refused as not whole, a plainer reason than naming the two
    // neighbouring numbers.
    if (step == 1) {
        const auto v = wholeField(field, caption, min, max);
        if (!v)
            return false;
        cell(reg) = static_cast<int32_t>(*v);
        return true;
    }
    const auto entry = fieldEntry(field, caption, min, max);
    if (!entry)
        return false;
    // The limits are in the unit of the field, not of the register, so they are compared before
    // the division.
    if (!entry->within(min, max)) {
        refuseField(field, outOfRangeReason(caption, fieldText(field), QString::number(min), QString::number(max),
                                            m_languageId));
        return false;
    }
    // A number between two steps of the register is refused naming them, never rounded without a word.
    if (const auto beside = entry->stepsBeside(step)) {
        refuseField(field, betweenStepsReason(caption, fieldText(field), QString::number(beside->first),
                                              QString::number(beside->second), m_languageId));
        return false;
    }
    // The entry is a multiple of step here, so the division is exact.
    cell(reg) = static_cast<int32_t>(entry->dividedBy(step));
    return true;
}

QString TermViewBase::readDeviceName() const
{
    // Gives an empty text when the node has no name, whereas RefreshData calls required() and
    // throws.
    return deviceNameOf(deviceNode()).text;
}

QString TermViewBase::registersText(int first, int count) const
{
    // 34 with 8 gives "R34..R41", 5 with 1 gives "R5". ReadRegisters finds its own earlier message
    // by this text, so problem texts of reads must go on beginning with it.
    return count <= 1 ? QStringLiteral("R%1").arg(first) : QStringLiteral("R%1..R%2").arg(first).arg(first + count - 1);
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant TermViewBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    m_refreshed = true;

    xml::Document params;
    params.loadXML(UserData.toString());
    if (m_generation == Generation::Second) {
        // The language comes first because initLanguage and the description element depend on it.
        // A name or description that is not found throws here, before anything is read from the
        // device.
        m_languageId = requiredParamsNumber(params, "Params/LanguageId");
        initLanguage(m_languageId);
        m_companyId = requiredParamsNumber(params, "Params/CompanyId");
        m_deviceName = deviceNameOf(objDeviceNode).required();
        m_description = descriptionOf(objDeviceNode, m_languageId).required();
        m_channel = requiredParamsNumber(params, "Params/UserData");
    } else {
        m_channel = requiredParamsNumber(params, "Params/UserData");
        m_companyId = requiredParamsNumber(params, "Params/CompanyId");
    }
    // Without a device connection the view works offline: it shows and takes values in m_image but
    // reads and writes no registers.
    m_online = objDevCom != nullptr;
    m_position = devicePosition(objDeviceNode);
    // Without a position there is nothing to address, so no read is tried; cmdApply_Click refuses
    // to write for the same reason.
    if (m_position == -1)
        return {};

    QString typeText;
    if (m_generation == Generation::Second)
        typeText = m_deviceName + QStringLiteral("     (") + m_description + u')';
    else
        clsConvertXml().GetDeviceDesc(objDeviceNode, m_languageId, typeText);
    setCaptionOf(QStringLiteral("lblValuePos"), QString::number(m_position));
    // Channels count from 0 inside and from 1 on the form. The wider type keeps the addition from
    // overflowing.
    setCaptionOf(QStringLiteral("lblValueChannel"), QString::number(static_cast<qint64>(m_channel) + 1));
    setCaptionOf(QStringLiteral("lblValueType"), typeText);

    keepShownTexts(this);
    fetchFromDevice();
    return {};
}

void TermViewBase::fetchFromDevice()
{
    m_readProblems.clear();
    // The reads of the opening, in order; after the first whose answer is lost the others are not
    // sent, so that a station that does not answer holds the window one time-out, not one for each.
    bool failed = false;
    QStringList notAsked;
    if (m_online) {
        int32_t c = 0;
        QString problem;
        if (const int32_t err = deviceRead(m_channel, family::kRegLayout, 1, &c, problem); err != ComErrNo) {
            // Whatever a failed read left in c must not pass for a layout word.
            c = 0;
            m_readProblems << problem;
            failed = endsOpening(err);
        }
        // Without the layout word the channels of the terminal are not known: the count stays 0
        // and the box stays offered (ticked, it writes no channel; channelsToWrite).
        m_channelCount = channelCountOf(c);
    } else {
        m_chkAllChannels->setEnabled(false);
    }
    if (m_channelCount == 1)
        m_chkAllChannels->hide();
    if (m_online) {
        int32_t c = 0;
        QString problem;
        // The question mark stands for a firmware that was not asked for as well as for one that
        // could not be read.
        if (failed) {
            setCaptionOf(QStringLiteral("lblFirmwareValue"), QStringLiteral("?"));
            notAsked << registersText(family::kRegFirmware, 1);
        } else if (const int32_t err = deviceRead(m_channel, family::kRegFirmware, 1, &c, problem); err == ComErrNo) {
            setCaptionOf(QStringLiteral("lblFirmwareValue"), firmwareCaption(c));
        } else {
            setCaptionOf(QStringLiteral("lblFirmwareValue"), QStringLiteral("?"));
            m_readProblems << problem;
            failed = endsOpening(err);
        }
    }
    // Clearing m_windowRead makes Apply refuse to write an image that did not come from the
    // device. A view without a window goes to ReadRegisters, which then sends nothing.
    if (failed && m_registerCount > 0) {
        m_windowRead = false;
        notAsked << registersText(m_firstRegister, m_registerCount);
    } else {
        ReadRegisters();
    }
    if (!notAsked.isEmpty())
        m_readProblems << pick(QStringLiteral("danach nicht gelesen: %1"), QStringLiteral("not read after it: %1"))
                              .arg(notAsked.join(QStringLiteral(", ")));
    showDeviceState();
    showImage();
    // Comes after showImage, when the texts that the controls have to hold are in place.
    fitControlsToText();
    if (m_online && !m_readProblems.isEmpty())
        reportDeviceState(this, m_readProblems.join(QStringLiteral("; ")));
}

void TermViewBase::showImage()
{
    // An unread window is greyed only where the view agrees to it through greysUnreadWindow.
    // m_typed is left alone on this path, so entries wait for a later read that succeeds.
    if (m_online && !m_windowRead && m_registerCount > 0 && greysUnreadWindow()) {
        showNotRead(m_frame0);
        noteShown();
        return;
    }
    showRead(m_frame0);
    DataToView();
    // Must stand between DataToView and showAgain: m_shown then holds the values of the registers,
    // and entries put back over them still count as changed at the next Apply.
    noteShown();
    if (!m_typed.empty()) {
        m_typed.showAgain();
        m_typed = EntrySnapshot();
    }
}

void TermViewBase::noteShown()
{
    // This snapshot is what changedSince is measured against, so it has to be renewed whenever the
    // fields are filled from the image.
    m_shown = EntrySnapshot::of(m_frame0);
    noteShownTexts(this);
    // A code a list or a group shows without an entry of its own is said where the user looks.
    m_codeNotes = m_online && m_windowRead ? unknownCodeNotes(m_frame0, m_languageId) : QStringList();
    showDeviceState();
}

bool TermViewBase::keepTyped()
{
    const EntrySnapshot typed = EntrySnapshot::of(m_frame0).changedSince(m_shown);
    // An empty difference does not wipe entries kept earlier, which may still be waiting because
    // the window could not be shown.
    if (!typed.empty())
        m_typed = typed;
    return !m_typed.empty();
}

QString TermViewBase::typedStaysText() const
{
    return pick(QStringLiteral("Was eingegeben wurde, bleibt in seinem Feld über dem Gelesenen stehen und wird mit "
                               "\"%1\" geschrieben."),
                QStringLiteral("What was typed stays in its field, over what was read, and is written by \"%1\"."))
        .arg(captionOf(QStringLiteral("cmdApply")));
}

// --- Device access ---------------------------------------------------------------------------

int32_t TermViewBase::deviceRead(int channel, int first, int count, int32_t* cells, QString& problem)
{
    int32_t err = ComErrNo;
    QString why;
    try {
        err = devCom()->VbRegSyncReadReq(m_position, channel, first, count, cells);
        why = comErrText(err);
    } catch (const ComError& e) {
        // An exception whose number is ComErrNo must not look like success to the caller, so it
        // becomes -1.
        err = e.number() != ComErrNo ? e.number() : -1;
        why = QString::fromStdString(e.what()) + QStringLiteral(", Number: %1").arg(e.number());
    }
    // On success problem is left untouched; callers pass an empty string and test it or the
    // returned code.
    if (err != ComErrNo)
        problem = pick(QStringLiteral("%1 nicht gelesen (%2)"), QStringLiteral("%1 not read (%2)"))
                      .arg(registersText(first, count), why);
    return err;
}

int32_t TermViewBase::deviceWrite(int channel, int first, int count, const int32_t* cells, QString& problem)
{
    int32_t err = ComErrNo;
    QString why;
    try {
        err = devCom()->VbRegSyncWriteReq(m_position, channel, first, count, cells);
        why = comErrText(err);
    } catch (const ComError& e) {
        // As in deviceRead, a thrown error ends up as a code other than ComErrNo, so
        // WriteRegisters has one test for both kinds of failure.
        err = e.number() != ComErrNo ? e.number() : -1;
        why = QString::fromStdString(e.what()) + QStringLiteral(", Number: %1").arg(e.number());
    }
    if (err != ComErrNo)
        problem = writeProblem(m_languageId,
                               pick(QStringLiteral("Kanal %1: %2"), QStringLiteral("Channel %1: %2"))
                                   .arg(channel + 1)
                                   .arg(registersText(first, count)),
                               err, why);
    return err;
}

void TermViewBase::ReadRegisters()
{
    forms::Hourglass hourglass;
    if (m_online && m_registerCount > 0) {
        QString problem;
        // The cells lie side by side in the std::array, so the address of the first one serves as
        // the buffer for the whole window.
        const int32_t err =
            deviceRead(m_channel, m_firstRegister, m_registerCount, &cell(m_firstRegister), problem);
        m_windowRead = err == ComErrNo;
        // Drops the message of an earlier try, so that a repeated read neither doubles it nor
        // leaves it standing after success. The blank after the register text keeps "R3" from
        // matching "R34..R41".
        m_readProblems.removeIf([this](const QString& p) {
            return p.startsWith(registersText(m_firstRegister, m_registerCount) + u' ');
        });
        if (!m_windowRead)
            m_readProblems << problem;
    }
    showDeviceState();
}

std::vector<int> TermViewBase::channelsToWrite() const
{
    // Unticked gives the view's own channel. Ticked with 4 channels gives 0 to 3; with an unknown
    // count of 0 the list is empty, which cmdApply_Click checks before writing.
    if (!allChannelsTicked())
        return {m_channel};
    std::vector<int> channels;
    for (int c = 0; c < m_channelCount; ++c)
        channels.push_back(c);
    return channels;
}

void TermViewBase::tellChannelsUnknown()
{
    tell(pick(QStringLiteral("Die Kanalzahl der Klemme ist nicht bekannt (R11 wurde nicht gelesen). Es wurde nichts "
                             "geschrieben; ohne \"%1\" wird der Kanal dieser Ansicht geschrieben."),
              QStringLiteral("The terminal's channel count is not known (R11 was not read). Nothing was written; "
                             "without \"%1\" the channel of this view is written."))
             .arg(captionOf(QStringLiteral("chkAllChannels"))),
         false);
}

void TermViewBase::WriteRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return;
    const int32_t codeWord = writeCodeWord();
    const int32_t zero = 0;
    // Each channel's own outcome, in the order of the channels: its window written or not, and
    // what went wrong around it.
    QStringList outcomes;
    bool anyProblem = false;
    bool windowNotWritten = false;
    // The same window of m_image goes to each channel in the list. A failure in one channel does
    // not stop the loop, so the others still get their values and their own line in the outcome.
    for (int c : channelsToWrite()) {
        QString p1, p2, p3;
        bool windowWritten = false;
        // Behind a code word the terminal did not take, it takes no register (it may acknowledge
        // them all the same): the window is not written, and the bracket is closed all the same.
        if (deviceWrite(c, family::kRegCodeWord, 1, &codeWord, p1) == ComErrNo)
            windowWritten = deviceWrite(c, m_firstRegister, m_registerCount, &cell(m_firstRegister), p2) == ComErrNo;
        else
            p2 = pick(QStringLiteral("Kanal %1: %2 wurden nicht geschrieben"), QStringLiteral("Channel %1: %2 were not written"))
                     .arg(c + 1)
                     .arg(registersText(m_firstRegister, m_registerCount));
        // A code word of 0 ends the bracket after success and failure alike.
        ignoreResult(deviceWrite(c, family::kRegCodeWord, 1, &zero, p3), "its problem, when any, is told with the others below");
        windowNotWritten = windowNotWritten || !windowWritten;
        if (windowWritten)
            outcomes << pick(QStringLiteral("Kanal %1: %2 geschrieben"), QStringLiteral("Channel %1: %2 written"))
                            .arg(c + 1)
                            .arg(registersText(m_firstRegister, m_registerCount));
        for (const QString& p : {p1, p2, p3}) {
            if (!p.isEmpty()) {
                outcomes << p;
                anyProblem = true;
            }
        }
    }
    // The wait cursor is given back before the user is told anything.
    hourglass.release();
    if (anyProblem) {
        // What was typed stays over the read-back only where a window was not written.
        m_writeFailed = windowNotWritten;
        tell(outcomes.join(u'\n') + (m_typed.empty() || !windowNotWritten ? QString() : u'\n' + typedStaysText()), true);
    }
}

int32_t TermViewBase::writeCodeWord() const
{
    return devcom::terminalCodeWord();
}

bool TermViewBase::allChannelsTicked() const
{
    // The pointer is null until buildForm has run, which counts as unticked.
    return m_chkAllChannels && m_chkAllChannels->isChecked();
}

void TermViewBase::showDeviceState()
{
    // Read problems, values kept for emptied fields and codes without an entry share one line;
    // with all three lists empty the text is empty.
    tvk::showDeviceState(m_lblDeviceState, (m_readProblems + m_keptNotes + m_codeNotes).join(QStringLiteral("; ")));
}

// --- Buttons ---------------------------------------------------------------------------------

void TermViewBase::cmdApply_Click()
{
    if (m_online && m_position == -1) {
        tell(pick(QStringLiteral("Die Klemme hat keine Position. Es wurde nichts geschrieben."),
                  QStringLiteral("The terminal has no position. Nothing was written.")),
             true);
        return;
    }
    if (m_online && !m_windowRead) {
        // Has to come before fetchFromDevice, which fills the fields again and would lose the
        // entries.
        const bool typed = keepTyped();
        tell(pick(QStringLiteral("Die Register %1 dieses Kanals konnten nicht gelesen werden. Es wurde nichts "
                                 "geschrieben; die Register werden neu gelesen."),
                  QStringLiteral("The registers %1 of this channel could not be read. Nothing was written; the "
                                 "registers are read again."))
                     .arg(registersText(m_firstRegister, m_registerCount))
                 + (typed ? u' ' + typedStaysText() : QString()),
             true);
        fetchFromDevice();
        return;
    }
    // ViewToData changes cells one after the other, so a refusal halfway leaves a mixture; this
    // copy puts back the state before the Apply.
    const RegisterImage before = m_image;
    m_keptNotes.clear();
    showDeviceState();
    m_refusals.begin();
    // Every field refused in this Apply is named at once.
    if (!m_refusals.end(ViewToData(), m_languageId, [this](const QString& text) { tell(text, false); })) {
        m_image = before;
        return;
    }
    if (m_online && channelsToWrite().empty()) {
        // The entries stay in their fields, but the image returns to what it held, since none of
        // it reached the device.
        m_image = before;
        tellChannelsUnknown();
        return;
    }
    // Taken before the write and the read-back, while the fields still show what the user entered.
    // WriteRegisters uses it to decide whether its message mentions the entries.
    m_typed = EntrySnapshot::of(m_frame0).changedSince(m_shown);
    m_writeFailed = false;
    WriteRegisters();
    // What was typed is shown over the read-back only when a write did not go through.
    if (!m_writeFailed)
        m_typed = EntrySnapshot();
    // The form then shows what the terminal holds, which may differ from what was sent. Offline no
    // read takes place and the image just taken from the fields is shown.
    ReadRegisters();
    showImage();
    if (!m_windowRead)
        reportDeviceState(this, m_readProblems.join(QStringLiteral("; ")));
}

void TermViewBase::cmdCancel_Click()
{
    // Nothing is written and m_image stays as it is; the click only raises the request to unload.
    raiseReqUnload();
}

} // namespace tvk::term
