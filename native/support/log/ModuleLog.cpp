/*
 * Collects log text in a fixed buffer and writes the whole of it to a file. All text enters
 * through PutChar, which calls Discard to make room at the front when the buffer is nearly full.
 * Flush does nothing until CheckDirectory has succeeded, so a path has to be set and checked
 * before anything reaches the disk; after that the destructor writes the final state.
 */
#include "native/support/log/ModuleLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/WholeFile.h"
#include "platform/paths/AppPaths.h"

namespace tvk::native {

namespace {
const char kTruncated[] = "<- some char's are truncated!";
constexpr int kTruncatedLength = sizeof(kTruncated) - 1;   // 29
} // namespace

LOG_CReport::LOG_CReport() = default;

LOG_CReport::~LOG_CReport()
{
    Flush();
}

void LOG_CReport::PutChar(char c)
{
    // Room for two bytes is needed, as LF becomes CR LF. The cursor thus never passes 15999, and
    // the last byte of the buffer stays NUL.
    if (m_cursor + 2 >= kBufferSize)
        Discard();
    if (c == '\n')
        m_buffer[static_cast<size_t>(m_cursor++)] = '\r';
    m_buffer[static_cast<size_t>(m_cursor++)] = c;
}

void LOG_CReport::Put(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    for (char c : bytes)
        PutChar(c);
}

void LOG_CReport::Put(const char* text)
{
    // A null pointer adds nothing.
    for (const char* p = text; p && *p; ++p)
        PutChar(*p);
}

void LOG_CReport::Discard()
{
    char* start = m_buffer.data();
    int cut = 0;
    uint32_t lines = 0;
    // Cuts whole lines until at least kMinFree bytes are gone: with lines of 100 bytes, three go
    // (300). If no line end is left, everything held is dropped.
    while (cut < kMinFree) {
        const char* found = nullptr;
        for (int i = cut; i + 1 < m_cursor; ++i)
            if (start[i] == '\r' && start[i + 1] == '\n') {
                found = start + i;
                break;
            }
        if (!found) {
            cut = m_cursor;
            break;
        }
        ++lines;
        cut = static_cast<int>(found - start) + 2;
    }
    const uint32_t old = m_discarded;
    // After an earlier discard the top line is the old note, which was cut and counted too, hence
    // the minus one: 5 before and 4 lines cut now give 8.
    m_discarded = old + lines - (old != 0 && lines != 0 ? 1 : 0);

    char note[64] = {};
    int noteLength = 0;
    if (m_discarded == 1)
        noteLength = std::snprintf(note, sizeof note, "... 1 line has been discarded\r\n");
    else if (m_discarded > 1)
        noteLength = std::snprintf(note, sizeof note, "... %u lines has been discarded\r\n", m_discarded);

    const int rest = m_cursor - cut;
    // The ranges can overlap, so memcpy would not do here. The note is shorter than 64 bytes and
    // the cut at least 256, so the text moves towards the front.
    std::memmove(start + noteLength, start + cut, static_cast<size_t>(rest));
    std::memcpy(start, note, static_cast<size_t>(noteLength));
    const int newCursor = noteLength + rest;
    std::memset(start + newCursor, 0, static_cast<size_t>(kBufferSize - newCursor));
    m_cursor = newCursor;
}

QByteArray LOG_CReport::boundedFormat(int capacity, const char* format, va_list args)
{
    QByteArray out(capacity, '\0');
    const int n = std::vsnprintf(out.data(), static_cast<size_t>(capacity), format, args);
    // vsnprintf returns the length the full text would have. For capacity 1024, 994 bytes are kept
    // and the 29-byte mark added, 1023 in all; capacity must therefore exceed 30.
    if (n < 0 || n >= capacity) {
        const int keep = capacity - kTruncatedLength - 1;
        out.truncate(keep);
        out.append(kTruncated, kTruncatedLength);
        return out;
    }
    out.truncate(n);
    return out;
}

void LOG_CReport::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray text = boundedFormat(kPrintfBuffer, format, args);
    va_end(args);
    for (char c : text)
        PutChar(c);
}

QByteArray LOG_Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QByteArray text = LOG_CReport::boundedFormat(LOG_CReport::kFormatBuffer, format, args);
    va_end(args);
    return text;
}

void LOG_CReport::SetFileName(const QString& logName)
{
    // The modules write beside nothing of the installation: their folder is the user's data folder.
    const QString folder = paths::userDataFile(QStringLiteral("Report"));
    QDir().mkpath(folder);
    m_path = folder + QLatin1Char('/') + logName;
}

bool LOG_CReport::CheckDirectory(QString& message)
{
    // Filled in before the checks, so it means something only when the result is false.
    message = QStringLiteral("Log directory invalid\n");
    if (m_path.isEmpty()) {
        m_valid = false;
        return false;
    }
    bool ok = true;
    // Tests each folder prefix, not the file name: "/a/b/x.log" checks "/a" and "/a/b". Starting
    // at 1 skips the empty prefix before a leading slash.
    for (int i = 1; i < m_path.size(); ++i) {
        if (m_path[i] != QLatin1Char('/'))
            continue;
        const QString prefix = m_path.left(i);
        const QFileInfo info(prefix);
        if (!info.exists() || !info.isDir()) {
            message += prefix;
            ok = false;
            break;
        }
    }
    // Must be set before Flush, which returns at once while m_valid is false.
    m_valid = ok;
    if (ok)
        Flush();
    return ok;
}

void LOG_CReport::Flush()
{
    if (!m_valid || m_path.isEmpty())
        return;
    // The whole log replaces the last file whole: a disk that is full keeps the last one.
    files::writeWholeFile(m_path, QByteArrayView(m_buffer.data(), m_cursor), nullptr, files::Durability::Cache);
}

QByteArray LOG_CReport::text() const
{
    return QByteArray(m_buffer.data(), m_cursor);
}

} // namespace tvk::native
