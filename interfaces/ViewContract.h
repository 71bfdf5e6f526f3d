#pragma once
// The contract of every view: the host creates the view by its ProgID, calls RefreshData once with
// the device node, the device object and the parameter text, and closes the view's window when the
// view raises any event.
#include <QVariant>

#include "interfaces/DeviceObj.h"

namespace tvk::xml {
class Node;
}

namespace tvk {

class IView {
public:
    virtual ~IView() = default;

    // objDeviceNode: the device's node (the station's node for the station graphics, a null node
    //   for views opened from the menus). In and out: the host keeps the node the view leaves here.
    // objDevCom: the active channel's device object, empty while offline; the view only borrows it.
    // UserData: as a rule the Params text; a plain keyword or the number 0 for a few views.
    // The result is converted to a 32-bit integer by the host and not used further.
    virtual QVariant RefreshData(tvk::xml::Node& objDeviceNode, tvk::DevComPtr& objDevCom,
                                 QVariant& UserData) = 0;
};

// The signal through which a view raises its events ("ReqUnload", "ReqUnloadMe", ...). A host
// connects to it by this signature, so any QObject that declares it can be hosted.
inline constexpr const char* kObjectEventSignature = "ObjectEvent(QString,QVariantList)";

// Event names the views raise.
inline constexpr const char* kEventReqUnload = "ReqUnload";
inline constexpr const char* kEventReqUnloadMe = "ReqUnloadMe";

} // namespace tvk
