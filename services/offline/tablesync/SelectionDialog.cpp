/*
 * Shows a SelectionTree as a check tree and passes the user's clicks back to it. The model holds
 * the state: each click goes to toggleDevice or toggleTable, and fill then rebuilds the rows from
 * the model, so a change that spreads from a device to its tables appears at once. run reports
 * just whether the dialog was accepted; the caller reads the choice from the model it passed in.
 */
#include "services/offline/tablesync/SelectionDialog.h"

#include <QPushButton>
#include <QTreeWidget>

#include "platform/forms/CurrentRowMark.h"
#include "platform/forms/WindowPlacement.h"
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

SelectionDialog::Hook& hook()
{
    // One hook for the whole program, made at the first call.
    static SelectionDialog::Hook h;
    return h;
}

// Dialog units of the dialog's font, as pixels.
int dluX(int x) { return x * 3 / 2; }
int dluY(int y) { return y * 13 / 8; }

} // namespace

SelectionDialog::Hook SelectionDialog::setHook(Hook h)
{
    Hook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

SelectionDialog::SelectionDialog(SelectionTree& model, int language, QWidget* owner)
    : QDialog(owner), m_model(model)
{
    setObjectName(QStringLiteral("dlgSelection"));
    setWindowTitle(text(model.saving() ? TxtSaveStation : TxtRestoreStation, language));
    resize(dluX(258), dluY(226));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(text(TxtCancel, language), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Both buttons get the width of the wider text, but at least 75 pixels (50 * 3 / 2).
    const int bw = std::max(dluX(50), std::max(m_ok->sizeHint().width(), m_cancel->sizeHint().width()));
    const int bh = dluY(14);
    // With 75 pixel buttons the margin is 387 - (301 + 75) = 11 pixels.
    const int margin = width() - (dluX(201) + bw);
    m_ok->setGeometry(width() - margin - bw, dluY(7), bw, bh);
    m_cancel->setGeometry(width() - margin - bw, dluY(24), bw, bh);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("CoSyncTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setGeometry(margin, dluY(7), width() - 3 * margin - bw, height() - dluY(7) - margin);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemChanged, this, &SelectionDialog::itemChanged);
    fill();
    forms::markCurrentRowOnFocus(m_tree);
    m_tree->setFocus();
}

void SelectionDialog::fill()
{
    // Setting a check state emits itemChanged; without this flag the rebuild would toggle the
    // model.
    m_filling = true;
    const bool expand = m_tree->topLevelItemCount() == 0;
    // clear() loses which rows are open, so that is kept by index; toggling does not change the
    // number of devices. On the first fill there is nothing to keep and the rows start closed.
    std::vector<bool> expanded;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        expanded.push_back(m_tree->topLevelItem(i)->isExpanded());
    m_tree->clear();
    int d = 0;
    for (const SelectionTree::Device& device : m_model.devices()) {
        auto* top = new QTreeWidgetItem(m_tree, {device.text});
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
        top->setCheckState(0, device.checked ? Qt::Checked : Qt::Unchecked);
        for (const SelectionTree::Table& table : device.tables) {
            auto* child = new QTreeWidgetItem(top, {table.text});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, table.checked ? Qt::Checked : Qt::Unchecked);
        }
        top->setExpanded(expand ? false : expanded[static_cast<size_t>(d)]);
        ++d;
    }
    m_ok->setEnabled(m_model.canAccept());
    m_filling = false;
}

void SelectionDialog::itemChanged(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    // A row without a parent is a device. Row numbers are model indices because fill adds the rows
    // in model order.
    QTreeWidgetItem* parent = item->parent();
    if (parent)
        m_model.toggleTable(m_tree->indexOfTopLevelItem(parent), parent->indexOfChild(item));
    else
        m_model.toggleDevice(m_tree->indexOfTopLevelItem(item));
    fill();
}

bool SelectionDialog::run(SelectionTree& model, int language, QWidget* owner)
{
    SelectionDialog dialog(model, language, owner);
    forms::placeOver(&dialog, owner);
    if (hook()) {
        bool accepted = false;
        // show() returns no result, so the acceptance is caught by signal, connected before the
        // hook can click a button.
        connect(&dialog, &QDialog::accepted, &dialog, [&accepted] { accepted = true; });
        dialog.show();
        hook()(dialog);
        return accepted;
    }
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tvk::offline::sync
