#pragma once
// A firmware service against the simulated station in this process: a coupler with a flash, the
// device object of its serial or device-access channel, and the events the service raised.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <QTemporaryDir>

#include "ImageFiles.h"
#include "platform/registry/RegAccess.h"
#include "services/firmware/service/FirmwareService.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/SimFirmware.h"

namespace tvk::test {

class TransferFixture : public ::testing::Test {
protected:
    struct Events {
        std::vector<int> starts;                    // nTotalSectors of each OnDownloadStart
        std::vector<std::pair<int, int>> states;    // (nSector, nTotalSectors)
        std::vector<std::pair<int, int>> flashIds;
    };

    void SetUp() override;
    void TearDown() override
    {
        if (m_station)
            sim::forgetStationFlash(*m_station);
        LanguageHelper().SetThreadLanguage(7, 1);
        EXPECT_TRUE(firmware::FirmwareService::forgetAllCouplers());
    }

    // A station whose coupler has a flash of this type (more options as name=value pairs).
    void makeStation(int flashType, const std::vector<std::pair<QString, QString>>& options = {},
                     sim::SimDeviceObj::LinkKind kind = sim::SimDeviceObj::LinkKind::Serial, int couplerClass = 1);
    std::shared_ptr<sim::SimFlash> flash() { return sim::stationFlash(*m_station); }
    QString write(const ImageBuilder& image, const QString& name = QStringLiteral("image.hex"))
    {
        return image.writeHex(m_dir.path(), name);
    }
    int32_t update(const QString& path, bool download = true, bool readback = false, int32_t* hr = nullptr);
    int32_t load(const QString& path, bool download = true, bool readback = false, int32_t* hr = nullptr);
    // Bytes of the flash at a device address.
    QByteArray flashBytes(uint32_t address, int count);
    size_t bytesSent() const { return m_dev->callsOf(QStringLiteral("PortSyncWriteReq")).size(); }

    QTemporaryDir m_dir;
    std::shared_ptr<sim::Station> m_station;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::unique_ptr<firmware::FirmwareService> m_service;
    Events m_events;
};

} // namespace tvk::test
