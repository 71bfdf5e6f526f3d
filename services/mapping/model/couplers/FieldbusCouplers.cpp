#include "services/mapping/model/couplers/FieldbusCouplers.h"

#include "services/mapping/model/Devices.h"

namespace tvk::mapping {

namespace {

struct ModelRow {
    int boxType;
    int image;        // 0: unchanged
    int features;     // ORed in
    int byteTerminal;
    int legacy;
};

// Applies the row of the box type, if the family has one; the row or none.
template <size_t N>
const ModelRow* applyModel(CouplerDef& c, const ModelRow (&rows)[N], int boxType)
{
    for (const ModelRow& row : rows) {
        if (row.boxType != boxType)
            continue;
        if (row.image)
            c.image = row.image;
        c.featureFlags |= row.features;
        c.byteTerminal = row.byteTerminal;
        c.legacy = row.legacy;
        return &row;
    }
    return nullptr;
}

} // namespace

CanOpenCoupler::CanOpenCoupler(DevBoxDef* device, int type, const QString& name_, const QString& comment_,
                               uint32_t builtInType, int suppressGroups)
    : CouplerDef(device, type, name_, comment_)
{
    static const ModelRow rows[] = {
        {5001, 5, 0, 1, 0},       {5002, 57, 0, 0, 1},      {5004, 5, 0x20, 1, 1}, {5005, 56, 0, 0, 1},
        {5030, 72, 0x0E, 1, 1},   {5031, 73, 0x06, 1, 1},   {5032, 74, 0x06, 1, 1},
    };
    static const int pdos[] = {5, 50, 50, 50, 50, 50, 50};
    const ModelRow* row = applyModel(*this, rows, type);
    if (row)
        maxPdos = pdos[row - rows];
    if (!suppressGroups)
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), false));
    if (featureFlags & kFieldbusBox)
        addBuiltInTerminal(builtInType, 1);
}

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

SercosCoupler::SercosCoupler(DevBoxDef* device, int type, const QString& name_, const QString& comment_, int)
    : CouplerDef(device, type, name_, comment_)
{
    static const ModelRow rows[] = {{3011, 5, 0, 1, 1}, {3012, 57, 0, 0, 1}, {3013, 5, 0, 1, 1}};
    applyModel(*this, rows, type);
    legacy = 1;
    if (!name.isEmpty() && !(featureFlags & kEmptyListAllowed)) {
        auto end = std::make_unique<TermDef>(this, 9580, QStringLiteral("End Term"), QString(), 0);
        if (end->description)
            insertTerminal(0, std::move(end));
    }
}

RaylinkCoupler::RaylinkCoupler(DevBoxDef* device, int type, const QString& name_, const QString& text,
                               uint32_t moduleKey, int flag)
    : CouplerDef(device, type, name_, text)
{
    static const ModelRow rows[] = {
        {1, 0, 0, 1, 0},       {10, 57, 0, 0, 1},     {11, 38, 0, 1, 1},     {20, 83, 0x20, 1, 1},
        {21, 55, 0, 1, 1},     {35, 60, 0x01, 0, 1},  {40, 72, 0x0E, 1, 1},  {41, 73, 0x06, 1, 1},
        {42, 74, 0x06, 1, 1},
    };
    applyModel(*this, rows, type);
    strictFormat = 1;
    if ((featureFlags & kFieldbusBox) && type != 42)
        addBuiltInTerminal(moduleKey, flag);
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

ControllerPlc::ControllerPlc(CouplerDef* controller)
    : m_vars(std::make_unique<CouplerPlcVarsDef>(controller, QStringLiteral("PLC-Variables"), QString()))
{
}

void ControllerPlc::updateBlock()
{
    m_vars->updateAreaSizes();
    block[0] = static_cast<uint16_t>(m_vars->outputLimit);
    block[1] = static_cast<uint16_t>((m_vars->outputAreaSize + 7) / 8);
    block[2] = static_cast<uint16_t>(m_vars->inputLimit);
    block[3] = static_cast<uint16_t>((m_vars->inputAreaSize + 7) / 8);
}

RaylinkController::RaylinkController(DevBoxDef* device, int type, const QString& name_, const QString& text,
                                     uint32_t moduleKey, int flag)
    : Controller(device, type, name_, text, moduleKey, flag)
{
    m_plc.block[12] = 5;
    m_plc.block[13] = 1;
    m_plc.block[14] = 161;
    m_plc.block[15] = 64;
}

} // namespace tvk::mapping
