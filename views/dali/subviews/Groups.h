#pragma once
// The groups of one device: sixteen rows with a check box each. A new address reads QUERY GROUPS
// 0-7 and 8-15; ticking a row sends ADD TO GROUP, clearing it REMOVE FROM GROUP. A row shows what the
// device holds: a change not sent puts the tick back, and one that may have gone out without being
// confirmed leaves the row not known ("?", half ticked) until the groups are read again.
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
    // Whether the page knows the device's membership of the group (read, or changed and confirmed).
    bool groupKnown(int group) const { return m_known.at(static_cast<size_t>(group)); }

protected:
    void addressChanged() override { ReadGroups(); }

private:
    void lstViewGroups_ItemCheck(QListWidgetItem* item);
    QString rowText(int group) const;
    // Row g as the page knows it: ticked or not, or "?" half ticked when not known.
    void showRow(int group);

    std::array<bool, 16> m_groups{};
    std::array<bool, 16> m_known{};
    bool m_settingChecks = false;   // check marks set by the page itself send nothing
    QListWidget* lstViewGroups;
    QProgressBar* prgState;
    QPushButton* btnRefreshList;
};

} // namespace tvk::dali
