#include "platform/registry/RegAccess.h"

#include <algorithm>
#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include "interfaces/HResult.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/HiveFile.h"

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

QMutex g_handlerMutex;
RegAccess::WriteFailureHandler& writeFailureHandler()
{
    static RegAccess::WriteFailureHandler handler;
    return handler;
}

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

bool RegAccess::fail(const QString& why)
{
    m_lastError = why;
    return false;
}

bool RegAccess::succeed()
{
    m_lastError.clear();
    return true;
}

bool RegAccess::load(uint32_t hive, reg::HiveFile& file)
{
    const QString path = hiveFile(hive);
    if (path.isEmpty())
        return fail(QStringLiteral("unknown registry hive 0x%1").arg(hive, 8, 16, QLatin1Char('0')));
    const QFileInfo info(path);
    if (!info.exists()) {
        // No file (or no folder) yet: an empty hive.
        file = reg::HiveFile();
        return true;
    }
    if (info.isDir())
        return fail(QStringLiteral("cannot read the registry file %1: it is a folder").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the registry file %1: %2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read the registry file %1: %2").arg(path, f.errorString()));
    file = reg::HiveFile::parse(data);
    return true;
}

bool RegAccess::readValue(uint32_t hive, const QString& key, const QString& name, const char* notRead,
                          const std::function<bool(const reg::Value&)>& take)
{
    reg::HiveFile file;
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
    reg::HiveFile file;
    if (!load(hive, file))
        return {};
    const QStringList path = reg::splitKey(key);
    if (!file.keyExists(path)) {
        fail(QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key)));
        return {};
    }
    succeed();
    return (file.*list)(path);
}

const reg::Value* RegAccess::lookup(uint32_t hive, const QString& key, const QString& name, reg::HiveFile& file)
{
    if (!load(hive, file))
        return nullptr;
    const QStringList path = reg::splitKey(key);
    const reg::Value* v = file.findValue(path, name);
    if (!v) {
        QString why = file.keyExists(path)
            ? QStringLiteral("the value %1 of %2 does not exist").arg(describeValue(name), describeKey(hive, key))
            : QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key));
        if (file.malformedLines() > 0)
            why += QStringLiteral(" (%1 unreadable line(s) in %2 skipped, the first is line %3)")
                       .arg(file.malformedLines())
                       .arg(hiveFile(hive))
                       .arg(file.firstMalformedLine());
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

bool RegAccess::modify(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change)
{
    bool storeFailed = false;
    const bool done = modifyLocked(hive, key, change, storeFailed);
    if (storeFailed) {
        WriteFailureHandler handler;
        {
            QMutexLocker lock(&g_handlerMutex);
            handler = writeFailureHandler();
        }
        if (handler)
            handler(m_lastError);
    }
    return done;
}

bool RegAccess::modifyLocked(uint32_t hive, const QString& key, const std::function<bool(reg::HiveFile&)>& change,
                             bool& storeFailed)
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
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockWaitMs)) {
        return fail(lock.error() == QLockFile::LockFailedError
                        ? QStringLiteral("the registry file %1 is locked by another writer").arg(path)
                        : QStringLiteral("cannot lock the registry file %1 (folder not writable?)").arg(path));
    }

    reg::HiveFile file;
    if (!load(hive, file))
        return false;
    storeFailed = false;
    if (!change(file))
        return false;

    // The hive is replaced whole or not at all: a change that cannot be stored leaves every value
    // of the file as it was, and the next read (every call reads the file) sees the old value.
    const QByteArray data = file.serialize(QStringLiteral("Tarvik registry, hive %1").arg(QLatin1String(h->longName)));
    QString why;
    if (!files::writeWholeFile(path, data, &why)) {
        storeFailed = true;
        return fail(QStringLiteral("cannot write the registry file %1: %2").arg(path, why));
    }
    return succeed();
}

bool RegAccess::writeValue(uint32_t hive, const QString& key, const reg::Value& value)
{
    // A value that is stored already is not written again: the file stays untouched (no rewrite,
    // no sync), so start-up and exit cost nothing for settings that did not change.
    bool same = false;
    const bool written = modify(hive, key, [&](reg::HiveFile& file) {
        const QStringList path = reg::splitKey(key);
        same = sameValue(file.findValue(path, value.name), value);
        if (same)
            return false;   // nothing to save
        file.setValue(path, value);
        return true;
    });
    return same ? succeed() : written;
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
    reg::HiveFile file;
    if (!load(hive, file))
        return false;
    succeed();
    return file.keyExists(reg::splitKey(key));
}

bool RegAccess::CreateKey(uint32_t hive, const QString& key)
{
    reg::HiveFile file;
    if (!load(hive, file))
        return false;
    if (file.keyExists(reg::splitKey(key)))
        return succeed();
    return modify(hive, key, [&](reg::HiveFile& f) {
        f.createKey(reg::splitKey(key));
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
    return modify(hive, key, [&](reg::HiveFile& file) {
        if (file.deleteValue(reg::splitKey(key), name))
            return true;
        return fail(QStringLiteral("the value %1 of %2 does not exist").arg(describeValue(name), describeKey(hive, key)));
    });
}

bool RegAccess::DeleteKey(uint32_t hive, const QString& key)
{
    const QStringList path = reg::splitKey(key);
    if (path.isEmpty())
        return fail(QStringLiteral("the root of a hive cannot be deleted"));
    return modify(hive, key, [&](reg::HiveFile& file) {
        if (file.deleteKey(path))
            return true;
        return fail(QStringLiteral("the key %1 does not exist").arg(describeKey(hive, key)));
    });
}

// ---- LanguageHelper -------------------------------------------------------------------------

namespace {

constexpr int32_t kGerman = 7;
constexpr int32_t kEnglish = 9;

// Primary id in the high half, sub-language id in the low half: one atomic for both.
std::atomic<uint64_t> g_language{(static_cast<uint64_t>(kGerman) << 32) | 1u};

} // namespace

int32_t LanguageHelper::GetThreadLanguage(int32_t& primary, int32_t& sub)
{
    const uint64_t packed = g_language.load();
    primary = static_cast<int32_t>(packed >> 32);
    sub = static_cast<int32_t>(static_cast<uint32_t>(packed));
    return S_OK;
}

int32_t LanguageHelper::SetThreadLanguage(int32_t primary, int32_t sub)
{
    if (primary != kGerman && primary != kEnglish)
        return E_INVALIDARG;
    g_language.store((static_cast<uint64_t>(static_cast<uint32_t>(primary)) << 32) | static_cast<uint32_t>(sub));
    return S_OK;
}

int32_t LanguageHelper::current()
{
    return static_cast<int32_t>(g_language.load() >> 32);
}

} // namespace tvk
