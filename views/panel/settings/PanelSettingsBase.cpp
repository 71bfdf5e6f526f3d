/*
 * Carries out the opening and the Apply that the settings views have in common. Opening fills the
 * type line and reads on only when the device list allows it. Apply writes on top of a complete
 * reading and ends by reading the panel again, with the derived view supplying the steps for both.
 */
#include "views/panel/settings/PanelSettingsBase.h"

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "interfaces/Language.h"

namespace tvk::panel {

QGroupBox* PanelSettingsBase::infoFrame(int typeWidth)
{
    auto* info = forms::makeControl<QGroupBox>(surface(), QStringLiteral("InfoFrame"), 240, 120, 8655, 2055);
    label(info, QStringLiteral("lblType"), QStringLiteral("Typ:"), 120, 240, 1095, 255);
    lblValueType = label(info, QStringLiteral("lblValueType"), QStringLiteral("ValueType"), 1320, 240, typeWidth, 255);
    return info;
}

void PanelSettingsBase::takeArgumentsAndType(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    takeRefreshArguments(objDeviceNode, objDevCom, UserData);
    lblValueType->setText(typeCaption(objDeviceNode, 0, lang::English));   // the English description in either language
}

void PanelSettingsBase::readAllWhenListed(const xml::Node& objDeviceNode)
{
    const DeviceList list = readDeviceList(objDeviceNode);
    if (!list.present || !list.hasNelmPexil)
        return;
    // Set before readAll, because the views' DataToView asks it whether the net id is to be read.
    m_mailbox = list.nelmPexil;
    readAll();
}

void PanelSettingsBase::cmdApply_Click()
{
    if (refuseApplyUnread(m_read, [this] { readAll(); }))
        return;
    forms::Hourglass hourglass;
    beginRequests();
    WriteSettings();
    if (m_readBackInApply) {
        ReadImage(kDpramSize);
        DataToView();
    }
    hourglass.release();
    tellOutcome();
    if (!m_readBackInApply)
        readAll();
}

} // namespace tvk::panel
