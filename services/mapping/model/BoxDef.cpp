#include "services/mapping/model/BoxDef.h"

#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

BoxDef::BoxDef(DevBoxDef* device, int type, const QString& name_, const QString& comment_)
    : TreeItem(device, name_, comment_), boxType(type)
{
    kind = 5;
    itemCode = 7;
    image = 11;
    takeNewId();
}

BoxDef::~BoxDef()
{
    m_groups.clear();
    releaseOwnId();
}

IdMap* BoxDef::idMap()
{
    return document ? &document->boxIds() : nullptr;
}

DevBoxDef* BoxDef::ownerDevice() const
{
    return dynamic_cast<DevBoxDef*>(owner);
}

} // namespace tvk::mapping
