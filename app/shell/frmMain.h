#pragma once
// The program's main window: a multiple-document frame with the menu bar, the toolbar, the status
// bar, the device tree in a left pane with its splitter, the report box in a bottom pane, and the
// document area in which the device views open. It loads its placement, language and options from
// the registry, keeps the menus in step with the access level and the online state, opens a tree
// node's view on a double click or Enter, and stores its settings and releases the channel objects
// when it unloads.
//
// Windows that survive fCloseDocuments: the main window, the splash window ("frmSplash") and every
// window whose dynamic property "Tag" (kTagProperty) is "StationGraph" (kStationGraphTag), on the
// sub-window or on the widget it holds.
//
// The code lies in four files: frmMain.cpp (controls, load and unload, documents, layout and
// splitter), frmMainCommands.cpp (menu and toolbar commands, language and channel switches, view
// options, help), frmMainTree.cpp (tree refresh, view opening, closing the documents) and
// frmMainOnline.cpp (what the online handler asks of the window).
#include <cstdint>
#include <map>
#include <optional>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "app/shell/MainWindowOps.h"
#include "platform/xml/Xml.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::app {

class OnlineHandler;
class WindowPartKeys;
class frmDocument;
struct MenuItemDef;

class frmMain : public QMainWindow, public MainWindowOps {
    Q_OBJECT
public:
    static constexpr const char* kTagProperty = "Tag";
    static constexpr const char* kStationGraphTag = "StationGraph";

    // Builds the window with its controls as designed; the load runs on MDIForm_Load or, at the
    // latest, when the window is first shown.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Lifecycle -------------------------------------------------------------------------
    // Placement, caption, first document, project and settings events, language, menu state,
    // tree, report pane, picture-upload probe, channel check marks, options, layout. Runs once.
    void MDIForm_Load();
    bool isLoaded() const { return m_loaded; }
    // Stores the placement and the options, closes the port, releases the channel and service
    // objects and closes every other window. Runs once; closing the window runs it.
    void MDIForm_Unload();
    // Exit: the window closes and unloads as when it is closed by the user, then the program ends.
    QVariant fEnd();
    // Opens an empty document window captioned "Document " and the counter (after adding one).
    void fNewDocument();
    // Opens the view control ProgID in a new document window (the placeholder view when it cannot
    // be created) and hands it no node, the active channel's device object and UserData; the
    // documents open before are closed first. Captioned "Dienste"/"Services" for the coupler's
    // service functions, else "Dokument "/"Document " and the counter. Always empty.
    QVariant fOpenDocument(const QString& ProgID, const QVariant& UserData);
    // Shows the help file of the ticked language in the help window; a message when there is none
    // or it cannot be opened.
    void fHelpContents();
    // The help window while it is open.
    QWidget* helpWindow() const;
    // The shared window of the terminal script tool while it exists.
    QWidget* terminalScriptWindow() const;
    int32_t documentCounter() const { return m_documentCounter; }
    // 1 when "Online Monitoring" was ticked at the last load or double click, else 0.
    int32_t displayMode() const { return m_displayMode; }

    // ---- What the online handler and start-up ask of the window ---------------------------
    // The menu state of the access level and the online state; the tool items whose windows are
    // not available stay disabled.
    void fSetMenuState() override;
    void fCloseDocuments() override;
    void fRefreshTree() override;
    // The coupler's firmware, station-number and IP-address lines (TextInfos), read through the
    // active channel's device object and the service object.
    void fReadTextInfos(xml::Node& station) override;
    // The process-image mapping of the scanned station by the configuration data object (created by
    // class id); a failure is reported in the report box and the station stays as it was.
    void fCalculateMapping() override;
    // Opens the station graphics in a document window tagged "StationGraph" (display mode 0, 1 or
    // 2; any other mode hands the view empty user data), or closes every such window.
    void fShowStationGraph(bool show, int displayMode) override;
    void clearReportBox() override;
    void setOnlineStatusText(const QString& text) override;
    void setStatusText(const QString& text) override;
    bool optionChecked(int item) const override;
    void setOptionChecked(int item, bool checked) override;
    void setOptionEnabled(int item, bool enabled) override;
    bool germanChecked() const override;

    OnlineHandler* onlineHandler() const { return m_onlineHandler; }

    // ---- Tree ------------------------------------------------------------------------------
    // Opens the view of the selected node: closes the documents, builds the Params text and opens
    // the program's own window of an internal view name or the view control in a document window.
    // The shell's device object and the station stay as they are whatever the view hands back.
    void tvTreeView_DblClick();
    // The title of the window of a tree entry's view: the device's entry without its description,
    // each folder and the entry ("Pos 4: QT2752-0000 - Channel 1 - Settings").
    static QString viewTitle(const QTreeWidgetItem* item);
    // Enter without a shift key acts as a double click and moves the focus into the view it opened
    // (so that its access keys work at once); Ctrl+Shift+Right and Ctrl+Shift+Left widen and narrow
    // the tree's pane. Nothing else does anything.
    void tvTreeView_KeyDown(int keyCode, Qt::KeyboardModifiers shift);

    // ---- Settings object events --------------------------------------------------------------
    // The language switch: help file, language check marks, report line, caption, all captions
    // and tooltips of the language (0 German, 1 English), tree rebuilt.
    void TorvCommon_ChangedLanguage(int32_t language);
    // The check mark of the channel items follows the selected channel.
    void TorvCommon_ChangedDevChannel(int32_t channel);
    // The window's close request: never refused.
    void MDIForm_QueryUnload(int16_t& cancel, int16_t unloadMode);

    // ---- View options (stored under kOptionKey) -------------------------------------------------
    void noviewMessageBox();
    void viewMessageBox();
    void noviewTreeView();
    void viewTreeView();
    void noDeleteDevices();
    void DeleteDevices();

    // The help file of the ticked language: <resource folder>/Help/1031|1033/Tarvik.chm, or the
    // program folder's Tarvik.chm when that file is missing. Unchanged when no language is ticked.
    QVariant SetHelpFile();
    QString helpFile() const { return m_helpFile; }

    // ---- The window's own registry helpers ---------------------------------------------------
    void fStringSpeichern(uint32_t hKey, const QString& sPath, const QString& sValue, const QString& iData);
    QVariant fWertLesen(uint32_t hKey, const QString& sPath, const QString& sValue);
    QString fRegAbfrageWert(uint32_t hKey, const QString& sPath, const QString& sValueName);

    // ---- Layout (lengths in twips) ---------------------------------------------------------------
    void MDIForm_Resize();
    void picMDIHor_Resize();
    // Mouse events of the splitter strip; x and y relative to the strip.
    void imgSplitter_MouseDown(int button, int shift, int x, int y);
    void imgSplitter_MouseMove(int button, int shift, int x, int y);
    void imgSplitter_MouseUp(int button, int shift, int x, int y);
    void fSizeTreePane();
    bool splitterMoving() const { return m_moving; }
    // Moves the splitter by that many twips, within the margins a drag keeps, as a drag there does.
    void moveSplitterBy(int twips);

    struct PaneGeometry {
        int picMDIWidth = 0;
        int treeLeft = 0, treeTop = 0, treeWidth = 0, treeHeight = 0;
        int stripLeft = 0, stripTop = 0, stripWidth = 0, stripHeight = 0;
        int barLeft = 0, barTop = 0, barWidth = 0, barHeight = 0;
        bool barVisible = false;
    };
    const PaneGeometry& paneGeometry() const { return m_pane; }

    // The tree's height after a resize: the frame's outer height less the fixed part (caption, menu
    // bar, borders) and the visible bars; nullopt when that is negative (the height stays).
    static std::optional<int> treeHeightFor(int outerHeight, int fixedPart, bool statusVisible, int statusHeight,
                                            bool toolbarVisible, int toolbarHeight, bool reportVisible,
                                            int reportHeight);
    // Where the drag bar may stand: from 500 to the window's width less 500.
    static int clampSplitter(int position, int windowWidth);

    // ---- Controls ---------------------------------------------------------------------------------
    QAction* menuItem(const QString& array, int index) const;
    QMenu* topMenu(const QString& name) const;
    QAction* toolButton(int position) const;
    QAction* toolButton(const QString& key) const;
    QLabel* statusPanel(int number) const;   // 1 "Status", 2 "OnlineStatus", 3 date, 4 time
    QTreeWidget* tvTreeView() const { return m_tvTreeView; }
    QPlainTextEdit* txtLogBox() const { return m_txtLogBox; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QWidget* picMDI() const { return m_picMDI; }
    QWidget* picMDIHor() const { return m_picMDIHor; }
    QWidget* imgSplitter() const { return m_imgSplitter; }
    QWidget* picSplitter() const { return m_picSplitter; }
    QToolBar* tbToolBar() const { return m_tbToolBar; }

    // The document windows and views open in the document area (their sub-windows).
    QList<QMdiSubWindow*> documentWindows() const;

public slots:
    // Click handlers of the menu arrays and the toolbar. Exit, login, logout, the view items and
    // the options are served here; the project, tool, help and channel commands plug in here.
    void mnuProjectItem_Click(int index);
    void mnuOnlineItem_Click(int index);
    void mnuOptionItem_Click(int index);
    void mnuOptionAnsichtItem_Click(int index);
    void mnuLanguageItem_Click(int index);
    void mnuDevChannelItem_Click(int index);
    void mnuOnlineTerminalItem_Click(int index);
    void mnuOnlineCouplerItem_Click(int index);
    void mnuOnlineStationItem_Click(int index);
    void mnuHelpItem_Click(int index);
    void tbToolBar_ButtonClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void setToolButtonTip(QAction* button, const QString& tip);
    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void menuTriggered(const QString& array, int index);
    void applyCaptions(int language);
    void MDIForm_Activate();

    // Commands.
    void fServicesView();
    // Opens a tool window (ToolWindows) as a window of its own and calls its entry.
    void openToolWindow(const QString& name, const QString& userData);
    // Calls a tool window's entry with the tree's station, the device object and the UserData;
    // false when the window has none.
    bool callToolEntry(QWidget* window, const QString& name, const QString& userData);
    void openTerminalScript();
    void fShowAbout();
    // Disables the tool items whose windows are not available.
    void applyToolAvailability();

    // Reads a placement or option value of the common key, storing its default when missing.
    QString readOrDefault(const QString& name, const QString& defaultText);
    QString commonKey() const;

    // Document area.
    QMdiSubWindow* addDocument(QWidget* widget, const QString& caption);
    // Grows the document window that holds a view (after its RefreshData) to show the view's
    // contents whole where the area has room, and keeps it inside the area.
    void fitDocumentToContents(QWidget* document);
    // How far each new document is moved right and down from the one before it.
    int cascadeStep(const QWidget* sub) const;
    frmDocument* newDocumentWindow(const QString& caption);
    void openInternalView(const QString& name, xml::Node node, const QString& params, const QString& title);
    void closeStationGraphs();
    // Closes the documents and the station graphics and destroys their views at once (program end).
    void closeViewsBeforeThePort();

    // Pane geometry onto the widgets.
    void applyPaneGeometry();
    int outerWidthTw() const;
    int picMDIHeightTw() const;

    std::map<QString, QAction*> m_items;   // by control name ("mnuOnlineItem_7", "mnuMainItemHelp")
    std::map<QString, QMenu*> m_menus;     // top menus and submenus by control name
    QList<QAction*> m_buttons;             // toolbar by position - 1
    QList<QLabel*> m_panels;

    QToolBar* m_tbToolBar = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    QWidget* m_picMDI = nullptr;
    QTreeWidget* m_tvTreeView = nullptr;
    QWidget* m_imgSplitter = nullptr;
    QWidget* m_picSplitter = nullptr;
    QWidget* m_picMDIHor = nullptr;
    QPlainTextEdit* m_txtLogBox = nullptr;
    QWidget* m_imgSplitterHor = nullptr;
    QWidget* m_picSplitterHor = nullptr;
    QTimer* m_clock = nullptr;
    QPointer<QWidget> m_help;             // the help window
    QPointer<QWidget> m_scriptInitTerm;   // the terminal script tool's one instance
    OnlineHandler* m_onlineHandler = nullptr;
    WindowPartKeys* m_partKeys = nullptr;

    PaneGeometry m_pane;
    bool m_paneWidthByUser = false;   // the splitter was dragged: tree refreshes keep its width
    bool m_moving = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    int32_t m_documentCounter = 0;
    int32_t m_displayMode = 0;
    QString m_helpFile;
};

} // namespace tvk::app
