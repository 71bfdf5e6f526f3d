#pragma once
// Raylink bus couplers, box modules and controllers: a box image of 256 words per direction, of
// which a controller marks the words its PLC variables use.
#include <array>
#include <memory>

#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"

namespace tvk::mapping {

class RaylinkCoupler : public CouplerDef {
public:
    static constexpr int kImageWords = 256;

    // moduleKey: catalogue type word of a box's built-in I/O (0: none); flag: handed to its terminal.
    RaylinkCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                   uint32_t moduleKey, int flag);
    // An empty coupler that an archive fills.
    RaylinkCoupler();

    int optionA = 1;
    std::array<uint8_t, kImageWords> wordInUse{};
    int checkState = 1;
    int optionB = 0;

    QString className() const override { return QStringLiteral("CHv2550Def"); }
    void serialize(Archive& ar) override;
    int32_t saveXml(xml::Node node, int extra) override;
    int32_t loadXml(const xml::Node& node) override;
    void updateItem(int flag) override;
    void updateAddresses() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;
    int fieldbusIndex() const override { return 0; }
    // The byte offset of an own variable: its nominal position, less the words not in use before it.
    int ownVariableOffset(int direction, int groupIndex, int variableIndex) const;
    // The last variable of the first group; none when it is empty.
    VarDef* lastStatusVariable() const;

protected:
    void placeOwnVariables(bool keepBit);
};

class RaylinkController : public RaylinkCoupler {
public:
    RaylinkController(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                      uint32_t moduleKey, int flag);
    RaylinkController();

    std::array<int32_t, 2> terminalBytes{};   // the further PLC data: terminal data per direction

    QString className() const override { return QStringLiteral("CNw2550Def"); }
    CouplerPlcVarsDef* plcVars() override { return m_plc.vars(); }
    void setPlcBlock(const std::array<uint16_t, 16>& block) override { m_block = block; }
    const std::array<uint16_t, 16>& plcBlock() const { return m_block; }
    void serialize(Archive& ar) override;
    void updateItem(int flag) override;
    void updateAddresses() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;

private:
    ControllerPlc m_plc;
    std::array<uint16_t, 16> m_block{};   // the PLC configuration block (T1 R0..R15)
};

} // namespace tvk::mapping
