#pragma once
// A box: a station on a fieldbus under a device (a coupler, a controller, a fieldbus box module).
#include <memory>
#include <vector>

#include "services/mapping/model/VarGrpDef.h"

namespace tvk::mapping {

class DevBoxDef;

class BoxDef : public TreeItem {
public:
    BoxDef(DevBoxDef* device, int boxType, const QString& name, const QString& comment);
    ~BoxDef() override;

    int boxType = 0;
    int inputImageSize = 0;    // bits
    int outputImageSize = 0;
    uint16_t pexilPort = 0;
    uint16_t pexilTimeout = 5;

    IdMap* idMap() override;
    int itemType() const override { return 16; }
    DevBoxDef* ownerDevice() const;
    std::vector<std::unique_ptr<VarGrpDef>>& groups() { return m_groups; }
    // The box's offset in its device's image (0: the devices here list no boxes).
    int bitOffset(int direction) const { (void)direction; return 0; }

private:
    std::vector<std::unique_ptr<VarGrpDef>> m_groups;
};

} // namespace tvk::mapping
