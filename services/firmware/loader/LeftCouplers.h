#pragma once
// What the program knows of couplers it left in their boot loader (an update ended once its
// command went out, a download stopped half way, an erase asked for): for the couplers of a serial
// line or of the device-access channel, in a file of the data folder, so that a coupler that still
// waits is known after the program was started anew, and to every copy of the program. The file is
// read at every question and every change is made on what it holds then, under a lock file beside
// it, so that what another copy wrote meanwhile stays; it is replaced whole. A damaged one is left
// as it is, its reason told, and what happens in this session is then kept in memory only.
#include <cstdint>
#include <map>
#include <QByteArray>
#include <QString>

namespace tvk::firmware {

// How far a run took a coupler into its boot loader.
struct LeftState {
    enum class Kind : uint8_t {
        None,
        CommandSent,   // ended (cancelled, or the program ended) before the coupler answered: the command may
                       // still send it there
        Greeted,       // ended once the boot loader answered: it waits, its flash untouched
        EraseAsked,    // ended once the erase was asked for: the flash may be erased
        Stopped,       // the download stopped after done of total sectors
        Unanswered,    // the command went out and the boot loader did not answer as it should
    };
    Kind kind = Kind::None;
    uint32_t done = 0;
    uint32_t total = 0;

    bool known() const { return kind != Kind::None; }
    bool operator==(const LeftState&) const = default;
    // What is known of the coupler, in the program's language ("the last download stopped after 3
    // of 40 sectors, so the flash holds an incomplete image").
    QString text() const;
};

// The file's content: one line naming the format, then one line a coupler, its key percent-encoded,
// the kind by word and the two counts, separated by tabs.
QByteArray formatLeftCouplers(const std::map<QString, LeftState>& couplers);
// Reads the content back; false with why (the line and what is wrong with it) for a file that is no
// such list. At most kMaxLeftCouplers couplers.
bool parseLeftCouplers(const QByteArray& bytes, std::map<QString, LeftState>& couplers, QString& why);
inline constexpr int kMaxLeftCouplers = 1000;
inline constexpr qint64 kMaxLeftCouplersFileBytes = 256 * 1024;

// The store of every service object of the program (safe to use from the download's thread).
namespace leftCouplers {
// The file in the data folder, "CouplersInBootLoader.txt".
QString filePath();
// What is known of the coupler under key: for a line, what the file holds now (a change this
// session could not write stands over it).
LeftState get(const QString& key);
// Whether a key names a coupler's line ("serial COM3 multipoint 0", "nelm 10.0.0.5.1.1"), which
// outlasts the program; another (a device object of its own) does not go into the file.
bool isLineKey(const QString& key);
// Keeps (or, with a state not known, forgets) what is known of the coupler; a line's goes into the
// file, made on what the file holds then (nothing is written when it holds that already). When the
// file is not written (damaged, locked by another copy past a bound, or a write that failed), false
// with the file's path in path and the reason in why; the change is then kept in memory and goes in
// with the next one that is written.
bool set(const QString& key, const LeftState& state, QString* path = nullptr, QString* why = nullptr);
// The user says the coupler was switched off and on since: get() knows nothing of it any more while
// the file holds what it held then, but the entry stays in the file until set() records what the
// next run left (so that a program ended before that asks again).
void markRestarted(const QString& key);
// Why the file cannot be read (empty when it can, or there is none).
QString fileProblem();
// Forgets what memory holds, as at a start of the program.
void reload();
// Forgets every coupler and removes the file (tests: each starts with couplers of its own); false
// when the file stays.
bool clearAll();
} // namespace leftCouplers

} // namespace tvk::firmware
