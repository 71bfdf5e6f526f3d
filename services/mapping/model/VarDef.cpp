#include "services/mapping/model/VarDef.h"

#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

VarDef::VarDef(TreeItem* owner_, const QString& name_, const QString& comment_, int direction_, int type,
               int size, int byteOffset_, int bitOffset_, int flags, int related)
    : TreeItem(owner_, name_, comment_)
{
    kind = 7;
    itemCode = 14;
    if (document && !name.isEmpty()) {
        takeNewId();
        if (const DataType* t = document->types().find(type)) {
            const bool arrayType = t->dimensions > 0;
            const bool structType = !arrayType && !t->members.empty();
            const int base = arrayType ? 20 : structType ? 22 : (direction_ == 0 ? 12 : 14);
            image = (arrayType || structType) ? base + (direction_ == 0 ? 0 : 1) : base;
            if (size == 0)
                size = t->bits;
        }
    }
    direction = direction_;
    varType = type;
    bitSize = size;
    byteOffset = byteOffset_;
    bitInByte = bitOffset_;
    varFlags = flags;
    relatedId = related;
}

VarDef::~VarDef()
{
    releaseOwnId();
}

IdMap* VarDef::idMap()
{
    return document ? &document->variableIds() : nullptr;
}

void VarDef::setOffset(int byte, int bit)
{
    byteOffset = byte + bit / 8;
    bitInByte = bit % 8;
}

} // namespace tvk::mapping
