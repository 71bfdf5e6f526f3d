/*
 * Answers the master's register reads and writes for a simulated station: position 0 reaches the
 * coupler's tables, higher positions the channels of the terminals. A request passes an address
 * and buffer check and a window check, coupler writes also the table's write rules, and the
 * behaviours' hooks run around the copying. A code written to the command table runs within that
 * same write, and its outcome is left in the table for a later read. peek and poke reach the same
 * registers past these rules and hooks. Raw mode is a separate byte channel, open as long as the
 * station holds a handler.
 */
#include "sim/lib/Station.h"

#include <algorithm>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/Crc16.h"

namespace tvk::sim {

using namespace tvk::family;

namespace {

constexpr int kRegs = kRegsPerChannel;

// Registers of a terminal channel that need the code word in R31.
bool isGuarded(int reg)
{
    // R31 is left out because the code word itself is written there; guarding it would lock the
    // channel for good. R8..R15 are not listed either, as writeRegister drops them before it asks.
    return (reg >= 16 && reg <= 30) || reg >= 32;
}

} // namespace

bool RegisterTable::isFixed(int reg) const
{
    for (const auto& [first, last] : fixed) {
        // Both ends belong to the range: with {200, 255}, registers 200 and 255 are fixed and 199
        // is not.
        if (reg >= first && reg <= last)
            return true;
    }
    return false;
}

uint16_t Terminal::effectiveCodeWord() const
{
    return codeWord != 0 ? codeWord : stationCodeWord;
}

void Terminal::writeRegister(int channel, int reg, uint16_t value)
{
    // The channel is not checked here; writeTerminal has checked it through terminalWindow.
    ChannelRegisters& regs = channels[static_cast<size_t>(channel)];
    if (reg >= 8 && reg <= 15)
        return;
    // The check sees R31 as it is at this moment. In a block written in rising order, R31..R33
    // with the right code word opens R32 and R33 for the same write, while in R30..R32 a locked
    // R30 is still dropped.
    if (isGuarded(reg) && regs[kRegCodeWord] != effectiveCodeWord())
        return;
    regs[static_cast<size_t>(reg)] = value;
}

Station::Station()
    : identWord(kIdentWord)
{
    // The constructor itself adds no tables or terminals before this, so a factory cannot count on
    // finding any. The order of the factories is also the order in which the extensions' hooks run
    // later.
    for (const CouplerBehaviourFactory& make : stationExtensions())
        m_extensions.push_back(make(*this));
}

Station::~Station() = default;

RegisterTable* Station::table(int number)
{
    // A lookup with operator[] would create an empty table for an unknown number, which would then
    // show up in tableNumbers and the checks.
    const auto it = m_tables.find(number);
    return it == m_tables.end() ? nullptr : &it->second;
}

const RegisterTable* Station::table(int number) const
{
    const auto it = m_tables.find(number);
    return it == m_tables.end() ? nullptr : &it->second;
}

RegisterTable& Station::addTable(int number, int length)
{
    RegisterTable& t = m_tables[number];
    // A replaced table keeps none of its old flags, fixed ranges or factory values.
    t = RegisterTable{};
    t.number = number;
    // Only the values get a length. Whoever marks the table as parameter or volatile must fill
    // factory or startValues too, since factorySettings and restart copy them over the values,
    // length included.
    t.values.assign(static_cast<size_t>(length), 0);
    return t;
}

void Station::removeTable(int number)
{
    // Pointers obtained from table() for this number are invalid afterwards. The directory table
    // keeps the old length until rebuildDerivedTables runs.
    m_tables.erase(number);
}

std::vector<int> Station::tableNumbers() const
{
    std::vector<int> numbers;
    for (const auto& [n, t] : m_tables)
        numbers.push_back(n);
    return numbers;
}

Terminal* Station::terminal(int position)
{
    if (position < 1 || position > static_cast<int>(m_terminals.size()))
        return nullptr;
    // Positions count from 1, so position 1 is the first element of the list.
    return m_terminals[static_cast<size_t>(position - 1)].get();
}

void Station::rebuildDerivedTables()
{
    if (RegisterTable* types = table(kTypeListTable)) {
        // Clearing first removes the entries of terminals that are no longer there.
        std::fill(types->values.begin(), types->values.end(), 0);
        if (types->length() > 0)
            types->values[0] = couplerType;
        for (const auto& t : m_terminals) {
            if (t->position < types->length())
                types->values[static_cast<size_t>(t->position)] = t->typeWord;
        }
    }
    if (RegisterTable* dir = table(kTableDirectory)) {
        std::fill(dir->values.begin(), dir->values.end(), 0);
        // The directory counts itself as well: with 128 registers, its register 127 holds 128.
        // Lengths above 65535 are capped to fit a register.
        for (const auto& [n, t] : m_tables) {
            if (n < dir->length())
                dir->values[static_cast<size_t>(n)] = static_cast<uint16_t>(std::min(t.length(), 0xFFFF));
        }
    }
}

namespace {

// A request's address and buffer: a position outside the station's, a negative count or a missing
// buffer for a count; 0 when sound.
int32_t requestRefusal(int position, int count, const void* data)
{
    if (position < 0 || position > 255)
        return ComErrTargetNr;
    // A count of 0 passes here even without a buffer, but checkWindow refuses it later.
    if (count < 0 || (count > 0 && !data))
        return ComErrDataLength;
    return 0;
}

} // namespace

int32_t Station::read(int position, int tableOrChannel, int first, int count, uint16_t* out)
{
    if (const int32_t e = requestRefusal(position, count, out))
        return e;
    return position == 0 ? readCoupler(tableOrChannel, first, count, out)
                         : readTerminal(position, tableOrChannel, first, count, out);
}

int32_t Station::write(int position, int tableOrChannel, int first, int count, const uint16_t* in)
{
    if (const int32_t e = requestRefusal(position, count, in))
        return e;
    return position == 0 ? writeCoupler(tableOrChannel, first, count, in)
                         : writeTerminal(position, tableOrChannel, first, count, in);
}

namespace {

int32_t checkWindow(int length, int first, int count)
{
    // The start is judged before the length. For 64 registers, first 64 gives ComErrOffset, while
    // first 60 with count 5 ends at 65 and gives ComErrDataLength. An empty table refuses every
    // start.
    if (first < 0 || first >= length)
        return ComErrOffset;
    if (count < 1 || first + count > length)
        return ComErrDataLength;
    return ComErrNo;
}

} // namespace

void Station::finishBusyCommand()
{
    // No timer drives this: the outcome appears with the first read of the command table at or
    // after the due time.
    if (!m_busyCommand.pending || std::chrono::steady_clock::now() < m_busyCommand.due)
        return;
    m_busyCommand.pending = false;
    // The table is looked up again because it may have been removed or replaced since the command.
    // If it is now missing or too short, the outcome is dropped.
    if (RegisterTable* cmd = table(kCommandTable); cmd && cmd->length() > kCmdRegResultHigh) {
        cmd->values[kCmdRegStatus] = m_busyCommand.status;
        cmd->values[kCmdRegResultLow] = static_cast<uint16_t>(m_busyCommand.result & 0xFFFF);
        cmd->values[kCmdRegResultHigh] = static_cast<uint16_t>(m_busyCommand.result >> 16);
    }
}

int32_t Station::readCoupler(int number, int first, int count, uint16_t* out)
{
    // This must come before the copy below, or the read that meets the due time would still return
    // busy.
    if (number == kCommandTable)
        finishBusyCommand();
    RegisterTable* t = table(number);
    if (!t)
        return ComErrTableNr;
    if (const int32_t err = checkWindow(t->length(), first, count))
        return err;
    // The hooks run between the check and the copy so that they can refresh the values being read.
    // They must not remove or shorten this table, as t and the checked window are used afterwards.
    if (m_coupler)
        m_coupler->beforeRead(*this, number, first, count);
    for (auto& e : m_extensions)
        e->beforeRead(*this, number, first, count);
    std::copy_n(t->values.begin() + first, count, out);
    return ComErrNo;
}

int32_t Station::writeCoupler(int number, int first, int count, const uint16_t* in)
{
    RegisterTable* t = table(number);
    if (!t)
        return ComErrTableNr;
    if (const int32_t err = checkWindow(t->length(), first, count))
        return err;
    if (t->readOnly || (t->parameter && m_writeProtected))
        return ComErrRegResponse;
    // The whole block is checked before anything is stored: with 200..255 fixed, a write of
    // 198..201 leaves 198 and 199 unchanged too.
    for (int r = first; r < first + count; ++r) {
        if (t->isFixed(r))
            return ComErrRegResponse;
    }
    bool handled = false;
    if (m_coupler) {
        // The coupler behaviour may refuse the write, or set handled and do the storing itself; a
        // handled write also starts no command below. Extensions are not asked here and only see
        // afterWrite.
        if (const int32_t err = m_coupler->beforeWrite(*this, number, first, count, in, handled))
            return err;
    }
    if (!handled)
        std::copy_n(in, count, t->values.begin() + first);
    // Only a block that starts at the code register starts a command. It has been stored by now,
    // so argument and guard may come in the same block or from earlier writes.
    const bool command = !handled && number == kCommandTable && first == kCmdRegCode && in[0] != 0;
    // This path bypasses executeCommand, so it writes no status register and has no busy time.
    if (command && in[0] == kCmdMonitorLease && hasOnlineMonitoring() && t->length() > kCmdRegGuard) {
        // The lease is answered in R0..R2 themselves, R1 and R2 read as the master left them.
        uint16_t answer[3] = {};
        m_lease.command(t->values[kCmdRegArgument], t->values[kCmdRegGuard], answer);
        std::copy_n(answer, 3, t->values.begin());
    } else if (command) {
        const uint16_t argument = static_cast<uint16_t>(t->length() > kCmdRegArgument ? t->values[kCmdRegArgument] : 0);
        const uint16_t guard = static_cast<uint16_t>(t->length() > kCmdRegGuard ? t->values[kCmdRegGuard] : 0);
        uint32_t result = 0;
        // The command takes effect here at once; commandBusyMs only delays when its outcome can be
        // read.
        const uint16_t status = executeCommand(in[0], argument, guard, result);
        // A restart may have cleared the table; the outcome is written into it as it stands now.
        if (RegisterTable* cmd = table(kCommandTable); cmd && cmd->length() > kCmdRegResultHigh) {
            cmd->values[kCmdRegCode] = 0;
            cmd->values[kCmdRegStatus] = status;
            cmd->values[kCmdRegResultLow] = static_cast<uint16_t>(result & 0xFFFF);
            cmd->values[kCmdRegResultHigh] = static_cast<uint16_t>(result >> 16);
            // A new command discards the outstanding outcome of an earlier one, which would
            // otherwise overwrite this result later.
            m_busyCommand.pending = false;
            if (commandBusyMs > 0) {
                // The coupler works on the command for a while: busy until then, no result yet.
                m_busyCommand = {true, status, result,
                                 std::chrono::steady_clock::now() + std::chrono::milliseconds(commandBusyMs)};
                cmd->values[kCmdRegStatus] = kCmdStatusBusy;
                cmd->values[kCmdRegResultLow] = 0;
                cmd->values[kCmdRegResultHigh] = 0;
            }
        }
    }
    // These hooks run after the command, so they find its outcome or the busy state already in the
    // table.
    if (m_coupler)
        m_coupler->afterWrite(*this, number, first, count);
    for (auto& e : m_extensions)
        e->afterWrite(*this, number, first, count);
    return ComErrNo;
}

int32_t Station::terminalWindow(int position, int channel, int first, int count, Terminal*& t)
{
    t = terminal(position);
    if (!t)
        return ComErrTargetNr;
    // The channel takes the table's place in a request, so a missing one is reported as a table
    // error.
    if (channel < 0 || channel >= t->channelCount())
        return ComErrTableNr;
    return checkWindow(kRegs, first, count);
}

int32_t Station::readTerminal(int position, int channel, int first, int count, uint16_t* out)
{
    Terminal* t = nullptr;
    if (const int32_t err = terminalWindow(position, channel, first, count, t))
        return err;
    if (t->behaviour)
        t->behaviour->beforeRead(*t, channel, first, count);
    const ChannelRegisters& regs = t->channels[static_cast<size_t>(channel)];
    std::copy_n(regs.begin() + first, count, out);
    return ComErrNo;
}

int32_t Station::writeTerminal(int position, int channel, int first, int count, const uint16_t* in)
{
    Terminal* t = nullptr;
    if (const int32_t err = terminalWindow(position, channel, first, count, t))
        return err;
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        // The behaviour gets each register first, and the standard rules apply only to those it
        // does not take. Unlike a coupler write, a block can be stored in part: a locked register
        // is skipped and the answer is still ComErrNo.
        if (t->behaviour && t->behaviour->writeRegister(*t, channel, reg, in[i]))
            continue;
        t->writeRegister(channel, reg, in[i]);
    }
    if (t->behaviour)
        t->behaviour->afterWrite(*t, channel, first, count);
    return ComErrNo;
}

bool Station::peek(int position, int tableOrChannel, int reg, uint16_t& value) const
{
    if (position == 0) {
        const RegisterTable* t = table(tableOrChannel);
        if (!t || reg < 0 || reg >= t->length())
            return false;
        // No beforeRead hook runs, so a value that a behaviour refreshes on reading may be older
        // here than in a read. On failure value is left untouched.
        value = t->values[static_cast<size_t>(reg)];
        return true;
    }
    if (position < 1 || position > static_cast<int>(m_terminals.size()))
        return false;
    const Terminal& t = *m_terminals[static_cast<size_t>(position - 1)];
    if (tableOrChannel < 0 || tableOrChannel >= t.channelCount() || reg < 0 || reg >= kRegs)
        return false;
    value = t.channels[static_cast<size_t>(tableOrChannel)][static_cast<size_t>(reg)];
    return true;
}

bool Station::poke(int position, int tableOrChannel, int reg, uint16_t value)
{
    if (position == 0) {
        RegisterTable* t = table(tableOrChannel);
        if (!t || reg < 0 || reg >= t->length())
            return false;
        // Poking a code into the command table only stores the number; no command runs.
        t->values[static_cast<size_t>(reg)] = value;
        return true;
    }
    Terminal* t = terminal(position);
    if (!t || tableOrChannel < 0 || tableOrChannel >= t->channelCount() || reg < 0 || reg >= kRegs)
        return false;
    t->channels[static_cast<size_t>(tableOrChannel)][static_cast<size_t>(reg)] = value;
    return true;
}

void Station::resetTerminals()
{
    for (auto& t : m_terminals) {
        for (int c = 0; c < t->channelCount(); ++c) {
            ChannelRegisters& regs = t->channels[static_cast<size_t>(c)];
            // powerOn must hold at least as many channels as the terminal has.
            const ChannelRegisters& init = t->powerOn[static_cast<size_t>(c)];
            // Only R0..R7 and the code word go back; the other registers keep their values through
            // a reset. With the power-on code word in R31, a channel opened by the master is
            // normally locked again.
            std::copy_n(init.begin(), 8, regs.begin());   // RAM registers
            regs[kRegCodeWord] = init[kRegCodeWord];
        }
        // The behaviour comes last, so what it sets is not overwritten by the power-on values.
        if (t->behaviour)
            t->behaviour->reset(*t);
    }
}

void Station::restart()
{
    m_writeProtected = protectedAtStart;
    for (auto& [n, t] : m_tables) {
        // Tables not marked volatile keep their contents through a restart.
        if (t.volatileTable)
            t.values = t.startValues;
    }
    m_raw.reset();
    resetTerminals();
    m_lease.restart();
    // Behaviours and extensions restart after the tables and terminals, so they start from the
    // restored values and may change them.
    if (m_coupler)
        m_coupler->restart(*this);
    for (auto& e : m_extensions)
        e->restart(*this);
    if (restartMs > 0)
        m_unavailableUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(restartMs);
}

void Station::factorySettings()
{
    for (auto& [n, t] : m_tables) {
        // The write protection is not consulted, and the values apply at once without a restart.
        if (t.parameter)
            t.values = t.factory;
    }
}

void Station::resetTerminalBus()
{
    resetTerminals();
}

uint16_t Station::checksum() const
{
    // One running CRC covers the parameter tables in rising order of their numbers, low byte
    // first: 0x1234 goes in as 34, 12. Without a parameter table the result stays 0xFFFF.
    uint16_t crc = 0xFFFF;
    for (const auto& [n, t] : m_tables) {
        if (!t.parameter)
            continue;
        for (uint16_t v : t.values) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
            crc = devcom::crc16(bytes, 2, crc);
        }
    }
    return crc;
}

bool Station::hasOnlineMonitoring() const
{
    uint16_t feature = 0;
    return peek(0, 0, kCouplerRegFeature, feature) && feature == kOnlineMonitoringWord;
}

bool Station::available() const
{
    // read and write do not ask this themselves, so a caller that wants the station silent during
    // a restart must check it first.
    return std::chrono::steady_clock::now() >= m_unavailableUntil;
}

uint16_t Station::executeCommand(uint16_t code, uint16_t argument, uint16_t guard, uint32_t& result)
{
    result = 0;
    switch (code) {
    case kCmdOnlineMonitor: {
        // The online-monitor command takes the same lease as the lease command (R1 = 1 and the
        // lease in R2 take it, a lease of 0 gives it back; any other R1 is refused), answered as a
        // command: R0 back to 0, the status in R4.
        if (!hasOnlineMonitoring())
            return kCmdStatusRefused;
        uint16_t answer[3] = {};
        m_lease.command(argument, guard, answer);
        return argument == 1 ? kCmdStatusDone : kCmdStatusRefused;
    }
    case kCmdWriteProtection:
        // Any argument but 0 sets the protection. It lasts until the next change or restart, which
        // goes back to protectedAtStart.
        m_writeProtected = argument != 0;
        return kCmdStatusDone;
    case kCmdSoftwareReset:
        restart();
        return kCmdStatusDone;
    case kCmdFirmwareEntry: {
        // Both the argument and the guard word must match before a boot loader is even created.
        if (argument != 1 || guard != kEraseGuardWord)
            return kCmdStatusGuard;
        const RawHandlerFactory factory = bootLoader();
        std::unique_ptr<RawHandler> loader = factory ? factory(*this) : nullptr;
        if (!loader)
            return kCmdStatusRefused;   // a coupler without a boot loader stays in its firmware
        enterRawMode(std::move(loader));
        return kCmdStatusDone;
    }
    case kCmdFactorySettings:
        if (guard != kFactoryGuardWord)
            return kCmdStatusGuard;
        factorySettings();
        return kCmdStatusDone;
    case kCmdChecksum:
        result = checksum();
        return kCmdStatusDone;
    case kCmdTerminalBusReset:
        resetTerminalBus();
        return kCmdStatusDone;
    case kCmdReadStationId:
    case kCmdReadStationId2:
        // The cast keeps the bit pattern of a negative id: -1 is answered as 0xFFFF in both result
        // registers.
        result = static_cast<uint32_t>(stationId);
        return kCmdStatusDone;
    default:
        break;
    }
    uint16_t status = kCmdStatusUnknown;
    // Only codes not handled above get here, so a behaviour cannot replace a built-in command. The
    // coupler behaviour is asked first, then the extensions in order, and the first to return true
    // decides.
    if (m_coupler && m_coupler->command(*this, code, argument, guard, status, result))
        return status;
    for (auto& e : m_extensions) {
        if (e->command(*this, code, argument, guard, status, result))
            return status;
    }
    return kCmdStatusUnknown;
}

std::vector<int> Station::peekRange(int position, int tableOrChannel, int first, int count) const
{
    std::vector<int> out;
    for (int r = first; r < first + count; ++r) {
        uint16_t v = 0;
        // -1 cannot be mistaken for a register value, as those run from 0 to 65535.
        out.push_back(peek(position, tableOrChannel, r, v) ? v : -1);
    }
    return out;
}

void Station::advance(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Only the lease, behaviours, extensions and raw handler move with this time. The restart and
    // busy periods follow the steady clock and are not shortened by it.
    m_lease.advance(milliseconds);
    if (m_coupler)
        m_coupler->advance(*this, milliseconds);
    for (auto& e : m_extensions)
        e->advance(*this, milliseconds);
    for (auto& t : m_terminals) {
        if (t->behaviour)
            t->behaviour->advance(*t, milliseconds);
    }
    if (m_raw) {
        m_raw->advance(milliseconds);
    }
}

void Station::enterRawMode(std::unique_ptr<RawHandler> handler)
{
    // A handler already in place is destroyed, and a null one ends raw mode.
    m_raw = std::move(handler);
}

void Station::leaveRawMode()
{
    m_raw.reset();
}

void Station::rawInput(const QByteArray& bytes)
{
    if (m_raw)
        m_raw->input(bytes);
}

QByteArray Station::takeRawOutput()
{
    if (!m_raw)
        return {};
    // The output is taken before finished is asked, so the handler's last bytes are not lost with
    // it. A finished handler therefore keeps raw mode on until its output is collected.
    QByteArray out = m_raw->takeOutput();
    if (m_raw->finished())
        m_raw.reset();
    return out;
}

} // namespace tvk::sim
