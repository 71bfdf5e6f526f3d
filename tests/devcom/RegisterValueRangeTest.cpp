// A register value handed to a write as a whole number reaches the register only when a 16-bit
// register holds it (0..65535, or a signed register's -32768..-1 as its two's complement). Anything
// beyond is refused with its own error code before anything is sent, by every kind of device
// object: the serial and device-access channels and the panel link against tarvik-sim, the
// in-process simulated station, a forwarder in front of it, and the offline station's image.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceObjForwarder.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/PanelLinkDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "services/offline/device/OfflineDevice.h"
#include "services/offline/model/OfflineStation.h"
#include "services/offline/model/RegisterImage.h"
#include "sim/lib/SimDeviceObj.h"
#include "SimSuite.h"

using namespace tvk;

namespace {

constexpr int kTable = family::kOutputImageTable;   // a coupler table the master writes freely
constexpr int kFirst = 4;

// One kind of device object: how to make it and how to look at what its station holds.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<IHvDeviceObj>()> make;
    std::function<int(int reg)> held;   // a register of table kTable as the station holds it
    bool hasPort = true;                // the offline image has none to open
};

class RegisterValueRange : public testing::Test {
protected:
    static void SetUpTestSuite() { test::SimSuite::start(QStringLiteral("terminals.xml")); }
    static void TearDownTestSuite() { test::SimSuite::stop(); }
    void SetUp() override { ASSERT_TRUE(test::SimSuite::connectChannels()); }

    template <class Obj>
    static std::shared_ptr<IHvDeviceObj> overTcp()
    {
        auto dev = std::make_shared<Obj>();
        dev->params().setNetId(QStringLiteral("127.0.0.1.1.1"));
        dev->params().setPort(family::kNelmRegisterPort);
        dev->params().setTimeout(1000);
        return dev;
    }

    std::vector<Kind> kinds()
    {
        const auto remote = [](int reg) { return test::SimSuite::sim().peek(0, kTable, reg); };
        m_local = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/terminals.xml"));
        const auto local = [this](int reg) {
            uint16_t v = 0;
            return m_local->station().peek(0, kTable, reg, v) ? static_cast<int>(v) : -1;
        };
        m_offlineStation = offline::OfflineStation{};
        m_image = offline::buildRegisterImage(&m_offlineStation);
        const auto image = [this](int reg) {
            return static_cast<int>(m_image[0].tables[kTable].cells[static_cast<size_t>(reg)].value);
        };
        return {
            {"serial",
             [] {
                 auto dev = std::make_shared<devcom::SerialDeviceObj>();
                 dev->params().setPort(1);
                 dev->params().setTimeout(1000);
                 return std::shared_ptr<IHvDeviceObj>(dev);
             },
             remote},
            {"device access", [] { return overTcp<devcom::NelmDeviceObj>(); }, remote},
            {"panel link", [] { return overTcp<devcom::PanelLinkDeviceObj>(); }, remote},
            {"simulated, in process", [this] { return std::shared_ptr<IHvDeviceObj>(m_local); }, local},
            {"forwarder", [this] { return std::make_shared<devcom::DeviceObjForwarder>(m_local.get()); }, local},
            {"offline image", [this] { return std::make_shared<offline::OfflineDevice>(&m_image); }, image, false},
        };
    }

    std::shared_ptr<sim::SimDeviceObj> m_local;
    offline::OfflineStation m_offlineStation;
    offline::RegisterImage m_image;
};

TEST_F(RegisterValueRange, EveryDeviceObjectRefusesAWholeNumberNoRegisterHolds)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::shared_ptr<IHvDeviceObj> dev = kind.make();
        if (kind.hasPort)
            ASSERT_NE(dev->PortOpen(), 0);
        const int32_t before[2] = {0x1111, 1234};
        ASSERT_EQ(dev->VbRegSyncWriteReq(0, kTable, kFirst, 2, before), ComErrNo);

        for (const int32_t value : {70000, -40000, 65536, -32769}) {
            SCOPED_TRACE(value);
            EXPECT_EQ(dev->VbRegSyncWriteReq(0, kTable, kFirst + 1, 1, &value), ComErrValueRange);
            EXPECT_EQ(kind.held(kFirst + 1), 1234);
        }
        // One bad cell in a block: nothing of the block is sent.
        const int32_t block[2] = {7, 70000};
        EXPECT_EQ(dev->VbRegSyncWriteReq(0, kTable, kFirst, 2, block), ComErrValueRange);
        EXPECT_EQ(kind.held(kFirst), 0x1111);
        EXPECT_EQ(kind.held(kFirst + 1), 1234);

        // The ends of the range are written, a negative value as its two's complement.
        const struct {
            int32_t value;
            int held;
        } taken[] = {{-1, 0xFFFF}, {-32768, 0x8000}, {65535, 0xFFFF}, {0, 0}};
        for (const auto& t : taken) {
            SCOPED_TRACE(t.value);
            EXPECT_EQ(dev->VbRegSyncWriteReq(0, kTable, kFirst + 1, 1, &t.value), ComErrNo);
            EXPECT_EQ(kind.held(kFirst + 1), t.held);
        }
        if (kind.hasPort)
            EXPECT_EQ(dev->PortClose(), ComErrNo);
    }
    EXPECT_EQ(comErrText(ComErrValueRange), QStringLiteral("ComErrValueRange"));
}

TEST_F(RegisterValueRange, TheRefusalIsInTheSimulatedStationsCallLog)
{
    kinds();
    const int32_t value = 70000;
    EXPECT_EQ(m_local->VbRegSyncWriteReq(0, kTable, kFirst, 1, &value), ComErrValueRange);
    ASSERT_FALSE(m_local->calls().empty());
    EXPECT_EQ(m_local->calls().back().method, QStringLiteral("VbRegSyncWriteReq"));
    EXPECT_EQ(m_local->calls().back().result, ComErrValueRange);
}

} // namespace
