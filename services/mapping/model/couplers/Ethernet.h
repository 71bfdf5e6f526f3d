#pragma once
// Ethernet bus couplers and controllers: the coupler's own words, the byte-oriented terminals, the
// bit terminals and three diagnostic words at the end of the inputs; a controller adds its PLC
// variables behind the terminal data.
#include <array>

#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"

namespace tvk::mapping {

// The offset of a terminal in an image that holds the coupler's own words, then the data of the
// byte-oriented terminals in bus order, then those of the bit terminals.
// With ownWords the coupler's first own-data and status words come first.
int byteOrientedFirstOffset(const CouplerDef& coupler, int direction, const TermDef* terminal, bool ownWords = true);

class EthernetCoupler : public CouplerDef {
public:
    // device: the owner (none when an archive creates the coupler).
    explicit EthernetCoupler(DevBoxDef* device = nullptr);

    QString hostName;
    uint32_t ethFlags = 0;
    std::array<uint8_t, 6> hardwareAddress{};

    bool isFlag0() const { return ethFlags & 1; }
    bool isFlag1() const { return ethFlags & 2; }
    int flagByte() const { return (ethFlags >> 8) & 0xFF; }
    bool hasHardwareAddress() const;

    QString className() const override { return QStringLiteral("CHv9550Def"); }
    void serialize(Archive& ar) override;
    int32_t saveXml(xml::Node node, int extra) override;
    int32_t loadXml(const xml::Node& node) override;
    void updateItem(int flag) override;
    void updateAddresses() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;
    int fieldbusIndex() const override { return 7; }
};

class EthernetController : public EthernetCoupler {
public:
    explicit EthernetController(DevBoxDef* device = nullptr);
    ~EthernetController() override;

    std::array<uint16_t, 16> plcBlock{};
    std::array<int32_t, 2> plcByteOffset{};   // inputs, outputs

    QString className() const override { return QStringLiteral("CNw9550Def"); }
    CouplerPlcVarsDef* plcVars() override { return m_vars.get(); }
    void setPlcBlock(const std::array<uint16_t, 16>& block) override { plcBlock = block; }
    void serialize(Archive& ar) override;
    void updateItem(int flag) override;
    void updateAddresses() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;
    bool checkConfig(QStringList& messages) const override;

private:
    std::unique_ptr<CouplerPlcVarsDef> m_vars;
};

} // namespace tvk::mapping
