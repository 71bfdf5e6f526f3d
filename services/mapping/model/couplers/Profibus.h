#pragma once
// PROFIBUS bus couplers, box modules and controllers: the DP slave data (station address,
// identification number, PrmData, CfgData and length limits) and the configuration data the
// coupler builds from its terminals' DP identifiers.
#include <array>
#include <memory>
#include <QByteArray>

#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"
#include "services/mapping/model/couplers/DpIdentifiers.h"

namespace tvk::mapping {

// What a DP master knows of one slave.
struct DpSlaveData {
    int minSlaveInterval = 0;
    int stationAddress = 0;
    QByteArray prmData;
    QByteArray cfgData;
    int identNo = 0;
    int maxInputLen = 0;
    int maxOutputLen = 0;
    bool watchdogOn = false;
    int watchdogTime = 200;
    bool wordAlign = false;

    // A bit of a PrmData byte; 0 beyond the data. Setting one beyond the data changes nothing.
    bool prmBit(int byte, int bit) const;
    void setPrmBit(int byte, int bit, bool on);
    DpSlaveLimits limits() const { return {maxInputLen, maxOutputLen, wordAlign}; }

    // XML form below TreeItem/BoxDef/ProfibusSlave.
    void saveXml(xml::Node box) const;
    void loadXml(const xml::Node& node);
};

class ProfibusCoupler : public CouplerDef {
public:
    // The most identifier bytes CfgData holds.
    static constexpr int kMaxCfgData = 244;

    // moduleKey: catalogue type word of a box's built-in I/O (0: none); flag: handed to its
    // terminal, and 0 also gives the box its two variable groups.
    ProfibusCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                    uint32_t moduleKey, int flag);
    // An empty coupler that an archive fills.
    ProfibusCoupler() = default;

    DpSlaveData slave;

    QString className() const override { return QStringLiteral("CHv3x50Def"); }
    void serialize(Archive& ar) override;
    int32_t saveXml(xml::Node node, int extra) override;
    int32_t loadXml(const xml::Node& node) override;
    void updateItem(int flag) override;
    bool checkConfig(QStringList& messages) const override;
    void updateAddresses() override;
    void trimOwnVariables() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;
    int fieldbusIndex() const override { return 1; }
    int fieldbusAddress() const override { return slave.stationAddress; }
    int setFieldbusAddress(int address) override
    {
        slave.stationAddress = address;
        return 1;
    }
    // The DP identifier bytes of a byte-oriented terminal (its PROFIBUS channel's parameter block).
    static QByteArray terminalIdentifiers(const TermDef& terminal);

protected:
    // CfgData from the terminals (steps shared with the controller); the image sizes from it.
    void buildCfgData();
    void setSizesFromCfgData();
    void adjustForMaster();
};

class ProfibusController : public ProfibusCoupler {
public:
    ProfibusController(DevBoxDef* device, int boxType, const QString& name, const QString& text,
                       uint32_t moduleKey, int flag);
    ProfibusController();

    std::array<int32_t, 2> terminalBytes{};   // the terminal data per direction: the PLC data follow

    QString className() const override { return QStringLiteral("CNw3x50Def"); }
    CouplerPlcVarsDef* plcVars() override { return m_plc.vars(); }
    // The PLC block lives in PrmData: words 12 and 13 in bytes 43 and 44, word 15 in bytes 45/46
    // (high byte first), word 14 in byte 13, each where PrmData is long enough; the other words
    // are not kept and read as 0.
    void setPlcBlock(const std::array<uint16_t, 16>& block) override;
    std::array<uint16_t, 16> plcBlock() const;
    void serialize(Archive& ar) override;
    void updateItem(int flag) override;
    // The terminals, then the PLC variables behind their data.
    void updateAddresses() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;

private:
    ControllerPlc m_plc;
};

// The identifiers of n consistent PLC bytes of a direction (0 inputs, 1 outputs).
QByteArray plcIdentifiers(int bytes, int direction);

} // namespace tvk::mapping
