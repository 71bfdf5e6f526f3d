// The firmware image readers: HEX records and passes, the descriptor, the information block, the
// dump format, and the files they refuse.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "ImageFiles.h"
#include "support/Growth.h"
#include "interfaces/FirmwareCodes.h"
#include "services/firmware/image/FlashImage.h"

using namespace tvk::firmware;
using tvk::test::hexRecord;
using tvk::test::ImageBuilder;
using tvk::test::pattern;

namespace {

// One input and its expected outcome. The text is a function, so it is built only when its case
// runs; check stays empty for refused files.
struct HexCase {
    const char* name;
    std::function<QByteArray()> text;
    int32_t result;
    std::function<void(const FlashImage&)> check;
};

} // namespace

TEST(ImageReader, HexFiles)
{
    // Sector numbers below are image offset / 128. Segment records count in 16-byte units: 0x1000
    // gives 0x10000, while 0x1800 gives 0x18000, which is no multiple of 64 KiB. The cases for the
    // second-to-last sector put data 4 bytes into it, because the descriptor starts there: its
    // first two words stay intact, and 64 bytes end before the type at +120. The file cut to 20
    // characters keeps the colon and 19 digits, so its last byte lacks the second digit.
    const HexCase cases[] = {
        {"no linear address: descriptor of segment 0",
         [] { return ImageBuilder().descriptor(0, 2).put(0x100, pattern(64, 1)).hex(); }, 0,
         [](const FlashImage& im) {
             EXPECT_EQ(im.flashType, 2);
             EXPECT_EQ(im.flashSize, 0x80000u);
             EXPECT_EQ(im.sectorSize, 128u);
             EXPECT_EQ(im.deviceCode, 0x1234);
             // The 64 bytes at 0x100 touch sector 0x100 / 128 = 2. Sector 1 gets no data and must
             // stay unmarked.
             EXPECT_TRUE(im.marked(2));
             EXPECT_FALSE(im.marked(1));
             EXPECT_EQ(im.bytes[0x100], static_cast<uint8_t>(pattern(64, 1)[0]));
             EXPECT_EQ(im.bytes[0x80], 0xFF) << "bytes the file does not give are 0xFF";
         }},
        {"type and complement that do not add up: flash type 0",
         [] { return ImageBuilder().descriptor(0, 5, 0x1234, 0, false).hex(); }, 0,
         [](const FlashImage& im) {
             // The stored words are 5 and 0, whose sum is not 0xFFFF, so type 5 is not taken over
             // and the size is that of type 0.
             EXPECT_EQ(im.flashType, 0);
             EXPECT_EQ(im.flashSize, 0x20000u);
         }},
        {"no descriptor at all: device code 0xFFFF, flash type 0",
         [] { return ImageBuilder().put(0, pattern(32, 2)).hex(); }, 0,
         [](const FlashImage& im) {
             // Two fill bytes of 0xFF read as one word.
             EXPECT_EQ(im.deviceCode, 0xFFFF);
             EXPECT_EQ(im.flashType, 0);
         }},
        {"the descriptor of the highest linear segment",
         [] { return ImageBuilder().descriptor(3, 5).put(0x10000, pattern(128, 3)).hex(); }, 0,
         [](const FlashImage& im) {
             // The data lies in segment 1 and the descriptor in segment 3, so the segment with the
             // descriptor is not the first one in the file.
             EXPECT_EQ(im.imageSegment, 3);
             EXPECT_EQ(im.flashType, 5);
             EXPECT_TRUE(im.marked(0x10000 / 128));
         }},
        {"lower-case digits",
         [] { return ImageBuilder().descriptor(0, 2).put(0x200, pattern(32, 4)).hex(true); }, 0,
         [](const FlashImage& im) { EXPECT_TRUE(im.marked(4)); }},
        {"a 32-byte record is accepted",
         [] { return hexRecord(0, 0x0000, pattern(32, 5)) + ":00000001FF\n"; }, 0,
         [](const FlashImage& im) { EXPECT_TRUE(im.marked(0)); }},
        {"a 33-byte record is refused", [] { return hexRecord(0, 0x0000, pattern(33, 5)); }, code::kHexLength1, {}},
        {"bad checksum",
         [] {
             QByteArray r = hexRecord(0, 0x0010, pattern(4, 6));
             // The last character is the line end, so size - 2 is the low checksum digit. Choosing
             // between '0' and '1' makes sure that it really changes.
             r[r.size() - 2] = r[r.size() - 2] == '0' ? '1' : '0';
             return r;
         },
         code::kHexChecksum1, {}},
        {"bad first digit", [] { return QByteArray(":G0000000\n"); }, code::kHexDigit1, {}},
        {"bad second digit", [] { return QByteArray(":0Z000000\n"); }, code::kHexDigit2, {}},
        {"a blank line is no record", [] { return hexRecord(0, 0, pattern(4, 1)) + "\n" + ":00000001FF\n"; },
         code::kHexDigit1, {}},
        {"extended segment address in 64 KiB steps",
         [] { return hexRecord(2, 0, QByteArray("\x10\x00", 2)) + hexRecord(0, 0x0080, pattern(16, 7)) + ":00000001FF\n"; }, 0,
         [](const FlashImage& im) { EXPECT_TRUE(im.marked((0x10000 + 0x80) / 128)); }},
        {"extended segment address not a multiple of 64 KiB",
         [] { return hexRecord(2, 0, QByteArray("\x18\x00", 2)); }, code::kHexSegment1, {}},
        {"data in segment 32", [] { return hexRecord(4, 0, QByteArray("\x00\x20", 2)) + hexRecord(0, 0, "x"); },
         code::kHexHighSegment, {}},
        {"a record that reaches past 2 MiB",
         [] { return hexRecord(4, 0, QByteArray("\x00\x1F", 2)) + hexRecord(0, 0xFFF0, pattern(32, 8)); },
         code::kBeyondImage, {}},
        {"a descriptor naming a flash type without sizes",
         [] { return ImageBuilder().descriptor(0, 6).hex(); }, code::kFlashTypeUnsized, {}},
        {"a descriptor naming flash type 15", [] { return ImageBuilder().descriptor(0, 15).hex(); },
         code::kFlashTypeUnsized, {}},
        {"flash type 5: the second-to-last sector is never marked",
         [] { return ImageBuilder().descriptor(15, 5).put(8190 * 128 + 4, pattern(64, 9)).hex(); }, 0,
         [](const FlashImage& im) { EXPECT_FALSE(im.marked(8190)); }},
        {"flash type 11 keeps it",
         [] { return ImageBuilder().descriptor(3, 11).put(2046 * 128 + 4, pattern(64, 9)).hex(); }, 0,
         [](const FlashImage& im) { EXPECT_TRUE(im.marked(2046)); }},
        // A file cut off: what stands after the cut would never reach the flash.
        {"a file that ends before its end record",
         [] {
             QByteArray whole = ImageBuilder().descriptor(0, 2).put(0x100, pattern(64, 1)).hex();
             // Every data record is still whole and valid; the end record alone is gone.
             return whole.left(whole.lastIndexOf(":00000001FF"));
         },
         code::kHexNoEndRecord, {}},
        {"a file cut between records, far before its end",
         [] {
             const QByteArray whole = ImageBuilder().descriptor(0, 2).put(0x100, pattern(64, 1)).hex();
             // The search starts in the middle and the + 1 keeps the line end, so the cut falls
             // between records. The text has 220 characters: the first line end from 110 on is at
             // 167, and 168 are kept. That drops the descriptor's records as well as the end
             // record.
             return whole.left(whole.indexOf('\n', whole.size() / 2) + 1);
         },
         code::kHexNoEndRecord, {}},
        {"a file cut inside a record", [] { return hexRecord(0, 0x0000, pattern(16, 5)).left(20); }, code::kHexDigit2, {}},
        {"an empty file", [] { return QByteArray(); }, code::kHexNoEndRecord, {}},
        {"records after the end record are not read",
         [] { return ImageBuilder().descriptor(0, 2).hex() + hexRecord(0, 0x400, pattern(8, 1)); }, 0,
         [](const FlashImage& im) { EXPECT_FALSE(im.marked(8)); }},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image for each case, so marks and bytes of one file cannot satisfy the checks of
        // the next.
        FlashImage image;
        EXPECT_EQ(image.readHex(c.text()), c.result);
        // Calling an empty std::function would throw, hence the test of c.check first.
        if (c.check && c.result == 0)
            c.check(image);
    }
}

// Three files go through the same FlashImage. The later ones expect hasInfoBlock to be false after
// the first set it, so a read must also drop the state of the read before.
TEST(ImageReader, InformationBlock)
{
    // Type 2: 512 KiB, 128-byte sectors. Table of 1 KiB at 0x7F000, data below keepLimit 0x400.
    const uint32_t size = 0x80000;
    ImageBuilder b;
    // Segment 7 is the last 64 KiB of the 512 KiB flash. The 0x55 bytes give the table a nonzero
    // first word, so that clearing it can be seen.
    b.descriptor(7, 2).put(0x2000, pattern(128, 1)).put(0x7F000, QByteArray(8, 0x55));
    b.infoBlock(size, 0, 0, 0x7F000, 0x7F000, 1024, 0x400);
    FlashImage image;
    ASSERT_EQ(image.readHex(b.hex()), 0);
    EXPECT_TRUE(image.hasInfoBlock);
    EXPECT_EQ(image.dword(0x7F000), 0u) << "the table's first word is cleared";
    // keepLimit 0x400 covers two blocks of 512 bytes, which are 8 sectors of 128. The file's own
    // data starts at 0x2000, sector 64, so these marks can come only from the information block.
    for (uint32_t s = 0; s < 8; ++s)
        EXPECT_TRUE(image.marked(s)) << "512-byte blocks below keepLimit: sector " << s;
    EXPECT_FALSE(image.marked(8)) << "tableSize 1024 walks two blocks only";
    // Sectors 4064 to 4067. The file gives just 8 bytes in the first of them; the other three are
    // marked through the table's address and size.
    for (uint32_t s = 0x7F000 / 128; s < 0x7F000 / 128 + 4; ++s)
        EXPECT_TRUE(image.marked(s)) << "the table's sectors";

    // One byte beyond the flash end: no information block at all.
    ImageBuilder beyond;
    beyond.descriptor(7, 2).put(0x2000, pattern(128, 1));
    // The table starts at 0x7FC00 and 1025 bytes end at 0x80001, one past the flash. The magic is
    // the usual one, so the size alone decides.
    beyond.infoBlock(size, 0, 0, 0x7F000, size - 1024, 1025, 0x400);
    ASSERT_EQ(image.readHex(beyond.hex()), 0);
    EXPECT_FALSE(image.hasInfoBlock);
    // Sector 0 has no data in the file, so it would be marked only if keepLimit were still
    // applied.
    EXPECT_FALSE(image.marked(0));

    ImageBuilder noMagic;
    // The table fits the flash here, ending at 0x7F400, which leaves the magic as the reason to
    // ignore the block.
    noMagic.descriptor(7, 2).infoBlock(size, 0, 0, 0x1000, 0x7F000, 1024, 0, 0x12345678);
    ASSERT_EQ(image.readHex(noMagic.hex()), 0);
    EXPECT_FALSE(image.hasInfoBlock);
}

namespace {

// One dump line: six upper-case address digits, a colon, and the bytes as digit pairs, each
// followed by a space, the last one too. dumpLine(0x010100, pattern(128, 2)) starts with "010100:
// 3E ".
QByteArray dumpLine(uint32_t address, const QByteArray& bytes)
{
    QByteArray line = QByteArray::number(address, 16).rightJustified(6, '0').toUpper() + ": ";
    for (char c : bytes)
        line += QByteArray(1, c).toHex().toUpper() + " ";
    return line + "\n";
}

} // namespace

TEST(ImageReader, DumpFiles)
{
    FlashImage image;
    // The first line is the base: it lands at image offset 0.
    QByteArray dump = dumpLine(0x010000, pattern(128, 1)) + dumpLine(0x010100, pattern(128, 2));
    ASSERT_EQ(image.readDump(dump), 0);
    // Offsets count from the first line's address: 0x010100 - 0x010000 = 0x100, which is sector 2.
    // The gap between the lines leaves sector 1 unmarked.
    EXPECT_TRUE(image.marked(0));
    EXPECT_FALSE(image.marked(1));
    EXPECT_TRUE(image.marked(2));
    EXPECT_EQ(image.bytes[0x100], static_cast<uint8_t>(pattern(128, 2)[0]));

    // The descriptor of the last line's segment.
    QByteArray withDescriptor(128, static_cast<char>(0xFF));
    // Offset 120 holds the type and its complement, 05 00 FA FF for type 5. Four bytes replace
    // four, so the line keeps its 128 bytes.
    withDescriptor.replace(120, 4, tvk::test::le16(5) + tvk::test::le16(0xFFFF - 5));
    ASSERT_EQ(image.readDump(dumpLine(0, pattern(128, 1)) + dumpLine(0xFF00, withDescriptor)), 0);
    EXPECT_EQ(image.flashType, 5);

    // The second address lies 0x80 below the base and would need a negative image offset.
    EXPECT_EQ(image.readDump(dumpLine(0x010000, pattern(128, 1)) + dumpLine(0x00FF80, pattern(128, 1))),
              code::kDumpRange1);
    // The line starts inside 2 MiB but ends at 0x200040, so its end must be checked as well as its
    // start.
    EXPECT_EQ(image.readDump(dumpLine(0, pattern(128, 1)) + dumpLine(0x1FFFC0, pattern(128, 1))), code::kBeyondImage);
    QByteArray shortLine = dumpLine(0, pattern(128, 1));
    // Takes off the line end and three groups of two digits and a space. 125 whole bytes remain,
    // and the reader meets the line end where the next first digit should be.
    shortLine.chop(10);
    EXPECT_EQ(image.readDump(shortLine + "\n"), code::kHexDigit1);
}

// An image file is read only when it is a regular file no larger than any image: a pipe is not
// waited on, a device that never ends and a file past the bound are refused before anything is read.
TEST(ImageReader, OnlyARegularFileOfAnImagesSizeIsRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.hex"));
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.hex"));
    {
        // The inner scope closes the file before the readers look at it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the bound, set by size alone without writing any content.
        ASSERT_TRUE(f.resize(kMaxImageFileBytes + 1));
    }
    const struct {
        QString path;
        int32_t result;
    } cases[] = {
        {pipe, code::kFileMissing},
        {QStringLiteral("/dev/zero"), code::kFileMissing},
        {big, code::kImageTooLarge},
        {dir.filePath(QStringLiteral("missing.hex")), code::kFileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FlashImage image;
        // Fails only when a path expected as missing counts as readable. For the oversized file it
        // demands nothing.
        EXPECT_FALSE(imageFileReadable(c.path) && c.result == code::kFileMissing);
        // The caller passes the code for a file that cannot be read. The oversized file must give
        // its own code instead, from both readers.
        EXPECT_EQ(image.readHexFile(c.path, code::kFileMissing), c.result);
        EXPECT_EQ(image.readDumpFile(c.path, code::kFileMissing), c.result);
    }
}

// A file of bare line ends within the bound (64 MB took 1.75 GB as a list of lines): the readers walk
// the lines without keeping them, so the memory stays near the file's own.
TEST(ImageReader, LineEndsTakeNoMemoryOfTheirOwn)
{
    for (const bool hex : {true, false}) {
        SCOPED_TRACE(hex ? "HEX" : "dump");
        const auto make = [](int n) { return QByteArray(n, '\n'); };
        int32_t result = 0;
        // The image lives inside the lambda, so each call starts with a new one and frees it on
        // return; only the result code outlives the call.
        const auto read = [&](const QByteArray& text) {
            FlashImage image;
            result = hex ? image.readHex(text) : image.readDump(text);
        };
        double ms = 0;
        double peakMiB = 0;
        // Ignores its argument: the text is always the largest size allowed, whatever number it is
        // called with.
        auto makeBig = [&make](int) { return make(static_cast<int>(kMaxImageFileBytes)); };
        tvk::test::timeAndPeak(makeBig, read, 0, ms, peakMiB);
        // Any refusal will do, since the test is about memory and time and the two readers need
        // not agree on a code.
        EXPECT_NE(result, 0) << "no record in it";
        EXPECT_LT(peakMiB, 100);
        // kTimeAllowance scales the five seconds.
        EXPECT_LT(ms, 5000 * tvk::test::kTimeAllowance);
    }
}
