/*
 * Chooses the net id and port of the Nelm channel on one tab and maintains the routes they can be
 * taken from on the other. Form_Load fills the fields first, then both lists from the routes file
 * and the registry; clicking a row copies it into the fields of its tab. takeOwnFields checks the
 * connection fields and keeps the port for SaveSettings, which stores the settings and passes them
 * on through InitComPort. On the router tab a route is built from the fields, saved or deleted
 * through routes(), and both lists are read again. Key presses in the address fields pass through
 * eventFilter, which filters characters and starts the checks.
 */
#include "app/channels/frmParamHvDcNelmGX3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/core/AppStrings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/NumericEdit.h"
#include "viewkit/Captions.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::channels {

using forms::controlName;
using forms::makeControl;
using forms::MsgBox;

namespace {

// The name's colour tells where a route is kept: this one for the registry, the next for the
// routes file.
const QColor kRegistryNameColour{51, 102, 255};
const QColor kFileNameColour{0, 204, 51};
// A property on the field itself, written by setFieldColour. The delayed focus move and the save
// button read it instead of comparing palette colours.
const char* const kInvalidProperty = "tvkInvalid";
// Kept at the name column; it tells the user-defined row from a stored route, which could have the
// same name.
constexpr int kUserDefinedRole = Qt::UserRole;

// The order has to agree with the header labels in InitListColumns and with the texts that
// addRouteRow passes.
enum Column { ColName, ColNetId, ColAddress, ColRoute };

QTreeWidget* makeRouteList(QWidget* parent, const QString& name, int leftTw, int topTw, int widthTw, int heightTw)
{
    auto* list = makeControl<QTreeWidget>(parent, name, leftTw, topTw, widthTw, heightTw);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setUniformRowHeights(true);
    return list;
}

// A click can also take the selection away (with Ctrl held). Such a row is still the current one
// but no longer selected, and must not fill the fields.
bool isSelectedRow(QTreeWidget* list, QTreeWidgetItem* item)
{
    return item && list->currentItem() == item && item->isSelected();
}

} // namespace

frmParamHvDcNelmGX3::frmParamHvDcNelmGX3(QWidget* parent)
    : ChannelDialogBase(QStringLiteral("Kommunikationskanal via Nelm"), QStringLiteral("Communication channel via Nelm"), parent)
{
    SSTab1 = createTabs(QStringLiteral("frmParamHvDcNelmGX3"), 9480, 6300, 9135, 5895);
    QWidget* connection = addTabPage(SSTab1, QStringLiteral("Nelm Verbindung"));
    QWidget* router = addTabPage(SSTab1, QStringLiteral("Pexil Router"));

    // Connection tab.
    struct Row {
        int label;
        const char* caption;
    };
    // The first number is the label's index and the place in the list is its row. Label 5
    // ("Timeout:") is the third, so its top is 300 + 2 * 400 = 1100, beside fpLITimeOut at 1040.
    // The index is also part of the control's name, by which InitLanguage finds
    // "lblSelectedPort_5".
    static const Row rows[4] = {{0, "PexilServerNetId"}, {1, "NelmPort"}, {5, "Timeout:"}, {6, "Multipoint:"}};
    for (int r = 0; r < 4; ++r) {
        QLabel*& label = lblSelectedPort[rows[r].label];
        label = makeControl<QLabel>(connection, controlName(QStringLiteral("lblSelectedPort"), rows[r].label), 240,
                                    300 + r * 400, 1575, 255);
        label->setText(QString::fromLatin1(rows[r].caption));
    }
    editIpAddr[0] = makeControl<QLineEdit>(connection, controlName(QStringLiteral("editIpAddr"), 0), 1920, 240, 2175, 315);
    editIpAddr[4] = makeControl<QLineEdit>(connection, controlName(QStringLiteral("editIpAddr"), 4), 1920, 640, 2175, 315);
    // The net id field keeps this text after loading too, since FillFields does not put the stored
    // id there.
    editIpAddr[0]->setText(QStringLiteral("000"));
    editIpAddr[4]->setText(QStringLiteral("000"));
    fpLITimeOut = makeControl<forms::NumericEdit>(connection, QStringLiteral("fpLITimeOut"), 1920, 1040, 2175, 315);
    fpLImultiPoint = makeControl<forms::NumericEdit>(connection, QStringLiteral("fpLImultiPoint"), 1920, 1440, 2175, 315);
    for (forms::NumericEdit* field : {fpLITimeOut, fpLImultiPoint})
        field->setRange(-2147483648LL, 2147483647LL);
    setNumberFields(fpLITimeOut, fpLImultiPoint);

    fraConnectionAvailability = makeControl<QGroupBox>(connection, QStringLiteral("fraConnectionAvailability"), 4320,
                                                       120, 3015, 1335);
    fraConnectionAvailability->setTitle(QStringLiteral("Verfügbarkeit der Nelm Verbindung"));
    static const char* const installed[3] = {"Gantrix 2 Installed", "Gantrix 3.1 Installed", "GxNelmdll.dll Installed"};
    for (int i = 0; i < 3; ++i) {
        chkIsInstalledGantrix[i] = makeControl<QCheckBox>(fraConnectionAvailability,
                                                          controlName(QStringLiteral("chkIsInstalledGantrix"), i), 120,
                                                          300 + i * 330, 2775, 255);
        chkIsInstalledGantrix[i]->setText(QString::fromLatin1(installed[i]));
    }
    createButtons(connection, 7560, 1335);
    createBusyIndicator(connection, 4320, 1560, 3015, 255);
    lblMessageNetId = makeControl<QLabel>(connection, QStringLiteral("lblMessageNetId"), 240, 1860, 8655, 285);
    lblMessageNetId->hide();
    listViewRoutedDevicesToConnect =
        makeRouteList(connection, QStringLiteral("listViewRoutedDevicesToConnect"), 240, 2220, 8655, 2835);

    // Router tab.
    fraDummyPexil = makeControl<QGroupBox>(router, QStringLiteral("fraDummyPexil"), 120, 120, 8775, 2055);
    fraDummyPexil->setTitle(QStringLiteral("Remote Geräte"));
    struct PexilRow {
        int label;
        const char* caption;
    };
    // Same scheme as on the connection tab: label 7 ("Name:") is the second entry and stands at
    // 390 + 400 = 790.
    static const PexilRow pexilRows[4] = {{1, "Route:"}, {7, "Name:"}, {0, "PexilNetId:"}, {3, "IP Adresse:"}};
    for (int r = 0; r < 4; ++r) {
        QLabel*& label = lblSelectedPortPexil[pexilRows[r].label];
        label = makeControl<QLabel>(fraDummyPexil, controlName(QStringLiteral("lblSelectedPortPexil"), pexilRows[r].label),
                                    240, 390 + r * 400, 1215, 255);
        label->setText(QString::fromLatin1(pexilRows[r].caption));
    }
    cmbRoute = makeControl<QComboBox>(fraDummyPexil, QStringLiteral("cmbRoute"), 1560, 330, 2415, 315);
    cmbRoute->setEditable(true);
    // A text typed by hand is not added to the list. It stays in the edit line, where saveTarget
    // and deleteTarget judge it.
    cmbRoute->setInsertPolicy(QComboBox::NoInsert);
    cmbRoute->addItems({kKindRegistry, kKindFile});
    cmbRoute->setEditText(kKindRegistry);
    // Gives the row for each field index. Field 0, the net id, stands in row 2: 330 + 2 * 400 =
    // 1130, the same top as its message label lblMessagePexilNetId.
    static const int fieldRow[3] = {2, 1, 3};   // (0) net id, (1) name, (2) IP address
    static const char* const fieldText[3] = {"10.0.0.1.1.1", "User-Defined", "10.0.0.1"};
    for (int i = 0; i < 3; ++i) {
        editIpAddrPexil[i] = makeControl<QLineEdit>(fraDummyPexil, controlName(QStringLiteral("editIpAddrPexil"), i),
                                                    1560, 330 + fieldRow[i] * 400, 2415, 315);
        editIpAddrPexil[i]->setText(QString::fromLatin1(fieldText[i]));
    }
    // Tab follows the rows as they stand: route, name, net id, IP address.
    setTabOrder(cmbRoute, editIpAddrPexil[1]);
    // Without these calls Tab would follow the order of creation and reach the net id before the
    // name.
    setTabOrder(editIpAddrPexil[1], editIpAddrPexil[0]);
    setTabOrder(editIpAddrPexil[0], editIpAddrPexil[2]);
    lblMessagePexilNetId = makeControl<QLabel>(fraDummyPexil, QStringLiteral("lblMessagePexilNetId"), 4080, 1130, 4575, 315);
    lblMessageIpAddress = makeControl<QLabel>(fraDummyPexil, QStringLiteral("lblMessageIpAddress"), 4080, 1530, 4575, 315);
    for (QLabel* l : {lblMessagePexilNetId, lblMessageIpAddress})
        l->hide();
    cmdSavePexil = makeControl<QPushButton>(router, QStringLiteral("cmdSavePexil"), 120, 2280, 1335, 375);
    cmdSavePexil->setText(QStringLiteral("&Speichern"));
    cmdDeleteRoute = makeControl<QPushButton>(router, QStringLiteral("cmdDeleteRoute"), 1560, 2280, 1335, 375);
    cmdDeleteRoute->setText(QStringLiteral("&Löschen"));
    cmdCancelPexil = makeControl<QPushButton>(router, QStringLiteral("cmdCancelPexil"), 3000, 2280, 1335, 375);
    cmdCancelPexil->setText(QStringLiteral("&Beenden"));
    listViewRoutedDevices = makeRouteList(router, QStringLiteral("listViewRoutedDevices"), 120, 2760, 8775, 2295);

    // Enter in an address field starts that field's check, so it must not press one of these
    // buttons as well.
    for (QPushButton* b : {cmdSavePexil, cmdDeleteRoute, cmdCancelPexil})
        b->setAutoDefault(false);
    // The port field editIpAddr[4] is left out: it is no address, and takeOwnFields checks it as a
    // number.
    for (QLineEdit* e : {editIpAddr[0], editIpAddrPexil[0], editIpAddrPexil[1], editIpAddrPexil[2]})
        e->installEventFilter(this);

    connect(cmdSavePexil, &QPushButton::clicked, this, [this] { cmdSavePexil_Click(); });
    connect(cmdDeleteRoute, &QPushButton::clicked, this, [this] { cmdDeleteRoute_Click(); });
    connect(cmdCancelPexil, &QPushButton::clicked, this, [this] { cmdCancelPexil_Click(); });
    // Rows can be chosen by mouse or by keyboard. Where one action sends both signals, the handler
    // just copies the same row twice.
    for (auto signal : {&QTreeWidget::itemClicked, &QTreeWidget::itemActivated}) {
        connect(listViewRoutedDevicesToConnect, signal, this,
                [this](QTreeWidgetItem* item) { listViewRoutedDevicesToConnect_ItemClick(item); });
        connect(listViewRoutedDevices, signal, this,
                [this](QTreeWidgetItem* item) { listViewRoutedDevices_ItemClick(item); });
    }
    scrolledWindow()->ArrangeConstituentControls();
}

void frmParamHvDcNelmGX3::bindParams(IHvDeviceObj* objDevCom)
{
    m_params = paramsOf(objDevCom, &IHvDeviceObj::nelmParams);
}

// ---- loading ---------------------------------------------------------------------------------

void frmParamHvDcNelmGX3::Form_Load()
{
    forms::Hourglass hourglass;
    // Comes before the lists, but the two steps do not share data. The order that matters is the
    // one below: FillConnectList uses the registry routes that RefreshRouteLists has read.
    loadSettings();
    InitListColumns();
    RefreshRouteLists();
    FillConnectList();
}

void frmParamHvDcNelmGX3::InitLanguage()
{
    setCaption(this, QStringLiteral("fraConnectionAvailability"), QStringLiteral("Connection Availability"));
    setCaption(this, QStringLiteral("lblSelectedPort_5"), QStringLiteral("Timeout"));
    setCaption(this, QStringLiteral("lblSelectedPort_6"), QStringLiteral("Multipoint"));
    InitButtonCaptions();
    setCaption(this, QStringLiteral("lblSelectedPortPexil_3"), QStringLiteral("IP-address:"));
    // The router tab's buttons from the string table, each with its access key as in German.
    static const CaptionId routerIds[] = {{"cmdSavePexil", 604}, {"cmdCancelPexil", 501}};
    applyEnglishCaptions(this, languageId(), app::appStrings(), routerIds);
    setCaption(this, QStringLiteral("cmdDeleteRoute"), QStringLiteral("&Delete"));
    setCaption(this, QStringLiteral("fraDummyPexil"), QStringLiteral("Remote devices"));
    SSTab1->setTabText(0, QStringLiteral("Nelm Connection"));
}

QWidget* frmParamHvDcNelmGX3::firstField() const
{
    return editIpAddr[0];
}

void frmParamHvDcNelmGX3::ReadSettings()
{
    m_settings = NelmChannelSettings::read(m_reg);
    // A text that is no number leaves m_portNumber unchanged; FillFields then shows the stored
    // text instead of the number.
    if (const auto port = settingNumber(m_settings.port))
        m_portNumber = *port;
    probeSuite();
}

void frmParamHvDcNelmGX3::probeSuite()
{
    m_presence = SuitePresence::probe(m_reg);
    // The whole group is disabled, so its check boxes only show what was found and cannot be
    // clicked.
    fraConnectionAvailability->setEnabled(false);
    chkIsInstalledGantrix[0]->setChecked(m_presence.gantrix2);
    chkIsInstalledGantrix[1]->setChecked(m_presence.gantrix3);
    chkIsInstalledGantrix[2]->setChecked(m_presence.forceTcpIp);
}

void frmParamHvDcNelmGX3::FillFields()
{
    if (const auto v = settingNumber(m_settings.timeout))
        fpLITimeOut->setValue(*v);
    if (const auto v = settingNumber(m_settings.multiPoint))
        fpLImultiPoint->setValue(*v);
    // A number is shown in its plain form, " 100 " as "100"; any other text appears as stored, so
    // that the user can see and correct it.
    editIpAddr[4]->setText(settingNumber(m_settings.port) ? QString::number(m_portNumber) : m_settings.port);
    // The stored net id is not shown: the field keeps its text until a device is chosen or typed.
}

void frmParamHvDcNelmGX3::InitListColumns()
{
    for (QTreeWidget* list : {listViewRoutedDevicesToConnect, listViewRoutedDevices}) {
        list->setColumnCount(4);
        list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("NetId"), QStringLiteral("Address"),
                               QStringLiteral("Route")});
        static const int widths[4] = {1800, 1800, 1800, 1000};
        for (int i = 0; i < 4; ++i)
            list->setColumnWidth(i, forms::twipsToPixels(widths[i]));
    }
}

// ---- route lists -----------------------------------------------------------------------------

void frmParamHvDcNelmGX3::addRouteRow(QTreeWidget* list, const devcom::Route& route, bool userDefined)
{
    // Creating the item with the list as its parent appends it and makes the list its owner, so
    // clear() also deletes it.
    auto* item = new QTreeWidgetItem(list, {route.name, route.netId, route.address, kindText(route.source)});
    item->setForeground(ColName, route.source == devcom::RouteSource::File ? kFileNameColour : kRegistryNameColour);
    item->setData(ColName, kUserDefinedRole, userDefined);
}

void frmParamHvDcNelmGX3::RefreshRouteLists()
{
    // This fills the router list completely but the connection list with the file routes only.
    // FillConnectList has to follow each call, as it does in Form_Load and after saving and
    // deleting; both lists then show file routes, the user-defined row and registry routes, in
    // that order.
    listViewRoutedDevicesToConnect->clear();
    listViewRoutedDevices->clear();
    ReadStaticRoutesWithXmlDocument();
    AddUserDefinedRoute();
    FillRouteList();
}

void frmParamHvDcNelmGX3::ReadStaticRoutesWithXmlDocument()
{
    // The file is read once and each route goes into both lists, as plain routes without the
    // user-defined mark.
    for (const devcom::Route& route : routes().fileRoutes()) {
        addRouteRow(listViewRoutedDevices, route, false);
        addRouteRow(listViewRoutedDevicesToConnect, route, false);
    }
}

void frmParamHvDcNelmGX3::AddUserDefinedRoute()
{
    // This row is no stored route. It offers sample values to start a new route from, and takes
    // the registry's colour and kind.
    addRouteRow(listViewRoutedDevices,
                {kUserDefinedName, kUserDefinedNetId, kUserDefinedAddress, devcom::RouteSource::Registry}, true);
}

void frmParamHvDcNelmGX3::FillRouteList()
{
    forms::Hourglass hourglass;
    // Read once for both lists.
    m_registryRoutes = routes().registryRoutes();
    // Only the router list is filled here; FillConnectList takes the same routes from
    // m_registryRoutes, so it depends on this having run.
    for (const devcom::Route& route : m_registryRoutes)
        addRouteRow(listViewRoutedDevices, route, false);
    hourglass.release();
    listViewRoutedDevices->setEnabled(true);
}

void frmParamHvDcNelmGX3::FillConnectList()
{
    // Added here and not in RefreshRouteLists, after the file routes, so that the rows stand in
    // the same order as in the router list.
    addRouteRow(listViewRoutedDevicesToConnect,
                {kUserDefinedName, kUserDefinedNetId, kUserDefinedAddress, devcom::RouteSource::Registry}, true);
    for (const devcom::Route& route : m_registryRoutes)
        addRouteRow(listViewRoutedDevicesToConnect, route, false);
    listViewRoutedDevicesToConnect->setEnabled(true);
}

void frmParamHvDcNelmGX3::listViewRoutedDevicesToConnect_ItemClick(QTreeWidgetItem* item)
{
    if (!isSelectedRow(listViewRoutedDevicesToConnect, item))
        return;
    // The mark, not the name alone, says whether this is the user-defined row. Net id and port
    // both come from connectFields, so a click also replaces a port the user has typed.
    const ConnectFields f = connectFields(item->data(ColName, kUserDefinedRole).toBool(), item->text(ColName),
                                          item->text(ColNetId));
    editIpAddr[0]->setText(f.netId);
    editIpAddr[4]->setText(f.port);
}

void frmParamHvDcNelmGX3::listViewRoutedDevices_ItemClick(QTreeWidgetItem* item)
{
    // Field indexes differ from the columns: field 1 takes the name, field 0 the net id and field
    // 2 the address.
    if (isSelectedRow(listViewRoutedDevices, item)) {
        editIpAddrPexil[1]->setText(item->text(ColName));
        editIpAddrPexil[0]->setText(item->text(ColNetId));
        editIpAddrPexil[2]->setText(item->text(ColAddress));
        cmbRoute->setEditText(item->text(ColRoute));
    }
    // Setting a text sends no key press, so the check is started by hand. It also runs when the
    // row was only deselected and the fields kept their contents.
    checkRouterFields();
}

// ---- field checks ----------------------------------------------------------------------------

void frmParamHvDcNelmGX3::showMessage(QLabel* label, const QString& text, const QColor& colour)
{
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    // The label paints its own background below, in the button colour, so that the coloured text
    // stands on a known ground.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->show();
}

void frmParamHvDcNelmGX3::setFieldColour(QLineEdit* field, const QColor& colour)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colour);
    field->setPalette(p);
    // True for the invalid colour alone. Setting the field to white or to the valid colour
    // therefore clears the mark without a further step.
    field->setProperty(kInvalidProperty, colour == kFieldInvalid);
}

void frmParamHvDcNelmGX3::markInvalid(QLineEdit* field)
{
    // The mark is set first because the delayed call tests it. The field is also the timer's
    // context, so the call is dropped if the field is destroyed before.
    setFieldColour(field, kFieldInvalid);
    // The focus moves once the current focus change is over, and only if the field is still wrong.
    QTimer::singleShot(0, field, [field] {
        if (field->property(kInvalidProperty).toBool()) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

QLabel* frmParamHvDcNelmGX3::messageLabelOf(QLineEdit* field, AddressField kind) const
{
    // The connection tab's net id has its own message label. The router's fields share this method
    // and are told apart by kind.
    if (field == editIpAddr[0])
        return lblMessageNetId;
    return kind == AddressField::NetId ? lblMessagePexilNetId : lblMessageIpAddress;
}

bool frmParamHvDcNelmGX3::CheckNetId(QLineEdit* field, bool withField)
{
    // A valid text is replaced by the form checkNetId returns, so later readers of the field get
    // that form. An invalid text stays for the user to correct. Without withField only the message
    // appears, and neither colour nor focus changes. Hiding an earlier message is left to
    // addressKeyPress.
    const FieldCheck r = checkNetId(field->text(), languageId());
    if (r.valid) {
        field->setText(r.text);
        if (withField)
            setFieldColour(field, kFieldValid);
    } else {
        showMessage(messageLabelOf(field, AddressField::NetId), r.message, kMessageRed);
        if (withField)
            markInvalid(field);
    }
    return r.valid;
}

bool frmParamHvDcNelmGX3::CheckIpAddress(QLineEdit* field, bool withField)
{
    // Works like CheckNetId, but the label is fixed: only the router tab has a field for an IP
    // address.
    const FieldCheck r = checkIpAddress(field->text(), languageId());
    if (r.valid) {
        field->setText(r.text);
        if (withField)
            setFieldColour(field, kFieldValid);
    } else {
        showMessage(lblMessageIpAddress, r.message, kMessageRed);
        if (withField)
            markInvalid(field);
    }
    return r.valid;
}

void frmParamHvDcNelmGX3::checkRouterFields()
{
    // As Enter does in each field: clear the field's mark and message, then check it.
    addressKeyPress(editIpAddrPexil[0], AddressField::NetId, QChar(13));
    // Runs whatever the first check found, so two wrong fields both show their message at once.
    addressKeyPress(editIpAddrPexil[2], AddressField::IpAddress, QChar(13));
}

bool frmParamHvDcNelmGX3::addressKeyPress(QLineEdit* field, AddressField kind, QChar key)
{
    QLabel* label = messageLabelOf(field, kind);
    // The filter only decides; the steps below carry it out. Their order matters: white background
    // and hidden message come first, the check last, since its colour and message would otherwise
    // be wiped at once.
    const KeyAction a = filterAddressKey(kind, key, languageId());
    if (a.whiteBackground)
        setFieldColour(field, kFieldWhite);
    if (a.label == KeyAction::Label::Hide)
        label->hide();
    else if (a.label == KeyAction::Label::Show)
        showMessage(label, a.message, a.messageColour);
    // Here the field gets its colour and, if it is wrong, the focus too.
    if (a.check) {
        if (kind == AddressField::NetId)
            CheckNetId(field, true);
        else
            CheckIpAddress(field, true);
    }
    // True tells eventFilter to swallow the key, so the field does not see it.
    if (a.discard)
        return true;
    if (a.key != key) {
        // The exchanged character goes in at the cursor, and the typed one is swallowed; if the
        // event went on, both would appear.
        field->insert(QString(a.key));
        return true;
    }
    return false;
}

bool frmParamHvDcNelmGX3::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return ChannelDialogBase::eventFilter(watched, event);
    // The name field is left out because a name may hold characters that an address may not.
    if (event->type() == QEvent::KeyPress && field != editIpAddrPexil[1]) {
        auto* key = static_cast<QKeyEvent*>(event);
        QChar c;
        // Copy and Paste become the control characters of Ctrl+C (3) and Ctrl+V (22), so the
        // filter sees them as characters whichever key combination the platform uses for them.
        if (key->matches(QKeySequence::Copy))
            c = QChar(3);
        else if (key->matches(QKeySequence::Paste))
            c = QChar(22);
        else if (key->text().size() == 1)
            c = key->text().at(0);
        // Keys without a character (arrows, Home, Delete ...), Tab and Escape keep their meaning.
        if (c.isNull() || c == QLatin1Char('\t') || c == QChar(27) || c == QChar(127))
            return false;
        // Two of the three fields that get here hold net ids, one on each tab; only the router's
        // third field is an IP address.
        const AddressField kind = field == editIpAddrPexil[2] ? AddressField::IpAddress : AddressField::NetId;
        return addressKeyPress(field, kind, c);
    }
    // The connection tab's net id is not tested on leaving; Enter and takeOwnFields do that. The
    // router's name field is included, so leaving it tests both addresses.
    if (event->type() == QEvent::FocusOut && field != editIpAddr[0]) {
        // Leaving a router field by the user's hand tests both router fields; focus moves made by the
        // tests themselves (or by another window) do not, so two wrong fields cannot pass the focus
        // back and forth.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason)
            checkRouterFields();
    }
    // The event goes on after the test, since the field itself still has to handle losing the
    // focus.
    return ChannelDialogBase::eventFilter(watched, event);
}

// ---- connection tab --------------------------------------------------------------------------

bool frmParamHvDcNelmGX3::takeOwnFields()
{
    // Called without field marking, as the message box below tells the user already. The text in
    // the field is in its checked form afterwards.
    m_netIdValid = CheckNetId(editIpAddr[0], false);
    if (!m_netIdValid) {
        MsgBox::show(this, kNetIdNotValid, testTitle(), MsgBox::Icon::Critical);
        // Ends before the port is looked at, so the user gets one message at a time.
        return false;
    }
    const std::optional<QString> port = takeNumber(editIpAddr[4], QStringLiteral("NelmPort"), kNelmPortRange, m_settings.port);
    if (!port)
        return false;
    // The port is only remembered here; m_settings and the registry stay untouched until
    // SaveSettings.
    m_takenPort = *port;
    return true;
}

void frmParamHvDcNelmGX3::SaveSettings(const ChannelNumbers& numbers)
{
    m_settings.timeout = numbers.timeout;
    m_settings.multiPoint = numbers.multiPoint;
    // Read straight from the field and stored unchecked, as m_takenPort is below. Both rely on a
    // successful takeOwnFields before this call.
    m_settings.netId = editIpAddr[0]->text();
    m_settings.port = m_takenPort;
    m_settings.store(m_reg);
    InitComPort();
}

int32_t frmParamHvDcNelmGX3::InitComPort()
{
    // Closed first, so that the parameters do not change under an open port.
    closePort();
    if (m_params)
        m_settings.applyTo(*m_params);
    // applyTo does not hand over the multipoint address on this channel, so the number is kept
    // here. A text that is no number leaves the former one in place.
    if (const auto n = settingNumber(m_settings.multiPoint))
        m_multiPointNumber = *n;
    return 0;
}

ChannelDialogBase::ChannelNumbers frmParamHvDcNelmGX3::storedNumbers() const
{
    return {m_settings.timeout, m_settings.multiPoint};
}

QList<QWidget*> frmParamHvDcNelmGX3::testLocked() const
{
    // The router tab's buttons wait as well: a route changed meanwhile would not be what was tested.
    return {cmdSavePexil, cmdDeleteRoute, cmdCancelPexil};
}

// ---- router tab ------------------------------------------------------------------------------

devcom::Route frmParamHvDcNelmGX3::routeOfFields() const
{
    devcom::Route route;
    // The texts go in as they stand in the fields, without trimming or checks. The field indexes
    // are 1 for the name, 0 for the net id and 2 for the address.
    route.name = editIpAddrPexil[1]->text();
    route.netId = editIpAddrPexil[0]->text();
    route.address = editIpAddrPexil[2]->text();
    // The kind is read from the edit line and may be typed by hand; saveTarget turns it into a
    // place to store.
    route.source = saveTarget(cmbRoute->currentText());
    return route;
}

QVariant frmParamHvDcNelmGX3::SavePexil()
{
    const devcom::Route route = routeOfFields();
    // Any source other than the registry is written to the routes file. Both ways show the store's
    // own reason when they fail.
    if (route.source == devcom::RouteSource::Registry) {
        QString why;
        if (!routes().saveRegistryRoute(route, &why))
            MsgBox::show(this, why, QString(), MsgBox::Icon::Exclamation);
    } else {
        WriteStaticRoutesWithXmlDocument();
    }
    repaint();
    return {};
}

bool frmParamHvDcNelmGX3::WriteStaticRoutesWithXmlDocument()
{
    QString why;
    // The route is built from the fields again. Nothing has changed them since SavePexil did the
    // same, so both see the same route.
    if (routes().appendFileRoute(routeOfFields(), &why))
        return true;
    MsgBox::show(this, why, QString(), MsgBox::Icon::Exclamation);
    return false;
}

void frmParamHvDcNelmGX3::DeleteStaticRouteWithXMLDocument()
{
    QString why;
    // Name, net id and address together pick the route, so a changed field after the click on a
    // row can mean that nothing is found.
    const devcom::RouteStore::DeleteResult result = routes().deleteFileRoute(routeOfFields(), &why);
    // The last text is empty, so a successful deletion is silent; the list read again afterwards
    // shows it.
    tellDelete(result, why,
               lang::pick(languageId(),
                          QStringLiteral("Keine Route der Datei der statischen Routen hat diesen Namen, diese PexilNetId "
                                         "und diese IP-Adresse: nichts gelöscht."),
                          QStringLiteral("No route of the static-routes file has this name, PexilNetId and IP address: "
                                         "nothing deleted.")),
               QString());
}

void frmParamHvDcNelmGX3::deleteRegistryRoute()
{
    // The route goes only when the registry still holds it as the fields show it (a half route,
    // without a readable net id, with the net id field empty).
    const devcom::Route route = routeOfFields();
    QString why;
    const devcom::RouteStore::DeleteResult result = routes().deleteRegistryRoute(route, &why);
    // Here success is reported too, with the route's name, unlike for the file.
    tellDelete(result, why,
               lang::pick(languageId(),
                          QStringLiteral("Keine Route der Registry hat diesen Namen, diese PexilNetId und diese "
                                         "IP-Adresse: nichts gelöscht."),
                          QStringLiteral("No registry route has this name, PexilNetId and IP address: nothing deleted.")),
               lang::pick(languageId(), QStringLiteral("Die Route \"%1\" ist aus der Registry gelöscht.").arg(route.name),
                          QStringLiteral("The route \"%1\" is deleted from the registry.").arg(route.name)));
}

void frmParamHvDcNelmGX3::tellDelete(devcom::RouteStore::DeleteResult result, const QString& why,
                                     const QString& notFound, const QString& deleted)
{
    // One place for the outcome of both kinds of deletion. An empty text for success means no box.
    switch (result) {
    case devcom::RouteStore::DeleteResult::Deleted:
        if (!deleted.isEmpty())
            MsgBox::show(this, deleted, QString(), MsgBox::Icon::Information);
        break;
    // A missing file and a missing route get the same message, since in both cases no such route
    // exists. The store's reason is used for a real failure only.
    case devcom::RouteStore::DeleteResult::NoFile:
    case devcom::RouteStore::DeleteResult::NotFound:
        MsgBox::show(this, notFound, QString(), MsgBox::Icon::Exclamation);
        break;
    case devcom::RouteStore::DeleteResult::Failed:
        MsgBox::show(this, why, QString(), MsgBox::Icon::Exclamation);
        break;
    }
}

void frmParamHvDcNelmGX3::cmdSavePexil_Click()
{
    // The route is checked as the connection's own net id is: a wrong net id or address is marked in
    // its field, a name that cannot name a route is reported, and nothing is stored.
    checkRouterFields();
    // checkRouterFields returns nothing, so its result is read from the marks. They are set at
    // once, and only the focus move waits.
    const bool fieldsValid = !editIpAddrPexil[0]->property(kInvalidProperty).toBool()
        && !editIpAddrPexil[2]->property(kInvalidProperty).toBool();
    if (!fieldsValid)
        return;
    // Tested last, after both addresses have passed, so a wrong address and a wrong name are not
    // reported together.
    const QString problem = devcom::RouteStore::nameProblem(editIpAddrPexil[1]->text(), languageId());
    if (!problem.isEmpty()) {
        MsgBox::show(this, problem, QString(), MsgBox::Icon::Exclamation);
        editIpAddrPexil[1]->setFocus(Qt::OtherFocusReason);
        editIpAddrPexil[1]->selectAll();
        return;
    }
    // The result is not needed: a failure has been shown by then, and the lists are read again
    // either way, so they show what is really stored.
    SavePexil();
    // The connection tab keeps what the user has entered there and not yet stored.
    probeSuite();
    RefreshRouteLists();
    FillConnectList();
}

void frmParamHvDcNelmGX3::cmdCancelPexil_Click()
{
    close();
}

void frmParamHvDcNelmGX3::cmdDeleteRoute_Click()
{
    const QString kind = cmbRoute->currentText();
    // The kind may be any typed text, so a third case is needed for one that names neither store.
    switch (deleteTarget(kind)) {
    case DeleteTarget::File:
        DeleteStaticRouteWithXMLDocument();
        break;
    case DeleteTarget::Registry:
        // A whole registry route is not deleted here; a half route (its address only, no readable
        // net id) that an older registry left behind can be, since nothing else takes it away.
        if (!editIpAddrPexil[0]->text().isEmpty()) {
            MsgBox::show(this, QStringLiteral("'Gantrix 2 Routen löschen' nicht implementiert"), QStringLiteral("ToDo!"),
                         MsgBox::Icon::Exclamation);
            return;
        }
        // Reached only with an empty net id field, so the route to be deleted carries no net id
        // either.
        deleteRegistryRoute();
        break;
    case DeleteTarget::None:
        MsgBox::show(this,
                     lang::pick(languageId(),
                                QStringLiteral("Die Routenart \"%1\" ist weder \"%2\" noch \"%3\": nichts gelöscht.")
                                    .arg(kind, kKindRegistry, kKindFile),
                                QStringLiteral("The route kind \"%1\" is neither \"%2\" nor \"%3\": nothing deleted.")
                                    .arg(kind, kKindRegistry, kKindFile)),
                     QString(), MsgBox::Icon::Exclamation);
        // Nothing was touched, so the lists are not read again. The cases that tried a deletion
        // leave the switch by break and do reach the reload.
        return;
    }
    // Done after a failed deletion as well, since the route may have been changed elsewhere in the
    // meantime. The order of the two calls is the same as in Form_Load.
    RefreshRouteLists();
    FillConnectList();
}

} // namespace tvk::channels
