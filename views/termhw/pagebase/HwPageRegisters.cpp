// The hardware pages' registers: one request at a time off the window's thread, the page read into
// its controls, and the controls written back between the two writes of the code word.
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

void HwPageBase::noteLostWrite(int32_t err)
{
    // The terminal does not answer: every further request of the Transfer would wait out its own
    // time-out.
    if (m_writing && (comErrAnswerLost(err) || comErrNotSent(err)))
        m_writeStopped = true;
}

bool HwPageBase::readRegister(int channel, int reg, int32_t& value)
{
    if ((m_reading && m_readStopped) || (m_writing && m_writeStopped))
        return false;
    QString why;
    const int32_t err = deviceCall(false, channel, reg, value, why);
    if (err == ComErrNo)
        return true;
    m_readProblems << pick(QStringLiteral("R%1 nicht gelesen (%2)"), QStringLiteral("R%1 not read (%2)")).arg(reg).arg(why);
    noteLostRead(err);
    noteLostWrite(err);
    return false;
}

bool HwPageBase::readRegisterAt(int position, int channel, int reg, int32_t& value)
{
    if ((m_reading && m_readStopped) || (m_writing && m_writeStopped))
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
        noteLostWrite(err);
    }
    return false;
}

bool HwPageBase::writeRegister(int channel, int reg, int32_t value)
{
    // While the page opens, a write (a selection before a read) after a lost answer asks nothing;
    // in a Transfer that a lost answer stopped, only the close of a bracket (R31 <- 0) goes out, as
    // a code word sent may have been taken.
    const bool close = reg == family::kRegCodeWord && value == 0;
    if ((m_opening && m_readStopped) || (m_writing && m_writeStopped && !close))
        return false;
    QString why;
    const int32_t err = deviceCall(true, channel, reg, value, why);
    if (err != ComErrNo && m_opening)
        noteLostRead(err);
    if (err != ComErrNo)
        noteLostWrite(err);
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

uint16_t HwPageBase::bracketCodeWord() const
{
    return devcom::terminalCodeWord();
}

// --- Device to controls and back -------------------------------------------------------------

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
        if (m_writeStopped) {
            // The terminal does not answer: the channels after the one it stopped at are not written.
            m_writeProblems << pick(QStringLiteral("Kanal %1: nicht geschrieben, die Klemme antwortet nicht."),
                                    QStringLiteral("Channel %1: not written, the terminal does not answer."))
                                   .arg(ch + 1);
            continue;
        }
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
        int notAsked = 0;
        int firstNotAsked = -1;
        int stoppedAt = -1;   // the register whose answer was lost
        for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg) {
            if (!inBlock(reg))
                continue;
            ++inBlockCount;
            if (m_writeStopped) {
                ++notAsked;
                if (firstNotAsked < 0)
                    firstNotAsked = reg;
                continue;
            }
            if (!writeRegister(ch, reg, cell(reg) & 0xFFFF)) {
                ++failed;
                if (m_writeStopped)
                    stoppedAt = reg;
            }
        }
        writesAfterRegisters(ch);
        const bool closed = writeRegister(ch, family::kRegCodeWord, 0);
        if (notAsked > 0 && firstNotAsked == m_map.lastRegister)
            m_writeProblems << pick(QStringLiteral("Kanal %1: die Klemme antwortet nicht; R%2 wurde nicht geschrieben."),
                                    QStringLiteral("Channel %1: the terminal does not answer; R%2 was not written."))
                                   .arg(ch + 1)
                                   .arg(firstNotAsked);
        else if (notAsked > 0)
            m_writeProblems << pick(QStringLiteral("Kanal %1: die Klemme antwortet nicht; R%2..R%3 wurden nicht geschrieben."),
                                    QStringLiteral("Channel %1: the terminal does not answer; R%2..R%3 were not written."))
                                   .arg(ch + 1)
                                   .arg(firstNotAsked)
                                   .arg(m_map.lastRegister);
        // What the lines of the registers that failed leave unsaid: the others were written, and a
        // bracket not closed may leave the registers open.
        if (failed > 0 && failed + notAsked < inBlockCount) {
            if (stoppedAt >= 0)
                m_writeProblems << pick(QStringLiteral("Kanal %1: die übrigen Register vor R%2 wurden geschrieben."),
                                        QStringLiteral("Channel %1: the other registers before R%2 were written."))
                                       .arg(ch + 1)
                                       .arg(stoppedAt);
            else
                m_writeProblems << pick(QStringLiteral("Kanal %1: die übrigen Register R%2..R%3 wurden geschrieben."),
                                        QStringLiteral("Channel %1: the other registers R%2..R%3 were written."))
                                       .arg(ch + 1)
                                       .arg(family::kRegFeature)
                                       .arg(m_map.lastRegister);
        }
        if (!closed) {
            if (failed == 0 && notAsked == 0)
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

} // namespace tvk::termhw
