#pragma once
// SERCOS bus couplers: the slave data of one SERCOS node (address, parameter list, cyclic input
// and output lists) and the cyclic values the coupler generates from its terminals.
#include <array>
#include <vector>
#include <QByteArray>

#include "services/mapping/model/CouplerDef.h"

namespace tvk::mapping {

// One SERCOS value (archived as 48 bytes).
struct SercosValue {
    enum Flags : uint8_t { kGenerated = 1, kMarked = 2 };
    uint16_t ident = 0;
    uint16_t type = 0;   // data type code
    uint8_t flags = 0;
    QByteArray name;     // at most 31 characters

    QByteArray pack() const;
    static SercosValue unpack(const QByteArray& record);
};

class SercosCoupler : public CouplerDef {
public:
    // A named coupler starts with an end terminal when the catalogue knows it.
    SercosCoupler(DevBoxDef* device, int boxType, const QString& name, const QString& comment, int unused);
    // An empty coupler that an archive fills.
    SercosCoupler();

    uint16_t sercosAddress = 0;
    std::vector<SercosValue> parameterList;
    std::array<std::vector<SercosValue>, 2> cyclicLists;   // inputs, outputs
    uint16_t archivedWord = 0;
    std::array<int32_t, 2> storedWords{};
    std::array<uint16_t, 9> nineWords{0, 0, 12, 2, 2, 6, 5, 0, 0};
    uint16_t paramIdentBase = 0x1000;
    uint16_t cyclicIdentBase = 0x2000;

    // Bytes of the cyclic values of a direction (2 for 16-bit, 4 for 32-bit types).
    int cyclicByteSize(int direction) const;
    // The bit sizes of all variables of a group of the box.
    int deviceHeaderBits(int group) const;

    QString className() const override { return QStringLiteral("CHv7750Def"); }
    void serialize(Archive& ar) override;
    void updateItem(int flag) override;
    void updateAddresses() override;
    int fieldbusIndex() const override { return 8; }
    int fieldbusAddress() const override { return sercosAddress; }
    int setFieldbusAddress(int address) override
    {
        sercosAddress = static_cast<uint16_t>(address & 0xFFFF);
        return 1;
    }
    void trimOwnVariables() override;
    int terminalBitOffset(int direction, const TermDef* terminal) const override;

private:
    void buildCyclicLists();
};

} // namespace tvk::mapping
