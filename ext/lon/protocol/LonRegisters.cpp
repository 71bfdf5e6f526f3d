/*
 * Accesses the terminal through its registers and moves a project image to or from one of its
 * memory slots. LonRegisters selects a register page and then reads or writes on it. TransferTask
 * is a state machine on top: a start method only notes the request, and each call of stepOnce then
 * does one step. State 1 writes the code word and selects the page, states 2 to 4 upload and 5 to
 * 7 download, with one pair of words per call going through the buffer. When a transfer finishes
 * or fails, 0 is written to the code word register.
 */
#include "ext/lon/protocol/LonRegisters.h"

#include <vector>
#include <QStringList>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/wait/OffWindow.h"

namespace tvk::lon {

namespace {

constexpr int kRegPage = 4;
constexpr int kRegCodeWord = 31;
// The same register number means different things on different pages: 50 is read as part of the
// program ID on this page and written as download data on the slot page. A page select must
// therefore come before any access that depends on it.
constexpr int kPageIdentity = 2;
constexpr int kPageSlots = 16;

uint16_t wordAt(const QByteArray& b, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

} // namespace

QString errorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("sorry, disabling write-protection failed...");
    case 2: return QStringLiteral("sorry, setting regpage failed...");
    case 3: return QStringLiteral("sorry, starting download failed...");
    case 4: return QStringLiteral("sorry, a timeout occured while downloading...");
    case 5: return QStringLiteral("sorry, a timeout occured while uploading...");
    case 6: return QStringLiteral("sorry, checksum verification failed...");
    case 7: return QStringLiteral("sorry,memoryslot 0 is read-only...");
    case 8: return QStringLiteral("sorry,this memoryslot is not valid...");
    case 9: return QStringLiteral("attention, the data is not saved now. please save!");
    case 10: return QStringLiteral("attention, no file is opened");
    case 14: return QStringLiteral("sorry, the project is empty (please define minimum one nv and a projectname!)");
    case 15: return QStringLiteral("task cancelled by user");
    case 16: return QStringLiteral("sorry, an error occured while initializing the COM library");
    case 18: return QStringLiteral("sorry, please enter a project name and try again!");
    case 19: return QStringLiteral("sorry, please select slot with a valid project!");
    case 22: return QStringLiteral("sorry,this memoryslot is write-protected as long as its activated...");
    case 23: return QStringLiteral("sorry, the terminal did not take the end of the download...");
    case 256: return QStringLiteral("The SNVT Type Library \"SnvtTypes.xml\" couldn't be found.");
    case 512: return QStringLiteral("The Documentation \"QT6251.chm\" couldn't be found.");
    default: return QStringLiteral("sorry, an unknown error occured");
    }
}

QString transferErrorText(int code, int32_t deviceCode)
{
    // Only a device code that comErrAnswerLost accepts gets a text naming the step. Other
    // failures, and steps without a case below, fall back to the plain text of the code.
    if (!comErrAnswerLost(deviceCode))
        return errorText(code);
    switch (code) {
    case kErrCodeWord:
        return QStringLiteral("sorry, the code word that opens the registers: %1.").arg(answerLostText(deviceCode, 9));
    case kErrPage:
        return QStringLiteral("sorry, the page select: %1.").arg(answerLostText(deviceCode, 9));
    case kErrStartDownload:
        return QStringLiteral("sorry, the start of the download: %1.").arg(answerLostText(deviceCode, 9));
    case kErrDownloadTimeout:
        return QStringLiteral("sorry, a pair of the download: %1.").arg(answerLostText(deviceCode, 9));
    case kErrStartUpload:
        return QStringLiteral("sorry, the start of the upload: %1.").arg(answerLostText(deviceCode, 9));
    case kErrEndDownload:
        return QStringLiteral("sorry, the end of the download: %1.").arg(answerLostText(deviceCode, 9));
    default: return errorText(code);
    }
}

int transferPairs(uint16_t firmware)
{
    // A pair is 4 bytes, so 320 pairs are the 1280 bytes of the image alone and 576 are the 2304
    // bytes that include the variable names.
    return (!firmwareCurrent(firmware) || firmware == 0xB1FF) ? 320 : 576;
}

int32_t LonRegisters::write(int first, std::initializer_list<uint16_t> words)
{
    // A missing device is reported like a failed access, so callers need only compare the result
    // with 0.
    if (!m_device)
        return ComErrTargetNr;
    std::vector<uint16_t> w(words);
    // The call holds references to the local words and the arguments, so it may run only while
    // this method waits for its result.
    const auto call = [&] { return m_device->RegSyncWriteReq(m_position, 0, first, static_cast<int32_t>(w.size()), w.data()); };
    return m_offWindow ? wait::offWindowThreadResult(call) : call();
}

int32_t LonRegisters::read(int first, int count, uint16_t* words)
{
    if (!m_device)
        return ComErrTargetNr;
    const auto call = [&] { return m_device->RegSyncReadReq(m_position, 0, first, count, words); };
    return m_offWindow ? wait::offWindowThreadResult(call) : call();
}

LonRegisters::IdentStep LonRegisters::readIdentity(LonIdentity& out)
{
    // The steps run in order and the first failure is returned, so out may be partly filled when
    // the result is not None.
    if (write(kRegPage, {kPageIdentity}) != 0)
        return IdentStep::Page;
    if (read(49, 1, &out.firmware) != 0)
        return IdentStep::Firmware;
    uint16_t id[4] = {};
    if (read(50, 4, id) != 0)
        return IdentStep::ProgramId;
    // The words arrive last one first, each with its low byte first: id[3] = 0xF98F gives the
    // leading bytes 8F F9, and id[0] gives the last two.
    for (int k = 0; k < 4; ++k) {
        out.programId[static_cast<size_t>(2 * k)] = static_cast<uint8_t>(id[3 - k] & 0xFF);
        out.programId[static_cast<size_t>(2 * k + 1)] = static_cast<uint8_t>(id[3 - k] >> 8);
    }
    int32_t combined = 0;
    for (int k = 0; k < 3; ++k) {
        uint16_t w = 0;
        // All three registers are read even if one fails, and the OR keeps any result that is not
        // 0.
        combined |= read(60 + k, 1, &w);
        out.neuronId[static_cast<size_t>(2 * k)] = static_cast<uint8_t>(w & 0xFF);
        out.neuronId[static_cast<size_t>(2 * k + 1)] = static_cast<uint8_t>(w >> 8);
    }
    return combined != 0 ? IdentStep::NeuronId : IdentStep::None;
}

int LonRegisters::readSlots(SlotTable& out, bool& pageFailed)
{
    // Registers read after a page select that was not taken are another page's: not the slots.
    out.known = false;
    pageFailed = write(kRegPage, {kPageSlots}) != 0;
    if (pageFailed)
        return kErrSlotRead;
    uint16_t active = 0;
    if (read(54, 1, &active) != 0)
        return kErrSlotRead;
    // Read into a local array first, so a failed read does not change the words in the table.
    std::array<uint16_t, kSlotCount> words{};
    if (read(32, kSlotCount, words.data()) != 0)
        return kErrSlotRead;
    out.words = words;
    // A number outside the slots is stored as -1, which stands for no active slot.
    out.active = active < kSlotCount ? active : -1;
    out.known = true;
    return 0;
}

int32_t LonRegisters::command(uint16_t command, uint16_t parameter, int32_t& pageError)
{
    // R48 of a page the select did not reach is no command register: nothing is sent then.
    pageError = write(kRegPage, {kPageSlots});
    if (pageError != 0)
        return pageError;
    return write(48, {command, parameter});
}

TransferTask::TransferTask()
    : m_buffer(2304, '\0')
{
}

void TransferTask::startUpload(int slot, int pairs)
{
    m_slot = slot;
    m_pairs = pairs;
    // One request flag is set and the other cleared, so that state 1 finds a single direction to
    // take.
    m_uploadRequested = true;
    m_downloadRequested = false;
    m_state = 1;
}

void TransferTask::startDownload(int slot, int pairs, bool slotActive)
{
    m_slot = slot;
    m_pairs = pairs;
    // The active state is that of the moment of the start: run tests this copy in state 5 and does
    // not look at the table again for it. The buffer must hold the image before the pairs are
    // sent.
    m_slotActive = slotActive;
    m_downloadRequested = true;
    m_uploadRequested = false;
    m_state = 1;
}

int TransferTask::stepOnce(LonRegisters& regs, const SlotTable& table, const Hooks& hooks)
{
    // Cleared for each step, so that a code found afterwards belongs to this step and not to an
    // earlier one.
    m_deviceCode = 0;
    const int code = run(regs, table, hooks);
    // A failure drops the request, so nothing is repeated unless it is started again. m_busy is
    // not cleared here: state 0 does that on the next call, and likewise after a transfer that
    // ended well.
    if (code != 0) {
        m_state = 0;
        m_uploadRequested = false;
        m_downloadRequested = false;
    }
    return code;
}

int32_t TransferTask::abandon(LonRegisters& regs)
{
    int32_t closed = 0;
    if (m_codeWordOpen) {
        closed = regs.write(kRegCodeWord, {0});
        // The flag stays set when the close fails, so another call of abandon tries it again.
        m_codeWordOpen = closed != 0;
    }
    m_state = 0;
    m_busy = false;
    m_uploadRequested = false;
    m_downloadRequested = false;
    return closed;
}

void TransferTask::dumpLine(const Hooks& hooks)
{
    // Prints every fourth pair only, and is called before m_k is raised. At m_k = 3 the line
    // covers bytes 0 to 15, at m_k = 7 bytes 16 to 31. This needs m_dump to be 0 when m_k is 0,
    // which states 2 and 5 see to.
    if (++m_dump < 4)
        return;
    m_dump = 0;
    QStringList words;
    const int from = 4 * (m_k - 3);
    for (int i = 0; i < 8; ++i)
        words << QString::asprintf("0x%.4X", wordAt(m_buffer, from + 2 * i));
    if (hooks.dump)
        hooks.dump(words.join(QString(10, QLatin1Char(' '))));
}

int TransferTask::run(LonRegisters& regs, const SlotTable& table, const Hooks& hooks)
{
    const int32_t codeWord = static_cast<int32_t>(devcom::terminalCodeWord());
    // The code word opens the data registers for the transfer only; every way out closes them, and
    // a close that was not answered as done is told (the registers may still be open; the next end
    // of a transfer, or the view's end, clears the code word again).
    auto closeCodeWord = [&] {
        const int32_t closed = regs.write(kRegCodeWord, {0});
        m_codeWordOpen = closed != 0;
        return closed;
    };
    auto tellClosed = [&](int32_t closed) {
        if (closed != 0 && hooks.codeWordLeft)
            hooks.codeWordLeft(closed);
    };
    int code = 0;
    // Cases that end with break reach the common end below, where an error closes the code word.
    // States 4 and 7 return by themselves and so have to close it first.
    switch (m_state) {
    case 0:
        m_busy = false;
        return 0;
    case 1: {
        m_busy = true;
        m_k = 0;
        // A code word not taken leaves the data registers shut: nothing of the transfer is sent.
        m_codeWordOpen = true;
        // The flag is already set at this point because a write without an answer may still have
        // been carried out, and the register must then be cleared. The first failing test of this
        // chain decides the error code.
        if ((m_deviceCode = regs.write(kRegCodeWord, {static_cast<uint16_t>(codeWord)})) != 0)
            code = kErrCodeWord;
        else if ((m_deviceCode = regs.write(kRegPage, {kPageSlots})) != 0)
            code = kErrPage;
        else if (m_slot > 7)
            code = kErrSlotInvalid;
        else if (m_uploadRequested)
            m_state = 2;
        else if (m_downloadRequested)
            m_state = 5;
        else
            m_state = 0;
        break;
    }
    case 2:
        m_uploadRequested = false;
        // An empty slot is refused before the start command, so the terminal is not put into an
        // upload that has nothing to deliver.
        if (!table.holdsProject(m_slot)) {
            code = kErrNoProjectInSlot;
        } else if ((m_deviceCode = regs.write(48, {kCmdStartUpload, static_cast<uint16_t>(m_slot)})) != 0) {
            code = kErrStartUpload;
        } else {
            m_dump = 0;
            m_state = 3;
        }
        break;
    case 3: {
        // The final step runs within the same call. The recursion is one level deep, as state 4
        // does not call run again.
        if (m_k >= m_pairs) {
            m_state = 4;
            return run(regs, table, hooks);
        }
        if (hooks.progress)
            hooks.progress(true, m_k, m_pairs);
        uint16_t pair[2] = {};
        // Every pair is read from the same two registers and no offset is sent. Only the order
        // places the data, so a pair read twice or left out would shift all that follow.
        if (regs.read(52, 2, pair) != 0) {
            code = kErrUploadTimeout;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Pair k fills bytes 4k to 4k + 3, low byte first: 0x1234 as the first word of pair 2
            // puts 34 at byte 8 and 12 at byte 9.
            m_buffer[4 * m_k + 2 * i] = static_cast<char>(pair[i] & 0xFF);
            m_buffer[4 * m_k + 2 * i + 1] = static_cast<char>(pair[i] >> 8);
        }
        dumpLine(hooks);
        ++m_k;
        break;
    }
    case 4: {
        // Covers only the bytes of this transfer, 1280 for 320 pairs, since the rest of the buffer
        // may be from before. The sum is handed to the hook and not compared here.
        m_checksum = ProjectChecksum(m_buffer.left(4 * m_pairs));
        const int32_t closed = closeCodeWord();
        if (hooks.checksum)
            hooks.checksum(m_checksum, true);
        if (hooks.uploaded)
            hooks.uploaded();
        // The transfer's last word: a code word that may still be set.
        tellClosed(closed);
        m_state = 0;
        return 0;
    }
    case 5:
        m_downloadRequested = false;
        // Slot 0 and an active slot are refused before the start command, so their contents are
        // not touched. The code word is already set by then and is cleared at the common end.
        if (m_slot == 0) {
            code = kErrSlotReadOnly;
        } else if (m_slotActive) {
            code = kErrSlotActive;
        } else if ((m_deviceCode = regs.write(48, {kCmdStartDownload, static_cast<uint16_t>(m_slot)})) != 0) {
            code = kErrStartDownload;
        } else {
            m_dump = 0;
            m_state = 6;
        }
        break;
    case 6: {
        if (m_k >= m_pairs) {
            m_state = 7;
            return run(regs, table, hooks);
        }
        if (hooks.progress)
            hooks.progress(false, m_k, m_pairs);
        // The words are put together low byte first, the reverse of the upload, so a buffer sent
        // and read back has the same bytes.
        if ((m_deviceCode = regs.write(50, {wordAt(m_buffer, 4 * m_k), wordAt(m_buffer, 4 * m_k + 2)})) != 0) {
            code = kErrDownloadTimeout;
            break;
        }
        dumpLine(hooks);
        ++m_k;
        break;
    }
    case 7: {
        m_checksum = ProjectChecksum(m_buffer.left(4 * m_pairs));
        // The checksum goes out with the end command, and this must happen before the code word is
        // cleared, because clearing it shuts the registers.
        const int32_t end = regs.write(48, {kCmdEndDownload, m_checksum});
        // The result of the end command is stored apart from that of the close, so a failed close
        // cannot hide or replace it.
        m_deviceCode = end;
        const int32_t closed = closeCodeWord();
        if (hooks.checksum)
            hooks.checksum(m_checksum, false);
        // Returns directly because the code word has been written already; a break would send it a
        // second time. The downloaded hook is not called, and stepOnce resets the state.
        if (end != 0) {
            tellClosed(closed);
            return kErrEndDownload;
        }
        if (hooks.downloaded)
            hooks.downloaded();
        tellClosed(closed);
        m_state = 0;
        return 0;
    }
    default:
        m_state = 0;
        return 0;
    }
    // m_deviceCode still holds the code of the failed step, as the result of this close goes to
    // the hook only.
    if (code != 0)
        tellClosed(closeCodeWord());
    return code;
}

} // namespace tvk::lon
