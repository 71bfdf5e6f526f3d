#pragma once
// A page that exists in the device tree but has nothing to configure in this system: the developer
// tools page of the page library and the box module channel views. It shows the device header
// (position, type, and the channel its UserData names) and says, in the current language, that the
// page has no configuration here; Cancel asks the host to close it.
#include <cstdint>

#include "viewkit/ViewBase.h"

class QLabel;
class QPushButton;

namespace tvk {

class NoConfigurationView : public ViewBase {
    Q_OBJECT
public:
    explicit NoConfigurationView(QWidget* parent = nullptr);

    // Reads the Params text (language, company, channel as UserData) and fills the header. The
    // result is empty.
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The text the page shows in the given language (7 German, else English).
    static QString noConfigurationText(int32_t languageId);

private:
    QLabel* m_valuePos = nullptr;
    QLabel* m_valueType = nullptr;
    QLabel* m_valueChannel = nullptr;
    QLabel* m_info = nullptr;
};

} // namespace tvk
