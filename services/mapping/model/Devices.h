#pragma once
// The devices under which boxes hang: here only owners and kind providers for the coupler
// definition of a mapping. Their box list stays empty, so every box starts at offset 0.
#include <vector>

#include "services/mapping/model/TreeItem.h"

namespace tvk::mapping {

class DeviceDef : public TreeItem {
public:
    explicit DeviceDef(IoConfigDoc* doc = nullptr) { document = doc; }
    int itemType() const override { return 15; }
    virtual int deviceKind() const { return 0; }
    virtual int boxCount() const { return 0; }
    // A device keeps its name.
    void setName(const QString&) {}
    // A device is archived by its owner alone: it writes and reads nothing of its own, and no
    // reference to it either.
    void serialize(Archive&) override {}
    void serializeReference(Archive&) override {}
};

class DevBoxDef : public DeviceDef {
public:
    using DeviceDef::DeviceDef;
    void addBox(class BoxDef*) {}   // the list does not grow on the mapping path
    // The boxes of the device in bus order (not owned); a box's image offset counts those before it.
    std::vector<class BoxDef*>& boxes() { return m_boxes; }
    const std::vector<class BoxDef*>& boxes() const { return m_boxes; }
    int bitSize(int, int) const { return 0; }
    int byteSize(int a, int b) const { return (bitSize(a, b) + 7) / 8; }
    int sizeLimit() const { return 512; }
    int watchdogDefault() const { return 0; }
    QString errorText(int) const { return QStringLiteral("unknown code"); }
    // The device's type code (the CANopen transmission types depend on type 39).
    int deviceType = 0;

private:
    std::vector<class BoxDef*> m_boxes;
};

// A fieldbus card with dual-ported memory.
class DevDPMDef : public DevBoxDef {
public:
    using DevBoxDef::DevBoxDef;
    int deviceKind() const override { return 2; }
    int alignTo4() const { return 0; }
};

// The fibre-ring (Raylink) master card.
class DevVR1000Def : public DevBoxDef {
public:
    using DevBoxDef::DevBoxDef;
};

// A SERCOS master.
class DevSercosDevDef : public DevBoxDef {
public:
    using DevBoxDef::DevBoxDef;
    int deviceKind() const override { return 5; }
};

} // namespace tvk::mapping
