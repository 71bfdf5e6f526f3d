#pragma once
// Class ids and ProgIDs of classes that the program creates from other deliverables. A library that
// implements one of these classes registers it under both (ComponentRegistry), so that a creation by
// class id and a probe by ProgID find the same class.
#include <QString>
#include <QUuid>

namespace tvk::clsid {

// HvConfigTerm: the coupler configuration data object that computes the process-image mapping of a
// station (IHvCfgData, interfaces/HvCfgData.h).
inline constexpr const char* kHvCfgDataProgId = "HvConfigTerm.HvCfgData";
inline const QUuid kHvCfgData{QStringLiteral("{666C0E4F-F785-48B6-8A9D-23D5AF3A66C9}")};

// HvGfxSvr: the station graphics view (a view control, interfaces/ViewContract.h).
inline constexpr const char* kStationGraphProgId = "HvGfxSvr.ATLGfxObj";
inline const QUuid kStationGraph{QStringLiteral("{7BAFA447-52D2-11D5-990D-E3DF335576E1}")};

} // namespace tvk::clsid
