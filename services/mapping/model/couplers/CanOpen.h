#pragma once
// CANopen bus couplers: the slave data of one CANopen node (node id, node block, SDO download
// list) and the PDO layout the coupler derives from its terminals.
#include <array>
#include <unordered_map>
#include <vector>
#include <QByteArray>

#include "services/mapping/model/CouplerDef.h"

namespace tvk::mapping {

// One SDO download entry (archived as 12 bytes).
struct CanSdoObj {
    uint16_t index = 0;
    uint8_t subIndex = 0;
    uint16_t length = 0;   // 1, 2 or 4 bytes
    uint32_t value = 0;
    bool operator==(const CanSdoObj&) const = default;
};

// One PDO with its communication record and mapping entries.
struct CanPdo {
    uint16_t cobId = 0;
    uint8_t transType = 255;
    uint16_t inhibit = 0;
    uint16_t eventTime = 0;
    int length = 0;   // bytes
    int kind = 0;     // 0 bits, 1..8 items of that many bytes, 9 analog words
    int position = 0; // place in the box image (PDOs grouped by kind)
    std::vector<uint32_t> entries;   // index << 16 | subindex << 8 | bit length
};

// The node block: flags, I/O kinds, device profile, emergency and guarding COB-IDs, guard time,
// life time factor (12 bytes packed).
struct CanNodeParams {
    uint8_t flags = 0x80;
    uint16_t ioKinds = 0;
    uint16_t profile = 401;
    uint16_t emergencyCobId = 0x81;
    uint16_t guardCobId = 0x701;
    uint16_t guardTime = 100;
    uint8_t lifeTimeFactor = 3;
    QByteArray pack() const;
    void unpack(const QByteArray& bytes);
};

class CanOpenCoupler : public CouplerDef {
public:
    static constexpr int kPdoKinds = 10;
    static constexpr int kMaxPdoOffsets = 90;

    // builtInType: type word of the built-in terminal of a box (0: none). suppressGroups: no
    // variable group of its own (the mapping passes 1).
    CanOpenCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment,
                   uint32_t builtInType, int suppressGroups);
    // An empty coupler that an archive fills.
    CanOpenCoupler();

    // Slave data.
    int nodeId = 1;
    QByteArray nodeData = QByteArray(64, '\0');
    int typeWord = 29;
    int txPdoCount = 0;
    int rxPdoCount = 0;
    QByteArray sdoBlob;
    QByteArray pdoTable;
    std::array<uint16_t, kMaxPdoOffsets> txPdoOffset{};
    std::array<uint16_t, kMaxPdoOffsets> rxPdoOffset{};
    CanNodeParams nodeParams;
    std::vector<CanSdoObj> sdoList;
    int generatedSdoCount = 0;
    int layoutFlag = 1;
    uint8_t defaultPdoFlags = 15;
    QByteArray nodeExtension = QByteArray(64, '\0');

    // Coupler settings.
    int maxPdos = 0;
    uint8_t transTypeDigital = 255;
    uint8_t transTypeAnalog = 255;
    uint16_t inhibitTime = 0;
    std::vector<unsigned> txItemIndex;
    std::vector<unsigned> rxItemIndex;
    std::array<int, kPdoKinds> txPdoCountByKind{};
    std::array<int, kPdoKinds> rxPdoCountByKind{};
    std::vector<CanPdo> txPdos;
    std::vector<CanPdo> rxPdos;

    uint32_t eventTimer() const;
    void setEventTimer(uint32_t ms);

    QString className() const override { return QStringLiteral("CHv58x0Def"); }
    void serialize(Archive& ar) override;
    int32_t saveXml(xml::Node node, int extra) override;
    int32_t loadXml(const xml::Node& node) override;
    void updateItem(int flag) override;
    bool checkConfig(QStringList& messages) const override;
    int fieldbusIndex() const override { return 4; }
    int fieldbusAddress() const override { return nodeId; }
    int setFieldbusAddress(int address) override { nodeId = address; return 1; }
    void trimOwnVariables() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;

    // The PDO kind of a channel of the given bits and catalogue group on this box type.
    int pdoKind(int bits, int group) const;
    // The COB-ID a PDO number n (0..11) has by default; 0 for other numbers. Direction 1 transmit.
    uint16_t defaultCobId(int direction, int n) const;
    // base + node id, kept to the 16 bits of a COB id.
    uint16_t cobIdOf(uint16_t base) const;
    void calcPdoLayout();
    // Enters every PDO's COB-ID into the map; false at the first one that is taken.
    bool registerCobIds(std::unordered_map<uint16_t, const CanOpenCoupler*>& map) const;

private:
    std::vector<CanPdo> buildPdos(bool transmit, const std::array<int, kPdoKinds>& items, int digitalBits,
                                  std::array<int, kPdoKinds>& counts) const;
    void buildSdoList();
};

} // namespace tvk::mapping
