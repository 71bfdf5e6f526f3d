#pragma once
// An Ethernet view created by its ProgID from the view library, opened on the coupler node of a
// shipped station scanned through the in-process simulated station; the controls are found by
// objectName as for the other coupler views. The reboot waits run on a clock the test advances.
#include <memory>
#include <QCoreApplication>
#include <QStringList>

#include "couplerviews/CouplerViewFixture.h"
#include "support/StationScan.h"
#include "viewkit/TimedWait.h"

namespace tvk::test {

class EthernetViewTest : public CouplerViewTest {
protected:
    // A shipped station file.
    void station(const QString& file)
    {
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + file);
        ASSERT_TRUE(m_dev);
    }
    sim::Station& sim() { return m_dev->station(); }

    // The coupler's node of a scan of the station, and the ProgID its settings entry names.
    xml::Node scanCoupler()
    {
        m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_stationNode = m_scan->scan(m_dev.get());
        EXPECT_TRUE(m_stationNode);
        return m_stationNode.selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
    }
    QString settingsProgId(const xml::Node& coupler) const
    {
        const xml::Node entry = coupler.selectSingleNode(QStringLiteral(".//View[@UserData='100']"));
        return entry ? entry.attribute(QStringLiteral("ProgID")) : QString();
    }

    QWidget* open(const QString& progId, int languageId = 7, bool online = true)
    {
        xml::Node node = scanCoupler();
        EXPECT_EQ(settingsProgId(node), progId);
        return host(progId, node, QStringLiteral("100"), languageId, online, QSize(1000, 700));
    }

    // Creates the view by its ProgID, shows it and hands it the node as the host does.
    QWidget* host(const QString& progId, xml::Node node, const QString& entryData, int languageId, bool online,
                  QSize size)
    {
        return hostView(progId, node, online ? DevComPtr(m_dev) : DevComPtr(), paramsText(languageId, entryData), size);
    }

public:
    // The four byte fields of a row, "192.168.1.10".
    QString address(const char* array, int row) const
    {
        QStringList bytes;
        for (int c = 0; c < 4; ++c)
            bytes << text(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(4 * row + c));
        return bytes.join(u'.');
    }
    void setAddress(const char* array, int row, const QString& dotted)
    {
        const QStringList bytes = dotted.split(u'.');
        for (int c = 0; c < 4; ++c)
            ctl<QLineEdit>(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(4 * row + c))->setText(bytes.value(c));
    }
    uint16_t tableReg(int table, int r) const
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(0, table, r, v)) << "table " << table << " R" << r;
        return v;
    }
    void pokeTable(int table, int r, uint16_t v) { ASSERT_TRUE(m_dev->station().poke(0, table, r, v)); }

    // Lets the waits of the view see the clock moved on.
    void advance(qint64 ms)
    {
        m_clock.advance(ms);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

protected:
    ScopedWaitClock m_clock;
    std::unique_ptr<StationScan> m_scan;
    xml::Node m_stationNode;
};

} // namespace tvk::test
