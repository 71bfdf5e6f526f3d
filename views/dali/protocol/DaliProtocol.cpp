/*
 * Turns DALI commands into 16-bit frames and exchanges them with a terminal through the registers
 * of its process image. SendDALICommand builds the frame with buildFrame and passes it to
 * SendCommand, which writes the frame, flips a toggle bit and waits for the status byte to follow.
 * ReceiveDALIData then fetches the answer; it relies on m_inFlight and m_lastSend left by the
 * send, so it has to follow its own send before another one starts. Failed register calls travel
 * as DeviceErrorCode inside and come out as kDeviceError.
 */
#include "views/dali/protocol/DaliProtocol.h"

#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"
#include "platform/wait/Wait.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

namespace {

// Thrown inside an exchange when a register call returns a device error code.
struct DeviceErrorCode {
    // The type is not derived from std::exception, so a handler for that class does not catch it.
    // Each public exchange needs its own handler, which turns it into kDeviceError.
    int32_t code;
};

// Example: 0x0B05 becomes 0x050B. The shift is done in int, and the cast drops the bits above the
// sixteenth.
uint16_t swapBytes(uint16_t v)
{
    return static_cast<uint16_t>((v << 8) | (v >> 8));
}

// Lists the ids that are themselves the command byte and take no number from data.
bool plainCommand(int16_t id)
{
    return (id >= 0 && id <= 8) || id == 32 || id == 33 || (id >= 42 && id <= 47) || (id >= 144 && id <= 155)
        || (id >= 160 && id <= 165) || (id >= 192 && id <= 196);
}

} // namespace

// The address is checked first, even for special commands that do not carry it in the frame. The
// frame is set only when kOk is returned, while data may come back changed to the number actually
// used.
int16_t buildFrame(int16_t id, uint8_t& data, int16_t addrType, int16_t addr, uint16_t& frame)
{
    switch (addrType) {
    case kShort:
        if (addr < 0 || addr > 63)
            return kBadAddress;
        break;
    case kGroup:
        if (addr < 0 || addr > 15)
            return kBadGroup;
        break;
    case kBroadcast:
        break;
    default:
        return kBadAddrType;
    }
    uint32_t f = static_cast<uint32_t>(fShiftLeft(addr, 9)) & 0x7F00;
    // Bit 8 marks a command, as opposed to a direct level. Short address 5 shifted by 9 gives
    // 0x0A00, so command 5 to it becomes 0x0B05; group 3 gives 0x0600 and a first byte of 0x87.
    const uint32_t typeBits = addrType == kShort ? 0x0100 : addrType == kGroup ? 0x8100 : 0xFF00;
    // A direct level leaves bit 8 clear and puts data in the low byte. Level 0x80 becomes 0x0A80
    // for short address 5, 0x8680 for group 3 and 0xFE80 for broadcast.
    if (id == cmd::DirectArcPower) {
        f |= data;
        if (addrType == kGroup)
            f |= 0x8000;
        else if (addrType == kBroadcast)
            f |= 0xFE00;
        frame = static_cast<uint16_t>(f);
        return kOk;
    }
    if (id >= 256 && id <= 270) {
        if (id == 262 || id == 263)
            return kBadAddress;
        // Special commands replace the address byte by odd values counting up from 0xA1: id 256
        // gives 0xA1, 258 gives 0xA5 and 270 gives 0xBD. Only the ids named in the switch send
        // data; the others send 0.
        const uint32_t first = 0xA1 + 2 * static_cast<uint32_t>(id - 256);
        uint32_t second = 0;
        switch (id) {
        case cmd::Dtr: case cmd::Initialise: case cmd::SearchAddrH: case cmd::SearchAddrM: case cmd::SearchAddrL:
        case cmd::ProgramShortAddress: case cmd::VerifyShortAddress:
            second = data;
            break;
        default:
            break;
        }
        frame = static_cast<uint16_t>(first << 8 | second);
        return kOk;
    }
    uint32_t command = 0;
    if (plainCommand(id)) {
        command = static_cast<uint32_t>(id);
    } else if (id == 16) {
        // Id 16 takes its number from data, and a number above 15 falls back to 0. For ids 17 to
        // 31 the id decides and data is overwritten: id 19 gives data 3 and command 0x13.
        command = data <= 15 ? 0x10u + data : 0x10u;
    } else if (id > 16 && id <= 31) {
        data = static_cast<uint8_t>(id - 16);
        command = 0x10u + data;
    } else if (id >= 64 && id <= 127) {
        // The low four bits of the id are replaced by those of data: id 69 (0x45) with data 3
        // gives 0x43.
        data &= 15;
        command = (static_cast<uint32_t>(id) & 0xF0) + data;
    } else if (id >= 176 && id <= 191) {
        data &= 15;
        command = 0xB0u + data;
    } else if (id == 128) {
        command = 0x80;
    } else {
        return kBadAddress;
    }
    frame = static_cast<uint16_t>(f | typeBits | command);
    return kOk;
}

QString errorBoxText(const QString& procedure, const QString& description, const QString& source, int32_t number)
{
    return QStringLiteral("Error: %1: %2\nSource: %3\nNumber: %4").arg(procedure, description, source).arg(number);
}

// The sleep and the report are held as functions, so both can be replaced; these defaults really
// wait and show a message box.
DaliLink::DaliLink()
    : m_sleep([](int ms) { wait::sleepFor(ms); })
    , m_report([](const QString& procedure, const QString& description, const QString& source, int32_t number) {
        forms::MsgBox::show(nullptr,
                            errorBoxText(procedure, description, source, number),
                            daliText(5113), forms::MsgBox::Icon::Critical);
    })
{
}

// Only a ComError brings a source and a number; other exceptions are reported with an empty source
// and 0.
void DaliLink::report(const char* procedure, const std::exception& e)
{
    QString source;
    int32_t number = 0;
    if (const auto* c = dynamic_cast<const ComError*>(&e)) {
        source = QString::fromStdString(c->source());
        number = c->number();
    }
    if (m_report)
        m_report(QString::fromLatin1(procedure), QString::fromStdString(e.what()), source, number);
}

// The call refers to local variables, so m_caller must have finished it before returning. The
// device pointer is not checked here; the public methods do that first.
int32_t DaliLink::deviceRead(int32_t position, int32_t tableOrChannel, int32_t first, int32_t count, int32_t* cells)
{
    int32_t err = 0;
    const auto call = [&] { err = device->VbRegSyncReadReq(position, tableOrChannel, first, count, cells); };
    if (m_caller)
        m_caller(call);
    else
        call();
    return err;
}

int32_t DaliLink::deviceWrite(int32_t position, int32_t tableOrChannel, int32_t first, int32_t count, const int32_t* cells)
{
    int32_t err = 0;
    const auto call = [&] { err = device->VbRegSyncWriteReq(position, tableOrChannel, first, count, cells); };
    if (m_caller)
        m_caller(call);
    else
        call();
    return err;
}

// The buffer holds two cells, so count must not exceed 2. Each 32-bit cell carries one 16-bit
// register in its lower half.
void DaliLink::readRegs(const ProcessVariable& v, int count, uint16_t* out)
{
    int32_t cells[2] = {0, 0};
    const int32_t err = deviceRead(0, v.table, v.offset, count, cells);
    if (err != 0)
        throw DeviceErrorCode{err};
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(cells[i] & 0xFFFF);
}

void DaliLink::writeRegs(const ProcessVariable& v, int count, const uint16_t* in)
{
    int32_t cells[2] = {0, 0};
    for (int i = 0; i < count; ++i)
        cells[i] = in[i];
    const int32_t err = deviceWrite(0, v.table, v.offset, count, cells);
    if (err != 0)
        throw DeviceErrorCode{err};
}

// The status byte may sit in either half of its register; a bit offset of 0 means the lower half.
uint16_t DaliLink::readStatus()
{
    uint16_t reg = 0;
    readRegs(image[kStatus], 1, &reg);
    return image[kStatus].bit == 0 ? (reg & 0xFF) : (reg >> 8);
}

uint16_t DaliLink::readControl()
{
    uint16_t reg = 0;
    readRegs(image[kControl], 1, &reg);
    return image[kControl].bit == 0 ? (reg & 0xFF) : (reg >> 8);
}

uint16_t DaliLink::readDataWord()
{
    const ProcessVariable& in = image[kInput];
    uint16_t value = 0;
    if (in.bit == 0) {
        readRegs(in, 1, &value);
    } else {
        // With a bit offset the word straddles two registers: the high byte of the first is its
        // low byte. Registers 0x3400 and 0x0012 give 0x1234.
        uint16_t regs[2] = {0, 0};
        readRegs(in, 2, regs);
        value = static_cast<uint16_t>((regs[0] >> 8) | ((regs[1] & 0xFF) << 8));
    }
    return motorola ? swapBytes(value) : value;
}

const ProcessVariable& DaliLink::outputPair() const
{
    return bytePlacement() ? image[kOutput] : image[kControl];
}

// In byte placement the frame lies across both registers: 0x0B05 puts 0x05 in the high byte of the
// first and 0x0B in the low byte of the second. The remaining bytes, among them the one with the
// toggle bit, are kept.
void DaliLink::placeFrame(uint16_t frame, uint16_t regs[2]) const
{
    if (bytePlacement()) {
        regs[0] = static_cast<uint16_t>((frame & 0xFF) << 8 | (regs[0] & 0xFF));
        regs[1] = static_cast<uint16_t>((frame >> 8) | (regs[1] & 0xFF00));
    } else {
        regs[1] = frame;
    }
}

uint16_t DaliLink::toggleMask() const
{
    return bytePlacement() || image[kControl].bit == 0 ? 0x0001 : 0x0100;
}

// Asks twice, with 20 ms after each miss.
bool DaliLink::statusShows(bool toggle)
{
    for (int i = 0; i < 2; ++i) {
        if (((readStatus() & kStatusToggle) != 0) == toggle)
            return true;
        sleep(20);
    }
    return false;
}

// Exceptions other than DeviceErrorCode pass through to the caller; SendDALICommand and
// SendDSICommand report them.
int16_t DaliLink::SendCommand(uint16_t frame)
{
    // Cleared first, so that a send which ends early leaves no older frame for ReceiveDALIData to
    // wait on.
    m_inFlight.reset();
    if (!device)
        return kOffline;
    try {
        if (motorola)
            frame = swapBytes(frame);
        const ProcessVariable& pair = outputPair();
        uint16_t regs[2] = {0, 0};
        readRegs(pair, 2, regs);
        const uint16_t toggle = toggleMask();
        // A terminal still busy with the frame before takes no new one.
        if (!statusShows((regs[0] & toggle) != 0))
            return kNoAcknowledge;
        // Two writes in this order: the frame goes out under the old toggle, and only then does
        // the toggle change. In a single write the terminal might see the new toggle before the
        // complete frame.
        placeFrame(frame, regs);
        writeRegs(pair, 2, regs);
        regs[0] ^= toggle;
        // Keeps the new toggle value, which ReceiveDALIData later looks for in the status byte.
        m_inFlight = (regs[0] & toggle) != 0;
        writeRegs(pair, 2, regs);

        // Until the coupler shows what was written.
        bool shown = false;
        // Waits up to 50 times 100 ms, about five seconds. Running out of time is not an error in
        // itself; the status check below decides.
        for (int i = 0; i < 50 && !shown; ++i) {
            uint16_t back[2] = {0, 0};
            readRegs(pair, 2, back);
            shown = back[0] == regs[0] && back[1] == regs[1];
            if (!shown)
                sleep(100);
        }
        if (!shown)
            sleep(200);
        sleep(50);

        // The error bits are tested before the toggle, so a collision is reported even when the
        // terminal has already acknowledged the frame.
        for (int i = 0; i < 2; ++i) {
            const uint16_t control = readControl();
            const uint16_t status = readStatus();
            if (status & kStatusCollision)
                return kCollision;
            if (status & kStatusCorrupt)
                return kCorruptFrame;
            if ((control & 1) == (status & 1))
                return kOk;
            sleep(20);
        }
        return kNoAcknowledge;
    } catch (const DeviceErrorCode&) {
        return kDeviceError;
    }
}

int16_t DaliLink::SendDALICommand(int16_t id, uint8_t& data, int16_t addrType, int16_t addr, QTextStream* log)
{
    if (log)
        *log << CreateDALICommandString(id, data, addrType, addr);
    uint16_t frame = 0;
    // Must happen before buildFrame can refuse the command; otherwise a following receive could
    // take the answer to an earlier frame for this one.
    m_inFlight.reset();
    const int16_t built = buildFrame(id, data, addrType, addr, frame);
    if (built != kOk)
        return m_lastSend = built;
    try {
        return m_lastSend = SendCommand(frame);
    } catch (const std::exception& e) {
        report("SendDALICommand", e);
        return m_lastSend = kErrorShown;
    }
}

int16_t DaliLink::SendDSICommand(uint8_t data)
{
    try {
        // A DSI frame is the byte alone, with a high byte of 0.
        return m_lastSend = SendCommand(data);
    } catch (const std::exception& e) {
        report("SendDSICommand", e);
        return m_lastSend = kErrorShown;
    }
}

int16_t DaliLink::ReceiveDALIData(uint8_t& data, QTextStream* log)
{
    if (!device)
        return kOffline;
    int16_t result = kNoAnswer;
    data = 0;
    try {
        if (!m_inFlight) {
            // No frame was handed over: there is no answer to read, and the reason is the send's.
            if (m_lastSend != kOk)
                result = m_lastSend;
        } else {
            // The data-in word answers the frame only once the status byte shows its toggle.
            bool taken = false;
            bool answered = false;
            // Once the toggle has been seen, taken stays set and only the data word is read again.
            // An answer ends the loop without the pause.
            for (int i = 0; i < 2 && !answered; ++i) {
                if (!taken)
                    taken = ((readStatus() & kStatusToggle) != 0) == *m_inFlight;
                if (taken) {
                    const uint16_t word = readDataWord();
                    // The flag tells an answer of 0 from no answer at all.
                    if (word & kAnswerPresent) {
                        data = static_cast<uint8_t>(word & 0xFF);
                        answered = true;
                        continue;
                    }
                }
                sleep(20);
            }
            if (answered) {
                result = kOk;
            } else if (!taken) {
                result = kNoAcknowledge;
            } else {
                // The frame was taken but nothing came back: the status bits may name a reason,
                // otherwise the result stays kNoAnswer.
                const uint16_t status = readStatus();
                if (status & kStatusCollision)
                    result = kCollision;
                else if (status & kStatusCorrupt)
                    result = kCorruptFrame;
            }
        }
    } catch (const DeviceErrorCode&) {
        result = kDeviceError;
    } catch (const std::exception& e) {
        report("ReceiveDALIData", e);
        return kErrorShown;
    }
    if (log) {
        if (result == kOk)
            *log << logTime() << QStringLiteral("   0x") << QString::number(data, 16).toUpper() << QStringLiteral("\r\n");
        else
            *log << logTime() << QStringLiteral("   ") << resultLogText(result) << QStringLiteral("\r\n");
    }
    return result;
}

// Raises the request bit, waits up to ten times 100 ms for the status to show the start, and then
// takes the request back whether or not it started. A kOk means started, not finished.
int16_t DaliLink::StartRandomAddressing()
{
    if (!device)
        return kOffline;
    try {
        const ProcessVariable& pair = outputPair();
        const int shift = !bytePlacement() && image[kControl].bit != 0 ? 8 : 0;
        uint16_t regs[2] = {0, 0};
        readRegs(pair, 2, regs);
        regs[0] = static_cast<uint16_t>((regs[0] & ~(kCtrlFirmwareClear << shift)) | (kCtrlFirmwareAddressing << shift));
        writeRegs(pair, 2, regs);
        bool started = false;
        for (int i = 0; i < 10 && !started; ++i) {
            started = (readStatus() & kStatusFirmwareAddressing) != 0;
            if (!started)
                sleep(100);
        }
        // Read afresh, so that other bits changed during the wait are not overwritten with old
        // values.
        readRegs(pair, 2, regs);
        regs[0] = static_cast<uint16_t>(regs[0] & ~(kCtrlFirmwareAddressing << shift));
        writeRegs(pair, 2, regs);
        return started ? kOk : kNoAcknowledge;
    } catch (const DeviceErrorCode&) {
        return kDeviceError;
    }
}

// Places the value like a frame but leaves the toggle bit alone, so it is not announced to the
// terminal as a new frame.
int16_t DaliLink::WriteDataOut(uint16_t value)
{
    if (!device)
        return kOffline;
    try {
        if (motorola)
            value = swapBytes(value);
        const ProcessVariable& pair = outputPair();
        uint16_t regs[2] = {0, 0};
        readRegs(pair, 2, regs);
        placeFrame(value, regs);
        writeRegs(pair, 2, regs);
        return kOk;
    } catch (const DeviceErrorCode&) {
        return kDeviceError;
    }
}

// Gives the raw word without checking the toggle or the answer flag; value is left unchanged on
// failure.
int16_t DaliLink::ReadDataIn(uint16_t& value)
{
    if (!device)
        return kOffline;
    try {
        value = readDataWord();
        return kOk;
    } catch (const DeviceErrorCode&) {
        return kDeviceError;
    } catch (const std::exception& e) {
        report("ReadDataIn", e);
        return kErrorShown;
    }
}

int16_t DaliLink::ReadStatusByte(uint8_t& status)
{
    if (!device)
        return kOffline;
    try {
        status = static_cast<uint8_t>(readStatus());
        return kOk;
    } catch (const DeviceErrorCode&) {
        return kDeviceError;
    } catch (const std::exception& e) {
        report("ReadStatusByte", e);
        return kErrorShown;
    }
}

} // namespace tvk::dali
