#pragma once
// The dialog in which the user chooses the devices and tables of a save or a restore: a check tree
// ("CoSyncTree") bound to a SelectionTree, OK and Cancel.
#include <functional>
#include <QDialog>

#include "services/offline/tablesync/SelectionTree.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::offline::sync {

class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    SelectionDialog(SelectionTree& tree, int language, QWidget* owner);

    QTreeWidget* tree() const { return m_tree; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Runs the dialog; false when cancelled. A hook, when set, answers in place of the user (tests
    // toggle check boxes and click a button there; the dialog is shown, not run modally).
    using Hook = std::function<void(SelectionDialog&)>;
    static Hook setHook(Hook hook);
    static bool run(SelectionTree& tree, int language, QWidget* owner);

private:
    void fill();
    void itemChanged(QTreeWidgetItem* item);

    SelectionTree& m_model;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_filling = false;
};

} // namespace tvk::offline::sync
