// The generic description of a terminal that the catalogue does not list, derived from the
// terminal's layout registers R11 (width code, channel count), R12 (directions) and R13 (kind).
#include "services/mapping/catalogue/TermDesc.h"

namespace tvk::mapping {

namespace {

// Codes 3, 5 and 7 are the unsigned types that GroupTable.cpp calls BYTE, WORD and DWORD. The
// builder is only called with 8, 16 and 32 bits, so the default stands for 32.
int typeForBits(int bits)
{
    switch (bits) {
    case 8: return 3;
    case 16: return 5;
    default: return 7;
    }
}

// Appends variables to a channel it only refers to, so the channel must outlive it. Inputs and
// outputs are numbered apart, each from 1: the first pair becomes InVar 1 and OutVar 1.
class ChannelBuilder {
public:
    explicit ChannelBuilder(ChannelDesc& channel) : m_channel(channel) {}

    void input(int bits, int offset) { add(0, bits, offset, m_nextIn++); }
    void output(int bits, int offset) { add(1, bits, offset, m_nextOut++); }

private:
    void add(int direction, int bits, int offset, int number)
    {
        VarDesc v;
        const QString name = (direction == 0 ? QStringLiteral("InVar %1") : QStringLiteral("OutVar %1")).arg(number);
        v.names = QStringList{name, name};
        v.inOut = direction;
        v.size = bits;
        v.offs = offset;
        v.type = typeForBits(bits);
        m_channel.variables.push_back(v);
    }

    ChannelDesc& m_channel;
    int m_nextIn = 1;
    int m_nextOut = 1;
};

} // namespace

// Lays out one channel from the registers and copies it to every fieldbus. abbreviation, bitTerm,
// group and image are not set here and keep their values.
void TermDesc::buildFromRegisters(uint16_t layout, uint16_t length, uint16_t kind, uint16_t typeNumber,
                                  uint32_t word, bool compact, bool raylinkStyle, uint16_t flagWord)
{
    const QString name = QStringLiteral("QT%1").arg(typeNumber, 4, 10, QLatin1Char('0'));
    names = QStringList{name, name};
    typeWord = word;
    table9Entry = 0;
    channelCount = layout >> 8;

    const int v = layout & 0xFF;
    // Codes up to 192 are the width in bits; above that they count in steps of 16, so 193 gives 32
    // and 255 gives 1024.
    int w = v <= 192 ? v : (v - 191) * 16;
    bool hasIn = true;
    bool hasOut = true;
    // Only a compact terminal can lack a direction: a length of 0x0100 has a zero low byte and so
    // gives outputs only.
    if (compact) {
        hasIn = (length & 0xFF) != 0;
        hasOut = (length >> 8) != 0;
    }
    // Fills a byte up to 16 bits, so that the data behind it starts on a 16-bit boundary.
    const int pad = raylinkStyle ? 8 : 0;
    // Running bit offset, advanced by the helpers below; an input and the output paired with it
    // get the same offset.
    int o = 0;

    ChannelDesc c;
    ChannelBuilder add(c);

    // A leading 8-bit pair (unless compact), then steps of the given width.
    auto leadingByteThenSteps = [&](int stepBits) {
        if (!compact) {
            add.input(8, 0);
            add.output(8, 0);
            o = pad + 8;
        }
        // The byte counts in the width even when compact leaves it out. Without padding, a width
        // of 40 in 16-bit steps leaves 32, so two steps at 8 and 24, or at 0 and 16 when compact.
        w -= 8;
        if (w >= stepBits) {
            for (int i = 0, n = w / stepBits; i < n; ++i) {
                if (hasIn)
                    add.input(stepBits, o);
                if (hasOut)
                    add.output(stepBits, o);
                o += stepBits;
            }
        }
    };
    // Steps of an 8-bit byte and a data word of the given width.
    auto byteAndWordSteps = [&](int stepBits, int dataBits) {
        if (w < stepBits)
            return;
        for (int i = 0, n = w / stepBits; i < n; ++i) {
            // Compact drops just the first byte. For a width of 48 in steps of 24 without padding,
            // the words lie at 8 and 32, or at 0 and 24 when compact.
            if (!(i == 0 && compact)) {
                if (hasIn)
                    add.input(8, o);
                if (hasOut)
                    add.output(8, o);
                o += pad + 8;
            }
            if (hasIn)
                add.input(dataBits, o);
            if (hasOut)
                add.output(dataBits, o);
            o += dataBits;
        }
    };

    // Bit 0 of flagWord goes before kind, which is then not looked at.
    if (flagWord & 1) {
        while (w >= 24) {
            if (hasIn) {
                if (!compact)
                    add.input(8, o);
                add.input(16, o);
            }
            if (hasOut) {
                if (!compact)
                    add.output(8, o);
                add.output(16, o);
            }
            w -= 24;
            o += 16;
        }
    } else {
        switch (kind) {
        case 3:
        case 5: {
            // Both variables whatever the length word says; the sizes below still count only the
            // directions the terminal has, so that the terminals behind it keep their offsets.
            const int bits = kind == 3 ? 16 : 32;
            if (w >= bits) {
                for (int i = 0, n = w / bits; i < n; ++i) {
                    add.input(bits, o);
                    add.output(bits, o);
                    o += bits;
                }
            }
            break;
        }
        case 0: case 4: case 20:
            leadingByteThenSteps(16);
            break;
        case 6: case 22:
            leadingByteThenSteps(32);
            break;
        case 7:
            byteAndWordSteps(24, 16);
            break;
        case 8:
            byteAndWordSteps(40, 32);
            break;
        // Any other kind is cut into bytes; a rest below 8 bits gets no variable.
        default:
            while (w >= 8) {
                if (hasIn)
                    add.input(8, o);
                if (hasOut)
                    add.output(8, o);
                w -= 8;
                o += 8;
            }
            break;
        }
    }

    // By now o is the end of the last step in bits, padding included; a missing direction takes no
    // room.
    c.sizeIn = hasIn ? o : 0;
    c.sizeOut = hasOut ? o : 0;
    for (int b = 0; b < kFieldbusCount; ++b) {
        busSupported[b] = 1;
        busChannels[b] = c;
    }
}

} // namespace tvk::mapping
