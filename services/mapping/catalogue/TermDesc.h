#pragma once
// One terminal type of the catalogue (TermDesc), what one of its channels contributes on one
// fieldbus (ChannelDesc) and one process variable of such a channel (VarDesc).
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QStringList>

#include "services/mapping/catalogue/GroupTable.h"

namespace tvk::mapping {

class TermDescriptions;
class CouplerDef;

struct VarDesc {
    QStringList names{QStringLiteral("Var"), QStringLiteral("Var")};   // English, German
    int inOut = 0;     // 0 input, 1 output
    int size = 1;      // bits
    int offs = 0;      // bit offset inside the channel's data of its direction
    int type = 1;      // VarTypeCode
    int flags = 0;

    bool isSame(const VarDesc& other) const;
};

struct ChannelDesc {
    QStringList names{QStringLiteral("Channel %d"), QStringLiteral("Kanal %d")};
    int sizeIn = 0;    // bits per channel
    int sizeOut = 0;
    QList<VarDesc> variables;   // shared between the terminals that name one channel until one changes it
    QByteArray parameter;   // carried, not interpreted

    bool isSame(const ChannelDesc& other) const;
    // As isSame, except that a parameter block missing on one side does not count.
    bool isCompatible(const ChannelDesc& other) const;
};

class TermDesc {
public:
    explicit TermDesc(TermDescriptions* owner = nullptr) : owner(owner) {}

    QString abbreviation = QStringLiteral("QTxxxx");
    QStringList names{QStringLiteral("QT xxxx, x Ch. Input (24V, 0.2 ms)"),
                      QStringLiteral("QT xxxx, x K. Eingang (24V, 0.2 ms)")};
    uint32_t typeWord = 0;   // bits 0..23 type number, 24..31 sub-type
    int bitTerm = 0;
    int group = 0;
    int channelCount = 0;
    int image = 32;
    uint16_t table9Entry = 0;   // 0: computed
    std::array<int, kFieldbusCount> busSupported{};
    std::array<ChannelDesc, kFieldbusCount> busChannels{};
    TermDescriptions* owner = nullptr;

    const ChannelDesc& busChannel(int busIndex) const;
    const ChannelDesc& busChannel(const CouplerDef& coupler) const;
    // The terminal's width in bits on the coupler's fieldbus (0 inputs, 1 outputs).
    int processBits(int direction, const CouplerDef& coupler) const;
    // The word a coupler lists in table 9 for a terminal of this description.
    uint16_t table9Word(bool recompute) const;
    bool isControllerGroup() const { return mapping::isControllerGroup(group); }
    int groupClass() const { return mapping::groupClass(group); }
    QString keyName() const;
    uint32_t type() const { return typeWord & 0xFFFFFFu; }
    uint32_t subType() const { return typeWord >> 24; }
    void setType(uint32_t type, uint32_t subType) { typeWord = (type & 0xFFFFFFu) | (subType << 24); }

    // A generic description from a terminal's layout registers (a terminal the catalogue lacks).
    // Every direction numbers its variables on its own ("InVar 1", "InVar 2", ... and "OutVar 1",
    // ...), so that the names are unique also where a terminal has data in one direction only.
    void buildFromRegisters(uint16_t layout, uint16_t length, uint16_t kind, uint16_t typeNumber,
                            uint32_t typeWord, bool compact, bool raylinkStyle, uint16_t flagWord);
};

} // namespace tvk::mapping
