/*
 * Keeps the last serial number given for a device code in a one-line text file and reads it back
 * strictly. Read and write both take the path from serialNumberFilePath, so they meet the same
 * file. The read tells a missing file (number 0, true) from one that is there but yields no number
 * (false and a fault). LoadThroughDevice adds 1 to the number read, writes that back and only then
 * uses it.
 */
#include "services/firmware/image/SerialNumberFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"

namespace tvk::firmware {

QString serialNumberFileName(uint16_t deviceCode)
{
    // Four hexadecimal digits padded with zeros: code 0x1A2 gives VK01A2.ini. Only the digits are
    // raised to upper case.
    return QStringLiteral("VK%1.ini").arg(QStringLiteral("%1").arg(deviceCode, 4, 16, QLatin1Char('0')).toUpper());
}

QString serialNumberFilePath(const QString& folder, uint16_t deviceCode)
{
    return QDir(folder).filePath(serialNumberFileName(deviceCode));
}

bool readLastSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t& value, QString* why,
                          SerialFileFault* fault)
{
    value = 0;
    SerialFileFault ignored = SerialFileFault::None;
    SerialFileFault& found = fault ? *fault : ignored;
    found = SerialFileFault::None;
    const QString path = serialNumberFilePath(folder, deviceCode);
    constexpr qint64 kMaxBytes = 64 * 1024;
    // Only a missing file starts the numbers at 1.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    // The file holds one short line: one that is no regular file, or larger than this, holds no
    // plain number.
    if (!files::isBoundedFile(path, kMaxBytes)) {
        found = SerialFileFault::NotRegular;
        return false;
    }
    QByteArray bytes;
    if (!files::readBoundedFile(path, kMaxBytes, bytes, nullptr, why)) {
        found = SerialFileFault::Unreadable;
        return false;
    }
    int lines = 0;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.left(eq) != "SerialNumber")
            continue;
        if (++lines > 1) {
            found = SerialFileFault::TwoLines;
            return false;
        }
        const QByteArray text = line.mid(eq + 1).trimmed();
        uint64_t v = 0;
        bool plain = !text.isEmpty() && text.size() <= 10;
        for (char c : text) {
            plain = plain && c >= '0' && c <= '9';
            if (plain)
                v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        // 4294967295 is refused although it fits 32 bits, so the next number, value + 1, cannot
        // wrap to 0. Ten digits at most keep v far inside its 64 bits.
        if (!plain || v >= 0xFFFFFFFFull) {
            found = SerialFileFault::NoNumber;
            return false;
        }
        // The loop goes on to catch a second line. value then still holds the first number, so
        // only the return value says whether it counts.
        value = static_cast<uint32_t>(v);
    }
    if (lines == 0) {
        found = SerialFileFault::NoLine;
        return false;
    }
    return true;
}

bool writeSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t number, QString* error)
{
    // Replaced whole or not at all: an emptied file would start the numbers again at 1.
    return files::writeWholeFile(serialNumberFilePath(folder, deviceCode),
                                 "SerialNumber=" + QByteArray::number(number) + "\n", error);
}

} // namespace tvk::firmware
