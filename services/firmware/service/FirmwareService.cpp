/*
 * Runs a firmware load or update on a device object, choosing between the boot loader on a serial
 * line and the download over UDP. An entry call resets the state of the last run, sets up the link
 * and passes through runOnCoupler, which brackets the loader's work with the record of couplers
 * left in their boot loader. The loader calls back into this object to move bytes, signal progress
 * and keep that record. Both loaders share one image, and the callbacks rely on the device, link
 * kind and coupler key set for the current run, so runs on one object must not overlap.
 */
#include "services/firmware/service/FirmwareService.h"

#include <algorithm>
#include <utility>
#include <QDir>
#include <QStringList>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "interfaces/FirmwareCodes.h"

namespace tvk::firmware {

namespace {

constexpr const char* kSource = "HvFirmwareSrv.FirmwareService";
// Dropping what waits on the line: it is read until nothing comes for this long, at most this many
// buffers of 64 bytes.
constexpr int kQuietLineMs = 20;
constexpr int kMaxDiscardReads = 256;

} // namespace

// Reads the link parameters as they stand at the call, so a changed multipoint gives another key.
// When they cannot be had, the key is the object's address, which tells couplers apart just while
// the object lives. Null gives an empty key.
QString FirmwareService::couplerKey(IHvDeviceObj* pObj)
{
    if (!pObj)
        return {};
    try {
        if (ISerialLinkParams* serial = pObj->serialParams())
            return QStringLiteral("serial COM%1 multipoint %2").arg(serial->port()).arg(serial->multiPoint());
        if (INelmLinkParams* nelm = pObj->nelmParams())
            return QStringLiteral("nelm %1").arg(nelm->netId());
    } catch (const ComError&) {
    }
    return QStringLiteral("device %1").arg(reinterpret_cast<quintptr>(pObj));
}

QString FirmwareService::LeftInBootLoader(IHvDeviceObj* pObj)
{
    return pObj ? leftCouplers::get(couplerKey(pObj)).text() : QString();
}

QString FirmwareService::LeftInBootLoaderNote(IHvDeviceObj* pObj)
{
    const QString left = LeftInBootLoader(pObj);
    if (left.isEmpty())
        return {};
    return FirmwareLoader::inLanguage("%1 verzeichnet den Koppler dieser Verbindung als einen, der vielleicht noch in "
                                      "seinem Boot-Loader wartet (%2); dort beantwortet er keine andere Anfrage: ",
                                      "%1 records the coupler on this line as one that may still wait in its boot "
                                      "loader (%2); there it answers no other request: ")
               .arg(QDir::toNativeSeparators(leftCouplers::filePath()), left)
        + FirmwareLoader::restartAdvice();
}

void FirmwareService::CouplerRestarted(IHvDeviceObj* pObj)
{
    // Not known as left any more; the file keeps the entry until the next run records what it left,
    // so that it is not lost before that run has sent the coupler to its boot loader again.
    if (pObj)
        leftCouplers::markRestarted(couplerKey(pObj));
}

bool FirmwareService::forgetAllCouplers()
{
    return leftCouplers::clearAll();
}

void FirmwareService::keepLeft(const QString& coupler, const LeftState& left)
{
    QString path;
    QString why;
    // Told once a run (it records as it goes and again at its end).
    m_kept = left;
    // The flag is exchanged after a failed set() alone, so the first failure of a run is signalled
    // and later ones stay silent until runOnCoupler resets it.
    if (!leftCouplers::set(coupler, left, &path, &why) && !std::exchange(m_leftFileTold, true))
        emit OnFileNotWritten(path, why);
}

void FirmwareService::keepProgress(const LeftState& left)
{
    if (m_coupler.isEmpty() || left == m_kept)
        return;
    // A new step goes in at once. A count of sectors within the step waits for the interval, and
    // for ten times what the last write took: the record costs the download a tenth at most, and a
    // program killed under way leaves a count at most that much behind.
    const bool sameStep = left.kind == m_kept.kind && left.total == m_kept.total;
    // A count passed over here is not lost: a later call brings a higher one, and the run's end
    // records the final state. The timer is invalid until the run's first record, so that one goes
    // in without a wait.
    if (sameStep && m_keptAt.isValid() && m_keptAt.elapsed() < m_progressGapMs)
        return;
    QElapsedTimer cost;
    cost.start();
    keepLeft(m_coupler, left);
    // A write of 80 ms sets a gap of at least 800 ms, or the interval if that is longer. An
    // interval of 0 or less turns the wait off.
    m_progressGapMs = m_progressIntervalMs <= 0 ? 0 : std::max<qint64>(m_progressIntervalMs, 10 * cost.elapsed());
    m_keptAt.start();
}

FirmwareService::FirmwareService(QObject* parent)
    : QObject(parent), m_loader(m_image, *this), m_udp(m_image, *this), m_udpPort(devcom::firmwareUdpPort())
{
    prepare();
}

FirmwareService::~FirmwareService() = default;

// Has to run again whenever m_sleep changes, since the timing given to the loaders holds a copy of
// it; the cancel flag is shared by address.
void FirmwareService::prepare()
{
    LoaderTiming timing;
    timing.sleep = m_sleep;
    timing.cancel = &m_cancel;
    m_loader.setTiming(timing);
    m_udp.setTiming(timing);
}

void FirmwareService::setSleep(std::function<void(int)> sleep)
{
    m_sleep = std::move(sleep);
    prepare();
}

void FirmwareService::setLogFolder(const QString& folder)
{
    m_loader.setLogFolder(folder);
    m_udp.setLogFolder(folder);
}

void FirmwareService::setProgramFolder(const QString& folder)
{
    m_loader.setProgramFolder(folder);
    m_udp.setProgramFolder(folder);
}

int32_t FirmwareService::fail(int32_t hr, const QString& message)
{
    m_error = ComError(hr, message.toStdString(), kSource);
    return hr;
}

// Clears the old cancel request, so one made before this point has no effect on the new run. m_dev
// is emptied first: after a refused null pointer, byteCall finds no device of an earlier run.
int32_t FirmwareService::begin(IHvDeviceObj* pObj)
{
    m_error = ComError(0, {});
    m_detail.clear();
    m_cancel = false;
    m_dev = nullptr;
    m_useUdp = false;
    if (!pObj)
        return fail(E_POINTER, QStringLiteral("The device interface pointer is NULL! (m_spObjPtr==NULL)"));
    m_dev = pObj;
    const uint16_t guard = devcom::eraseGuardWord();
    m_loader.setGuardWord(guard);
    m_udp.setGuardWord(guard);
    return S_OK;
}

void FirmwareService::linkParams(ISerialLinkParams*& serial, INelmLinkParams*& nelm)
{
    // A device object whose parameter object cannot be had is driven like a serial one.
    serial = nullptr;
    nelm = nullptr;
    try {
        serial = m_dev->serialParams();
        if (!serial)
            nelm = m_dev->nelmParams();
    } catch (const ComError&) {
        serial = nullptr;
        nelm = nullptr;
    }
}

// Sets up the link before runOnCoupler builds the key from it. On success nelm is set exactly when
// m_useUdp is true, which SrvFirmwareUpdate relies on. With neither parameter object, the run
// takes the serial path without any set-up.
int32_t FirmwareService::beginOnLink(IHvDeviceObj* pObj, const std::function<void(ISerialLinkParams&)>& serialSetUp,
                                     INelmLinkParams*& nelm)
{
    if (const int32_t hr = begin(pObj))
        return hr;
    ISerialLinkParams* serial = nullptr;
    nelm = nullptr;
    linkParams(serial, nelm);
    if (serial)
        serialSetUp(*serial);
    else if (nelm)
        m_useUdp = true;
    return S_OK;
}

// The old record is read first and given to the loader. Setting m_coupler opens the record for
// keepLeft and keepProgress, and clearing it after the run closes it again. What the loader
// reports at the end is then recorded under the local key; a state of kind None removes the entry.
int32_t FirmwareService::runOnCoupler(IHvDeviceObj* pObj, FirmwareLoader& loader, const std::function<int32_t()>& run)
{
    const QString coupler = couplerKey(pObj);
    m_kept = leftCouplers::get(coupler);
    m_keptAt.invalidate();
    m_progressGapMs = 0;
    loader.setLeftInBootLoader(m_kept);
    m_coupler = coupler;
    m_leftFileTold = false;
    const int32_t result = run();
    m_coupler.clear();
    keepLeft(coupler, loader.leftInBootLoader());
    m_detail = loader.detail();
    return result;
}

// The return value tells whether the run could be started, *pRet how it ended: a download that
// failed still returns S_OK, with the loader's code in *pRet.
int32_t FirmwareService::SrvFirmwareLoad(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase,
                                         int32_t bReadback, int32_t bDownload, int32_t* pRet)
{
    INelmLinkParams* nelm = nullptr;
    const auto serialSetUp = [](ISerialLinkParams& serial) {
        serial.setMode(0);
        serial.setBaud(38400);
    };
    if (const int32_t hr = beginOnLink(pObj, serialSetUp, nelm))
        return hr;
    if (m_useUdp)
        return fail(kDispException, QStringLiteral("TCP/IP firmware LOAD not supported! Try firmware UPDATE!"));
    const int32_t result = runOnCoupler(pObj, m_loader, [&] {
        return m_loader.LoadThroughDevice(szFileName, isTrue(bErase), isTrue(bReadback), isTrue(bDownload));
    });
    if (pRet)
        *pRet = result;
    return S_OK;
}

int32_t FirmwareService::SrvFirmwareUpdate(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase,
                                           int32_t bReadback, int32_t bDownload, int32_t nMultiPoint, int32_t* pRet)
{
    INelmLinkParams* nelm = nullptr;
    const auto serialSetUp = [nMultiPoint](ISerialLinkParams& serial) {
        serial.setMode(2);
        // Must happen before runOnCoupler, as the multipoint is part of the coupler's key.
        serial.setMultiPoint(nMultiPoint);
    };
    if (const int32_t hr = beginOnLink(pObj, serialSetUp, nelm))
        return hr;
    int32_t result = code::kOk;
    if (!m_useUdp) {
        result = runOnCoupler(pObj, m_loader, [&] {
            return m_loader.UpdateThroughDevice(szFileName, isTrue(bReadback), isTrue(bDownload), nMultiPoint,
                                                isTrue(bErase));
        });
    } else {
        uint16_t couplerClass = 0;
        int32_t err = ComErrNo;
        try {
            err = m_dev->RegSyncReadReq(0, 0, family::kCouplerRegClass, 1, &couplerClass);
        } catch (const ComError& e) {
            // An exception without a number becomes ComErrSendTel, so that a failed read is not
            // taken for success.
            err = e.number() ? e.number() : ComErrSendTel;
        }
        if (err != ComErrNo) {
            if (pRet)
                *pRet = err;
            return fail(E_FAIL, QStringLiteral("Error reading coupler type!"));
        }
        if (couplerClass != 1 && couplerClass != 256) {
            if (pRet)
                *pRet = code::kUnknownCoupler;
            return fail(E_FAIL, QStringLiteral("Unknown module type!"));
        }
        const uint32_t ip = parseCouplerAddress(nelm->netId());
        if (ip == 0) {
            if (pRet)
                *pRet = code::kBadAddress;
            return fail(kDispException, QStringLiteral("Invalid IP adress string format!"));
        }
        const uint16_t startWords[4] = {0, couplerClass, 0, 9550};
        // Kept by the coupler's net id as the serial line's couplers are.
        result = runOnCoupler(pObj, m_udp,
                              [&] { return m_udp.DownloadOverUdp(szFileName, ip, m_udpPort, startWords, 5, 1024); });
    }
    if (pRet)
        *pRet = result;
    return S_OK;
}

int32_t FirmwareService::SrvSoftwareVersion(int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = kSoftwareVersion;
    return S_OK;
}

// Takes the first four numbers of a net id: "10.0.0.5.1.1" gives 0x0A000005. Missing parts count
// as 0, so "10.1" gives 0x0A010000. Six numbers of three digits with their dots make 23
// characters; longer text gives 0.
uint32_t FirmwareService::parseCouplerAddress(const QString& text)
{
    if (text.size() >= 24)
        return 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    uint32_t numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString part = parts.value(i);
        uint32_t value = 0;
        int digits = 0;
        for (QChar c : part) {
            // isDigit() also accepts digits of other scripts, which the comparison with '9' keeps
            // out. The number ends at the first other character: "5a" counts as 5.
            if (!c.isDigit() || c.unicode() > '9')
                break;
            value = value * 10 + static_cast<uint32_t>(c.unicode() - '0');
            if (++digits > 3 || value > 255)
                return 0;   // no address number
        }
        numbers[i] = value;
    }
    return numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 8 | numbers[3];
}

// Common frame of the byte calls: what op returns passes through, and a ComError becomes its
// number, or failedCall when that is 0, so the loaders see a code and no exception.
template <class Op>
int32_t FirmwareService::byteCall(const void* buffer, int32_t failedCall, Op op)
{
    if (!buffer)
        return E_POINTER;
    if (!m_dev)
        return fail(E_POINTER, QStringLiteral("The device interface pointer is NULL! (m_spObjPtr==NULL)"));
    try {
        return op();
    } catch (const ComError& e) {
        return e.number() ? e.number() : failedCall;
    }
}

int32_t FirmwareService::sendBytes(const uint8_t* buffer, int count)
{
    return byteCall(buffer, ComErrSendTel, [&] { return m_dev->PortSyncWriteReq(buffer, count); });
}

int32_t FirmwareService::receiveBytes(uint8_t* buffer, int count)
{
    return byteCall(buffer, ComErrTimeout1, [&] { return m_dev->PortSyncReadReq(buffer, count); });
}

void FirmwareService::onFlashIdentified(uint8_t manuId, uint8_t devId)
{
    emit OnEraseFlashMessage(manuId, devId);
}

void FirmwareService::onTransferStart(uint32_t totalSectors, uint32_t)
{
    // Not reset between a download and the readback that follows it, so the counter runs on
    // towards the doubled total.
    m_sectorCounter = 0;
    emit OnDownloadStart(static_cast<int>(totalSectors));
}

void FirmwareService::onSilence(int seconds)
{
    emit OnSilence(seconds);
}

void FirmwareService::onFileNotWritten(const QString& path, const QString& reason)
{
    emit OnFileNotWritten(path, reason);
}

void FirmwareService::discardInput()
{
    // Only a serial line has a time-out short enough to read until it is quiet; what is read
    // meanwhile is dropped.
    if (m_useUdp || !m_dev)
        return;
    ISerialLinkParams* serial = nullptr;
    INelmLinkParams* nelm = nullptr;
    linkParams(serial, nelm);
    if (!serial)
        return;
    const int32_t timeout = serial->timeout();
    serial->setTimeout(kQuietLineMs);
    uint8_t buffer[64];
    // A full buffer is read again, up to a bound: a line that never falls quiet is left to the
    // boot loader's wait.
    for (int i = 0; i < kMaxDiscardReads; ++i) {
        // A ComError comes back as a code and ends the loop, so the line's own time-out is
        // restored below in that case too.
        if (byteCall(buffer, ComErrTimeout1, [&] { return m_dev->PortSyncReadReq(buffer, sizeof buffer); }) != ComErrNo)
            break;
    }
    serial->setTimeout(timeout);
}

// Written without the wait of keepProgress, because it has to be on record before the step it
// announces. Outside a run it does nothing.
void FirmwareService::keepLeft(const LeftState& left)
{
    if (!m_coupler.isEmpty())
        keepLeft(m_coupler, left);
}

void FirmwareService::onSectorStarted(uint32_t, uint32_t, uint32_t totalSectors)
{
    ++m_sectorCounter;
    emit OnDownloadState(m_sectorCounter, static_cast<int>(totalSectors));
}

} // namespace tvk::firmware
