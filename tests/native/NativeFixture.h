#pragma once
// The native servers' tests: a data folder and registry of their own, the mapping service loaded
// from its component library as the program loads it, and stations of the simulated station
// scanned into station documents the way the program scans them at login.
#include <functional>
#include <memory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TempDir.h"

namespace tvk::test {

// Answers like the station behind it, except for the reads a test refuses.
class RefusingDevice : public IHvDeviceObj {
public:
    using Refuse = std::function<bool(int position, int tableOrChannel, int first)>;
    RefusingDevice(DevComPtr inner, Refuse refuse) : m_inner(std::move(inner)), m_refuse(std::move(refuse)) {}

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, int32_t* c) override
    {
        return m_refuse(p, t, f) ? ComErrTimeout1 : m_inner->VbRegSyncReadReq(p, t, f, n, c);
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const int32_t* c) override
    {
        return m_inner->VbRegSyncWriteReq(p, t, f, n, c);
    }
    int32_t PortOpen() override { return m_inner->PortOpen(); }
    int32_t PortClose() override { return m_inner->PortClose(); }
    ILinkParams* GetDeviceParamObj() override { return m_inner->GetDeviceParamObj(); }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        ++reads;
        return m_refuse(p, t, f) ? ComErrTimeout1 : m_inner->RegSyncReadReq(p, t, f, n, w);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        writes.push_back({p, t, f, n});
        return m_inner->RegSyncWriteReq(p, t, f, n, w);
    }
    int32_t PortSyncWriteReq(const uint8_t* b, int32_t n) override { return m_inner->PortSyncWriteReq(b, n); }
    int32_t PortSyncReadReq(uint8_t* b, int32_t n) override { return m_inner->PortSyncReadReq(b, n); }

    struct Write {
        int position, table, first, count;
    };
    std::vector<Write> writes;
    int reads = 0;

private:
    DevComPtr m_inner;
    Refuse m_refuse;
};

class NativeTest : public testing::Test {
protected:
    static void SetUpTestSuite();

    // The station file of resources/files/stations in the simulated station, and its document as
    // the login scan builds it.
    void openStation(const QString& file);

    std::shared_ptr<sim::SimDeviceObj> m_sim;
    DevComPtr m_dev;
    xml::Node m_station;
    ScopedRegistry m_registry;
    std::unique_ptr<StationScan> m_scan;
};

// The process data of a station document: ProcessDataGlobal and each device's Pos, Name and
// ProcessData, one element per line.
QString processDataOf(const xml::Node& station);

} // namespace tvk::test
