/*
 * Scans a DALI line for devices and gives them short addresses, in step-driven machines where
 * state 0 is idle, 10 begins a run and 1000 ends it on request. The scan, the random search and
 * the physical selection share one AddressingContext, which keeps the first station silence or
 * line fault until beginRun() clears it. Their steps therefore go on after a failed send and ask
 * stopped() afterwards whether the run must end. The firmware run instead calls the link directly
 * and judges each result on the spot. Results end up in the shared KnownDevices list and in the
 * context's callbacks.
 */
#include "views/dali/main/Addressing.h"

#include <cmath>
#include <map>

#include "viewkit/ReportLine.h"
#include "views/dali/main/AddressingRun.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

using Icon = forms::MsgBox::Icon;

// Keeps only the first silent result of a run, so the later message names the original cause. The
// result goes back unchanged, so a caller can wrap a link call in note() and still decide on its
// outcome.
int16_t AddressingContext::note(int16_t result) const
{
    if (silence == kOk && stationSilent(result))
        silence = result;
    return result;
}

int16_t AddressingContext::send(int16_t id, uint8_t data, int16_t type, int16_t addr) const
{
    // Cleared before the early returns, so that a send refused because of an earlier silence or
    // fault does not report the previous command's frame as its own.
    lastHandedOver = false;
    if (silence != kOk)
        return silence;
    if (lineFault != kOk)
        return lineFault;
    uint8_t sent = data;
    const int16_t result = note(link->SendDALICommand(id, sent, type, addr, log));
    lastHandedOver = link->frameHandedOver();
    // For a command that expects an answer, a collision or corrupt frame may simply be several
    // devices replying, so it is left to the caller. For any other command it becomes the line
    // fault, and the check above then holds back every later send of the run.
    if ((result == kCollision || result == kCorruptFrame) && !answeredCommand(id)) {
        lineFault = result;
        lineFaultCommand = commandText(id, data);
    }
    // The station fell silent after the frame was handed over: it may have gone out.
    if (silence != kOk && link->frameHandedOver())
        silentAtSend = true;
    return result;
}

// Only silence keeps this from reading; a line fault does not. The answer is zeroed first, so
// callers must go by the returned code and not by the value.
int16_t AddressingContext::receive(uint8_t& answer) const
{
    answer = 0;
    if (silence != kOk)
        return silence;
    return note(link->ReceiveDALIData(answer, log));
}

bool AddressingContext::stopped() const
{
    if (silence == kOk && lineFault == kOk)
        return false;
    // The message appears once, but the return value stays true until beginRun(), so a machine
    // that steps again still ends. When both causes are set, silence decides the text.
    if (!told) {
        told = true;
        QString text = silence == kOk ? sendFailedReason(lineFault) + QStringLiteral(" ") + daliText(5942).arg(lineFaultCommand)
                                            + QLatin1Char('.')
                       : silentAtSend ? stationSilentAfterSendText(silence)
                                      : stationSilentText(silence);
        text += whereDevicesStand();
        reportLine(daliText(5113) + QStringLiteral(": ") + text);
        say(text, daliText(5113), Icon::Critical);
    }
    return true;
}

QString AddressingContext::whereDevicesStand() const
{
    // A new installation stopped after it removed the addresses leaves the devices it did not
    // address yet without one; a new run without a new installation addresses just those.
    if (addressesRemoved == Removed::No)
        return {};
    // Starts with its own line break because callers append it directly to a finished sentence;
    // for a run that removed no addresses they append an empty string.
    return QStringLiteral("\r\n") + daliText(addressesRemoved == Removed::Yes ? 5935 : 5936) + QLatin1Char(' ')
        + daliText(5937);
}

void AddressingContext::addressLimit() const
{
    say(daliText(5114) + QStringLiteral("!\r\n") + daliText(5115) + QLatin1Char('.') + whereDevicesStand(), daliText(5112), Icon::Exclamation);
}

// Stop is tested after start and so wins when both are set: the result is 1000, not 10. With
// neither set the state passes through.
int enteredDaliState(int state, bool start, bool stop)
{
    if (start)
        state = 10;
    if (stop)
        state = 1000;
    return state;
}

// Counts up before it tests: 62 becomes 63 and the run goes on, 63 becomes 64 and the run ends
// with shortAddress left at 64.
bool pastLastShortAddress(const AddressingContext& ctx, int& shortAddress, int& state)
{
    if (++shortAddress <= 63)
        return false;
    ctx.addressLimit();
    state = 0;
    return true;
}

// Asks at one address per call. Only kNoAnswer means free; a garbled reply counts as occupied,
// since something is there. Starting at 5 with devices at 5 and 6, the first two calls move on and
// the third leaves shortAddress at 7 and sets freeState.
bool stepToFreeShortAddress(const AddressingContext& ctx, int& shortAddress, int& state, int freeState)
{
    ctx.send(cmd::QueryBallast, 0, kShort, static_cast<int16_t>(shortAddress));
    uint8_t answer = 0;
    if (ctx.receive(answer) == kNoAnswer) {
        state = freeState;
        return false;
    }
    return pastLastShortAddress(ctx, shortAddress, state);
}

// A stop by the user returns false although state is then 0; only an unknown state returns true. A
// caller that must notice both ends has to look at the state as well.
bool endDaliRun(const AddressingContext& ctx, int& state, bool terminate)
{
    if (state == 1000) {
        ctx.show(QString());
        if (terminate)
            ctx.send(cmd::Terminate, 0);
        ctx.done();
        state = 0;
        return false;
    }
    ctx.show(daliText(5112));
    state = 0;
    return true;
}

bool endsOnSilence(const AddressingContext& ctx, int& state)
{
    if (!ctx.stopped())
        return false;
    state = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scan

int DeviceScan::step(bool start, bool stop)
{
    m_state = enteredDaliState(m_state, start, stop);
    switch (m_state) {
    case 0:
        return 0;
    case 10:
        m_ctx.beginRun();
        // The copy must be taken before the list is cleared, because state 1000 restores the
        // unread addresses from it.
        m_before = *m_ctx.devices;
        m_ctx.devices->clear();
        m_address = 0;
        m_state = 20;
        return 0;
    case 20: {
        if (m_ctx.progress)
            m_ctx.progress(m_address);
        uint8_t data = 0;
        // Calls the link directly with no log, so the scan writes nothing to the addressing log.
        // It also bypasses send(), which alone sets lineFault, so a collision at one address does
        // not end the scan.
        m_ctx.note(m_ctx.link->SendDALICommand(cmd::QueryBallast, data, kShort, static_cast<int16_t>(m_address), nullptr));
        uint8_t answer = 0;
        const int16_t r = m_ctx.silence != kOk ? m_ctx.silence : m_ctx.note(m_ctx.link->ReceiveDALIData(answer, nullptr));
        // A station that does not answer ends the scan: its silence is no empty address.
        if (m_ctx.stopped()) {
            // m_address is not advanced, so the address that met the silence counts as unread. The
            // old records come back only in state 1000, which after this -1 takes a further step
            // with stop set.
            m_state = 0;
            return -1;
        }
        // An answer is a device; a garbled answer is several devices sharing the address. A
        // collision, like no answer, records nothing.
        if (r == kOk || r == kCorruptFrame) {
            m_ctx.devices->remove(m_address);
            m_ctx.devices->add(KnownDevices::at(m_address, r == kCorruptFrame));
            if (m_ctx.deviceFound)
                m_ctx.deviceFound();
        }
        if (++m_address > 63)
            m_state = 1000;
        return 0;
    }
    case 1000:
        // The addresses not read keep what was known of them.
        for (const clsDevice& d : m_before.list()) {
            // A scan cancelled with m_address at 40 keeps its own findings for 0 to 39 and takes
            // 40 to 63 from the old list. After a full scan m_address is 64, so no old record from
            // 0 to 63 returns.
            if (d.m_nShortAddress >= m_address)
                m_ctx.devices->add(d);
        }
        m_before.clear();
        m_ctx.done();
        if (m_ctx.progress)
            m_ctx.progress(0);
        m_state = 0;
        return 1;
    default:
        m_state = 0;
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared start

void startAddressing(const AddressingContext& ctx, const AddressingOptions& o)
{
    // The order matters: INITIALISE opens the period in which devices obey the addressing commands
    // that follow. With data 0 it reaches every device, with 255 only those without a short
    // address.
    ctx.send(cmd::Terminate, 0);
    ctx.send(cmd::RecallMin, 0);
    if (o.newInstallation) {
        ctx.send(cmd::Initialise, 0);
        // 255 in the DTR makes the following store delete the short address. If the line faults
        // this command, send() holds back the store, so devices do not store whatever their DTR
        // held before.
        ctx.send(cmd::Dtr, 255);
        // The known devices go with their addresses: not while the station has not taken the
        // command that deletes them.
        const int16_t removed = ctx.send(cmd::StoreDtrAsShortAddress, 0);
        // A store that failed after its frame was handed over may still have reached the devices,
        // hence Maybe; one that was never handed over leaves No.
        if (removed == kOk)
            ctx.addressesRemoved = AddressingContext::Removed::Yes;
        else if (ctx.lastHandedOver)
            ctx.addressesRemoved = AddressingContext::Removed::Maybe;
        if (!stationSilent(removed))
            ctx.devices->clear();
    } else {
        ctx.send(cmd::Initialise, 255);
    }
    // These removals are broadcast, so devices that keep their short address lose their groups and
    // scenes too, even without a new installation.
    if (o.deleteGroups)
        for (int g = 0; g <= 15; ++g)
            ctx.send(cmd::RemoveFromGroup, static_cast<uint8_t>(g));
    if (o.deleteScenes)
        for (int s = 0; s <= 15; ++s)
            ctx.send(cmd::RemoveFromScene, static_cast<uint8_t>(s));
}

// ---------------------------------------------------------------------------------------------
// Random addressing

uint32_t RandomAddressing::middle(uint32_t lower, uint32_t upper)
{
    // Needs lower <= upper. For 0 and 0xFFFFFF half is 8388607.5, which rounds to the even
    // 0x800000; for 4 and 5 it is 0.5, which rounds to 0 and gives 4. As long as the bounds differ
    // the result stays below upper, so each comparison narrows the range.
    const double half = std::nearbyint((static_cast<double>(upper) - static_cast<double>(lower)) / 2.0);
    return (static_cast<uint32_t>(half) + lower) & 0xFFFFFF;
}

void RandomAddressing::sendSearch(bool all)
{
    const int bytes[3] = {static_cast<int>((m_search >> 16) & 0xFF), static_cast<int>((m_search >> 8) & 0xFF),
                          static_cast<int>(m_search & 0xFF)};
    const int16_t ids[3] = {cmd::SearchAddrH, cmd::SearchAddrM, cmd::SearchAddrL};
    for (int i = 0; i < 3; ++i) {
        // Skips bytes the devices already hold, which saves frames during the search. Going from
        // 0x800000 to 0x400000 sends only the high byte. This relies on m_lastSent matching what
        // was last sent.
        if (all || bytes[i] != m_lastSent[static_cast<size_t>(i)]) {
            m_ctx.send(ids[i], static_cast<uint8_t>(bytes[i]), kShort, 0);
            m_lastSent[static_cast<size_t>(i)] = bytes[i];
        }
    }
}

void RandomAddressing::record(bool conflict)
{
    ++m_count;
    if (m_ctx.addRow)
        m_ctx.addRow(m_count, m_short);
    m_ctx.devices->remove(m_short);
    m_ctx.devices->add(KnownDevices::at(m_short, conflict));
}

bool RandomAddressing::step(bool start, bool stop)
{
    const bool ended = run(start, stop);
    // endsOnSilence() comes first so that a fault is reported even when run() has already ended by
    // itself.
    return endsOnSilence(m_ctx, m_state) || ended;
}

bool RandomAddressing::run(bool start, bool stop)
{
    m_state = enteredDaliState(m_state, start, stop);
    // Must come before the first send: a silence or fault left from an earlier run would make
    // send() refuse every command of this one.
    if (m_state == 10)
        m_ctx.beginRun();
    uint8_t answer = 0;
    switch (m_state) {
    case 0:
        return false;
    case 10:
        startAddressing(m_ctx, options);
        m_ctx.send(cmd::Randomise, 0);
        m_ctx.show(daliText(5117) + QStringLiteral("..."));
        m_short = options.startAddress;
        m_count = 0;
        m_state = 15;
        return false;
    case 15:
        // Devices answer COMPARE when their random address is not above the search address. At
        // 0xFFFFFF every device taking part answers, so no answer means there is nothing to
        // address.
        m_search = 0xFFFFFF;
        sendSearch(true);
        m_ctx.send(cmd::Compare, 0);
        if (m_ctx.receive(answer) == kNoAnswer) {
            m_state = 0;
            return true;
        }
        m_upper = 0xFFFFFF;
        m_lower = 0;
        m_lastSent = {255, 255, 255};
        m_search = middle(m_lower, m_upper);
        m_state = 20;
        return false;
    case 20:
        m_ctx.show(daliText(5119) + QStringLiteral(": 0x") + QString::number(m_search, 16).toUpper());
        sendSearch(false);
        m_state = 30;
        return false;
    case 30: {
        m_ctx.send(cmd::Compare, 0);
        // Several devices answering together garble the reply, so anything but kNoAnswer counts as
        // a yes. A silent station also lands here, but step() then ends the run.
        const bool yes = m_ctx.receive(answer) != kNoAnswer;
        if (yes)
            m_upper = m_search;
        else
            m_lower = m_search + 1;
        m_search = middle(m_lower, m_upper);
        // The lowest random address stays between the bounds. With bounds 4 and 7 and a device at
        // 5: 6 is answered and gives upper 6, 5 is answered and gives upper 5, 4 is not and gives
        // lower 5, so the search ends at 5.
        if (m_upper != m_lower) {
            m_state = 20;
        } else {
            m_search = m_upper;
            // The last comparison may have been one below the address found. The devices must hold
            // the exact address now, because PROGRAM SHORT ADDRESS and WITHDRAW act only on the
            // device whose random address equals it.
            sendSearch(true);
            m_state = 40;
        }
        return false;
    }
    case 40:
        return stepToFreeShortAddress(m_ctx, m_short, m_state, 45);
    case 45:
        // The address travels in bits 1 to 6 with bit 0 set: 5 is sent as 11, 63 as 127.
        m_ctx.send(cmd::ProgramShortAddress, static_cast<uint8_t>(m_short * 2 + 1), kShort, 0);
        m_ctx.show(daliText(5118) + QStringLiteral(": ") + QString::number(m_short));
        m_state = 50;
        return false;
    case 50: {
        m_ctx.send(cmd::VerifyShortAddress, static_cast<uint8_t>(m_short * 2 + 1), kShort, 0);
        const int16_t r = m_ctx.receive(answer);
        if (r != kOk && m_ctx.silence != kOk) {
            m_state = 0;   // the station fell silent: the stop says so
            return true;
        }
        if (r != kOk) {
            // The device may still have taken the address: record what answers there, and say so.
            m_ctx.send(cmd::QueryBallast, 0, kShort, static_cast<int16_t>(m_short));
            const int16_t q = m_ctx.receive(answer);
            // Unlike in the scan, a collision counts as a device here, because an address was just
            // programmed. Anything but a plain answer is recorded as a conflict. The message below
            // still gives r, the reason the verification failed.
            if (q == kOk || q == kCorruptFrame || q == kCollision)
                record(q != kOk);
            m_ctx.say(daliText(5903) + QStringLiteral(": ") + QString::number(m_short) + QStringLiteral(" (")
                          + resultLogText(r) + QStringLiteral(").") + m_ctx.whereDevicesStand(),
                      daliText(5112), Icon::Exclamation);
            m_state = 0;
            return true;
        }
        record(false);
        m_state = 60;
        return false;
    }
    case 60:
        m_ctx.send(cmd::RecallMax, 0, kShort, static_cast<int16_t>(m_short));
        // Takes the device just addressed out of further comparisons. It must precede the new
        // search address, since the device is still picked by the old one.
        m_ctx.send(cmd::Withdraw, 0, kShort, 0);
        m_lastSent = {-1, -1, -1};
        m_search = 0xFFFFFF;
        sendSearch(true);
        m_state = 70;
        return false;
    case 70:
        m_ctx.send(cmd::Compare, 0);
        if (m_ctx.receive(answer) == kNoAnswer) {
            m_state = 0;
            return true;
        }
        if (pastLastShortAddress(m_ctx, m_short, m_state))
            return true;
        // Renews the limited time in which devices obey addressing commands. With 255 it is meant
        // for those still without a short address.
        m_ctx.send(cmd::Initialise, 255);
        m_upper = 0xFFFFFF;
        // m_lower stays at the address just found: that was the lowest, so the remaining devices
        // cannot lie below it.
        m_search = middle(m_lower, m_upper);
        // State 60 left 0xFFFFFF in the devices, so state 20 may send only the bytes that differ
        // from it.
        m_lastSent = {255, 255, 255};
        m_state = 20;
        return false;
    case 1000:
    default:
        return endDaliRun(m_ctx, m_state, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Physical selection

void PhysicalSelection::waitedTooLong(int textId)
{
    // Only shows the message and resets the state; the caller must still return true to report the
    // end.
    m_ctx.say(daliText(textId) + QStringLiteral("!\r\n") + daliText(5115) + QLatin1Char('.'), daliText(5112),
              Icon::Exclamation);
    m_state = 0;
}

bool PhysicalSelection::step(bool start, bool stop)
{
    const bool ended = run(start, stop);
    return endsOnSilence(m_ctx, m_state) || ended;
}

bool PhysicalSelection::run(bool start, bool stop)
{
    m_state = enteredDaliState(m_state, start, stop);
    if (m_state == 10)
        m_ctx.beginRun();
    uint8_t answer = 0;
    const auto shortAddr = [this] { return static_cast<int16_t>(m_short); };
    switch (m_state) {
    case 0:
        return false;
    case 10:
        startAddressing(m_ctx, options);
        m_short = options.startAddress;
        m_count = 0;
        m_state = 20;
        return false;
    case 20:
        m_ctx.send(cmd::PhysicalSelection, 0);
        m_ctx.send(cmd::RecallMin, 0);
        ++m_count;
        m_answers = 0;
        m_polls = 0;
        m_ctx.show(daliText(5081) + QStringLiteral("..."));
        m_state = 30;
        return false;
    case 30:
        m_ctx.send(cmd::QueryShortAddress, 0);
        // Only a clean answer counts, so two devices replying together do not select either. The
        // count is not reset by a miss: five answers in total are enough, not five in a row.
        if (m_ctx.receive(answer) == kOk)
            ++m_answers;
        // Tested before the poll limit, so a fifth answer on the last permitted poll still
        // succeeds.
        if (m_answers > 4) {
            m_ctx.show(daliText(5082) + QStringLiteral("..."));
            m_state = 40;
        } else if (++m_polls >= kMaxPolls) {
            waitedTooLong(5906);
            return true;
        }
        return false;
    case 40:
        return stepToFreeShortAddress(m_ctx, m_short, m_state, 45);
    case 45:
        m_ctx.send(cmd::ProgramShortAddress, static_cast<uint8_t>(m_short * 2 + 1), kShort, 0);
        m_answers = 0;
        m_polls = 0;
        m_state = 50;
        return false;
    case 50:
        m_ctx.send(cmd::QueryLampFailure, 0, kShort, shortAddr());
        // The logic is reversed here: the device answers while its lamp is missing, so a query
        // without a clean answer suggests the lamp is back. Five of them are required, so that one
        // lost reply does not end the wait.
        if (m_ctx.receive(answer) != kOk)
            ++m_answers;
        if (m_answers <= 4 && ++m_polls >= kMaxPolls) {
            waitedTooLong(5907);
            return true;
        }
        if (m_answers > 4) {
            if (m_ctx.addRow)
                m_ctx.addRow(m_count, m_short);
            m_ctx.show(daliText(5083) + QStringLiteral("..."));
            m_state = 60;
        }
        return false;
    case 60:
        // Sends maximum, minimum, maximum, minimum, maximum with four pauses between, so the lamp
        // flashes and stays at maximum as the sign that it is done.
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                m_ctx.link->pause(200);
            m_ctx.send(i % 2 == 0 ? cmd::RecallMax : cmd::RecallMin, 0, kShort, shortAddr());
        }
        m_ctx.devices->remove(m_short);
        m_ctx.devices->add(KnownDevices::at(m_short));
        // Counts on here instead of through pastLastShortAddress(), because the lamps are set back
        // to minimum before the limit message appears.
        if (++m_short > 63) {
            m_ctx.send(cmd::RecallMin, 0);
            m_ctx.addressLimit();
            m_state = 0;
            return true;
        }
        m_ctx.send(cmd::Initialise, 255);
        m_state = 20;
        return false;
    case 1000:
    default:
        return endDaliRun(m_ctx, m_state, true);
    }
}

// ---------------------------------------------------------------------------------------------
// The terminal's own random addressing

uint16_t FirmwareRandomAddressing::optionsWord(const AddressingOptions& o)
{
    // Flags go in the low byte, the start address in the high byte. New installation with optical
    // feedback from address 5 gives 0x0509. The mask keeps six bits, so 64 would become 0. Group
    // and scene deletion have no bit here; step() carries them out itself.
    uint16_t word = 0;
    if (o.newInstallation)
        word |= 0x0001;
    if (o.opticalFeedback)
        word |= 0x0008;
    return static_cast<uint16_t>(word | (o.startAddress & 0x3F) << 8);
}

void FirmwareRandomAddressing::resultMessage(int result, QString& text, QString& title, forms::MsgBox::Icon& icon)
{
    // Error icon and title are the default; only a result from 0 to 63 replaces them with the
    // information ones.
    icon = Icon::Critical;
    title = daliText(5113);
    switch (result) {
    case 0xDE: text = daliText(5146) + QLatin1Char('.'); return;
    case 0xE0: text = daliText(5144) + QLatin1Char('.'); return;
    case 0xF0: text = daliText(5142) + QLatin1Char('.'); return;
    case 0xF8: text = daliText(5143) + QLatin1Char('.'); return;
    case 0xFE: text = daliText(5145) + QLatin1Char('.'); return;
    default: break;
    }
    if (result >= 0 && result <= 63) {
        text = daliText(5140) + QStringLiteral(": ") + QString::number(result);
        title = daliText(5098);
        icon = Icon::Information;
    } else {
        text = daliText(5095) + QStringLiteral(": ") + QString::number(result);
    }
}

bool FirmwareRandomAddressing::step(bool start, bool stop, bool resume)
{
    m_state = enteredDaliState(m_state, start, stop);
    // Resuming overrides both start and stop and goes straight to polling, so a run already under
    // way in the terminal is followed without being started again.
    if (resume) {
        m_state = 15;
        m_polls = 0;
    }
    switch (m_state) {
    case 0:
        return false;
    case 10: {
        // A delete that failed stops the run before it starts: the devices keep their addresses.
        for (const auto& [wanted, command] : {std::pair{options.deleteGroups, cmd::RemoveFromGroup},
                                              std::pair{options.deleteScenes, cmd::RemoveFromScene}}) {
            // An option that is not wanted fails the loop condition at once and sends nothing.
            for (int n = 0; wanted && n <= 15; ++n) {
                uint8_t data = static_cast<uint8_t>(n);
                const int16_t removed = m_ctx.link->SendDALICommand(command, data, kBroadcast, 0, nullptr);
                if (removed == kOk)
                    continue;
                m_ctx.say(daliText(5939) + QStringLiteral(": ") + sendFailedText(removed, m_ctx.link->frameHandedOver()) + QLatin1Char(' ')
                              + daliText(5940),
                          daliText(5113), Icon::Critical);
                m_state = 0;
                return true;
            }
        }
        const int16_t written = m_ctx.link->WriteDataOut(optionsWord(options));
        m_ctx.link->pause(1000);
        // The options word has to be in place before the start. If writing it failed, the start is
        // skipped and the write's result takes its place, so one message covers both failures.
        const int16_t started = written == kOk ? m_ctx.link->StartRandomAddressing() : written;
        if (started != kOk) {
            // A run that did not start addressed nothing: the known devices stay.
            m_ctx.say(daliText(5902) + QStringLiteral(" (") + resultLogText(started) + QStringLiteral(")."), daliText(5113),
                      Icon::Critical);
            m_state = 0;
            return true;
        }
        if (options.newInstallation)
            m_ctx.devices->clear();
        m_polls = 0;
        m_state = 15;
        return false;
    }
    case 15: {
        uint8_t status = 0;
        const int16_t r = m_ctx.link->ReadStatusByte(status);
        // While the bit is set the run is still going; the 300th such poll gives up. A failed
        // status read is not retried but falls through and ends the run with its reason.
        if (r == kOk && (status & kStatusFirmwareAddressing)) {
            if (++m_polls < kMaxPolls)
                return false;
            m_ctx.say(daliText(5905) + QLatin1Char('.'), daliText(5113), Icon::Critical);
            m_state = 0;
            return true;
        }
        uint16_t word = 0;
        const int16_t read = r == kOk ? m_ctx.link->ReadDataIn(word) : r;
        if (read != kOk) {
            m_ctx.say(daliText(5905) + QStringLiteral(" (") + resultLogText(read) + QStringLiteral(")."), daliText(5113), Icon::Critical);
        } else {
            QString text;
            QString title;
            Icon icon = Icon::None;
            // Only the low byte of the word carries the result.
            resultMessage(word & 0xFF, text, title, icon);
            m_ctx.say(text, title, icon);
        }
        m_state = 0;
        return true;
    }
    case 1000:
    default:
        // With terminate false a stop sends nothing to the terminal; it only ends the polling and
        // rebuilds the lists.
        return endDaliRun(m_ctx, m_state, false);
    }
}

} // namespace tvk::dali
