// The sector transfer of the boot-loader protocol: the download of the image's sectors with its
// range or download table, and the readback that compares what the flash holds with what was sent.
#include "services/firmware/loader/FirmwareLoader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "interfaces/DeviceFamily.h"
#include "platform/files/WholeFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "interfaces/FirmwareCodes.h"
#include "services/firmware/image/FlashLayout.h"
#include "services/firmware/image/SerialNumberFile.h"
#include "services/firmware/loader/BootTelegram.h"

namespace tvk::firmware {

namespace {

// The readback fetches one piece with each receiveBytes call, and the download picks its failure
// code by the piece's number: a 256-byte sector has pieces 0 to 3.
constexpr int kPiece = 64;

// Sectors in this address window hold the boot loader itself and are never written.
bool inProtectedWindow(uint32_t address)
{
    // Both ends belong to the window, and callers pass a sector's first address: one that starts
    // at 0x17F80 is skipped, one at 0x18000 is written.
    return address >= 0xF000 && address <= 0x17FFF;
}

QByteArray hexByte(uint8_t b)
{
    static const char* digits = "0123456789ABCDEF";
    const char text[3] = {digits[b >> 4], digits[b & 15], ' '};
    return QByteArray(text, 3);
}

} // namespace

// ---- download --------------------------------------------------------------------------------

int32_t FirmwareLoader::DownloadSectors(bool loadMode, bool readbackFollows, bool writeAll)
{
    // Turns true once transferSectors has passed its first checks and is about to send. A failure
    // before that leaves m_left as it was. A cancel afterwards skips tellStoppedDownload but is
    // still recorded as Stopped.
    bool started = false;
    const int32_t result = transferSectors(loadMode, readbackFollows, writeAll, started);
    if (result != code::kOk && result != code::kCancelledDownload && started)
        tellStoppedDownload();
    if (result != code::kOk && started) {
        // The boot loader waits for sectors now: an update through the firmware cannot reach it.
        m_left = {LeftState::Kind::Stopped, sectorsConfirmed(), m_sectorsToWrite};
    }
    return result;
}

// Goes over the sectors twice: first to count them, then in ascending order to send them. The
// table is built during the second pass, so it can describe just what lies below the sector that
// carries it, which is the last one for the range table and the one holding tableAddress for the
// download table. The first failure ends the transfer with a code for the step that failed.
int32_t FirmwareLoader::transferSectors(bool loadMode, bool readbackFollows, bool writeAll, bool& started)
{
    const int type = m_image.flashType;
    const std::optional<SectorLayout> layout = sectorLayout();
    if (!layout)
        return code::kFlashTypeUnsized;
    const auto [flashSize, sectorSize, sectors, base] = *layout;

    if (type == 3 || type == 4 || type == 6 || type == 7) {
        const uint16_t page = (type == 3 || type == 4) ? 256 : 128;
        // The page size goes into the last 64 KB block: with flashSize 0x80000 that block starts
        // at 0x70000. It must be set before any sector is built, since the bytes sent come from
        // the image.
        m_image.setWord((flashSize / 0x10000 - 1) * 0x10000 + kDescriptorOffset + 118, page);
    }

    enum class Table { None, Range, Download } mode = Table::None;
    if (type == 0 || type == 1)
        mode = Table::Range;
    else if (m_image.hasInfoBlock)
        mode = Table::Download;
    uint32_t table[32] = {};
    // Skips the words filled in last: the range table keeps word 0 for the byte sum and word 1 for
    // the number of ranges, the download table word 0 for the number of runs.
    int used = mode == Table::Range ? 2 : 1;
    bool runOpen = false;
    uint32_t runStart = 0;
    bool tableDone = false;
    uint32_t crc = 0;
    uint32_t byteSum = 0;
    // Keeps the runs within the table's own size. A tableSize of 64 gives 16 words and a limit of
    // 15: a run may still open at used 13, taking words 13 and 14 and leaving word 15 for the CRC;
    // at used 15 the table is full.
    const int downloadLimit = static_cast<int>(std::min<uint32_t>(m_image.tableSize / 4, 64)) - 1;

    m_sectorsToTransfer = 0;
    m_sectorsToWrite = 0;
    m_confirmed = 0;
    for (uint32_t s = 0; s < sectors; ++s) {
        const bool marked = writeAll || sectorMarked(s);
        if (marked)
            ++m_sectorsToTransfer;
        // The two counts differ: m_sectorsToTransfer takes the marked sectors, protected ones
        // included, m_sectorsToWrite those that are really sent. Ten marked sectors, two of them
        // protected, and an unmarked last sector in range mode give 10 and 9.
        const bool sent = marked || (mode == Table::Range && s == sectors - 1);
        if (sent && !inProtectedWindow(base + s * sectorSize))
            ++m_sectorsToWrite;
    }
    onTransferStart(m_sectorsToTransfer, sectorSize);
    started = true;
    // From here on the flash may hold a part of the image: the count of sectors confirmed is kept
    // as it grows.
    m_port.keepProgress({LeftState::Kind::Stopped, sectorsConfirmed(), m_sectorsToWrite});
    const uint32_t total = m_sectorsToTransfer * (readbackFollows ? 2 : 1);

    // Starts as a copy of the image and takes over the table bytes as sectors are built, so that
    // ReadBackSectors compares with what went out.
    m_sent.assign(m_image.bytes.begin(), m_image.bytes.begin() + flashSize);
    m_sentSectors.assign(sectors, false);
    m_sentBase = base;

    // The sectors sent, written as one file when the transfer ends, however it ends: whole or not
    // at all, and a file that cannot be written is told.
    struct SentLog {
        FirmwareLoader& loader;
        QByteArray text;
        ~SentLog() { loader.saveFile(QStringLiteral("write.log"), text); }
    } log{*this, {}};
    const bool prefix = loadMode || isErasingFamily(type);

    for (uint32_t s = 0; s < sectors; ++s) {
        const uint32_t address = base + s * sectorSize;
        // Leaves writeAll out on purpose of the table: writeAll widens what is sent, not what the
        // table lists. The table step stands before the skip below because an unmarked sector,
        // often not sent itself, is what closes a run.
        const bool marked = sectorMarked(s);
        const bool last = s == sectors - 1;
        const bool transfer = marked || writeAll || (mode == Table::Range && last);

        if (mode == Table::Range) {
            // Ranges are absolute first and last addresses: with base 0 and 128-byte sectors,
            // marked sectors 2 and 3 give 0x100 and, at sector 4, 0x1FF. Thirteen ranges fit,
            // ending with used at 28; a fourteenth can open there but fails at its close with
            // kRangeTableFull.
            if (marked && !runOpen) {
                if (used + 1 > 29)
                    return code::kTableFull;
                table[used++] = address;
                runOpen = true;
            } else if (!marked && !last && runOpen) {
                if (used + 1 >= 30)
                    return code::kRangeTableFull;
                table[used++] = address - 1;
                runOpen = false;
            }
            if (last) {
                // Each range must have closed before the last sector. One that is still open here,
                // or that this sector opened by being marked, leaves used odd.
                if (used % 2 != 0)
                    return code::kRangeOdd;
                // Taken before this sector's bytes are built, so the sum covers the image bytes of
                // the sectors sent earlier and none of this one's.
                table[0] = byteSum;
                table[1] = static_cast<uint32_t>((used - 2) / 2);
            }
        } else if (mode == Table::Download && !tableDone) {
            const uint64_t crcEnd = static_cast<uint64_t>(m_image.crcStart) + m_image.crcLength;
            if (address <= m_image.tableAddress && m_image.tableAddress < address + sectorSize) {
                if (runOpen) {
                    table[used++] = m_image.tableAddress - base - runStart;
                    runOpen = false;
                }
                // The words after word 0 are pairs of a start, counted from base, and a length,
                // with the CRC behind the last pair. Two runs leave used at 5: word 0 becomes 2
                // and the CRC goes into word 5.
                if ((used - 1) % 2 != 0 || used + 1 > 32)
                    return code::kTableFull;
                table[0] = static_cast<uint32_t>((used - 1) / 2);
                table[used++] = crc;
                tableDone = true;
            } else if (marked && address >= m_image.crcStart && address < crcEnd) {
                if (!runOpen) {
                    if (used + 1 >= downloadLimit || used + 3 > 32)
                        return code::kTableFull;
                    runStart = address - base;
                    table[used++] = runStart;
                    runOpen = true;
                }
                // The CRC runs on from sector to sector and across the gaps between runs, so its
                // value depends on the loop's ascending order.
                crc = downloadCrc(crc, m_image.bytes.data() + (address - base), sectorSize);
            } else if (!marked && runOpen) {
                if (used + 2 > 32)
                    return code::kTableFull;
                table[used++] = address - base - runStart;
                runOpen = false;
            }
        }

        if (!transfer || inProtectedWindow(address))
            continue;
        // The user's cancel takes effect between sectors: what was confirmed stays, nothing more
        // is sent.
        if (m_timing.cancelled())
            return cancelledDownload(sectorsConfirmed());

        // The bytes of this sector: the image, or the table where the table lies.
        uint8_t bytes[256];
        bool isTable[256] = {};
        for (uint32_t i = 0; i < sectorSize; ++i) {
            const uint32_t a = address + i;
            bytes[i] = m_image.bytes[a - base];
            if (mode == Table::Range && last && i < 128) {
                bytes[i] = static_cast<uint8_t>(table[i / 4] >> (8 * (i % 4)));
                isTable[i] = true;
            } else if (mode == Table::Download && tableDone && a >= m_image.tableAddress
                       && a < static_cast<uint64_t>(m_image.tableAddress) + 128) {
                // Counted from tableAddress, not from the sector's start, so a table that crosses
                // a sector border goes on in the next sector with the right word.
                const uint32_t t = a - m_image.tableAddress;
                bytes[i] = static_cast<uint8_t>(table[t / 4] >> (8 * (t % 4)));
                isTable[i] = true;
            }
            m_sent[a - base] = bytes[i];
        }
        m_sentSectors[s] = true;

        if (prefix && sendByte(0) != 0)
            return code::kHeaderPrefix;
        // The address goes out low byte first: 0x012380 becomes 80 23 01. Of the low byte just bit
        // 7 is kept, so a sector has to start at a multiple of 128.
        if (sendByte(static_cast<uint8_t>(address & 0x80)) != 0)
            return code::kHeaderAddr0;
        if (sendByte(static_cast<uint8_t>((address >> 8) & 0xFF)) != 0)
            return code::kHeaderAddr1;
        if (sendByte(static_cast<uint8_t>((address >> 16) & 0xFF)) != 0)
            return code::kHeaderAddr2;
        m_port.onSectorStarted(address, address + sectorSize - 1, total);

        // The data goes out in runs of bytes that share their failure code (the same 64-byte
        // piece, table or image): one write a run instead of one a byte.
        QByteArray line = QByteArray::number(address, 16).toUpper() + ": ";
        // A 256-byte last sector with the range table goes out as four runs: bytes 0 to 63 fail
        // with kTableBytesA, 64 to 127 with kTableBytesB, 128 to 191 with kImageBytesA and 192 to
        // 255 with kImageBytesB.
        for (uint32_t from = 0; from < sectorSize;) {
            const uint32_t piece = from / kPiece;
            uint32_t to = from + 1;
            while (to < sectorSize && to / kPiece == piece && isTable[to] == isTable[from])
                ++to;
            if (sendBytes(bytes + from, static_cast<int>(to - from)) != 0) {
                if (isTable[from])
                    return piece % 2 == 0 ? code::kTableBytesA : code::kTableBytesB;
                return piece % 2 == 0 ? code::kImageBytesA : code::kImageBytesB;
            }
            for (uint32_t i = from; i < to; ++i) {
                line += hexByte(bytes[i]);
                if (!isTable[i])
                    byteSum += bytes[i];
            }
            from = to;
        }
        // Added once all data of the sector went out: a sector whose sending broke off is missing
        // from write.log, one whose reply failed is in it.
        log.text += line + '\n';

        uint8_t r = 0;
        if (receiveBytes(&r, 1) != 0)
            return code::kReplyMissing;
        if (r == '$') {
            if (receiveBytes(&r, 1) != 0)
                return code::kReplySecond;
            if (r == '5' || r == '&') {
                ++m_confirmed;
                m_port.keepProgress({LeftState::Kind::Stopped, sectorsConfirmed(), m_sectorsToWrite});
                continue;
            }
            if (r == 'W' || r == 'F') {
                uint8_t more[5];
                if (receiveBytes(more, 5) != 0)
                    return code::kDeviceErrorBytes;
                m_port.onDeviceErrorBytes(more, 5);
                return code::kWriteError;
            }
            return code::kReplySecondUnexpected;
        }
        // The byte behind 'F' is read to choose between the two codes; its value is not used.
        if (r == 'F')
            return receiveBytes(&r, 1) == 0 ? code::kFlashError : code::kFlashErrorAlone;
        return code::kReplyUnexpected;
    }

    // By now each sector sent is confirmed, so a failure of the fourth closing byte is passed
    // over. When a readback follows, these bytes are left out and the readback is opened instead;
    // ReadBackSectors then has to be called with downloadDone true.
    if (!readbackFollows) {
        const uint8_t end[4] = {0x80, 0x00, 0xA0, 0x00};
        const int32_t codes[3] = {code::kEnd0, code::kEnd1, code::kEnd2};
        for (int i = 0; i < 4; ++i) {
            if (sendByte(end[i]) != 0 && i < 3)
                return codes[i];
        }
    } else if (const int32_t e = startReadback(0xA0)) {
        return e;
    }
    return code::kOk;
}

// Opens the readback, with 0xA0 as third byte straight after a download and 0x00 when it runs
// alone. The failure code is kReadStart0 plus the byte's index, so the four codes must stay
// consecutive.
int32_t FirmwareLoader::startReadback(uint8_t thirdByte)
{
    const uint8_t start[4] = {0xC0, 0x00, thirdByte, 0x00};
    for (int i = 0; i < 4; ++i) {
        if (sendByte(start[i]) != 0)
            return code::kReadStart0 + i;
    }
    uint8_t r = 0;
    if (receiveBytes(&r, 1) != 0)
        return code::kReadStartReply;
    return r == 'S' ? code::kOk : code::kReadStartNotS;
}

// ---- readback --------------------------------------------------------------------------------

int32_t FirmwareLoader::ReadBackSectors(bool downloadDone, bool writeAll)
{
    // After a download the readback is already open, so startReadback and onTransferStart are left
    // out below. The image buffer receives the bytes read: afterwards m_image no longer holds the
    // firmware, but the sectors read, and zeros elsewhere.
    const int type = m_image.flashType;
    const std::optional<SectorLayout> layout = sectorLayout();
    if (!layout)
        return code::kFlashTypeUnsized;
    const auto [flashSize, sectorSize, sectors, base] = *layout;

    // What the flash should hold: what the download in this call sent, else the image read.
    if (!downloadDone || m_sent.size() != flashSize) {
        m_sent.assign(m_image.bytes.begin(), m_image.bytes.begin() + flashSize);
        m_sentSectors.assign(sectors, false);
        for (uint32_t s = 0; s < sectors; ++s)
            m_sentSectors[s] = sectorMarked(s) || writeAll;
        // The download table is built during a download; without one its bytes are unknown here.
        if (m_image.hasInfoBlock && type != 0 && type != 1) {
            for (uint32_t s = 0; s < sectors; ++s) {
                const uint32_t a = base + s * sectorSize;
                // Takes out each sector the 128 table bytes touch: a table at 0x8040 with 128-byte
                // sectors takes out those at 0x8000 and 0x8080.
                if (a < static_cast<uint64_t>(m_image.tableAddress) + 128 && a + sectorSize > m_image.tableAddress)
                    m_sentSectors[s] = false;
            }
        }
        if (type == 0 || type == 1)
            m_sentSectors[sectors - 1] = false;
    }

    // Must come after m_sent was taken from the same buffer. The sector marks are still needed
    // below to choose what is read.
    std::fill(m_image.bytes.begin(), m_image.bytes.end(), 0);
    if (writeAll) {
        // Where the map is halved, two neighbouring sectors share a mark: sectors 6 and 7 both set
        // mark 3.
        for (uint32_t s = 0; s < sectors; ++s)
            m_image.mark(halvesSectorMap(type) ? s / 2 : s);
    }
    m_sectorsToTransfer = 0;
    for (uint32_t s = 0; s < sectors; ++s) {
        if (sectorMarked(s))
            ++m_sectorsToTransfer;
    }

    if (!downloadDone) {
        if (const int32_t e = startReadback(0x00))
            return e;
        onTransferStart(m_sectorsToTransfer, sectorSize);
    }
    const uint32_t total = m_sectorsToTransfer * (downloadDone ? 2 : 1);

    std::vector<bool> readSectors(sectors, false);
    for (uint32_t s = 0; s < sectors; ++s) {
        const uint32_t address = base + s * sectorSize;
        if ((!sectorMarked(s) && s != sectors - 1) || inProtectedWindow(address))
            continue;
        if (sendByte(0) != 0)
            return code::kReadHeaderPrefix;
        if (sendByte(static_cast<uint8_t>(address & 0x80)) != 0)
            return code::kReadHeaderAddr0;
        if (sendByte(static_cast<uint8_t>((address >> 8) & 0xFF)) != 0)
            return code::kReadHeaderAddr1;
        if (sendByte(static_cast<uint8_t>((address >> 16) & 0xFF)) != 0)
            return code::kReadHeaderAddr2;
        m_port.onSectorStarted(address, address + sectorSize - 1, total);
        const int32_t pieceCodes[4] = {code::kReadBytesA, code::kReadBytesB, code::kReadBytesC, code::kReadBytesD};
        for (uint32_t p = 0; p * kPiece < sectorSize; ++p) {
            if (receiveBytes(m_image.bytes.data() + (address - base) + p * kPiece, kPiece) != 0)
                return pieceCodes[p % 4];
        }
        uint8_t r = 0;
        if (receiveBytes(&r, 1) != 0)
            return code::kReadEnd;
        if (r != 'S')
            return code::kReadEndNotS;
        readSectors[s] = true;
    }

    // Sent before the dump and the comparison, so the exchange with the boot loader is over when a
    // mismatch is reported.
    const uint8_t stop[4] = {0x80, 0x00, 0xA0, 0x00};
    const int32_t stopCodes[3] = {code::kReadStop0, code::kReadStop1, code::kReadStop2};
    for (int i = 0; i < 4; ++i) {
        if (sendByte(stop[i]) != 0 && i < 3)
            return stopCodes[i];
    }

    // The dump of what was read replaces the last one whole, or leaves it.
    QByteArray dump;
    for (uint32_t s = 0; s < sectors; ++s) {
        if (!readSectors[s])
            continue;
        const uint32_t address = base + s * sectorSize;
        QByteArray line = QStringLiteral("%1: ").arg(address, 6, 16, QLatin1Char('0')).toUpper().toLatin1();
        for (uint32_t i = 0; i < sectorSize; ++i)
            line += hexByte(m_image.bytes[address - base + i]);
        dump += line + '\n';
    }
    saveFile(QStringLiteral("readback.txt"), dump);

    // The first byte that differs from what was sent.
    for (uint32_t s = 0; s < sectors; ++s) {
        // Sectors whose expected content is unknown, such as a table's without a download, are
        // read and dumped but not compared.
        if (!readSectors[s] || !m_sentSectors[s])
            continue;
        const uint32_t offset = s * sectorSize;
        for (uint32_t i = 0; i < sectorSize; ++i) {
            if (m_image.bytes[offset + i] != m_sent[offset + i]) {
                auto hex = [](uint32_t v, int width) {
                    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
                };
                m_detail = QStringLiteral("readback differs at address %1: sent %2, read %3")
                               .arg(hex(base + offset + i, 6), hex(m_sent[offset + i], 2),
                                    hex(m_image.bytes[offset + i], 2));
                return code::kReadbackMismatch;
            }
        }
    }
    return code::kOk;
}

} // namespace tvk::firmware
