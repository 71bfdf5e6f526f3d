#pragma once
// The box of a bus coupler or bus terminal controller: owns its terminals in bus order and builds
// them from the coupler's register tables and the catalogue. The fieldbus families derive from it.
#include <array>
#include <memory>
#include <vector>

#include "interfaces/DeviceObj.h"
#include "services/mapping/model/BoxDef.h"
#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

class CouplerPlcVarsDef;

// The register tables the terminal builder reads (lengths in registers; null with length 0).
struct BuildTables {
    int nT9 = 0;
    const uint16_t* t9 = nullptr;
    int nT1 = 0;
    const uint16_t* t1 = nullptr;
    int nT119 = 0;
    const uint16_t* t119 = nullptr;
    int terminalFlag = 1;           // handed to every new terminal (English-only)
    int nT6 = 0;                    // 0: no table 6
    const uint16_t* t6 = nullptr;   // 256 entries when nT6 is not 0
    bool raylinkStyle = false;
    const uint16_t* positionFlags = nullptr;   // 256 entries: bit 0 reduced, bit 1 standard format
    IHvDeviceObj* device = nullptr;
};

class CouplerDef : public BoxDef {
public:
    enum Feature : int {
        kVirtualTerminals = 0x01,
        kFieldbusBox = 0x02,
        kEmptyListAllowed = 0x04,
        kBuildingBuiltIn = 0x08,
        kDeviceNetBox = 0x10,
    };

    CouplerDef(DevBoxDef* device, int boxType, const QString& name, const QString& comment);
    // An empty coupler that an archive fills.
    CouplerDef() : CouplerDef(nullptr, 0, QString(), QString()) {}
    ~CouplerDef() override;

    int firstOwnData = 0;
    int statusWord = 0;
    int diagnosticByte = 0;
    int legacy = 0;
    int cycleTime = 0;
    int byteTerminal = 1;
    int featureFlags = 0;
    std::array<uint16_t, 257> expectedTypes{};
    int strictFormat = 0;

    // Index of the coupler's fieldbus in the catalogue's per-bus arrays.
    virtual int fieldbusIndex() const = 0;
    // The PLC variables of a controller; none for a coupler.
    virtual CouplerPlcVarsDef* plcVars() { return nullptr; }
    // A controller takes its PLC block (T1 R0..R15).
    virtual void setPlcBlock(const std::array<uint16_t, 16>& block) { (void)block; }

    // Terminals in bus order; index = position - 1. An entry is empty where a position got no
    // terminal (its registers could not be read).
    const std::vector<std::unique_ptr<TermDef>>& terminals() const { return m_terminals; }
    int terminalCount() const { return static_cast<int>(m_terminals.size()); }
    int ownTypeNumber() const;
    void updateItem(int flag) override;

    // Whether a terminal takes part in the image: enabled, with a description outside the
    // controller groups.
    static bool isPlaced(const TermDef* terminal);
    // The terminal's total bits of a direction on this coupler's fieldbus (0 without description).
    int terminalBits(const TermDef& terminal, int direction) const;
    // The bit offset of a terminal's data in the box image (0 inputs, 1 outputs); the families
    // that lay out an image answer it.
    virtual int terminalBitOffset(int direction, const TermDef* terminal) const
    {
        (void)direction;
        (void)terminal;
        return 0;
    }
    // Places the terminals' variables (and a family's own variables).
    virtual void updateAddresses();
    // Removes own variables a family does not keep.
    virtual void trimOwnVariables() {}
    // The configuration check; false with the messages of what is wrong.
    virtual bool checkConfig(QStringList& messages) const;

    // XML form: the box part, then an empty CouplerDef element below TreeItem/BoxDef.
    int32_t saveXml(xml::Node node, int extra) override;
    // Runs the coupler's XML save and answers the TreeItem/BoxDef element that a family writes its
    // own elements into; a null node with the failure in hr.
    xml::Node saveCouplerXml(xml::Node node, int extra, int32_t& hr);

    // Builds the terminals from the tables; the number of terminals added.
    int buildTerminals(const BuildTables& tables);

    // Tree: whether a dragged terminal may go into the coupler (its layout on this fieldbus must
    // match its own, and its group must suit the coupler); inserting one (before after, or at the
    // end but ahead of an end terminal); taking one away (never the end terminal at the end).
    bool acceptsChild(const TreeItem& item) const override;
    bool insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after) override;
    bool dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui) override;
    // Removes and destroys a terminal, updates the coupler and marks the document changed; false
    // when it is not the coupler's.
    bool removeTerminal(TermDef* terminal);

    // The references of the terminals, in order (the coupler stores none of its own).
    void serializeReference(Archive& ar) override;

    // Automation of the coupler as a tree item. Each answers 0 or the failure's code.
    int childCount() const;
    int32_t childAt(int oneBasedIndex, TermDef** result);
    int32_t createChild(const QString& name, uint32_t typeWord, const QString& beforeName, TermDef** result);
    int32_t deleteChild(const QString& name);

protected:
    // A terminal for the built-in I/O of a fieldbus box, kept when the catalogue knows its type.
    void addBuiltInTerminal(uint32_t typeWord, int flag);
    // A terminal at a list index (the list grows with empty entries up to it).
    TermDef* insertTerminal(int index, std::unique_ptr<TermDef> terminal);

private:
    std::vector<std::unique_ptr<TermDef>> m_terminals;
};

} // namespace tvk::mapping
