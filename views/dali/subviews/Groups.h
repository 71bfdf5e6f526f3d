#pragma once
// The groups of one device: sixteen rows with a check box each. A new address reads QUERY GROUPS
// 0-7 and 8-15; ticking a row sends ADD TO GROUP, clearing it REMOVE FROM GROUP.
#include <array>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "views/dali/subviews/DaliSubView.h"

namespace tvk::dali {

class configGroups : public DaliSubView {
    Q_OBJECT
public:
    explicit configGroups(QWidget* parent = nullptr);

    void ReadGroups();
    bool groupState(int group) const { return m_groups.at(static_cast<size_t>(group)); }

protected:
    void addressChanged() override { ReadGroups(); }

private:
    void lstViewGroups_ItemCheck(QListWidgetItem* item);
    void EnableControls(bool on);
    QString rowText(int group) const;

    std::array<bool, 16> m_groups{};
    bool m_settingChecks = false;   // check marks set by the page itself send nothing
    QListWidget* lstViewGroups;
    QProgressBar* prgState;
    QPushButton* btnRefreshList;
};

} // namespace tvk::dali
