#pragma once
// A variable group: the variables of one process-image area (a terminal channel, or the inputs or
// outputs of a controller's PLC variables), ordered by position.
#include <memory>
#include <vector>
#include <QVariant>

#include "services/mapping/model/VarDef.h"

namespace tvk::mapping {

class VarGrpDef : public TreeItem {
public:
    enum GroupType { kInputs = 1, kOutputs = 2, kChannel = 3 };

    VarGrpDef(TreeItem* owner, int groupType, const QString& name, const QString& comment, bool editable);
    VarGrpDef() : VarGrpDef(nullptr, kChannel, QString(), QString(), false) {}

    QString className() const override { return QStringLiteral("CVarGrpDef"); }
    void serialize(Archive& ar) override;
    bool acceptsChild(const TreeItem& item) const override;
    // Takes a variable in position order and makes its name unique among the group's variables.
    bool insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after) override;
    int dropEffect(const TreeItem& item, int keyState) const override;
    // The add commands are offered in an editable group only.
    void updateMenu(TreeMenu& menu) override;
    // Deletes a variable of the group (after the question unless silent); a group that is not
    // editable gives up variables only where its box's owner takes fixed variables.
    bool dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui) override;
    // The nearest owner of item kind 1 or 2; none when there is none.
    TreeItem* boxOwner() const;
    bool hasLinksDeep() const;
    // Takes the variable out of the group; deleted unless keep is given. False when not there.
    bool removeVariable(VarDef* variable, std::unique_ptr<VarDef>* keep = nullptr);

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
    // Removes the variables, for an owner that reads the group anew.
    void clearVariables() { m_variables.clear(); }
    // Groups are left out of the owner chains that name a variable.
    bool isHiddenInPath() const override { return true; }
    // From oldCount to newCount BIT variables from firstIndex on: new ones are named by the format
    // ("%d" stands for k + 1) and, unless bitOffset is -1, placed one after another from it; surplus
    // ones are deleted from the end. The difference of the counts.
    int resizeVariableCount(int oldCount, int newCount, int firstIndex, int reserved, const QString& nameFormat,
                            int bitOffset);

    // Automation of the group as a tree item: the variables are its children. Each answers 0 or
    // the failure's code. position is the bit offset of a new variable (a 16- or 32-bit integer;
    // anything else counts as 0).
    int childCount() const { return static_cast<int>(m_variables.size()); }
    int32_t childAt(int oneBasedIndex, VarDef** result) const;
    int32_t createChild(const QString& name, int type, const QString& beforeName, const QVariant& position,
                        VarDef** result);
    int32_t deleteChild(const QString& name);

private:
    bool ownerTakesFixedVariables() const;
    std::vector<std::unique_ptr<VarDef>> m_variables;
};

} // namespace tvk::mapping
