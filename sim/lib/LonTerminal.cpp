/*
 * Simulates a terminal whose project images are moved four bytes at a time through a paged
 * register window. writeRegister() collects command, parameter and data words and hands commands
 * to execute(), which switches between idle, upload and download; beforeRead() builds the readable
 * registers from the slots and the transfer state. Both directions share one buffer and one step
 * counter, so starting a transfer drops the one in progress. A downloaded image stays in the
 * buffer until the end command has checked it, and only then replaces the slot.
 */
#include "sim/lib/LonTerminal.h"

#include <cstring>

#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr int kPageIdentity = 2;
constexpr int kPageSlots = 16;
constexpr int kImageBytes = 1280;

uint16_t word(const QByteArray& b, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// The CRC at 1026 (high byte first) is computed while those two bytes are 0.
bool storedCrcHolds(const QByteArray& image)
{
    // The check works on a copy, since the image must keep its stored CRC bytes.
    QByteArray zeroed = image;
    zeroed[1026] = 0;
    zeroed[1027] = 0;
    const uint16_t stored = static_cast<uint16_t>((static_cast<uint8_t>(image[1026]) << 8) | static_cast<uint8_t>(image[1027]));
    return LonTerminal::imageCrc(zeroed) == stored;
}

} // namespace

LonTerminal::LonTerminal(Terminal& t)
{
    firmware = static_cast<uint16_t>(optionNumber(t.options, QStringLiteral("lonFirmware")).value_or(0xB200));
    activeSlot = static_cast<int>(optionNumber(t.options, QStringLiteral("activeSlot")).value_or(0));
    slotImages[0] = factoryImage();
}

// Covers the first 1280 bytes only, so the variable names behind them can change without a new
// CRC. The image must be at least that long.
uint16_t LonTerminal::imageCrc(const QByteArray& image)
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < kImageBytes; ++i) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(image[i]) << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return static_cast<uint16_t>(~crc);
}

uint16_t LonTerminal::wordsChecksum(const QByteArray& bytes)
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        sum += word(bytes, i);
        // The carry is added back in at the low end: 0xFFFF + 0x0002 = 0x10001 becomes 0x0002. The
        // result is the complement of this sum.
        if (sum > 0xFFFF)
            sum = (sum & 0xFFFF) + 1;
    }
    return static_cast<uint16_t>(~sum);
}

QByteArray LonTerminal::factoryImage()
{
    QByteArray img(kBufferBytes, '\0');
    // Count, descriptor and SNVT number, the node's self-documentation, one variable's text.
    img[2] = 1;
    img[5] = static_cast<char>(0x8E);
    img[6] = 95;
    // The zero bytes are added separately because a QByteArray made from a string literal ends at
    // the first one.
    const QByteArray rest = QByteArray("&3.2@5;QT6251 - Factory") + QByteArray(1, '\0') + QByteArray("\x10@0|1")
                            + QByteArray(1, '\0') + QByteArray("~");
    std::memcpy(img.data() + 7, rest.constData(), static_cast<size_t>(rest.size()));
    // The text has 31 bytes, so the length is 38 and is stored high byte first as 0x00, 0x26.
    const int length = 7 + static_cast<int>(rest.size());
    img[0] = static_cast<char>(length >> 8);
    img[1] = static_cast<char>(length & 0xFF);
    const uint8_t config[] = {29, 8, 0, 0, 0x8F, 0xF9, 0xC2, 0x46, 0x00, 0x02, 0x04, 0x00,
                              0x25, 0x2E, 0x08, 0x05, 0x0C, 0x0E, 0x0F, 0, 0x04};
    std::memcpy(img.data() + 1024, config, sizeof config);
    img[1052] = 0x1F;
    img[1053] = 1;
    img[1054] = 0x40;
    img[1152] = 2;
    img[1153] = 1;
    // This must come after the other bytes below 1280 are set and while 1026 and 1027 are still 0,
    // as storedCrcHolds() computes it the same way.
    const uint16_t crc = imageCrc(img);
    img[1026] = static_cast<char>(crc >> 8);
    img[1027] = static_cast<char>(crc & 0xFF);
    std::memcpy(img.data() + 1280, "nvoSwitch", 9);
    return img;
}

int LonTerminal::pairs() const
{
    // 320 pairs of 4 bytes are the 1280 bytes under the CRC; 576 pairs fill the whole buffer of
    // 2304 bytes, names included.
    return ((firmware >> 8) < 0xB1 || firmware == 0xB1FF) ? 320 : 576;
}

uint16_t LonTerminal::slotWord(int slot) const
{
    const QByteArray& img = slotImages[static_cast<size_t>(slot)];
    // Byte 1035 is the last of the eight program ID bytes, the one that ends up in the high half
    // of R50.
    return img.isEmpty() ? 0 : static_cast<uint16_t>(0x0400 | static_cast<uint8_t>(img[1035]));
}

void LonTerminal::beforeRead(Terminal& t, int channel, int first, int count)
{
    // R0..R31 are not built here, so a read that stays below R32 changes nothing and does not
    // advance an upload.
    if (channel != 0 || first + count <= 32)
        return;
    ChannelRegisters& r = t.channels[0];
    const int page = r[family::kRegPageSelect];
    // Clearing first keeps words of a page selected earlier from showing on this one, and leaves
    // unknown pages reading 0.
    for (int i = 32; i < 64; ++i)
        r[static_cast<size_t>(i)] = 0;
    if (page == kPageIdentity) {
        r[49] = firmware;
        const QByteArray& img = slotImages[static_cast<size_t>(activeSlot & 7)];
        if (!img.isEmpty()) {
            // Bytes in display order: low, high of R53, R52, R51, R50.
            for (int k = 0; k < 4; ++k)
                r[static_cast<size_t>(53 - k)] = word(img, 1028 + 2 * k);
        }
        for (int k = 0; k < 3; ++k)
            r[static_cast<size_t>(60 + k)] = neuronId[static_cast<size_t>(k)];
    } else if (page == kPageSlots) {
        for (int s = 0; s < kSlots; ++s)
            r[static_cast<size_t>(32 + s)] = slotWord(s);
        r[54] = static_cast<uint16_t>(activeSlot);
        // The read must cover both R52 and R53, otherwise half a pair would be lost when the step
        // moves on. After the last pair both registers read 0.
        if (m_mode == Mode::Upload && first <= 52 && first + count >= 54 && m_step < pairs()) {
            r[52] = word(m_buffer, 4 * m_step);
            r[53] = word(m_buffer, 4 * m_step + 2);
            ++m_step;
        }
    }
}

bool LonTerminal::writeRegister(Terminal& t, int channel, int reg, uint16_t value)
{
    ChannelRegisters& r = t.channels[0];
    if (channel != 0 || r[family::kRegPageSelect] != kPageSlots || reg < 48 || reg > 54)
        return false;
    // R48 only stores the command, so it has to be written before R49, which runs it with the
    // parameter just received.
    if (reg == 48) {
        m_command = value;
    } else if (reg == 49) {
        commands.emplace_back(m_command, value);
        execute(m_command, value);
    } else if (reg == 50 || reg == 51) {
        if (r[family::kRegCodeWord] != t.effectiveCodeWord())
            return true;   // acknowledged, not taken
        m_data[static_cast<size_t>(reg - 50)] = value;
        // R51 completes the pair, so R50 must be written first. Step 5 fills bytes 20..23, the low
        // byte of each word first; pairs beyond the expected number are dropped.
        if (reg == 51 && m_mode == Mode::Download && m_step < pairs()) {
            for (int k = 0; k < 2; ++k) {
                m_buffer[4 * m_step + 2 * k] = static_cast<char>(m_data[static_cast<size_t>(k)] & 0xFF);
                m_buffer[4 * m_step + 2 * k + 1] = static_cast<char>(m_data[static_cast<size_t>(k)] >> 8);
            }
            ++m_step;
        }
    }
    return true;
}

void LonTerminal::execute(uint16_t command, uint16_t parameter)
{
    const int slot = parameter;
    switch (command) {
    case 0x0401:
        // Slot 0 is left out, so the slot made active below still holds its image.
        for (int s = 1; s < kSlots; ++s)
            slotImages[static_cast<size_t>(s)].clear();
        activeSlot = 0;
        m_mode = Mode::Idle;
        break;
    case 0xCC55:
        // An empty slot or a number above 7 leaves the active slot as it was.
        if (slot < kSlots && !slotImages[static_cast<size_t>(slot)].isEmpty())
            activeSlot = slot;
        break;
    case 0xCC0A:
        m_mode = Mode::Idle;
        if (slot < kSlots && !slotImages[static_cast<size_t>(slot)].isEmpty()) {
            m_mode = Mode::Upload;
            // The upload works from its own copy, so its data stay the same if the slot is emptied
            // or replaced.
            m_buffer = slotImages[static_cast<size_t>(slot)];
            m_step = 0;
        }
        break;
    case 0xCC00:
        m_mode = Mode::Idle;
        if (slot > 0 && slot < kSlots && slot != activeSlot) {
            m_mode = Mode::Download;
            m_slot = slot;
            m_step = 0;
            // A fresh zeroed buffer means that a 320-pair download leaves the names empty and not
            // filled from an earlier transfer.
            m_buffer = QByteArray(kBufferBytes, '\0');
        }
        break;
    case 0xCCFF: {
        lastDownloadTaken = false;
        // Here the parameter is the checksum, and the target slot is the one remembered at the
        // start. If a check fails, the slot keeps its former image; either way the transfer is
        // over and a retry starts from the beginning.
        if (m_mode == Mode::Download && m_step == pairs()
            && wordsChecksum(m_buffer.left(4 * pairs())) == parameter
            && storedCrcHolds(m_buffer)) {
            slotImages[static_cast<size_t>(m_slot)] = m_buffer;
            lastDownloadTaken = true;
        }
        m_mode = Mode::Idle;
        break;
    }
    default:   // reset neuron, service pin: nothing to keep
        break;
    }
}

LonTerminal* findLonTerminal(Station& station)
{
    for (auto& t : station.terminals())
        if (auto* m = dynamic_cast<LonTerminal*>(t->behaviour.get()))
            return m;
    return nullptr;
}

namespace {
const TerminalRegistration lonTerminalRegistration(QStringLiteral("6251"), [](Terminal& t) -> std::unique_ptr<TerminalBehaviour> {
    return std::make_unique<LonTerminal>(t);
});
} // namespace

} // namespace tvk::sim
