#pragma once
// A master object in register mode on the simulated station's IO-Link master terminal QT6004 at
// position 1, with the register calls that reached the terminal.
#include <memory>
#include <vector>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/master/GxExtPP.h"
#include "sim/lib/IoLinkMaster.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"

namespace tvk::test {

// One register access of the master: write (true) or read, register, value (written or read).
struct RegAccess1 {
    bool write = false;
    int reg = 0;
    int value = 0;
    bool operator==(const RegAccess1&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const RegAccess1& a)
{
    return os << (a.write ? "W R" : "R R") << a.reg << "=" << std::hex << "0x" << a.value << std::dec;
}
inline RegAccess1 W(int reg, int value) { return {true, reg, value}; }
inline RegAccess1 R(int reg, int value) { return {false, reg, value}; }

class MasterFixture : public ::testing::Test {
protected:
    // No IODD file at all, not even the ones the program ships: the ports hold what the terminal
    // and the devices give.
    void SetUp() override
    {
        ASSERT_TRUE(m_noIodds.isValid());
        iolink::setIoddFolder(m_noIodds.path());
        iolink::setShippedIoddFolder(m_noIodds.path());
        open(QString());
    }
    void TearDown() override
    {
        iolink::setIoddFolder(QString());
        iolink::setShippedIoddFolder(QString());
    }

    // Options of the terminal as <Option> elements.
    void open(const QString& options)
    {
        const QString text = QStringLiteral("<Station><Coupler type=\"3880\"/>"
                                            "<Terminal type=\"6004\" channels=\"1\" name=\"IO-Link master\">%1</Terminal>"
                                            "</Station>").arg(options);
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        dev = std::make_shared<sim::SimDeviceObj>(s);
        master = std::make_unique<iolink::CGxExtPP>();
        master->registerMode = true;
        master->position = 1;
        master->deviceObject = dev;
        master->statusPollTimeoutMs = 200;
    }

    sim::IoLinkMasterTerminal& terminal() { return *sim::findIoLinkMaster(dev->station()); }

    // The register accesses of the master since the last clear.
    std::vector<RegAccess1> accesses() const
    {
        std::vector<RegAccess1> out;
        for (const auto& c : dev->calls()) {
            if (c.method == QLatin1String("RegSyncWriteReq") || c.method == QLatin1String("RegSyncReadReq"))
                out.push_back({c.method == QLatin1String("RegSyncWriteReq"), c.first, c.data.empty() ? -1 : c.data[0]});
        }
        return out;
    }

    std::shared_ptr<sim::SimDeviceObj> dev;
    std::unique_ptr<iolink::CGxExtPP> master;
    QTemporaryDir m_noIodds;
};

} // namespace tvk::test
