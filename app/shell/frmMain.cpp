#include "app/shell/frmMain.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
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
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/channels/frmParamHvDcCOM.h"   // the channel dialogs
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "app/core/AppStrings.h"
#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/ViewOpening.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/shell/IconSet.h"
#include "app/shell/MainMenus.h"
#include "app/shell/MenuState.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/RegistryHelpers.h"
#include "app/shell/TextInfos.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmHelp.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modFiles.h"
#include "app/station/modTreeView.h"
#include "interfaces/ClassIds.h"
#include "interfaces/ComError.h"
#include "interfaces/HvCfgData.h"
#include "interfaces/ViewContract.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Params.h"
#include "viewkit/ReportLine.h"

namespace tvk::app {

using forms::pixelsToTwips;
using forms::twipsToPixels;

namespace {

// Sizes of the design, in twips.
constexpr int kDesignClientWidth = 13290;
constexpr int kDesignClientHeight = 10710;
constexpr int kDesignPicMDIWidth = 4580;
constexpr int kTreePaneWidth = 4380;      // after a tree refresh, until the user drags the splitter
constexpr int kPicMDIHorHeight = 1575;
constexpr int kStripWidth = 100;
constexpr int kImgSplitterHorHeight = 100;
constexpr int kSplitterMargin = 500;
constexpr int kTreeIndent = 200;

const char kPlaceholderProgId[] = "clsNotAvailable";
const char kPictureUploadProgId[] = "ImageSendCtrl.View";
const char kServicesProgId[] = "TvkTerm.Functions";
const char kPlcVarsProgId[] = "TvkPlcVars.clsListSPSVariables";
using forms::kCrLf;

const QString kProject = QStringLiteral("mnuProjectItem");
const QString kOnline = QStringLiteral("mnuOnlineItem");
const QString kOption = QStringLiteral("mnuOptionItem");
const QString kView = QStringLiteral("mnuOptionAnsichtItem");
const QString kLanguage = QStringLiteral("mnuLanguageItem");
const QString kChannel = QStringLiteral("mnuDevChannelItem");
const QString kCoupler = QStringLiteral("mnuOnlineCouplerItem");
const QString kTerminal = QStringLiteral("mnuOnlineTerminalItem");

// Menu arrays whose check marks the program sets: a click does not toggle them by itself.
bool checkedByProgram(const QString& array)
{
    return array == kLanguage || array == kChannel || array == kView;
}

bool hasStationGraphTag(const QWidget* w)
{
    return w && w->property(frmMain::kTagProperty).toString() == QLatin1String(frmMain::kStationGraphTag);
}

// A top-level window of the program that closing the documents (or the program) closes: a visible
// window, not a popup or tooltip. Hidden windows belong to whoever holds them.
bool isClosableWindow(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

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
    m_imgSplitterHor->lower();   // the strip lies under the report box, which fills the pane

    setCentralWidget(central);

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
        m_panels[2]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        m_panels[3]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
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
        const bool available = probe.fValidateSpecificMenuItems(QLatin1String(kPictureUploadProgId));
        if (QAction* loader = menuItem(kOnline, 15))
            loader->setVisible(available);
    }
    // The declaration generator reads a file at creation, so it is offered without a probe.
    if (QAction* generator = menuItem(kOnline, 17))
        generator->setVisible(com::ComponentRegistry::instance().isRegistered(QLatin1String(kPlcVarsProgId)));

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

    if (!isMinimized()) {
        reg.WriteRegString(hkcu, key, QStringLiteral("MainLeft"), QString::number(pixelsToTwips(x())));
        reg.WriteRegString(hkcu, key, QStringLiteral("MainTop"), QString::number(pixelsToTwips(y())));
        reg.WriteRegString(hkcu, key, QStringLiteral("MainWidth"), QString::number(pixelsToTwips(width())));
        reg.WriteRegString(hkcu, key, QStringLiteral("MainHeight"), QString::number(pixelsToTwips(height())));
    }
    reg.WriteRegString(hkcu, key, QStringLiteral("EnableGraphic"), optionChecked(2) ? QStringLiteral("1") : QStringLiteral("0"));
    reg.WriteRegString(hkcu, key, QStringLiteral("EnableMonitor"), optionChecked(3) ? QStringLiteral("1") : QStringLiteral("0"));
    QString firmware;
    if (reg.ReadRegString(hkcu, key, QStringLiteral("PathResFirmware"), firmware))
        reg.WriteRegString(hkcu, key, QStringLiteral("PathResFirmware"), common.PathFolderResFirmware());

    Globals& g = globals();
    g.gobjDevComSerial.reset();
    g.gobjDevComNelm.reset();
    if (g.gobjDevCom) {
        try {
            g.gobjDevCom->PortClose();
        } catch (const ComError& e) {
            reportLine(QStringLiteral("PortClose: ") + QString::fromStdString(e.what()));
        }
    }
    g.gobjDevCom.reset();
    g.gobjService.reset();

    // Nothing may write into the report box or point at the tree's items after this window.
    if (g.gtxtLogBox == m_txtLogBox)
        g.gtxtLogBox = nullptr;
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
    if (m_tvTreeView->isVisible())
        m_tvTreeView->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Documents.

QMdiSubWindow* frmMain::addDocument(QWidget* widget, const QString& caption)
{
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    widget->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    const QSize area = m_mdiArea->size();
    sub->resize(std::max(320, area.width() * 3 / 4), std::max(240, area.height() * 3 / 4));
    sub->show();
    return sub;
}

frmDocument* frmMain::newDocumentWindow(const QString& caption)
{
    auto* doc = new frmDocument;
    addDocument(doc, caption);
    return doc;
}

void frmMain::fNewDocument()
{
    ++m_documentCounter;
    newDocumentWindow(QStringLiteral("Document ") + QString::number(m_documentCounter));
}

void frmMain::fCloseDocuments()
{
    const auto subs = m_mdiArea->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (hasStationGraphTag(sub) || hasStationGraphTag(sub->widget()))
            continue;
        sub->close();
    }
    QWidget* splash = nullptr;
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        QWidget* w = *it;
        if (w->objectName() == QLatin1String("frmSplash")) {
            splash = w;
            continue;
        }
        if (w == this || w->objectName() == QLatin1String("frmMain") || hasStationGraphTag(w)
            || w->objectName() == QLatin1String(frmHelp::kObjectName))
            continue;
        if (isClosableWindow(w))
            w->close();
    }
    if (splash)
        splash->hide();
    QCoreApplication::processEvents();
}

void frmMain::closeStationGraphs()
{
    const auto subs = m_mdiArea->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (hasStationGraphTag(*it) || hasStationGraphTag((*it)->widget()))
            (*it)->close();
    }
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (*it != this && hasStationGraphTag(*it) && isClosableWindow(*it))
            (*it)->close();
    }
    QCoreApplication::processEvents();
}

void frmMain::fShowStationGraph(bool show, int displayMode)
{
    if (!show) {
        closeStationGraphs();
        return;
    }
    const QString tag = QLatin1String(kStationGraphTag);
    frmDocument* doc = newDocumentWindow(tag);
    doc->setProperty(kTagProperty, tag);
    if (QWidget* sub = doc->parentWidget())
        sub->setProperty(kTagProperty, tag);
    const QString userData = displayMode >= 0 && displayMode <= 2 ? Params::graphicsText(displayMode) : QString();
    // The station graphics as registered under their class id; without them the placeholder view.
    const auto graphics = com::ComponentRegistry::instance().find(clsid::kStationGraph);
    const QString progId = graphics ? graphics->progId : QLatin1String(clsid::kStationGraphProgId);
    Globals& g = globals();
    xml::Node station = g.gobjTreeStation;
    DevComPtr devCom = g.gobjDevCom;   // the shell's own object stays whatever the view does
    doc->fKonstructor(station, devCom, progId, userData);
    g.gobjTreeStation = station;   // the graphics may hand back the station node
}

void frmMain::fReadTextInfos(xml::Node& station)
{
    // The station number is asked of the active channel's device object, as the registers are.
    const Globals& g = globals();
    TextInfos::fReadTextInfos(station, g.gobjDevCom.get(), g.gobjService.get());
}

void frmMain::fCalculateMapping()
{
    Globals& g = globals();
    QString error;
    std::unique_ptr<QObject> object(com::ComponentRegistry::instance().create(clsid::kHvCfgData, &error));
    auto* cfgData = dynamic_cast<IHvCfgData*>(object.get());
    if (!cfgData) {
        modLogger::writeLog(QStringLiteral("Mapping: ")
                            + (object ? QStringLiteral("%1 offers no configuration data interface")
                                            .arg(QLatin1String(clsid::kHvCfgDataProgId))
                                      : error)
                            + kCrLf);
        return;
    }
    xml::Node station = g.gobjStationNode;
    DevComPtr devCom = g.gobjDevCom;
    QVariant userData;
    try {
        const QVariant result = cfgData->RefreshData(station, devCom, userData);
        (void)result.toInt();   // converted and not used
    } catch (const ComError& e) {
        modLogger::writeLog(QStringLiteral("Mapping: %1 (Number: %2)").arg(QString::fromStdString(e.what())).arg(e.number())
                            + kCrLf);
        return;
    } catch (const std::exception& e) {
        modLogger::writeLog(QStringLiteral("Mapping: ") + QString::fromStdString(e.what()) + kCrLf);
        return;
    }
    if (station)   // the station of the same document, now with its process data
        g.gobjStationNode = station;
}

// ---------------------------------------------------------------------------------------------
// Tree.

void frmMain::fRefreshTree()
{
    forms::Hourglass hourglass;
    Globals& g = globals();

    // The width the user dragged the splitter to stays across logins and language switches.
    if (!m_paneWidthByUser)
        m_pane.picMDIWidth = kTreePaneWidth;
    const int paneHeight = picMDIHeightTw();
    const int statusHeight = statusBar()->isHidden() ? 0 : pixelsToTwips(statusBar()->height());
    m_pane.treeLeft = 0;
    m_pane.treeTop = 0;
    m_pane.treeWidth = m_pane.picMDIWidth - kStripWidth;
    m_pane.treeHeight = std::max(0, paneHeight - statusHeight);
    m_tvTreeView->setIndentation(twipsToPixels(kTreeIndent));
    m_tvTreeView->setRootIsDecorated(true);
    m_tvTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_pane.stripLeft = m_pane.treeWidth;
    m_pane.stripTop = 0;
    m_pane.stripHeight = paneHeight;
    m_pane.barVisible = false;
    applyPaneGeometry();

    gcolViews().clear();
    fCloseDocuments();
    m_tvTreeView->clear();

    g.gobjTreeStation = clsProject::instance().Online() ? g.gobjStationNode : g.gobjOfflineStation;
    if (g.gobjTreeStation)
        modTreeView::fBuildTree(m_tvTreeView, QString(), QString(), g.gobjTreeStation);

    // The first and the second node are shown, their parents expanded.
    if (QTreeWidgetItem* first = m_tvTreeView->topLevelItem(0)) {
        QTreeWidgetItem* second = first->childCount() > 0 ? first->child(0) : m_tvTreeView->topLevelItem(1);
        m_tvTreeView->scrollToItem(first);
        if (second) {
            if (second->parent())
                second->parent()->setExpanded(true);
            m_tvTreeView->scrollToItem(second);
        }
    }
    m_tvTreeView->setFocus();
    hourglass.release();
    MDIForm_Resize();
}

void frmMain::tvTreeView_DblClick()
{
    forms::Hourglass hourglass;
    QTreeWidgetItem* item = m_tvTreeView->currentItem();
    const ViewPtr view = item ? gcolViews().item(modTreeView::nodeKey(item)) : nullptr;
    if (!view) {   // no selection or no record: nothing is closed or opened
        m_tvTreeView->setFocus();
        return;
    }
    fCloseDocuments();

    const clsCommon& common = clsCommon::instance();
    m_displayMode = optionChecked(3) ? 1 : 0;
    const ViewOpenPlan plan = ViewOpening::plan(view->progId(), view->userData(), common.CompanyID(),
                                                common.ThreadLocale(), m_displayMode == 1);
    switch (plan.kind) {
    case ViewOpenPlan::Kind::Nothing:
        break;
    case ViewOpenPlan::Kind::Internal:
        openInternalView(plan.progId, view->IXmlData, plan.params);
        break;
    case ViewOpenPlan::Kind::Document: {
        frmDocument* doc = newDocumentWindow(QString());
        xml::Node node = view->IXmlData;       // what the view hands back is not kept
        DevComPtr devCom = globals().gobjDevCom;   // nor a device object it hands back
        doc->fKonstructor(node, devCom, plan.progId, plan.params);
        break;
    }
    }
    m_tvTreeView->setFocus();
}

void frmMain::openInternalView(const QString& name, xml::Node node, const QString& params)
{
    DevComPtr devCom = globals().gobjDevCom;   // the view borrows the shell's object; it cannot replace it
    const InternalViews::Factory factory = InternalViews::factory(name);
    if (!factory) {
        // The program's window for this name is not available: the placeholder view shows instead.
        frmDocument* doc = newDocumentWindow(QString());
        doc->fKonstructor(node, devCom, QLatin1String(kPlaceholderProgId), params);
        return;
    }
    QWidget* window = factory();
    if (!window)
        return;
    window->setObjectName(window->objectName().isEmpty() ? name : window->objectName());
    addDocument(window, window->windowTitle());
    auto* view = dynamic_cast<IView*>(window);
    if (!view) {
        reportLine(QStringLiteral("%1: the window offers no view contract").arg(name));
        return;
    }
    QVariant userData = params;
    try {
        view->RefreshData(node, devCom, userData);
    } catch (const ComError& e) {
        reportLine(QStringLiteral("%1: RefreshData failed: %2 (Number: %3)")
                       .arg(name, QString::fromStdString(e.what()))
                       .arg(e.number()));
    } catch (const std::exception& e) {
        reportLine(QStringLiteral("%1: RefreshData failed: %2").arg(name, QString::fromStdString(e.what())));
    }
    window->update();
}

void frmMain::tvTreeView_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers keys = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (keyCode == 13 && keys == Qt::NoModifier)
        tvTreeView_DblClick();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tvTreeView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            tvTreeView_KeyDown(13, key->modifiers());
            return true;
        }
    } else if (watched == m_picMDIHor && event->type() == QEvent::Resize) {
        picMDIHor_Resize();
    } else if (watched == m_picMDI && event->type() == QEvent::Resize) {
        MDIForm_Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Menu state and the settings object's events.

void frmMain::fSetMenuState()
{
    const clsCommon& common = clsCommon::instance();
    const bool developer = (common.AccessLevel() & 1) != 0;
    const QList<MenuStateEntry> table = MenuState::compute(developer, clsProject::instance().Online(), common.CompanyID());
    for (const MenuStateEntry& entry : table) {
        QAction* action = entry.array == QLatin1String(MenuState::kToolBar) ? toolButton(entry.index)
                                                                              : menuItem(entry.array, entry.index);
        if (!action)
            continue;
        if (entry.enabled)
            action->setEnabled(*entry.enabled);
        if (entry.visible)
            action->setVisible(*entry.visible);
    }
    applyToolAvailability();
}

void frmMain::applyToolAvailability()
{
    const struct {
        const QString& array;
        int index;
        const char* tool;
    } items[] = {
        {kCoupler, 2, ToolWindows::kScriptInitCoupler}, {kCoupler, 5, ToolWindows::kFirmwareUpdate},
        {kOnline, 14, ToolWindows::kFirmwareUpdate},    {kOnline, 16, ToolWindows::kScript},
        {kTerminal, 0, ToolWindows::kScriptInitTerm},
    };
    for (const auto& item : items) {
        QAction* action = menuItem(item.array, item.index);
        if (!action)
            continue;
        if (!ToolWindows::isAvailable(QLatin1String(item.tool)))
            action->setEnabled(false);
        else if (item.array != kOnline || item.index != 14)   // firmware load: the access level decides
            action->setEnabled(true);
    }
}

void frmMain::TorvCommon_ChangedDevChannel(int32_t channel)
{
    for (int i = 0; i <= 3; ++i) {
        if (QAction* item = menuItem(kChannel, i))
            item->setChecked(false);
    }
    if (QAction* item = menuItem(kChannel, channel))
        item->setChecked(true);
}

void frmMain::TorvCommon_ChangedLanguage(int32_t language)
{
    // 1. Help file.
    if (language == 0 || language == 1) {
        const QString candidate = clsCommon::instance().PathFolderResCommon()
            + (language == 0 ? QStringLiteral("/Help/1031/Tarvik.chm") : QStringLiteral("/Help/1033/Tarvik.chm"));
        m_helpFile = station::modFiles::fFileExists(candidate) ? candidate
                                                                : paths::programFolder() + QStringLiteral("/Tarvik.chm");
    }
    // 2. Language check marks.
    for (int i = 0; i <= 1; ++i) {
        if (QAction* item = menuItem(kLanguage, i))
            item->setChecked(i == language);
    }
    // 3. Report line.
    modLogger::writeLog(QStringLiteral("Language switched to ") + (language == 0 ? QStringLiteral("german") : QStringLiteral("english"))
                        + QStringLiteral("\r\n"));
    // 4. Caption.
    setWindowTitle(appString(7) + QStringLiteral("   ") + appString(6) + QStringLiteral("   "));
    // 5. Captions and tooltips.
    applyCaptions(language);
    // 6. Tree in the new language.
    fRefreshTree();
}

void frmMain::applyCaptions(int language)
{
    for (const MenuItemDef& def : MainMenus::switchedItems()) {
        if (QAction* action = menuItem(def.array, def.index))
            action->setText(MainMenus::caption(def, language));
    }
    for (const ToolButtonDef& def : MainMenus::toolButtons()) {
        if (def.germanTip.isEmpty())
            continue;
        if (QAction* button = toolButton(def.position))
            setToolButtonTip(button, MainMenus::shownToolTip(def, language));
    }
}

// ---------------------------------------------------------------------------------------------
// Options and the online handler's view of the window.

bool frmMain::optionChecked(int item) const
{
    const QAction* action = menuItem(kOption, item);
    return action && action->isChecked();
}

void frmMain::setOptionChecked(int item, bool checked)
{
    if (QAction* action = menuItem(kOption, item))
        action->setChecked(checked);
}

void frmMain::setOptionEnabled(int item, bool enabled)
{
    if (QAction* action = menuItem(kOption, item))
        action->setEnabled(enabled);
}

bool frmMain::germanChecked() const
{
    const QAction* german = menuItem(kLanguage, 0);
    return german && german->isChecked();
}

void frmMain::clearReportBox()
{
    m_txtLogBox->clear();
}

void frmMain::setOnlineStatusText(const QString& text)
{
    m_panels[1]->setText(text);
}

void frmMain::setStatusText(const QString& text)
{
    m_panels[0]->setText(text);
    m_panels[0]->repaint();   // the scan holds the event loop; show the step now
}

void frmMain::noviewMessageBox()
{
    m_picMDIHor->hide();
    if (QAction* button = toolButton(QStringLiteral("Berichtsbox")))
        button->setChecked(false);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("Messagebox"), QStringLiteral("0"));
    if (QAction* item = menuItem(kView, 0))
        item->setChecked(false);
    m_pane.treeHeight = picMDIHeightTw();
    applyPaneGeometry();
}

void frmMain::viewMessageBox()
{
    m_picMDIHor->show();
    if (QAction* button = toolButton(QStringLiteral("Berichtsbox")))
        button->setChecked(true);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("Messagebox"), QStringLiteral("1"));
    if (QAction* item = menuItem(kView, 0))
        item->setChecked(true);
}

void frmMain::noviewTreeView()
{
    m_picMDI->hide();
    if (QAction* button = toolButton(QStringLiteral("Baumansicht")))
        button->setChecked(false);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("TreeView"), QStringLiteral("0"));
    if (QAction* item = menuItem(kView, 1))
        item->setChecked(false);
}

void frmMain::viewTreeView()
{
    m_picMDI->show();
    if (QAction* button = toolButton(QStringLiteral("Baumansicht")))
        button->setChecked(true);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("TreeView"), QStringLiteral("1"));
    if (QAction* item = menuItem(kView, 1))
        item->setChecked(true);
}

void frmMain::noDeleteDevices()
{
    setOptionChecked(5, false);
}

void frmMain::DeleteDevices()
{
    setOptionChecked(5, true);
}

QVariant frmMain::SetHelpFile()
{
    const QString resources = clsCommon::instance().PathFolderResCommon();
    auto choose = [this, &resources](const QString& relative) {
        const QString candidate = resources + relative;
        m_helpFile = station::modFiles::fFileExists(candidate) ? candidate
                                                                : paths::programFolder() + QStringLiteral("/Tarvik.chm");
    };
    const QAction* english = menuItem(kLanguage, 1);
    const QAction* german = menuItem(kLanguage, 0);
    if (english && english->isChecked())
        choose(QStringLiteral("/Help/1033/Tarvik.chm"));
    if (german && german->isChecked())
        choose(QStringLiteral("/Help/1031/Tarvik.chm"));
    return {};
}

void frmMain::fStringSpeichern(uint32_t hKey, const QString& sPath, const QString& sValue, const QString& iData)
{
    app::fStringSpeichern(hKey, sPath, sValue, iData);
}

QVariant frmMain::fWertLesen(uint32_t hKey, const QString& sPath, const QString& sValue)
{
    return app::fWertLesen(hKey, sPath, sValue);
}

QString frmMain::fRegAbfrageWert(uint32_t hKey, const QString& sPath, const QString& sValueName)
{
    return app::fRegAbfrageWert(hKey, sPath, sValueName);
}

// ---------------------------------------------------------------------------------------------
// Menu and toolbar commands.

void frmMain::menuTriggered(const QString& array, int index)
{
    if (checkedByProgram(array)) {   // undo the click's own toggle: the handlers set the marks
        if (QAction* action = menuItem(array, index))
            action->setChecked(!action->isChecked());
    }
    if (array == kProject)
        mnuProjectItem_Click(index);
    else if (array == kOnline)
        mnuOnlineItem_Click(index);
    else if (array == kOption)
        mnuOptionItem_Click(index);
    else if (array == kView)
        mnuOptionAnsichtItem_Click(index);
    else if (array == kLanguage)
        mnuLanguageItem_Click(index);
    else if (array == kChannel)
        mnuDevChannelItem_Click(index);
    else if (array == QLatin1String("mnuOnlineTerminalItem"))
        mnuOnlineTerminalItem_Click(index);
    else if (array == QLatin1String("mnuOnlineCouplerItem"))
        mnuOnlineCouplerItem_Click(index);
    else if (array == QLatin1String("mnuOnlineStationItem"))
        mnuOnlineStationItem_Click(index);
    else if (array == QLatin1String("mnuHelpItem"))
        mnuHelpItem_Click(index);
}

void frmMain::mnuProjectItem_Click(int index)
{
    if (index == 19)   // "Offline Mode": the offline editor in a document window
        fOpenDocument(QStringLiteral("HvOffline.Editor"), QVariant::fromValue<int16_t>(0));
    else if (index == 21)
        fEnd();
}

void frmMain::mnuOnlineItem_Click(int index)
{
    // Every command of the online menu works with the stored channel settings.
    switch (index) {
    case 1:
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(true);
        break;
    case 2:
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(false);
        setOptionEnabled(3, true);
        break;
    case 14:   // firmware load through the boot loader
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kFirmwareUpdate), QStringLiteral("FIRMWARE_LOAD"));
        break;
    case 15:   // the picture-upload view
        modStartup::fInitDeviceChannel();
        fCloseDocuments();
        fOpenDocument(QLatin1String(kPictureUploadProgId), QVariant::fromValue<int16_t>(0));
        break;
    case 16:   // conversion of old scripts
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kScript), QString());
        break;
    case 17:   // the PLC declaration generator: reads the last scanned station itself
        fOpenDocument(QLatin1String(kPlcVarsProgId), QVariant());
        break;
    default:   // item 4 has no command
        break;
    }
}

void frmMain::mnuOptionItem_Click(int index)
{
    // Items 2 and 3 toggle their own check marks and are stored when the window unloads; item 5
    // is stored at once.
    if (index == 5)
        fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("DeleteDevices"),
                         optionChecked(5) ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmMain::mnuOptionAnsichtItem_Click(int index)
{
    if (index == 0) {
        if (m_picMDIHor->isHidden())
            viewMessageBox();
        else
            noviewMessageBox();
    } else if (index == 1) {
        if (m_picMDI->isHidden())
            viewTreeView();
        else
            noviewTreeView();
    }
}

void frmMain::mnuLanguageItem_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    // The settings object switches the thread language, raises the language switch of the window
    // and stores the per-user value; the per-machine value decides at the next start.
    clsCommon& common = clsCommon::instance();
    common.setLanguageType(static_cast<int16_t>(index));
    RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, common.CompanyRegKey(), QStringLiteral("Language"),
                               index == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    m_tvTreeView->setFocus();
}

void frmMain::mnuDevChannelItem_Click(int index)
{
    if (index < 0 || index > 2)
        return;   // the older device-access channel has no dialog
    fCloseDocuments();
    Globals& g = globals();
    const QString shortName = index == 0 ? QStringLiteral("COM") : index == 1 ? QStringLiteral("Nelm") : QStringLiteral("VD9590");
    DevComPtr& channel = index == 0 ? g.gobjDevComSerial : index == 1 ? g.gobjDevComNelm : g.gobjDevComPanel;
    if (!channel)
        channel = index == 0 ? modStartup::createSerialChannel()
            : index == 1     ? modStartup::createNelmChannel()
                             : modStartup::createPanelChannel();
    if (!channel) {
        modLogger::writeLog(QStringLiteral("Device communication channel %1: the channel object cannot be created").arg(shortName)
                            + kCrLf);
        return;
    }
    channels::ChannelDialogBase* dialog = nullptr;
    if (index == 0)
        dialog = new channels::frmParamHvDcCOM(this);
    else
        dialog = new channels::frmParamHvDcNelmGX3(this);
    // The channel is chosen when the user confirms the dialog: only then the check mark moves and
    // the report box tells it. The panel link is set up with the device-access dialog.
    connect(dialog, &channels::ChannelDialogBase::Confirmed, this, [index, shortName] {
        if (index == 2)   // the dialog stored its own channel's number: the panel link is chosen
            RegAccess().WriteRegString(HKEY_CURRENT_USER, clsCommon::instance().CompanyRegKey(), QStringLiteral("Device"),
                                       QStringLiteral("2"));
        clsCommon::instance().setDevChannel(index);
        modLogger::writeLog(QStringLiteral("Device communication channel switched to ") + shortName + kCrLf);
    });
    xml::Node none;
    QVariant userData = clsCommon::instance().CompanyName();
    DevComPtr handed = channel;   // the dialog keeps the object it is given; the variable stays
    dialog->RefreshData(none, handed, userData);
    if (handed)
        channel = handed;
}

void frmMain::mnuOnlineTerminalItem_Click(int index)
{
    if (index == 0)
        openTerminalScript();
}

void frmMain::mnuOnlineCouplerItem_Click(int index)
{
    // Every command of the coupler menu works with the stored channel settings.
    switch (index) {
    case 0:
        modStartup::fInitDeviceChannel();
        fServicesView();
        break;
    case 2:
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kScriptInitCoupler), QString());
        break;
    case 5:
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kFirmwareUpdate), QStringLiteral("FIRMWARE_UPDATE"));
        break;
    default:
        break;
    }
}

void frmMain::mnuOnlineStationItem_Click(int index)
{
    // Item 0 saves the station's registers into a file, item 1 restores them; both work on the
    // station shown in the tree.
    if (index != 0 && index != 1)
        return;
    modStartup::fInitDeviceChannel();
    fCloseDocuments();
    const clsCommon& common = clsCommon::instance();
    const QString params = QStringLiteral("<Params><CompanyId>%1</CompanyId><LanguageId>%2</LanguageId>"
                                          "<UserData>%3</UserData></Params>")
                               .arg(common.CompanyID())
                               .arg(common.ThreadLocale())
                               .arg(index == 0 ? 0 : 2);
    frmDocument* doc = newDocumentWindow(QString());
    xml::Node station = globals().gobjTreeStation;
    DevComPtr devCom = globals().gobjDevCom;
    doc->fKonstructor(station, devCom, QStringLiteral("HvOffline.TableSync"), params);
}

void frmMain::mnuHelpItem_Click(int index)
{
    if (index == 1)
        fHelpContents();
    else if (index == 5)
        fShowAbout();
}

void frmMain::fServicesView()
{
    fCloseDocuments();
    const clsCommon& common = clsCommon::instance();
    Params params;
    params.CompanyId = common.CompanyID();
    params.LanguageId = common.ThreadLocale();
    fOpenDocument(QLatin1String(kServicesProgId), params.shortText());
}

QVariant frmMain::fOpenDocument(const QString& ProgID, const QVariant& UserData)
{
    fCloseDocuments();
    ++m_documentCounter;
    const bool german = germanChecked();
    QString caption;
    if (ProgID == QLatin1String(kServicesProgId))
        caption = german ? QStringLiteral("Dienste") : QStringLiteral("Services");
    else
        caption = (german ? QStringLiteral("Dokument ") : QStringLiteral("Document ")) + QString::number(m_documentCounter);
    frmDocument* doc = newDocumentWindow(caption);
    xml::Node none;
    DevComPtr devCom = globals().gobjDevCom;   // the view borrows the shell's object; it cannot replace it
    doc->fKonstructor(none, devCom, ProgID, UserData);
    return {};
}

void frmMain::openToolWindow(const QString& name, const QString& userData)
{
    fCloseDocuments();
    const ToolWindows::Factory factory = ToolWindows::factory(name);
    QWidget* window = factory ? factory() : nullptr;
    if (!window) {
        modLogger::writeLog(name + QStringLiteral(": the tool is not available") + kCrLf);
        return;
    }
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (name == QLatin1String(ToolWindows::kScript))
        return;   // the conversion loads itself
    if (!callToolEntry(window, name, userData))
        modLogger::writeLog(name + QStringLiteral(": the window offers no entry") + kCrLf);
}

bool frmMain::callToolEntry(QWidget* window, const QString& name, const QString& userData)
{
    auto* entry = dynamic_cast<IView*>(window);
    if (!entry)
        return false;
    Globals& g = globals();
    xml::Node station = g.gobjTreeStation;   // the tool keeps them; what it hands back is not taken
    DevComPtr devCom = g.gobjDevCom;
    QVariant data = userData;
    try {
        entry->RefreshData(station, devCom, data);
    } catch (const ComError& e) {
        modLogger::writeLog(QStringLiteral("%1: RefreshData failed: %2 (Number: %3)")
                                .arg(name, QString::fromStdString(e.what()))
                                .arg(e.number())
                            + kCrLf);
    } catch (const std::exception& e) {
        modLogger::writeLog(QStringLiteral("%1: RefreshData failed: %2").arg(name, QString::fromStdString(e.what()))
                            + kCrLf);
    }
    return true;
}

void frmMain::openTerminalScript()
{
    fCloseDocuments();
    const QString name = QLatin1String(ToolWindows::kScriptInitTerm);
    if (!m_scriptInitTerm) {   // one shared window, made on first use
        const ToolWindows::Factory factory = ToolWindows::factory(name);
        m_scriptInitTerm = factory ? factory() : nullptr;
        if (!m_scriptInitTerm) {
            modLogger::writeLog(name + QStringLiteral(": the tool is not available") + kCrLf);
            return;
        }
        if (m_scriptInitTerm->objectName().isEmpty())
            m_scriptInitTerm->setObjectName(name);
    }
    // The tool shows itself and opens its file choice; one without an entry is just shown.
    if (!callToolEntry(m_scriptInitTerm, name, QString()))
        m_scriptInitTerm->show();
    if (m_scriptInitTerm && m_scriptInitTerm->isVisible())
        fShowStationGraph(false, 0);
}

QWidget* frmMain::terminalScriptWindow() const
{
    return m_scriptInitTerm.data();
}

void frmMain::fHelpContents()
{
    SetHelpFile();
    if (m_helpFile.isEmpty()) {
        forms::MsgBox::show(this,
                            QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
                            windowTitle(), forms::MsgBox::Icon::Information);
        return;
    }
    frmHelp* help = qobject_cast<frmHelp*>(m_help.data());
    const bool created = !help;
    if (created) {
        help = new frmHelp(this);
        forms::placeOver(help, this);
    }
    QString error;
    if (!help->showFile(m_helpFile, &error)) {
        if (created)
            delete help;
        forms::MsgBox::show(this, error, QStringLiteral(" "));
        return;
    }
    m_help = help;
    help->show();
    help->raise();
    help->activateWindow();
}

QWidget* frmMain::helpWindow() const
{
    return m_help.data();
}

void frmMain::fShowAbout()
{
    frmAbout about(this);
    about.exec();
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("OnlineLog")) {
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(true);
    } else if (key == QLatin1String("OfflineLog")) {
        clsProject::instance().setOnline(false);
        setOptionEnabled(3, true);
    } else if (key == QLatin1String("Services")) {
        fServicesView();   // with the channel objects as they are
    } else if (key == QLatin1String("Baumansicht")) {
        mnuOptionAnsichtItem_Click(1);
    } else if (key == QLatin1String("Berichtsbox")) {
        mnuOptionAnsichtItem_Click(0);
    } else if (key == QLatin1String("Help")) {
        fHelpContents();
    } else if (key == QLatin1String("Info")) {
        mnuHelpItem_Click(5);
    }
}

// ---------------------------------------------------------------------------------------------
// Layout.

int frmMain::outerWidthTw() const
{
    return pixelsToTwips(frameGeometry().width());
}

int frmMain::picMDIHeightTw() const
{
    return pixelsToTwips(m_picMDI->height());
}

void frmMain::applyPaneGeometry()
{
    m_picMDI->setFixedWidth(std::max(0, twipsToPixels(m_pane.picMDIWidth)));
    forms::placeTwips(m_tvTreeView, m_pane.treeLeft, m_pane.treeTop, m_pane.treeWidth, m_pane.treeHeight);
    forms::placeTwips(m_imgSplitter, m_pane.stripLeft, m_pane.stripTop, m_pane.stripWidth, m_pane.stripHeight);
    forms::placeTwips(m_picSplitter, m_pane.barLeft, m_pane.barTop, m_pane.barWidth, m_pane.barHeight);
    m_picSplitter->setVisible(m_pane.barVisible);
    if (m_pane.barVisible)
        m_picSplitter->raise();
}

std::optional<int> frmMain::treeHeightFor(int outerHeight, int fixedPart, bool statusVisible, int statusHeight,
                                          bool toolbarVisible, int toolbarHeight, bool reportVisible, int reportHeight)
{
    int h = outerHeight - fixedPart;
    if (statusVisible)
        h -= statusHeight;
    if (toolbarVisible)
        h -= toolbarHeight;
    if (reportVisible)
        h -= reportHeight;
    if (h < 0)
        return std::nullopt;
    return h;
}

int frmMain::clampSplitter(int position, int windowWidth)
{
    if (position < kSplitterMargin)
        return kSplitterMargin;
    if (position > windowWidth - kSplitterMargin)
        return windowWidth - kSplitterMargin;
    return position;
}

void frmMain::MDIForm_Resize()
{
    if (QLayout* l = layout())
        l->activate();
    // The fixed part of the frame: caption, borders and menu bar.
    const int outer = pixelsToTwips(frameGeometry().height());
    const int menu = menuBar()->isHidden() ? 0 : menuBar()->height();
    const int fixed = pixelsToTwips(frameGeometry().height() - height() + menu);
    const std::optional<int> h =
        treeHeightFor(outer, fixed, !statusBar()->isHidden(), pixelsToTwips(statusBar()->height()),
                      !m_tbToolBar->isHidden(), pixelsToTwips(m_tbToolBar->height()), !m_picMDIHor->isHidden(),
                      pixelsToTwips(m_picMDIHor->height()));
    if (h) {
        m_pane.stripHeight = *h;
        m_pane.treeHeight = *h;
        applyPaneGeometry();
    }
    m_imgSplitterHor->resize(std::max(0, twipsToPixels(outerWidthTw())), m_imgSplitterHor->height());
    m_txtLogBox->resize(m_picMDIHor->width(), m_picMDIHor->height());
}

void frmMain::picMDIHor_Resize()
{
    m_txtLogBox->resize(m_picMDIHor->width(), m_picMDIHor->height());
    MDIForm_Resize();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMain::imgSplitter_MouseDown(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    m_pane.barLeft = m_pane.stripLeft;
    m_pane.barTop = m_pane.stripTop;
    m_pane.barWidth = m_pane.stripWidth / 2;
    m_pane.barHeight = m_pane.stripHeight - 20;
    m_pane.barVisible = true;
    m_moving = true;
    applyPaneGeometry();
}

void frmMain::imgSplitter_MouseMove(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)y;
    if (!m_moving)
        return;
    const int position = m_pane.stripLeft + x;
    m_pane.stripLeft = position;
    m_pane.barLeft = clampSplitter(position, outerWidthTw());
    applyPaneGeometry();
}

void frmMain::imgSplitter_MouseUp(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    if (!m_moving)
        return;
    m_pane.picMDIWidth = m_pane.barLeft;
    m_paneWidthByUser = true;
    m_pane.treeWidth = m_pane.barLeft;
    fSizeTreePane();
    m_pane.barVisible = false;
    m_moving = false;
    applyPaneGeometry();
}

void frmMain::fSizeTreePane()
{
    m_pane.treeLeft = 0;
    m_pane.treeWidth -= kStripWidth;
    m_pane.stripWidth = kStripWidth;
    m_pane.stripLeft = m_pane.treeWidth;
    m_pane.stripTop = 0;
    m_pane.stripHeight = picMDIHeightTw();
    applyPaneGeometry();
}

} // namespace tvk::app
