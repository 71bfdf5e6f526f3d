#pragma once
// The registry of the system: the hives current user and local machine (classes root and users
// exist as well), each one INI-style file under a root folder. The root is TARVIK_REGISTRY_ROOT when set, else setRootFolder(), else
// "<XDG config home>/Tarvik/registry". A hive file is read again only when it changed since it was
// last read (another file, size, modification or change time; a file changed within the times'
// granularity before it was read is compared byte for byte until it is older), so several RegAccess
// objects and processes see each other's writes, and a read of an unchanged hive costs no parse. A
// write replaces the file atomically (under a lock file, so concurrent writers do not lose each
// other's changes). The file format is described in HiveFile.h; lines it cannot understand are kept
// as they are. A hive file that is no regular file, or larger than 2 MB, is not read (nor
// replaced).
//
// Key paths and value names compare without regard to letter case and keep the spelling they were
// first written with; leading, trailing and doubled backslashes in key paths do not matter. An empty
// value name is the key's default value.
//
// Every write creates the key when it is missing (WriteRegString as well as CreateRegString), so a
// later read gives what was written. A call never throws: it returns false (an empty list) and
// lastError() tells why.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <vector>
#include <QString>
#include <QStringList>

#include "interfaces/RegAccess.h"

namespace tvk {

namespace reg {
class HiveFile;
struct Value;
enum class ValueType;
}

class RegAccess : public IRegAccess {
public:
    RegAccess() = default;

    static QString rootFolder();
    static void setRootFolder(const QString& folder);   // empty: back to the default
    // The file of a hive ("HKCU.reg.ini", "HKLM.reg.ini", "HKCR.reg.ini", "HKU.reg.ini"); empty for
    // an unknown hive.
    static QString hiveFile(uint32_t hive);
    // Hive handle for a name such as "HKEY_LOCAL_MACHINE" or "HKLM" (any letter case); 0 when unknown.
    static uint32_t hiveFromName(const QString& name);

    // A DWORD value reads as its decimal text; a binary value does not read as a string.
    bool ReadRegString(uint32_t hive, const QString& key, const QString& name, QString& value) override;
    bool WriteRegString(uint32_t hive, const QString& key, const QString& name, const QString& value) override;
    bool CreateRegString(uint32_t hive, const QString& key, const QString& name, const QString& value) override;

    // A DWORD value reads as its four bytes, low byte first; a string value does not read as binary.
    bool ReadRegBinary(uint32_t hive, const QString& key, const QString& name, QByteArray& value);
    bool WriteRegBinary(uint32_t hive, const QString& key, const QString& name, const QByteArray& value);
    // A string value that holds a decimal number (0 to 4294967295) reads as that number.
    bool ReadRegDWord(uint32_t hive, const QString& key, const QString& name, uint32_t& value);
    bool WriteRegDWord(uint32_t hive, const QString& key, const QString& name, uint32_t value);

    // A key exists when it was created or when a key below it was; the hive's root always exists.
    bool KeyExists(uint32_t hive, const QString& key);
    bool CreateKey(uint32_t hive, const QString& key);   // true when it exists afterwards
    // Names of the direct sub-keys, in the order they were created.
    QStringList EnumSubKeys(uint32_t hive, const QString& key);
    // The value names of a key, in the order they were written.
    QStringList EnumValues(uint32_t hive, const QString& key);
    // Creates the key and writes these values in one change of the hive file: all of them are
    // stored or none (a full disk, the hive's bound), never a part.
    bool WriteValues(uint32_t hive, const QString& key, const std::vector<reg::Value>& values);
    bool DeleteValue(uint32_t hive, const QString& key, const QString& name);
    bool DeleteKey(uint32_t hive, const QString& key);     // with its sub-keys; not the root

    // Why the last call failed (unreadable or unwritable file, unknown hive), empty after success.
    QString lastError() const { return m_lastError; }
    // The system's text of the last failure when the system gave one ("No space left on device"),
    // else empty.
    QString lastSystemError() const { return m_lastSystemError; }

    // Told of every change that could not be stored because the hive file could not be written (a
    // full disk, a folder without rights), with the reason; the file then stays as it was. The
    // program sets one to tell the user; it is called on the thread of the failed call, after the
    // file's lock is released. toldByCaller is set when the change was made within a
    // CallerTellsStoreFailures scope: the caller shows its own message for it. Returns the previous
    // one.
    using WriteFailureHandler = std::function<void(const QString& why, bool toldByCaller)>;
    static WriteFailureHandler setWriteFailureHandler(WriteFailureHandler handler);

    // While one lives, the changes of this thread that cannot be stored are told by the caller (a
    // message box of its own): the handler hears of them as told, so the user is not told twice.
    class CallerTellsStoreFailures {
    public:
        CallerTellsStoreFailures();
        ~CallerTellsStoreFailures();
        CallerTellsStoreFailures(const CallerTellsStoreFailures&) = delete;
        CallerTellsStoreFailures& operator=(const CallerTellsStoreFailures&) = delete;
    };

    // While one lives (on any thread; they nest), a change is made on the hive held in memory and
    // the hive files are written when the last one ends, each once, with every change made meanwhile
    // (the program's start changes a few settings one after the other: each wrote the whole hive).
    // Reads see the changes at once. At the end the changes are made again on each hive as its file
    // holds it then, under its lock, so that a change another copy of the program wrote meanwhile
    // stays; a hive that cannot be written then is told to the write-failure handler.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    // The hive files written since the program began (tests).
    static quint64 hiveWrites();

    // While on (the program's run), a change is made on the hive held in memory at once (every
    // RegAccess of the process reads it from there) and a writer thread beside the window writes the
    // hive files: the changes pending are written together, each hive replaced whole under its lock,
    // made again on what the file holds then. A change made within a CallerTellsStoreFailures scope is
    // written at once, after what is pending. Off writes everything pending first and ends the writer
    // (the program's end).
    static void setWriteBehind(bool on);
    static bool writesBehind();
    // Waits until every change pending has been written (nothing while off, or within a batch).
    static void flush();

private:
    // The hive as the program sees it: with the changes of a batch, else as its file holds it.
    std::shared_ptr<const reg::HiveFile> load(uint32_t hive);
    // The hive as its file holds it now (read again only when it changed); null (with lastError)
    // when the hive is unknown or unreadable.
    std::shared_ptr<const reg::HiveFile> loadFile(uint32_t hive);
    // A change made within a batch: on the hive in memory, kept to be made again at its end.
    // storeFailed: the hive could not be read, so the change cannot be stored (told as a failed write is).
    bool modifyPending(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                       bool& storeFailed);
    // Tells the program's handler that a change could not be stored (m_lastError says why).
    void tellStoreFailure();
    static void writePending();
    // Writes the changes pending for that hive file now; those made meanwhile stay pending.
    static void writePendingHive(const QString& path);
    // The value, or nullptr with lastError set; file keeps the hive the value lies in.
    const reg::Value* lookup(uint32_t hive, const QString& key, const QString& name,
                             std::shared_ptr<const reg::HiveFile>& file);
    // Read, change and write back the hive under its lock; change returns false to leave the file
    // as it is. Within a batch the change is kept and made again at the batch's end: it owns what it
    // uses.
    // A batch's end gives the hive as its changes left it (replacement) and the hive they were made
    // on (base): while the file still holds base, replacement is written as it is (no copy, no
    // second parse); else change makes them again on the file's hive.
    // written, when given, gets the hive the file holds afterwards.
    bool modify(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                const std::shared_ptr<reg::HiveFile>& replacement = {}, const std::shared_ptr<const reg::HiveFile>& base = {},
                std::shared_ptr<const reg::HiveFile>* written = nullptr);
    // modify() under the locks; storeFailed tells a file that could not be written.
    bool modifyLocked(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                      bool& storeFailed, const std::shared_ptr<reg::HiveFile>& replacement,
                      const std::shared_ptr<const reg::HiveFile>& base, std::shared_ptr<const reg::HiveFile>* written);
    bool writeValue(uint32_t hive, const QString& key, const reg::Value& value);
    // A value of that type, filled in by fill.
    bool writeValue(uint32_t hive, const QString& key, const QString& name, reg::ValueType type,
                    const std::function<void(reg::Value&)>& fill);
    // Reads a value through take, which gives false for a value it cannot read; the call then fails
    // telling that the value is notRead (such as "binary, not a string").
    bool readValue(uint32_t hive, const QString& key, const QString& name, const char* notRead,
                   const std::function<bool(const reg::Value&)>& take);
    // The sub-keys or the value names of an existing key.
    QStringList listKey(uint32_t hive, const QString& key, QStringList (reg::HiveFile::*list)(const QStringList&) const);
    bool fail(const QString& why, const QString& systemText = {});
    bool succeed();

    QString m_lastError;
    QString m_lastSystemError;
};

// The process-wide user-interface language: primary 7 German (the default) or 9 English.
class LanguageHelper : public ILanguageHelper {
public:
    int32_t GetThreadLanguage(int32_t& primary, int32_t& sub) override;
    int32_t SetThreadLanguage(int32_t primary, int32_t sub) override;
    static int32_t current();   // the primary language id
};

} // namespace tvk
