#pragma once
// The coupler definitions of the fieldbus families that the mapping creates. On the mapping path
// they differ in their fieldbus, their per-model flags and, for controllers, their PLC part.
#include <array>
#include <memory>

#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"

namespace tvk::mapping {

// CANopen bus couplers.
class CanOpenCoupler : public CouplerDef {
public:
    // builtInType: type word of the built-in terminal of a box (0: none). suppressGroups: no
    // variable group of its own (the mapping passes 1).
    CanOpenCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment,
                   uint32_t builtInType, int suppressGroups);
    int fieldbusIndex() const override { return 4; }
    int maxPdos = 0;
};

// DeviceNet bus couplers.
class DeviceNetCoupler : public CouplerDef {
public:
    DeviceNetCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment,
                     uint32_t builtInType);
    int fieldbusIndex() const override { return 5; }
};

// SERCOS bus couplers. A named coupler starts with an end terminal when the catalogue knows it.
class SercosCoupler : public CouplerDef {
public:
    SercosCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment, int unused);
    int fieldbusIndex() const override { return 8; }
};

// Raylink bus couplers and box modules.
class RaylinkCoupler : public CouplerDef {
public:
    // moduleKey: catalogue type word of a box's built-in I/O (0: none); flag: handed to its terminal.
    RaylinkCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                   uint32_t moduleKey, int flag);
    int fieldbusIndex() const override { return 0; }
};

// PROFIBUS bus couplers and box modules.
class ProfibusCoupler : public CouplerDef {
public:
    ProfibusCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                    uint32_t moduleKey, int flag);
    int fieldbusIndex() const override { return 1; }
};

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

// A bus terminal controller: a coupler of its family with a PLC part.
template <class Coupler>
class Controller : public Coupler {
public:
    Controller(DevBoxDef* device, int boxType, const QString& name, const QString& text, uint32_t moduleKey, int flag)
        : Coupler(device, boxType, name, text, moduleKey, flag), m_plc(this)
    {
        this->itemCode = 17;
    }
    CouplerPlcVarsDef* plcVars() override { return m_plc.vars(); }
    void setPlcBlock(const std::array<uint16_t, 16>& block) override { m_plc.block = block; }
    const std::array<uint16_t, 16>& plcBlock() const { return m_plc.block; }
    void updateItem(int flag) override
    {
        Coupler::updateItem(flag);
        m_plc.updateBlock();
    }

protected:
    ControllerPlc m_plc;
};

// Raylink bus terminal controllers: their PLC block starts with words 12..15 set.
class RaylinkController : public Controller<RaylinkCoupler> {
public:
    RaylinkController(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                      uint32_t moduleKey, int flag);
};

// PROFIBUS bus terminal controllers.
using ProfibusController = Controller<ProfibusCoupler>;

} // namespace tvk::mapping
