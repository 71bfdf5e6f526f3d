// The simulated station's process image against the program's mapping: every shipped station is
// scanned and mapped as a login maps it (ProcessData in the station document), and each terminal
// channel must take the same bits of the images in the simulated station as the mapping gives it.
#include <map>
#include <tuple>

#include <QDir>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/LiveProcessImages.h"

namespace tvk::test {

namespace {

// Bits of a mapped variable by its type.
int typeBits(const QString& type)
{
    static const std::map<QString, int> bits = {
        {"BIT", 1},     {"INT8", 8},    {"UINT8", 8},   {"INT16", 16},  {"UINT16", 16}, {"INT24", 24},
        {"UINT24", 24}, {"INT32", 32},  {"UINT32", 32}, {"FLOAT", 32},  {"INT64", 64},  {"UINT64", 64},
        {"DOUBLE", 64}, {"BIT2", 2},    {"BIT3", 3},    {"BIT4", 4},    {"BIT5", 5},    {"BIT6", 6},
        {"BIT7", 7},    {"BIT8", 8},
    };
    const auto it = bits.find(type);
    return it == bits.end() ? -1 : it->second;
}

// "register.bit" as a bit offset; -1 when it is not one.
int bitOffset(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool okRegister = false, okBit = false;
    const int reg = parts.size() == 2 ? parts[0].toInt(&okRegister) : -1;
    const int bit = parts.size() == 2 ? parts[1].toInt(&okBit) : -1;
    return okRegister && okBit ? reg * 16 + bit : -1;
}

// The bits one terminal channel (or a whole digital terminal, channel -1) takes in a table:
// first bit and end, as "first..end".
using Key = std::tuple<int, int, int>;   // position, channel, table
using Extents = std::map<Key, std::pair<int, int>>;

void widen(Extents& extents, const Key& key, int first, int end)
{
    auto [it, added] = extents.emplace(key, std::make_pair(first, end));
    if (!added)
        it->second = {std::min(it->second.first, first), std::max(it->second.second, end)};
}

QString describe(const Extents& extents)
{
    QStringList lines;
    for (const auto& [key, span] : extents) {
        const auto [position, channel, table] = key;
        lines << QStringLiteral("Pos %1 %2 table %3: bits %4..%5")
                     .arg(position)
                     .arg(channel < 0 ? QStringLiteral("digital") : QStringLiteral("channel %1").arg(channel))
                     .arg(table)
                     .arg(span.first)
                     .arg(span.second - 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class ProcessImageLayout : public NativeTest {};

TEST_F(ProcessImageLayout, EveryShippedStationTakesTheBitsTheMappingGivesIt)
{
    forms::ScopedMsgBoxAnswer answers;
    const QStringList files = QDir(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations"))
                                  .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 30);
    QStringList mapped;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        openStation(file);
        native::CHvCfgData cfgData;
        if (cfgData.refresh(m_station, m_dev).status != S_OK)
            continue;   // a coupler whose process image the program does not map

        // What the mapping gives: a digital terminal as a whole, a complex terminal by channel.
        Extents mapping;
        for (const xml::Node& device : m_station.ownerDocument().selectNodes(QStringLiteral("/Station/Devices//Device"))) {
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            const sim::Terminal* terminal = m_sim->station().terminal(position);
            const bool digital = terminal && terminal->typeNumber == 0;
            for (const xml::Node& channel : device.selectNodes(QStringLiteral("ProcessData/Channel"))) {
                for (const xml::Node& v : channel.selectNodes(QStringLiteral("Variable"))) {
                    const int first = bitOffset(v.attribute(QStringLiteral("Offset")));
                    const int bits = typeBits(v.attribute(QStringLiteral("Type")));
                    ASSERT_GE(first, 0) << v.xml().toStdString();
                    ASSERT_GT(bits, 0) << v.xml().toStdString();
                    const int table = v.attribute(QStringLiteral("Table")).toInt();
                    ASSERT_TRUE(table == family::kInputImageTable || table == family::kOutputImageTable)
                        << v.xml().toStdString();
                    widen(mapping, {position, digital ? -1 : channel.attribute(QStringLiteral("Number")).toInt(), table},
                          first, first + bits);
                }
            }
        }

        if (mapping.empty())
            continue;   // a controller: its login maps none of its terminals
        mapped << file;

        // What the simulated station lays out.
        Extents simulated;
        for (const sim::LiveProcessImages::Slot& s : sim::LiveProcessImages::layout(m_sim->station())) {
            const int channel = s.digital ? -1 : s.channel;
            if (s.inBit >= 0 && s.inBits > 0)
                widen(simulated, {s.position, channel, family::kInputImageTable}, s.inBit, s.inBit + s.inBits);
            if (s.outBit >= 0 && s.outBits > 0)
                widen(simulated, {s.position, channel, family::kOutputImageTable}, s.outBit, s.outBit + s.outBits);
        }
        EXPECT_EQ(describe(simulated).toStdString(), describe(mapping).toStdString());
    }
    // The stations whose login maps their image (the others' couplers are not mapped).
    EXPECT_TRUE(mapped.contains(QStringLiteral("dali.xml")) && mapped.contains(QStringLiteral("demo.xml")))
        << mapped.join(QLatin1Char(' ')).toStdString();
}

} // namespace tvk::test
