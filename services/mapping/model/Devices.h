#pragma once
// The devices under which boxes hang: here only owners and kind providers for the coupler
// definition of a mapping. Their box list stays empty, so every box starts at offset 0.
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
};

class DevBoxDef : public DeviceDef {
public:
    using DeviceDef::DeviceDef;
    void addBox(class BoxDef*) {}   // the list does not grow: nothing here reads it
    int bitSize(int, int) const { return 0; }
    int byteSize(int a, int b) const { return (bitSize(a, b) + 7) / 8; }
    int sizeLimit() const { return 512; }
    int watchdogDefault() const { return 0; }
    QString errorText(int) const { return QStringLiteral("unknown code"); }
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
