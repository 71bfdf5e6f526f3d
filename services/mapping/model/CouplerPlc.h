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
    // Area sizes from the variables' positions in their areas.
    void updateAreaSizes();
    // Places each area behind the controller's terminal data of its direction (whole bytes) in the
    // controller's part of the device image, then updates the area sizes. A variable's byte in its
    // area is its ordinal, so that placing again never moves it further.
    void updateAddresses();
    static int areaByte(const VarDef& variable) { return variable.ordinal; }
    // Words 0 to 3 of a controller's PLC block: output limit, output area bytes, input limit,
    // input area bytes.
    void describeAreas(std::array<uint16_t, 16>& block) const;

private:
    std::array<std::unique_ptr<VarGrpDef>, 2> m_groups;
};

class CouplerDef;

// The PLC variables item of a controller, created with it and owned by it. Where the PLC block
// lives is each controller's own: a field of its own, or bytes of its fieldbus parameters.
class ControllerPlc {
public:
    explicit ControllerPlc(CouplerDef* controller);
    CouplerPlcVarsDef* vars() { return m_vars.get(); }

private:
    std::unique_ptr<CouplerPlcVarsDef> m_vars;
};

} // namespace tvk::mapping
