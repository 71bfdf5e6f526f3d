#pragma once
// A device object in front of another one with a gate: while the gate is shut every register request
// waits at it (a transfer waiting for its time-out on a silent line), and the request waiting can be
// made to fail when the gate opens. It can stall as a station does: meanwhile every request gets no
// answer (ComErrTimeout1) at once, and the writes are held and take effect in order when the stall
// ends. The writes that reached the station are noted in order, with their values.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceObj.h"
#include "interfaces/Discard.h"

namespace tvk::test {

class GateDevice : public IHvDeviceObj {
public:
    explicit GateDevice(DevComPtr inner) : m_inner(std::move(inner)) {}

    struct Write {
        int32_t position = 0, table = 0, first = 0;
        std::vector<int32_t> values;
    };

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, int32_t* c) override
    {
        if (const auto code = pass(p, t))
            return *code;
        if (stalled())
            return ComErrTimeout1;
        return m_inner->VbRegSyncReadReq(p, t, f, n, c);
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const int32_t* c) override
    {
        if (const auto code = pass(p, t))
            return *code;
        std::vector<int32_t> values(c, c + std::max(n, 0));
        if (hold(p, t, f, values))
            return ComErrTimeout1;
        note(p, t, f, values);
        return m_inner->VbRegSyncWriteReq(p, t, f, n, c);
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        if (const auto code = pass(p, t))
            return *code;
        if (stalled())
            return ComErrTimeout1;
        return m_inner->RegSyncReadReq(p, t, f, n, w);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        if (const auto code = pass(p, t))
            return *code;
        std::vector<int32_t> values(w, w + std::max(n, 0));
        if (hold(p, t, f, values))
            return ComErrTimeout1;
        note(p, t, f, values);
        return m_inner->RegSyncWriteReq(p, t, f, n, w);
    }
    int32_t PortOpen() override { return m_inner->PortOpen(); }
    int32_t PortClose() override { return m_inner->PortClose(); }
    ILinkParams* GetDeviceParamObj() override { return m_inner->GetDeviceParamObj(); }
    int32_t PortSyncWriteReq(const uint8_t* b, int32_t n) override { return m_inner->PortSyncWriteReq(b, n); }
    int32_t PortSyncReadReq(uint8_t* b, int32_t n) override { return m_inner->PortSyncReadReq(b, n); }

    void shut()
    {
        std::lock_guard lock(m_mutex);
        m_shut = true;
        m_only.reset();
    }
    // Shuts the gate for the requests to one table (or channel) of a position only.
    void shutFor(int32_t position, int32_t table)
    {
        std::lock_guard lock(m_mutex);
        m_shut = true;
        m_only = std::pair{position, table};
    }
    // Opens the gate; the request waiting at it fails with code (0: it goes through).
    void open(int32_t failWaiting = 0)
    {
        std::lock_guard lock(m_mutex);
        m_shut = false;
        m_fail = failWaiting;
        m_changed.notify_all();
    }
    // The station stalls (on) or goes on (off): the writes held meanwhile take effect now, in order.
    void stall(bool on)
    {
        std::vector<Write> held;
        {
            std::lock_guard lock(m_mutex);
            m_stalled = on;
            if (!on)
                held.swap(m_held);
        }
        for (const Write& w : held) {
            note(w.position, w.table, w.first, w.values);
            ignoreResult(m_inner->VbRegSyncWriteReq(w.position, w.table, w.first, static_cast<int32_t>(w.values.size()),
                                                    w.values.data()),
                         "a write the stall held takes effect late; nobody waits for its answer");
        }
    }
    // Whether a request waits at the shut gate.
    bool waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }
    // The writes that went through to one table (or channel) of a position.
    std::vector<Write> writesTo(int32_t position, int32_t table)
    {
        std::lock_guard lock(m_mutex);
        std::vector<Write> out;
        for (const Write& w : m_writes)
            if (w.position == position && w.table == table)
                out.push_back(w);
        return out;
    }

private:
    std::optional<int32_t> pass(int32_t position, int32_t table)
    {
        std::unique_lock lock(m_mutex);
        if (!m_shut || (m_only && *m_only != std::pair{position, table}))
            return std::nullopt;
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_shut; });
        --m_waiting;
        const int32_t fail = std::exchange(m_fail, 0);
        if (fail != 0)
            return fail;
        return std::nullopt;
    }
    bool stalled()
    {
        std::lock_guard lock(m_mutex);
        return m_stalled;
    }
    bool hold(int32_t p, int32_t t, int32_t f, const std::vector<int32_t>& values)
    {
        std::lock_guard lock(m_mutex);
        if (!m_stalled)
            return false;
        m_held.push_back({p, t, f, values});
        return true;
    }
    void note(int32_t p, int32_t t, int32_t f, std::vector<int32_t> values)
    {
        std::lock_guard lock(m_mutex);
        m_writes.push_back({p, t, f, std::move(values)});
    }

    DevComPtr m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_shut = false;
    std::optional<std::pair<int32_t, int32_t>> m_only;   // the one table the gate is shut for
    int m_waiting = 0;
    int32_t m_fail = 0;
    bool m_stalled = false;
    std::vector<Write> m_held;
    std::vector<Write> m_writes;
};

} // namespace tvk::test
