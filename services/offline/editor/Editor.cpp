/*
 * Keeps three views of one station in step: the station itself, the rows of the device list and
 * the register image. Row 0 is the coupler and row n is terminal n - 1, while the image is indexed
 * by the row directly. A context menu is built for the selected row, its chosen action is decoded
 * by runAction, and the command changes station and list together before rebuildImage renews the
 * image and the right pane. Commands block the list's signals while they change rows, so they must
 * keep m_selected right themselves.
 */
#include "services/offline/editor/Editor.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/forms/CurrentRowMark.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScrollingMenu.h"
#include "platform/registry/RegAccess.h"
#include "services/offline/archive/ArchiveStore.h"
#include "services/offline/catalogue/TerminalCatalogue.h"
#include "services/offline/editor/CountDialog.h"
#include "services/offline/editor/DeviceImagePane.h"
#include "services/offline/editor/ImageList.h"
#include "services/offline/model/RegisterImage.h"
#include "interfaces/Language.h"

namespace tvk::offline {

namespace {

// These are logical columns. Moving the "Pos" section to the front changes only the display, so
// texts, icons and widths keep using these numbers.
constexpr int kTypeColumn = 0;
constexpr int kPosColumn = 1;

// The editor's own questions and messages follow the program's language.
QString pick(const QString& german, const QString& english)
{
    return lang::isEnglish(LanguageHelper::current()) ? english : german;
}

QString terminalsText(size_t count)
{
    return count == 1 ? pick(QStringLiteral("1 Klemme"), QStringLiteral("1 terminal"))
                      : pick(QStringLiteral("%1 Klemmen"), QStringLiteral("%1 terminals")).arg(count);
}

Editor::MenuChooser& menuChooser()
{
    // One chooser is shared by all editors, and it stays in force until it is set again.
    static Editor::MenuChooser chooser;
    return chooser;
}

QAction* commandAction(QMenu* menu, const QString& text, const QString& name, int command, int argument, int image)
{
    QAction* action = menu->addAction(imageListIcon(image), text);
    action->setObjectName(name);
    // runAction reads this pair back. The argument is a row of the coupler table for NewBox and an
    // index into m_menuNodes for Append and Insert; Delete ignores it.
    action->setData(QVariantList{command, argument});
    return action;
}

} // namespace

QString Editor::moduleName()
{
    return QStringLiteral("HvOffline");
}

Editor::MenuChooser Editor::setMenuChooser(MenuChooser chooser)
{
    // The former chooser is returned, so that a caller can put it back afterwards.
    MenuChooser previous = std::move(menuChooser());
    menuChooser() = std::move(chooser);
    return previous;
}

Editor::Editor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Editor"));
    TerminalCatalogue& catalogue = TerminalCatalogue::module();
    // On this path the list and the splitter stay null. The destructor and showContextMenu test
    // m_created before they touch them.
    if (catalogue.load(this, moduleName()) != TerminalCatalogue::kLoaded)
        return;   // the messages were shown; the editor stays empty
    m_created = true;
    // The address of the member is handed over once. rebuildImage assigns to the same object, so
    // that address stays valid through every rebuild.
    setImage(&m_image);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("CSplitterWindow"));
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_list = new QTreeWidget(m_splitter);
    m_list->setObjectName(QStringLiteral("HvOfflineList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Pos")});
    m_list->headerItem()->setTextAlignment(kPosColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_list->header()->moveSection(kPosColumn, 0);   // "Pos" is shown first
    m_list->header()->setSectionsClickable(false);
    m_list->setColumnWidth(kTypeColumn, 150);
    m_list->setColumnWidth(kPosColumn, 34);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    forms::markCurrentRowOnFocus(m_list);
    // Selection by mouse and by keyboard both arrive here; no current item becomes row -1, which
    // closes the pane.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        selectRow(current ? m_list->indexOfTopLevelItem(current) : -1);
    });
    m_splitter->addWidget(m_list);
    m_emptyPane = new QWidget(m_splitter);
    m_emptyPane->setObjectName(QStringLiteral("EmptyPane"));
    m_splitter->addWidget(m_emptyPane);
    m_splitter->setSizes({200, 200});   // the bar starts in the middle

    // The station comes first, since both the rows and the image are derived from it. fillList
    // leaves no row selected, so the right side starts empty.
    m_station = ArchiveStore::load(this, moduleName(), catalogue);
    fillList();
    rebuildImage();
}

Editor::~Editor()
{
    // Without a loaded catalogue there is no list to clear, and saving would hand the archive a
    // station that was never loaded.
    if (!m_created)
        return;
    // The pane refers to m_image, which is destroyed before the QWidget base deletes its children,
    // so it has to go now. The list is cleared here too, while the members that selectRow uses
    // still exist.
    delete m_pane;
    m_list->clear();
    ArchiveStore::save(nullptr, moduleName(), m_station.get());
}

QVariant Editor::RefreshData(xml::Node&, DevComPtr&, QVariant&)
{
    return {};
}

QTreeWidgetItem* Editor::makeRow(const QString& type, int image) const
{
    // The item has no parent yet; the list owns it once the caller inserts it.
    auto* item = new QTreeWidgetItem;
    item->setText(kTypeColumn, type);
    item->setIcon(kTypeColumn, imageListIcon(image));
    item->setTextAlignment(kPosColumn, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void Editor::fillList()
{
    // Clearing the list would otherwise report a changed current item and run selectRow in the
    // middle of the refill. The selection and the pane are therefore reset by hand below.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_selected = -1;
    closePane();
    if (!m_station)
        return;
    const CouplerType* coupler = couplerType(m_station->couplerType);
    // An unknown coupler type still gets a row, with an empty name and image -1. Without it each
    // terminal would move up one row and no longer match its index.
    m_list->addTopLevelItem(makeRow(coupler ? QString::fromLatin1(coupler->name) : QString(), coupler ? coupler->image : -1));
    for (const OfflineTerminal& t : m_station->terminals)
        m_list->addTopLevelItem(makeRow(t.abbreviation, t.image));
    renumberFrom(0);
}

void Editor::renumberFrom(int row)
{
    // The position equals the row: 0 for the coupler, 1 for the first terminal. Rows before the
    // given one are unaffected by a change further down, so callers pass the first row that moved.
    for (int i = std::max(row, 0); i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setText(kPosColumn, QString::number(i));
}

void Editor::closePane()
{
    // An empty right pane takes the pane's place, so the list keeps its width under the mouse.
    if (m_pane)
        m_splitter->replaceWidget(1, m_emptyPane);
    // replaceWidget leaves the replaced pane without a parent, so it must be deleted here. m_pane
    // is a QPointer and turns null by itself, which makes a second call harmless.
    delete m_pane;
}

void Editor::rebuildImage()
{
    // The pane shows tables of the image: it goes first and comes back for the same row.
    closePane();
    m_image = buildRegisterImage(m_station.get());
    showPane();
}

void Editor::selectRow(int row)
{
    // Choosing the same row again keeps the present pane, along with the table the user picked in
    // it.
    if (row == m_selected)
        return;
    m_selected = row;
    closePane();
    showPane();
}

void Editor::showPane()
{
    // The row serves as the index into m_image; -1 means that nothing is selected. Callers close
    // the old pane first, because this method overwrites m_pane.
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_image.size())
        return;
    const DeviceImage& device = m_image[static_cast<size_t>(m_selected)];
    if (device.tables.empty())
        return;   // a bit terminal has no registers to show
    // Created without a parent: the splitter takes ownership when the pane replaces the empty one,
    // which m_emptyPane keeps for closePane.
    m_pane = new DeviceImagePane(device);
    m_splitter->replaceWidget(1, m_pane);
}

void Editor::contextMenuEvent(QContextMenuEvent* event)
{
    showContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

bool Editor::eventFilter(QObject* watched, QEvent* event)
{
    // A right click reaches the viewport and the menu key reaches the list, so both are watched.
    // Returning true stops the event there; clicks elsewhere in the editor come through
    // contextMenuEvent.
    if (event->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        showContextMenu(e->globalPos(), e->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Editor::addGroupMenus(QMenu* parent)
{
    const CouplerType* coupler = couplerType(m_station->couplerType);
    const int groupList = coupler ? coupler->groupList : 0;
    for (const TerminalGroup& group : TerminalCatalogue::module().groups(groupList)) {
        QMenu* sub = parent->addMenu(imageListIcon(group.image), group.desc);
        sub->setObjectName(QStringLiteral("mnuGroup_") + group.key);
        // A group of more terminals than a column holds scrolls, so that the menu stays on the screen.
        forms::scrollWhenTooLong(sub);
        // A menu shows a bounded number of entries: one of tens of thousands took seconds to open.
        const size_t shown = std::min(group.terminals.size(), kMaxMenuTerminals);
        for (size_t i = 0; i < shown; ++i) {
            const xml::Node& node = group.terminals[i];
            // The size before push_back is the slot the node is about to take. Numbering runs on
            // across the groups, so one index identifies a terminal in the whole menu.
            const int index = static_cast<int>(m_menuNodes.size());
            m_menuNodes.push_back(node);
            // The parent's object name decides the command: renaming "mnuInsertTerm" in buildMenu
            // alone would turn its entries into Append.
            commandAction(sub, node.childElement(QStringLiteral("name")).text(),
                          QStringLiteral("mnuTerm_") + node.childElement(QStringLiteral("abbreviation")).text(),
                          parent->objectName() == QLatin1String("mnuInsertTerm") ? Insert : Append, index, group.image);
        }
        // A group of 300 terminals lists 256 and ends with a line that counts the other 44. That
        // line is disabled and carries no data, so it runs no command.
        if (group.terminals.size() > shown) {
            QAction* more = sub->addAction(QStringLiteral("... and %1 more terminals, not listed").arg(group.terminals.size() - shown));
            more->setObjectName(QStringLiteral("mnuMoreTerms_") + group.key);
            more->setEnabled(false);
        }
    }
}

std::unique_ptr<QMenu> Editor::buildMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("mnuOffline"));
    // The indices stored in the actions count from the start of this list, so a menu's actions are
    // valid only until the next menu is built.
    m_menuNodes.clear();
    // Row 0, the coupler, and no selection lead to the commands for the whole station; a
    // terminal's row leads to those that act at that position.
    const bool terminalRow = m_selected > 0;
    if (!terminalRow) {
        QMenu* box = menu->addMenu(imageListIcon(123), QStringLiteral("New Box"));
        box->setObjectName(QStringLiteral("mnuNewBox"));
        const auto& table = couplerTypeTable();
        for (size_t r = 0; r < table.size(); ++r)
            commandAction(box, QString::fromLatin1(table[r].name), QStringLiteral("mnuNewBox_%1").arg(r), NewBox,
                          static_cast<int>(r), table[r].image);
        if (m_station) {
            QMenu* append = menu->addMenu(imageListIcon(122), QStringLiteral("Append Term"));
            append->setObjectName(QStringLiteral("mnuAppendTerm"));
            addGroupMenus(append);
        }
    } else {
        if (m_station) {
            QMenu* insert = menu->addMenu(imageListIcon(121), QStringLiteral("Insert Terminal"));
            insert->setObjectName(QStringLiteral("mnuInsertTerm"));
            addGroupMenus(insert);
        }
        commandAction(menu.get(), QStringLiteral("Delete Terminal"), QStringLiteral("mnuDeleteTerm"), Delete, 0, 120);
    }
    return menu;
}

void Editor::showContextMenu(const QPoint& globalPos, bool fromKeyboard)
{
    // The popup and the dialogs opened by a command run their own event loops, in which another
    // context menu event can arrive. Building a second menu then would clear m_menuNodes under the
    // first.
    if (!m_created || m_menuOpen)
        return;
    m_menuOpen = true;
    // The chosen action belongs to this menu, so the menu has to live until runAction has
    // returned.
    std::unique_ptr<QMenu> menu = buildMenu();
    QAction* chosen = nullptr;
    if (menuChooser()) {
        chosen = menuChooser()(*menu);
    } else {
        // With a selected row the menu opens at that row's top right corner, whatever the mouse
        // position. Without one, the keyboard uses a fixed point near the editor's corner and the
        // mouse gets the menu centred on it: a 120 by 80 menu clicked at (500, 300) opens at (440,
        // 260).
        QPoint at = globalPos;
        if (QTreeWidgetItem* row = m_selected >= 0 ? m_list->topLevelItem(m_selected) : nullptr) {
            const QRect r = m_list->visualItemRect(row);
            at = m_list->viewport()->mapToGlobal(QPoint(r.right(), r.top()));
        } else if (fromKeyboard) {
            at = mapToGlobal(QPoint(4, 21));
        } else {
            const QSize size = menu->sizeHint();
            at -= QPoint(size.width() / 2, size.height() / 2);
        }
        chosen = menu->exec(at);
    }
    runAction(chosen);
    m_menuOpen = false;
}

void Editor::runAction(QAction* action)
{
    if (!action)
        return;
    const QVariantList data = action->data().toList();
    // Actions made by commandAction carry exactly two values; others, such as the entry of a
    // submenu, have none and are ignored.
    if (data.size() != 2)
        return;
    const int argument = data[1].toInt();
    // An index outside the list yields an empty node, which appendTerminal and insertTerminal both
    // turn down.
    const auto node = [this, argument] {
        return argument >= 0 && static_cast<size_t>(argument) < m_menuNodes.size() ? m_menuNodes[static_cast<size_t>(argument)]
                                                                                   : xml::Node();
    };
    switch (data[0].toInt()) {
    case NewBox: newBox(argument); break;
    case Append: appendTerminal(node()); break;
    case Insert: insertTerminal(node()); break;
    case Delete: deleteTerminal(); break;
    default: break;
    }
}

int Editor::askCount(const QString& caption, const QString& abbreviation)
{
    const int present = m_station ? static_cast<int>(m_station->terminals.size()) : 0;
    // The room left becomes the dialog's upper bound: with three places free it accepts 1 to 3. A
    // full station would give an empty range, so it is reported instead and 0 tells the caller to
    // change nothing.
    const int room = kMaxTerminals - present;
    if (room <= 0) {
        forms::MsgBox::show(this,
                            pick(QStringLiteral("Die Station ist voll: sie enthält %1, so viele wie ein Koppler adressiert. "
                                                "Es wurde keine Klemme hinzugefügt."),
                                 QStringLiteral("The station is full: it holds %1, as many as a coupler addresses. "
                                                "No terminal was added."))
                                .arg(terminalsText(static_cast<size_t>(present))),
                            moduleName(), forms::MsgBox::Icon::Exclamation);
        return 0;
    }
    // The dialog takes the starting value, then the upper bound, then the lower one.
    CountDialog dialog(1, room, 1, abbreviation, caption, this);
    return dialog.exec() == QDialog::Accepted ? dialog.value() : 0;
}

bool Editor::isEndTerminal(const OfflineTerminal& terminal)
{
    return table9Word(terminal) == 0;
}

void Editor::refuseEndTerminal(const OfflineTerminal& present, int position)
{
    // A position above 0 names the end terminal already in the station, counted from 1 like the
    // "Pos" column. Any other value means that there is none, and the text points to appending
    // instead.
    const QString text = position > 0
        ? pick(QStringLiteral("Die Station endet schon mit ihrer Endklemme (%1 an Position %2): eine zweite beendete die "
                              "Reihe der Klemmen vorzeitig. Es wurde keine Klemme hinzugefügt."),
               QStringLiteral("The station already ends with its end terminal (%1 at position %2): a second one would "
                              "end the row of terminals early. No terminal was added."))
              .arg(present.abbreviation)
              .arg(position)
        : pick(QStringLiteral("Eine Endklemme (%1) schließt die Reihe der Klemmen: mit „Append Term“ wird sie ans Ende "
                              "gestellt. Es wurde keine Klemme hinzugefügt."),
               QStringLiteral("An end terminal (%1) closes the row of terminals: \"Append Term\" puts it at the end. "
                              "No terminal was added."))
              .arg(present.abbreviation);
    forms::MsgBox::show(this, text, moduleName(), forms::MsgBox::Icon::Exclamation);
}

bool Editor::mayReplaceStation()
{
    // Nothing would be lost without terminals, so the question is skipped.
    if (!m_station || m_station->terminals.empty())
        return true;
    const QString text = pick(QStringLiteral("Die Station enthält %1. Eine neue Box ersetzt die Station mit allen "
                                             "ihren Klemmen.\n\nStation ersetzen?"),
                              QStringLiteral("The station holds %1. A new box replaces the station and all its "
                                             "terminals.\n\nReplace the station?"))
                             .arg(terminalsText(m_station->terminals.size()));
    // The second button, No, is the default, so pressing Enter in haste keeps the station.
    return forms::MsgBox::show(this, text, moduleName(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo,
                               forms::MsgBox::Default::Second)
        == forms::MsgBox::Result::Yes;
}

void Editor::newBox(int couplerTypeRow)
{
    // The type is checked first, so that an unknown one ends here without asking the user
    // anything.
    if (!couplerType(static_cast<uint32_t>(couplerTypeRow)) || !mayReplaceStation())
        return;
    m_station = std::make_unique<OfflineStation>();
    m_station->couplerType = static_cast<uint32_t>(couplerTypeRow);
    fillList();
    rebuildImage();
}

void Editor::appendTerminal(const xml::Node& node)
{
    if (!m_station || !node)
        return;
    const CouplerType* coupler = couplerType(m_station->couplerType);
    const OfflineTerminal terminal = TerminalCatalogue::module().buildTerminal(node, coupler ? coupler->busKey : 1);
    // The end terminal closes the row (its type word 0 ends the coupler's list): what is appended
    // goes in front of it, and a second one is refused, so that the station is one that can exist.
    auto& terminals = m_station->terminals;
    // Either the first end terminal or the end of the vector: in both cases also the place where
    // new terminals go.
    const auto end = std::find_if(terminals.begin(), terminals.end(), [](const OfflineTerminal& t) { return isEndTerminal(t); });
    if (isEndTerminal(terminal) && end != terminals.end()) {
        refuseEndTerminal(*end, static_cast<int>(end - terminals.begin()) + 1);
        return;
    }
    const int copies = askCount(QStringLiteral("Append Terminal"), terminal.abbreviation);
    if (copies <= 0)
        return;
    // Kept as an index because inserting may invalidate the iterator. With the end terminal at
    // index 3, two copies take indices 3 and 4 and list rows 4 and 5, and the end terminal moves
    // to row 6.
    const size_t at = static_cast<size_t>(end - terminals.begin());
    const QSignalBlocker block(m_list);
    for (int i = 0; i < copies; ++i) {
        terminals.insert(terminals.begin() + static_cast<std::ptrdiff_t>(at + i), terminal);
        m_list->insertTopLevelItem(static_cast<int>(at + i) + 1, makeRow(terminal.abbreviation, terminal.image));
    }
    renumberFrom(static_cast<int>(at) + 1);
    rebuildImage();
}

void Editor::insertTerminal(const xml::Node& node)
{
    // Terminals go in front of the selected one, so the coupler's row or no selection offers no
    // place.
    if (!m_station || !node || m_selected < 1)
        return;
    const CouplerType* coupler = couplerType(m_station->couplerType);
    const OfflineTerminal terminal = TerminalCatalogue::module().buildTerminal(node, coupler ? coupler->busKey : 1);
    // An end terminal stands only last: inserted before another terminal it would end the row early.
    if (isEndTerminal(terminal)) {
        const auto& terminals = m_station->terminals;
        const auto end = std::find_if(terminals.begin(), terminals.end(), [](const OfflineTerminal& t) { return isEndTerminal(t); });
        // Names the end terminal the station has, with its position, or else the one just chosen,
        // with -1 for no position.
        refuseEndTerminal(end != terminals.end() ? *end : terminal,
                          end != terminals.end() ? static_cast<int>(end - terminals.begin()) + 1 : -1);
        return;
    }
    const int copies = askCount(QStringLiteral("Insert Terminal"), terminal.abbreviation);
    if (copies <= 0)
        return;
    // The loop advances m_selected, so the first new row is remembered for the renumbering.
    const int before = m_selected;
    const QSignalBlocker block(m_list);
    auto& terminals = m_station->terminals;
    for (int i = 0; i < copies; ++i) {
        // With row 2 selected, the first copy goes to index 1 and row 2, the second to index 2 and
        // row 3. m_selected ends at 4, the new row of the terminal that was selected before, so
        // rebuildImage shows the same device again.
        const size_t at = std::min(static_cast<size_t>(m_selected - 1), terminals.size());
        terminals.insert(terminals.begin() + static_cast<std::ptrdiff_t>(at), terminal);
        m_list->insertTopLevelItem(m_selected, makeRow(terminal.abbreviation, terminal.image));
        ++m_selected;
    }
    renumberFrom(before);
    rebuildImage();
}

void Editor::deleteTerminal()
{
    if (!m_station || m_selected < 1 || static_cast<size_t>(m_selected - 1) >= m_station->terminals.size())
        return;
    // Copied because m_selected is reset before the renumbering needs the row.
    const int row = m_selected;
    m_station->terminals.erase(m_station->terminals.begin() + (row - 1));
    {
        // Taking out the current item makes the list move on to a neighbour. With signals blocked
        // and the current item cleared, no other terminal is selected in its place, so repeating
        // the command cannot delete the next one unasked.
        const QSignalBlocker block(m_list);
        // takeTopLevelItem gives up ownership, so the item is deleted here.
        delete m_list->takeTopLevelItem(row);
        m_list->setCurrentItem(nullptr);
        m_list->clearSelection();
    }
    m_selected = -1;
    renumberFrom(row);
    // Closes the deleted terminal's pane before the image is replaced; with m_selected at -1 no
    // new pane opens.
    rebuildImage();
}

} // namespace tvk::offline
