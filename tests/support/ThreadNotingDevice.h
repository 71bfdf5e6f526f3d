#pragma once
// A device object that hands every request to the one behind it and notes which of them ran on the
// window's thread and which failed: what a view does to the window's thread while the station
// stalls (support/WindowLateness.h measures how long the thread was held).
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "interfaces/DeviceFamily.h"
#include "interfaces/DeviceObj.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::test {

class ThreadNotingDevice : public IHvDeviceObj {
public:
    explicit ThreadNotingDevice(DevComPtr inner) : m_inner(std::move(inner)) { m_clock.start(); }

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, int32_t* c) override
    {
        return noted([&] { return m_inner->VbRegSyncReadReq(p, t, f, n, c); });
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const int32_t* c) override
    {
        return noted([&] { return m_inner->VbRegSyncWriteReq(p, t, f, n, c); });
    }
    int32_t PortOpen() override { return m_inner->PortOpen(); }
    // The live views' queue knows this object as the station: closing the line behind closes its too.
    int32_t PortClose() override
    {
        const devcom::ClosingAs outer(this);
        return m_inner->PortClose();
    }
    ILinkParams* GetDeviceParamObj() override { return m_inner->GetDeviceParamObj(); }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        return noted([&] { return m_inner->RegSyncReadReq(p, t, f, n, w); });
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        // The lease command's arguments: R1 = 1, R2 = the lease time; 0 gives the lease back.
        if (t == family::kCommandTable && f == 1 && n >= 2 && w[1] == 0)
            ++m_leaseGivenBack;
        return noted([&] { return m_inner->RegSyncWriteReq(p, t, f, n, w); });
    }
    int32_t PortSyncWriteReq(const uint8_t* b, int32_t n) override { return noted([&] { return m_inner->PortSyncWriteReq(b, n); }); }
    int32_t PortSyncReadReq(uint8_t* b, int32_t n) override { return noted([&] { return m_inner->PortSyncReadReq(b, n); }); }

    // Requests that began on the window's thread at or after `from` (ms of this object's clock).
    int onWindowThreadSince(qint64 from) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count_if(m_windowThread.begin(), m_windowThread.end(), [from](qint64 t) { return t >= from; }));
    }
    int requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Requests that failed (a device error code other than 0).
    int failed() const
    {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }
    qint64 now() const { return m_clock.elapsed(); }
    // Lease commands that gave the lease back.
    int leaseGivenBack() const { return m_leaseGivenBack; }

private:
    template <class F>
    int32_t noted(F call)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_requests;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                m_windowThread.push_back(m_clock.elapsed());
        }
        const int32_t rc = call();
        if (rc != 0) {
            std::lock_guard lock(m_mutex);
            ++m_failed;
        }
        return rc;
    }

    DevComPtr m_inner;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    std::vector<qint64> m_windowThread;
    int m_requests = 0;
    int m_failed = 0;
    std::atomic<int> m_leaseGivenBack{0};
};

} // namespace tvk::test
