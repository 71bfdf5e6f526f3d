#pragma once
// Polling of process data: one engine per module reads the register ranges that its consumer's
// variables need on the steps of a timer of the user-interface thread, hands every changed value to
// its receiver, keeps the coupler's process-data lease alive where the coupler needs one, writes
// values on request and writes zeros to the outputs that switch something a consumer that switches
// outputs watched when it leaves (one that only shows them writes nothing as it goes; the words
// through which a terminal takes commands get no zero: native/support/pd/LeaveZeros.h). The
// transfers themselves run in the station's one queue (StationQueue.h), off the engine's thread:
// a step hands its reads over and the values read come back to the engine's thread.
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
#include "native/support/poll/StationQueue.h"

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
    // The bits of each register that a leave zeroes (the outputs that switch something); the other
    // bits of a register are written back as the station holds them.
    RegisterImage leaveZeros{};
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
    // Whether the consumer can switch the outputs it watches. Only such a consumer keeps them from
    // being zeroed when another live view of the station leaves them, and zeroes them as it leaves;
    // one that only shows them (the trace view) holds no output on and writes none.
    virtual bool SwitchesOutputs() const { return true; }

    // Starts polling for this dispatcher; false (logged) when it cannot.
    TVK_NODISCARD bool RD_GoOnline(const DevComPtr& device, int intervalMs);
    // What a leave does with a variable: Zero for an output that switches something, Keep for
    // everything else (inputs, and the words through which a terminal takes commands).
    enum class OnLeave { Keep, Zero };
    // Registers one variable; null (logged) for a variable that cannot be polled.
    DYN_CWatch* AddVariable(DYN_CNotify* receiver, int reg, int bit, int regCount, int bits, int table, int endian,
                            OnLeave onLeave = OnLeave::Keep);
    bool online() const { return m_online; }
    const std::vector<DYN_CEntry>& entries() const { return m_entries; }
    // A value that cannot be put into a write (no such register, a type that cannot be written).
    static constexpr int kNotWritable = -32768;
    // A write refused before anything is sent: the values it would start from are not current
    // (reads fail, or a write to them lost its answer and no read followed).
    static constexpr int kNotCurrent = -32767;
    // What became of a write, on the consumer's thread: 0, the device error code of the write (judged
    // by the one rule of interfaces/DevErr.h: a lost answer may have been taken), ComErrNotSent
    // without a device, kNotWritable, or kNotCurrent.
    using Done = std::function<void(int code)>;
    // The value to write, made from the registers as the station holds them.
    using ValueOf = std::function<uint32_t(const RegisterImage& image)>;
    // Writes a value of one of this dispatcher's entries to the device, over the registers as the
    // station holds them: the value is made once they are current (read first when they were not
    // read since polling (re)started, after the writes handed over before), then handed to the
    // station's queue; done hears what became of it.
    void WriteValue(const DYN_CEntry& entry, ValueOf value, Done done);
    void WriteValue(const DYN_CEntry& entry, uint32_t cell, Done done);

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
    static constexpr int kLeaseRefused = DYN_CStation::kLeaseRefused;
    // The attempts of one lease command, and the pause between two of them.
    static constexpr int kLeaseAttempts = 3;
    static constexpr uint32_t kLeasePauseMs = 20;

    using Clock = std::function<uint32_t()>;
    using Done = DYN_CDispatcher::Done;
    // clock: milliseconds (a steady clock by default; tests inject their own).
    explicit DYN_CMeasure(LOG_CReport& log, Clock clock = {});
    ~DYN_CMeasure() override;

    // Starts polling: the coupler test, the lease and the first read go to the station's queue
    // (false at once for a dispatcher that cannot be added; later, when the coupler test fails, the
    // dispatcher is removed again and hears that its values could not be read).
    TVK_NODISCARD bool StartMeasure(const DevComPtr& device, DYN_CDispatcher* dispatcher, int intervalMs);
    void RemoveDispatcher(DYN_CDispatcher* dispatcher);
    // A dispatcher that never went online leaves: its watches are dropped without device access.
    void ForgetWatches(DYN_CDispatcher* dispatcher);
    void StopMeasure();
    // Hands the registers to the station's queue; once the station took them they are what the
    // watches of the table hold (and deliver), and a write whose answer was lost leaves them unsure
    // until the next read. done (when given) hears the device error code, ComErrNotSent without a
    // device or kNotWritable for registers outside the table.
    void DynWrite(const RegisterImage& buffer, int table, int first, int count, Done done = {});
    // Delivers the values of the watch's entries after a write of the dispatcher the station took.
    void deliverWritten(const DYN_CWatch& watch);
    // Delivers the values of all entries of the dispatcher at once.
    void DeliverAll();
    // One timer step (the timer calls it; tests call it with their clock): hands the step's lease
    // command and reads to the station's queue, unless a step of this engine is still under way.
    void Tick();
    // The lease command with its attempts, through the station's queue; waits for its end (tests).
    // 0 or -32763 / -32762 / -32761. The timer steps take the station's one lease (shared by every
    // engine that monitors it) one attempt a step.
    TVK_NODISCARD int KeepAlive(uint32_t leaseMs, DYN_CDispatcher* callbacks);

    int mode() const { return m_mode; }
    // The station's back-off (one for every engine of the station).
    int backOff() const { return m_station ? m_station->backOff.load() : 0; }
    // Ticks (ms) of the latest and the previous complete read cycle, the timer interval and the
    // engine's clock now.
    uint32_t thisCycle() const { return m_thisCycle; }
    uint32_t previousCycle() const { return m_previousCycle; }
    int interval() const { return m_interval; }
    uint32_t now() const { return m_clock(); }
    bool running() const { return m_running; }
    // True from a failed read until a read cycle comes through again.
    bool readFailing() const { return m_readFailing; }
    // The device error code of the coupler test that stopped the last start (0 when it passed or
    // none has run since StartMeasure).
    int32_t startFailure() const { return m_startFailure; }
    // True once a read cycle came through since polling (re)started and went on without a pause.
    bool current() const { return m_current; }
    // False from StartMeasure until its first read came back: until then the watches hold no value
    // of the station.
    bool firstReadDone() const { return m_firstReadDone; }
    // True while a step or a write of this engine is in the station's queue.
    bool busy() const { return m_stepPending || m_writesInFlight > 0; }
    const std::list<DYN_CWatch>& watches() const { return m_watches; }
    DYN_CWatch* AddWatch(DYN_CDispatcher* dispatcher, int table, int first, int count);
    LOG_CReport& log() { return m_log; }

    // A gate asked before every timer step: while it answers false the step does nothing (no
    // lease renewal, no read, no delivery), and the values are no longer current.
    void setTickGate(std::function<bool()> gate) { m_tickGate = std::move(gate); }
    // In lease mode 0 with the timer running: zeroes every watched output that switches something (a
    // consumer that switches outputs) and releases the lease; the timer keeps running.
    void ReleaseLease();
    // Starts the timer again for the dispatcher already added (after StopMeasure); false without one.
    TVK_NODISCARD bool RestartMeasure();

    // A write waiting for the values to be current (DYN_CDispatcher::WriteValue).
    struct Waiting {
        DYN_CEntry entry;
        DYN_CDispatcher::ValueOf value;
        Done done;
    };
    void queueWrite(Waiting write);

private:
    struct StepOrder;
    struct StepResult;
    // Hands a step to the station's queue. forced: a read a write waits for, whatever the gate
    // and the back-off say.
    void postStep(bool forced);
    void stepDone(const StepResult& result, unsigned generation);
    static StepResult runStep(DYN_CStation& station, const StepOrder& order, const std::shared_ptr<DYN_CReplyBox>& reply,
                              const std::function<void()>& onUpdate);
    void readFailed(int32_t code);
    // Writes the waiting writes, one at a time, once the values are current.
    void pump();
    void issue(Waiting write);
    StepOrder orderOf(bool forced, bool start) const;
    void holdLease();
    bool othersHoldLease() const;
    void dropLease();
    // Hands the lease command to the queue (lease 0: gives it back); done hears its result.
    void postLease(uint32_t leaseMs, std::function<void(int)> done);
    bool hasWatch(const DYN_CWatch* watch) const;
    void deliver(DYN_CDispatcher& dispatcher, const DYN_CWatch* only);
    // Zeroes the watch's outputs that switch something and no other view drives, for a consumer that
    // switches outputs (nothing for one that only shows them); done hears each write. What the zeros
    // became is noted for the log-out's report (platform/devcom/QueuedTransfers.h), as zeros of outputs
    // switched on through the view while a write of it switched one on that no answered leave's zeros
    // have switched off since.
    void zero(const DYN_CWatch& watch, const std::function<void(int)>& done = {});
    // The bits of the register that other running views of the station, whose consumers switch
    // outputs, zero as they leave (they drive them).
    uint16_t drivenByOthers(int table, int reg) const;
    // Hands a write of words to the station's queue. keep: per word the bits written as the station
    // holds them (read in the same job, just before); a write with any such bit is not made when
    // that read fails. leaving: the zeros of a leave (noted as such).
    void postWrite(int table, int first, std::vector<uint16_t> words, std::vector<uint16_t> keep, Done done,
                   bool leaving);
    void startTimer();
    // Writes still waiting hear kNotCurrent (nothing was written).
    void refuseWaiting();

    LOG_CReport& m_log;
    Clock m_clock;
    DevComPtr m_device;
    std::shared_ptr<DYN_CStation> m_station;
    std::shared_ptr<DYN_CReplyBox> m_reply;
    int m_mode = -32768;
    uint32_t m_thisCycle = 0;
    uint32_t m_previousCycle = 0;
    DYN_CDispatcher* m_dispatcher = nullptr;
    QTimer m_timer;
    bool m_running = false;
    // Whether the consumer added last can switch the outputs it watches (DYN_CDispatcher::SwitchesOutputs).
    bool m_switchesOutputs = true;
    // A write of the consumer switched an output on that no zero of a leave answered since switched
    // off again (the zeros of the next leave are those of outputs switched on through the view).
    bool m_switchedOn = false;
    unsigned m_switchings = 0;   // counts the writes that switched an output on
    // The zeros of the leaves since the last switching on, while any is under way.
    struct SwitchedZeros {
        unsigned switchings = 0;
        int left = 0;
        bool lost = false;
    };
    std::shared_ptr<SwitchedZeros> m_switchedZeros;
    std::list<DYN_CWatch> m_watches;
    int m_interval = 1;
    bool m_readFailing = false;
    int32_t m_startFailure = 0;
    bool m_current = false;
    bool m_firstReadDone = false;
    bool m_stepPending = false;
    bool m_starting = false;     // StartMeasure under way (its transfers may run at once)
    unsigned m_pauses = 0;       // counts the pauses of polling: a read from before one is not current
    unsigned m_generation = 0;   // counts starts and stops: a step handed over before is stale
    int m_writesInFlight = 0;
    std::list<Waiting> m_waiting;
    std::function<bool()> m_tickGate;
};

} // namespace tvk::native
