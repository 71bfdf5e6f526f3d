#pragma once
// The placeholder of a device whose own view is not there yet: the device's type, a fixed notice
// and a Cancel button. It touches no register.
#include "viewkit/ViewBase.h"

namespace tvk::term::coupler {

class clsUnderConstruction : public ViewBase {
    Q_OBJECT
public:
    explicit clsUnderConstruction(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The notice for a device (its order number): the terminal that has nothing to configure gets
    // its own, every other device "In Bearbeitung...".
    static QString notice(const QString& orderNumber, int32_t languageId);
    // The device type as the station document holds it: the child element NameCompID1 (an attribute
    // of that name as well), or the empty text.
    static QString deviceType(const xml::Node& node);
};

} // namespace tvk::term::coupler
