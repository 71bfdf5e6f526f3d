/*
 * Sets up DeviceNet couplers from a table of models and registers the factories that create box
 * and coupler objects by class name.
 */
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
    // builtInType is used only for types whose featureFlags include kFieldbusBox; otherwise it is
    // ignored.
    if (featureFlags & kFieldbusBox)
        addBuiltInTerminal(builtInType, 1);
}

// The factories pass no arguments, so each class needs a default constructor, and an object gets
// its contents afterwards, for example through serialize. For the CANopen and Ethernet classes the
// strings equal what className() returns, so a name must be changed in both places together.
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
    r.add(QStringLiteral("CHv3x50Def"), 1, [] { return std::make_unique<ProfibusCoupler>(); });
    r.add(QStringLiteral("CNw3x50Def"), 1, [] { return std::make_unique<ProfibusController>(); });
}

} // namespace tvk::mapping
