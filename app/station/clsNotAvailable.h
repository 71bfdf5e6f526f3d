#pragma once
// The program's own placeholder view: the document window shows it in place of a view whose
// ProgID cannot be created. It shows the device's position and type (the name of the device the
// entry belongs to), tells that the view is not available, and its cancel button asks the host to
// close the window.
#include <cstdint>

#include "viewkit/ConvertXml.h"
#include "viewkit/ViewBase.h"

class QLabel;
class QGroupBox;
class QPushButton;

namespace tvk::app {

class clsNotAvailable : public ViewBase {
    Q_OBJECT
public:
    explicit clsNotAvailable(QWidget* parent = nullptr);

    // UserData is not read; the result is empty.
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    static QString deviceName(const xml::Node& node);

private:
    void cmdCancel_Click();

    QLabel* lblPos = nullptr;
    QLabel* lblValuePos = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblValueType = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lbl = nullptr;
    QPushButton* cmdCancel = nullptr;
    int32_t m_pos = 0;
    clsConvertXml m_convertXml;
};

} // namespace tvk::app
