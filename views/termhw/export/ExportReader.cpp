/*
 * Turns a choice of channels, pages and registers into a flat list of device calls, then makes one
 * call per step() until the list is used up. m_openChannel and m_pageSelected record what was
 * written to the terminal and is not yet undone; a failed step, cancel() and the destructor share
 * closeOpenBracket(), which works from these two. Values gather in m_read and move to m_done after
 * the last step, so a partial reading is not handed out.
 */
#include "views/termhw/export/ExportReader.h"

#include <utility>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "views/termhw/pagebase/RegisterCall.h"

namespace tvk::termhw {

QString ExportCallFailure::text(bool german) const
{
    const QString place = german ? QStringLiteral("Pos. %1, Kanal %2, Seite %3, Register %4")
                                 : QStringLiteral("Position %1, channel %2, page %3, register %4");
    return place.arg(position).arg(channel + 1).arg(page).arg(reg) + QStringLiteral(": ") + reason;
}

ExportReader::ExportReader(DevComPtr devCom, ExportChoice choice)
    : m_devCom(std::move(devCom)), m_choice(std::move(choice))
{
    // The same registers are read on each chosen page. One channel with pages 0 to 3 and registers
    // 32 to 63 makes 1 + 4 * (1 + 32) + 2 = 135 steps.
    const std::vector<int> regs = exportedRegisters(m_choice.firstRegister, m_choice.lastRegister);
    for (int c : m_choice.channels) {
        if (m_choice.paged)
            m_steps.push_back({Kind::OpenBracket, c, 0, family::kRegCodeWord});
        for (int p : m_choice.pages) {
            if (m_choice.paged)
                m_steps.push_back({Kind::SelectPage, c, p, family::kRegPageSelect});
            for (int r : regs)
                m_steps.push_back({Kind::Read, c, p, r});
        }
        if (m_choice.paged) {
            m_steps.push_back({Kind::NormalPage, c, 0, family::kRegPageSelect});
            m_steps.push_back({Kind::CloseBracket, c, 0, family::kRegCodeWord});
        }
    }
    // Without this, step() would index into an empty list.
    if (m_steps.empty())
        m_state = State::Done;
}

ExportReader::~ExportReader()
{
    // A page closed while it reads leaves no code word behind.
    closeOpenBracket();
}

bool ExportReader::call(bool write, int channel, int page, int reg, int32_t value, int32_t* read,
                        ExportCallFailure& failure)
{
    if (!m_devCom) {
        failure = {write, m_choice.position, channel, page, reg, QStringLiteral("offline"), ComErrNotSent};
        return false;
    }
    QString why;
    int32_t cell = value;
    const int32_t err = registerCall(m_devCom, write, m_choice.position, channel, reg, cell, why);
    if (err != ComErrNo) {
        failure = {write, m_choice.position, channel, page, reg, why, err};
        return false;
    }
    // Keeps the low 16 bits, so the narrowing to uint16_t in step() loses nothing.
    if (read)
        *read = cell & 0xFFFF;
    return true;
}

ExportReader::State ExportReader::step()
{
    if (m_state != State::Reading)
        return m_state;
    const Step s = m_steps[m_next];
    bool ok = true;
    switch (s.kind) {
    case Kind::OpenBracket:
        // Open before the call: a write that fails may still have reached the terminal.
        m_openChannel = s.channel;
        m_pageSelected = false;
        ok = call(true, s.channel, s.page, s.reg, m_choice.codeWord, nullptr, m_failure);
        break;
    case Kind::SelectPage:
        // Set before the call, like m_openChannel: if the answer is lost, R4 is still set back.
        m_pageSelected = true;
        m_selectedPage = s.page;
        ok = call(true, s.channel, s.page, s.reg, s.page, nullptr, m_failure);
        break;
    case Kind::Read: {
        int32_t value = 0;
        ok = call(false, s.channel, s.page, s.reg, 0, &value, m_failure);
        if (ok) {
            // A change of channel or page starts a new entry; further registers join the last one.
            if (m_read.empty() || m_read.back().channel != s.channel || m_read.back().page != s.page)
                m_read.push_back({s.channel, s.page, {}});
            m_read.back().registers.emplace_back(s.reg, static_cast<uint16_t>(value));
        }
        break;
    }
    case Kind::NormalPage:
        // When this write fails the flag stays set, so closeOpenBracket() tries R4 once more.
        ok = call(true, s.channel, s.page, s.reg, 0, nullptr, m_failure);
        if (ok)
            m_pageSelected = false;
        break;
    case Kind::CloseBracket:
        ok = call(true, s.channel, s.page, s.reg, 0, nullptr, m_failure);
        if (ok)
            m_openChannel = -1;
        break;
    }
    ++m_next;
    if (!ok) {
        m_state = State::Failed;
        m_read.clear();
        // Problems met here go to m_restoreProblems; m_failure keeps the call that ended the
        // reading.
        closeOpenBracket();
        return m_state;
    }
    if (m_next == m_steps.size()) {
        m_state = State::Done;
        m_done = std::move(m_read);
        m_read.clear();
    }
    return m_state;
}

void ExportReader::cancel()
{
    if (m_state != State::Reading)
        return;
    m_state = State::Cancelled;
    m_read.clear();
    closeOpenBracket();
}

void ExportReader::closeOpenBracket()
{
    if (m_openChannel < 0)
        return;
    const int channel = m_openChannel;
    // Cleared before the writes, so a later call, such as the destructor's after cancel(), does
    // nothing. A failed R4 write does not keep R31 from being tried.
    m_openChannel = -1;
    ExportCallFailure problem;
    if (m_pageSelected) {
        m_pageSelected = false;
        if (!call(true, channel, m_selectedPage, family::kRegPageSelect, 0, nullptr, problem))
            m_restoreProblems.push_back(problem);
    }
    if (!call(true, channel, 0, family::kRegCodeWord, 0, nullptr, problem))
        m_restoreProblems.push_back(problem);
}

} // namespace tvk::termhw
