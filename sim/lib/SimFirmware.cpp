/*
 * Simulates a coupler's flash memory and the boot loader that fills it over a raw byte stream.
 * stationFlash() builds the memory from the station's options and keeps it per station, so its
 * contents outlast a loader session; makeBootLoader() resets the session's counters and puts a
 * BootLoader on it. Bytes run through input() and take(), one state at a time, answers gather in
 * m_out until takeOutput(), and erase time passes through advance(). There are two ways in, the
 * registered update path and enterBootStrap(), which first takes in the boot strap's programs;
 * both meet in the Command state.
 */
#include "sim/lib/SimFirmware.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

bool simChip(int type, SimChip& chip)
{
    chip.type = type;
    chip.erasing = type == 2 || type == 5 || (type >= 9 && type <= 14);
    switch (type) {
    case 0: case 1: chip.flashSize = 0x20000; chip.sectorSize = 128; return true;
    case 2: case 9: case 12: chip.flashSize = 0x80000; chip.sectorSize = 128; return true;
    case 3: chip.flashSize = 0x80000; chip.sectorSize = 256; return true;
    case 4: case 8: chip.flashSize = 0x40000; chip.sectorSize = 256; return true;
    case 5: case 10: case 13: chip.flashSize = 0x100000; chip.sectorSize = 128; return true;
    case 11: chip.flashSize = 0x40000; chip.sectorSize = 128; return true;
    case 14: chip.flashSize = 0x200000; chip.sectorSize = 128; return true;
    default: return false;
    }
}

void SimFlash::erase()
{
    bytes.assign(chip.flashSize, 0xFF);
    ++erases;
}

bool SimFlash::write(uint32_t address, const uint8_t* data, int count)
{
    // The test against base comes first because the unsigned subtraction would wrap for a lower
    // address. With base 0 and 0x20000 bytes of flash, 128 bytes at 0x1FF80 still fit and at
    // 0x1FF81 they do not.
    if (address < base || address - base + static_cast<uint32_t>(count) > chip.flashSize)
        return false;
    const uint32_t at = address - base;
    // A chip that needs an erase can only clear bits: 0x3C written over 0xF0 leaves 0x30, while
    // over 0xFF it is stored as it is. The other chips simply take the new byte.
    for (int i = 0; i < count; ++i)
        bytes[at + i] = chip.erasing ? static_cast<uint8_t>(bytes[at + i] & data[i]) : data[i];
    ++sectorsWritten;
    return true;
}

bool SimFlash::read(uint32_t address, uint8_t* data, int count) const
{
    if (address < base || address - base + static_cast<uint32_t>(count) > chip.flashSize)
        return false;
    std::copy_n(bytes.begin() + (address - base), count, data);
    return true;
}

namespace {

std::mutex g_flashMutex;
// Callers hold g_flashMutex. The key is the station's address, so forgetStationFlash() has to run
// when a station goes, or a later one at the same address could find the old memory.
std::map<const Station*, std::shared_ptr<SimFlash>>& flashes()
{
    static std::map<const Station*, std::shared_ptr<SimFlash>> map;
    return map;
}

// The boot loader's byte protocol. Input arrives in pieces of any size; the loader consumes it
// byte by byte as a state machine and appends its answers to the output.
class BootLoader : public RawHandler {
public:
    BootLoader(std::shared_ptr<SimFlash> flash, bool bootStrap) : m_flash(std::move(flash)), m_bootStrap(bootStrap)
    {
        // Set before the first say() below, so that even the greeting is held back; the states
        // still move on as if it had been sent.
        m_silent = m_flash->fault == QLatin1String("noanswer");
        if (m_bootStrap) {
            m_state = State::StrapStart;
        } else if (m_flash->chip.erasing) {
            say(QByteArray("#") + static_cast<char>(m_flash->manufacturer) + static_cast<char>(m_flash->device));
            m_state = State::AwaitAck;
        } else {
            say("5");
            m_state = State::Command;
        }
    }

    void input(const QByteArray& bytes) override
    {
        for (char c : bytes)
            take(static_cast<uint8_t>(c));
    }
    QByteArray takeOutput() override { return std::exchange(m_out, {}); }
    bool finished() const override { return m_done; }

    void advance(int milliseconds) override
    {
        // With erasenever the loader stays in Erasing, where take() swallows every byte. Otherwise
        // the default 200 ms are over after, say, two steps of 100.
        if (m_state != State::Erasing || m_flash->fault == QLatin1String("erasenever"))
            return;
        m_eraseLeft -= milliseconds;
        if (m_eraseLeft <= 0) {
            m_flash->erase();
            say("5");
            m_state = State::Command;
        }
    }

private:
    enum class State {
        StrapStart, StrapPrograms, StrapSegment, StrapEraseMode,   // boot strap
        AwaitAck, Erasing,                                          // erase of the update path
        Command, Header, Data, Readback, End,
    };

    void say(const QByteArray& bytes)
    {
        if (!m_silent)
            m_out += bytes;
    }

    bool prefixed() const { return m_bootStrap || m_flash->chip.erasing; }

    // The update path's loader announces the erase with 'w' (the master echoes it).
    void startErase(bool announce)
    {
        m_eraseLeft = m_flash->eraseMs;
        m_state = State::Erasing;
        if (announce)
            say("w");
        if (m_eraseLeft <= 0)
            advance(0);
    }

    void take(uint8_t b)
    {
        switch (m_state) {
        case State::StrapStart:
            if (b == 0) {
                say(QByteArray(1, static_cast<char>(0xB5)));
                m_expect = programBytes();
                m_state = m_expect > 0 ? State::StrapPrograms : State::StrapSegment;
                if (m_expect == 0)
                    strapReady();
            }
            return;
        case State::StrapPrograms:
            if (--m_expect == 0)
                strapReady();
            return;
        case State::StrapSegment:
            say(QByteArray("#") + static_cast<char>(m_flash->manufacturer) + static_cast<char>(m_flash->device));
            m_state = State::StrapEraseMode;
            return;
        case State::StrapEraseMode:
            if (b == 0 && m_flash->chip.erasing) {
                startErase(false);
            } else {
                say("5");
                m_state = State::Command;
            }
            return;
        case State::AwaitAck:
            startErase(true);
            return;
        case State::Erasing:
            return;   // the echo of 'w'
        case State::Command:
            m_header.clear();
            // A command starts in one of two forms. With a lead byte, 0 announces an address, 0x80
            // and 0xC0 open a four-byte command, and other bytes are skipped. Without one, the
            // byte is already the low address byte; 0xC0 can stand apart because sector addresses
            // that are multiples of 128 end in 0x00 or 0x80.
            if (prefixed() || m_reading) {
                if (b == 0) {
                    m_state = State::Header;
                } else if (b == 0x80 || b == 0xC0) {
                    m_header.push_back(b);
                    m_state = State::End;
                }
            } else {
                m_header.push_back(b);
                m_state = b == 0xC0 ? State::End : State::Header;
            }
            return;
        case State::Header:
            m_header.push_back(b);
            // 0x80 is also a valid low address byte, so the end command shows only after three
            // bytes; 80 00 A0 is therefore not taken as address 0xA00080. One more byte in End
            // completes the command.
            if (!prefixed() && !m_reading && m_header.size() == 3 && m_header[0] == 0x80 && m_header[1] == 0x00
                && m_header[2] == 0xA0) {
                m_state = State::End;
                return;
            }
            if (m_header.size() == 3) {
                // Low byte first: 80 12 03 gives 0x031280.
                m_address = static_cast<uint32_t>(m_header[2]) << 16 | m_header[1] << 8 | m_header[0];
                m_data.clear();
                m_state = m_reading ? State::Readback : State::Data;
                if (m_reading)
                    sendSector();
            }
            return;
        case State::Data:
            m_data.push_back(b);
            if (m_data.size() == m_flash->chip.sectorSize)
                writeSector();
            return;
        case State::Readback:
            return;
        case State::End:
            m_header.push_back(b);
            if (m_header.size() == 4)
                endCommand();
            return;
        }
    }

    // Counts the bytes to swallow unread: 32 + 704 = 736 for the types simChip() accepts, except
    // type 1 with 32 alone.
    int programBytes() const
    {
        const int t = m_flash->chip.type;
        const int first = (t <= 14 && t != 6 && t != 7) ? 32 : 0;
        const int loader = t == 1 ? 0 : 704;
        return first + loader;
    }

    void strapReady()
    {
        say(QByteArray(1, 0x12));
        if (m_flash->chip.type != 8)
            say(QByteArray(4, 0));
        m_state = State::StrapSegment;
    }

    void writeSector()
    {
        const QString& fault = m_flash->fault;
        // sectorsWritten counts successful writes, so with faultAfter = 2 two sectors go in and
        // the third hits the fault. As neither stall nor writeerror writes the sector, the count
        // stands still and later sectors fail too.
        if (fault == QLatin1String("stall") && m_flash->sectorsWritten >= m_flash->faultAfter) {
            // The coupler stops in the middle: this sector and everything after it stay unanswered.
            m_silent = true;
            m_state = State::Command;
            return;
        }
        if (fault == QLatin1String("writeerror") && m_flash->sectorsWritten >= m_flash->faultAfter) {
            say("F");
            say(QByteArray(1, 1));
            m_state = State::Command;
            return;
        }
        // badsum is looked at after the write, so the sector is in the flash although the answer
        // reports an error; faultAfter plays no part here.
        if (!m_flash->write(m_address, m_data.data(), static_cast<int>(m_data.size()))) {
            say("$W");
            say(QByteArray(5, 2));
        } else if (fault == QLatin1String("badsum")) {
            say("$W");
            say(QByteArray(5, 3));
        } else {
            say("$5");
        }
        m_state = State::Command;
    }

    void sendSector()
    {
        // Filled beforehand because read() leaves the buffer alone when the address is out of
        // range: such a sector reads as erased instead of failing.
        std::vector<uint8_t> sector(m_flash->chip.sectorSize, 0xFF);
        m_flash->read(m_address, sector.data(), static_cast<int>(sector.size()));
        say(QByteArray(reinterpret_cast<const char*>(sector.data()), static_cast<qsizetype>(sector.size())));
        say("S");
        m_state = State::Command;
    }

    void endCommand()
    {
        const bool readStart = m_header[0] == 0xC0;
        m_state = State::Command;
        if (readStart) {
            // Nothing sets m_reading back, so from here on an address brings a sector out, and
            // writing needs a new loader.
            m_reading = true;
            say("S");
            return;
        }
        // The end command gets no answer; it shows in finished() and in the flash, which can
        // outlive the loader.
        m_flash->finished = true;
        m_done = true;
    }

    std::shared_ptr<SimFlash> m_flash;
    bool m_bootStrap;
    bool m_silent = false;
    bool m_reading = false;
    bool m_done = false;
    State m_state = State::Command;
    int m_expect = 0;
    int m_eraseLeft = 0;
    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_data;
    uint32_t m_address = 0;
    QByteArray m_out;
};

struct BootLoaderRegistration {
    BootLoaderRegistration()
    {
        registerBootLoader([](Station& station) { return makeBootLoader(station, false); });
    }
} g_registration;

} // namespace

std::shared_ptr<SimFlash> stationFlash(Station& station)
{
    std::lock_guard lock(g_flashMutex);
    auto& map = flashes();
    auto it = map.find(&station);
    const auto typeOption = station.options.find(QStringLiteral("FlashType"));
    if (typeOption == station.options.end())
        return nullptr;
    SimChip chip;
    if (!simChip(static_cast<int>(optionNumber(station.options, QStringLiteral("FlashType")).value_or(99)), chip))
        return nullptr;
    // The same chip type keeps its memory and contents. The base, the identification bytes and the
    // erase time are read when the memory is made, so changing those options later has no effect
    // until the type changes or forgetStationFlash() runs.
    if (it != map.end() && it->second->chip.type == chip.type)
        return it->second;
    auto flash = std::make_shared<SimFlash>();
    flash->chip = chip;
    flash->base = optionNumber(station.options, QStringLiteral("FlashBase")).value_or(0);
    flash->manufacturer = static_cast<uint8_t>(optionNumber(station.options, QStringLiteral("FlashManufacturer")).value_or(0x1F));
    flash->device = static_cast<uint8_t>(optionNumber(station.options, QStringLiteral("FlashDevice")).value_or(0x13));
    flash->eraseMs = static_cast<int>(optionNumber(station.options, QStringLiteral("EraseMs")).value_or(200));
    flash->bytes.assign(chip.flashSize, 0xFF);
    map[&station] = flash;
    return flash;
}

void forgetStationFlash(const Station& station)
{
    std::lock_guard lock(g_flashMutex);
    flashes().erase(&station);
}

std::unique_ptr<RawHandler> makeBootLoader(Station& station, bool bootStrap)
{
    std::shared_ptr<SimFlash> flash = stationFlash(station);
    if (!flash)
        return nullptr;
    const auto fault = station.options.find(QStringLiteral("FirmwareFault"));
    flash->fault = fault == station.options.end() ? QString() : fault->second.trimmed().toLower();
    flash->faultAfter = static_cast<int>(optionNumber(station.options, QStringLiteral("FirmwareFaultAfter")).value_or(0));
    // Per session, unlike the contents: the fault position counts from the start of each loader.
    flash->sectorsWritten = 0;
    flash->finished = false;
    return std::make_unique<BootLoader>(flash, bootStrap);
}

bool enterBootStrap(Station& station)
{
    std::unique_ptr<RawHandler> loader = makeBootLoader(station, true);
    if (!loader)
        return false;
    station.enterRawMode(std::move(loader));
    return true;
}

} // namespace tvk::sim
