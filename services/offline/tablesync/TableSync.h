#pragma once
// The table synchroniser (ProgID "HvOffline.TableSync"): saves the registers of the online
// station's coupler and terminals into a register data file and writes them back. The online
// station is on the left (tree above a register grid), the saved station on the right. RefreshData
// runs the save flow, or for UserData 2 the restore flow. While a flow runs the control refuses to
// be closed; closing with unsaved changes asks first.
#include <functional>
#include <memory>
#include <optional>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include "interfaces/ViewContract.h"
#include "services/offline/tablesync/OnlineAccess.h"
#include "services/offline/tablesync/OnlineTree.h"
#include "services/offline/tablesync/SyncFlows.h"

class QLabel;
class QMenu;
class QAction;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::offline {
class HexWindow;
}

namespace tvk::offline::sync {

class ProgressWindow;

class TableSync : public QWidget, public IView, public SyncPrompts {
    Q_OBJECT
public:
    static constexpr const char* kProgId = "HvOffline.TableSync";
    static QString settingsValueName() { return QStringLiteral("TableSyncSettings"); }

    explicit TableSync(QWidget* parent = nullptr);
    ~TableSync() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    QTreeWidget* onlineTree() const { return m_onlineTree; }
    QTreeWidget* savedTree() const { return m_savedTree; }
    HexWindow* onlineGrid() const { return m_onlineGrid; }
    HexWindow* savedGrid() const { return m_savedGrid; }
    const SavedSide& saved() const { return m_saved; }
    SyncFlows& flows() { return *m_flows; }
    int language() const { return m_language; }
    bool flowRunning() const { return m_flows->running(); }
    // Whether the control asked its host to close it.
    bool closeRequested() const { return m_closeRequested; }

    // File dialogs: a chooser, when set, answers in place of the dialog (save: true for the Save
    // dialog) with a name or nothing for Cancel.
    using FileChooser = std::function<std::optional<QString>(bool save, const QString& current)>;
    static FileChooser setFileChooser(FileChooser chooser);
    // Context menus: a chooser gets the menu and returns the chosen action or null.
    using MenuChooser = std::function<QAction*(QMenu&)>;
    static MenuChooser setMenuChooser(MenuChooser chooser);

    // The context menus of the two trees for their current items.
    void showSavedMenu(const QPoint& globalPos);
    void showOnlineMenu(const QPoint& globalPos);

    // The settings value: a version byte, then the file name with its length in front.
    static QByteArray encodeSettings(const QString& fileName);
    static std::optional<QString> decodeSettings(const QByteArray& value);

signals:
    void ObjectEvent(const QString& name, const QVariantList& args);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> saveFileName(const QString& current) override;
    std::optional<QString> openFileName(const QString& current) override;
    bool choose(SelectionTree& tree) override;

    void requestClose();
    bool startupReads();
    void loadSettings();
    void storeSettings();
    void fillOnlineTree();
    void fillSavedTree();
    void onlineSelected();
    void savedSelected();
    void savedRenamed(QTreeWidgetItem* item);
    void refreshOnlineGrid(int pos, int number);
    void reboot();
    // The online device and table index of the online tree's current item (-1 when none).
    std::pair<int, int> onlineCurrent() const;
    std::pair<int, int> savedCurrent() const;

    int m_language = 0;
    DevComPtr m_devCom;
    OnlineAccess m_access;
    OnlineTree m_online;
    SavedSide m_saved;
    std::unique_ptr<ProgressWindow> m_progress;
    std::unique_ptr<SyncFlows> m_flows;
    std::unique_ptr<OnlineTable> m_shownOnline;
    QSplitter* m_splitter;
    QLabel* m_onlineTitle;
    QLabel* m_savedTitle;
    QTreeWidget* m_onlineTree;
    QTreeWidget* m_savedTree;
    QWidget* m_onlinePane;
    QWidget* m_savedPane;
    HexWindow* m_onlineGrid;
    HexWindow* m_savedGrid;
    QPointer<QWidget> m_host;
    bool m_closing = false;
    bool m_closeRequested = false;
    bool m_settingsLoaded = false;
    bool m_filling = false;
};

} // namespace tvk::offline::sync
