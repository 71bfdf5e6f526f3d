#include "services/mapping/model/TreeItem.h"

#include "services/mapping/model/IdMap.h"

namespace tvk::mapping {

TreeItem::TreeItem(TreeItem* owner_, const QString& name_, const QString& comment_)
    : name(name_), comment(comment_), owner(owner_), document(owner_ ? owner_->document : nullptr)
{
}

TreeItem::~TreeItem() = default;

int32_t TreeItem::reportError(uint32_t code, const QString& text)
{
    m_lastErrorText = text;
    return static_cast<int32_t>(code);
}

void TreeItem::takeNewId()
{
    if (IdMap* map = idMap()) {
        id = map->getNewId();
        map->registerId(id, this);
    }
}

void TreeItem::releaseOwnId()
{
    if (IdMap* map = idMap(); map && id != 0) {
        if (map->lookup(id) == this)
            map->releaseId(id);
    }
}

} // namespace tvk::mapping
