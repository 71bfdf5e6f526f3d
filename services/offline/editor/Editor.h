#pragma once
// The offline editor (ProgID "HvOffline.Editor"): the user composes a station of a bus coupler and
// terminals from the terminal catalogue. The device list on the left shows the station; the right
// pane shows the register tables of the selected device. Context menus create a new coupler ("New
// Box"), append or insert terminals and delete them. The station is kept in the registry between
// uses (ArchiveStore), and the editor itself answers as a device object over the station's register
// image (OfflineDevice): a client that asks the editor for IHvDeviceObj reads and writes its
// registers.
#include <functional>
#include <memory>
#include <vector>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include "interfaces/ViewContract.h"
#include "platform/xml/Xml.h"
#include "services/offline/device/OfflineDevice.h"
#include "services/offline/editor/DeviceImagePane.h"
#include "services/offline/model/OfflineStation.h"
#include "services/offline/model/RegisterImage.h"

class QAction;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::offline {


class Editor : public QWidget, public IView, public OfflineDevice {
    Q_OBJECT
public:
    static constexpr const char* kProgId = "HvOffline.Editor";
    // Caption of every message box of the module.
    static QString moduleName();
    // The most terminals a group's menu lists; the rest of a catalogue beyond it is counted in one line.
    static constexpr size_t kMaxMenuTerminals = 256;

    explicit Editor(QWidget* parent = nullptr);
    ~Editor() override;

    // Does nothing: the editor works on its own station.
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // False when the catalogue could not be loaded: the editor then shows nothing.
    bool isCreated() const { return m_created; }
    const OfflineStation* station() const { return m_station.get(); }
    const RegisterImage& registerImage() const { return m_image; }
    QTreeWidget* deviceList() const { return m_list; }
    DeviceImagePane* imagePane() const { return m_pane; }
    int selectedRow() const { return m_selected; }

    // Picks the command of a context menu in place of the user (tests): it gets the menu and returns
    // the chosen action or null. An empty function restores the normal popup.
    using MenuChooser = std::function<QAction*(QMenu&)>;
    static MenuChooser setMenuChooser(MenuChooser chooser);

    // Shows the context menu for the selected row and runs the chosen command. fromKeyboard places
    // it below the selected row or at the window's corner.
    void showContextMenu(const QPoint& globalPos, bool fromKeyboard);

    // The commands of the menus.
    void newBox(int couplerTypeRow);
    void appendTerminal(const xml::Node& terminal);
    static bool isEndTerminal(const OfflineTerminal& terminal);
    void refuseEndTerminal(const OfflineTerminal& present, int position);
    void insertTerminal(const xml::Node& terminal);
    void deleteTerminal();

signals:
    void ObjectEvent(const QString& name, const QVariantList& args);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Command { None, NewBox, Append, Insert, Delete };
    void fillList();
    QTreeWidgetItem* makeRow(const QString& type, int image) const;
    void renumberFrom(int row);
    void rebuildImage();
    void closePane();
    void selectRow(int row);
    void showPane();
    std::unique_ptr<QMenu> buildMenu();
    void addGroupMenus(QMenu* parent);
    void runAction(QAction* action);
    // How many copies: the count dialog, bounded by the room the station has left, or 0 when
    // cancelled or when the station is full (which is said).
    int askCount(const QString& caption, const QString& abbreviation);
    // Whether the station may be replaced: asked when it holds terminals.
    bool mayReplaceStation();

    bool m_created = false;
    bool m_menuOpen = false;
    std::unique_ptr<OfflineStation> m_station;
    RegisterImage m_image;
    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_list = nullptr;
    QPointer<DeviceImagePane> m_pane;
    QWidget* m_emptyPane = nullptr;
    int m_selected = -1;
    std::vector<xml::Node> m_menuNodes;
};

} // namespace tvk::offline
