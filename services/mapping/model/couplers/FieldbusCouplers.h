#pragma once
// The coupler definitions of the fieldbus families that the mapping creates. On the mapping path
// they differ in their fieldbus, their per-model flags and, for controllers, their PLC part.
#include <array>
#include <memory>

#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"
#include "services/mapping/model/couplers/CanOpen.h"
#include "services/mapping/model/couplers/Ethernet.h"
#include "services/mapping/model/couplers/Profibus.h"
#include "services/mapping/model/couplers/Raylink.h"
#include "services/mapping/model/couplers/Sercos.h"

namespace tvk::mapping {

// DeviceNet bus couplers: the slave data are kept, not laid out; every terminal starts at 0.
class DeviceNetCoupler : public CouplerDef {
public:
    DeviceNetCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment,
                     uint32_t builtInType);
    // An empty coupler that an archive fills.
    DeviceNetCoupler() = default;
    QString className() const override { return QStringLiteral("CHv50x0Def"); }
    int fieldbusIndex() const override { return 5; }
    int fieldbusAddress() const override { return nodeId; }
    int setFieldbusAddress(int address) override { nodeId = address; return 1; }
    void updateItem(int flag) override { (void)flag; }
    void updateAddresses() override {}
    int nodeId = 1;
    int connectionWord = 14;
};

class ItemClassRegistry;
// Enters the box and coupler classes an archive may create.
void addCouplerClasses(ItemClassRegistry& registry);

} // namespace tvk::mapping
