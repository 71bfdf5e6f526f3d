#include "platform/registry/RegAccess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QCoreApplication>
#include <QWaitCondition>

#include "interfaces/Discard.h"
#include "interfaces/HResult.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileLock.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/HiveFile.h"
#include "platform/wait/Wait.h"

namespace tvk {

namespace {

// Whether the stored value already is the value (same type and content).
bool sameValue(const reg::Value* stored, const reg::Value& value)
{
    if (!stored || stored->type != value.type)
        return false;
    switch (value.type) {
    case reg::ValueType::String: return stored->text == value.text;
    case reg::ValueType::DWord: return stored->dword == value.dword;
    case reg::ValueType::Binary: return stored->bytes == value.bytes;
    }
    return false;
}

struct HiveInfo {
    uint32_t hive;
    const char* fileName;
    const char* longName;
    const char* shortName;
};

constexpr HiveInfo kHives[] = {
    {HKEY_CURRENT_USER, "HKCU.reg.ini", "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKLM.reg.ini", "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_CLASSES_ROOT, "HKCR.reg.ini", "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_USERS, "HKU.reg.ini", "HKEY_USERS", "HKU"},
};

const HiveInfo* hiveInfo(uint32_t hive)
{
    for (const HiveInfo& h : kHives) {
        if (h.hive == hive)
            return &h;
    }
    return nullptr;
}

QMutex g_rootMutex;
QString g_root;
// Writers of this process take turns; the lock file keeps other processes out as well.
QMutex g_writeMutex;

constexpr int kLockWaitMs = 5000;
// The largest hive file read: a hive of a whole installation is well below a megabyte. A hive is
// held parsed (many times its bytes) and written whole at every change, so that the bound keeps the
// worst hive it lets through to a few hundred MB and a read or write to well under a second.
constexpr qint64 kMaxHiveBytes = 2 * files::kMiB;

// What identifies a hive file's content without reading it: the file (a write replaces it by a new
// one), its size and its modification and change times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// A file's times move in steps (the kernel's clock tick, a second on some file systems): a file
// changed within this long before it was read may change again without its stamp showing it. Times
// with a fraction of a second come from a file system that keeps them to the kernel's tick (a few
// milliseconds); whole seconds may be all a file system keeps.
constexpr qint64 kStampGranularityNs = qint64(2) * 1000 * 1000 * 1000;
constexpr qint64 kFineStampGranularityNs = qint64(50) * 1000 * 1000;

// A hive as last read: its bytes, what they parse to, and the file's stamp then.
struct CachedHive {
    QByteArray bytes;
    std::shared_ptr<const reg::HiveFile> file;
    FileStamp stamp;
    bool racy = true;   // changed too shortly before it was read: its bytes are compared each time
};

QMutex g_cacheMutex;
// Never destroyed: settings are still written while the program's statics are torn down.
std::map<QString, CachedHive>& hiveCache()
{
    static auto* cache = new std::map<QString, CachedHive>;
    return *cache;
}

// The cache's entry of a hive file; the hives of roots no longer in use are dropped (tests move the
// root for each test). Under g_cacheMutex.
CachedHive& cacheEntry(const QString& path)
{
    auto& cache = hiveCache();
    if (cache.size() >= 16 && !cache.count(path))
        cache.clear();
    return cache[path];
}

timespec now()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

// Whether the file was changed so shortly before readAt that a later change may keep its stamp.
bool changedTooRecently(const FileStamp& stamp, const timespec& readAt)
{
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000 * 1000 * 1000 + t.tv_nsec; };
    const bool fine = stamp.modified.tv_nsec != 0 || stamp.changed.tv_nsec != 0;
    const qint64 since = ns(readAt) - (fine ? kFineStampGranularityNs : kStampGranularityNs);
    return ns(stamp.modified) >= since || ns(stamp.changed) >= since;
}

// Keeps what the file at path holds now (after the program's own write: bytes and their parse).
// The file is a new one, put in the old one's place whole: another writer of the program replaces
// it by a new one again, so its stamp tells such a write, and the file is not read and compared
// again after each of the program's own writes.
void remember(const QString& path, const QByteArray& bytes, std::shared_ptr<const reg::HiveFile> file)
{
    struct stat st {};
    QMutexLocker lock(&g_cacheMutex);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        hiveCache().erase(path);
        return;
    }
    CachedHive& entry = cacheEntry(path);
    entry.bytes = bytes;
    entry.file = std::move(file);
    entry.stamp = FileStamp::of(st);
    entry.racy = false;
}

// The changes of a batch, by hive file.
struct PendingHive {
    uint32_t hive = 0;
    QString key;                             // the key of the first change (checked)
    std::shared_ptr<reg::HiveFile> file;     // the hive as the changes left it
    std::shared_ptr<const reg::HiveFile> base;   // the hive they were made on, as the file held it
    bool changed = false;                    // a change took
    std::vector<std::function<bool(reg::HiveFile&)>> changes;
};
QMutex g_batchMutex;
int g_batchDepth = 0;
// The writer beside the window (setWriteBehind): woken when a change is pending, and what it is
// writing; under g_batchMutex.
QWaitCondition g_writerWake;
QWaitCondition g_writerIdle;
bool g_writeBehind = false;
bool g_writerStop = false;
int g_writing = 0;
std::thread* g_writer = nullptr;
// A burst of changes (a dialog's OK stores several values) goes into one write.
constexpr int kGatherMs = 20;
// A process that ends without switching the writer off still writes what is pending, when its
// application object goes (before the statics of the files it writes with go).
void stopWriterAtExit()
{
    RegAccess::setWriteBehind(false);
}
// Never destroyed, as the cache.
std::map<QString, PendingHive>& pendingHives()
{
    static auto* pending = new std::map<QString, PendingHive>;
    return *pending;
}
std::atomic<quint64> g_hiveWrites{0};

QMutex g_handlerMutex;
RegAccess::WriteFailureHandler& writeFailureHandler()
{
    static RegAccess::WriteFailureHandler handler;
    return handler;
}

// How many scopes of this thread tell their own store failures.
thread_local int t_callerTells = 0;

QString describeKey(uint32_t hive, const QString& key)
{
    const HiveInfo* h = hiveInfo(hive);
    const QString path = reg::splitKey(key).join(QLatin1Char('\\'));
    const QString hiveName = h ? QString::fromLatin1(h->longName) : QStringLiteral("0x%1").arg(hive, 8, 16, QLatin1Char('0'));
    return path.isEmpty() ? hiveName : hiveName + QLatin1Char('\\') + path;
}

QString describeValue(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(default)") : QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QString RegAccess::rootFolder()
{
    const QString env = qEnvironmentVariable("TARVIK_REGISTRY_ROOT");
    if (!env.isEmpty())
        return env;
    {
        QMutexLocker lock(&g_rootMutex);
        if (!g_root.isEmpty())
            return g_root;
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Tarvik/registry");
}

void RegAccess::setRootFolder(const QString& folder)
{
    QMutexLocker lock(&g_rootMutex);
    g_root = folder;
}

QString RegAccess::hiveFile(uint32_t hive)
{
    const HiveInfo* h = hiveInfo(hive);
    if (!h)
        return {};
    return rootFolder() + QLatin1Char('/') + QString::fromLatin1(h->fileName);
}

uint32_t RegAccess::hiveFromName(const QString& name)
{
    const QString n = name.trimmed();
    for (const HiveInfo& h : kHives) {
        if (n.compare(QLatin1String(h.longName), Qt::CaseInsensitive) == 0
            || n.compare(QLatin1String(h.shortName), Qt::CaseInsensitive) == 0)
            return h.hive;
    }
    return 0;
}

bool RegAccess::fail(const QString& why, const QString& systemText)
{
    m_lastError = why;
    m_lastSystemError = systemText;
    return false;
}

bool RegAccess::succeed()
{
    m_lastError.clear();
    m_lastSystemError.clear();
    return true;
}

std::shared_ptr<const reg::HiveFile> RegAccess::load(uint32_t hive)
{
    {
        QMutexLocker lock(&g_batchMutex);
        if (!pendingHives().empty()) {
            const auto found = pendingHives().find(hiveFile(hive));
            if (found != pendingHives().end())
                return found->second.file;
        }
    }
    return loadFile(hive);
}

std::shared_ptr<const reg::HiveFile> RegAccess::loadFile(uint32_t hive)
{
    static const auto* empty = new std::shared_ptr<const reg::HiveFile>(std::make_shared<const reg::HiveFile>());
    const QString path = hiveFile(hive);
    if (path.isEmpty()) {
        fail(QStringLiteral("unknown registry hive 0x%1").arg(hive, 8, 16, QLatin1Char('0')));
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    const timespec readAt = now();
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // No file (or no folder) yet: an empty hive.
            QMutexLocker lock(&g_cacheMutex);
            hiveCache().erase(path);
            return *empty;
        }
        fail(QStringLiteral("cannot read the registry file %1: %2").arg(path, qt_error_string(errno)));
        return nullptr;
    }
    if (S_ISDIR(before.st_mode)) {
        fail(QStringLiteral("cannot read the registry file %1: it is a folder").arg(path));
        return nullptr;
    }
    const FileStamp stamp = FileStamp::of(before);
    {
        // The file is read again only when it changed; one changed too shortly before it was
        // read is compared byte for byte, so that another copy's write is seen even when it left
        // the stamp as it was.
        QMutexLocker lock(&g_cacheMutex);
        const auto found = hiveCache().find(path);
        if (found != hiveCache().end() && found->second.stamp == stamp && !found->second.racy)
            return found->second.file;
    }
    QByteArray bytes;
    QString why;
    if (!files::readBoundedFile(path, kMaxHiveBytes, bytes, &why)) {
        fail(QStringLiteral("cannot read the registry file: %1").arg(why));
        return nullptr;
    }
    struct stat after {};
    const bool steady = ::stat(name.constData(), &after) == 0 && FileStamp::of(after) == stamp;
    QMutexLocker lock(&g_cacheMutex);
    CachedHive& entry = cacheEntry(path);
    if (!entry.file || entry.bytes != bytes)
        entry.file = std::make_shared<const reg::HiveFile>(reg::HiveFile::parse(bytes));
    entry.bytes = bytes;
    entry.stamp = stamp;
    // A file that changed while it was read is compared again the next time.
    entry.racy = !steady || changedTooRecently(stamp, readAt);
    return entry.file;
}

bool RegAccess::readValue(uint32_t hive, const QString& key, const QString& name, const char* notRead,
                          const std::function<bool(const reg::Value&)>& take)
{
    std::shared_ptr<const reg::HiveFile> file;
    const reg::Value* v = lookup(hive, key, name, file);
    if (!v)
        return false;
    if (take(*v))
        return succeed();
    return fail(QStringLiteral("the value %1 of %2 is %3")
                    .arg(describeValue(name), describeKey(hive, key), QLatin1String(notRead)));
}

bool RegAccess::writeValue(uint32_t hive, const QString& key, const QString& name, reg::ValueType type,
                           const std::function<void(reg::Value&)>& fill)
{
    reg::Value v;
    v.name = name;
    v.type = type;
    fill(v);
    return writeValue(hive, key, v);
}

QStringList RegAccess::listKey(uint32_t hive, const QString& key,
                               QStringList (reg::HiveFile::*list)(const QStringList&) const)
{
    const std::shared_ptr<const reg::HiveFile> file = load(hive);
    if (!file)
        return {};
    const QStringList path = reg::splitKey(key);
    if (!file->keyExists(path)) {
        fail(QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key)));
        return {};
    }
    succeed();
    return (*file.*list)(path);
}

const reg::Value* RegAccess::lookup(uint32_t hive, const QString& key, const QString& name,
                                    std::shared_ptr<const reg::HiveFile>& file)
{
    file = load(hive);
    if (!file)
        return nullptr;
    const QStringList path = reg::splitKey(key);
    const reg::Value* v = file->findValue(path, name);
    if (!v) {
        QString why = file->keyExists(path)
            ? QStringLiteral("the value %1 of %2 does not exist").arg(describeValue(name), describeKey(hive, key))
            : QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key));
        if (file->malformedLines() > 0)
            why += QStringLiteral(" (%1 unreadable line(s) in %2 skipped, the first is line %3)")
                       .arg(file->malformedLines())
                       .arg(hiveFile(hive))
                       .arg(file->firstMalformedLine());
        fail(why);
    }
    return v;
}

RegAccess::WriteFailureHandler RegAccess::setWriteFailureHandler(WriteFailureHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    WriteFailureHandler previous = std::move(writeFailureHandler());
    writeFailureHandler() = std::move(handler);
    return previous;
}

RegAccess::Batch::Batch()
{
    QMutexLocker lock(&g_batchMutex);
    ++g_batchDepth;
}

RegAccess::Batch::~Batch()
{
    {
        QMutexLocker lock(&g_batchMutex);
        if (--g_batchDepth > 0)
            return;
        // The writer beside the window takes them.
        if (g_writeBehind) {
            g_writerWake.wakeAll();
            return;
        }
    }
    writePending();
}

quint64 RegAccess::hiveWrites()
{
    return g_hiveWrites.load();
}

void RegAccess::writePending()
{
    for (;;) {
        QString path;
        {
            QMutexLocker lock(&g_batchMutex);
            if (g_batchDepth > 0 || pendingHives().empty())
                return;
            path = pendingHives().begin()->first;
        }
        writePendingHive(path);
    }
}

void RegAccess::writePendingHive(const QString& path)
{
    // What is pending now is written; a change made meanwhile stays pending for the next write, and
    // the hive in memory answers reads until the file holds every change. One such write at a time.
    static QMutex oneAtATime;
    QMutexLocker writing(&oneAtATime);
    uint32_t hive = 0;
    QString key;
    std::shared_ptr<reg::HiveFile> file;
    std::shared_ptr<const reg::HiveFile> base;
    std::vector<std::function<bool(reg::HiveFile&)>> changes;
    bool changed = false;
    {
        QMutexLocker lock(&g_batchMutex);
        const auto it = pendingHives().find(path);
        if (it == pendingHives().end())
            return;
        PendingHive& p = it->second;
        hive = p.hive;
        key = p.key;
        file = p.file;   // shared now: the next change makes a copy of its own
        base = p.base;
        changes = p.changes;
        changed = p.changed;
        ++g_writing;
    }
    RegAccess reg;
    std::shared_ptr<const reg::HiveFile> written;
    if (changed)
        tvk::ignoreResult(reg.modify(
                              hive, key,
                              [&changes](reg::HiveFile& f) {
                                  bool any = false;
                                  for (const auto& change : changes)
                                      any = change(f) || any;
                                  return any;
                              },
                              file, base, &written),
                          "a change that cannot be stored is told to the write-failure handler");
    QMutexLocker lock(&g_batchMutex);
    const auto it = pendingHives().find(path);
    if (it != pendingHives().end()) {
        PendingHive& p = it->second;
        p.changes.erase(p.changes.begin(), p.changes.begin() + static_cast<std::ptrdiff_t>(changes.size()));
        if (p.changes.empty()) {
            pendingHives().erase(it);
        } else {
            // The changes made meanwhile were made on the hive as it was taken: while the file holds
            // that, it stays their base; else they are made again on what the file holds now.
            if (!written)
                written = reg.loadFile(hive);
            if (written && written == file) {
                p.base = written;
            } else if (written) {
                auto again = std::make_shared<reg::HiveFile>(*written);
                bool any = false;
                for (const auto& change : p.changes)
                    any = change(*again) || any;
                again->indexWhole();
                p.file = again;
                p.base = written;
                p.changed = any;
            }
        }
    }
    --g_writing;
    g_writerIdle.wakeAll();
}

void RegAccess::setWriteBehind(bool on)
{
    std::thread* stopping = nullptr;
    {
        QMutexLocker lock(&g_batchMutex);
        if (on == g_writeBehind)
            return;
        g_writeBehind = on;
        if (on) {
            static const bool stopsAtExit = [] {
                qAddPostRoutine(stopWriterAtExit);
                return true;
            }();
            (void)stopsAtExit;
            g_writerStop = false;
            g_writer = new std::thread([] {
                for (;;) {
                    QString path;
                    {
                        QMutexLocker lock(&g_batchMutex);
                        while (!g_writerStop && (pendingHives().empty() || g_batchDepth > 0))
                            g_writerWake.wait(&g_batchMutex);
                        if (pendingHives().empty())
                            return;   // stopped, and everything written
                        if (!g_writerStop) {
                            lock.unlock();
                            wait::sleepFor(kGatherMs);
                            lock.relock();
                        }
                        if (pendingHives().empty())
                            continue;
                        path = pendingHives().begin()->first;
                    }
                    writePendingHive(path);
                }
            });
            return;
        }
        g_writerStop = true;
        g_writerWake.wakeAll();
        stopping = std::exchange(g_writer, nullptr);
    }
    // What is pending is written before the writer ends.
    if (stopping) {
        stopping->join();
        delete stopping;
    }
}

bool RegAccess::writesBehind()
{
    QMutexLocker lock(&g_batchMutex);
    return g_writeBehind;
}

void RegAccess::flush()
{
    QMutexLocker lock(&g_batchMutex);
    if (!g_writeBehind || g_batchDepth > 0)
        return;
    g_writerWake.wakeAll();
    while (!pendingHives().empty() || g_writing > 0)
        g_writerIdle.wait(&g_batchMutex);
}

bool RegAccess::modifyPending(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                              bool& storeFailed)
{
    storeFailed = false;
    if (!hiveInfo(hive))
        return fail(QStringLiteral("unknown registry hive 0x%1").arg(hive, 8, 16, QLatin1Char('0')));
    const QString problem = reg::keyPathProblem(key);
    if (!problem.isEmpty())
        return fail(problem);
    const QString path = hiveFile(hive);
    QMutexLocker lock(&g_batchMutex);
    PendingHive& p = pendingHives()[path];
    if (!p.file) {
        const std::shared_ptr<const reg::HiveFile> current = loadFile(hive);
        if (!current) {
            pendingHives().erase(path);
            storeFailed = true;
            return false;
        }
        p.hive = hive;
        p.key = key;
        p.base = current;
        p.file = std::make_shared<reg::HiveFile>(*current);
    } else if (p.file.use_count() > 1) {
        p.file = std::make_shared<reg::HiveFile>(*p.file);   // a reader still holds the hive before
    }
    const bool took = change(*p.file);
    // Every thread of the process reads the hive in memory from here on.
    p.file->indexWhole();
    if (!took)
        return false;
    p.changed = true;
    p.changes.push_back(change);
    return succeed();
}

bool RegAccess::modify(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                       const std::shared_ptr<reg::HiveFile>& replacement, const std::shared_ptr<const reg::HiveFile>& base,
                       std::shared_ptr<const reg::HiveFile>* written)
{
    if (!replacement) {
        QMutexLocker lock(&g_batchMutex);
        if (g_batchDepth > 0) {
            lock.unlock();
            bool storeFailed = false;
            const bool done = modifyPending(hive, key, change, storeFailed);
            if (storeFailed)
                tellStoreFailure();
            return done;
        }
        if (g_writeBehind) {
            if (t_callerTells == 0) {
                // Made on the hive in memory at once (reads see it); the writer beside the window
                // writes the file. A hive that cannot be read takes no change, told as a write
                // that failed.
                lock.unlock();
                bool storeFailed = false;
                const bool done = modifyPending(hive, key, change, storeFailed);
                if (storeFailed)
                    tellStoreFailure();
                lock.relock();
                g_writerWake.wakeAll();
                return done;
            }
            // A caller that tells its own failure waits for what is pending, then writes.
            lock.unlock();
            flush();
        }
    }
    bool storeFailed = false;
    const bool done = modifyLocked(hive, key, change, storeFailed, replacement, base, written);
    if (storeFailed)
        tellStoreFailure();
    return done;
}

void RegAccess::tellStoreFailure()
{
    WriteFailureHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = writeFailureHandler();
    }
    if (handler)
        handler(m_lastError, t_callerTells > 0);
}

RegAccess::CallerTellsStoreFailures::CallerTellsStoreFailures()
{
    ++t_callerTells;
}

RegAccess::CallerTellsStoreFailures::~CallerTellsStoreFailures()
{
    --t_callerTells;
}

bool RegAccess::modifyLocked(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                             bool& storeFailed, const std::shared_ptr<reg::HiveFile>& replacement,
                             const std::shared_ptr<const reg::HiveFile>& base,
                             std::shared_ptr<const reg::HiveFile>* written)
{
    const HiveInfo* h = hiveInfo(hive);
    if (!h)
        return fail(QStringLiteral("unknown registry hive 0x%1").arg(hive, 8, 16, QLatin1Char('0')));
    const QString problem = reg::keyPathProblem(key);
    if (!problem.isEmpty())
        return fail(problem);

    const QString root = rootFolder();
    const QString path = hiveFile(hive);
    storeFailed = true;
    if (!QFileInfo(root).isDir() && !QDir().mkpath(root))
        return fail(QStringLiteral("cannot create the registry folder %1").arg(root));
    if (!QFileInfo(root).isDir())
        return fail(QStringLiteral("the registry folder %1 is not a folder").arg(root));

    QMutexLocker processLock(&g_writeMutex);
    files::FileLock lock(path + QStringLiteral(".lock"));
    switch (lock.acquire(kLockWaitMs)) {
    case files::FileLock::Result::Locked:
        break;
    case files::FileLock::Result::Busy:
        return fail(QStringLiteral("the registry file %1 is locked by another writer").arg(path));
    case files::FileLock::Result::Failed:
        return fail(QStringLiteral("cannot lock the registry file %1: %2").arg(path, qt_error_string(lock.error())),
                    qt_error_string(lock.error()));
    }

    const std::shared_ptr<const reg::HiveFile> current = loadFile(hive);
    if (!current)
        return false;
    storeFailed = false;
    std::shared_ptr<reg::HiveFile> changed;
    if (replacement && current == base) {
        changed = replacement;   // the file is as the batch found it: its changes stand as made
    } else {
        changed = std::make_shared<reg::HiveFile>(*current);
        if (!change(*changed)) {
            if (written)
                *written = current;
            return false;
        }
        changed->indexWhole();   // kept as what the file holds, it is read from every thread
    }
    const reg::HiveFile& file = *changed;

    // The hive is replaced whole or not at all: a change that cannot be stored leaves every value
    // of the file as it was, and the next read sees the old value.
    const QByteArray data = file.serialize(QStringLiteral("Tarvik registry, hive %1").arg(QLatin1String(h->longName)));
    // A hive past its bound could not be read again: the change is refused and the file kept.
    if (data.size() > kMaxHiveBytes) {
        storeFailed = true;
        return fail(QStringLiteral("cannot write the registry file %1: it would grow past %2 MB").arg(path).arg(kMaxHiveBytes / files::kMiB));
    }
    QString why;
    ++g_hiveWrites;
    if (!files::writeWholeFile(path, data, &why)) {
        storeFailed = true;
        return fail(QStringLiteral("cannot write the registry file %1: %2").arg(path, why), why);
    }
    // What was written is what the file holds: the next read takes it without reading the file
    // (while the lock is held, no other writer can have replaced it).
    // The hive as changed is what the file now holds: it is kept as it is, not parsed again.
    if (written)
        *written = changed;
    remember(path, data, std::move(changed));
    return succeed();
}

bool RegAccess::writeValue(uint32_t hive, const QString& key, const reg::Value& value)
{
    // A value that is stored already is not written again: the file stays untouched (no rewrite,
    // no sync), so start-up and exit cost nothing for settings that did not change.
    auto same = std::make_shared<bool>(false);
    const bool written = modify(hive, key, [same, path = reg::splitKey(key), value](reg::HiveFile& file) {
        *same = sameValue(file.findValue(path, value.name), value);
        if (*same)
            return false;   // nothing to save
        file.setValue(path, value);
        return true;
    });
    return *same ? succeed() : written;
}

bool RegAccess::WriteValues(uint32_t hive, const QString& key, const std::vector<reg::Value>& values)
{
    auto same = std::make_shared<bool>(true);
    const bool written = modify(hive, key, [same, path = reg::splitKey(key), values](reg::HiveFile& file) {
        *same = file.keyExists(path);
        for (const reg::Value& v : values)
            *same = *same && sameValue(file.findValue(path, v.name), v);
        if (*same)
            return false;   // nothing to save
        file.createKey(path);
        for (const reg::Value& v : values)
            file.setValue(path, v);
        return true;
    });
    return *same ? succeed() : written;
}

bool RegAccess::ReadRegString(uint32_t hive, const QString& key, const QString& name, QString& value)
{
    return readValue(hive, key, name, "binary, not a string", [&](const reg::Value& v) {
        if (v.type == reg::ValueType::Binary)
            return false;
        value = v.type == reg::ValueType::String ? v.text : QString::number(v.dword);
        return true;
    });
}

bool RegAccess::WriteRegString(uint32_t hive, const QString& key, const QString& name, const QString& value)
{
    return writeValue(hive, key, name, reg::ValueType::String, [&](reg::Value& v) { v.text = value; });
}

bool RegAccess::CreateRegString(uint32_t hive, const QString& key, const QString& name, const QString& value)
{
    return WriteRegString(hive, key, name, value);
}

bool RegAccess::ReadRegBinary(uint32_t hive, const QString& key, const QString& name, QByteArray& value)
{
    return readValue(hive, key, name, "a string, not binary", [&](const reg::Value& v) {
        if (v.type == reg::ValueType::String)
            return false;
        if (v.type == reg::ValueType::Binary) {
            value = v.bytes;
        } else {
            QByteArray bytes(4, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<char>((v.dword >> (8 * i)) & 0xff);
            value = bytes;
        }
        return true;
    });
}

bool RegAccess::WriteRegBinary(uint32_t hive, const QString& key, const QString& name, const QByteArray& value)
{
    return writeValue(hive, key, name, reg::ValueType::Binary, [&](reg::Value& v) { v.bytes = value; });
}

bool RegAccess::ReadRegDWord(uint32_t hive, const QString& key, const QString& name, uint32_t& value)
{
    return readValue(hive, key, name, "not a 32-bit number", [&](const reg::Value& v) {
        if (v.type == reg::ValueType::DWord) {
            value = v.dword;
            return true;
        }
        if (v.type != reg::ValueType::String)
            return false;
        const QString& t = v.text;
        const bool digits = !t.isEmpty() && t.size() <= 10
            && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        const qulonglong n = digits ? t.toULongLong() : 0;
        if (!digits || n > 0xffffffffull)
            return false;
        value = static_cast<uint32_t>(n);
        return true;
    });
}

bool RegAccess::WriteRegDWord(uint32_t hive, const QString& key, const QString& name, uint32_t value)
{
    return writeValue(hive, key, name, reg::ValueType::DWord, [&](reg::Value& v) { v.dword = value; });
}

bool RegAccess::KeyExists(uint32_t hive, const QString& key)
{
    const std::shared_ptr<const reg::HiveFile> file = load(hive);
    if (!file)
        return false;
    succeed();
    return file->keyExists(reg::splitKey(key));
}

bool RegAccess::CreateKey(uint32_t hive, const QString& key)
{
    const std::shared_ptr<const reg::HiveFile> file = load(hive);
    if (!file)
        return false;
    if (file->keyExists(reg::splitKey(key)))
        return succeed();
    return modify(hive, key, [path = reg::splitKey(key)](reg::HiveFile& f) {
        f.createKey(path);
        return true;
    });
}

QStringList RegAccess::EnumSubKeys(uint32_t hive, const QString& key)
{
    return listKey(hive, key, &reg::HiveFile::subKeys);
}

QStringList RegAccess::EnumValues(uint32_t hive, const QString& key)
{
    return listKey(hive, key, &reg::HiveFile::valueNames);
}

bool RegAccess::DeleteValue(uint32_t hive, const QString& key, const QString& name)
{
    auto missing = std::make_shared<bool>(false);
    const bool done = modify(hive, key, [missing, path = reg::splitKey(key), name](reg::HiveFile& file) {
        *missing = !file.deleteValue(path, name);
        return !*missing;
    });
    if (!done && *missing)
        return fail(QStringLiteral("the value %1 of %2 does not exist").arg(describeValue(name), describeKey(hive, key)));
    return done;
}

bool RegAccess::DeleteKey(uint32_t hive, const QString& key)
{
    const QStringList path = reg::splitKey(key);
    if (path.isEmpty())
        return fail(QStringLiteral("the root of a hive cannot be deleted"));
    auto missing = std::make_shared<bool>(false);
    const bool done = modify(hive, key, [missing, path](reg::HiveFile& file) {
        *missing = !file.deleteKey(path);
        return !*missing;
    });
    if (!done && *missing)
        return fail(QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key)));
    return done;
}

} // namespace tvk
