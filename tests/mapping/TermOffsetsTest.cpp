// Where a terminal's variables land in the image: the one-bit corrections of four status terminals
// and the packed layout of a DeviceNet coupler, which sends like variables of all channels together.
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

constexpr uint32_t kPacked = 0x66u << 24;   // DeviceNet packed format

struct Var {
    int inOut;
    int offs;
    int size;
};

class TermOffsets : public test::CouplerModel {
protected:
    // Enters a description with the same channel layout on every fieldbus.
    void describeLayout(uint32_t typeWord, int channels, int sizeIn, int sizeOut, const std::vector<Var>& vars)
    {
        auto d = std::make_unique<TermDesc>();
        d->typeWord = typeWord;
        d->group = 2;
        d->channelCount = channels;
        for (int bus = 0; bus < kFieldbusCount; ++bus) {
            d->busSupported[static_cast<size_t>(bus)] = 1;
            ChannelDesc& c = d->busChannels[static_cast<size_t>(bus)];
            c.sizeIn = sizeIn;
            c.sizeOut = sizeOut;
            for (size_t i = 0; i < vars.size(); ++i) {
                VarDesc v;
                v.names = QStringList{QStringLiteral("V%1").arg(i), QStringLiteral("V%1").arg(i)};
                v.inOut = vars[i].inOut;
                v.offs = vars[i].offs;
                v.size = vars[i].size;
                v.type = vars[i].size == 1 ? 1 : vars[i].size == 8 ? 3 : 5;
                c.variables.push_back(v);
            }
        }
        m_doc->catalogue().add(std::move(d));
    }
    std::unique_ptr<DeviceNetCoupler> deviceNet()
    {
        return std::make_unique<DeviceNetCoupler>(m_device.get(), 5204, QStringLiteral("HV5000"), QString(), 0);
    }
    // Every variable's bit offset, channel by channel.
    static std::vector<int> offsets(const TermDef& t)
    {
        std::vector<int> r;
        for (const auto& g : t.channels())
            for (const auto& v : g->variables())
                r.push_back(v->bitOffset());
        return r;
    }
};

TEST_F(TermOffsets, ChannelsFollowTheChannelWidth)
{
    // Four channels of 16 input bits with two byte variables each: channel 3 lies 32 bits after
    // channel 1. A terminal of a controller group has no channels and is not placed.
    describeLayout(3408, 4, 16, 0, {{0, 0, 8}, {0, 8, 8}});
    describeLayout(1810, 8, 1, 0, {{0, 0, 1}});
    m_doc->catalogue().findByTypeWord(1810)->group = 10;
    auto c = deviceNet();
    TermDef* plc = add(*c, 1810);
    TermDef* t = add(*c, 3408);
    EXPECT_TRUE(plc->channels().empty());
    EXPECT_FALSE(CouplerDef::isPlaced(plc));
    EXPECT_TRUE(CouplerDef::isPlaced(t));
    t->assignOffsets();
    EXPECT_EQ(offsets(*t), (std::vector<int>{0, 8, 16, 24, 32, 40, 48, 56}));
}

TEST_F(TermOffsets, StatusBitsOfFourTypesMoveByOneBit)
{
    // Two channels of 8 input bits; the variables at bits 0, 7 and 3 of each channel, so that the
    // second variable of channel 1 (bit 7) and the first of channel 2 (bit 8) cross a byte.
    const std::vector<Var> layout{{0, 0, 1}, {0, 7, 1}, {0, 3, 1}};
    struct Case {
        uint32_t typeWord;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1052, {0, 8, 3, 7, 15, 10}},
        {1082, {0, 8, 3, 7, 15, 11}},
        {2052, {0, 7, 3, 8, 15, 10}},
        {2082, {0, 7, 3, 8, 15, 10}},
        {1052 | (1u << 24), {0, 7, 3, 8, 15, 11}},   // the type word counts in full
        {1062, {0, 7, 3, 8, 15, 11}},
    };
    auto c = deviceNet();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typeWord);
        describeLayout(k.typeWord, 2, 8, 0, layout);
        TermDef* t = add(*c, k.typeWord);
        ASSERT_NE(t, nullptr);
        t->assignOffsets();
        EXPECT_EQ(offsets(*t), k.expected);
        t->assignOffsets();   // placed afresh each time, never shifted twice
        EXPECT_EQ(offsets(*t), k.expected);
    }

    // Across the byte boundary in both directions.
    const TermDef* t1052 = c->terminals()[0].get();
    const VarDef& up = *t1052->channels()[0]->variables()[1];
    const VarDef& down = *t1052->channels()[1]->variables()[0];
    EXPECT_EQ(std::make_pair(up.byteOffset, up.bitInByte), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(down.byteOffset, down.bitInByte), std::make_pair(0, 7));
}

TEST_F(TermOffsets, CorrectionsSkipWhatTheTerminalLacks)
{
    // One channel of two variables: only the move that has its variable happens, and a variable at
    // the image's first bit does not move below it.
    describeLayout(1052, 1, 2, 0, {{0, 0, 1}, {0, 1, 1}});
    describeLayout(1082, 2, 0, 0, {{0, 0, 1}});   // both channels' variable at bit 0
    auto c = deviceNet();
    TermDef* a = add(*c, 1052);
    a->assignOffsets();
    EXPECT_EQ(offsets(*a), (std::vector<int>{0, 2}));

    auto other = deviceNet();
    TermDef* b = add(*other, 1082);
    b->assignOffsets();
    EXPECT_EQ(offsets(*b), (std::vector<int>{0, 0}));
}

TEST_F(TermOffsets, DeviceNetPackedRegrouping)
{
    // A box of 24 input bits ahead of the coupler in the device: the first variable sits at bit 24.
    BoxDef ahead(m_device.get(), 1, QStringLiteral("Ahead"), QString());
    ahead.inputImageSize = 24;
    auto c = deviceNet();
    m_device->boxes() = {&ahead, c.get()};

    struct Case {
        uint32_t typeWord;
        int channels;
        int sizeIn;
        int sizeOut;
        std::vector<Var> layout;
        std::vector<int> expected;   // channel by channel
    };
    const Case cases[] = {
        // Digital: all first variables, then all second ones.
        {1024 | kPacked, 4, 2, 0, {{0, 0, 1}, {0, 1, 1}}, {24, 28, 25, 29, 26, 30, 27, 31}},
        {1904 | kPacked, 2, 2, 0, {{0, 0, 1}, {0, 1, 1}}, {24, 26, 25, 27}},
        // Second digit 1 is not packed.
        {1104 | kPacked, 2, 2, 0, {{0, 0, 1}, {0, 1, 1}}, {24, 25, 26, 27}},
        // Three bits packed, the output byte keeps its place.
        {2204 | kPacked, 2, 3, 8, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 8}},
         {24, 26, 28, 0, 25, 27, 29, 8}},
        // Analog: status bytes first, then the 16-bit values.
        {3102 | kPacked, 2, 24, 0, {{0, 0, 8}, {0, 8, 16}}, {24, 40, 32, 56}},
        // Not packed: another sub type, or another number of described variables.
        {1024, 2, 2, 0, {{0, 0, 1}, {0, 1, 1}}, {24, 25, 26, 27}},
        {1204 | kPacked, 2, 3, 0, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}, {24, 25, 26, 27, 28, 29}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typeWord);
        describeLayout(k.typeWord, k.channels, k.sizeIn, k.sizeOut, k.layout);
        TermDef* t = add(*c, k.typeWord);
        ASSERT_NE(t, nullptr);
        t->assignOffsets();
        EXPECT_EQ(offsets(*t), k.expected);
    }
    m_device->boxes().clear();
}

TEST_F(TermOffsets, PackedTypeOnAnotherFieldbusIsNotRegrouped)
{
    describeLayout(1024 | kPacked, 2, 2, 0, {{0, 0, 1}, {0, 1, 1}});
    auto c = std::make_unique<SercosCoupler>(m_device.get(), 3013, QString(), QString(), 1);
    TermDef* t = add(*c, 1024 | kPacked);
    ASSERT_NE(t, nullptr);
    c->updateAddresses();
    const std::vector<int> all = offsets(*t);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1] - all[0], 1);   // channel 1's two bits stay together
    EXPECT_EQ(all[2] - all[0], 2);
}

} // namespace
