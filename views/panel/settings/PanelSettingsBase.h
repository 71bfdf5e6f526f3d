#pragma once
// What the settings views of the panels share: the information frame with its type line, the
// opening that reads every value once the station's device list has the NelmPexil entry, and Apply
// refused while the settings were not read whole.
#include <QGroupBox>

#include "views/panel/base/PanelViewBase.h"

namespace tvk::panel {

class PanelSettingsBase : public PanelViewBase {
    Q_OBJECT
public:
    using PanelViewBase::PanelViewBase;

protected:
    // The frame "InfoFrame" at the top of the surface with "Typ:" and lblValueType (typeWidth twips
    // wide).
    QGroupBox* infoFrame(int typeWidth);
    // The refresh arguments taken and the English description shown as the type, in either language.
    void takeArgumentsAndType(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData);
    // With NelmPexil in the device list of the node: whether the mailbox is used, then every value
    // read.
    void readAllWhenListed(const xml::Node& objDeviceNode);
    // Apply: refused (and the settings read again) while they were not read whole; else the settings
    // written, then read back: within Apply's own requests (one box for both) when readBackInApply,
    // else as a reading of its own afterwards.
    void cmdApply_Click();

    // Reads the image and every value, and tells once what could not be read.
    virtual void readAll() = 0;
    virtual void DataToView() = 0;
    virtual void WriteSettings() = 0;

    QLabel* lblValueType = nullptr;
    bool m_mailbox = false;
    bool m_read = false;   // every value was read: Apply builds on what is shown
    bool m_readBackInApply = false;
};

} // namespace tvk::panel
