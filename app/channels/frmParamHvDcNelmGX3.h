#pragma once
// The device-access channel's dialog. Connection tab: net id and port of the device, time-out and
// multipoint number (stored under the common key and handed to the channel's parameter object),
// the list of devices to connect, the suite's presence marks and a Test against the coupler.
// Router tab: the router's routes (registry routes and the static-routes file, RouteStore) with
// saving and deleting of a route.
//
// Entry: RefreshData(node, objDevCom, UserData) with the device-access channel's device object
// (gobjDevComNelm). The node and UserData are not used; objDevCom is kept (not replaced). The
// dialog loads, shows itself non-modal and returns; OK, Cancel and the router tab's Cancel close
// and destroy it.
#include <QVariant>

#include "app/channels/ChannelDialogBase.h"
#include "app/channels/ChannelRules.h"
#include "app/channels/ChannelSettings.h"
#include "platform/devcom/RouteStore.h"
#include "platform/forms/WidgetsFwd.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::channels {

class frmParamHvDcNelmGX3 : public ChannelDialogBase {
    Q_OBJECT
public:
    explicit frmParamHvDcNelmGX3(QWidget* parent = nullptr);

    // Closes the port and hands the stored settings to the parameter object; 0.
    int32_t InitComPort();

    // The route-store procedures on the router tab's fields.
    QVariant SavePexil();
    void ReadStaticRoutesWithXmlDocument();
    bool WriteStaticRoutesWithXmlDocument();
    // Deletes the route of the file, or of the registry, that the fields show; a route not found or
    // a delete refused is told.
    void DeleteStaticRouteWithXMLDocument();
    void deleteRegistryRoute();
    // How a delete ended: what it deleted (nothing said when deleted is empty), or why it did not.
    void tellDelete(devcom::RouteStore::DeleteResult result, const QString& why, const QString& notFound,
                    const QString& deleted);

    const NelmChannelSettings& settings() const { return m_settings; }
    const SuitePresence& presence() const { return m_presence; }
    bool lastNetIdValid() const { return m_netIdValid; }

protected:
    void bindParams(IHvDeviceObj* objDevCom) override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLanguage() override;
    void ReadSettings() override;
    void applySettings() override { InitComPort(); }
    QWidget* firstField() const override;
    void probeSuite();
    void FillFields() override;
    void InitListColumns();
    void RefreshRouteLists();
    void AddUserDefinedRoute();
    void FillRouteList();
    void FillConnectList();
    ChannelNumbers storedNumbers() const override;
    // Stores what the connection tab shows, with the numbers as taken from their fields, and hands
    // it on.
    void SaveSettings(const ChannelNumbers& numbers) override;
    QList<QWidget*> testLocked() const override;
    bool reportsNoCommunication() const override { return true; }

    // Net id and IP checks: the field's text is normalised when valid; the message goes to the
    // field's message label when not. withField also colours the field and, when invalid, gives it
    // the focus with its text selected (as Enter does).
    bool CheckNetId(QLineEdit* field, bool withField);
    bool CheckIpAddress(QLineEdit* field, bool withField);
    void checkRouterFields();
    void showMessage(QLabel* label, const QString& text, const QColor& colour);
    void setFieldColour(QLineEdit* field, const QColor& colour);
    void markInvalid(QLineEdit* field);
    // Applies a typed key to an address field; true when the key is consumed.
    bool addressKeyPress(QLineEdit* field, AddressField kind, QChar key);
    // Test and OK: the net id (and port) must be sound; reports and returns false otherwise.
    bool takeOwnFields() override;
    devcom::Route routeOfFields() const;

    void addRouteRow(QTreeWidget* list, const devcom::Route& route, bool userDefined);
    void cmdSavePexil_Click();
    void cmdCancelPexil_Click();
    void cmdDeleteRoute_Click();
    void listViewRoutedDevicesToConnect_ItemClick(QTreeWidgetItem* item);
    void listViewRoutedDevices_ItemClick(QTreeWidgetItem* item);

    QTabWidget* SSTab1 = nullptr;
    // Connection tab.
    QLabel* lblSelectedPort[7] = {};
    QLineEdit* editIpAddr[5] = {};          // (0) net id, (4) port
    forms::NumericEdit* fpLITimeOut = nullptr;
    forms::NumericEdit* fpLImultiPoint = nullptr;
    QGroupBox* fraConnectionAvailability = nullptr;
    QCheckBox* chkIsInstalledGantrix[3] = {};
    QTreeWidget* listViewRoutedDevicesToConnect = nullptr;
    // Router tab.
    QGroupBox* fraDummyPexil = nullptr;
    QLabel* lblSelectedPortPexil[8] = {};
    QComboBox* cmbRoute = nullptr;
    QLineEdit* editIpAddrPexil[3] = {};     // (0) net id, (1) name, (2) IP address
    QLabel* lblMessagePexilNetId = nullptr;
    QLabel* lblMessageNetId = nullptr;   // the connection tab's net id
    // The label that tells what is wrong with a field, on the field's own tab.
    QLabel* messageLabelOf(QLineEdit* field, AddressField kind) const;
    QLabel* lblMessageIpAddress = nullptr;
    QPushButton* cmdSavePexil = nullptr;
    QPushButton* cmdCancelPexil = nullptr;
    QPushButton* cmdDeleteRoute = nullptr;
    QTreeWidget* listViewRoutedDevices = nullptr;

    INelmLinkParams* m_params = nullptr;
    NelmChannelSettings m_settings;
    int32_t m_portNumber = 100;
    int32_t m_multiPointNumber = 0;
    QString m_takenPort;   // the port as the last check of the connection fields took it
    SuitePresence m_presence;
    bool m_netIdValid = false;
    devcom::RouteStore m_routes;
    // The route store, giving its refusals in the dialog's language.
    devcom::RouteStore& routes()
    {
        m_routes.setLanguageId(languageId());
        return m_routes;
    }
    QList<devcom::Route> m_registryRoutes;   // the registry's routes as the lists were last filled
};

} // namespace tvk::channels
