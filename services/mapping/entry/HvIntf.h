#pragma once
// The mapping service object: owns three devices and one I/O configuration document (with the
// catalogue read once), and on every CreateTerminals2 builds a new coupler definition from the
// coupler's tables and writes its records.
#include <array>
#include <memory>
#include <QObject>
#include <QString>

#include "interfaces/HvIntf.h"
#include "interfaces/Discard.h"

namespace tvk::mapping {

class CouplerDef;
class DevDPMDef;
class DevVR1000Def;
class DevSercosDevDef;
class IoConfigDoc;

class HvIntf : public QObject, public IHvIntf, public IConfigTermModule {
public:
    // The catalogue "GantrixTerminals.xml" of the program folder; the trace "mapping.txt" in the
    // user's data folder.
    HvIntf();
    // Explicit files (an empty trace path writes no trace).
    HvIntf(const QString& catalogueXml, const QString& tracePath);
    ~HvIntf() override;

    TVK_NODISCARD int32_t CreateTerminals2(const DevComPtr& objDevCom, uint32_t lcid, uint16_t nMaxMaps, MapInfo* pMapInfo,
                             uint16_t* pT0, uint16_t nT0, const uint16_t* pT1, uint16_t nT1, const uint16_t* pT4,
                             uint16_t nT4, const uint16_t* pT5, uint16_t nT5, const uint16_t* pT6, uint16_t nT6,
                             uint16_t* pT9, uint16_t nT9, const uint16_t* pT119, uint16_t nT119,
                             const RegInfo* pRegInfo, uint16_t nRegInfo, int32_t* nMaps) override;
    int32_t GetModuleInstance(int32_t* phInst) override;
    QString GetModuleFileName(int32_t hInst) override;

    // The number of records of the last mapping (0 before the first).
    int lastMapCount() const { return m_lastCount; }
    // "%d Maps generiert": what the object shows when drawn.
    QString caption() const;
    IoConfigDoc& document() { return *m_document; }
    // The coupler definition of the last successful call; none before and after a failed one.
    CouplerDef* coupler() const { return m_coupler.get(); }
    QString tracePath() const { return m_tracePath; }
    // The trace of the last call.
    QByteArray lastTrace() const { return m_lastTrace; }

    static QString defaultCataloguePath();
    static QString defaultTracePath();

private:
    int32_t map(IHvDeviceObj& device, uint16_t nMaxMaps, MapInfo* pMapInfo, uint16_t* pT0, uint16_t nT0,
                const uint16_t* pT1, uint16_t nT1, const uint16_t* pT6, uint16_t nT6, uint16_t* pT9, uint16_t nT9,
                const uint16_t* pT119, uint16_t nT119, const RegInfo* pRegInfo, uint16_t nRegInfo, class MappingTrace& trace);

    std::unique_ptr<DevDPMDef> m_card;
    std::unique_ptr<DevVR1000Def> m_raylink;
    std::unique_ptr<DevSercosDevDef> m_sercos;
    std::unique_ptr<IoConfigDoc> m_document;
    std::unique_ptr<CouplerDef> m_coupler;
    QString m_tracePath;
    QByteArray m_lastTrace;
    int m_lastCount = 0;
    bool m_wordAlign = false;
};

} // namespace tvk::mapping
