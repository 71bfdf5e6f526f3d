#pragma once
// The settings view of a VD9590 panel with its UPS: identification, error flags, UPS and charger
// state, process-data lengths, mailbox and PLC interface support (one read of the panel's status
// record) and the net id; UPS, display and keyboard switches, the power-off delay, automatic
// configuration and reset.
#include <QComboBox>
#include <QLineEdit>

#include "views/panel/settings/PanelSettingsBase.h"

namespace tvk::panel {

class clsVD9590Settings : public PanelSettingsBase {
    Q_OBJECT
public:
    explicit clsVD9590Settings(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

protected:
    std::span<const CaptionId> englishCaptions() const override;

private:
    void readAll() override;
    void DataToView() override;
    void WriteSettings() override;
    void runCommand(const QString& what, const std::function<void(IPanelLink&)>& call);
    // The net id's name in the messages: the caption of its field.
    QString netIdName() const;

    QLabel* lblValueFirmware;
    QLabel* lblValueAddress;
    QLabel* lblValueIdentSwitch;
    QLabel* lblInputLength;
    QLabel* lblOutputLength;
    QLineEdit* editPexilNetId;
    QComboBox* Combo1;
    std::map<QString, QCheckBox*> m_checks;
};

} // namespace tvk::panel
