// A controller's PLC variables lie behind its terminals' data, in the controller's part of the
// device image, and stay there however often the controller is updated.
#include <functional>
#include <gtest/gtest.h>

#include "CouplerModelFixture.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

using tvk::test::kWord16;
using tvk::test::kBits20;

class PlcPlacement : public test::CouplerModel {
protected:
    void SetUp() override
    {
        CouplerModel::SetUp();
        describe({kWord16, 2, false, 1, 16, 0});
        describe({kBits20, 23, true, 20, 1, 0});
    }
    static void addGroups(BoxDef& box)
    {
        box.groups().push_back(std::make_unique<VarGrpDef>(&box, VarGrpDef::kInputs, QStringLiteral("In"), QString(), true));
        box.groups().push_back(std::make_unique<VarGrpDef>(&box, VarGrpDef::kOutputs, QStringLiteral("Out"), QString(), true));
    }
    static std::vector<int> bytes(const VarGrpDef& group)
    {
        std::vector<int> r;
        for (const auto& v : group.variables())
            r.push_back(v->byteOffset);
        return r;
    }
};

TEST_F(PlcPlacement, BehindTheTerminalDataOfEachController)
{
    // A box ahead of the controller in the device takes 2 input bytes and 1 output byte.
    BoxDef ahead(m_device.get(), 1, QStringLiteral("Ahead"), QString());
    ahead.inputImageSize = 16;
    ahead.outputImageSize = 8;

    struct Case {
        const char* name;
        std::function<std::unique_ptr<CouplerDef>(DevBoxDef*)> make;
        uint32_t terminal;
        std::vector<int> inputs;    // byte offsets in the device image
        std::vector<int> outputs;
    };
    const Case cases[] = {
        {"Raylink", [](DevBoxDef* d) {
             auto c = std::make_unique<RaylinkController>(d, 21, QStringLiteral("PLC"), QString(), 0, 1);
             addGroups(*c);
             return std::unique_ptr<CouplerDef>(std::move(c));
         },
         kWord16, {4, 5, 6}, {1, 2}},
        {"Ethernet", [](DevBoxDef* d) {
             auto c = std::make_unique<EthernetController>(d);
             addGroups(*c);
             return std::unique_ptr<CouplerDef>(std::move(c));
         },
         kWord16, {4, 5, 6}, {1, 2}},
        {"PROFIBUS", [](DevBoxDef* d) {
             return std::unique_ptr<CouplerDef>(
                 std::make_unique<ProfibusController>(d, 1011, QStringLiteral("NW"), QString(), 0, 1));
         },
         kBits20, {5, 6, 7}, {1, 2}},   // 20 bits take 3 bytes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CouplerDef> c = k.make(m_device.get());
        m_device->boxes() = {&ahead, c.get()};
        add(*c, k.terminal);
        CouplerPlcVarsDef& plc = *c->plcVars();
        plc.fillFromTable1(3, 2);
        EXPECT_EQ(bytes(plc.inputs()), k.inputs);
        EXPECT_EQ(bytes(plc.outputs()), k.outputs);
        EXPECT_EQ(plc.inputAreaSize, 24);   // the area, not its place in the image
        EXPECT_EQ(plc.outputAreaSize, 16);

        // Updated again and again, nothing moves further.
        c->updateItem(1);
        c->updateAddresses();
        c->updateAddresses();
        EXPECT_EQ(bytes(plc.inputs()), k.inputs);
        EXPECT_EQ(bytes(plc.outputs()), k.outputs);
        EXPECT_EQ(plc.inputAreaSize, 24);
        m_device->boxes().clear();
    }
}

TEST_F(PlcPlacement, KeepsTheBitAndFollowsTheTerminals)
{
    RaylinkController c(m_device.get(), 21, QStringLiteral("PLC"), QString(), 0, 1);
    addGroups(c);
    add(c, kWord16);
    CouplerPlcVarsDef& plc = *c.plcVars();
    EXPECT_EQ(plc.inputAreaSize, 0);   // no PLC variables, no area
    EXPECT_EQ(plc.outputAreaSize, 0);

    // A bit variable at bit 3 of the area's second byte.
    auto flag = std::make_unique<VarDef>(&plc.inputs(), QStringLiteral("Flag"), QString(), 0, 1, 1, 1, 3, 0, 0);
    flag->ordinal = 1;
    plc.inputs().insertSorted(std::move(flag));
    plc.inputs().updateItem(1);
    const VarDef& v = *plc.inputs().variables()[0];
    EXPECT_EQ(std::make_pair(v.byteOffset, v.bitInByte), std::make_pair(2 + 1, 3));
    EXPECT_EQ(plc.inputAreaSize, 16);

    // Another terminal's data push the area back; the bit stays.
    add(c, kWord16);
    c.updateItem(1);
    EXPECT_EQ(std::make_pair(v.byteOffset, v.bitInByte), std::make_pair(4 + 1, 3));
}

} // namespace
