#include "views/dali/subviews/Groups.h"

#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliWidgets.h"

namespace tvk::dali {

configGroups::configGroups(QWidget* parent) : DaliSubView(parent)
{
    lstViewGroups = make<QListWidget>(this, "lstViewGroups", 0, 0, 5415, 3735);
    lstViewGroups->setFrameShape(QFrame::NoFrame);
    lstViewGroups->setFlow(QListView::TopToBottom);
    lstViewGroups->setWrapping(true);
    lstViewGroups->setResizeMode(QListView::Adjust);
    lstViewGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstViewGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int g = 0; g <= 15; ++g) {
        auto* item = new QListWidgetItem(rowText(g), lstViewGroups);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    prgState = make<QProgressBar>(this, "prgState", 0, 3900, 3735, 255);
    prgState->setRange(0, 2);
    prgState->setValue(0);
    prgState->setTextVisible(false);
    btnRefreshList = make<QPushButton>(this, "btnRefreshList", 3960, 3840, 1455, 375);
    btnRefreshList->setText(daliText(5020));
    auto* info = make<QLabel>(this, "lblInfo", 0, 4320, 5415, 1695);
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setText(daliText(5050));

    connect(lstViewGroups, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { lstViewGroups_ItemCheck(item); });
    connect(btnRefreshList, &QPushButton::clicked, this, [this] {
        ReadGroups();
        lstViewGroups->setCurrentRow(0);
    });
}

QString configGroups::rowText(int group) const
{
    return daliText(5021) + QStringLiteral(" %1").arg(group);
}

void configGroups::EnableControls(bool on)
{
    btnRefreshList->setEnabled(on);
    lstViewGroups->setEnabled(on);
}

void configGroups::ReadGroups()
{
    EnableControls(false);
    prgState->setValue(0);
    m_settingChecks = true;
    for (int g = 0; g <= 15; ++g) {
        m_groups[static_cast<size_t>(g)] = false;
        lstViewGroups->item(g)->setCheckState(Qt::Unchecked);
    }
    m_settingChecks = false;
    letEventsRun();
    beginRead();
    for (int half = 0; half < 2; ++half) {
        prgState->setValue(half + 1);
        letEventsRun();
        int answer = 0;
        const bool got = query(half == 0 ? cmd::QueryGroups0to7 : cmd::QueryGroups8to15, answer);
        m_settingChecks = true;
        for (int bit = 0; bit < 8; ++bit) {
            const int g = half * 8 + bit;
            if (got)
                m_groups[static_cast<size_t>(g)] = (answer >> bit) & 1;
            QListWidgetItem* item = lstViewGroups->item(g);
            item->setCheckState(m_groups[static_cast<size_t>(g)] ? Qt::Checked : Qt::Unchecked);
            item->setText(got ? rowText(g) : QStringLiteral("?"));
        }
        m_settingChecks = false;
    }
    prgState->setValue(0);
    EnableControls(true);
}

void configGroups::lstViewGroups_ItemCheck(QListWidgetItem* item)
{
    if (!item || m_settingChecks)
        return;
    const int g = lstViewGroups->row(item);
    if (g < 0 || g > 15)
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (ticked == m_groups[static_cast<size_t>(g)])
        return;   // a change of the row's text, not of its check box
    m_groups[static_cast<size_t>(g)] = ticked;
    sendCommand(ticked ? cmd::AddToGroup : cmd::RemoveFromGroup, g);
}

} // namespace tvk::dali
