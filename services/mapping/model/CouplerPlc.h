#pragma once
// The PLC variables of a bus terminal controller: two variable groups, "Plc-Inputs" and
// "Plc-Outputs", of byte variables that the controller exchanges with the fieldbus master after
// its terminals' data.
#include <array>
#include <memory>

#include "services/mapping/model/VarGrpDef.h"

namespace tvk::mapping {

class CouplerPlcVarsDef : public TreeItem {
public:
    // The most variables an area holds (bytes).
    static constexpr int kAreaLimit = 128;

    CouplerPlcVarsDef(TreeItem* controller, const QString& name, const QString& comment);

    int inputLimit = kAreaLimit;
    int outputLimit = kAreaLimit;
    int inputAreaSize = 0;    // bits
    int outputAreaSize = 0;

    VarGrpDef& inputs() { return *m_groups[0]; }
    VarGrpDef& outputs() { return *m_groups[1]; }
    // Adds inputCount "PlcInVar-%d" and outputCount "PlcOutVar-%d" byte variables (each area at
    // most kAreaLimit), then updates both groups.
    void fillFromTable1(int inputCount, int outputCount);
    void updateItem(int flag) override;
    // Area sizes from the variables' own offsets.
    void updateAreaSizes();

private:
    std::array<std::unique_ptr<VarGrpDef>, 2> m_groups;
};

class CouplerDef;

// What the two controller families share: the PLC variables item and the PLC block.
class ControllerPlc {
public:
    explicit ControllerPlc(CouplerDef* controller);
    CouplerPlcVarsDef* vars() { return m_vars.get(); }
    std::array<uint16_t, 16> block{};
    std::array<int32_t, 2> furtherData{};
    // Words 0..3 of the block from the PLC variables' limits and area sizes.
    void updateBlock();

private:
    std::unique_ptr<CouplerPlcVarsDef> m_vars;
};

} // namespace tvk::mapping
