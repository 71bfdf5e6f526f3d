#pragma once
// The document window: a child window of the main frame that hosts one view, created by ProgID,
// hands it the device node, the device object and the parameter text through RefreshData, and
// closes as soon as the view raises any event. Placed in a QMdiSubWindow by the shell; it works
// as a window of its own as well. The window deletes itself when it closes.
#include <cstdint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"

namespace tvk::app {

class frmDocument : public QWidget {
    Q_OBJECT
public:
    explicit frmDocument(QWidget* parent = nullptr);

    // Hosts the view ProgID (the placeholder clsNotAvailable when it cannot be created) and calls
    // its RefreshData with a copy of the node, the caller's device object and a copy of UserData;
    // the node the view leaves is stored back into objDeviceNode. An empty ProgID leaves the
    // window empty. A failure of RefreshData keeps the window open and is reported in one line.
    // Always 0.
    int32_t fKonstructor(xml::Node& objDeviceNode, DevComPtr& objDevCom, const QString& ProgID,
                         const QVariant& UserData);

    // True when a control of that ProgID can be added; it is added hidden and nothing is called.
    bool fValidateSpecificMenuItems(const QString& szProgID);

    // Fits the hosted control: left and top 0, the window's outer width less 120 twips and outer
    // height less 420 twips, each at least 0.
    void fResizeControl();

    // The hosted control (objectName "oControl"), or null.
    QWidget* oControl() const { return m_oControl; }
    // The ProgID of the hosted control ("clsNotAvailable" for the placeholder).
    QString progId() const { return m_progId; }
    QString entryName() const { return m_entryName; }

    // Closes the window (its sub-window when it sits in one), and with it the hosted control.
    void unloadWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void oControl_ObjectEvent(const QString& name, const QVariantList& args);

private:
    void removeControl();
    // Creates and names the control of a ProgID; null with the reason when it cannot be created.
    QWidget* addControl(const QString& progId, QString* error);
    // The window's outer size: that of the sub-window when the window sits in one.
    QSize outerSize() const;

    QPointer<QWidget> m_oControl;
    QString m_progId;
    QString m_entryName;
};

} // namespace tvk::app
