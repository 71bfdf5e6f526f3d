#pragma once
// The Parameter page of a port: the variables of the assigned device in a tree (all of them or by
// the menus of a user role), the data items of the selected variable in a list with their values,
// editing in place, and the transfers to and from the device with a log of their failures.
#include <memory>
#include <vector>

#include "ext/iolink/master/ParameterModel.h"
#include "ext/iolink/view/PageBase.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::iolink {

class dlgIOLinkParameter : public PageBase {
    Q_OBJECT
public:
    dlgIOLinkParameter(CGxExtPP& master, int port, QWidget* parent = nullptr);
    ~dlgIOLinkParameter() override;

    void onSetActive() override;

    // What the pop-up menus of the tree and the list choose.
    void setViewMode(ViewMode mode);
    void toggleHexView();
    void toggleScaledView();
    ViewMode viewMode() const { return m_model.mode; }

    // Fills the variable tree: a few thousand entries at once, a long one (an IODD of tens of
    // thousands of variables) in steps of some milliseconds beside which the window answers.
    void BuildTree();
    // Whether the tree is still being filled.
    bool buildingTree() const;
    void FillList();
    void LogLine(const QString& text);

    void OnRead();
    void OnWrite();
    void OnSetToDefault();
    void OnListButton(int row);
    // In-place editing of the row (as a double click does); the editor commits on Enter.
    void OnListDoubleClick();

    int selectedVariable() const { return m_selected; }
    // The item positions of the selected variable whose values are not current (never read, or
    // their last read failed, and not entered since): shown grey.
    std::vector<int> notRead() const;
    const std::vector<ListRow>& rows() const { return m_rows; }

private:
    void buildTreeStep();
    void onTreeSelection();
    void destroyEditors();
    // The editors dropped once the key that ends them is handled: the list shown anew, the focus in it.
    void closeEditorsLater();
    // False when the typed value was refused (said, its editor kept).
    bool commitEdit();
    bool takeOpenEditor();
    void commitChoice();
    QRect valueCell(int row) const;
    void fitColumns();
    void fitTreePane();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ParameterModel m_model;
    int m_selected = -1;
    std::vector<ListRow> m_rows;
    int m_notReadVariable = -1;
    std::vector<int> m_notRead;
    std::vector<QTreeWidgetItem*> m_treeItems;
    std::vector<TreeEntry> m_treeEntries;   // the entries still to be put into the tree, from m_treeItems.size()
    std::vector<int> m_treeDepth;           // how deep each entry put in stands
    // The entry with the widest name (its advance with its indentation), measured as it was made.
    QTreeWidgetItem* m_widest = nullptr;
    int m_widestAdvance = -1;
    int m_widestDepth = 0;
    // What putting an entry into the tree took in the last step.
    double m_putInNsPerEntry = 0;
    QTimer* m_treeTimer = nullptr;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    QPlainTextEdit* m_log;
    QSplitter* m_splitter;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    QObject* m_comboView = nullptr;
    bool m_comboDismissed = false;   // Enter with no entry highlighted: the list chooses nothing   // the list of m_combo while it is open (compared, not used after)
    int m_editRow = -1;
    std::vector<QPushButton*> m_buttons;
};

} // namespace tvk::iolink
