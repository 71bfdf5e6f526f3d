// The forwarding device object: every call reaches the object behind it with its arguments and
// brings back its result; without that object every call fails as a call.
#include <gtest/gtest.h>

#include "platform/devcom/DeviceObjForwarder.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk;

// Runs the forwarder in two setups: in front of a simulated device object, and with nothing behind
// it. In the first, each call's result is compared with the simulated object's call log, and the
// log then shows which calls arrived and in what order. In the second, the port and register calls
// must throw a ComError, while the parameter object simply comes back null.
TEST(DeviceObjForwarder, PassesEveryCallOnAndBringsBackItsResult)
{
    auto sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
    ASSERT_TRUE(sim);
    devcom::DeviceObjForwarder forwarder(sim.get());
    int32_t cells[2] = {};
    uint16_t words[2] = {};
    uint8_t bytes[2] = {1, 2};
    // Each result is the one the object behind returned (its call log keeps it).
    auto lastResult = [&] { return sim->calls().back().result; };
    int32_t r = forwarder.PortOpen();
    EXPECT_EQ(r, lastResult());
    r = forwarder.VbRegSyncReadReq(0, 0, 0, 2, cells);
    EXPECT_EQ(r, ComErrNo);
    EXPECT_EQ(r, lastResult());
    // A count of 0 hands over no cells, so only the agreement with the logged result is checked,
    // not success.
    r = forwarder.VbRegSyncWriteReq(0, 0, 0, 0, cells);
    EXPECT_EQ(r, lastResult());
    r = forwarder.RegSyncReadReq(0, 0, 0, 2, words);
    EXPECT_EQ(r, ComErrNo);
    // ASSERT ends the test here if the log holds no data, so data[0] below is never read from an
    // empty list.
    ASSERT_EQ(sim->calls().back().data.size(), 2u);
    EXPECT_EQ(words[0], sim->calls().back().data[0]);
    r = forwarder.RegSyncWriteReq(0, 0, 0, 0, words);
    EXPECT_EQ(r, lastResult());
    r = forwarder.PortSyncWriteReq(bytes, 2);
    EXPECT_EQ(r, lastResult());
    r = forwarder.PortSyncReadReq(bytes, 0);
    EXPECT_EQ(r, lastResult());
    r = forwarder.PortClose();
    EXPECT_EQ(r, lastResult());

    // Collected before GetDeviceParamObj is called, because that call is logged too and would add
    // a ninth name.
    QStringList methods;
    for (const auto& call : sim->calls())
        methods << call.method;
    EXPECT_EQ(methods, (QStringList{"PortOpen", "VbRegSyncReadReq", "VbRegSyncWriteReq", "RegSyncReadReq",
                                    "RegSyncWriteReq", "PortSyncWriteReq", "PortSyncReadReq", "PortClose"}));
    // Entry 0 is PortOpen, so entry 1 is the VbRegSyncReadReq that asked for 2 cells.
    EXPECT_EQ(sim->calls()[1].count, 2);
    ILinkParams* params = forwarder.GetDeviceParamObj();
    EXPECT_EQ(sim->calls().back().method, QStringLiteral("GetDeviceParamObj"));
    EXPECT_NE(params, nullptr);
    EXPECT_EQ(params, sim->GetDeviceParamObj());
}

TEST(DeviceObjForwarder, WithoutAnObjectEveryCallFailsAsACall)
{
    devcom::DeviceObjForwarder forwarder(nullptr);
    int32_t cells[1] = {};
    uint16_t words[1] = {};
    uint8_t bytes[1] = {};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"PortOpen", [&] { tvk::ignoreResult(forwarder.PortOpen(), "the call must throw"); }},
        {"PortClose", [&] { tvk::ignoreResult(forwarder.PortClose(), "the call must throw"); }},
        {"VbRegSyncReadReq", [&] { tvk::ignoreResult(forwarder.VbRegSyncReadReq(0, 0, 0, 1, cells), "the call must throw"); }},
        {"VbRegSyncWriteReq", [&] { tvk::ignoreResult(forwarder.VbRegSyncWriteReq(0, 0, 0, 1, cells), "the call must throw"); }},
        {"RegSyncReadReq", [&] { tvk::ignoreResult(forwarder.RegSyncReadReq(0, 0, 0, 1, words), "the call must throw"); }},
        {"RegSyncWriteReq", [&] { tvk::ignoreResult(forwarder.RegSyncWriteReq(0, 0, 0, 1, words), "the call must throw"); }},
        {"PortSyncWriteReq", [&] { tvk::ignoreResult(forwarder.PortSyncWriteReq(bytes, 1), "the call must throw"); }},
        {"PortSyncReadReq", [&] { tvk::ignoreResult(forwarder.PortSyncReadReq(bytes, 1), "the call must throw"); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            // Reached only when the call returned without throwing. The failure is not fatal, so
            // the remaining calls still run.
            ADD_FAILURE() << name << " did not fail";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComErrNotSent) << name << ": nothing was sent";
        }
    }
    // This one reports the absent object by its return value, so it is not in the table of
    // throwing calls.
    EXPECT_EQ(forwarder.GetDeviceParamObj(), nullptr);
}
