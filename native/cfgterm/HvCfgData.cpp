/*
 * Carries one mapping run from the checks to the finished document: parse the devices, get the
 * mapping service and check its version, read the coupler tables, have the records computed, hand
 * them to the devices and write them. Failed checks, unreadable tables and a failed computation
 * return before the document is changed. A missing service, the auto configuration test and a
 * missing table 6 instead run on to APD_WriteProcessDataGlobal, which stores the reason in the
 * document. The devices hold pointers into the record vector, so it must keep its size and place
 * once they are filled.
 */
#include "native/cfgterm/HvCfgData.h"

#include <vector>
#include <QApplication>

#include "interfaces/ComError.h"
#include "interfaces/HResult.h"
#include "interfaces/HvIntf.h"
#include "native/cfgterm/CfgModule.h"
#include "native/cfgterm/CouplerTables.h"
#include "native/cfgterm/ProcessDataWriter.h"
#include "native/support/pd/VarTables.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/version/ComponentVersion.h"

namespace tvk::native {

namespace {

const char kGfxKey[] = "SOFTWARE\\Halvren\\Gfx";
const char kAquireValue[] = "AquireProcessData";
// Size of the record buffer, passed to the service as its limit and used again to cap the count it
// returns.
constexpr int kMaxMaps = 2048;

uint32_t currentUser()
{
    return RegAccess::hiveFromName(QStringLiteral("HKEY_CURRENT_USER"));
}

// Indexes records without a check, so count must not exceed its size; refresh caps it before the
// call. A direction or type code without a table row is logged as "not found error" and does not
// stop the dump.
void DumpMapInfo(const std::vector<mapping::MapInfo>& records, int count, LOG_CReport& log)
{
    for (int i = 0; i < count; ++i) {
        const mapping::MapInfo& m = records[static_cast<size_t>(i)];
        const VarDirRow* dir = varDirByCode(static_cast<int>(m.varDir));
        const VarTypeRow* type = varTypeByCode(static_cast<int>(m.varType));
        log.Printf(" mapInfo[%u]\n", static_cast<unsigned>(i));
        log.Printf("  terminalNo = %d  terminalName = %s\n", static_cast<int>(m.terminalNo),
                   mapInfoText(m.terminalName, sizeof m.terminalName).toLatin1().constData());
        log.Printf("  channelNo = %d\n", static_cast<int>(m.channelNo));
        log.Printf("  varName = %s\n", mapInfoText(m.varName, sizeof m.varName).toLatin1().constData());
        log.Printf("  varDir = %s%s\n", dir ? "VARDIR_" : "", dir ? dir->name : "not found error");
        log.Printf("  varType = %s%s\n", type ? "VARTYPE_" : "", type ? type->name : "not found error");
        log.Printf("  table = %d  offset = %d\n", static_cast<int>(m.table), static_cast<int>(m.offset));
        log.Printf("  motorolaFormat = %s\n", m.motorolaFormat ? "TRUE" : "FALSE");
    }
}

} // namespace

CHvCfgData::CHvCfgData()
{
    LOG_CReport& log = cfgModule().log();
    log.Put("Ctor: CHvCfgData called\n");
    RegAccess reg;
    // The flag also decides whether the destructor writes the value back; without the key it
    // leaves the registry alone.
    m_registryOpen = reg.CreateKey(currentUser(), QLatin1String(kGfxKey));
    if (!m_registryOpen)
        log.Put("PD_CInfo::PD_CInfo() failed\n");
    else if (!reg.ReadRegDWord(currentUser(), QLatin1String(kGfxKey), QLatin1String(kAquireValue), m_aquireProcessData)) {
        // A value that cannot be read counts as 0, and the destructor then stores that 0.
        m_aquireProcessData = 0;
        log.Put("PD_CInfo. RegQueryValueExDWORD failed. Assume 0\n");
    }
}

CHvCfgData::~CHvCfgData()
{
    // Stores the value read by the constructor, with bit 31 cleared if a refresh got as far as the
    // mapping step in between.
    if (m_registryOpen) {
        RegAccess reg;
        if (!reg.WriteRegDWord(currentUser(), QLatin1String(kGfxKey), QLatin1String(kAquireValue), m_aquireProcessData))
            cfgModule().log().Put("PD_CInfo: RegSetValueExDWORD failed.\n");
    }
}

QVariant CHvCfgData::RefreshData(xml::Node& station, DevComPtr& objDevCom, QVariant& UserData)
{
    (void)UserData;
    const CfgOutcome outcome = refresh(station, objDevCom);
    // An empty reason is replaced by a general text, so the exception does not go out without a
    // message.
    if (failed(outcome.status))
        throw ComError(outcome.status, (outcome.reason.isEmpty() ? QStringLiteral("Mapping failed") : outcome.reason)
                                           .toStdString(),
                       "HvConfigTerm.HvCfgData");
    return outcome.status;
}

CfgOutcome CHvCfgData::refresh(const xml::Node& station, const DevComPtr& objDevCom)
{
    forms::Hourglass hourglass;
    NativeModule& module = cfgModule();
    LOG_CReport& log = module.log();
    log.Put("CHvCfgData::RefreshData  Start\n");
    log.Flush();

    QString message;
    // Without a usable log directory the run stops here, before the station or the device is
    // looked at.
    if (!log.CheckDirectory(message)) {
        forms::MsgBox::show(QApplication::activeWindow(), message, QStringLiteral("HvConfigTerm"),
                            forms::MsgBox::Icon::Critical);
        return {E_FAIL, message};
    }
    if (CastDeviceNode(station, log).status != 0)
        return {E_INVALIDARG, QStringLiteral("Cast of DeviceNode failed.")};
    // Has to precede the construction of CouplerTables, which dereferences the pointer.
    if (!objDevCom) {
        log.Printf("Argument `pHvDevice\xc2\xb4 is invalid (0x%x)\n", 0u);
        return {E_INVALIDARG, QStringLiteral("No device object")};
    }
    APD_Devices devices;
    const int32_t parsed = APD_ParseDevices(station, devices, log);
    // Compared with S_OK and not tested with failed(), because a Device without Pos comes back as
    // S_FALSE, which is no failure code but must stop the run as well.
    if (parsed != S_OK) {
        log.Put("APD_ParseDevices: failed\n");
        // A device without a numeric position: nothing is written, and the caller hears of it.
        return {E_FAIL, QStringLiteral("A device of the station has no valid position.")};
    }
    // Clears bit 31 and keeps the rest, so 0x80000001 becomes 1; the destructor writes the result
    // to the registry.
    m_aquireProcessData &= 0x7fffffffu;

    // The mapping step.
    log.Put("CreateInstance(CLSID_HvIntf)... ");
    log.Flush();
    QString errorText;
    // Allocated at full size up front, since the service fills it through a plain pointer and
    // cannot make it grow.
    std::vector<mapping::MapInfo> records(kMaxMaps);
    bool mapped = false;
    QString createError;
    // The module keeps ownership of the object; the pointer is only borrowed here and must not be
    // deleted.
    QObject* service = cfgMappingService(&createError);
    // A cast from null gives null, so a failed creation and an object without the interface both
    // take the branch below.
    auto* intf = dynamic_cast<IHvIntf*>(service);
    auto* moduleInfo = dynamic_cast<IConfigTermModule*>(service);
    if (!intf) {
        errorText = QStringLiteral("Create instance of CLSID_HvIntf failed.");
        log.Put("FAILED\n");
        log.Flush();
    } else {
        // The mapping module must be of version 1.2.x.x.
        int32_t handle = 0;
        std::optional<version::ComponentVersion> v;
        QString path;
        // An object without IConfigTermModule, a failed handle query, an empty path and a file
        // without a readable version all leave v empty and end in the same message.
        if (moduleInfo && moduleInfo->GetModuleInstance(&handle) == S_OK) {
            path = moduleInfo->GetModuleFileName(handle);
            if (!path.isEmpty())
                v = version::readFileVersion(path, QStringLiteral("HvMapping"));
        }
        if (!v) {
            forms::MsgBox::show(QApplication::activeWindow(), QStringLiteral("Failed to get the version information"),
                                QStringLiteral("Read Mapping Data"), forms::MsgBox::Icon::Critical);
            return {E_FAIL, QStringLiteral("Failed to get the version information")};
        }
        if (v->major != 1 || v->minor != 2) {
            const QString text = QStringLiteral("Unexpected version information\nThe found version %1 does not match in "
                                                "1.2.x.x\n%2")
                                     .arg(v->fileVersion(), path);
            forms::MsgBox::show(QApplication::activeWindow(), text, QStringLiteral("Read Mapping Data"),
                                forms::MsgBox::Icon::Critical);
            return {E_FAIL, text};
        }
        log.Put("succeeded\n");
        log.Flush();

        CouplerTables tables(*objDevCom, log);
        if (!tables.ReadAll()) {
            const QString text = QStringLiteral("Online-Anzeige nicht möglich, bitte\nKoppler vom Feldbus trennen und neu starten.");
            module.MsgBoxWarning(text);
            return {E_FAIL, text};
        }
        // Looks at table 0 as ReadAll filled it. This refusal and the next one only set errorText,
        // so the reason still reaches the document.
        if (tables.CheckAutoConfiguration()) {
            errorText = QStringLiteral("Mapping not supported, since auto configuration is off.");
        } else if (!tables.AcquireTable6()) {
            errorText = QStringLiteral("Mapping not supported - unable to acquire table 6.");
        } else {
            int32_t count = 0;
            // Each table goes with its own count, and a count of 0 marks an optional table that
            // could not be read.
            const int32_t hr = intf->CreateTerminals2(
                objDevCom, 1033, kMaxMaps, records.data(), tables.t0.data(), tables.n0, tables.t1.data(), tables.n1,
                tables.t4.data(), tables.n4, tables.t5.data(), tables.n5, tables.t6.data(), tables.n6,
                tables.t9.data(), tables.n9, tables.t119.data(), tables.n119, tables.regInfo.data(),
                tables.regInfoCount, &count);
            // A negative count is an error code even when hr reports success; -6 has its own text,
            // and other values are put into the general one.
            if (failed(hr) || count < 0) {
                log.Put("Fehler beim Berechnen des Mappings\n");
                if (count == -6) {
                    const QString text = QStringLiteral("Mapping not supported, due to clamp- or coupler settings.");
                    forms::MsgBox::show(QApplication::activeWindow(), text, QStringLiteral("CreateTerminals"),
                                        forms::MsgBox::Icon::Exclamation);
                    return {E_FAIL, text};
                }
                return {E_FAIL, QStringLiteral("Mapping failed (%1)").arg(count)};
            }
            log.Put("CreateTerminals succeeded:\n");
            // A reported count of 3000 becomes 2048, so the dump stays inside the buffer and the
            // resize below can only shrink it.
            count = std::min(count, kMaxMaps);
            DumpMapInfo(records, count, log);
            // Must come before the loop: AddVariable stores the address of each record, and a
            // later change of the vector's size could leave those pointers dangling.
            records.resize(static_cast<size_t>(count));
            for (const mapping::MapInfo& r : records) {
                bool found = false;
                // A record with terminalNo 4 goes to the device with Pos 5. If two devices share a
                // Pos, the first one gets the records; a record without a device is logged and
                // dropped.
                for (APD_CDevice& d : devices.devices)
                    if (d.index() == static_cast<int>(r.terminalNo)) {
                        d.AddVariable(r);
                        found = true;
                        break;
                    }
                if (!found)
                    log.Printf("Kein <Device> an Pos %d\n", static_cast<int>(r.terminalNo));
            }
            // Devices without records are included, because this call also removes their old
            // ProcessData.
            for (APD_CDevice& d : devices.devices)
                d.WriteProcessData(log);
            mapped = true;
        }
    }

    // ProcessDataGlobal: the byte order, or the reason why there is no mapping.
    CfgOutcome outcome{mapped ? S_OK : E_FAIL, errorText};
    // Null after a mapping with no records, in which case the byte order is written as INTEL.
    const mapping::MapInfo* first = records.empty() ? nullptr : &records.front();
    // A failed write replaces the outcome, even that of a successful mapping.
    if (!APD_WriteProcessDataGlobal(first, devices.devicesNode, mapped, errorText, log))
        outcome = {E_FAIL, QStringLiteral("Writing the process data failed.")};
    log.Flush();
    return outcome;
}

} // namespace tvk::native
