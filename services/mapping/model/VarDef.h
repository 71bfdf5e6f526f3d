#pragma once
// A process variable: a named, typed piece of a process image, in a variable group.
#include "services/mapping/model/TreeItem.h"

namespace tvk::mapping {

class VarDef : public TreeItem {
public:
    // size 0 takes the data type's size.
    VarDef(TreeItem* owner, const QString& name, const QString& comment, int direction, int type,
           int bitSize, int byteOffset, int bitOffset, int flags, int relatedId);
    ~VarDef() override;

    int varType = 0;
    int bitSize = 0;
    int byteOffset = 0;
    int bitInByte = 0;
    int direction = 0;   // 0 input, 1 output
    int varFlags = 0;
    int relatedId = 0;
    int ordinal = 0;

    IdMap* idMap() override;
    void setOffset(int byte, int bit);
    void setBitOffset(int bits) { setOffset(bits / 8, bits % 8); }
    int bitOffset() const { return byteOffset * 8 + bitInByte; }
    bool isAfter(const VarDef& other) const
    {
        return byteOffset > other.byteOffset || (byteOffset == other.byteOffset && bitInByte > other.bitInByte);
    }
};

} // namespace tvk::mapping
