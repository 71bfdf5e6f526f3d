#pragma once
// A box: a station on a fieldbus under a device (a coupler, a controller, a fieldbus box module).
#include <memory>
#include <vector>

#include "platform/xml/Xml.h"
#include "services/mapping/model/VarGrpDef.h"

namespace tvk::mapping {

class DevBoxDef;

class BoxDef : public TreeItem {
public:
    BoxDef(DevBoxDef* device, int boxType, const QString& name, const QString& comment);
    // An empty box that an archive fills.
    BoxDef() : BoxDef(nullptr, 0, QString(), QString()) {}
    ~BoxDef() override;

    int boxType = 0;
    int inputImageSize = 0;    // bits
    int outputImageSize = 0;
    uint16_t pexilPort = 0;
    uint16_t pexilTimeout = 5;
    QString texts[3];

    QString className() const override { return QStringLiteral("CBoxDef"); }
    IdMap* idMap() override;
    int itemType() const override { return 16; }
    DevBoxDef* ownerDevice() const;
    std::vector<std::unique_ptr<VarGrpDef>>& groups() { return m_groups; }
    const std::vector<std::unique_ptr<VarGrpDef>>& groups() const { return m_groups; }

    // The n-th variable (from 0) of a direction across the box's own groups; none when fewer.
    VarDef* findOwnVariable(int direction, int n) const;
    int countOwnVariables(int direction) const;
    // The box's offset in its device's image: the image sizes of the enabled boxes before it.
    int bitOffset(int direction) const;
    int byteOffset(int direction) const { return (bitOffset(direction) + 7) / 8; }
    // The description of the box's type from the box-type table; empty for an unknown type.
    QString typeDescription() const;

    // Tree: a box's siblings are what its device takes; the box offers the import of an item
    // behind it and its own export, and hands a box dropped on it to its device.
    bool acceptsSibling(const TreeItem& item) const override;
    void updateMenu(TreeMenu& menu) override;
    void onCommand(int command, int value, const TreeUi& ui) override;
    bool dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui) override;

    // The box's address on its fieldbus: -1 none; families that have one store it and answer 1.
    virtual int fieldbusAddress() const { return -1; }
    virtual int setFieldbusAddress(int address) { (void)address; return 0; }

    // XML form below the item's node: TreeItem/BoxDef with the address and the port settings.
    // Both answer 0, or E_POINTER for a missing node or element.
    virtual int32_t saveXml(xml::Node node, int extra);
    virtual int32_t loadXml(const xml::Node& node);

private:
    std::vector<std::unique_ptr<VarGrpDef>> m_groups;
};

// The XML writing helpers of the model: an element with text under a parent.
xml::Node addElement(xml::Node parent, const QString& name);
xml::Node addTextElement(xml::Node parent, const QString& name, const QString& text);
xml::Node addIntElement(xml::Node parent, const QString& name, long long value);
// Reads the integer text of an element below node; false (value unchanged) when it is missing or
// not a number.
bool readIntElement(const xml::Node& node, const QString& path, long long& value);

} // namespace tvk::mapping
