#include "services/firmware/loader/LeftCouplers.h"

#include <mutex>
#include <set>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include "platform/files/BoundedRead.h"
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

struct Store {
    std::mutex mutex;
    std::map<QString, LeftState> known;
    // Couplers the user says were switched off and on since: not known as left any more, but kept in
    // the file until the next run records what it left (a program ended before then asks again).
    std::set<QString> restarted;
    bool loaded = false;
    bool damaged = false;   // the file could not be read: it is left as it is
    QString problem;

    void load()
    {
        if (loaded)
            return;
        loaded = true;
        damaged = false;
        problem.clear();
        const QString path = leftCouplers::filePath();
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return;
        QByteArray bytes;
        QString why;
        std::map<QString, LeftState> read;
        if (!files::readBoundedFile(path, kMaxLeftCouplersFileBytes, bytes, nullptr, &why)
            || !parseLeftCouplers(bytes, read, why)) {
            damaged = true;
            problem = why;
            return;
        }
        // What this session learnt before the file was read stays over the file's.
        for (auto& [key, state] : read)
            known.emplace(key, state);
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
    s.load();
    if (s.restarted.count(key) != 0)
        return {};
    const auto it = s.known.find(key);
    return it == s.known.end() ? LeftState{} : it->second;
}

void markRestarted(const QString& key)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.load();
    if (s.known.count(key) != 0)
        s.restarted.insert(key);
}

bool set(const QString& key, const LeftState& state, QString* path, QString* why)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.load();
    s.restarted.erase(key);
    const auto it = s.known.find(key);
    const bool changed = state.known() ? (it == s.known.end() || !(it->second == state)) : it != s.known.end();
    if (state.known())
        s.known[key] = state;
    else if (it != s.known.end())
        s.known.erase(it);
    if (!isLineKey(key) || !changed)
        return true;
    if (path)
        *path = filePath();
    if (s.damaged) {
        if (why)
            *why = say("die Datei kann nicht gelesen werden (%1) und bleibt, wie sie ist",
                       "the file cannot be read (%1) and is kept as it is")
                       .arg(s.problem);
        return false;
    }
    std::map<QString, LeftState> kept;
    for (const auto& [k, v] : s.known) {
        if (isLineKey(k))
            kept.emplace(k, v);
    }
    return files::writeWholeFile(filePath(), formatLeftCouplers(kept), why);
}

QString fileProblem()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.load();
    return s.problem;
}

void reload()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.known.clear();
    s.restarted.clear();
    s.loaded = false;
}

bool clearAll()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.known.clear();
    s.restarted.clear();
    s.loaded = false;
    const QString path = filePath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace leftCouplers

} // namespace tvk::firmware
