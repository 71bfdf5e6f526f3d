#include "app/shell/frmMain.h"

#include "platform/forms/DecimalSeparator.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/Globals.h"
#include "app/core/SettingsReport.h"
#include "app/core/clsCommon.h"
#include "app/shell/LeavingNote.h"
#include "app/shell/CloseWait.h"
#include "app/shell/DocumentPlacement.h"
#include "app/shell/IconSet.h"
#include "app/shell/MainMenus.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/RegistryHelpers.h"
#include "app/shell/WindowPartKeys.h"
#include "app/shell/WindowReturn.h"
#include "app/shell/frmMainShared.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "interfaces/ComError.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/ControlNames.h"
#include "viewkit/ActionKeys.h"
#include "platform/forms/ContextMenuKey.h"
#include "platform/forms/CurrentRowMark.h"
#include "platform/forms/ElidedTextTips.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"
#include "interfaces/Language.h"
#include "platform/forms/KeyModifiers.h"
#include "viewkit/TypedEntries.h"

namespace tvk::app {

using forms::pixelsToTwips;
using forms::twipsToPixels;

namespace {

// Sizes of the design, in twips.
constexpr int kDesignClientWidth = 13290;
constexpr int kDesignClientHeight = 10710;
constexpr int kDesignPicMDIWidth = 4580;
constexpr int kPicMDIHorHeight = 1575;
constexpr int kImgSplitterHorHeight = 100;

// The splitter strip: forwards its mouse events in twips, relative to the strip.
class SplitterStrip : public QWidget {
public:
    using Handler = std::function<void(int button, int shift, int x, int y)>;
    SplitterStrip(QWidget* parent, Handler down, Handler move, Handler up)
        : QWidget(parent), m_down(std::move(down)), m_move(std::move(move)), m_up(std::move(up))
    {
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { forward(m_down, e); }
    void mouseMoveEvent(QMouseEvent* e) override { forward(m_move, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { forward(m_up, e); }

private:
    static int buttonOf(Qt::MouseButtons b)
    {
        return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    }
    static int shiftOf(Qt::KeyboardModifiers m)
    {
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    }
    void forward(const Handler& h, QMouseEvent* e)
    {
        const QPoint p = e->position().toPoint();
        h(buttonOf(e->buttons() | e->button()), shiftOf(e->modifiers()), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
        e->accept();
    }
    Handler m_down, m_move, m_up;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction: the controls as designed.

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(IconSet::windowIcon());
    buildControls();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    dropTypedEntriesOnClose(this);
    resize(twipsToPixels(kDesignClientWidth), twipsToPixels(kDesignClientHeight));
    // The window serves the project's online event through its own handler (bound by the load).
    m_onlineHandler = new OnlineHandler(*this, this);
    m_onlineHandler->setObjectName(QStringLiteral("OnlineHandler"));
    // The tree's pictures come from the window's image list.
    modTreeView::setIconProvider([](int index) { return IconSet::treeImage(index); });
}

frmMain::~frmMain()
{
    // Nothing may keep pointing into this window once it is gone.
    if (globals().gtxtLogBox == m_txtLogBox)
        globals().gtxtLogBox = nullptr;
    gcolViews().clear();
    delete m_scriptInitTerm.data();   // the window's one terminal script tool, shown or not
}

void frmMain::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MDIClient"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    m_picMDI = new QWidget(central);
    m_picMDI->setObjectName(QStringLiteral("picMDI"));
    m_picMDI->installEventFilter(this);
    row->addWidget(m_picMDI);

    m_tvTreeView = new QTreeWidget(m_picMDI);
    m_tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    m_tvTreeView->setHeaderHidden(true);
    m_tvTreeView->setColumnCount(1);
    m_tvTreeView->setRootIsDecorated(true);
    m_tvTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tvTreeView->setContextMenuPolicy(Qt::NoContextMenu);
    forms::ElidedTextTips::install(m_tvTreeView);   // an entry cut at the tree's width shows whole as its tooltip
    forms::markCurrentRowOnFocus(m_tvTreeView);
    m_tvTreeView->installEventFilter(this);
    connect(m_tvTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { tvTreeView_DblClick(); });

    auto handler = [this](void (frmMain::*f)(int, int, int, int)) {
        return [this, f](int b, int s, int x, int y) { (this->*f)(b, s, x, y); };
    };
    m_imgSplitter = new SplitterStrip(m_picMDI, handler(&frmMain::imgSplitter_MouseDown),
                                      handler(&frmMain::imgSplitter_MouseMove), handler(&frmMain::imgSplitter_MouseUp));
    m_imgSplitter->setObjectName(QStringLiteral("imgSplitter"));

    m_picSplitter = new QWidget(m_picMDI);
    m_picSplitter->setObjectName(QStringLiteral("picSplitter"));
    m_picSplitter->setAutoFillBackground(true);
    QPalette barPalette = m_picSplitter->palette();
    barPalette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_picSplitter->setPalette(barPalette);
    m_picSplitter->hide();

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    row->addWidget(m_mdiArea, 1);

    m_picMDIHor = new QWidget(central);
    m_picMDIHor->setObjectName(QStringLiteral("picMDIHor"));
    m_picMDIHor->setFixedHeight(twipsToPixels(kPicMDIHorHeight));
    m_picMDIHor->installEventFilter(this);
    column->addWidget(m_picMDIHor);

    m_imgSplitterHor = new QWidget(m_picMDIHor);
    m_imgSplitterHor->setObjectName(QStringLiteral("imgSplitterHor"));
    m_imgSplitterHor->setCursor(Qt::SizeVerCursor);
    m_picSplitterHor = new QWidget(m_picMDIHor);
    m_picSplitterHor->setObjectName(QStringLiteral("picSplitterHor"));
    m_picSplitterHor->hide();
    m_txtLogBox = new QPlainTextEdit(m_picMDIHor);
    m_txtLogBox->setObjectName(QStringLiteral("txtLogBox"));
    m_txtLogBox->setReadOnly(true);
    m_txtLogBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Reached by Tab or F6, the report box shows a caret that the arrow keys move through its lines.
    m_txtLogBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_imgSplitterHor->lower();   // the strip lies under the report box, which fills the pane

    setCentralWidget(central);
    // Tab, F6, Ctrl+Tab and Esc move between the tree, the document windows and the report box;
    // the tree and the report box frame themselves in the highlight colour while they have the focus.
    m_partKeys = new WindowPartKeys(this, m_tvTreeView, m_mdiArea, m_txtLogBox);
    // A dialog or box that closes hands the keyboard back, with or without a window manager.
    new WindowReturn(this);
    forms::installContextMenuKeys(QCoreApplication::instance());   // Shift+F10 and the menu key
    WindowPartKeys::showFocusFrame(m_tvTreeView);
    WindowPartKeys::showFocusFrame(m_txtLogBox);
    // An access key inside a document window presses its own button before the menu bar's, and
    // every action takes what is being typed first.
    ActionKeys::watch();

    // The pane as designed.
    m_pane.picMDIWidth = kDesignPicMDIWidth;
    m_pane.treeWidth = kDesignPicMDIWidth - kStripWidth;
    m_pane.treeHeight = kDesignClientHeight;
    m_pane.stripLeft = m_pane.treeWidth;
    m_pane.stripWidth = kStripWidth;
    m_pane.stripHeight = kDesignClientHeight;
    m_pane.barWidth = kStripWidth / 2;
    m_pane.barHeight = kDesignClientHeight - 20;
    applyPaneGeometry();
}

void frmMain::buildMenus()
{
    for (const MenuItemDef& def : MainMenus::items()) {
        const QString name = forms::controlName(def.array, def.index);
        if (def.parentArray.isEmpty()) {   // a top menu
            QMenu* menu = menuBar()->addMenu(def.german);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            m_menus[name] = menu;
            m_items[name] = menu->menuAction();
            continue;
        }
        QMenu* parentMenu = m_menus[forms::controlName(def.parentArray, def.parentIndex)];
        if (!parentMenu)
            continue;
        QAction* action = nullptr;
        if (def.hasSubmenu) {
            QMenu* sub = parentMenu->addMenu(def.german);
            sub->setObjectName(name);
            m_menus[name] = sub;
            action = sub->menuAction();
        } else {
            action = new QAction(def.separator ? QString() : def.german, parentMenu);
            action->setSeparator(def.separator);
            parentMenu->addAction(action);
            if (!def.separator) {
                const QString array = def.array;
                const int index = def.index;
                connect(action, &QAction::triggered, this, [this, array, index] { menuTriggered(array, index); });
            }
        }
        action->setObjectName(name);
        action->setCheckable(def.checkable);
        action->setChecked(def.checked);
        action->setEnabled(def.enabled);
        action->setVisible(def.visible);
        if (!def.shortcut.isEmpty())
            action->setShortcut(QKeySequence(def.shortcut));
        // Logout and Exit close every view: what is being typed there is dropped, not written.
        if ((def.array == QLatin1String("mnuOnlineItem") && def.index == 2)
            || (def.array == QLatin1String("mnuProjectItem") && def.index == 21))
            markClosingAction(action);
        m_items[name] = action;
    }
}

void frmMain::setToolButtonTip(QAction* button, const QString& tip)
{
    button->setText(tip);
    button->setToolTip(tip);
}

void frmMain::buildToolBar()
{
    m_tbToolBar = addToolBar(QStringLiteral("tbToolBar"));
    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setFloatable(false);
    m_tbToolBar->setFixedHeight(twipsToPixels(420));
    m_tbToolBar->setIconSize(QSize(16, 16));
    for (const ToolButtonDef& def : MainMenus::toolButtons()) {
        auto* action = new QAction(m_tbToolBar);
        action->setObjectName(forms::controlName(QStringLiteral("tbToolBar"), def.position));
        action->setProperty("Key", def.key);
        action->setSeparator(def.separator);
        if (def.key == QLatin1String("OfflineLog"))
            markClosingAction(action);
        if (!def.separator) {
            action->setIcon(IconSet::toolbarImage(def.key));
            // The text is what a tooltip falls back to: the shown tooltip, never the key.
            setToolButtonTip(action, MainMenus::shownToolTip(def, 0));
            action->setCheckable(def.checkable);
            action->setChecked(def.checkable);   // the two pane buttons are pressed at start
            const QString key = def.key;
            connect(action, &QAction::triggered, this, [this, action, key] {
                if (action->isCheckable())   // their state follows the pane, not the click
                    action->setChecked(!action->isChecked());
                tbToolBar_ButtonClick(key);
            });
        }
        m_tbToolBar->addAction(action);
        m_buttons.append(action);
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    const char* keys[] = {"Status", "OnlineStatus", "Date", "Time"};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(forms::controlName(QStringLiteral("sbStatusBar"), i + 1));
        panel->setProperty("Key", QString::fromLatin1(keys[i]));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            bar->addWidget(panel, 1);
        else
            bar->addPermanentWidget(panel);
        m_panels.append(panel);
    }
    auto tick = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = forms::interfaceDateLocale(LanguageHelper::current());
        m_panels[2]->setText(locale.toString(now.date(), QLocale::ShortFormat));
        // With its seconds in either language (the German short form has none).
        m_panels[3]->setText(locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
    };
    tick();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, tick);
    m_clock->start();
}

// ---------------------------------------------------------------------------------------------
// Controls by name.

QAction* frmMain::menuItem(const QString& array, int index) const
{
    const auto it = m_items.find(forms::controlName(array, index));
    return it == m_items.end() ? nullptr : it->second;
}

QMenu* frmMain::topMenu(const QString& name) const
{
    const auto it = m_menus.find(name);
    return it == m_menus.end() ? nullptr : it->second;
}

QAction* frmMain::toolButton(int position) const
{
    return position >= 1 && position <= m_buttons.size() ? m_buttons[position - 1] : nullptr;
}

QAction* frmMain::toolButton(const QString& key) const
{
    for (QAction* a : m_buttons) {
        if (!key.isEmpty() && a->property("Key").toString() == key)
            return a;
    }
    return nullptr;
}

QLabel* frmMain::statusPanel(int number) const
{
    return number >= 1 && number <= m_panels.size() ? m_panels[number - 1] : nullptr;
}

QList<QMdiSubWindow*> frmMain::documentWindows() const
{
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (!sub->isHidden())
            open.append(sub);
    }
    return open;
}

QString frmMain::commonKey() const
{
    return clsCommon::instance().CompanyRegKey();
}

QString frmMain::readOrDefault(const QString& name, const QString& defaultText)
{
    RegAccess reg;
    const QString key = commonKey();
    QString text;
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, name, text))
        return text;
    reg.WriteRegString(HKEY_CURRENT_USER, key, name, defaultText);
    if (reg.ReadRegString(HKEY_CURRENT_USER, key, name, text))
        return text;
    return defaultText;   // the registry cannot be written: the default holds for this run
}

// ---------------------------------------------------------------------------------------------
// Load and unload.

void frmMain::MDIForm_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    clsCommon& common = clsCommon::instance();
    const QString key = commonKey();

    // 1. Placement.
    const int left = clsCommon::leadingNumber(readOrDefault(QStringLiteral("MainLeft"), QStringLiteral("1000")));
    const int top = clsCommon::leadingNumber(readOrDefault(QStringLiteral("MainTop"), QStringLiteral("1000")));
    const int width = clsCommon::leadingNumber(readOrDefault(QStringLiteral("MainWidth"), QStringLiteral("20000")));
    const int height = clsCommon::leadingNumber(readOrDefault(QStringLiteral("MainHeight"), QStringLiteral("20000")));
    move(twipsToPixels(left), twipsToPixels(top));
    resize(std::max(1, twipsToPixels(width)), std::max(1, twipsToPixels(height)));
    forms::fitToScreen(this);   // the first start's 20000 twips exceed most screens

    // 2. The panel-link channel is offered beside the other two.

    // 3. Caption (the language switch below gives the full one).
    setWindowTitle(QStringLiteral("Tarvik"));

    // 4. An empty document.
    fNewDocument();

    // 5. The project's online event and the settings object's events.
    m_onlineHandler->bind(clsProject::instance());
    connect(&common, &clsCommon::ChangedLanguage, this, &frmMain::TorvCommon_ChangedLanguage, Qt::UniqueConnection);
    connect(&common, &clsCommon::ChangedDevChannel, this, &frmMain::TorvCommon_ChangedDevChannel,
            Qt::UniqueConnection);

    // 6. Language: the per-machine value decides.
    {
        RegAccess reg;
        const QString name = QStringLiteral("Language");
        QString machine;
        if (!reg.ReadRegString(HKEY_LOCAL_MACHINE, key, name, machine)) {
            reg.CreateRegString(HKEY_LOCAL_MACHINE, key, name, QStringLiteral("1"));
            machine = QStringLiteral("1");
        }
        QString user;
        const bool hasUser = reg.ReadRegString(HKEY_CURRENT_USER, key, name, user);
        if (machine == QLatin1String("1")) {
            if (hasUser && user.trimmed() == QLatin1String("0"))
                reg.WriteRegString(HKEY_CURRENT_USER, key, name, QStringLiteral("1"));
            common.setLanguageType(1);
        } else if (machine == QLatin1String("0")) {
            if (hasUser && user.trimmed() == QLatin1String("1"))
                reg.WriteRegString(HKEY_CURRENT_USER, key, name, QStringLiteral("0"));
            common.setLanguageType(0);
        }
        TorvCommon_ChangedLanguage(common.LanguageType());
    }

    // 7. Menus by access level and online state.
    fSetMenuState();

    // 8. The tree (this closes the document of step 4).
    fRefreshTree();

    // 9. Report pane.
    forms::placeTwips(m_imgSplitterHor, 0, 0, pixelsToTwips(m_picMDIHor->width()), kImgSplitterHorHeight);
    m_txtLogBox->setGeometry(0, 0, m_picMDIHor->width(), m_picMDIHor->height());

    // 10. The picture-upload view is offered only when it can be created. The probe's window is
    // not kept.
    {
        frmDocument probe;
        const bool available = probe.fValidateSpecificMenuItems(QLatin1String(kPictureUploadView));
        if (QAction* loader = menuItem(kOnlineItems, 15))
            loader->setVisible(available);
    }
    // The declaration generator reads a file at creation, so it is offered without a probe.
    if (QAction* generator = menuItem(kOnlineItems, 17))
        generator->setVisible(com::ComponentRegistry::instance().isRegistered(QLatin1String(kPlcVarsView)));

    // 11. Channel check marks.
    TorvCommon_ChangedDevChannel(common.devChannel());

    // 12, 13. Station graphics and online monitoring.
    setOptionChecked(2, readOrDefault(QStringLiteral("EnableGraphic"), QStringLiteral("1")) == QLatin1String("1"));
    const bool monitoring = readOrDefault(QStringLiteral("EnableMonitor"), QStringLiteral("0")) == QLatin1String("1");
    setOptionChecked(3, monitoring);
    m_displayMode = monitoring ? 1 : 0;

    // 14. View options.
    const uint32_t hkcu = HKEY_CURRENT_USER;
    const QString optionKey = QLatin1String(kOptionKey);
    if (fWertLesen(hkcu, optionKey, QStringLiteral("Messagebox")).toString() == QLatin1String("0"))
        noviewMessageBox();
    else
        viewMessageBox();
    if (fWertLesen(hkcu, optionKey, QStringLiteral("Treeview")).toString() == QLatin1String("0"))
        noviewTreeView();
    else
        viewTreeView();
    if (fWertLesen(hkcu, optionKey, QStringLiteral("DeleteDevices")).toString() == QLatin1String("0"))
        noDeleteDevices();
    else
        DeleteDevices();

    // 15. Layout.
    MDIForm_Resize();
}

void frmMain::MDIForm_QueryUnload(int16_t& cancel, int16_t unloadMode)
{
    (void)unloadMode;
    cancel = 0;   // closing is never refused
}

void frmMain::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    RegAccess reg;
    clsCommon& common = clsCommon::instance();
    const QString key = common.CompanyRegKey();
    const uint32_t hkcu = HKEY_CURRENT_USER;

    // The settings kept at exit, in one change of the hive (all or none): when they cannot be stored
    // (a full disk) it is told before the window closes, since the report box goes with it.
    QStringList notStored;
    QString why;
    {
        std::vector<reg::Value> values;
        const auto keep = [&](const QString& name, const QString& text) {
            reg::Value v;
            v.name = name;
            v.text = text;
            values.push_back(v);
        };
        if (!isMinimized()) {
            keep(QStringLiteral("MainLeft"), QString::number(pixelsToTwips(x())));
            keep(QStringLiteral("MainTop"), QString::number(pixelsToTwips(y())));
            keep(QStringLiteral("MainWidth"), QString::number(pixelsToTwips(width())));
            keep(QStringLiteral("MainHeight"), QString::number(pixelsToTwips(height())));
        }
        keep(QStringLiteral("EnableGraphic"), optionChecked(2) ? QStringLiteral("1") : QStringLiteral("0"));
        keep(QStringLiteral("EnableMonitor"), optionChecked(3) ? QStringLiteral("1") : QStringLiteral("0"));
        QString firmware;
        if (reg.ReadRegString(hkcu, key, QStringLiteral("PathResFirmware"), firmware))
            keep(QStringLiteral("PathResFirmware"), common.PathFolderResFirmware());
        const RegAccess::CallerTellsStoreFailures tellsItself;
        if (!reg.WriteValues(hkcu, key, values)) {
            for (const reg::Value& v : values)
                notStored << v.name;
            why = reg.lastError().isEmpty() ? reg.lastSystemError() : reg.lastError();
        }
    }
    if (!notStored.isEmpty()) {
        const bool english = lang::isEnglish(LanguageHelper::current());
        forms::MsgBox::show(this,
                            settingsReport::text(LanguageHelper::current(), why) + QStringLiteral("\n\n")
                                + (english ? QStringLiteral("Not kept for the next start: %1.")
                                           : QStringLiteral("Für den nächsten Start nicht gespeichert: %1."))
                                      .arg(notStored.join(QStringLiteral(", "))),
                            QString(), forms::MsgBox::Icon::Exclamation);
    }

    // The views go before the port closes, as at a log-out: a view destroyed afterwards could not
    // bring back to zero the outputs it switched on nor give the lease back.
    closeViewsBeforeThePort();

    Globals& g = globals();
    g.gobjDevComSerial.reset();
    g.gobjDevComNelm.reset();
    // Nothing may write into the report box or point at the tree's items after this window: what
    // the close reports goes to the note that stands in the window's place.
    if (g.gtxtLogBox == m_txtLogBox)
        g.gtxtLogBox = nullptr;
    const QPointer<LeavingNote> note = LeavingNote::prepare();
    // What the views queued as they closed goes out first, off the window's thread; the program's
    // end waits for it (modStartup::fEndProgram).
    if (g.gobjDevCom)
        clsProject::instance().closePort(g.gobjDevCom);
    g.gobjDevCom.reset();
    g.gobjService.reset();
    gcolViews().clear();

    // Every other window of the program.
    const auto subs = m_mdiArea->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        (*it)->close();
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (*it != this && isClosableWindow(*it))
            (*it)->close();
    }
    // While the port still closes the note stands in the window's place, and says afterwards what the
    // station did not answer (it goes at once when there is nothing to wait for or to tell).
    if (note)
        note->shown();
}

void frmMain::closeViewsBeforeThePort()
{
    // Closed windows delete themselves later; the views in them are destroyed here, while the port
    // is still open, so that what they send as they go reaches the station.
    QList<QPointer<QObject>> closing;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        closing << QPointer<QObject>(sub);
        if (QWidget* inner = sub->widget())
            closing << QPointer<QObject>(inner);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != this)
            closing << QPointer<QObject>(top);
    }
    closeStationGraphs();
    fCloseDocuments();
    for (const QPointer<QObject>& object : closing) {
        if (object)
            QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
    }
}

QVariant frmMain::fEnd()
{
    close();   // unloads as closing the window does
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
    return {};
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (closeWaitsForHandler(this, event))
        return;
    int16_t cancel = 0;
    MDIForm_QueryUnload(cancel, 0);
    if (cancel) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

void frmMain::showEvent(QShowEvent* event)
{
    MDIForm_Load();
    QMainWindow::showEvent(event);
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MDIForm_Activate();
}

void frmMain::MDIForm_Activate()
{
    // Back from a box, a dialog or another program the focus returns to the control that had it
    // (with the entries typed there); the tree gets it only when none had it.
    if (QWidget* had = focusWidget(); had && had != this && had->window() == this && had->isVisible() && had->isEnabled()) {
        if (!had->hasFocus())
            had->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (m_tvTreeView->isVisible())
        m_tvTreeView->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Events of the tree and the panes.

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tvTreeView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            tvTreeView_KeyDown(13, key->modifiers());
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            && forms::commandModifiers(key->modifiers()) == (Qt::ControlModifier | Qt::ShiftModifier)) {
            tvTreeView_KeyDown(key->key() == Qt::Key_Left ? 37 : 39, key->modifiers());
            return true;
        }
    } else if (watched == m_picMDIHor && event->type() == QEvent::Resize) {
        picMDIHor_Resize();
    } else if (watched == m_picMDI && event->type() == QEvent::Resize) {
        MDIForm_Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tvk::app
