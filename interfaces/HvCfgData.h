#pragma once
// The coupler configuration data object (HvConfigTerm.HvCfgData, class id tvk::clsid::kHvCfgData):
// computes the process-image mapping of a scanned station and writes the process data of every
// device into the station document.
#include <QVariant>

#include "interfaces/DeviceObj.h"

namespace tvk::xml {
class Node;
}

namespace tvk {

class IHvCfgData {
public:
    virtual ~IHvCfgData() = default;

    // station: the station node of the scan, in and out (the object hands back the station node
    //   of the same document, now with its process data).
    // objDevCom: the active channel's device object; the object reads the coupler's tables with it.
    // UserData: empty.
    // The result is converted to a 32-bit integer by the caller and not used. A failure is thrown
    // as tvk::ComError; the caller's station node then stays as it was.
    TVK_NODISCARD virtual QVariant RefreshData(tvk::xml::Node& station, tvk::DevComPtr& objDevCom, QVariant& UserData) = 0;
};

} // namespace tvk
