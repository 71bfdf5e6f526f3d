/*
 * Gives each test a firmware service whose events are recorded, and a simulated coupler for it to
 * work on. SetUp makes the service; the test then calls makeStation, which update, load and
 * flashBytes need for the device object and the flash. A transfer returns the service's result
 * code, with the HRESULT on request, and the flash is read directly from the simulation to check
 * what arrived.
 */
#include "TransferFixture.h"

#include "sim/lib/Station.h"

namespace tvk::test {

void TransferFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Each test starts with couplers of its own, and reads the service's details in English.
    ASSERT_TRUE(firmware::FirmwareService::forgetAllCouplers());
    LanguageHelper().SetThreadLanguage(9, 1);
    m_service = std::make_unique<firmware::FirmwareService>();
    // Pauses return at once, so tests do not wait them out.
    m_service->setSleep([](int) {});
    m_service->setLogFolder(m_dir.path());
    m_service->setProgramFolder(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Firmware/loader"));
    // Tests compare detail texts that quote these 2000 ms.
    m_service->setUdpReplyTimeout(2000);
    // Connected without a context object, the lambdas run in the emitting thread and last as long
    // as this service: one that a test puts in its place records nothing.
    QObject::connect(m_service.get(), &firmware::FirmwareService::OnDownloadStart,
                     [this](int total) { m_events.starts.push_back(total); });
    QObject::connect(m_service.get(), &firmware::FirmwareService::OnDownloadState,
                     [this](int n, int total) { m_events.states.emplace_back(n, total); });
    QObject::connect(m_service.get(), &firmware::FirmwareService::OnEraseFlashMessage,
                     [this](int m, int d) { m_events.flashIds.emplace_back(m, d); });
}

void TransferFixture::makeStation(int flashType, const std::vector<std::pair<QString, QString>>& options,
                                  sim::SimDeviceObj::LinkKind kind, int couplerClass)
{
    QString xml = QStringLiteral("<Station name=\"fw\"><Coupler type=\"3880\" class=\"%1\" firmware=\"0xB500\">"
                                 "<Option name=\"FlashType\" value=\"%2\"/><Option name=\"EraseMs\" value=\"50\"/>")
                      .arg(couplerClass)
                      .arg(flashType);
    for (const auto& [name, value] : options)
        xml += QStringLiteral("<Option name=\"%1\" value=\"%2\"/>").arg(name, value);
    xml += QStringLiteral("</Coupler></Station>");
    QString error;
    std::unique_ptr<sim::Station> station = sim::Station::fromXml(xml, &error);
    ASSERT_TRUE(station) << error.toStdString();
    // The flash is found through its station, so the old one is dropped before m_station is
    // replaced.
    if (m_station)
        sim::forgetStationFlash(*m_station);
    // A new station is a coupler switched on anew: nothing the service knew of the last one holds.
    ASSERT_TRUE(firmware::FirmwareService::forgetAllCouplers());
    m_station = std::move(station);
    m_dev = std::make_shared<sim::SimDeviceObj>(m_station, kind);
    // The service takes the first four numbers as the IP address, here loopback.
    if (auto* nelm = m_dev->nelmParams())
        nelm->setNetId(QStringLiteral("127.0.0.1.1.1"));
}

int32_t TransferFixture::update(const QString& path, bool download, bool readback, int32_t* hr)
{
    // A value no transfer returns: a call that leaves the result alone is not mistaken for
    // success, which is 0.
    int32_t ret = -12345;
    const int32_t h = m_service->SrvFirmwareUpdate(m_dev.get(), path, 0, readback ? -1 : 0, download ? -1 : 0, 0, &ret);
    if (hr)
        *hr = h;
    return ret;
}

int32_t TransferFixture::load(const QString& path, bool download, bool readback, int32_t* hr)
{
    int32_t ret = -12345;
    const int32_t h = m_service->SrvFirmwareLoad(m_dev.get(), path, -1, readback ? -1 : 0, download ? -1 : 0, &ret);
    if (hr)
        *hr = h;
    return ret;
}

QByteArray TransferFixture::flashBytes(uint32_t address, int count)
{
    // Bytes the read left out would show as 0, not as the 0xFF of erased flash.
    QByteArray b(count, 0);
    flash()->read(address, reinterpret_cast<uint8_t*>(b.data()), count);
    return b;
}

} // namespace tvk::test
