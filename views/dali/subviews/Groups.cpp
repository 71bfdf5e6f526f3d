/*
 * Shows and changes the group memberships of one device. What the page knows is held in two
 * arrays, one for membership and one for whether that membership is known, and the rows are drawn
 * from them. A read fills both from two queries of eight groups each. A click on a box sends the
 * change first, and the arrays and the row follow its outcome. Check marks set by the page run
 * under m_settingChecks, so that they are not taken for clicks.
 */
#include "views/dali/subviews/Groups.h"

#include "platform/forms/BusyControls.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliWidgets.h"

namespace tvk::dali {

configGroups::configGroups(QWidget* parent) : DaliSubView(parent)
{
    lstViewGroups = make<QListWidget>(this, "lstViewGroups", 0, 0, 5415, 3735);
    lstViewGroups->setFrameShape(QFrame::NoFrame);
    // Top to bottom with wrapping fills one column and goes on in the next.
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
    // One step for each of the two queries of a read.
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

void configGroups::showRow(int group)
{
    const auto g = static_cast<size_t>(group);
    QListWidgetItem* item = lstViewGroups->item(group);
    // The earlier value is put back, not false, so a caller that has already set the flag keeps it
    // set.
    const bool before = m_settingChecks;
    m_settingChecks = true;
    // Whether the row is known comes first: the membership kept for an unknown row is not shown.
    item->setCheckState(!m_known[g] ? Qt::PartiallyChecked : m_groups[g] ? Qt::Checked : Qt::Unchecked);
    item->setText(m_known[g] ? rowText(group) : QStringLiteral("?"));
    m_settingChecks = before;
}

void configGroups::ReadGroups()
{
    // Out of use while the read runs; the focus comes back to the control that had it, also after
    // a box the read showed.
    forms::BusyControls busy({btnRefreshList, lstViewGroups});
    prgState->setValue(0);
    m_settingChecks = true;
    for (int g = 0; g <= 15; ++g) {
        m_groups[static_cast<size_t>(g)] = false;
        lstViewGroups->item(g)->setCheckState(Qt::Unchecked);
    }
    m_settingChecks = false;
    // Lets the cleared list be drawn before the first query holds up the window.
    letEventsRun();
    // Must come before the queries: it forgets an earlier silence, which would otherwise make them
    // give nothing unsent.
    beginRead();
    for (int half = 0; half < 2; ++half) {
        prgState->setValue(half + 1);
        letEventsRun();
        int answer = 0;
        const bool got = query(half == 0 ? cmd::QueryGroups0to7 : cmd::QueryGroups8to15, answer);
        m_settingChecks = true;
        for (int bit = 0; bit < 8; ++bit) {
            const int g = half * 8 + bit;
            // Bit 0 of the second answer is group 8, so an answer of 6 there (bits 1 and 2) makes
            // groups 9 and 10 members. Without an answer, the eight groups are neither members nor
            // known.
            m_groups[static_cast<size_t>(g)] = got && ((answer >> bit) & 1);
            m_known[static_cast<size_t>(g)] = got;
            QListWidgetItem* item = lstViewGroups->item(g);
            // A half not read shows unticked rows named "?".
            item->setCheckState(m_groups[static_cast<size_t>(g)] ? Qt::Checked : Qt::Unchecked);
            item->setText(got ? rowText(g) : QStringLiteral("?"));
        }
        m_settingChecks = false;
    }
    prgState->setValue(0);
    busy.release();
}

void configGroups::lstViewGroups_ItemCheck(QListWidgetItem* item)
{
    // Stops changes made by ReadGroups and showRow from being sent back to the device.
    if (!item || m_settingChecks)
        return;
    const int g = lstViewGroups->row(item);
    if (g < 0 || g > 15)
        return;
    const auto i = static_cast<size_t>(g);
    // A row not known goes to what the user chose; Qt gives a half-ticked row a tick.
    const bool ticked = item->checkState() != Qt::Unchecked;
    if (m_known[i] && ticked == m_groups[i] && item->checkState() != Qt::PartiallyChecked)
        return;   // a change of the row's text, not of its check box
    switch (change(rowText(g), ticked ? cmd::AddToGroup : cmd::RemoveFromGroup, g)) {
    case SendFate::Done:
        m_groups[i] = ticked;
        m_known[i] = true;
        break;
    case SendFate::NotSent:
        break;   // the device keeps what it held: the row shows it again
    // The membership held before stays in m_groups, but showRow passes over it and shows "?".
    case SendFate::NotKnown:
        m_known[i] = false;
        break;
    }
    // Draws the row after each outcome. If clearing a ticked group 3 was not sent, m_groups[3] is
    // still true and the tick returns, without a new command.
    showRow(g);
}

} // namespace tvk::dali
