/*
 * Compares channel descriptions and derives a terminal's bit width on a fieldbus and its table 9
 * word. Both channel comparisons share one helper and differ only in how they weigh the parameter
 * block. Widths are stored per channel, so they are multiplied by channelCount; the channel is
 * picked by fieldbus index, given directly or taken from the coupler.
 */
#include "services/mapping/catalogue/TermDesc.h"

#include "services/mapping/model/CouplerDef.h"

namespace tvk::mapping {

bool VarDesc::isSame(const VarDesc& o) const
{
    return names == o.names && inOut == o.inOut && size == o.size && offs == o.offs && type == o.type
        && flags == o.flags;
}

namespace {

bool sameExceptParameter(const ChannelDesc& a, const ChannelDesc& b)
{
    if (a.names != b.names || a.sizeIn != b.sizeIn || a.sizeOut != b.sizeOut
        || a.variables.size() != b.variables.size())
        return false;
    for (size_t i = 0; i < a.variables.size(); ++i)
        if (!a.variables[i].isSame(b.variables[i]))
            return false;
    return true;
}

} // namespace

bool ChannelDesc::isSame(const ChannelDesc& o) const
{
    return sameExceptParameter(*this, o) && parameter == o.parameter;
}

bool ChannelDesc::isCompatible(const ChannelDesc& o) const
{
    if (!sameExceptParameter(*this, o))
        return false;
    // Blocks of equal length must match byte for byte; blocks of different length pass only when
    // one is empty. 3 bytes against 0 is compatible, 3 against 2 is not.
    if (parameter.size() == o.parameter.size())
        return parameter == o.parameter;
    return parameter.isEmpty() || o.parameter.isEmpty();
}

const ChannelDesc& TermDesc::busChannel(int busIndex) const
{
    // An index outside the table is clamped: -1 reads bus 0.
    return busChannels[static_cast<size_t>(std::clamp(busIndex, 0, kFieldbusCount - 1))];
}

const ChannelDesc& TermDesc::busChannel(const CouplerDef& coupler) const
{
    return busChannel(coupler.fieldbusIndex());
}

int TermDesc::processBits(int direction, const CouplerDef& coupler) const
{
    const ChannelDesc& c = busChannel(coupler);
    return (direction == 0 ? c.sizeIn : c.sizeOut) * channelCount;
}

uint16_t TermDesc::table9Word(bool recompute) const
{
    if (!recompute && table9Entry != 0)
        return table9Entry;
    if (bitTerm == 0)
        return static_cast<uint16_t>(typeWord & 0xFFFF);
    int bus = -1;
    // The first supported fieldbus supplies the widths; the loop ends once bus is no longer
    // negative.
    for (int b = 0; b < kFieldbusCount && bus < 0; ++b)
        if (busSupported[b])
            bus = b;
    if (channelCount <= 0 || bus < 0)
        return 0;
    const ChannelDesc& c = busChannels[bus];
    switch (group) {
    case 23: case 24: case 25: case 30: case 36: case 37: case 38: case 43: case 44: case 45: {
        // 16-bit sizes: the products wrap as the default word's does.
        uint16_t in = static_cast<uint16_t>(static_cast<uint32_t>(c.sizeIn) * static_cast<uint32_t>(channelCount));
        uint16_t out = static_cast<uint16_t>(static_cast<uint32_t>(c.sizeOut) * static_cast<uint32_t>(channelCount));
        uint16_t word = 0;
        // Tested on the totals before they are divided below: group 25 with 4 bits in and 4 out
        // gives 0x20, then 2 and 2 pairs of bits, so 0x2A.
        if (group == 25 && in == 4 && out == 4)
            word |= 0x20;
        // Whole bytes in both directions (zero counts as such) are given in bytes and marked 0x10,
        // anything else in pairs of bits: 16 in and 0 out gives 0x18.
        if (in % 8 == 0 && out % 8 == 0) {
            word |= 0x10;
            in /= 8;
            out /= 8;
        } else {
            in /= 2;
            out /= 2;
        }
        word |= static_cast<uint16_t>((in & 3) << 2);
        word |= static_cast<uint16_t>(out & 3);
        return word;
    }
    default: {
        uint16_t word = 0x8000;
        if (c.sizeIn > 0)
            word |= 1;
        if (c.sizeOut > 0)
            word |= 2;
        const uint32_t t = type();
        if (t == 1082 || t == 1052)
            word |= 4;
        // For 4 channels with 16 input bits each: 0x8001 + 16 * 256 * 4 = 0xC001.
        const int larger = std::max(c.sizeIn, c.sizeOut) & 0xFF;
        // The word is 16 bits wide: the product wraps as it does there (a broken record's channel
        // count may be huge, and signed arithmetic would overflow).
        word = static_cast<uint16_t>(word + static_cast<uint32_t>(larger) * 256u * static_cast<uint32_t>(channelCount));
        return word;
    }
    }
}

QString TermDesc::keyName() const
{
    if (subType() == 0)
        return QStringLiteral("term_%1").arg(type());
    return QStringLiteral("term_%1_%2").arg(type()).arg(subType());
}

} // namespace tvk::mapping
