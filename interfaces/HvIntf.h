#pragma once
// The process-image mapping service (HvMapping.HvIntf): given the register tables of a bus coupler
// or bus terminal controller, read beforehand by the caller, it builds the coupler's model with its
// terminals and writes one MapInfo record per process variable (interfaces/MapInfo.h). Created by
// class id or ProgID; the same object answers IHvIntf and IConfigTermModule.
#include <cstdint>
#include <QString>
#include <QUuid>

#include "interfaces/DeviceObj.h"
#include "interfaces/MapInfo.h"

namespace tvk {

namespace clsid {
inline constexpr const char* kHvIntfProgId = "HvMapping.HvIntf";
inline constexpr const char* kHvIntfProgIdVersioned = "HvMapping.HvIntf.1";
inline const QUuid kHvIntf{QStringLiteral("{7E934A61-9FAF-4D3D-AB56-A7B60F824659}")};
} // namespace clsid

class IHvIntf {
public:
    virtual ~IHvIntf() = default;

    // objDevCom: the device object (may be read for terminals the catalogue does not list); an
    //   empty one makes the call answer E_NOINTERFACE with nMaps 0 and do nothing else.
    // lcid: ignored (the caller passes 1033).
    // nMaxMaps / pMapInfo: capacity and the caller's record array; it is zeroed over its capacity.
    // pTn / nTn: register table n and its length in registers (0: the caller has no such table).
    //   Tables 0 and 9 may be changed in place. Tables 4 and 5 are ignored.
    // pRegInfo / nRegInfo: feature registers of intelligent terminals.
    // nMaps: the number of records written, or a negative code (-1 table 0 too short, -2 table 9 too
    //   short, -3 unknown coupler class, -6 settings that allow no mapping).
    // Result: S_OK when nMaps >= 0, E_FAIL when it is negative.
    TVK_NODISCARD virtual int32_t CreateTerminals2(const DevComPtr& objDevCom, uint32_t lcid, uint16_t nMaxMaps,
                                     mapping::MapInfo* pMapInfo, uint16_t* pT0, uint16_t nT0,
                                     const uint16_t* pT1, uint16_t nT1, const uint16_t* pT4, uint16_t nT4,
                                     const uint16_t* pT5, uint16_t nT5, const uint16_t* pT6, uint16_t nT6,
                                     uint16_t* pT9, uint16_t nT9, const uint16_t* pT119, uint16_t nT119,
                                     const mapping::RegInfo* pRegInfo, uint16_t nRegInfo, int32_t* nMaps) = 0;
};

// The module behind the mapping service, so that its caller can check the module's version.
class IConfigTermModule {
public:
    virtual ~IConfigTermModule() = default;

    // Writes the module instance handle (non-zero); E_FAIL with 0 when there is none.
    virtual int32_t GetModuleInstance(int32_t* phInst) = 0;
    // The file of the module that a handle of GetModuleInstance names (empty for another handle).
    // Stands in for the platform's module-file-name call, which needs the owning module here.
    virtual QString GetModuleFileName(int32_t hInst) = 0;
};

} // namespace tvk
