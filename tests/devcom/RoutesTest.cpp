// Settings of the device libraries and the resolution of net ids through the routes.
#include <QFile>
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/NelmRoutes.h"
#include "platform/registry/RegAccess.h"
#include "support/TempDir.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

// Checks how a net id becomes a host and TCP port, and how a serial port number becomes a device
// path. Settings come from environment variables, the registry and a static-routes file, and the
// tests fill these sources to see which one wins. SetUp must run before any lookup, since it
// points the routes file into the scoped registry's folder and clears variables that would
// override what a test writes.
class Routes : public testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("TARVIK_NELM_TCP_PORT");
        // The static-routes file lives in the test's own folder.
        qputenv("TARVIK_STATIC_ROUTES", (m_scope.path() + QStringLiteral("/StaticRoutes.xml")).toLocal8Bit());
        qunsetenv("TARVIK_NELM_LOCAL_NETID");
    }

    // An ASSERT that fails in here leaves only this helper; the calling test goes on without the
    // route.
    void addRegistryRoute(const QString& name, const QByteArray& netId, const QString& address)
    {
        const QString key = QStringLiteral("Software\\Halvren\\Gantrix\\Remote\\") + name;
        ASSERT_TRUE(m_reg.CreateKey(HKEY_LOCAL_MACHINE, key));
        ASSERT_TRUE(m_reg.WriteRegBinary(HKEY_LOCAL_MACHINE, key, QStringLiteral("PexilNetId"), netId));
        ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Address"), address));
    }

    void writeRoutesFile(const QByteArray& xml)
    {
        // Opening with WriteOnly replaces earlier content, and the QFile closes on return, so the
        // XML is on disk before the next lookup.
        QFile f(staticRoutesFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }

    // Dereferences the parse result unchecked, so pass well-formed ids only.
    static nelm::NetId id(const char* text) { return *nelm::parseNetId(QString::fromLatin1(text)); }

    // Declared before m_reg, so it is set up first and torn down last, around the registry access.
    test::ScopedRegistry m_scope;
    RegAccess m_reg;
};

TEST_F(Routes, LocalNetIdsReachThisMachine)
{
    // The ids differ in their last two numbers, yet both reach this machine.
    for (const char* local : {"127.0.0.1.1.1", "127.0.0.1.3.4"}) {
        const auto ep = resolveNetId(id(local));
        ASSERT_TRUE(ep) << local;
        EXPECT_EQ(ep->host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(ep->tcpPort, family::kNelmTcpPort);
    }
    ASSERT_TRUE(m_reg.CreateRegString(HKEY_CURRENT_USER, commonKey(), QStringLiteral("NelmLocalNetId"),
                                      QStringLiteral("172.16.5.9.1.1")));
    ASSERT_TRUE(m_reg.CreateRegString(HKEY_CURRENT_USER, commonKey(), QStringLiteral("NelmTcpPort"),
                                      QStringLiteral("47999")));
    const auto ep = resolveNetId(id("172.16.5.9.2.1"));
    ASSERT_TRUE(ep);
    EXPECT_EQ(ep->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ep->tcpPort, 47999);
    // The variable wins over the registry's 47999, which is still set.
    qputenv("TARVIK_NELM_TCP_PORT", "48001");
    EXPECT_EQ(nelmTcpPort(), 48001);
    qunsetenv("TARVIK_NELM_TCP_PORT");
}

TEST_F(Routes, RegistryAndFileRoutes)
{
    // These bytes are 5.1.2.3.1.1, the same id as the file's Dup route, so the lookup further down
    // has two candidates.
    addRegistryRoute(QStringLiteral("Press"), QByteArray("\x05\x01\x02\x03\x01\x01", 6), QStringLiteral("10.0.0.5"));
    writeRoutesFile("<?xml version='1.0' encoding='UTF-8'?><GxConfig><RemoteConnections>"
                    "<Route><Name>Line</Name><Address>10.0.0.7:47900</Address><NetId>10.0.0.7.1.1</NetId><Type>TCP_IP</Type></Route>"
                    "<Route><Name>Dup</Name><Address>10.0.0.8</Address><NetId>5.1.2.3.1.1</NetId><Type>TCP_IP</Type></Route>"
                    "</RemoteConnections></GxConfig>");
    const auto line = resolveNetId(id("10.0.0.7.1.1"));
    ASSERT_TRUE(line);
    // The port in the route's address, 47900, is split off the host and used as the TCP port.
    EXPECT_EQ(line->host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(line->tcpPort, 47900);
    EXPECT_EQ(line->routeName, QStringLiteral("Line"));

    // The file is asked first.
    const auto dup = resolveNetId(id("5.1.2.3.1.1"));
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->routeName, QStringLiteral("Dup"));

    QString why;
    EXPECT_FALSE(resolveNetId(id("9.9.9.9.1.1"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no route")));
}

TEST_F(Routes, UnusableRoutesAreRefused)
{
    addRegistryRoute(QStringLiteral("Short"), QByteArray("\x06\x01\x02", 3), QStringLiteral("10.0.0.6"));
    addRegistryRoute(QStringLiteral("Named"), QByteArray("\x07\x01\x02\x03\x01\x01", 6), QStringLiteral("plc.local"));
    // The registry value holds only the bytes 6, 1, 2. Padded with zeros it would match this id,
    // so the refusal shows that short ids are not filled up.
    EXPECT_FALSE(resolveNetId(id("6.1.2.0.0.0")));
    QString why;
    EXPECT_FALSE(resolveNetId(id("7.1.2.3.1.1"), &why));
    // The route's id matches, but its address is a host name; the reason names the route so that
    // the user can find it.
    EXPECT_TRUE(why.contains(QStringLiteral("Named")));

    writeRoutesFile("<GxConfig><RemoteConnections><Route><Name>Broken");   // not well-formed
    EXPECT_FALSE(resolveNetId(id("10.0.0.7.1.1")));

    // Port 0, a port above 65535, a three-part address and a port that isn't a number are each
    // refused.
    for (const char* bad : {"10.0.0.1:0", "10.0.0.1:70000", "10.0.0", "", "10.0.0.1:x"})
        EXPECT_FALSE(parseRouteAddress(QString::fromLatin1(bad))) << bad;
}

TEST_F(Routes, SerialDevicePaths)
{
    qunsetenv("TARVIK_SERIAL_DEVICE_4");
    // Port numbers count from 1 and the ttyS devices from 0, so port 4 defaults to ttyS3.
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/dev/ttyS3"));
    ASSERT_TRUE(m_reg.CreateRegString(HKEY_CURRENT_USER, commonKey(), QStringLiteral("SerialDevice4"),
                                      QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/dev/ttyUSB0"));
    // The variable wins over the registry entry, which in turn replaced the default.
    qputenv("TARVIK_SERIAL_DEVICE_4", "/tmp/station");
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/tmp/station"));
    qunsetenv("TARVIK_SERIAL_DEVICE_4");
    // There is no port 0, so the path is empty instead of a ttyS name with a negative number.
    EXPECT_EQ(serialDevicePath(0), QString());
}

} // namespace
