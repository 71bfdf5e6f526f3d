#pragma once
// The flows of the table synchroniser: save the online station's registers into a saved station
// and its file, restore a file's registers into the online station, restore one saved device or
// one saved table. Questions go to message boxes (forms::MsgBox, which tests answer) and to the
// prompts below; progress goes to a progress sink. Everything runs in the caller's thread; between
// devices and tables the sink lets pending events through.
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

#include "services/offline/tablesync/OnlineAccess.h"
#include "services/offline/tablesync/OnlineTree.h"
#include "services/offline/tablesync/SavedStation.h"
#include "services/offline/tablesync/SelectionTree.h"

class QWidget;

namespace tvk::offline::sync {

// The file dialogs and the selection dialog of the flows.
class SyncPrompts {
public:
    virtual ~SyncPrompts() = default;
    virtual std::optional<QString> saveFileName(const QString& current) = 0;
    virtual std::optional<QString> openFileName(const QString& current) = 0;
    // Shows the choice; false when cancelled.
    virtual bool choose(SelectionTree& tree) = 0;
};

// The progress window of a flow.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void open(const QString& title, int steps) = 0;
    virtual void log(const QString& text) = 0;
    virtual void step(int n) = 0;
    virtual void pump() = 0;
    // Enables Close and returns once the user pressed it.
    virtual void waitForClose() = 0;
    // Waits a moment, then returns (the window closes by itself).
    virtual void linger(int milliseconds) = 0;
    virtual void close() = 0;
};

// The saved side: the saved station, its file and whether it changed since it was read or written.
struct SavedSide {
    SavedStation station;
    QString fileName;
    bool hasFile = false;
    std::optional<std::vector<DeviceImage>> lastSaved;

    bool isChanged() const { return !station.devices.empty() && (!lastSaved || *lastSaved != station.devices); }
    void markSaved() { lastSaved = station.devices; }
    void markChanged() { lastSaved.reset(); }
};

class SyncFlows {
public:
    SyncFlows(OnlineAccess& access, const OnlineTree& online, SavedSide& saved, SyncPrompts& prompts,
              ProgressSink& progress, int language, QWidget* owner = nullptr);

    // Runs while a flow or command is under way: closing and logging out wait for its end.
    bool running() const { return m_running > 0; }
    // Called whenever the saved station's devices or tables changed (the window shows them anew).
    std::function<void()> savedChanged;
    // Called after registers of an online table were written (the window reads its grid anew).
    std::function<void(int pos, int number)> onlineWritten;

    // False when cancelled or aborted: the control then closes. A file that cannot be written
    // keeps the registers read and asks for another one.
    bool saveStation();
    // NoFile when no file was chosen or the file was refused (the control then closes);
    // Incomplete when the station does not fit, the choice was cancelled or a table failed.
    enum class RestoreEnd { Restored, Incomplete, NoFile };
    RestoreEnd restoreStation();
    // The context-menu commands of the saved tree; the target is an online device (by index in
    // the online tree) and, for a table command, optionally one of its tables.
    void restoreDeviceCommand(int savedDevice, int onlineDevice);
    void restoreTableCommand(int savedDevice, int savedTable, int onlineDevice, int onlineTable);

    // Save-changes question; false when the user cancelled (only with withCancel).
    bool askSaveChanges(bool withCancel);
    // Empties the saved station and begins a new one from the online coupler.
    void beginNewSavedStation();
    // Writes the saved station to a file (a box on failure).
    bool writeFile(const QString& name);
    // Reads a file into the saved station (a box on failure, none when declined).
    bool readFile(const QString& name);

    // The checks, public for their tests.
    Result compareDeviceTypes() const;
    Result typeCheck(int position, const DeviceImage& saved, int32_t& onlineType);
    Result couplerTypeCheck(int savedPos) const;
    Result positionCheck(const DeviceImage& saved, int onlinePos) const;
    Result restoreDevice(int savedDevice, const Selection* selection, std::optional<int> position);
    Result restoreTable(OnlineTable& online, const RegisterTable& saved, int first, int count);

    // Writes that the station refused during the last flow, one line each.
    const QStringList& refusals() const { return m_refusals; }
    // Accesses that got no answer during the last flow (a lost link), one line each.
    const QStringList& unanswered() const { return m_unanswered; }
    // Terminal channels whose write protection the last flow could not put back, and those whose
    // closing write got no answer (it may have been taken).
    const QStringList& unprotected() const { return m_unprotected; }
    const QStringList& mayBeUnprotected() const { return m_mayBeUnprotected; }
    // Registers that kept a value of their own after the last restore wrote them, one line a table.
    const QStringList& kept() const { return m_kept; }
    // Devices the last restore of the station skipped, each with why.
    const QStringList& skipped() const { return m_skipped; }

private:
    struct Busy {
        explicit Busy(int& n) : m_n(n) { ++m_n; }
        ~Busy() { --m_n; }
        int& m_n;
    };
    // The position and type checks of the menu commands with their questions; false: stop.
    bool confirmTarget(DeviceImage& device, int onlinePos);
    // The coupler-type record of the online coupler (R245..R247, and R201 for class 2).
    RegisterTable onlineCouplerType() const;
    Result saveDevice(int onlineDevice, const Selection* selection);
    Result saveTable(const OnlineItem& table, DeviceImage& device);
    void changed();
    QString t(int pair) const;
    // A log line in the flow's language.
    QString L(const char* english, const char* german) const;
    // Keeps a failed table access for the summary at the end of a restore.
    void noteFailure(const Result& r);
    void clearFailures();
    void logFailures();
    // The lists of what a restore that wrote left to tell: no answers, brackets not closed, kept
    // values; whether there is any.
    void logNotes();
    bool hasNotes() const;
    // Tells where to lift the coupler's write protection when the last flow met it.
    void logProtectionHint();

    OnlineAccess& m_access;
    const OnlineTree& m_online;
    SavedSide& m_saved;
    SyncPrompts& m_prompts;
    ProgressSink& m_progress;
    int m_language = 0;
    QWidget* m_owner = nullptr;
    int m_running = 0;
    QStringList m_refusals;
    QStringList m_unanswered;
    QStringList m_unprotected;
    QStringList m_mayBeUnprotected;
    QStringList m_kept;
    QStringList m_notSaved;            // what the last save left out of its file
    QStringList m_skipped;
    bool m_wroteAny = false;           // the last restore went on to a device's tables
    bool m_couplerProtected = false;   // a coupler parameter table was refused as the protection refuses
    bool m_couplerTableTaken = false;  // a coupler table was written in the last flow
};

} // namespace tvk::offline::sync
