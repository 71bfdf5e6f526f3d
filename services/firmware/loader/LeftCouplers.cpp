#include "services/firmware/loader/LeftCouplers.h"

#include <mutex>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include "platform/files/BoundedRead.h"
#include "platform/files/FileLock.h"
#include "platform/files/WholeFile.h"
#include "platform/paths/AppPaths.h"
#include "services/firmware/loader/FirmwareLoader.h"

namespace tvk::firmware {

namespace {

constexpr char kHeader[] = "TarvikCouplersInBootLoader 1";

struct KindWord {
    LeftState::Kind kind;
    const char* word;
};
constexpr KindWord kKindWords[] = {
    {LeftState::Kind::CommandSent, "command"},
    {LeftState::Kind::Greeted, "greeted"},
    {LeftState::Kind::EraseAsked, "erase"},
    {LeftState::Kind::Stopped, "stopped"},
    {LeftState::Kind::Unanswered, "unanswered"},
};

QString say(const char* german, const char* english)
{
    return FirmwareLoader::inLanguage(german, english);
}

// A count of at most ten digits within 32 bits.
bool readCount(const QByteArray& text, uint32_t& value)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Reads the file of couplers: Missing (no file), Read, or Damaged with why.
enum class FileRead { Missing, Read, Damaged };
FileRead readFile(std::map<QString, LeftState>& read, QString& why)
{
    read.clear();
    const QString path = leftCouplers::filePath();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return FileRead::Missing;
    QByteArray bytes;
    if (!files::readBoundedFile(path, kMaxLeftCouplersFileBytes, bytes, nullptr, &why)
        || !parseLeftCouplers(bytes, read, why))
        return FileRead::Damaged;
    return FileRead::Read;
}

// How long a writer waits for another (a second copy of the program) to finish its change.
constexpr int kLockWaitMs = 3000;

// The file is what holds a coupler's line: it is read at every question, so that what another copy
// of the program wrote meanwhile is seen, and every change is made on what it holds then, under a
// lock file, so that no copy writes over another's entry.
struct Store {
    std::mutex mutex;
    // Couplers that are no line (a device object of its own): this session's only.
    std::map<QString, LeftState> ownObjects;
    // Changes of lines the file did not take (it is damaged, or the write failed): they stand over
    // the file's entries and go in with the next change that is written. None: the entry goes.
    std::map<QString, LeftState> unwritten;
    // Couplers the user says were switched off and on since, with the state they were known in then:
    // not known as left while the file still says that, but kept in the file until the next run
    // records what it left (a program ended before then asks again).
    std::map<QString, LeftState> restarted;
    QString problem;   // why the file could not be read, at the last reading

    // What is known of a line's coupler now (under mutex).
    LeftState lineState(const QString& key)
    {
        if (const auto it = unwritten.find(key); it != unwritten.end())
            return it->second;
        std::map<QString, LeftState> read;
        QString why;
        const FileRead result = readFile(read, why);
        problem = result == FileRead::Damaged ? why : QString();
        const auto it = read.find(key);
        return it == read.end() ? LeftState{} : it->second;
    }

    // Makes the unwritten changes on what the file holds now and replaces it (under mutex).
    bool writeUnwritten(QString* why)
    {
        const QString path = leftCouplers::filePath();
        const QString lockPath = path + QStringLiteral(".lock");
        files::FileLock lock(lockPath);
        switch (lock.acquire(kLockWaitMs)) {
        case files::FileLock::Result::Locked:
            break;
        case files::FileLock::Result::Busy:
            if (why)
                *why = say("eine andere Kopie des Programms schreibt sie gerade (%1)",
                           "another copy of the program is writing it (%1)")
                           .arg(lockPath);
            return false;
        case files::FileLock::Result::Failed:
            if (why)
                *why = say("ihre Sperrdatei %1 kann nicht angelegt werden: %2", "its lock file %1 cannot be made: %2")
                           .arg(lockPath, qt_error_string(lock.error()));
            return false;
        }
        std::map<QString, LeftState> file;
        QString problemNow;
        if (readFile(file, problemNow) == FileRead::Damaged) {
            problem = problemNow;
            if (why)
                *why = say("die Datei kann nicht gelesen werden (%1) und bleibt, wie sie ist",
                           "the file cannot be read (%1) and is kept as it is")
                           .arg(problemNow);
            return false;
        }
        problem.clear();
        std::map<QString, LeftState> merged = file;
        for (const auto& [key, state] : unwritten) {
            if (state.known())
                merged[key] = state;
            else
                merged.erase(key);
        }
        if (merged == file) {
            unwritten.clear();
            return true;
        }
        if (merged.size() > static_cast<size_t>(kMaxLeftCouplers)) {
            if (why)
                *why = say("sie hielte mehr als 1000 Koppler", "it would hold more than 1000 couplers");
            return false;
        }
        if (!files::writeWholeFile(path, formatLeftCouplers(merged), why))
            return false;
        unwritten.clear();
        return true;
    }
};

Store& store()
{
    static Store s;
    return s;
}

} // namespace

QString LeftState::text() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::CommandSent:
        return say("das letzte Update endete, bevor der Koppler geantwortet hat, der Befehl, der ihn in "
                   "seinen Boot-Loader schickt, kann ihn also noch erreicht haben",
                   "the last update ended before the coupler answered, so the command that sends it into its "
                   "boot loader may have reached it");
    case Kind::Greeted:
        return say("das letzte Update endete, nachdem sein Boot-Loader geantwortet hatte, der Flash ist "
                   "unberührt",
                   "the last update ended after its boot loader had answered, the flash untouched");
    case Kind::EraseAsked:
        return say("das letzte Update endete, nachdem das Löschen des Flashs angestoßen war, der Flash ist "
                   "also vielleicht gelöscht",
                   "the last update ended after the erase of the flash was asked for, so the flash may be "
                   "erased");
    case Kind::Unanswered:
        return say("beim letzten Update ging der Befehl, der ihn in seinen Boot-Loader schickt, hinaus, und der "
                   "Boot-Loader hat nicht wie erwartet geantwortet",
                   "the last update's command that sends it into its boot loader went out, and the boot loader did "
                   "not answer as expected");
    case Kind::Stopped:
        if (done < total)
            return say("der letzte Download blieb nach %1 von %2 Sektoren stehen, der Flash enthält also ein "
                       "unvollständiges Image",
                       "the last download stopped after %1 of %2 sectors, so the flash holds an incomplete image")
                .arg(done)
                .arg(total);
        return say("der letzte Download blieb an seinem Ende stehen, nach allen %1 Sektoren",
                   "the last download stopped at its end, after all %1 sectors")
            .arg(total);
    }
    return {};
}

QByteArray formatLeftCouplers(const std::map<QString, LeftState>& couplers)
{
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const auto& [key, state] : couplers) {
        const char* word = nullptr;
        for (const KindWord& k : kKindWords) {
            if (k.kind == state.kind)
                word = k.word;
        }
        if (!word)
            continue;
        out += QUrl::toPercentEncoding(key) + '\t' + word + '\t' + QByteArray::number(state.done) + '\t'
            + QByteArray::number(state.total) + '\n';
    }
    return out;
}

bool parseLeftCouplers(const QByteArray& bytes, std::map<QString, LeftState>& couplers, QString& why)
{
    couplers.clear();
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();   // the last line's end
    const auto bad = [&](qsizetype index, const char* german, const char* english) {
        couplers.clear();
        why = say("Zeile %1: %2", "line %1: %2").arg(index + 1).arg(say(german, english));
        return false;
    };
    if (lines.isEmpty() || lines.front() != kHeader)
        return bad(0, "die Datei beginnt nicht mit „TarvikCouplersInBootLoader 1“",
                   "the file does not begin with \"TarvikCouplersInBootLoader 1\"");
    if (lines.size() - 1 > kMaxLeftCouplers)
        return bad(kMaxLeftCouplers + 1, "mehr als 1000 Koppler", "more than 1000 couplers");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 4 || fields[0].isEmpty())
            return bad(i, "keine vier Felder (Koppler, Art, Sektoren, von)",
                       "not four fields (coupler, kind, sectors, of)");
        LeftState state;
        for (const KindWord& k : kKindWords) {
            if (fields[1] == k.word)
                state.kind = k.kind;
        }
        if (!state.known())
            return bad(i, "unbekannte Art", "unknown kind");
        if (!readCount(fields[2], state.done) || !readCount(fields[3], state.total))
            return bad(i, "keine Zahl von Sektoren", "no number of sectors");
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[0]));
        if (!couplers.emplace(key, state).second)
            return bad(i, "der Koppler steht zweimal in der Datei", "the coupler is listed twice");
    }
    return true;
}

namespace leftCouplers {

bool isLineKey(const QString& key)
{
    return key.startsWith(QLatin1String("serial ")) || key.startsWith(QLatin1String("nelm "));
}

QString filePath()
{
    return paths::userDataFile(QStringLiteral("CouplersInBootLoader.txt"));
}

LeftState get(const QString& key)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    LeftState state;
    if (!isLineKey(key)) {
        const auto it = s.ownObjects.find(key);
        state = it == s.ownObjects.end() ? LeftState{} : it->second;
    } else {
        state = s.lineState(key);
    }
    const auto restarted = s.restarted.find(key);
    if (restarted != s.restarted.end() && restarted->second == state)
        return {};
    return state;
}

void markRestarted(const QString& key)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!isLineKey(key)) {
        s.ownObjects.erase(key);
        return;
    }
    const LeftState state = s.lineState(key);
    if (state.known())
        s.restarted[key] = state;
}

bool set(const QString& key, const LeftState& state, QString* path, QString* why)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.restarted.erase(key);
    if (!isLineKey(key)) {
        if (state.known())
            s.ownObjects[key] = state;
        else
            s.ownObjects.erase(key);
        return true;
    }
    s.unwritten[key] = state;
    if (path)
        *path = filePath();
    return s.writeUnwritten(why);
}

QString fileProblem()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    std::map<QString, LeftState> read;
    QString why;
    s.problem = readFile(read, why) == FileRead::Damaged ? why : QString();
    return s.problem;
}

void reload()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.ownObjects.clear();
    s.unwritten.clear();
    s.restarted.clear();
    s.problem.clear();
}

bool clearAll()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.ownObjects.clear();
    s.unwritten.clear();
    s.restarted.clear();
    s.problem.clear();
    const QString path = filePath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace leftCouplers

} // namespace tvk::firmware
