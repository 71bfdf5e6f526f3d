/*
 * Shows a station's online tables beside a saved image of them and starts the save or restore that
 * the host asks for. RefreshData is the entry: it reads the host's parameters, rebuilds the flows
 * in the host's language, reads the coupler's basics, fills the online tree and then runs the
 * requested flow. The flows report back through two callbacks that refill the saved tree and
 * refresh the online grid. Rows in both trees stand in the same order as the data behind them, so
 * a row index doubles as an index into m_online or m_saved. Closing passes through the host's
 * close event or the destructor, with m_closing keeping the question about unsaved changes from
 * being asked twice.
 */
#include "services/offline/tablesync/TableSync.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/devcom/HvService.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "services/offline/archive/ArchiveStore.h"
#include "services/offline/editor/HexWindow.h"
#include "services/offline/tablesync/ProgressWindow.h"
#include "services/offline/tablesync/PropertyDialog.h"
#include "services/offline/tablesync/SelectionDialog.h"
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

using forms::MsgBox;

// One chooser is shared by all instances. While it is empty, the real file dialogs are shown.
TableSync::FileChooser& fileChooser()
{
    static TableSync::FileChooser chooser;
    return chooser;
}

// The counterpart for context menus: while it is empty, the menu is executed on screen.
TableSync::MenuChooser& menuChooser()
{
    static TableSync::MenuChooser chooser;
    return chooser;
}

void error(QWidget* owner, const QString& text)
{
    MsgBox::show(owner, text, caption(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
}

// Decimal digits accumulated as the host's numbers are read: value * 10 + (character - '0').
int accumulate(const QString& text)
{
    // Text "1031" runs through 1, 10, 103 and 1031. Empty text gives 0.
    int value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

// Builds one half of the window: a title above a vertical splitter with the tree on top and the
// grid below. The created widgets go back through the reference parameters, and Qt's parent chain
// owns them once the returned box is put into a splitter. The object names of title and grid are
// derived from treeName.
QWidget* pane(QLabel*& title, const QString& text, QTreeWidget*& tree, const QString& treeName, HexWindow*& grid,
              const QString& splitterName, QWidget*& lower)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title = new QLabel(text, box);
    title->setObjectName(treeName + QStringLiteral("Title"));
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    layout->addWidget(title);
    auto* split = new QSplitter(Qt::Vertical, box);
    split->setObjectName(splitterName);
    tree = new QTreeWidget(split);
    tree->setObjectName(treeName);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    grid = new HexWindow(lower);
    grid->setObjectName(treeName + QStringLiteral("Grid"));
    // Mouse events pass through the grid to the widget beneath, so it cannot be operated with the
    // mouse.
    grid->setAttribute(Qt::WA_TransparentForMouseEvents);
    lowerLayout->addWidget(grid);
    // Hidden until a table row is selected; a device row has no registers to show.
    grid->hide();
    layout->addWidget(split, 1);
    return box;
}

} // namespace

// Hands back the chooser that was in force, so that a caller can put it back afterwards. An empty
// chooser brings the dialogs back.
TableSync::FileChooser TableSync::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(fileChooser());
    fileChooser() = std::move(chooser);
    return previous;
}

TableSync::MenuChooser TableSync::setMenuChooser(MenuChooser chooser)
{
    MenuChooser previous = std::move(menuChooser());
    menuChooser() = std::move(chooser);
    return previous;
}

// Builds a usable window in English before the host has told its language; RefreshData replaces
// the progress window and the flows later.
TableSync::TableSync(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableSync"));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("CTableSyncSplitter"));
    m_splitter->addWidget(pane(m_onlineTitle, QStringLiteral("Online - Station"), m_onlineTree,
                               QStringLiteral("COnlineTreeWindow"), m_onlineGrid, QStringLiteral("COnlineSplitter"),
                               m_onlinePane));
    m_splitter->addWidget(pane(m_savedTitle, text(TxtOfflineSettings, 0), m_savedTree,
                               QStringLiteral("CSyncTreeWindow"), m_savedGrid, QStringLiteral("CSyncSplitter"),
                               m_savedPane));
    // Renaming starts with the edit key or a click on a row already selected. It also needs the
    // editable flag that fillSavedTree sets on each row.
    m_savedTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setFocusProxy(m_savedTree);

    // The progress window comes first because the flows are constructed with a reference to it.
    m_progress = std::make_unique<ProgressWindow>(this, 0);
    m_flows = std::make_unique<SyncFlows>(m_access, m_online, m_saved, *this, *m_progress, 0, this);
    m_flows->savedChanged = [this] { fillSavedTree(); };
    m_flows->onlineWritten = [this](int pos, int number) { refreshOnlineGrid(pos, number); };
    connect(m_onlineTree, &QTreeWidget::currentItemChanged, this, [this] { onlineSelected(); });
    connect(m_savedTree, &QTreeWidget::currentItemChanged, this, [this] { savedSelected(); });
    connect(m_savedTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { savedRenamed(item); });
    // The menu acts on the current row, so the row under the pointer is made current first. A
    // click on empty space leaves the current row as it was.
    connect(m_savedTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* item = m_savedTree->itemAt(p))
            m_savedTree->setCurrentItem(item);
        showSavedMenu(m_savedTree->viewport()->mapToGlobal(p));
    });
    connect(m_onlineTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        showOnlineMenu(m_onlineTree->viewport()->mapToGlobal(p));
    });
}

// The order matters: the question about unsaved changes comes before storeSettings, so that a file
// name changed by saving is the one stored. The callbacks are cleared last because m_flows
// outlives this body and must not call into a window being taken down.
TableSync::~TableSync()
{
    if (m_host)
        m_host->removeEventFilter(this);
    if (!m_closing)
        m_flows->askSaveChanges(false);
    storeSettings();
    m_flows->savedChanged = nullptr;
    m_flows->onlineWritten = nullptr;
}

// The unload event is posted through a zero timer, so it is emitted only after the running call,
// such as RefreshData, has returned to the event loop. Setting m_closing at once also means that
// no question about unsaved changes follows.
void TableSync::requestClose()
{
    m_closeRequested = true;
    m_closing = true;
    QTimer::singleShot(0, this, [this] { emit ObjectEvent(QLatin1String(kEventReqUnload), {}); });
}

QVariant TableSync::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    // The parent window is watched so that eventFilter can hold back its closing. The check of
    // m_host keeps a second call from installing the filter again.
    if (!m_host && parentWidget()) {
        m_host = parentWidget();
        m_host->installEventFilter(this);
    }
    // 1. The host's parameters.
    const QString params = UserData.toString();
    if (!UserData.isValid() || params.isEmpty()) {
        error(this, QStringLiteral("No UserData"));
        requestClose();
        return {};
    }
    xml::Document doc;
    if (!doc.loadXML(params)) {
        error(this, QStringLiteral("Invalid UserData"));
        requestClose();
        return {};
    }
    // 2. Language and settings.
    if (const xml::Node lang = doc.selectSingleNode(QStringLiteral("/Params/LanguageId")))
        m_language = languageOf(accumulate(lang.text()));
    // The constructor set this title in English, so it is set anew now that the language is known.
    m_savedTitle->setText(text(TxtOfflineSettings, m_language).left(80));
    // The old flows were built on the old progress window, so both are replaced together. The
    // callbacks belong to the flows object and have to be set again on the new one.
    m_progress = std::make_unique<ProgressWindow>(this, m_language);
    m_flows = std::make_unique<SyncFlows>(m_access, m_online, m_saved, *this, *m_progress, m_language, this);
    m_flows->savedChanged = [this] { fillSavedTree(); };
    m_flows->onlineWritten = [this](int pos, int number) { refreshOnlineGrid(pos, number); };
    const xml::Node company = doc.selectSingleNode(QStringLiteral("/Params/CompanyId"));
    // Any other company, or none, is told in a message but does not end the call. The settings are
    // then not loaded, and since m_settingsLoaded stays false they are not written at the end
    // either.
    if (company && accumulate(company.text()) == 0)
        loadSettings();
    else
        error(this, QStringLiteral("CompanyId"));
    // 3. The device object.
    m_devCom = objDevCom;
    // The access object gets a plain pointer; the smart pointer kept in m_devCom holds the device
    // object meanwhile.
    m_access.setDevice(m_devCom.get());
    // 4. What the coupler tells at start.
    if (!startupReads()) {
        requestClose();
        return {};
    }
    // 5. The online tree from the station document.
    if (Result r = buildOnlineTree(objDeviceNode, m_language, m_online); !r.ok()) {
        error(this, r.text);
        requestClose();
        return {};
    }
    // Selects the first device row, so the saved side's menu has an online device to offer as a
    // target.
    fillOnlineTree();
    // 6. The flow the host asked for.
    const xml::Node userData = doc.selectSingleNode(QStringLiteral("/Params/UserData"));
    // The number decides the flow: 2 restores, any other number saves. A text that is empty or not
    // a plain number closes the window without running either.
    const QString flow = userData ? userData.text() : QString();
    // At most nine digits are let through, so the largest value is 999999999 and toInt cannot
    // overflow.
    bool numeric = !flow.isEmpty() && flow.size() <= 9;
    for (QChar c : flow)
        numeric = numeric && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!numeric) {
        requestClose();
        return {};
    }
    // A restore without a file to restore from closes; one that read its file stays open.
    if (flow.toInt() == 2 ? m_flows->restoreStation() == SyncFlows::RestoreEnd::NoFile : !m_flows->saveStation())
        requestClose();
    return {};
}

bool TableSync::startupReads()
{
    // Shows the failure and tells whether the user wants the same step again.
    auto retry = [this](const Result& r) {
        return MsgBox::show(this, r.boxText(), caption(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel)
            == MsgBox::Result::Retry;
    };
    // The steps run in this order, and the next one starts only after the one before has
    // succeeded.
    const std::function<Result()> steps[] = {
        [this] { return m_access.readProcessImageInfo(); },
        [this] { return m_access.readCouplerType(); },
        [this] { return m_access.readDeviceTypes(); },
    };
    for (const auto& step : steps) {
        for (;;) {
            const Result r = step();
            // Positive codes such as ResultPartly count as success here, since ok() only asks for
            // a code of 0 or more.
            if (r.ok())
                break;
            // ResultFailed ends the start at once with a plain message. The other negative codes
            // offer Retry, which repeats this step only, or Cancel, which ends the start.
            if (r.code == ResultFailed) {
                error(this, r.boxText());
                return false;
            }
            if (!retry(r))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings.

QByteArray TableSync::encodeSettings(const QString& fileName)
{
    // Layout of the value: a byte 1, the length, then the name in the local 8-bit encoding. The
    // length counts bytes, not characters, and is therefore taken after the conversion.
    const QByteArray name = fileName.toLocal8Bit();
    QByteArray value;
    value.append(char(1));
    // Lengths up to 254 fit in one byte; 255 is the mark for a two-byte length, low byte first. A
    // name of 10 bytes starts 01 0A, one of 300 bytes (0x012C) starts 01 FF 2C 01.
    if (name.size() < 255) {
        value.append(char(name.size()));
    } else {
        // The length is capped at 65535 to fit two bytes, and the name is cut at the same limit
        // below so that both agree.
        const int n = std::min<qsizetype>(name.size(), 0xFFFF);
        value.append(char(0xFF));
        value.append(char(n & 0xFF));
        value.append(char((n >> 8) & 0xFF));
    }
    value.append(name.left(0xFFFF));
    return value;
}

// Reads what encodeSettings writes and gives nothing when the value is cut short. Each size check
// comes before the bytes it covers are read, because the registry may hold anything.
std::optional<QString> TableSync::decodeSettings(const QByteArray& value)
{
    if (value.size() < 2)
        return std::nullopt;
    // The first byte is skipped. For 01 FF 2C 01 the length is 0x2C + 0x01 * 256 = 300 and the
    // name starts at index 4.
    int at = 1;
    int length = static_cast<uint8_t>(value[at++]);
    if (length == 255) {
        if (value.size() < 4)
            return std::nullopt;
        length = static_cast<uint8_t>(value[at]) | (static_cast<uint8_t>(value[at + 1]) << 8);
        at += 2;
    }
    // Bytes after the name are tolerated; only a value too short is refused. A length of 0 is
    // valid and gives an empty name.
    if (value.size() < at + length)
        return std::nullopt;
    return QString::fromLocal8Bit(value.mid(at, length));
}

void TableSync::loadSettings()
{
    RegAccess reg;
    const QString key = ArchiveStore::key();
    // A missing key leaves m_settingsLoaded false, so storeSettings stays quiet at the end and
    // does not report the same key again.
    if (!reg.KeyExists(HKEY_CURRENT_USER, key)) {
        error(this, QStringLiteral("Registry Open\nHKEY_CURRENT_USER\\") + key + QStringLiteral("\nThe key does not exist."));
        return;
    }
    // Set before the value is read: a value that is missing or unreadable must not keep a new file
    // name from being stored later.
    m_settingsLoaded = true;
    QByteArray value;
    // A value that does not exist yet is normal and passes silently. If it can be read as a string
    // instead, it exists with the wrong type, and that is reported.
    if (!reg.ReadRegBinary(HKEY_CURRENT_USER, key, settingsValueName(), value)) {
        QString text;
        if (reg.ReadRegString(HKEY_CURRENT_USER, key, settingsValueName(), text))
            error(this, QStringLiteral("Registry Query\nHKEY_CURRENT_USER\\") + key + QLatin1Char('\\')
                            + settingsValueName() + QStringLiteral("\nThe data is invalid."));
        return;
    }
    if (const std::optional<QString> name = decodeSettings(value))
        m_saved.fileName = *name;
}

void TableSync::storeSettings()
{
    // Nothing is written unless loadSettings found the key, so a start that broke off early leaves
    // the registry as it was.
    if (!m_settingsLoaded)
        return;
    RegAccess reg;
    const QString key = ArchiveStore::key();
    if (!reg.KeyExists(HKEY_CURRENT_USER, key)) {
        // The message has no owner window because this runs from the destructor.
        error(nullptr, QStringLiteral("Registry Open for Set\nHKEY_CURRENT_USER\\") + key
                           + QStringLiteral("\nThe key does not exist."));
        return;
    }
    // This box tells a value that cannot be stored (a full disk), with the system's reason: the
    // program's report does not tell it again.
    const RegAccess::CallerTellsStoreFailures tells;
    if (!reg.WriteRegBinary(HKEY_CURRENT_USER, key, settingsValueName(), encodeSettings(m_saved.fileName))) {
        const QString system = reg.lastSystemError();
        error(nullptr, QStringLiteral("Registry Set\nHKEY_CURRENT_USER\\") + key + QLatin1Char('\\') + settingsValueName()
                           + (system.isEmpty() ? QString() : QLatin1Char('\n') + system));
    }
}

// ---------------------------------------------------------------------------------------------
// Prompts.

std::optional<QString> TableSync::saveFileName(const QString& current)
{
    // An installed chooser replaces the dialog, and its answer is returned as it is, without the
    // extension added below. The first argument is true for saving and false for opening.
    if (fileChooser())
        return fileChooser()(true, current);
    const QString name = forms::getSaveFileName(this, text(TxtSaveStationFile, m_language), current, text(TxtXmlFilter, m_language) + QStringLiteral(";;"));
    if (name.isEmpty())
        return std::nullopt;
    // Only a name without any extension gets one: "plant" becomes "plant.xml", while "plant.bak"
    // stays.
    return name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) || QFileInfo(name).suffix().size() > 0
        ? name
        : name + QStringLiteral(".xml");
}

std::optional<QString> TableSync::openFileName(const QString& current)
{
    if (fileChooser())
        return fileChooser()(false, current);
    // The dialog proposes the file last used, selected in its folder, as the save dialog does.
    forms::keepDialogsToThemselves();
    QFileDialog dialog(this, text(TxtOpenStationFile, m_language));
    dialog.setOptions(QFileDialog::ReadOnly);
    dialog.setNameFilter(text(TxtXmlFilter, m_language));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QFileInfo last(current);
    // The name is proposed only while the file still exists. The folder of an absolute path is
    // passed on in either case, so the dialog can start there even after the file is gone.
    const bool proposed = last.isAbsolute() && last.isFile();
    forms::openInDialogFolder(dialog, proposed ? last.fileName() : QString(),
                              last.isAbsolute() ? last.absolutePath() : QString());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool TableSync::choose(SelectionTree& tree)
{
    return SelectionDialog::run(tree, m_language, this);
}

// ---------------------------------------------------------------------------------------------
// Trees and grids.

void TableSync::fillOnlineTree()
{
    // Rows are added in the order of m_online and its children, which onlineSelected relies on
    // when it uses row numbers as indices.
    m_onlineTree->clear();
    for (const OnlineItem& device : m_online) {
        auto* top = new QTreeWidgetItem(m_onlineTree, {device.text});
        for (const OnlineItem& table : device.children)
            new QTreeWidgetItem(top, {table.text});
    }
    if (m_onlineTree->topLevelItemCount() > 0)
        m_onlineTree->setCurrentItem(m_onlineTree->topLevelItem(0));
}

// Rebuilds the saved tree after the image changed and keeps the selection by position, as the old
// rows are deleted.
void TableSync::fillSavedTree()
{
    const auto [device, table] = savedCurrent();
    // Building the rows raises change signals. While this flag is set, savedRenamed and
    // savedSelected ignore them, so half-built rows are not taken for user input.
    m_filling = true;
    // The grid points at a table inside m_saved, which may have been replaced, so it lets go
    // before anything else is done.
    m_savedGrid->setTable(nullptr);
    m_savedGrid->hide();
    m_savedTree->clear();
    for (const DeviceImage& d : m_saved.station.devices) {
        auto* top = new QTreeWidgetItem(m_savedTree, {nameOf(d)});
        top->setFlags(top->flags() | Qt::ItemIsEditable);
        for (const RegisterTable& t : d.tables) {
            auto* child = new QTreeWidgetItem(top, {t.name});
            child->setFlags(child->flags() | Qt::ItemIsEditable);
        }
        top->setExpanded(true);
    }
    m_filling = false;
    QTreeWidgetItem* select = nullptr;
    // With row (2, 1) current before, the same table is selected again if it is still there, else
    // device 2. If device 2 is gone, or nothing was current, the last device is taken.
    if (device >= 0 && device < m_savedTree->topLevelItemCount()) {
        select = m_savedTree->topLevelItem(device);
        if (table >= 0 && table < select->childCount())
            select = select->child(table);
    } else if (m_savedTree->topLevelItemCount() > 0) {
        select = m_savedTree->topLevelItem(m_savedTree->topLevelItemCount() - 1);
    }
    // Done after m_filling is cleared, so that savedSelected runs and shows the table.
    if (select)
        m_savedTree->setCurrentItem(select);
    m_savedTree->viewport()->update();
}

// Gives the row as {device, table}: the second table of the third device is {2, 1}, the device row
// itself {2, -1}, and no current row {-1, -1}.
std::pair<int, int> TableSync::onlineCurrent() const
{
    const QTreeWidgetItem* item = m_onlineTree->currentItem();
    if (!item)
        return {-1, -1};
    // Qt's index functions take non-const pointers although they change nothing, hence the casts.
    if (const QTreeWidgetItem* parent = item->parent())
        return {m_onlineTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)), parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))};
    return {m_onlineTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), -1};
}

// Same convention as onlineCurrent, but the indices refer to m_saved.station.devices and their
// tables.
std::pair<int, int> TableSync::savedCurrent() const
{
    const QTreeWidgetItem* item = m_savedTree->currentItem();
    if (!item)
        return {-1, -1};
    if (const QTreeWidgetItem* parent = item->parent())
        return {m_savedTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)), parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))};
    return {m_savedTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), -1};
}

namespace {

// The register selection a newly shown table keeps: that of the grid showing the previous table,
// or, when that had none, of the other side's grid.
struct CarriedSelection {
    bool any = false;
    int anchor = 0;
    int end = -1;

    // The positions are copied, so they remain usable after the grid has given up its table. The
    // replaced grid goes first; the other side only steps in when it has no selection.
    static CarriedSelection of(const HexWindow& replaced, const HexWindow& otherSide)
    {
        const HexWindow& from = replaced.hasSelection() ? replaced : otherSide;
        return {from.hasSelection(), from.selectionAnchor(), from.selectionEnd()};
    }
    void applyTo(HexWindow& grid) const
    {
        // Without a selection on either side the new grid is left alone.
        if (any)
            grid.setSelection(anchor, end);
    }
};

} // namespace

// Shows the registers of the selected online table, read from the device at each selection. For a
// device row or no row, the grid stays hidden.
void TableSync::onlineSelected()
{
    const auto [d, t] = onlineCurrent();
    const CarriedSelection carried = CarriedSelection::of(*m_onlineGrid, *m_savedGrid);
    // The grid points into m_shownOnline, so it must be detached before that object is destroyed.
    m_onlineGrid->setTable(nullptr);
    m_onlineGrid->hide();
    m_shownOnline.reset();
    if (d < 0 || t < 0)
        return;
    const OnlineItem& item = m_online[static_cast<size_t>(d)].children[static_cast<size_t>(t)];
    m_shownOnline = std::make_unique<OnlineTable>(item.pos, item.number, item.length);
    // Repeats the read until it succeeds or the user cancels. After a cancel the table is still
    // shown, with whatever m_shownOnline then holds.
    for (;;) {
        forms::Hourglass hourglass;
        const Result r = m_access.readRegisters(*m_shownOnline, 0, 0);
        // The wait cursor is released before the message box can open, so the user does not answer
        // it under an hourglass.
        hourglass.release();
        if (r.ok())
            break;
        if (MsgBox::show(this, r.boxText(), caption(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel)
            != MsgBox::Result::Retry)
            break;
    }
    m_onlineGrid->setTable(&m_shownOnline->table);
    carried.applyTo(*m_onlineGrid);
    m_onlineGrid->show();
}

// Called by the flows after a write. Only the table on display is read again; any other is read
// when it is next selected.
void TableSync::refreshOnlineGrid(int pos, int number)
{
    if (m_shownOnline && m_shownOnline->pos == pos && m_shownOnline->table.number == number) {
        m_access.readRegisters(*m_shownOnline, 0, 0);
        m_onlineGrid->update();
    }
}

void TableSync::savedSelected()
{
    if (m_filling)
        return;
    const auto [d, t] = savedCurrent();
    const CarriedSelection carried = CarriedSelection::of(*m_savedGrid, *m_onlineGrid);
    m_savedGrid->setTable(nullptr);
    m_savedGrid->hide();
    if (d < 0 || t < 0)
        return;
    // The grid works on the table inside m_saved, not on a copy. Whoever replaces or removes
    // tables has to detach the grid, as fillSavedTree does.
    m_savedGrid->setTable(&m_saved.station.devices[static_cast<size_t>(d)].tables[static_cast<size_t>(t)]);
    carried.applyTo(*m_savedGrid);
    m_savedGrid->show();
}

// Takes an edited label over into the saved image: for a device row into idText, for a table row
// into the table's name.
void TableSync::savedRenamed(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const QString label = item->text(0);
    QTreeWidgetItem* parent = item->parent();
    const int d = m_savedTree->indexOfTopLevelItem(parent ? parent : item);
    if (d < 0)
        return;
    DeviceImage& device = m_saved.station.devices[static_cast<size_t>(d)];
    QString& name = parent ? device.tables[static_cast<size_t>(parent->indexOfChild(item))].name : device.idText;
    if (label.isEmpty()) {   // an empty label is refused
        // Putting the old text back raises itemChanged again; the flag keeps that from entering
        // this method a second time.
        m_filling = true;
        item->setText(0, name);
        m_filling = false;
        return;
    }
    name = label;
}

// ---------------------------------------------------------------------------------------------
// Context menus.

void TableSync::showSavedMenu(const QPoint& globalPos)
{
    const auto [d, t] = savedCurrent();
    // No menu without a saved row, and none while a flow is running, since its commands would
    // interfere with that flow.
    if (d < 0 || m_flows->running())
        return;
    const DeviceImage& device = m_saved.station.devices[static_cast<size_t>(d)];
    // Position 0 is the coupler, which has tables; other positions are terminals, whose tables are
    // called channels. The captions below follow this.
    const bool coupler = posOf(device) == 0;
    // The online selection serves as a possible target for saved data that has no usable position
    // or number of its own.
    const auto [od, ot] = onlineCurrent();
    QMenu menu(this);
    QAction* restore = nullptr;
    QAction* properties = nullptr;
    if (t < 0) {
        restore = menu.addAction(text(coupler ? TxtRestoreCoupler : TxtRestoreTerminal, m_language));
        restore->setObjectName(QStringLiteral("mnuRestoreDevice"));
        // Disabled only if the saved device has no position and no online row is selected either,
        // as there would be no target.
        restore->setEnabled(!(od < 0 && posOf(device) < 0));
        menu.addSeparator();
        properties = menu.addAction(text(coupler ? TxtCouplerProperties : TxtTerminalProperties, m_language));
        properties->setObjectName(QStringLiteral("mnuDeviceProperties"));
    } else {
        const RegisterTable& table = device.tables[static_cast<size_t>(t)];
        restore = menu.addAction(text(coupler ? TxtRestoreTable : TxtRestoreChannel, m_language));
        restore->setObjectName(QStringLiteral("mnuRestoreTable"));
        const bool posDefined = posOf(device) >= 0 && posOf(device) <= 255;
        const bool numberDefined = table.number >= 0 && table.number <= 127;
        // A table numbered 0 to 127 needs a position from 0 to 255 or a selected online row. With
        // a number outside that range, a table row must be selected online. Number 5 at position 3
        // is thus enabled without any online selection, number -1 is not.
        restore->setEnabled(numberDefined ? (posDefined || od >= 0) : ot >= 0);
        menu.addSeparator();
        properties = menu.addAction(text(coupler ? TxtTableProperties : TxtChannelProperties, m_language));
        properties->setObjectName(QStringLiteral("mnuTableProperties"));
    }
    QAction* chosen = menuChooser() ? menuChooser()(menu) : menu.exec(globalPos);
    // No action comes back when the menu is dismissed. The enabled check matters for an installed
    // chooser, which could return a disabled entry.
    if (!chosen || !chosen->isEnabled())
        return;
    if (chosen == restore) {
        if (t < 0)
            m_flows->restoreDeviceCommand(d, od);
        else
            m_flows->restoreTableCommand(d, t, od, ot);
        return;
    }
    DeviceImage& target = m_saved.station.devices[static_cast<size_t>(d)];
    if (t < 0) {
        // The new position goes into idNumber2 of the saved device; when the dialog gives no
        // value, nothing changes.
        if (const auto pos = PropertyDialog::run(PropertyDialog::Kind::Position, m_language, posOf(target),
                                                 typeOf(target), posOf(target), globalPos, this))
            target.idNumber2 = *pos;
        return;
    }
    RegisterTable& table = target.tables[static_cast<size_t>(t)];
    if (const auto length = PropertyDialog::run(PropertyDialog::Kind::Length, m_language, table.length, table.number,
                                                posOf(target), globalPos, this)) {
        table.length = *length;
        // The grid is given the same table again because its length has changed under it.
        m_savedGrid->setTable(&table);
        m_savedGrid->update();
    }
}

// The reboot applies to the whole station, so the menu does not depend on the selected row.
void TableSync::showOnlineMenu(const QPoint& globalPos)
{
    if (m_flows->running())
        return;
    QMenu menu(this);
    QAction* reboot = menu.addAction(text(TxtReboot, m_language));
    reboot->setObjectName(QStringLiteral("mnuReboot"));
    QAction* chosen = menuChooser() ? menuChooser()(menu) : menu.exec(globalPos);
    // A dismissed menu returns null, which never equals the action.
    if (chosen == reboot)
        this->reboot();
}

// Asks the device to reset its software; any result other than 0 is reported as a failure.
void TableSync::reboot()
{
    forms::Hourglass hourglass;
    devcom::HvService service;
    const int32_t result = service.ResetSoftwareReq(m_devCom.get());
    hourglass.release();
    if (result != 0)
        error(this, QStringLiteral("Reboot failed: Call of ResetSoftwareReq failed"));
}

// ---------------------------------------------------------------------------------------------
// Closing.

bool TableSync::eventFilter(QObject* watched, QEvent* event)
{
    // Only the close event of the host window is of interest; all other events go on unchanged.
    // Ignoring the event and returning true keeps the window open.
    if (watched == m_host && event->type() == QEvent::Close) {
        // A running flow ends (or is cancelled) before the window may close.
        if (m_flows->running()) {
            event->ignore();
            return true;
        }
        if (!m_closing) {
            // A false answer means that the window has to stay open.
            if (!m_flows->askSaveChanges(true)) {
                event->ignore();
                return true;
            }
            // Remembered so that neither a further close event nor the destructor asks again.
            m_closing = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tvk::offline::sync
