#include "services/mapping/model/couplers/FieldbusCouplers.h"

#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/couplers/ModelRows.h"

namespace tvk::mapping {


DeviceNetCoupler::DeviceNetCoupler(DevBoxDef* device, int type, const QString& name_, const QString& comment_,
                                   uint32_t builtInType)
    : CouplerDef(device, type, name_, comment_)
{
    static const ModelRow rows[] = {
        {5201, 5, 0, 1, 0},     {5202, 57, 0, 0, 1},    {5204, 57, 0x20, 1, 1}, {5205, 56, 0, 0, 1},
        {5230, 72, 0x1E, 1, 1}, {5231, 73, 0x06, 1, 1}, {5232, 74, 0x06, 1, 1},
    };
    applyModel(*this, rows, type);
    if (featureFlags & kFieldbusBox)
        addBuiltInTerminal(builtInType, 1);
}

ProfibusCoupler::ProfibusCoupler(DevBoxDef* device, int type, const QString& name_, const QString& text,
                                 uint32_t moduleKey, int flag)
    : CouplerDef(device, type, name_, text)
{
    static const ModelRow rows[] = {
        {1001, 5, 0, 1, 0},     {1002, 5, 0, 1, 0},     {1004, 57, 0, 0, 1},    {1005, 57, 0, 0, 1},
        {1006, 5, 0, 1, 1},     {1007, 56, 0, 0, 1},    {1009, 5, 0, 1, 1},     {1010, 5, 0x20, 1, 1},
        {1011, 55, 0, 1, 1},    {1030, 72, 0x0E, 1, 1}, {1031, 73, 0x06, 1, 1}, {1032, 74, 0x06, 1, 1},
    };
    image = 5;
    applyModel(*this, rows, type);
    if (!flag) {
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true));
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true));
    }
    if ((featureFlags & kFieldbusBox) && type != 1032)
        addBuiltInTerminal(moduleKey, flag);
}

void addCouplerClasses(ItemClassRegistry& r)
{
    r.add(QStringLiteral("CBoxDef"), 1, [] { return std::make_unique<BoxDef>(); });
    r.add(QStringLiteral("CHv58x0Def"), 1, [] { return std::make_unique<CanOpenCoupler>(); });
    r.add(QStringLiteral("CHv50x0Def"), 1, [] { return std::make_unique<DeviceNetCoupler>(); });
    r.add(QStringLiteral("CHv7750Def"), 1, [] { return std::make_unique<SercosCoupler>(); });
    r.add(QStringLiteral("CHv9550Def"), 1, [] { return std::make_unique<EthernetCoupler>(); });
    r.add(QStringLiteral("CNw9550Def"), 1, [] { return std::make_unique<EthernetController>(); });
    r.add(QStringLiteral("CHv2550Def"), 1, [] { return std::make_unique<RaylinkCoupler>(); });
    r.add(QStringLiteral("CNw2550Def"), 1, [] { return std::make_unique<RaylinkController>(); });
}

} // namespace tvk::mapping
