/*
 * Asks for a target file and export options, then writes the process variables of a mapping model
 * as XML. run() lets defaultRoute() propose a net id from the coupler's registers, shows it in the
 * dialog and repeats the dialog until checkRoute() accepts what was typed. checkRoute() also puts
 * the net id and port into plain form in the same ExportOptions, so it has to run before
 * document(), which copies both unchecked. document() builds a tree of Element values that write()
 * turns into bytes. The only state kept between calls is the dialog hook.
 */
#include "native/report/MappingExport.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>

#include "interfaces/ComError.h"
#include "native/report/ReportModule.h"
#include "native/support/pd/VarTables.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"

namespace tvk::native {

namespace {

// A function-local static is constructed on first use, so the hook can be set at any time. It
// starts empty, which makes run() show the real dialog.
MappingExport::DialogHook& hook()
{
    static MappingExport::DialogHook h;
    return h;
}

// The leaf flag is needed beside children because the two kinds look different when empty: a leaf
// without text gets an opening and a closing tag, an inner element without children one
// self-closing tag.
struct Element {
    QString name;
    QString text;                   // for a leaf
    std::vector<Element> children;  // for an inner element
    bool leaf = true;
};

Element leaf(const QString& name, const QString& text)
{
    return {name, text, {}, true};
}

Element inner(const QString& name)
{
    Element e;
    e.name = name;
    e.leaf = false;
    return e;
}

// Works depth first and appends to out. Only the text is escaped, so names must already be valid
// in XML; document() passes fixed ones. Without indentation both tabs and nl are empty and level
// has no effect.
void write(const Element& e, bool indented, int level, QByteArray& out)
{
    const QByteArray tabs = indented ? QByteArray(level, '\t') : QByteArray();
    const QByteArray nl = indented ? QByteArray("\n") : QByteArray();
    const QByteArray name = e.name.toUtf8();
    if (e.leaf) {
        out += tabs + '<' + name + '>' + xml::escapeText(e.text).toUtf8() + "</" + name + '>' + nl;
        return;
    }
    // Symbols comes out this way when the model has no variables.
    if (e.children.empty()) {
        out += tabs + '<' + name + "/>" + nl;
        return;
    }
    out += tabs + '<' + name + '>' + nl;
    for (const Element& c : e.children)
        write(c, indented, level + 1, out);
    out += tabs + "</" + name + '>' + nl;
}

} // namespace

// The placeholder is filled in first, so every early return leaves usable options with the route
// off, and netIdFrom tells which case applied.
void MappingExport::defaultRoute(IHvDeviceObj* device, ExportOptions& o)
{
    o.netId = QStringLiteral("1.1.1.1.1.1");
    o.route = false;
    o.netIdFrom = ExportOptions::NetIdFrom::NoDevice;
    if (!device)
        return;
    uint16_t words[3] = {};
    // Set ahead of the read because its two failures, a nonzero result and a ComError, both return
    // with this reason.
    o.netIdFrom = ExportOptions::NetIdFrom::NotRead;
    try {
        if (device->RegSyncReadReq(0, 0, 33, 3, words) != 0)
            return;
    } catch (const ComError&) {
        return;
    }
    if (words[0] == 0 && words[1] == 0 && words[2] == 0) {
        o.netIdFrom = ExportOptions::NetIdFrom::Zeros;
        return;
    }
    QStringList parts;
    // Each register carries two parts of the net id, low byte first: 0x0105 gives "5.1", so three
    // registers make the six parts.
    for (uint16_t w : words) {
        parts << QString::number(w & 0xff);
        parts << QString::number(w >> 8);
    }
    o.netId = parts.join(QLatin1Char('.'));
    o.route = true;
    o.netIdFrom = ExportOptions::NetIdFrom::Coupler;
}

QString MappingExport::placeholderText(const ExportOptions& o)
{
    const bool german = o.language == 1;
    // Without a default case a compiler can warn when a new NetIdFrom value is not handled here;
    // the return after the switch covers values outside the enumeration.
    switch (o.netIdFrom) {
    case ExportOptions::NetIdFrom::Coupler:
        return {};
    case ExportOptions::NetIdFrom::NoDevice:
        return german ? QStringLiteral("Platzhalter: ohne Verbindung zur Station ist die Net-ID des Kopplers nicht bekannt.")
                      : QStringLiteral("A placeholder: without a link to the station the coupler's net id is not known.");
    case ExportOptions::NetIdFrom::NotRead:
        return german ? QStringLiteral("Platzhalter: die Net-ID des Kopplers (Tabelle 0, R33..R35) wurde nicht gelesen.")
                      : QStringLiteral("A placeholder: the coupler's net id (table 0, R33..R35) was not read.");
    case ExportOptions::NetIdFrom::Zeros:
        return german ? QStringLiteral("Platzhalter: der Koppler hat keine Net-ID (Tabelle 0, R33..R35 sind 0).")
                      : QStringLiteral("A placeholder: the coupler has no net id (table 0, R33..R35 are 0).");
    }
    return {};
}

QByteArray MappingExport::document(const MappingModel& model, const ExportOptions& o)
{
    Element root = inner(QStringLiteral("PlcProjectInfo"));
    if (o.route) {
        Element routing = inner(QStringLiteral("RoutingInfo"));
        Element nelm = inner(QStringLiteral("NelmInfo"));
        nelm.children.push_back(leaf(QStringLiteral("NetId"), o.netId));
        nelm.children.push_back(leaf(QStringLiteral("Port"), o.port));
        routing.children.push_back(nelm);
        root.children.push_back(routing);
    }
    Element symbols = inner(QStringLiteral("Symbols"));
    for (const PD_CDevice& d : model.devices)
        for (const PD_CChannel& c : d.channels)
            for (const CVarType& v : c.variables) {
                // Channel numbers count from 0 in the model and from 1 in the name: device "Dev"
                // at position 3, channel 0, variable "State" becomes "Dev_3_Channel_1.State".
                QString name = QStringLiteral("%1_%2_Channel_%3.%4").arg(d.name).arg(d.position).arg(c.number + 1).arg(v.name);
                // An input and an output of one channel may both be called "Data"; the suffix
                // keeps their symbol names apart.
                if (v.name == QLatin1String("Data"))
                    name += v.output == 1 ? QStringLiteral("_Out") : QStringLiteral("_In");
                // A type code missing from the table does not drop the symbol: it is written with
                // the type text "not found error" and a BitSize of -1.
                const VarTypeRow* type = varTypeByCode(v.type);
                const int bits = type ? type->bits : -1;
                const bool output = v.output != 0;
                const bool bitArea = bits < 8;
                Element s = inner(QStringLiteral("Symbol"));
                s.children.push_back(leaf(QStringLiteral("Name"), name));
                s.children.push_back(leaf(QStringLiteral("Type"), type ? QString::fromUtf8(type->iec) : QStringLiteral("not found error")));
                s.children.push_back(leaf(QStringLiteral("IGroup"),
                                          QString::number(bitArea ? (output ? 61489 : 61473) : (output ? 61488 : 61472))));
                // v.offset counts bits. Types under 8 bits go to the bit-addressed index groups
                // and keep it, the others use the byte-addressed groups: a 1-bit input at offset
                // 20 gives group 61473, offset 20, while a 16-bit input at offset 32 gives group
                // 61472, offset 4.
                s.children.push_back(leaf(QStringLiteral("IOffset"), QString::number(bitArea ? v.offset : v.offset / 8)));
                s.children.push_back(leaf(QStringLiteral("BitSize"), QString::number(bits)));
                symbols.children.push_back(s);
            }
    root.children.push_back(symbols);
    // The declaration ends with a line break even when o.format is off; the elements after it then
    // share one line.
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    write(root, o.format, 0, out);
    return out;
}

// Changes the options only when both fields are sound. After a refusal they still hold the text as
// typed, which the messages quote.
QString MappingExport::checkRoute(ExportOptions& o, bool* netIdRefused)
{
    if (netIdRefused)
        *netIdRefused = false;
    if (!o.route)
        return {};
    const bool german = o.language == 1;
    QStringList refused;
    const QStringList parts = o.netId.trimmed().split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString& part : parts) {
        // The limit of three characters keeps toInt() far from overflow, and the comparison with
        // '0' and '9' admits ASCII digits only. Blanks around the whole net id are trimmed, but a
        // blank inside a part refuses it.
        bool digits = !part.isEmpty() && part.size() <= 3;
        for (QChar c : part)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits && part.toInt() <= 255)
            numbers << QString::number(part.toInt());
    }
    // Both counts are needed: "1.2.3.4.5.300" has six parts but five numbers, "1.2.3.4.5.6.x" six
    // numbers but seven parts.
    const bool badNetId = parts.size() != 6 || numbers.size() != 6;
    if (netIdRefused)
        *netIdRefused = badNetId;
    if (badNetId)
        refused << (german ? QStringLiteral("<NetId>: „%1“ sind nicht sechs Zahlen von 0 bis 255, durch Punkte getrennt.")
                           : QStringLiteral("<NetId>: \"%1\" is not six numbers from 0 to 255 joined by dots."))
                       .arg(o.netId);
    const std::optional<double> port = forms::interfaceNumber(o.port, german ? lang::German : lang::English);
    // The range is tested before the cast, so the conversion to int cannot overflow. The last
    // comparison refuses fractions: 100.5 becomes 100 and no longer matches.
    const bool wholePort = port && *port >= 0 && *port <= 65535 && *port == static_cast<double>(static_cast<int>(*port));
    if (!wholePort)
        refused << (german ? QStringLiteral("<Port>: „%1“ ist keine ganze Zahl von 0 bis 65535.")
                           : QStringLiteral("<Port>: \"%1\" is no whole number from 0 to 65535."))
                       .arg(o.port);
    if (!refused.isEmpty())
        return refused.join(QLatin1Char('\n'));
    // Joining the converted numbers drops leading zeros, so "005.1.1.1.1.1" becomes "5.1.1.1.1.1".
    o.netId = numbers.join(QLatin1Char('.'));
    o.port = QString::number(static_cast<int>(*port));
    return {};
}

// The hook stays set for later calls of run(); passing an empty function brings the real dialog
// back.
void MappingExport::setDialogHook(DialogHook h)
{
    hook() = std::move(h);
}

int MappingExport::run(QWidget* owner, const QString& caption, int language, const MappingModel& model,
                       IHvDeviceObj* device)
{
    ExportOptions o;
    o.language = language;
    defaultRoute(device, o);

    QFileDialog dialog(owner, reportText(kTxtExportAs, language));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    // The options are added to the dialog's own widget layout further down, which a native dialog
    // does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setNameFilter(reportText(kTxtFilter, language));
    forms::openInDialogFolder(dialog);

    // The export options below the file fields.
    auto* options = new QGroupBox(reportText(kTxtExportOptions, language));
    options->setObjectName(QStringLiteral("grpExportOptions"));
    auto* grid = new QGridLayout(options);
    auto* routing = new QGroupBox(QStringLiteral("<RoutingInfo>"));
    routing->setObjectName(QStringLiteral("grpRoutingInfo"));
    auto* chkRouting = new QCheckBox(reportText(kTxtInsertRouting, language));
    chkRouting->setObjectName(QStringLiteral("chkRoutingInfo"));
    auto* nelm = new QGroupBox(QStringLiteral("<NelmInfo>"));
    nelm->setObjectName(QStringLiteral("grpNelmInfo"));
    auto* txtNetId = new QLineEdit(o.netId);
    txtNetId->setObjectName(QStringLiteral("txtNetId"));
    auto* txtPort = new QLineEdit(o.port);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    auto* nelmGrid = new QGridLayout(nelm);
    nelmGrid->addWidget(new QLabel(QStringLiteral("<NetId>")), 0, 0);
    nelmGrid->addWidget(txtNetId, 0, 1);
    nelmGrid->addWidget(new QLabel(QStringLiteral("<Port>")), 1, 0);
    nelmGrid->addWidget(txtPort, 1, 1);
    // A net id the coupler did not give is said to be a placeholder, with the reason.
    auto* lblNetIdFrom = new QLabel(placeholderText(o));
    lblNetIdFrom->setObjectName(QStringLiteral("lblNetIdPlaceholder"));
    lblNetIdFrom->setWordWrap(true);
    lblNetIdFrom->setVisible(!lblNetIdFrom->text().isEmpty());
    nelmGrid->addWidget(lblNetIdFrom, 2, 0, 1, 2);
    auto* routingGrid = new QGridLayout(routing);
    routingGrid->addWidget(chkRouting, 0, 0);
    routingGrid->addWidget(nelm, 1, 0);
    auto* xmlBox = new QGroupBox(QStringLiteral(".xml"));
    auto* chkFormat = new QCheckBox(reportText(kTxtFormat, language));
    chkFormat->setObjectName(QStringLiteral("chkFormat"));
    (new QGridLayout(xmlBox))->addWidget(chkFormat, 0, 0);
    grid->addWidget(routing, 0, 0);
    grid->addWidget(xmlBox, 0, 1);
    chkRouting->setChecked(o.route);
    chkFormat->setChecked(o.format);
    // The starting state is set by hand, because toggled is connected only afterwards and reports
    // later changes.
    nelm->setEnabled(o.route);
    QObject::connect(chkRouting, &QCheckBox::toggled, nelm, &QWidget::setEnabled);
    // The options take a new row below the existing ones, across all columns. Adding them to the
    // layout makes the dialog their parent, so they are deleted with it.
    if (auto* layout = qobject_cast<QGridLayout*>(dialog.layout()))
        layout->addWidget(options, layout->rowCount(), 0, 1, layout->columnCount());
    // Room for the file list, the side bar's names and the options with their note whole, within the
    // screen the dialog opens on.
    QSize size = dialog.sizeHint().expandedTo(QSize(900, 640));
    // The limit applies to width and height separately: 800 by 600 available pixels give at most
    // 760 by 570. Without an owner the primary screen counts.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    dialog.resize(size);

    // A net id or port that no PLC project reads is refused by its field, and the dialog comes back
    // with what was typed: nothing is written before both are sound.
    for (;;) {
        // A set hook replaces exec() in every round of the loop, so a test that keeps returning
        // true with a refused field is asked again and again.
        const bool accepted = hook() ? hook()(dialog) : dialog.exec() == QDialog::Accepted;
        if (!accepted || dialog.selectedFiles().isEmpty())
            return -32768;
        // With the route unchecked, checkRoute() accepts any text in the two fields, and
        // document() leaves them out.
        o.route = chkRouting->isChecked();
        o.format = chkFormat->isChecked();
        o.netId = txtNetId->text();
        o.port = txtPort->text();
        bool netIdRefused = false;
        const QString refused = checkRoute(o, &netIdRefused);
        if (refused.isEmpty())
            break;
        forms::MsgBox::show(owner, refused, caption, forms::MsgBox::Icon::Exclamation);
        // The dialog comes back with the focus in the first field refused, its text selected.
        QLineEdit* field = netIdRefused ? txtNetId : txtPort;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }

    const QString path = dialog.selectedFiles().constFirst();
    // The file is replaced only once it was written whole; a failed save keeps the old one and
    // names the file.
    QString why;
    // The options reach document() here in the plain form that checkRoute() wrote back.
    if (!files::writeWholeFile(path, document(model, o), &why)) {
        forms::MsgBox::show(owner,
                            reportText(kTxtExportFailed, language) + QLatin1Char('\n') + why + QLatin1Char('\n')
                                + QDir::toNativeSeparators(path),
                            caption, forms::MsgBox::Icon::Critical);
        // The same value as for Cancel, so the caller cannot tell the two apart; the user has
        // already seen the reason.
        return -32768;
    }
    return 0;
}

} // namespace tvk::native
