#pragma once
// Polling of process data: one engine per module reads the register ranges that its consumer's
// variables need on a timer of the user-interface thread, hands every changed value to its
// receiver, keeps the coupler's process-data lease alive where the coupler needs one, writes
// values on request and writes zeros to the output ranges a consumer watched when it leaves.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>
#include <QObject>
#include <QTimer>

#include "interfaces/DeviceObj.h"
#include "native/support/log/ModuleLog.h"
#include "native/support/pd/DynValue.h"

namespace tvk::native {

class DYN_CDispatcher;
class DYN_CMeasure;

// Receiver of one variable's value.
class DYN_CNotify {
public:
    explicit DYN_CNotify(int type) : m_type(type) {}
    virtual ~DYN_CNotify() = default;
    int type() const { return m_type; }
    virtual void VDeliverValue(uint32_t cell) = 0;

private:
    int m_type;
};

// One polled register range of one table. users: the dispatchers whose variables lie in it.
struct DYN_CWatch {
    std::vector<DYN_CDispatcher*> users;
    int table = 0;
    int first = 0;
    int count = 0;
    int current = 0;
    RegisterImage buffers[2]{};
    // A write to the range lost its answer: until the next read the buffer may not hold what the
    // station holds.
    bool unsure = false;
    const RegisterImage& image() const { return buffers[current]; }
};

struct DYN_CEntry {
    DYN_CNotify* receiver = nullptr;
    DYN_CWatch* watch = nullptr;
    DYN_CAccess access;
    int type = 0;
};

// The consumer: a view that shows process values.
class DYN_CDispatcher {
public:
    explicit DYN_CDispatcher(DYN_CMeasure& measure) : m_measure(measure) {}
    virtual ~DYN_CDispatcher();
    virtual void OnDataChanged(bool changed) { (void)changed; }
    virtual void OnUpdate() {}
    // The values could not be read (code: the device error code of the read that failed): what was
    // delivered before is the last value read, not the current one. Called once when reads begin to
    // fail, also when the first read after going online fails.
    virtual void OnReadFailed(int code) { (void)code; }
    // A read cycle came through after reads had failed; every value was delivered again before.
    virtual void OnReadAgain() {}

    // Starts polling for this dispatcher; false (logged) when it cannot.
    bool RD_GoOnline(const DevComPtr& device, int intervalMs);
    // Registers one variable; null (logged) for a variable that cannot be polled.
    DYN_CWatch* AddVariable(DYN_CNotify* receiver, int reg, int bit, int regCount, int bits, int table, int endian);
    bool online() const { return m_online; }
    const std::vector<DYN_CEntry>& entries() const { return m_entries; }
    // A value that cannot be put into a write (no such register, a type that cannot be written).
    static constexpr int kNotWritable = -32768;
    // A write refused before anything is sent: the values it would start from are not current
    // (reads fail, or a write to them lost its answer and no read followed).
    static constexpr int kNotCurrent = -32767;
    // Writes a value of one of this dispatcher's entries to the device, over the registers as the
    // station holds them: 0, the device error code of the write (judged by the one rule of
    // interfaces/DevErr.h: a lost answer may have been taken), ComErrNotSent without a device,
    // kNotWritable, or kNotCurrent.
    int WriteValue(const DYN_CEntry& entry, uint32_t cell);

private:
    friend class DYN_CMeasure;
    DYN_CMeasure& m_measure;
    std::vector<DYN_CEntry> m_entries;
    bool m_online = false;
};

class DYN_CMeasure : public QObject {
public:
    static constexpr uint32_t kLeaseMs = 3000;
    static constexpr uint32_t kLeaseRenewMs = 2500;
    static constexpr int kMaxBackOff = 128;
    // KeepAlive's result when the coupler answered but did not grant the lease.
    static constexpr int kLeaseRefused = -32761;
    // The attempts of one lease command, and the pause between two of them.
    static constexpr int kLeaseAttempts = 3;
    static constexpr uint32_t kLeasePauseMs = 20;

    using Clock = std::function<uint32_t()>;
    // clock: milliseconds (a steady clock by default; tests inject their own).
    explicit DYN_CMeasure(LOG_CReport& log, Clock clock = {});
    ~DYN_CMeasure() override;

    bool StartMeasure(const DevComPtr& device, DYN_CDispatcher* dispatcher, int intervalMs);
    void RemoveDispatcher(DYN_CDispatcher* dispatcher);
    // A dispatcher that never went online leaves: its watches are dropped without device access.
    void ForgetWatches(DYN_CDispatcher* dispatcher);
    void StopMeasure();
    // Writes the registers; once the station took them they are what the watches of the table hold
    // (and deliver), and a write whose answer was lost leaves them unsure until the next read.
    int DynWrite(const RegisterImage& buffer, int table, int first, int count);
    // Delivers the values of the watch's entries after a write of the dispatcher the station took.
    void deliverWritten(const DYN_CWatch& watch);
    // Delivers the values of all entries of the dispatcher at once.
    void DeliverAll();
    // One timer step (the timer calls it; tests call it with their clock).
    void Tick();
    // The lease command with its attempts at once; 0 or -32763 / -32762 / -32761. The timer steps
    // take the station's one lease (shared by every engine that monitors it) one attempt a step.
    int KeepAlive(uint32_t leaseMs, DYN_CDispatcher* callbacks);

    int mode() const { return m_mode; }
    int backOff() const { return m_backOff; }
    // Ticks (ms) of the latest and the previous complete read cycle, the timer interval and the
    // engine's clock now.
    uint32_t thisCycle() const { return m_thisCycle; }
    uint32_t previousCycle() const { return m_previousCycle; }
    int interval() const { return m_interval; }
    uint32_t now() const { return m_clock(); }
    bool running() const { return m_running; }
    // True from a failed read until a read cycle comes through again.
    bool readFailing() const { return m_readFailing; }
    const std::list<DYN_CWatch>& watches() const { return m_watches; }
    DYN_CWatch* AddWatch(DYN_CDispatcher* dispatcher, int table, int first, int count);
    LOG_CReport& log() { return m_log; }

    // A gate asked before every timer step: while it answers false the step does nothing (no
    // lease renewal, no read, no delivery).
    void setTickGate(std::function<bool()> gate) { m_tickGate = std::move(gate); }
    // In lease mode 0 with the timer running: zeroes every watched output and releases the lease;
    // the timer keeps running.
    void ReleaseLease();
    // Starts the timer again for the dispatcher already added (after StopMeasure); false without one.
    bool RestartMeasure();

private:
    // The device error code of the watch's read; on success the buffer read becomes current.
    int32_t readWatch(DYN_CWatch& watch);
    void readFailed(int32_t code);
    // A read or the lease command failed on the line: the back-off grows and the consumer hears it.
    // cost: how long the failed attempt took; no step runs sooner after it. Only a failed read is
    // logged as one.
    void backOff(int32_t code, uint32_t cost, bool failedRead);
    int leaseCommand(uint32_t leaseMs, DYN_CDispatcher* callbacks, int attempts);
    struct StationLease;
    static std::map<const IHvDeviceObj*, StationLease>& stationLeases();
    StationLease& holdLease();
    bool othersHoldLease() const;
    void dropLease();
    // Whether another running engine of the station watches that output register.
    bool drivenByOthers(int table, int reg) const;
    void deliver(DYN_CDispatcher& dispatcher, const DYN_CWatch* only);
    void zero(const DYN_CWatch& watch);
    void startTimer();

    LOG_CReport& m_log;
    Clock m_clock;
    DevComPtr m_device;
    int m_mode = -32768;
    int m_leaseTries = 0;          // failed attempts of the lease command under way
    uint32_t m_leaseRetryAt = 0;   // its next attempt
    uint32_t m_holdUntil = 0;      // no step before this after a failed attempt
    uint32_t m_thisCycle = 0;
    uint32_t m_previousCycle = 0;
    DYN_CDispatcher* m_dispatcher = nullptr;
    QTimer m_timer;
    bool m_running = false;
    std::list<DYN_CWatch> m_watches;
    int m_backOff = 0;
    int32_t m_leaseError = 0;
    int m_skipped = 0;
    int m_interval = 1;
    bool m_readFailing = false;
    std::function<bool()> m_tickGate;
};

} // namespace tvk::native
