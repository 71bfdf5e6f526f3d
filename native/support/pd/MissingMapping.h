#pragma once
// Why a station has no mapping data, for the views that need it (process data, mapping report,
// trace). A station document without any ProcessDataGlobal was never mapped: either its coupler has
// no online monitoring (the login maps only then, or when the common settings ask for it), or the
// login did not map it. The views show "Mapping data not available" and, under it, the reason and
// what to do.
#include <QString>

#include "interfaces/DeviceObj.h"
#include "native/support/pd/ProcessData.h"

namespace tvk::native {

enum class MissingMapping {
    NoOnlineMonitoring,   // the coupler answers without the online-monitoring feature word
    NotMapped,            // the login did not map it (or there is no coupler to ask)
};

// Asks the coupler once for its feature word (position 0, table 0, R244) through dev.
TVK_NODISCARD MissingMapping missingMappingReason(IHvDeviceObj* dev);

// The reason and what to do, German unless english.
QString missingMappingText(MissingMapping reason, bool english);

// The message of ProcessDataGlobal as the views show it: a station that was never mapped gets its
// reason under the message (the coupler asked through dev); any other message stays as read.
QString mappingDataMessage(const ProcessDataGlobal& global, IHvDeviceObj* dev, bool english);

} // namespace tvk::native
