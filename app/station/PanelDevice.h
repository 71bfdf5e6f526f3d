#pragma once
// The control panel at the head of a station reached over the panel link. The scan reads the
// coupler and its terminals through the panel's registers; the panel itself has no registers to
// scan. Its device description ("Panels/<type>.xml" among the shipped resources: names, the panel
// device list CfgTool/Devices and the panel's views) is hung below the coupler's node as a
// SubDevice, so that the tree shows the panel with its views.
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::station {

class PanelDevice {
public:
    // The panel type that a panel's firmware text starts with ("VD9590 V2.04" gives "VD9590"); empty
    // when the text names no panel type. The type picks a file name, so nothing else passes.
    static QString panelType(const QString& firmware);

    // The description of the panel type in resourceFolder/Panels, checked: a Device element with
    // its names, SelCompID, both descriptions, CfgTool/Devices and CfgTool/Views. Null with *error set otherwise.
    static xml::Node loadDescription(const QString& resourceFolder, const QString& type, QString* error);

    // Appends the description below coupler/SubDevice (created when missing) at position 0; a panel
    // attached by an earlier call is replaced. False with *error set when nothing was attached.
    static bool attach(xml::Node coupler, const QString& resourceFolder, const QString& type, QString* error);
};

} // namespace tvk::station
