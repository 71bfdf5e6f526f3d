#include "services/mapping/model/VarGrpDef.h"

#include <algorithm>

namespace tvk::mapping {

VarGrpDef::VarGrpDef(TreeItem* owner_, int type, const QString& name_, const QString& comment_, bool editable_)
    : TreeItem(owner_, name_, comment_), groupType(type), editable(editable_)
{
    kind = 8;
    itemCode = 13;
    image = type == kInputs ? 13 : type == kOutputs ? 15 : 16;
}

int VarGrpDef::insertSorted(std::unique_ptr<VarDef> variable)
{
    size_t index = m_variables.size();
    while (index > 0 && m_variables[index - 1]->isAfter(*variable))
        --index;
    variable->owner = this;
    m_variables.insert(m_variables.begin() + static_cast<std::ptrdiff_t>(index), std::move(variable));
    return static_cast<int>(index);
}

void VarGrpDef::insertAt(int index, std::unique_ptr<VarDef> variable)
{
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_variables.size());
    variable->owner = this;
    m_variables.insert(m_variables.begin() + static_cast<std::ptrdiff_t>(at), std::move(variable));
}

void VarGrpDef::recalcSizeOnly()
{
    int size = 0;
    for (const auto& v : m_variables)
        size = std::max(size, (v->bitSize - 1) / 8 + v->byteOffset + 1);
    groupSize = size;
}

void VarGrpDef::updateItem(int flag)
{
    recalcSizeOnly();
    if (flag && owner)
        owner->updateItem(1);
}

} // namespace tvk::mapping
