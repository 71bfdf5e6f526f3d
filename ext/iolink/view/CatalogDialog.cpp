#include "ext/iolink/view/CatalogDialog.h"

#include <map>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/view/PageBase.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    placeDlu(b, x, y, w, h);
    return b;
}

QLineEdit* edit(QWidget* parent, const QString& name, int x, int y, int w, int h, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    placeDlu(e, x, y, w, h);
    return e;
}

void label(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    placeDlu(l, x, y, w, h);
}

void group(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* g = new QGroupBox(text, parent);
    placeDlu(g, x, y, w, h);
    g->lower();
}

} // namespace

dlgDeviceCatalog::dlgDeviceCatalog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDeviceCatalog"));
    setWindowTitle(QStringLiteral("IO-Link Device catalog"));
    setFixedSize(dluRect(0, 0, 335, 240).size());
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeCatalog"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    placeDlu(m_tree, 7, 7, 321, 209);
    button(this, QStringLiteral("cmdCreateDevice"), QStringLiteral("create Device"), 72, 219, 50, 14);
    QPushButton* ok = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 215, 219, 50, 14);
    ok->setDefault(true);
    QPushButton* cancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Abbrechen"), 278, 219, 50, 14);
    connect(ok, &QPushButton::clicked, this, &dlgDeviceCatalog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(findChild<QPushButton*>(QStringLiteral("cmdCreateDevice")), &QPushButton::clicked, this,
            &dlgDeviceCatalog::OnCreateDevice);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toInt() != kCatalogNode)
            choose(item);
    });
    buildTree();
}

void dlgDeviceCatalog::buildTree()
{
    if (!catalog.catalogLoaded)
        catalog.LoadCatalog();
    auto* none = new QTreeWidgetItem(m_tree, {QStringLiteral("none")});
    none->setData(0, Qt::UserRole, kCatalogNone);
    std::map<uint32_t, QTreeWidgetItem*> vendors;
    std::map<QString, QTreeWidgetItem*> families;
    for (size_t i = 0; i < catalog.catalog.size(); ++i) {
        const IOLINKDEVICEDESCRIPTION& e = catalog.catalog[i];
        const QString key = QStringLiteral("%1 %2").arg(e.vendorId).arg(e.deviceFamily);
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
        auto* product = new QTreeWidgetItem(family, {e.productName});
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

void dlgDeviceCatalog::choose(QTreeWidgetItem* item)
{
    const int value = item->data(0, Qt::UserRole).toInt();
    if (value == kCatalogNone) {
        selectedDescription = IOLINKDEVICEDESCRIPTION();
    } else if (value >= 0 && value < static_cast<int>(catalog.catalog.size())) {
        selectedDescription = catalog.catalog[static_cast<size_t>(value)];
        ParseIoddDescription(this, selectedDescription, catalog.folder());
        selectedDescription.portSetting = 0;
    } else {
        return;
    }
    accept();
}

void dlgDeviceCatalog::OnCreateDevice()
{
    dlgCreateDevice dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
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
    setObjectName(QStringLiteral("dlgCreateDevice"));
    setWindowTitle(QStringLiteral("create Device"));
    setFixedSize(dluRect(0, 0, 468, 88).size());
    group(this, QStringLiteral("Identification"), 7, 7, 204, 53);
    label(this, QStringLiteral("Vendor Name"), 12, 24, 44, 8);
    m_vendorName = edit(this, QStringLiteral("txtVendorName"), 60, 24, 60, 14);
    label(this, QStringLiteral("Device Name"), 12, 42, 42, 8);
    m_deviceName = edit(this, QStringLiteral("txtDeviceName"), 60, 42, 60, 14);
    label(this, QStringLiteral("Vendor ID"), 126, 24, 33, 8);
    m_vendorId = edit(this, QStringLiteral("txtVendorId"), 162, 24, 40, 14);
    label(this, QStringLiteral("Device ID"), 126, 42, 32, 8);
    m_deviceId = edit(this, QStringLiteral("txtDeviceId"), 162, 42, 40, 14);
    group(this, QStringLiteral("Processdata length"), 222, 7, 76, 52);
    label(this, QStringLiteral("in"), 228, 24, 8, 8);
    m_pdIn = edit(this, QStringLiteral("txtPdIn"), 246, 24, 30, 14, QStringLiteral("0"));
    label(this, QStringLiteral("bit"), 282, 24, 9, 8);
    label(this, QStringLiteral("out"), 228, 42, 12, 8);
    m_pdOut = edit(this, QStringLiteral("txtPdOut"), 246, 42, 30, 14, QStringLiteral("0"));
    label(this, QStringLiteral("bit"), 282, 42, 9, 8);
    group(this, QStringLiteral("Settings"), 307, 7, 148, 52);
    label(this, QStringLiteral("min Cycle Time"), 312, 24, 48, 8);
    m_cycle = edit(this, QStringLiteral("txtMinCycleTime"), 366, 24, 40, 14, QStringLiteral("2.3"));
    label(this, QStringLiteral("ms"), 408, 24, 10, 8);
    m_isdu = new QCheckBox(QStringLiteral("S-Pdu supported"), this);
    m_isdu->setObjectName(QStringLiteral("chkIsdu"));
    placeDlu(m_isdu, 312, 42, 69, 10);
    m_revision11 = new QCheckBox(QStringLiteral("Revision V1.1"), this);
    m_revision11->setObjectName(QStringLiteral("chkRevision11"));
    placeDlu(m_revision11, 391, 41, 59, 10);
    QPushButton* ok = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 343, 68, 50, 14);
    ok->setDefault(true);
    QPushButton* cancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Abbrechen"), 405, 68, 50, 14);
    connect(ok, &QPushButton::clicked, this, &dlgCreateDevice::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgCreateDevice::onOk()
{
    // A number field that does not read as a number keeps the dialog open with the focus on it.
    bool ok = false;
    const uint in = m_pdIn->text().trimmed().toUInt(&ok);
    if (!ok) {
        m_pdIn->setFocus();
        return;
    }
    const uint out = m_pdOut->text().trimmed().toUInt(&ok);
    if (!ok) {
        m_pdOut->setFocus();
        return;
    }
    const double cycle = m_cycle->text().trimmed().toDouble(&ok);
    if (!ok) {
        m_cycle->setFocus();
        return;
    }
    input.vendorName = m_vendorName->text();
    input.vendorId = m_vendorId->text();
    input.deviceName = m_deviceName->text();
    input.deviceId = m_deviceId->text();
    input.pdInBits = in;
    input.pdOutBits = out;
    input.minCycleTimeMs = cycle;
    input.isduSupported = m_isdu->isChecked();
    input.revision11 = m_revision11->isChecked();
    accept();
}

} // namespace tvk::iolink
