#pragma once
// A variable group: the variables of one process-image area (a terminal channel, or the inputs or
// outputs of a controller's PLC variables), ordered by position.
#include <memory>
#include <vector>

#include "services/mapping/model/VarDef.h"

namespace tvk::mapping {

class VarGrpDef : public TreeItem {
public:
    enum GroupType { kInputs = 1, kOutputs = 2, kChannel = 3 };

    VarGrpDef(TreeItem* owner, int groupType, const QString& name, const QString& comment, bool editable);

    int groupType = 0;
    int groupSize = 0;   // bytes
    bool editable = false;

    const std::vector<std::unique_ptr<VarDef>>& variables() const { return m_variables; }
    // Inserts in position order (behind a variable at the same position); the index.
    int insertSorted(std::unique_ptr<VarDef> variable);
    // Inserts at an index (clamped to the list).
    void insertAt(int index, std::unique_ptr<VarDef> variable);
    void recalcSizeOnly();
    void updateItem(int flag) override;

private:
    std::vector<std::unique_ptr<VarDef>> m_variables;
};

} // namespace tvk::mapping
