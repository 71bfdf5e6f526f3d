/*
 * Builds, finds and reads version records that lie as plain bytes in a file. A search goes from
 * one start mark to the next and hands the bytes up to the following end mark to parseFields,
 * which gives a complete version or nothing, so a false hit only moves the search on. Reading a
 * file maps it and runs that same search over the mapping. fileHolding turns an address in this
 * process into a path that readFileVersion can take.
 */
#include "platform/version/ComponentVersion.h"

#include "platform/files/BoundedRead.h"

#include <algorithm>
#include <dlfcn.h>
#include <QFileInfo>
#include <QFile>
#include <QList>

namespace tvk::version {

namespace {

constexpr char kSeparator = '\x1f';
constexpr char kEnd = '\x03';
// Longest record taken: a record that runs on past this is no record.
constexpr qsizetype kMaxRecordLength = 1024;

// The start mark, built here from its reversed spelling (see the header).
const QByteArray& startMark()
{
    static const QByteArray mark = [] {
        // The literal is split because a hex escape takes every hex digit after it: written in one
        // piece, the D would become part of the first escape.
        QByteArray reversed("\x02" "DROCER-NOISREV-KVT" "\x01");
        std::reverse(reversed.begin(), reversed.end());
        return reversed;
    }();
    return mark;
}

std::optional<uint16_t> part(const QByteArray& text)
{
    // 65535 has five digits, so toUInt cannot overflow below; 65536 passes here and fails the
    // range check, and 00007 is taken as 7.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const uint32_t value = text.toUInt();
    if (value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<ComponentVersion> parseFields(const QByteArray& body)
{
    // split keeps empty fields, so an empty description still gives three; one separator too many
    // gives four and the record is refused.
    const QList<QByteArray> fields = body.split(kSeparator);
    if (fields.size() != 3 || fields[0].isEmpty())
        return std::nullopt;
    const QList<QByteArray> parts = fields[1].split('.');
    if (parts.size() != 4)
        return std::nullopt;
    ComponentVersion v;
    v.name = QString::fromUtf8(fields[0]);
    const auto major = part(parts[0]);
    const auto minor = part(parts[1]);
    const auto build = part(parts[2]);
    const auto revision = part(parts[3]);
    if (!major || !minor || !build || !revision)
        return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.build = *build;
    v.revision = *revision;
    v.description = QString::fromUtf8(fields[2]);
    return v;
}

} // namespace

QString ComponentVersion::fileVersion() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

QByteArray encodeRecord(const ComponentVersion& version)
{
    auto clean = [](const QString& text) {
        QByteArray bytes = text.toUtf8();
        // A separator or end mark inside a field would shift the fields or cut the record short
        // when it is read back.
        bytes.replace(kSeparator, ' ');
        bytes.replace(kEnd, ' ');
        return bytes;
    };
    return startMark() + clean(version.name) + kSeparator + version.fileVersion().toLatin1() + kSeparator
        + clean(version.description) + kEnd;
}

std::optional<ComponentVersion> findRecord(const QByteArray& bytes)
{
    return findRecord(bytes, QString());
}

std::optional<ComponentVersion> findRecord(const QByteArray& bytes, const QString& name)
{
    const QByteArray& mark = startMark();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = bytes.indexOf(mark, from);
        if (at < 0)
            return std::nullopt;
        const qsizetype bodyStart = at + mark.size();
        const qsizetype end = bytes.indexOf(kEnd, bodyStart);
        if (end >= 0 && end - bodyStart <= kMaxRecordLength) {
            auto v = parseFields(bytes.mid(bodyStart, end - bodyStart));
            if (v && (name.isEmpty() || v->name == name))
                return v;
        }
        // Resumes one byte after this mark's start, not after the end found: a broken mark at 100
        // with its end at 180 must not hide a good record starting at 130.
        from = at + 1;
    }
}

std::optional<ComponentVersion> readFileVersion(const QString& path)
{
    return readFileVersion(path, QString());
}

std::optional<ComponentVersion> readFileVersion(const QString& path, const QString& name)
{
    // A library or program is a regular file (a device or a pipe is not read), and no larger than this.
    if (!files::isBoundedFile(path, 1024 * files::kMiB))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0)
        return std::nullopt;
    if (uchar* mapped = file.map(0, size)) {
        // No copy of the file: the bytes are searched where they lie.
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
        // The view only borrows the mapping, but the strings in v are copies of their own, so v
        // outlives the unmap.
        std::optional<ComponentVersion> v = findRecord(view, name);
        file.unmap(mapped);
        return v;
    }
    // Where the file cannot be mapped, it is read into memory instead.
    return findRecord(file.readAll(), name);
}

QString platformLibraryPath()
{
    return fileHolding(reinterpret_cast<const void*>(&platformLibraryPath));
}

QString fileHolding(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    // The loader may report a relative path; it is resolved against the current directory at the
    // time of this call.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace tvk::version
