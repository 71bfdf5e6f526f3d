/*
 * Holds a controller's PLC variables in an input and an output group and works out where they lie
 * in the image. A variable's ordinal is its byte within its area; area sizes and image offsets
 * both follow from it. fillFromTable1 creates the variables, updateAddresses places them behind
 * the terminal data, and describeAreas reports the sizes last stored by updateAreaSizes.
 */
#include "services/mapping/model/CouplerPlc.h"

#include "services/mapping/model/CouplerDef.h"

#include <algorithm>

namespace tvk::mapping {

CouplerPlcVarsDef::CouplerPlcVarsDef(TreeItem* controller, const QString& name_, const QString& comment_)
    : TreeItem(controller, name_, comment_)
{
    kind = 32;
    image = 40;
    // Index 0 must be the inputs and 1 the outputs: inputs(), outputs() and the direction passed
    // to terminalBitOffset rely on it.
    m_groups[0] = std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Plc-Inputs"), QString(), true);
    m_groups[1] = std::make_unique<VarGrpDef>(this, VarGrpDef::kOutputs, QStringLiteral("Plc-Outputs"), QString(), true);
}

// Counts above the limits are cut without a message. The groups are updated once, after all
// variables are in.
void CouplerPlcVarsDef::fillFromTable1(int inputCount, int outputCount)
{
    for (int i = 0; i < std::min(inputCount, inputLimit); ++i) {
        auto v = std::make_unique<VarDef>(&inputs(), QStringLiteral("PlcInVar-%1").arg(i), QString(), 0, 3, 0, i, 0, 0, 0);
        v->ordinal = i;
        inputs().insertSorted(std::move(v));
    }
    for (int i = 0; i < std::min(outputCount, outputLimit); ++i) {
        auto v = std::make_unique<VarDef>(&outputs(), QStringLiteral("PlcOutVar-%1").arg(i), QString(), 1, 3, 8, i, 0, 0, 0);
        v->ordinal = i;
        outputs().insertSorted(std::move(v));
    }
    inputs().updateItem(1);
    outputs().updateItem(1);
}

// The variable that reaches furthest sets the size, so gaps count: a lone 8-bit variable with
// ordinal 5 gives 48 bits.
void CouplerPlcVarsDef::updateAreaSizes()
{
    int* sizes[2] = {&inputAreaSize, &outputAreaSize};
    for (int g = 0; g < 2; ++g) {
        int size = 0;
        for (const auto& v : m_groups[g]->variables())
            size = std::max(size, areaByte(*v) * 8 + v->bitSize);
        *sizes[g] = (size + 7) / 8 * 8;
    }
}

// With terminal data ending at bit 40 and a byte offset of 10, the area starts at byte 15 and
// ordinal 2 lands on 17. If the owner is no coupler, only the sizes are updated.
void CouplerPlcVarsDef::updateAddresses()
{
    if (const auto* controller = dynamic_cast<const CouplerDef*>(owner))
        for (int g = 0; g < 2; ++g) {
            const int start = controller->terminalBitOffset(g, nullptr) / 8 + controller->byteOffset(g);
            for (const auto& v : m_groups[static_cast<size_t>(g)]->variables())
                v->setOffset(start + areaByte(*v), v->bitInByte);
        }
    updateAreaSizes();
}

void CouplerPlcVarsDef::updateItem(int flag)
{
    updateAreaSizes();
    if (flag && owner)
        owner->updateItem(1);
}

ControllerPlc::ControllerPlc(CouplerDef* controller)
    : m_vars(std::make_unique<CouplerPlcVarsDef>(controller, QStringLiteral("PLC-Variables"), QString()))
{
}

// Outputs come first here, the reverse of the group order. Sizes turn from bits into bytes, 24
// into 3, and words 4 to 15 are left alone.
void CouplerPlcVarsDef::describeAreas(std::array<uint16_t, 16>& block) const
{
    block[0] = static_cast<uint16_t>(outputLimit);
    block[1] = static_cast<uint16_t>((outputAreaSize + 7) / 8);
    block[2] = static_cast<uint16_t>(inputLimit);
    block[3] = static_cast<uint16_t>((inputAreaSize + 7) / 8);
}

} // namespace tvk::mapping
