#pragma once
// The settings view of a VD9500 panel: identification and diagnosis bytes of the dual-port image,
// PLC interface and mailbox support, the net id and terminal list of the PLC interface, the PLC
// interface's commands, and Apply sending the net id block through the mailbox.
#include <QLineEdit>
#include <QListWidget>

#include "views/panel/settings/PanelSettingsBase.h"

namespace tvk::panel {

class clsVD9500Settings : public PanelSettingsBase {
    Q_OBJECT
public:
    explicit clsVD9500Settings(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

protected:
    std::span<const CaptionId> englishCaptions() const override;

private:
    void readAll() override;
    void DataToView() override;
    void WriteSettings() override;
    void command(const QString& what, const std::function<void(IPanelLink&)>& call);
    // The net id's name in the messages: the caption of its field.
    QString netIdName() const;

    QLabel* lblValueBoxNo;
    QLabel* lblValueRelease;
    QLabel* lblValueRevision;
    QLabel* lblPLCIntfState;
    QLabel* lblYBusDiagState;
    QLabel* lblInputLength;
    QLabel* lblOutputLength;
    QCheckBox* chkPLCInterfaceSupport;
    QCheckBox* chkMailboxSupport;
    QLineEdit* editPexilNetId;
    QListWidget* List1;
    QPushButton* cmdApply;
};

} // namespace tvk::panel
