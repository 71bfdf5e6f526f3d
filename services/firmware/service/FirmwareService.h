#pragma once
// FirmwareService: the one class of HvFirmwareSrv (IFirmwareService). It chooses the transport by
// the device object's parameter interface (serial: the byte channel; device access: UDP to the
// coupler's address), runs the loader and raises the progress events as signals on the calling
// thread.
#include <atomic>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QObject>

#include "interfaces/FirmwareService.h"
#include "services/firmware/image/FlashImage.h"
#include "services/firmware/loader/FirmwareLoader.h"
#include "services/firmware/udp/UdpFirmwareLoader.h"
#include "interfaces/Discard.h"

namespace tvk::firmware {

class FirmwareService : public QObject, public IFirmwareService, private LoaderPort {
    Q_OBJECT
public:
    static constexpr int32_t kSoftwareVersion = 248;
    static constexpr int32_t kDispException = static_cast<int32_t>(0x80020009u);

    explicit FirmwareService(QObject* parent = nullptr);
    ~FirmwareService() override;

    TVK_NODISCARD int32_t SrvFirmwareLoad(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase, int32_t bReadback,
                            int32_t bDownload, int32_t* pRet) override;
    TVK_NODISCARD int32_t SrvFirmwareUpdate(IHvDeviceObj* pObj, const QString& szFileName, int32_t bErase, int32_t bReadback,
                              int32_t bDownload, int32_t nMultiPoint, int32_t* pRet) override;
    int32_t SrvSoftwareVersion(int32_t* pVal) override;
    ComError lastError() const override { return m_error; }
    QString lastDetail() const override { return m_detail; }
    void RequestCancel() override { m_cancel = true; }
    QString LeftInBootLoader(IHvDeviceObj* pObj) override;
    void CouplerRestarted(IHvDeviceObj* pObj) override;
    QString LeftInBootLoaderNote(IHvDeviceObj* pObj) override;
    // Forgets every coupler left in its boot loader, and the file that keeps them (tests: each starts
    // with couplers of its own).
    // False when the file could not be removed.
    static bool forgetAllCouplers();

    // Settings for tests and tools: the clock, the folders, the UDP port and reply time-out.
    void setSleep(std::function<void(int)> sleep);
    void setLogFolder(const QString& folder);
    void setProgramFolder(const QString& folder);
    void setUdpPort(uint16_t port) { m_udpPort = port; }
    void setUdpReplyTimeout(int milliseconds) { m_udp.setReplyTimeout(milliseconds); }
    // How often at most the count of sectors confirmed goes into the file of couplers left in their
    // boot loader while a download runs (a new step goes in at once); 0 keeps every count (tests).
    void setProgressInterval(int milliseconds) { m_progressIntervalMs = milliseconds; }
    static constexpr int kProgressIntervalMs = 100;

    const FlashImage& image() const { return m_image; }
    const UdpFirmwareLoader& udpLoader() const { return m_udp; }

    // The IPv4 address (host order) of a device-access address text, 0 when it is none.
    static uint32_t parseCouplerAddress(const QString& text);
    static bool isTrue(int32_t value) { return (value & 0xFFFF) == 0xFFFF; }

signals:
    void OnDownloadStart(int nTotalSectors);
    void OnDownloadState(int nSector, int nTotalSectors);
    void OnEraseFlashMessage(int manuId, int devId);
    // While the service waits for the coupler (its boot loader, a datagram's reply): how many whole
    // seconds nothing has come back, once a second.
    void OnSilence(int seconds);
    void OnFileNotWritten(QString path, QString reason);

private:
    // The common start of both calls; S_OK or the failing HRESULT.
    int32_t begin(IHvDeviceObj* pObj);
    // The coupler a device object reaches: its serial line and multipoint address, its device-access
    // net id, or (with neither) the object itself. What the loader leaves known of a coupler is kept
    // under it for the whole program, whatever service object or device object comes next.
    static QString couplerKey(IHvDeviceObj* pObj);
    int32_t fail(int32_t hr, const QString& message);
    void prepare();
    void linkParams(ISerialLinkParams*& serial, INelmLinkParams*& nelm);
    // begin, then the link: a serial one set up by serialSetUp, a device-access one driven over UDP
    // (its parameters in nelm); S_OK or the failing HRESULT.
    int32_t beginOnLink(IHvDeviceObj* pObj, const std::function<void(ISerialLinkParams&)>& serialSetUp,
                        INelmLinkParams*& nelm);
    // A run of the boot-loader transfer on the coupler pObj reaches, with what is known of the coupler
    // being left in its boot loader handed in and kept afterwards; the run's result.
    int32_t runOnCoupler(IHvDeviceObj* pObj, FirmwareLoader& loader, const std::function<int32_t()>& run);
    // Keeps what is known of the coupler (for good, in the data folder, for a coupler line); a file
    // not written is told as the other files of the download.
    void keepLeft(const QString& coupler, const LeftState& left);
    // One call of the byte channel; a call that fails as a call gives its number.
    template <class Op>
    int32_t byteCall(const void* buffer, int32_t failedCall, Op op);

    // LoaderPort.
    int32_t sendBytes(const uint8_t* buffer, int count) override;
    int32_t receiveBytes(uint8_t* buffer, int count) override;
    void onFlashIdentified(uint8_t manuId, uint8_t devId) override;
    void onFileNotWritten(const QString& path, const QString& reason) override;
    void onTransferStart(uint32_t totalSectors, uint32_t sectorSize) override;
    void onSectorStarted(uint32_t firstAddress, uint32_t lastAddress, uint32_t totalSectors) override;
    void onSilence(int seconds) override;
    void discardInput() override;
    void keepLeft(const LeftState& left) override;
    void keepProgress(const LeftState& left) override;

    FlashImage m_image;
    FirmwareLoader m_loader;
    UdpFirmwareLoader m_udp;
    IHvDeviceObj* m_dev = nullptr;
    QString m_coupler;   // the coupler of the run under way (runOnCoupler)
    bool m_leftFileTold = false;   // the run told that the file of couplers left was not written
    // What the run kept last, when, and how long the next count of sectors waits (keepProgress).
    LeftState m_kept;
    QElapsedTimer m_keptAt;
    qint64 m_progressGapMs = 0;
    int m_progressIntervalMs = kProgressIntervalMs;
    bool m_useUdp = false;
    uint16_t m_udpPort;
    int32_t m_sectorCounter = 0;
    std::atomic<bool> m_cancel{false};
    std::function<void(int)> m_sleep;
    ComError m_error{0, {}};
    QString m_detail;
};

} // namespace tvk::firmware
