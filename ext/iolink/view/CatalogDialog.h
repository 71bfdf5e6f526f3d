#pragma once
// The IO-Link device catalogue as a dialog: vendors, device families and products of the IODD
// folder in a tree, "none" first; OK hands back the chosen description, completed from its IODD.
// "create Device" describes a device without IODD by hand.
#include <QDialog>

#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/master/CycleTime.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::iolink {

inline constexpr int kCatalogNone = 0x0FFFFFFF;
inline constexpr int kCatalogNode = -1;

class dlgDeviceCatalog : public QDialog {
    Q_OBJECT
public:
    explicit dlgDeviceCatalog(QWidget* parent = nullptr);

    DeviceCatalog catalog;
    IOLINKDEVICEDESCRIPTION selectedDescription;

    void OnOK();
    void OnCreateDevice();

private:
    void buildTree();
    void choose(QTreeWidgetItem* item);

    QTreeWidget* m_tree = nullptr;
};

class dlgCreateDevice : public QDialog {
    Q_OBJECT
public:
    explicit dlgCreateDevice(QWidget* parent = nullptr);

    // The input once OK was pressed with every number field readable.
    GenericDeviceInput input;

private:
    void onOk();

    QLineEdit* m_vendorName;
    QLineEdit* m_vendorId;
    QLineEdit* m_deviceName;
    QLineEdit* m_deviceId;
    QLineEdit* m_pdIn;
    QLineEdit* m_pdOut;
    QLineEdit* m_cycle;
    QCheckBox* m_isdu;
    QCheckBox* m_revision11;
};

} // namespace tvk::iolink
