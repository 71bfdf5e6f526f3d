#pragma once
// The long work of the DALI main view as plain state machines: the device scan, physical
// selection, random addressing (the view's own search and the terminal's firmware run), single
// assignment and address change. Each step() runs one state and returns; the view's timer calls it
// again after its interval, so steps never overlap and the window stays usable between them.
// What a step shows goes through the context's callbacks.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "platform/forms/MsgBox.h"
#include "views/dali/main/KnownDevices.h"
#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::dali {

struct AddressingContext {
    DaliLink* link = nullptr;
    KnownDevices* devices = nullptr;
    QTextStream* log = nullptr;   // the addressing log while one is open
    std::function<void(const QString&)> status;
    std::function<void(int count, int shortAddress)> addRow;
    std::function<void(const QString& text, const QString& title, forms::MsgBox::Icon icon)> message;
    // Rebuilds the change-address list, the archive grids and the tree from the known devices.
    std::function<void()> rebuild;
    // The address change's last step after the rebuild: the optical selection feedback box's own step.
    std::function<void()> changeFeedback;
    // A device was found (the scan's tree grows while it runs).
    std::function<void()> deviceFound;
    std::function<void(int)> progress;

    // The run's sends and receives. Once one of them finds the station silent (stationSilent), the
    // run sends and reads nothing more: each further call gives that result at once. The context
    // keeps that outcome for the run's next step (stopped()), so a step that goes on after a send
    // need not look at its result; a step that decides on an answer does.
    int16_t send(int16_t id, uint8_t data, int16_t type = kBroadcast, int16_t addr = 0) const;
    int16_t receive(uint8_t& answer) const;
    // The same for a call the run made itself; the result passed through.
    int16_t note(int16_t result) const;
    // A new run: the station counts as answering again.
    void beginRun() const
    {
        silence = kOk;
        told = false;
        silentAtSend = false;
        lineFault = kOk;
        addressesRemoved = Removed::No;
    }
    // True when the station went silent during the run, or the line faulted a command (lineFault):
    // says so, once (in a box and in the report box), and the run is to stop. When a send found it silent after its frame was handed to the
    // terminal, that frame may have gone out.
    bool stopped() const;
    mutable int16_t silence = kOk;
    mutable bool told = false;
    mutable bool silentAtSend = false;
    // A command without answer that the line reported a collision or a corrupt frame for: it may not
    // have reached every device (a remove from a group, a DTR a store builds on), so the run stops as
    // it does when the station falls silent. lineFaultCommand names it.
    mutable int16_t lineFault = kOk;
    mutable QString lineFaultCommand;
    // Whether the last send handed its frame to the terminal (none when the run had stopped before it).
    mutable bool lastHandedOver = false;
    // Whether the run removed the short address of every device (a new installation): done, or its
    // command may have gone out. A stop then says where the devices stand.
    enum class Removed { No, Maybe, Yes };
    mutable Removed addressesRemoved = Removed::No;
    // What a stop adds when the run removed the short addresses: where the devices stand (or nothing).
    QString whereDevicesStand() const;
    void show(const QString& text) const { if (status) status(text); }
    void say(const QString& text, const QString& title, forms::MsgBox::Icon icon) const { if (message) message(text, title, icon); }
    void done() const { if (rebuild) rebuild(); }
    void addressLimit() const;
};

struct AddressingOptions {
    bool newInstallation = true;
    bool deleteGroups = false;
    bool deleteScenes = false;
    int startAddress = 0;
    bool opticalFeedback = false;
};

// The scan: QUERY BALLAST at 0..63, one address a step. It starts from an empty list and adds each
// address that answers. A scan that does not reach its end (the user's cancel, the station falling
// silent) keeps what was known of every address it did not read: those records come back from the
// list before the scan, so that nothing it did not read counts as absent.
class DeviceScan {
public:
    explicit DeviceScan(AddressingContext& ctx) : m_ctx(ctx) {}
    // 0 continue, 1 ended, -1 must be ended.
    int step(bool start, bool stop);
    int state() const { return m_state; }
    int address() const { return m_address; }
    // True when the last scan read every address 0..63.
    bool completed() const { return m_address > 63; }

private:
    AddressingContext& m_ctx;
    int m_state = 0;
    int m_address = 0;       // the next address to read
    KnownDevices m_before;   // the list as the scan found it
};

// Common start of physical selection and random addressing: TERMINATE, RECALL MIN LEVEL, the
// initialisation the options ask for and the removal of groups and scenes.
void startAddressing(const AddressingContext& ctx, const AddressingOptions& options);

class RandomAddressing {
public:
    explicit RandomAddressing(AddressingContext& ctx) : m_ctx(ctx) {}
    AddressingOptions options;
    // True when the run has ended.
    bool step(bool start, bool stop);
    int state() const { return m_state; }
    uint32_t searchAddress() const { return m_search; }
    int count() const { return m_count; }

    // Half of the distance between the bounds, rounded half to even, plus the lower bound.
    static uint32_t middle(uint32_t lower, uint32_t upper);

private:
    bool run(bool start, bool stop);
    void sendSearch(bool all);
    void record(bool conflict);

    AddressingContext& m_ctx;
    int m_state = 0;
    int m_short = 0;
    int m_count = 0;
    uint32_t m_search = 0;
    uint32_t m_upper = 0;
    uint32_t m_lower = 0;
    std::array<int, 3> m_lastSent{255, 255, 255};
};

class PhysicalSelection {
public:
    explicit PhysicalSelection(AddressingContext& ctx) : m_ctx(ctx) {}
    AddressingOptions options;
    // The waits for a removed and for a reinserted lamp poll at most this often (about five
    // minutes at a step's pace) before the run ends with a message.
    static constexpr int kMaxPolls = 1500;
    bool step(bool start, bool stop);
    int state() const { return m_state; }

private:
    bool run(bool start, bool stop);
    void waitedTooLong(int textId);

    AddressingContext& m_ctx;
    int m_state = 0;
    int m_short = 0;
    int m_answers = 0;
    int m_polls = 0;     // queries of the current wait (states 30 and 50)
    int m_count = 0;
};

// The terminal's own random addressing: the options word, the start and a poll a step.
class FirmwareRandomAddressing {
public:
    explicit FirmwareRandomAddressing(AddressingContext& ctx) : m_ctx(ctx) {}
    AddressingOptions options;
    static constexpr int kMaxPolls = 300;   // five minutes at one poll a second
    bool step(bool start, bool stop, bool resume);
    int state() const { return m_state; }
    static uint16_t optionsWord(const AddressingOptions& options);
    // The message of a result byte: text, title and icon.
    static void resultMessage(int result, QString& text, QString& title, forms::MsgBox::Icon& icon);

private:
    AddressingContext& m_ctx;
    int m_state = 0;
    int m_polls = 0;
};

// Gives every device on the line the address (255 removes it) and records what answers there.
void singleAssignment(const AddressingContext& ctx, int address);

// The address change. Each move goes through the free address in three steps; a step whose store
// the station may have taken without answering leaves the device's record naming both addresses
// where it may answer (m_nMaybeShortAddress), and the stop says so. The next start first asks where
// such a device answers before it moves anything.
class ChangeAddresses {
public:
    explicit ChangeAddresses(AddressingContext& ctx) : m_ctx(ctx) {}
    bool step(bool start, bool stop);
    int state() const { return m_state; }

    // What became of one move of a device: nothing was stored (the station fell silent before the
    // store went out), the store may have been taken (it went out without an answer), or it was.
    enum class Stored { No, Maybe, Yes };
    // Moves the device at from to to (through DTR and STORE DTR AS SHORT ADDRESS).
    Stored changeAddr(int from, int to);
    // Each device whose short address the run changed, "old → new", by old address: where its
    // record now says it answers for sure, or "no address" when it gave its address up.
    QStringList moved() const;

private:
    bool run(bool start, bool stop);
    void settle();
    void move(clsDevice& device, clsDevice* other, int from, int to);
    void rekey();
    QString stopReport() const;
    AddressingContext& m_ctx;
    int m_state = 0;
    int m_free = -1;
    bool m_noFreeAddress = false;
    bool m_changed = false;    // the run changed the records
    std::vector<int> m_removed;   // the addresses the run took from their devices
};

} // namespace tvk::dali
