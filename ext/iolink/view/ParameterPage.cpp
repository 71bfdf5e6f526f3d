#include "ext/iolink/view/ParameterPage.h"

#include <algorithm>
#include <utility>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>

#include "ext/iolink/master/NumberText.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/TypedEntries.h"

namespace tvk::iolink {

namespace {

int g_logLine = 0;
// What one step of the filling of the variable tree may take, the putting in of its entries included.
constexpr int kTreeStepMs = 15;

// The variable tree, which tells the width its column needs for one of its items as it would
// measure it among all of them.
class VariableTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    int columnWidthFor(QTreeWidgetItem* item, int depth) const
    {
        const QModelIndex index = indexFromItem(item, 0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return itemDelegateForIndex(index)->sizeHint(option, index).width()
            + (depth + (rootIsDecorated() ? 1 : 0)) * indentation();
    }
};

enum Column { ColNumber, ColSubindex, ColName, ColAccess, ColType, ColValue };

} // namespace

dlgIOLinkParameter::dlgIOLinkParameter(CGxExtPP& master, int port, QWidget* parent)
    : PageBase(master, port, parent), m_model(master.ports[static_cast<size_t>(port & 3)])
{
    setObjectName(QStringLiteral("Port%1::Parameter").arg(port + 1));
    resize(dluRect(0, 0, 420, 230).size());
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splVariables"));
    m_splitter->setGeometry(dluRect(8, 9, 392, 148));
    m_tree = new VariableTree(m_splitter);
    m_tree->setObjectName(QStringLiteral("treeVariables"));
    m_tree->setHeaderHidden(true);
    // The variables' names are shown whole: the column is as wide as the longest, and the tree
    // scrolls sideways where its pane is narrower. The fill measures each name as it makes its
    // entry, so that no layout of the tree measures its rows again (which took as long as a step).
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each row one line high: a long tree scrolls and goes to its end without measuring its rows.
    m_tree->setUniformRowHeights(true);
    m_treeTimer = new QTimer(this);
    m_treeTimer->setSingleShot(true);
    m_treeTimer->setInterval(0);
    connect(m_treeTimer, &QTimer::timeout, this, &dlgIOLinkParameter::buildTreeStep);
    m_list = new QTreeWidget(m_splitter);
    m_list->setObjectName(QStringLiteral("lstItems"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("I"), QStringLiteral("SubI"), QStringLiteral("Name"), QStringLiteral("Fl"),
                             QStringLiteral("Type"), QStringLiteral("Value")});
    m_list->setColumnWidth(ColNumber, 0);
    m_list->setColumnHidden(ColNumber, true);
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(ColSubindex, 35);
    m_list->setColumnWidth(ColName, 105);
    m_list->setColumnWidth(ColAccess, 30);
    m_list->setColumnWidth(ColType, 50);
    m_list->setColumnWidth(ColValue, 160);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_splitter->setSizes({dluRect(0, 0, 96, 0).width(), dluRect(0, 0, 291, 0).width()});
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("txtLog"));
    m_log->setReadOnly(true);
    m_log->setContextMenuPolicy(Qt::CustomContextMenu);
    placeDlu(m_log, 156, 166, 226, 51);
    auto button = [this](const QString& name, const QString& text, int y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        placeDlu(b, 12, y, 105, 15);
        return b;
    };
    connect(button(QStringLiteral("cmdRead"), QStringLiteral("Read"), 165), &QPushButton::clicked, this, &dlgIOLinkParameter::OnRead);
    connect(button(QStringLiteral("cmdWrite"), QStringLiteral("Write"), 184), &QPushButton::clicked, this, &dlgIOLinkParameter::OnWrite);
    connect(button(QStringLiteral("cmdSetToDefault"), QStringLiteral("Set to Default"), 202), &QPushButton::clicked, this,
            &dlgIOLinkParameter::OnSetToDefault);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &dlgIOLinkParameter::onTreeSelection);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu;
        const char* names[] = {"All Objects", "Observer", "Maintenance", "Specialist"};
        for (int i = 0; i < 4; ++i) {
            QAction* a = menu.addAction(QString::fromLatin1(names[i]));
            a->setCheckable(true);
            a->setChecked(static_cast<int>(m_model.mode) == i + 1);
            a->setData(i + 1);
        }
        QAction* chosen = menu.exec(QCursor::pos());
        setViewMode(chosen ? static_cast<ViewMode>(chosen->data().toInt()) : m_model.mode);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu;
        QAction* hex = menu.addAction(QStringLiteral("HexView"));
        hex->setCheckable(true);
        hex->setChecked(m_model.hexView);
        QAction* scaled = menu.addAction(QStringLiteral("ScaledView"));
        scaled->setCheckable(true);
        scaled->setChecked(m_model.scaledView);
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == hex)
            toggleHexView();
        else if (chosen == scaled)
            toggleScaledView();
        else
            FillList();
    });
    connect(m_log, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu;
        QAction* clear = menu.addAction(QStringLiteral("clear"));
        if (menu.exec(QCursor::pos()) == clear)
            m_log->clear();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnListDoubleClick(); });
    // A value being typed into the list is taken (or refused, keeping its editor) before any action.
    setEntryTaker(this, [this] { return takeOpenEditor(); });
    forms::growToText(this);
    setMinimumSize(size());
}

dlgIOLinkParameter::~dlgIOLinkParameter() = default;

std::vector<int> dlgIOLinkParameter::notRead() const
{
    std::vector<int> out;
    if (m_selected < 0 || m_selected >= static_cast<int>(m_master.ports[static_cast<size_t>(m_port & 3)].variables.size()))
        return out;
    const IOLINKVARIABLE& v = m_master.ports[static_cast<size_t>(m_port & 3)].variables[static_cast<size_t>(m_selected)];
    for (size_t i = 0; i < v.items.size(); ++i)
        if (!v.items[i].current)
            out.push_back(static_cast<int>(i));
    return out;
}

void dlgIOLinkParameter::onSetActive()
{
    BuildTree();
    destroyEditors();
}

void dlgIOLinkParameter::setViewMode(ViewMode mode)
{
    m_model.mode = mode;
    BuildTree();
}

void dlgIOLinkParameter::toggleHexView()
{
    m_model.hexView = !m_model.hexView;
    FillList();
}

void dlgIOLinkParameter::toggleScaledView()
{
    m_model.scaledView = !m_model.scaledView;
    FillList();
}

void dlgIOLinkParameter::closeEditorsLater()
{
    QMetaObject::invokeMethod(this, [this] {
        destroyEditors();
        FillList();
        m_list->setFocus();
    }, Qt::QueuedConnection);
}

void dlgIOLinkParameter::destroyEditors()
{
    delete m_edit;
    m_edit = nullptr;
    m_comboView = nullptr;
    delete m_combo;
    m_combo = nullptr;
    m_editRow = -1;
    for (QPushButton* b : m_buttons)
        delete b;
    m_buttons.clear();
}

void dlgIOLinkParameter::BuildTree()
{
    m_selected = -1;
    m_treeTimer->stop();
    {
        const QSignalBlocker block(m_tree);
        m_tree->clear();
    }
    m_treeItems.clear();
    m_treeDepth.clear();
    m_widest = nullptr;
    m_widestAdvance = -1;
    m_tree->setColumnWidth(0, 0);
    m_treeEntries = m_model.buildTree();
    m_treeItems.reserve(m_treeEntries.size());
    m_treeDepth.reserve(m_treeEntries.size());
    destroyEditors();
    m_list->clear();
    m_rows.clear();
    buildTreeStep();
}

bool dlgIOLinkParameter::buildingTree() const
{
    return m_treeTimer->isActive();
}

void dlgIOLinkParameter::buildTreeStep()
{
    // The entries of a step are made apart from the tree and put in at its end, each parent's
    // children together, so that the tree takes them in one piece each; every entry with children
    // stands open. A step ends when its time is up, the putting in of what it made counted at what
    // that took an entry in the step before: a slower build or machine makes fewer entries a step,
    // never a longer step.
    QElapsedTimer step;
    step.start();
    constexpr qint64 kStepNs = qint64(kTreeStepMs) * 1000000;
    const QSignalBlocker block(m_tree);
    const QFontMetrics fm = m_tree->fontMetrics();
    const int indentation = m_tree->indentation();
    QList<QTreeWidgetItem*> top;
    std::vector<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> children;   // by parent, in order
    QHash<QTreeWidgetItem*, size_t> childrenOf;
    QSet<QTreeWidgetItem*> parents;
    qint64 made = 0;
    while (m_treeItems.size() < m_treeEntries.size()) {
        const TreeEntry& e = m_treeEntries[m_treeItems.size()];
        const QString text = m_model.entryText(e);
        auto* item = new QTreeWidgetItem;
        item->setText(0, text);
        item->setData(0, Qt::UserRole, e.data);
        item->setData(0, Qt::UserRole + 1, static_cast<int>(m_treeItems.size()) + 1);
        int depth = 0;
        if (e.parent < 0 || static_cast<size_t>(e.parent) >= m_treeItems.size()) {
            top << item;
        } else {
            QTreeWidgetItem* parent = m_treeItems[static_cast<size_t>(e.parent)];
            depth = m_treeDepth[static_cast<size_t>(e.parent)] + 1;
            const auto found = childrenOf.constFind(parent);
            if (found == childrenOf.cend()) {
                childrenOf.insert(parent, children.size());
                children.push_back({parent, {item}});
            } else {
                children[*found].second << item;
            }
            parents.insert(parent);
        }
        // The widest name so far, with its indentation.
        const int advance = fm.horizontalAdvance(text) + depth * indentation;
        if (advance > m_widestAdvance) {
            m_widestAdvance = advance;
            m_widest = item;
            m_widestDepth = depth;
        }
        m_treeItems.push_back(item);
        m_treeDepth.push_back(depth);
        ++made;
        if (step.nsecsElapsed() + qint64(double(made) * m_putInNsPerEntry) >= kStepNs)
            break;
    }
    const qint64 madeNs = step.nsecsElapsed();
    m_tree->addTopLevelItems(top);
    for (auto& [parent, items] : children)
        parent->addChildren(items);
    for (QTreeWidgetItem* parent : parents)
        parent->setExpanded(true);
    if (made > 0)
        m_putInNsPerEntry = double(step.nsecsElapsed() - madeNs) / double(made);
    // The column as wide as the widest name so far, measured as the tree would measure it.
    if (m_widest)
        m_tree->setColumnWidth(0, std::max(m_tree->columnWidth(0), static_cast<VariableTree*>(m_tree)->columnWidthFor(m_widest, m_widestDepth)));
    if (m_treeItems.size() < m_treeEntries.size()) {
        m_treeTimer->start();
        return;
    }
    m_treeEntries.clear();
    m_treeEntries.shrink_to_fit();
    m_treeDepth.clear();
    m_treeDepth.shrink_to_fit();
    fitTreePane();
}

void dlgIOLinkParameter::onTreeSelection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    m_selected = item->data(0, Qt::UserRole).toInt();
    FillList();
}

QRect dlgIOLinkParameter::valueCell(int row) const
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? m_list->visualItemRect(item).adjusted(0, -1, 0, 2).intersected(
                      QRect(m_list->header()->sectionViewportPosition(ColValue), -10000, m_list->columnWidth(ColValue), 20000))
                : QRect();
}

void dlgIOLinkParameter::FillList()
{
    destroyEditors();
    m_list->clear();
    const QTreeWidgetItem* current = m_tree->currentItem();
    const int entry = current ? current->data(0, Qt::UserRole + 1).toInt() : 0;
    m_model.languageId = LanguageHelper::current();
    m_rows = m_model.fillList(m_selected, entry);
    if (m_model.rowsCut)
        LogLine(QStringLiteral("The menu shows the items of this variable in more than %1 rows; the list shows the first %1.")
                    .arg(kMaxListRows));
    // A value that is not what the device holds (its file's default, or one a read did not reach)
    // is grey; a button's value is the button's own.
    const std::vector<int> missed = notRead();
    for (const ListRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(m_list, {row.number, row.subindex, row.name, row.access, row.type, row.value});
        item->setData(0, Qt::UserRole, row.itemPos);
        if (!row.button && std::find(missed.begin(), missed.end(), row.itemPos) != missed.end())
            item->setForeground(ColValue, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    fitColumns();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const ListRow& row = m_rows[r];
        if (row.button) {
            auto* b = new QPushButton(row.buttonCaption, m_list->viewport());
            b->setObjectName(QStringLiteral("cmdListButton_%1").arg(r));
            b->setGeometry(valueCell(static_cast<int>(r)));
            b->show();
            const int index = static_cast<int>(r);
            connect(b, &QPushButton::clicked, this, [this, index] { OnListButton(index); });
            m_buttons.push_back(b);
        }
    }
}

void dlgIOLinkParameter::fitTreePane()
{
    // The list gets the room its columns need first, the widest 64-bit values in sight included;
    // the tree's pane takes the rest, as wide as its names where that leaves the list enough, and
    // at least three quarters of its designed width (it scrolls sideways then).
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return;
    int total = sizes[0] + sizes[1];
    const int treeWanted = m_tree->columnWidth(0) + 2 * m_tree->frameWidth() + m_tree->verticalScrollBar()->sizeHint().width();
    const int treeLeast = dluRect(0, 0, 72, 0).width();
    const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
    const QFontMetrics fm = m_list->fontMetrics();
    // Where the value column begins (the header knows every section before it), and its room.
    int listNeed = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width()
        + m_list->header()->sectionPosition(ColValue);
    listNeed += std::max({m_list->columnWidth(ColValue), fm.horizontalAdvance(QStringLiteral("18446744073709551615")) + margin,
                          fm.horizontalAdvance(QStringLiteral("-9223372036854775808")) + margin});
    // The page asks for the room that shows the names whole beside the list (up to twice its
    // designed width; a longer name scrolls sideways): the view's window grows by as much where
    // the main window has room.
    const int need = std::min(treeWanted + m_splitter->handleWidth() + listNeed, 2 * dluRect(0, 0, 392, 0).width());
    if (need > total) {
        const int grow = need - total;
        m_splitter->resize(m_splitter->width() + grow, m_splitter->height());
        setMinimumSize(minimumSize() + QSize(grow, 0));
        resize(size() + QSize(grow, 0));
        total = need;
    }
    const int left = std::clamp(treeWanted, treeLeast, std::max(treeLeast, total - m_splitter->handleWidth() - listNeed));
    if (left != sizes[0])
        m_splitter->setSizes({left, total - left});
}

void dlgIOLinkParameter::fitColumns()
{
    // Each shown column at least as wide as its caption and its longest entry, never narrower than
    // its designed width; the list scrolls sideways where they do not fit together.
    for (const auto& [column, designed] : {std::pair{ColSubindex, 35}, std::pair{ColName, 105}, std::pair{ColAccess, 30},
                                           std::pair{ColType, 50}, std::pair{ColValue, 160}}) {
        m_list->resizeColumnToContents(column);
        const int header = m_list->header()->sectionSizeHint(column);
        m_list->setColumnWidth(column, std::max({m_list->columnWidth(column), header, designed}));
    }
    fitTreePane();
}

void dlgIOLinkParameter::LogLine(const QString& text)
{
    if (m_log->toPlainText().isEmpty())
        g_logLine = 1;
    m_log->appendPlainText(QStringLiteral("%1: %2").arg(g_logLine, 3, 10, QLatin1Char('0')).arg(text));
    ++g_logLine;
    // The newest line is in sight, wherever the log stood and whether or not the page is shown.
    m_log->moveCursor(QTextCursor::End);
    m_log->ensureCursorVisible();
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

bool dlgIOLinkParameter::takeOpenEditor()
{
    if (m_edit)
        return commitEdit();
    if (m_combo)
        commitChoice();
    return true;
}

void dlgIOLinkParameter::OnRead()
{
    if (!takeTypedEntries(this))
        return;
    guarded([this] {
        forms::Hourglass wait;
        if (m_selected >= 0) {
            IOLINKVARIABLE& v = description().variables[static_cast<size_t>(m_selected)];
            std::vector<int> missed;
            const QStringList log = readVariable(m_master, m_port, v, m_rows, &missed);
            for (const QString& line : log)
                LogLine(line);
            // The values a read did not reach are the ones from before: grey, and said once; a
            // read that reaches them again says so after the failure.
            const bool wasNotRead = m_notReadVariable == m_selected && !m_notRead.empty();
            m_notReadVariable = m_selected;
            m_notRead = missed;
            if (!missed.empty())
                LogLine(QStringLiteral("Grey values were not read: they are the values from before."));
            else if (log.isEmpty() && wasNotRead)
                LogLine(QStringLiteral("Read from index 0x%1: done")
                            .arg(QStringLiteral("%1").arg(v.index & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper()));
        }
        FillList();
    });
}

void dlgIOLinkParameter::OnWrite()
{
    if (!takeTypedEntries(this))
        return;
    guarded([this] {
        forms::Hourglass wait;
        if (m_selected < 0)
            return;
        for (const QString& line : writeVariable(m_master, m_port, description().variables[static_cast<size_t>(m_selected)], m_rows))
            LogLine(line);
    });
    // Items read first for the write now show what the device holds.
    FillList();
}

void dlgIOLinkParameter::OnListButton(int row)
{
    if (!takeTypedEntries(this))
        return;
    guarded([&] {
        forms::Hourglass wait;
        if (m_selected < 0 || row < 0 || row >= static_cast<int>(m_rows.size()))
            return;
        const IOLINKVARIABLE& v = description().variables[static_cast<size_t>(m_selected)];
        const int pos = m_rows[static_cast<size_t>(row)].itemPos;
        if (pos < 0 || pos >= static_cast<int>(v.items.size()))
            return;
        const QString error = sendButtonValue(m_master, m_port, v, v.items[static_cast<size_t>(pos)],
                                              m_rows[static_cast<size_t>(row)].value);
        if (!error.isEmpty())
            LogLine(error);
    });
    m_list->setFocus();
}

void dlgIOLinkParameter::OnSetToDefault()
{
    if (!takeTypedEntries(this))
        return;
    setToDefault(description());
    FillList();
    if (m_master.hostMode)
        guarded([this] { m_master.ResetHostValues(m_port); });
}

void dlgIOLinkParameter::OnListDoubleClick()
{
    QTreeWidgetItem* current = m_list->currentItem();
    if (m_selected < 0 || !current)
        return;
    const int row = m_list->indexOfTopLevelItem(current);
    const QString access = current->text(ColAccess);
    if (!access.contains(QLatin1Char('w')) && !access.contains(QLatin1Char('W')))
        return;
    const IOLINKVARIABLE& v = description().variables[static_cast<size_t>(m_selected)];
    const int pos = m_rows[static_cast<size_t>(row)].itemPos;
    const IOLINKDATAITEM& item = v.items[static_cast<size_t>(pos)];
    const QRect cell = valueCell(row);
    m_editRow = row;
    if (!item.singleValues.empty()) {
        m_comboView = nullptr;
        delete m_combo;
        m_combo = new QComboBox(m_list->viewport());
        m_combo->setObjectName(QStringLiteral("cboListEdit"));
        m_combo->setGeometry(cell);
        for (size_t i = 0; i < item.singleValues.size(); ++i)
            m_combo->addItem(item.singleValues[i].text, static_cast<int>(i));
        // The entry of the item's value is the current one; a value none of the entries names is
        // shown as it stands, with no entry chosen.
        m_combo->setPlaceholderText(item.value);
        m_combo->setCurrentIndex(singleValueIndex(item, item.value));
        m_combo->installEventFilter(this);
        connect(m_combo, &QComboBox::activated, this, [this] { QMetaObject::invokeMethod(this, [this] { commitChoice(); }, Qt::QueuedConnection); });
        m_combo->show();
        m_combo->setFocus();
        // The list opens at once, as the double click asked for it.
        m_combo->showPopup();
        // Enter in the open list while no entry is highlighted chooses nothing (the list may hold a
        // current row that it does not show as chosen).
        m_comboView = m_combo->view();
        m_comboDismissed = false;
        m_comboView->installEventFilter(this);
    } else {
        delete m_edit;
        m_edit = new QLineEdit(current->text(ColValue), m_list->viewport());
        m_edit->setObjectName(QStringLiteral("txtListEdit"));
        m_edit->setGeometry(cell);
        m_edit->installEventFilter(this);
        m_edit->show();
        m_edit->setFocus();
        m_edit->selectAll();
    }
}

bool dlgIOLinkParameter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_comboView && watched == m_comboView && m_combo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto* view = static_cast<QAbstractItemView*>(m_comboView);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view->selectionModel()->hasSelection()) {
            // Nothing is chosen: whatever the list makes of its current row as it closes is not taken.
            m_comboView = nullptr;
            m_comboDismissed = true;
            closeEditorsLater();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == m_edit || watched == m_combo)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_edit)
                QMetaObject::invokeMethod(this, [this] { commitEdit(); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(this, [this] { commitChoice(); }, Qt::QueuedConnection);
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeEditorsLater();
            return true;
        }
    }
    return PageBase::eventFilter(watched, event);
}

bool dlgIOLinkParameter::commitEdit()
{
    if (!m_edit || m_selected < 0 || m_editRow < 0 || m_editRow >= static_cast<int>(m_rows.size()))
        return true;
    IOLINKVARIABLE& v = description().variables[static_cast<size_t>(m_selected)];
    const ListRow row = m_rows[static_cast<size_t>(m_editRow)];
    IOLINKDATAITEM& item = v.items[static_cast<size_t>(row.itemPos)];
    const bool scaled = m_model.scaledView && m_model.mode != ViewMode::AllObjects && row.ref;
    // Decimal numbers are read as every decimal field of the program reads them: in the user's
    // number settings and the interface's language.
    const CommitResult result = commitValue(item, m_edit->text(), scaled ? row.ref : nullptr, LanguageHelper::current(), QLocale());
    if (!result.error.isEmpty()) {
        // Refused: the editor stays open with what was typed, to be corrected or left with Esc.
        QPointer<QLineEdit> edit = m_edit;
        forms::MsgBox::show(this, result.error, refusalTitle(), forms::MsgBox::Icon::Exclamation);
        if (edit) {
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    if (!result.ended && m_master.hostMode)
        guarded([&] { m_master.UpdateHostValue(m_port, v, item); });
    FillList();
    m_list->setFocus();
    return true;
}

void dlgIOLinkParameter::commitChoice()
{
    if (m_comboDismissed)
        return;
    if (!m_combo || m_selected < 0 || m_editRow < 0 || m_editRow >= static_cast<int>(m_rows.size()))
        return;
    IOLINKVARIABLE& v = description().variables[static_cast<size_t>(m_selected)];
    IOLINKDATAITEM& item = v.items[static_cast<size_t>(m_rows[static_cast<size_t>(m_editRow)].itemPos)];
    // Without an entry chosen (a value no entry names, left as it is) nothing changes.
    const int chosen = m_combo->currentIndex() >= 0 ? m_combo->currentData().toInt() : -1;
    if (chosen >= 0 && chosen < static_cast<int>(item.singleValues.size())) {
        item.value = singleValueText(item, static_cast<size_t>(chosen));
        item.current = true;
    }
    FillList();
    m_list->setFocus();
}

} // namespace tvk::iolink
