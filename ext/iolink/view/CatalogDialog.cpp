/*
 * Lets the user pick the IO-Link device of a port, either from a tree of described devices or by
 * typing in the data of a generic one. The tree is filled in the constructor, and its product
 * nodes carry an index into the loaded catalogue, which choose turns into a full description. The
 * manual way runs through a second dialog that checks its number fields and hands a plain input
 * record to makeGenericDevice. Both ways end in selectedDescription followed by accept, so a
 * caller should read it only after the dialog returned Accepted.
 */
#include "ext/iolink/view/CatalogDialog.h"

#include <QFileInfo>

#include <map>
#include <optional>
#include <QCheckBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/view/PageBase.h"
#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::iolink {

namespace {

// The process-data lengths a generic device can have, in bits.
constexpr EntryRange kLengthRange{0, 256};

// The parent owns the button, so a caller may drop the returned pointer and find the button again
// by its object name. Position and size are in dialog units.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    placeDlu(b, x, y, w, h);
    return b;
}

// The form's "Abbrechen", in English "Cancel".
QString cancelCaption()
{
    return lang::pick(LanguageHelper::current(), QStringLiteral("Abbrechen"), QStringLiteral("Cancel"));
}

} // namespace

dlgDeviceCatalog::dlgDeviceCatalog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDeviceCatalog"));
    setWindowTitle(QStringLiteral("IO-Link Device catalog"));
    resize(dluRect(0, 0, 335, 240).size());
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeCatalog"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    placeDlu(m_tree, 7, 7, 321, 209);
    button(this, QStringLiteral("cmdCreateDevice"), QStringLiteral("create Device"), 72, 219, 50, 14);
    QPushButton* ok = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 215, 219, 50, 14);
    // The default button also answers the Enter key, so Enter acts on the current tree item.
    ok->setDefault(true);
    QPushButton* cancel = button(this, QStringLiteral("cmdCancel"), cancelCaption(), 278, 219, 50, 14);
    connect(ok, &QPushButton::clicked, this, &dlgDeviceCatalog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The pointer to this button was not kept above, so it is looked up by its object name. The
    // two names must stay equal, or connect gets a null sender and the button does nothing.
    connect(findChild<QPushButton*>(QStringLiteral("cmdCreateDevice")), &QPushButton::clicked, this,
            &dlgDeviceCatalog::OnCreateDevice);
    // A double click on a vendor or family only opens or closes the node; a product or "none" is
    // taken at once, as with OK.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toInt() != kCatalogNode)
            choose(item);
    });
    forms::growToText(this);
    buildTree();
}

// Fills the tree in one pass, in the order of the catalogue, and creates a vendor or family node
// when its first product turns up. The role data tells choose what an item is: kCatalogNone,
// kCatalogNode or an index from 0.
void dlgDeviceCatalog::buildTree()
{
    // Read beside the window, its progress shown over the page that opens the catalogue.
    catalog.messageOwner = parentWidget();
    if (!catalog.catalogLoaded)
        catalog.LoadCatalog();
    auto* none = new QTreeWidgetItem(m_tree, {QStringLiteral("none")});
    none->setData(0, Qt::UserRole, kCatalogNone);
    // Vendors are keyed by ID, so entries that spell the vendor's name differently share one node,
    // which shows the first spelling. Families are keyed by vendor ID and name, so the same family
    // name under two vendors gives two nodes.
    std::map<uint32_t, QTreeWidgetItem*> vendors;
    std::map<QString, QTreeWidgetItem*> families;
    // A product that two files describe alike is told apart by its file's name.
    std::map<QString, int> named;
    // The counting needs its own pass: the first of two equal products must already know that a
    // second one follows.
    for (const IOLINKDEVICEDESCRIPTION& e : catalog.catalog)
        ++named[QStringLiteral("%1 %2 %3").arg(e.vendorId).arg(e.deviceFamily, e.productName)];
    for (size_t i = 0; i < catalog.catalog.size(); ++i) {
        const IOLINKDEVICEDESCRIPTION& e = catalog.catalog[i];
        const QString key = QStringLiteral("%1 %2").arg(e.vendorId).arg(e.deviceFamily);
        // A reference into the map: operator[] creates a null pointer for a new key, and the
        // assignment below stores the node in the map itself. References into a std::map stay
        // valid when other keys are inserted.
        QTreeWidgetItem*& family = families[key];
        if (!family) {
            QTreeWidgetItem*& vendor = vendors[e.vendorId];
            if (!vendor) {
                vendor = new QTreeWidgetItem(m_tree, {e.vendorName});
                vendor->setData(0, Qt::UserRole, kCatalogNode);
            }
            family = new QTreeWidgetItem(vendor, {e.deviceFamily});
            family->setData(0, Qt::UserRole, kCatalogNode);
        }
        const QString file = QFileInfo(e.fileName).fileName();
        const bool twice = named[QStringLiteral("%1 %2 %3").arg(e.vendorId).arg(e.deviceFamily, e.productName)] > 1;
        // With two entries "Sensor" of one vendor and family, from a.xml and b.xml, the nodes read
        // "Sensor (a.xml)" and "Sensor (b.xml)". A single entry, or one without a file name, shows
        // the product name alone.
        auto* product = new QTreeWidgetItem(
            family, {twice && !file.isEmpty() ? QStringLiteral("%1 (%2)").arg(e.productName, file) : e.productName});
        product->setToolTip(0, file);
        // The index holds only as long as catalog.catalog keeps its order and size; after any
        // reload the tree has to be built anew.
        product->setData(0, Qt::UserRole, static_cast<int>(i));
    }
}

void dlgDeviceCatalog::OnOK()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->data(0, Qt::UserRole).toInt() == kCatalogNode) {
        forms::MsgBox::show(this, QStringLiteral("No Item selected"));
        return;
    }
    choose(item);
}

// The common end of OK and double click: it fills selectedDescription and closes the dialog, or
// returns with the dialog still open.
void dlgDeviceCatalog::choose(QTreeWidgetItem* item)
{
    const int value = item->data(0, Qt::UserRole).toInt();
    // Has to be tested before the index range, because kCatalogNone is itself a positive number.
    if (value == kCatalogNone) {
        selectedDescription = IOLINKDEVICEDESCRIPTION();
    } else if (value >= 0 && value < static_cast<int>(catalog.catalog.size())) {
        // A file that is missing, unreadable or refused (the parse has told why) gives the port
        // nothing: the dialog stays open for another choice.
        if (!catalog.ParseEntry(static_cast<size_t>(value), selectedDescription, this))
            return;
    } else {
        // A vendor or family node ends here, since its -1 is no index.
        return;
    }
    accept();
}

// Closes both dialogs when the typed device is accepted. On an error the catalogue stays open,
// while the input form has already closed and starts afresh the next time.
void dlgDeviceCatalog::OnCreateDevice()
{
    dlgCreateDevice dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty text means success. A length such as 300 bits passes the form's own check and is
    // judged here.
    const QString error = makeGenericDevice(dialog.input, selectedDescription);
    if (!error.isEmpty()) {
        forms::MsgBox::show(this, error, QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
        return;
    }
    accept();
}

dlgCreateDevice::dlgCreateDevice(QWidget* parent)
    : QDialog(parent)
{
    // The three groups of the form side by side, each laid out so that its texts fit.
    setObjectName(QStringLiteral("dlgCreateDevice"));
    setWindowTitle(QStringLiteral("create Device"));
    // The width is only a minimum, so the layouts can still widen a field.
    auto field = [this](const QString& name, const QString& text, int widthDlu) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setMinimumWidth(dluRect(0, 0, widthDlu, 0).width());
        return e;
    };
    m_vendorName = field(QStringLiteral("txtVendorName"), {}, 60);
    m_deviceName = field(QStringLiteral("txtDeviceName"), {}, 60);
    m_vendorId = field(QStringLiteral("txtVendorId"), {}, 40);
    m_deviceId = field(QStringLiteral("txtDeviceId"), {}, 40);
    m_pdIn = field(QStringLiteral("txtPdIn"), QStringLiteral("0"), 30);
    m_pdOut = field(QStringLiteral("txtPdOut"), QStringLiteral("0"), 30);
    // The field starts at 2.3 ms, written with one decimal in the locale of the interface
    // language.
    m_cycle = field(QStringLiteral("txtMinCycleTime"), forms::interfaceLocale(LanguageHelper::current()).toString(2.3, 'f', 1), 40);
    m_isdu = new QCheckBox(QStringLiteral("S-Pdu supported"), this);
    m_isdu->setObjectName(QStringLiteral("chkIsdu"));
    m_revision11 = new QCheckBox(QStringLiteral("Revision V1.1"), this);
    m_revision11->setObjectName(QStringLiteral("chkRevision11"));

    auto* identification = new QGroupBox(QStringLiteral("Identification"), this);
    // The layout belongs to the group box and makes the widgets added to it children of that box.
    // That is why the labels need no parent here, and why the fields, created as children of the
    // dialog, end up owned by their group.
    auto* g1 = new QGridLayout(identification);
    g1->addWidget(new QLabel(QStringLiteral("Vendor Name")), 0, 0);
    g1->addWidget(m_vendorName, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Vendor ID")), 0, 2);
    g1->addWidget(m_vendorId, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("Device Name")), 1, 0);
    g1->addWidget(m_deviceName, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("Device ID")), 1, 2);
    g1->addWidget(m_deviceId, 1, 3);
    auto* lengths = new QGroupBox(QStringLiteral("Processdata length"), this);
    auto* g2 = new QGridLayout(lengths);
    g2->addWidget(new QLabel(QStringLiteral("in")), 0, 0);
    g2->addWidget(m_pdIn, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("bit")), 0, 2);
    g2->addWidget(new QLabel(QStringLiteral("out")), 1, 0);
    g2->addWidget(m_pdOut, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("bit")), 1, 2);
    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto* g3 = new QGridLayout(settings);
    g3->addWidget(new QLabel(QStringLiteral("min Cycle Time")), 0, 0);
    g3->addWidget(m_cycle, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("ms")), 0, 2);
    g3->addWidget(m_isdu, 1, 0);
    g3->addWidget(m_revision11, 1, 1, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(cancelCaption(), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(identification);
    groups->addWidget(lengths);
    groups->addWidget(settings);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &dlgCreateDevice::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks in, out and cycle time in this order and stops at the first one refused, so the user sees
// one message at a time.
void dlgCreateDevice::onOk()
{
    // A number field is taken as typed or refused by name and range: the dialog stays open with
    // the input and the focus goes to the field. Lengths up to 32 bits pass on, so that the
    // catalogue names the limit of 256 bits.
    const auto refuse = [this](QLineEdit* field, const QString& message) {
        forms::MsgBox::show(this, message, refusalTitle(), forms::MsgBox::Icon::Critical);
        field->setFocus();
        field->selectAll();
    };
    // Reads the text twice on failure. The wide range decides whether it is taken, the second
    // reading with 0 to 256 only words the refusal: "abc" is refused with the limits 0 and 256,
    // "300" is taken, 5000000000 is refused as it exceeds 32 bits.
    const auto length = [&](QLineEdit* field, const QString& name) -> std::optional<uint32_t> {
        const RegisterEntry entry = RegisterEntry::read(field->text(), EntryFormat::Decimal, EntryRange{0, 0xFFFFFFFF});
        if (entry.ok())
            return static_cast<uint32_t>(entry.value());
        const RegisterEntry shown = RegisterEntry::read(field->text(), EntryFormat::Decimal, kLengthRange);
        refuse(field, shown.notTakenMessage(name, LanguageHelper::current()));
        return std::nullopt;
    };
    const auto in = length(m_pdIn, QStringLiteral("Processdata length in"));
    if (!in)
        return;
    const auto out = length(m_pdOut, QStringLiteral("Processdata length out"));
    if (!out)
        return;
    const auto cycle = cycleTimeEntry(m_cycle->text(), QLocale(), LanguageHelper::current());
    if (!cycle) {
        const QString caption = QStringLiteral("min Cycle Time");
        const QLocale numbers = forms::interfaceLocale(LanguageHelper::current());
        const QString shortest = numbers.toString(0.4, 'f', 1);
        const QString longest = numbers.toString(400.4, 'f', 1);
        const int32_t language = LanguageHelper::current();
        // A field that is empty or holds only blanks gets a reason of its own; other text is
        // quoted back. Both name 0.4 and 400.4 as the limits.
        refuse(m_cycle, refusalText(m_cycle->text().trimmed().isEmpty()
                                        ? emptyReason(caption, shortest, longest, language)
                                        : notANumberReason(caption, m_cycle->text(), shortest, longest, language),
                                    language));
        return;
    }
    // Nothing is stored before the three number fields have passed, so a refused attempt leaves
    // input as it was. The two IDs go on as typed text and are not checked here.
    input.vendorName = m_vendorName->text();
    input.vendorId = m_vendorId->text();
    input.deviceName = m_deviceName->text();
    input.deviceId = m_deviceId->text();
    input.pdInBits = *in;
    input.pdOutBits = *out;
    input.minCycleTimeMs = *cycle;
    input.isduSupported = m_isdu->isChecked();
    input.revision11 = m_revision11->isChecked();
    accept();
}

} // namespace tvk::iolink
