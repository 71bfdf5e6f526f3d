#include "views/termhw/measure/ScopePage.h"

#include <algorithm>
#include <map>
#include <set>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/NumberText.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/termhw/measure/TriggerEditor.h"
#include "views/termhw/pagebase/HwPageBase.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"

namespace tvk::termhw {

Caption thresholdCaption(int n)
{
    return {QStringLiteral("Schaltschwelle %1").arg(n), 4130, QStringLiteral(" %1").arg(n)};
}

using forms::controlName;
using forms::findControl;
using forms::makeControl;

namespace {

constexpr int kControlRegister[2] = {40, 46};

// The registers of a channel shown as signed values.
bool isSignedRegister(int reg)
{
    return reg == 33 || reg == 41 || reg == 42 || reg == 47 || reg == 48;
}

void uncheck(QAbstractButton* b)
{
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(exclusive);
}

} // namespace

ScopePage::~ScopePage()
{
    // Closing takes no entry: a box left as the page goes reaches nothing of the page.
    m_closing = true;
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->removeEventFilter(this);
        e->blockSignals(true);
    }
    for (auto* s : findChildren<forms::SpinButton*>())
        s->blockSignals(true);
}

QString ScopePage::boxTitle() const
{
    return lang::terminalTitle(m_desc, m_position, -1, m_languageId);
}

void ScopePage::tell(const QString& text)
{
    forms::MsgBox::show(this, text, boxTitle(), forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
}

void ScopePage::greyNotRead(QWidget* w)
{
    if (!w)
        return;
    if (!w->testAttribute(Qt::WA_ForceDisabled))
        m_greyed.emplace_back(w);
    w->setEnabled(false);
}

void ScopePage::focusField(QWidget* field)
{
    if (!field)
        return;
    // The tab that holds the field comes to the front first.
    for (QWidget* w = field; w && w != this; w = w->parentWidget()) {
        if (m_tabs->indexOf(w) >= 0)
            m_tabs->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
}

// --- Value boxes -----------------------------------------------------------------------------

bool ScopePage::eventFilter(QObject* watched, QEvent* event)
{
    // A box emptied on entering and left without a key typed shows its value again as it loses the
    // focus (the box reports no finished edit when its text did not change since the last one).
    if (event->type() == QEvent::FocusOut && !m_closing) {
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && e->text().isEmpty() && !m_refused.has(e->objectName())) {
            for (const Box& b : m_boxes) {
                if (controlName(QStringLiteral("lblRegValue"), b.spec.box) == e->objectName() && cellRead(b.spec.channel, b.spec.reg))
                    e->setText(b.field.text(numbers()));
            }
        }
    }
    // Entering a box empties it, unless it holds a refused entry, which it keeps to be corrected.
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && controlName(QStringLiteral("lblRegValue"), forms::controlIndex(e->objectName())) == e->objectName()
                                                          && !m_refused.has(e->objectName()))
            e->clear();
    }
    return ViewBase::eventFilter(watched, event);
}

void ScopePage::commitEntry(int box)
{
    for (Box& b : m_boxes) {
        if (b.spec.box != box)
            continue;
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), box);
        if (!e || !cellRead(b.spec.channel, b.spec.reg))
            return;   // a box not read takes nothing
        const QString typed = e->text();
        // An emptied box is no entry: it shows its value again, without a word.
        const EditField::Entry result =
            typed.trimmed().isEmpty() ? EditField::Entry::Unchanged : b.field.enter(typed, numbers(), m_languageId);
        const QString why = b.field.reason(result, boxCaption(b), typed, m_languageId, numbers());
        if (why.isEmpty()) {
            m_refused.take(e->objectName());
            if (result != EditField::Entry::Unchanged)
                m_entered.insert(box);
            if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("RegSpin"), box)) {
                m_loading = true;
                s->setValue(b.field.spin());
                m_loading = false;
            }
            e->setText(b.field.text(numbers()));
        } else {
            // Refused: the box keeps what was typed, the state line says why at once, and every
            // Apply while it stands names it and writes nothing.
            m_refused.refuse(e->objectName(), why);
        }
        showState();
    }
}

QString ScopePage::boxCaption(const Box& b) const
{
    const auto* e = findControl<QLineEdit>(const_cast<ScopePage*>(this), QStringLiteral("lblRegValue"), b.spec.box);
    const auto* frame = e ? qobject_cast<const QGroupBox*>(e->parentWidget()) : nullptr;
    QString label = b.spec.label >= 0 ? (lang::isEnglish(m_languageId) ? english(b.spec.caption) : b.spec.caption.german)
                                      : QStringLiteral("R%1").arg(b.spec.reg);
    return frame && !frame->title().isEmpty() ? frame->title() + QStringLiteral(", ") + label : label;
}

void ScopePage::setBoxFilling(std::vector<int> order, int step)
{
    m_boxOrder = std::move(order);
    m_boxStep = step;
}

bool ScopePage::fillBoxes()
{
    // The page's order; without one, the order the boxes were made in.
    std::vector<int> order = m_boxOrder;
    if (order.empty()) {
        for (const Box& b : m_boxes)
            order.push_back(b.spec.box);
    }
    for (const int box : order) {
        const auto it = std::find_if(m_boxes.begin(), m_boxes.end(), [box](const Box& b) { return b.spec.box == box; });
        if (it == m_boxes.end())
            continue;
        Box& b = *it;
        if (!cellRead(b.spec.channel, b.spec.reg)) {
            // Not read: blank and greyed.
            setCaptionOf(controlName(QStringLiteral("lblRegValue"), b.spec.box), QString());
            greyNotRead(findControl<QWidget>(this, QStringLiteral("lblRegValue"), b.spec.box));
            greyNotRead(findControl<QWidget>(this, QStringLiteral("RegSpin"), b.spec.box));
            continue;
        }
        const int32_t value = EditField::fromRegister(static_cast<uint16_t>(m_read.cell(b.spec.channel, b.spec.reg) & 0xFFFF),
                                                      b.spec.isSigned);
        if (value < b.field.min() || value > b.field.max()) {
            // The spin cannot take the value: showing ends here, as the page has always ended it.
            m_problems << pick(QStringLiteral("Kanal %1: R%2 = %3 liegt nicht zwischen %4 und %5 und kann nicht angezeigt werden"),
                               QStringLiteral("Channel %1: R%2 = %3 is not between %4 and %5 and cannot be shown"))
                              .arg(terminalChannel(b.spec.channel) + 1)
                              .arg(b.spec.reg)
                              .arg(value)
                              .arg(b.field.min())
                              .arg(b.field.max());
            return false;
        }
        b.field.load(m_read.cell(b.spec.channel, b.spec.reg));
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("RegSpin"), b.spec.box))
            s->setValue(b.field.spin());
        setCaptionOf(controlName(QStringLiteral("lblRegValue"), b.spec.box), b.field.text(numbers()));
    }
    return true;
}

// --- Device access ---------------------------------------------------------------------------

int ScopePage::terminalChannel(int channelIndex) const
{
    return m_variant.channels == 1 ? m_channel : channelIndex;
}

bool ScopePage::access(bool write, int channel, int reg, int32_t& value)
{
    QString why;
    const int ch = terminalChannel(channel);
    // The request runs off the window's thread: a station that stalls holds no painting.
    const DevComPtr device = devCom();
    const int32_t err =
        wait::offWindowThreadResult([&] { return registerCall(device, write, m_position, ch, reg, value, why); });
    if (err == ComErrNo)
        return true;
    m_lastError = err;
    const QString what = pick(QStringLiteral("Kanal %1: R%2"), QStringLiteral("Channel %1: R%2")).arg(ch + 1).arg(reg);
    m_problems << (write ? writeProblem(m_languageId, what, err, why)
                         : pick(QStringLiteral("%1 nicht gelesen (%2)"), QStringLiteral("%1 not read (%2)")).arg(what, why));
    return false;
}

void ScopePage::showState()
{
    showState(false);
}

void ScopePage::showState(bool told)
{
    // The header is as wide as the tabs have grown, so that its state line has their width to wrap in.
    if (QWidget* header = m_state->parentWidget(); header->width() < m_tabs->width())
        header->resize(m_tabs->width(), header->height());
    QStringList parts = m_problems;
    if (const QString refused = m_refused.line(m_languageId); !refused.isEmpty())
        parts << refused;
    // What a read just ended left (told) goes to the report box now.
    showStateLine(m_state, parts.join(QStringLiteral("; ")), m_problems + m_refused.reasons(),
                  told ? m_problems : QStringList());
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant ScopePage::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    if (!HwPageBase::takeChannel(UserData, m_channel)) {
        cannotWork(HwPageBase::noChannelText(UserData, m_languageId));
        return {};
    }
    m_online = objDevCom != nullptr;

    clsConvertXml convert;
    int32_t position = -1;
    convert.GetDevicePos(objDeviceNode, position);
    m_position = position;
    if (m_position == -1) {
        cannotWork(pick(QStringLiteral("Die Klemme hat keine Position; es wird nichts gelesen oder geschrieben."),
                        QStringLiteral("The terminal has no position; nothing is read or written.")));
        return {};
    }
    convert.GetDeviceDesc(objDeviceNode, m_languageId, m_desc);
    setCaptionOf(QStringLiteral("lblValuePos"), QString::number(m_position));
    setCaptionOf(QStringLiteral("lblValueChannel"),
                 m_variant.channels == 2 ? QStringLiteral("1 + 2") : QString::number(qint64(m_channel) + 1));
    setCaptionOf(QStringLiteral("lblValueType"), m_desc);
    if (!m_online) {
        fitControlsToText();
        return {};
    }
    m_problems.clear();
    readAll();
    fitControlsToText();
    // The state line wraps within the header as wide as it is now; the report box hears what it says.
    showState(true);
    return {};
}

void ScopePage::readAll()
{
    int32_t r9 = 0;
    QString why;
    const DevComPtr device = devCom();
    const int32_t err = wait::offWindowThreadResult(
        [&] { return registerCall(device, false, m_position, m_channel, family::kRegFirmware, r9, why); });
    m_firmwareRead = err == ComErrNo;
    if (m_firmwareRead)
        setCaptionOf(QStringLiteral("lblFirmwareValue"), HwPageBase::firmwareText(r9));
    else
        setCaptionOf(QStringLiteral("lblFirmwareValue"), QStringLiteral("?"));
    // A firmware read without an answer stops the reading: the terminal does not answer.
    const bool lost = comErrAnswerLost(err) || comErrNotSent(err);
    QStringList header;
    if (lost)
        header << pick(QStringLiteral("R9 nicht gelesen (%1); Lesen abgebrochen, die Klemme antwortet nicht"),
                       QStringLiteral("R9 not read (%1); reading stopped, the terminal does not answer"))
                      .arg(why);
    DataToView(lost, false);
    m_problems = header + m_problems;
}

// --- Device to controls and back ---------------------------------------------------------------

void ScopePage::DataToView(bool readNothing, bool told)
{
    forms::Hourglass hourglass;
    if (!m_online || m_position == -1)
        return;
    m_problems.clear();
    m_registersShown = false;
    m_refused.clear();
    m_entered.clear();
    // A read anew tells its own outcome.
    forgetTold(m_state);
    // What was greyed as not read by the read before is enabled again; this read greys anew.
    for (const QPointer<QWidget>& w : m_greyed) {
        if (w)
            w->setEnabled(true);
    }
    m_greyed.clear();
    // Reading stops at its first failure; what was read is shown, what was not is blank and greyed.
    m_readCount = readNothing ? 0 : m_read.readPart([this](bool w, int ch, int reg, int32_t& v) { return access(w, ch, reg, v); });
    m_registersRead = m_readCount == m_read.size();
    if (!m_registersRead && !readNothing)
        m_problems << pick(QStringLiteral("Lesen abgebrochen: was danach kommt, wurde nicht gelesen"),
                           QStringLiteral("reading stopped: what follows was not read"));
    m_loading = true;
    if (cellRead(0, 32)) {
        const int32_t r32 = m_read.cell(0, 32);
        const int mode = scopeModeOf(r32);
        for (int i = 0; i < 4; ++i) {
            auto* b = findControl<QRadioButton>(this, QStringLiteral("optMode"), i);
            if (i == mode)
                b->setChecked(true);
            else
                uncheck(b);
        }
        for (int i = 0; i < 3; ++i)
            findControl<QCheckBox>(this, QStringLiteral("chkMode"), i)->setChecked(r32 & (0x0010 << i));
    } else {
        for (int i = 0; i < 4; ++i) {
            auto* b = findControl<QRadioButton>(this, QStringLiteral("optMode"), i);
            uncheck(b);
            greyNotRead(b);
        }
        for (int i = 0; i < 3; ++i) {
            auto* c = findControl<QCheckBox>(this, QStringLiteral("chkMode"), i);
            c->setChecked(false);
            greyNotRead(c);
        }
    }
    bool unitsRead = true;
    for (int u = 0; u < m_variant.units; ++u) {
        auto* window = findControl<QCheckBox>(this, QStringLiteral("chkMode"), 3 + u);
        const bool read = cellRead(u / 2, kControlRegister[u % 2]);
        // A unit not read is drawn as not known, whatever an earlier read showed of it.
        if (m_editor)
            m_editor->setUnitKnown(u, read);
        if (!read) {
            unitsRead = false;
            window->setChecked(false);
            greyNotRead(window);
            continue;
        }
        const uint16_t word = static_cast<uint16_t>(m_read.cell(u / 2, kControlRegister[u % 2]));
        m_sel[size_t(u)] = decodeTrigger(word, m_variant);
        window->setChecked(word & 0x0040);
    }
    if (!unitsRead)
        greyNotRead(m_editor);
    if (!fillBoxes()) {
        m_loading = false;
        showState();
        hourglass.release();
        forms::MsgBox::show(this, QStringLiteral("Error: DataToView  Number: %1").arg(m_boxStep), boxTitle(),
                            forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
        return;
    }
    for (const OutputGroup& g : m_outputs) {
        if (!cellRead(g.channel, 37)) {
            for (int i = 0; i < 5; ++i) {
                auto* b = findControl<QRadioButton>(this, QStringLiteral("optPzd"), g.options[size_t(i)]);
                uncheck(b);
                greyNotRead(b);
            }
            continue;
        }
        const int32_t r37 = m_read.cell(g.channel, 37);
        const int option = outputOptionOf(g.high ? (r37 >> 8) & 0xFF : r37 & 0xFF);
        findControl<QRadioButton>(this, QStringLiteral("optPzd"), g.options[size_t(option)])->setChecked(true);
    }
    for (const InputList& l : m_inputs) {
        auto* cb = findControl<QComboBox>(this, QStringLiteral("cmbPzdIn"), l.index);
        if (!cellRead(l.channel, l.reg)) {
            // An empty placeholder selects the first item unless the list shows nothing first.
            cb->setPlaceholderText(QString());
            cb->setCurrentIndex(-1);
            greyNotRead(cb);
            continue;
        }
        cb->setPlaceholderText(cb->itemText(0));
        cb->setCurrentIndex(inputImageIndexOf(m_read.cell(l.channel, l.reg)));
    }
    m_loading = false;
    m_registersShown = true;
    cmdUnit_Click(0);
    // What was typed before this read stands on over what was read.
    restoreEntries();
    showState(told);
}

QStringList ScopePage::keepEntries()
{
    QStringList names;
    for (const Box& b : m_boxes) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), b.spec.box);
        if (!e || !e->isEnabled() || !cellRead(b.spec.channel, b.spec.reg))
            continue;
        const bool pending = m_refused.has(e->objectName()) || (!e->text().trimmed().isEmpty() && e->text() != b.field.text(numbers()));
        if (pending)
            m_keptEntries[b.spec.box] = {e->text(), std::nullopt};
        else if (m_entered.count(b.spec.box))
            m_keptEntries[b.spec.box] = {QString(), b.field.spin()};
        else
            continue;
        names << boxCaption(b);
    }
    return names;
}

void ScopePage::restoreEntries()
{
    for (auto it = m_keptEntries.begin(); it != m_keptEntries.end();) {
        const int box = it->first;
        const auto b = std::find_if(m_boxes.begin(), m_boxes.end(), [box](const Box& x) { return x.spec.box == box; });
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), box);
        if (b == m_boxes.end() || !e || !cellRead(b->spec.channel, b->spec.reg)) {
            ++it;   // still not read: kept for the next read
            continue;
        }
        e->setText(it->second.spin ? QString::number(*it->second.spin) : it->second.text);
        commitEntry(box);
        it = m_keptEntries.erase(it);
    }
}

int ScopePage::checkedMode() const
{
    for (int i = 0; i < 4; ++i) {
        if (findControl<QRadioButton>(const_cast<ScopePage*>(this), QStringLiteral("optMode"), i)->isChecked())
            return i;
    }
    return -1;
}

int ScopePage::checkedOption(const OutputGroup& g) const
{
    for (int i = 0; i < 5; ++i) {
        if (findControl<QRadioButton>(const_cast<ScopePage*>(this), QStringLiteral("optPzd"), g.options[size_t(i)])->isChecked())
            return i;
    }
    return -1;
}

void ScopePage::ViewToData()
{
    forms::Hourglass hourglass;
    ScopeImage out = m_read;
    const int mode = checkedMode();
    std::array<bool, 3> boxes{};
    for (int i = 0; i < 3; ++i)
        boxes[size_t(i)] = findControl<QCheckBox>(this, QStringLiteral("chkMode"), i)->isChecked();
    // The channel-0 controls stand for both channels: a change the user made goes to each.
    const int32_t shown = m_read.cell(0, 32);
    for (int ch = 0; ch < m_variant.channels; ++ch)
        out.setCell(ch, 32, composeScopeFeature(m_read.cell(ch, 32), shown, mode, boxes));
    for (const Box& b : m_boxes) {
        const int32_t value = b.field.cell() & 0xFFFF;
        out.setCell(b.spec.channel, b.spec.reg, value);
        if (b.spec.bothChannels && value != (m_read.cell(0, b.spec.reg) & 0xFFFF)) {
            for (int ch = 1; ch < m_variant.channels; ++ch)
                out.setCell(ch, b.spec.reg, value);
        }
    }
    for (int u = 0; u < m_variant.units; ++u) {
        const int ch = u / 2, reg = kControlRegister[u % 2];
        const bool window = findControl<QCheckBox>(this, QStringLiteral("chkMode"), 3 + u)->isChecked();
        out.setCell(ch, reg, encodeTrigger(m_sel[size_t(u)], window, static_cast<uint16_t>(m_read.cell(ch, reg)), m_variant));
    }
    for (int ch = 0; ch < m_variant.channels; ++ch) {
        int low = -1, high = -1;
        for (const OutputGroup& g : m_outputs) {
            if (g.channel == ch)
                (g.high ? high : low) = checkedOption(g);
        }
        out.setCell(ch, 37, composeOutputImage(m_read.cell(ch, 37), low, high));
    }
    for (const InputList& l : m_inputs) {
        const int index = findControl<QComboBox>(this, QStringLiteral("cmbPzdIn"), l.index)->currentIndex();
        out.setCell(l.channel, l.reg, composeInputImage(m_read.cell(l.channel, l.reg), index));
    }

    m_problems.clear();
    // The registers whose write was asked (answered or not), to name the changes never sent; those
    // answered; and per channel the code word's writes (the second one closes the bracket) and what
    // became of the close.
    std::set<std::pair<int, int>> asked;
    int answered = 0;
    std::map<int, int> codeWords;
    std::map<int, int32_t> notClosed;
    const bool ok = out.writeAll(
        [this, &asked, &answered, &codeWords, &notClosed](bool w, int ch, int reg, int32_t& v) {
            asked.insert({ch, reg});
            const bool done = access(w, ch, reg, v);
            if (reg == ScopeImage::kCodeWordRegister) {
                if (++codeWords[ch] == 2 && !done)
                    notClosed[ch] = m_lastError;
            } else if (done) {
                ++answered;
            }
            return done;
        },
        devcom::terminalCodeWord());
    if (ok) {
        // The terminal now holds what was written: a further Apply starts from it.
        m_read = out;
        for (Box& b : m_boxes)
            b.field.load(m_read.cell(b.spec.channel, b.spec.reg));
        return;
    }
    // The changes the user made that the stop left unsent: the terminal holds its old values there.
    QStringList unsent;
    for (int reg = ScopeImage::kFirst; reg <= ScopeImage::kLast; ++reg) {
        for (int ch = 0; ch < m_variant.channels; ++ch) {
            if (!asked.count({ch, reg}) && (out.cell(ch, reg) & 0xFFFF) != (m_read.cell(ch, reg) & 0xFFFF))
                unsent << pick(QStringLiteral("Kanal %1: R%2"), QStringLiteral("Channel %1: R%2")).arg(terminalChannel(ch) + 1).arg(reg);
        }
    }
    QStringList lines = m_problems;
    // What was written: every register, those before the one that failed, or none.
    const int registers = (ScopeImage::kLast - ScopeImage::kFirst + 1) * m_variant.channels;
    if (answered == registers)
        lines << pick(QStringLiteral("Jedes Register R%1..R%2 wurde geschrieben."),
                      QStringLiteral("Every register R%1..R%2 was written."))
                     .arg(ScopeImage::kFirst)
                     .arg(ScopeImage::kLast);
    else if (answered > 0)
        lines << pick(QStringLiteral("Die Register davor wurden geschrieben, die danach nicht gesendet."),
                      QStringLiteral("The registers before it were written, those after it were not sent."));
    else
        lines << pick(QStringLiteral("Kein Register R%1..R%2 wurde geschrieben."), QStringLiteral("No register R%1..R%2 was written."))
                     .arg(ScopeImage::kFirst)
                     .arg(ScopeImage::kLast);
    if (!unsent.isEmpty())
        lines << pick(QStringLiteral("Nicht gesendet, die Klemme behält dort ihre alten Werte: %1"),
                      QStringLiteral("Not sent, the terminal keeps its old values there: %1"))
                     .arg(unsent.join(QStringLiteral(", ")));
    // A bracket the close may have left open leaves the registers open to writes.
    for (const auto& [ch, code] : notClosed)
        lines << (comErrAnswerLost(code)
                      ? pick(QStringLiteral("Kanal %1: das Codewort R31 ist vielleicht noch gesetzt; dann bleiben die "
                                            "Register für Schreibzugriffe offen, bis es gelöscht wird."),
                             QStringLiteral("Channel %1: the code word R31 may still be set; the registers then stay open "
                                            "to writes until it is cleared."))
                      : pick(QStringLiteral("Kanal %1: das Codewort R31 bleibt gesetzt; die Register bleiben für "
                                            "Schreibzugriffe offen, bis es gelöscht wird."),
                             QStringLiteral("Channel %1: the code word R31 stays set; the registers stay open to writes "
                                            "until it is cleared.")))
                     .arg(terminalChannel(ch) + 1);
    hourglass.release();
    reportOutcome(this, lines);
    tell(QStringLiteral("Error: ViewToData\n") + lines.join(u'\n'));
}

void ScopePage::cannotWork(const QString& why)
{
    // No value stands in a field as if read, and none can be typed: the page says why instead.
    m_cannotWork = why;
    showNotRead(m_tabs);
    m_problems = {why};
    showState(true);
}

void ScopePage::cmdApply_Click()
{
    if (!m_cannotWork.isEmpty()) {
        tell(m_cannotWork);
        return;
    }
    if (!m_online || m_position == -1)
        return;
    if (!m_registersRead) {
        // What was typed stands on over what the read anew brings, and the box says so.
        const QStringList kept = keepEntries();
        QString text = pick(QStringLiteral("Die Register dieser Klemme konnten nicht gelesen werden. Es wurde nichts "
                                           "geschrieben; die Register werden neu gelesen."),
                            QStringLiteral("The registers of this terminal could not be read. Nothing was written; the "
                                           "registers are read again."));
        if (!kept.isEmpty())
            text += u'\n'
                    + pick(QStringLiteral("Was Sie eingegeben haben, bleibt stehen: %1."), QStringLiteral("What you entered stands on: %1."))
                          .arg(kept.join(QStringLiteral("; ")));
        tell(text);
        // The firmware not read at the opening is read again with the registers.
        if (m_firmwareRead) {
            DataToView();
        } else {
            readAll();
            showState(true);
        }
        return;
    }
    if (!m_registersShown) {
        tell(pick(QStringLiteral("Nicht alle Register dieser Klemme konnten angezeigt werden (Error: DataToView  "
                                 "Number: %1). Es wurde nichts geschrieben."),
                  QStringLiteral("Not every register of this terminal could be shown (Error: DataToView  "
                                 "Number: %1). Nothing was written."))
                 .arg(m_boxStep));
        return;
    }
    // A text still being typed counts as left, and a refused one is read again: corrected, it is
    // taken; still standing, it is refused again.
    for (const Box& b : m_boxes) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), b.spec.box);
        if (e && (e->text() != b.field.text(numbers()) || m_refused.has(e->objectName())))
            commitEntry(b.spec.box);
    }
    if (m_refused.tell(this, m_languageId, boxTitle(), QStringLiteral("Error: ViewToData"))) {
        // Back from the refusal the focus is in the first box refused, on its tab, not on Apply.
        focusField(findChild<QWidget*>(m_refused.fields().first()));
        return;
    }
    ViewToData();
}

void ScopePage::cmdUnit_Click(int index)
{
    if (!m_editor || index < 0 || index >= m_variant.units)
        return;
    for (int u = 0; u < m_variant.units; ++u) {
        auto* b = findControl<QPushButton>(this, QStringLiteral("cmdUnit"), u);
        if (!b)
            continue;
        QFont f = b->font();
        f.setBold(u == index);
        f.setItalic(u != index);
        b->setFont(f);
    }
    m_editor->showUnit(index);
}

} // namespace tvk::termhw
