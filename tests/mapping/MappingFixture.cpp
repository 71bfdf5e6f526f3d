/*
 * Builds register tables in memory and runs mapping calls on them, with a simulated station as the
 * device. SetUp creates the mapping interface, whose trace goes to a temporary directory, and a
 * station with nothing but a coupler. A test that needs terminal registers replaces that station
 * through useStation before calling map. map passes the tables and the station to CreateTerminals2
 * and returns the result code, count, records and trace together.
 */
#include "MappingFixture.h"

#include <QFile>

#include "services/mapping/model/IoConfigDoc.h"
#include "sim/lib/Station.h"

namespace tvk::test {

CouplerTables CouplerTables::coupler(uint16_t cls, uint16_t ownType, std::initializer_list<uint16_t> terminals)
{
    CouplerTables t;
    t.t0[246] = cls;
    t.t9[0] = ownType;
    int p = 1;
    for (uint16_t w : terminals)
        t.t9[static_cast<size_t>(p++)] = w;
    return t;
}

void CouplerTables::size(int position, int channels, int bits)
{
    // Channels go in the high byte, bits in the low one: 2 channels of 32 bits give 0x0220. More
    // than 255 bits would spill into the channel count.
    t6[static_cast<size_t>(position)] = static_cast<uint16_t>((channels << 8) | bits);
    // Table 6 is passed with length 0 until a size is set.
    n6 = 256;
}

QString shippedCatalogue()
{
    return QStringLiteral(TVK_RESOURCES_DIR "/GantrixTerminals.xml");
}

QString goldenPath(const QString& name)
{
    return QStringLiteral(TVK_MAPPING_GOLDEN_DIR "/") + name;
}

QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

std::string recordHex(const mapping::MapInfo& record)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::string text;
    char buf[3];
    for (size_t i = 0; i < sizeof record; ++i) {
        if (i && i % 4 == 0)
            text += ' ';
        snprintf(buf, sizeof buf, "%02X", bytes[i]);
        text += buf;
    }
    return text;
}

std::string name(const char* field, size_t size)
{
    // strnlen stops at the field's end, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(field, strnlen(field, size));
}

void MappingTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_intf = std::make_unique<mapping::HvIntf>(shippedCatalogue(), m_dir.filePath(QStringLiteral("mapping.txt")));
    ASSERT_TRUE(m_intf->document().catalogueError().isEmpty()) << m_intf->document().catalogueError().toStdString();
    useStation({});
}

void MappingTest::useStation(const QString& terminalsXml)
{
    QString error;
    const QString xml = QStringLiteral("<Station name=\"mapping\"><Coupler type=\"3880\"/>%1</Station>").arg(terminalsXml);
    std::shared_ptr<sim::Station> station(sim::Station::fromXml(xml, &error));
    ASSERT_TRUE(station) << error.toStdString();
    m_sim = std::make_shared<sim::SimDeviceObj>(station);
}

MapResult MappingTest::map(CouplerTables& t, uint16_t capacity)
{
    MapResult r;
    // The array must hold capacity records before the call, because the callee gets a bare pointer
    // to it. It is not cut down to count afterwards.
    r.records.resize(capacity);
    const DevComPtr device = m_sim;
    r.hr = m_intf->CreateTerminals2(device, 1033, capacity, r.records.data(), t.t0.data(), t.n0, t.t1.data(), t.n1,
                                    nullptr, 0, nullptr, 0, t.t6.data(), t.n6, t.t9.data(), t.n9, t.t119.data(),
                                    t.n119, t.regInfo.data(), static_cast<uint16_t>(t.regInfo.size()), &r.count);
    QFile file(m_intf->tracePath());
    if (file.open(QIODevice::ReadOnly))
        r.trace = QString::fromLatin1(file.readAll());
    return r;
}

} // namespace tvk::test
