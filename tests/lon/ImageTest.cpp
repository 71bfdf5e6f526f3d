// The terminal image: layout, CRC and the take-over of an uploaded image.
#include <gtest/gtest.h>

#include "LonFixture.h"
#include "ext/lon/model/NvImage.h"

using namespace tvk::lon;
using tvk::test::makeProject;
using tvk::test::shippedSnvtList;

namespace {

// Checks the byte image that BuildImage writes for a project and the way back through
// TakeOverImage. Bytes are compared at fixed offsets, so a moved field fails at once. The round
// trip builds an image from one project and takes it over into another, while the last two tests
// write just the count and SNVT number bytes by hand to reach values that a normal build would not
// give.
std::span<const uint8_t> bytesOf(const QByteArray& b, int from, int count)
{
    // The span looks into b's own memory, so b must outlive it and must not be resized meanwhile.
    // The range is not checked here.
    return {reinterpret_cast<const uint8_t*>(b.constData()) + from, static_cast<size_t>(count)};
}

// Where char is signed, 0x8E would read as -114 and not equal the expected 142; the cast avoids
// that.
uint8_t at(const QByteArray& b, int i) { return static_cast<uint8_t>(b[i]); }

} // namespace

TEST(ImageCrc, GenibusCheckValue)
{
    const QByteArray check("123456789");
    // The count of 9 covers the digits without a terminating zero.
    EXPECT_EQ(ImageCrc(bytesOf(check, 0, 9)), 0xD64E);
}

TEST(NvImage, ProjectAbWithOneOutput)
{
    LonProject p = makeProject("AB", {{"nvoSwitch", 94, true}}, 0x33);
    p.programId[0] = 0;   // the prefix is put right by the build
    QByteArray buffer(kBufferSize, '\0');
    BuildImage(p, shippedSnvtList(), buffer, false);

    EXPECT_EQ(at(buffer, 0), 0x00);
    EXPECT_EQ(at(buffer, 1), 33);
    EXPECT_EQ(at(buffer, 2), 1);
    EXPECT_EQ(at(buffer, 5), 0x8E);
    // The image holds the SNVT number, not the list index: index 94 is stored as 95.
    EXPECT_EQ(at(buffer, 6), 95);
    EXPECT_EQ(buffer.mid(7, 16), QByteArray("&3.2@5;QT6251 - "));
    EXPECT_EQ(buffer.mid(23, 3), QByteArray("AB\0", 3));
    EXPECT_EQ(buffer.mid(26, 7), QByteArray("\x10@0|1\0~", 7));
    EXPECT_EQ(at(buffer, 33), 0);
    EXPECT_EQ(at(buffer, 1024), 29);
    EXPECT_EQ(at(buffer, 1025), 8);
    EXPECT_EQ(buffer.mid(1028, 8), QByteArray::fromHex("8ff9c24600020433"));
    EXPECT_EQ(buffer.mid(1036, 9), QByteArray::fromHex("252e08050c0e0f0004"));
    EXPECT_EQ(at(buffer, 1052), 0x1F);
    EXPECT_EQ(at(buffer, 1053), 1);
    EXPECT_EQ(at(buffer, 1054), 0x40);
    EXPECT_EQ(at(buffer, 1152), 2);
    EXPECT_EQ(at(buffer, 1153), 0x01);
    // The build also corrects the project itself: the first byte, set to 0 above, is 0x8F again,
    // and the last is the model 0x33.
    EXPECT_EQ(p.programId, (ProgramId{0x8F, 0xF9, 0xC2, 0x46, 0x00, 0x02, 0x04, 0x33}));

    QByteArray zeroed = buffer.left(kImageSize);
    // The CRC is computed with its own two bytes at zero, so they are cleared in a copy before
    // recomputing. It is stored high byte first: 0xD64E would give D6, then 4E.
    zeroed[1026] = 0;
    zeroed[1027] = 0;
    const uint16_t crc = ImageCrc(bytesOf(zeroed, 0, kImageSize));
    EXPECT_EQ(at(buffer, 1026), crc >> 8);
    EXPECT_EQ(at(buffer, 1027), crc & 0xFF);
}

TEST(NvImage, SelfDocumentationAndFlags)
{
    LonProject p = makeProject("", {{"a", 0, false}, {"b", 0, false}, {"c", 0, true}, {"d", 0, true}});
    // Flags are set on one input and one output, leaving the other two records at their defaults.
    p.records[1].sync = 1;
    p.records[1].polled = 1;
    p.records[2].spare = 1;
    EXPECT_EQ(selfDocTexts(p), (std::vector<QString>{"@0|3", "@0#100", "@0|1", "@0#101"}));
    QByteArray buffer(kBufferSize, '\0');
    BuildImage(p, shippedSnvtList(), buffer, false);
    EXPECT_EQ(at(buffer, 7), 0xEE);
    EXPECT_EQ(at(buffer, 1153 + 2), 0x0C);
    // Flag bytes lie two apart, so record 2 is at 1153 + 4. Its 0x03 is the output bit 0x01, seen
    // in the test above, plus 0x02 for spare.
    EXPECT_EQ(at(buffer, 1153 + 4), 0x03);
}

TEST(NvImage, NamesOnlyForLongTransfersAndTheRestKept)
{
    LonProject p = makeProject("N", {{"first", 0, true}, {"exactlySixteen16", 0, false}});
    // A fill value other than zero shows which bytes the build leaves alone.
    QByteArray buffer(kBufferSize, '\x5A');
    BuildImage(p, shippedSnvtList(), buffer, false);
    EXPECT_EQ(at(buffer, kNamesOffset), 0x5A);
    BuildImage(p, shippedSnvtList(), buffer, true);
    EXPECT_EQ(buffer.mid(kNamesOffset, 16), QByteArray("first\0\0\0\0\0\0\0\0\0\0\0", 16));
    // A name of 16 characters fills its field and has no closing zero, so a reader must stop at
    // the field's length.
    EXPECT_EQ(buffer.mid(kNamesOffset + 16, 16), QByteArray("exactlySixteen16"));
    EXPECT_EQ(at(buffer, kNamesOffset + 32), 0x5A);
}

TEST(NvImage, UploadTakeOverRoundTrip)
{
    const SnvtList& list = shippedSnvtList();
    LonProject sent = makeProject("Plant 7", {{"nvoOne", 94, true}, {"nviTwo", 138, false}, {"nvoThree", 163, true}}, 0x42);
    QByteArray buffer(kBufferSize, '\0');
    // Built with names, since the first take-over below reads them back.
    BuildImage(sent, list, buffer, true);

    LonProject named = makeProject("old", {{"x", 1, true}});
    named.records[5].id = 99;   // cleared by the take-over
    ASSERT_TRUE(TakeOverImage(buffer, list, true, named));
    EXPECT_EQ(named.nameText(), QStringLiteral("Plant 7"));
    EXPECT_EQ(named.model(), 0x42);
    ASSERT_EQ(named.count, 3);
    EXPECT_EQ(NameToText(named.records[2].name), QStringLiteral("nvoThree"));
    EXPECT_EQ(named.records[1].snvtIndex, 138u);
    EXPECT_EQ(named.records[2].snvtIndex, 163u);
    EXPECT_EQ(named.records[0].direction, 1);
    EXPECT_EQ(named.records[1].direction, 0);
    // Records beyond the count return to their defaults, so nothing of the older project lingers.
    EXPECT_EQ(named.records[5], NvRecord{});

    LonProject numbered;
    // Without names the records are numbered from zero, even though this image contains names.
    ASSERT_TRUE(TakeOverImage(buffer, list, false, numbered));
    EXPECT_EQ(NameToText(numbered.records[0].name), QStringLiteral("NV0"));
    EXPECT_EQ(NameToText(numbered.records[2].name), QStringLiteral("NV2"));
}

TEST(NvImage, UploadTakeOverLooksNumbersUp)
{
    const SnvtList& list = shippedSnvtList();
    struct Case {
        uint8_t number;
        uint32_t position;
    };
    // Every number the list holds maps onto its own entry; numbers it lacks are unknown.
    const Case cases[] = {{1, 0}, {95, 94}, {139, 138}, {140, kUnknownSnvt}, {142, kUnknownSnvt}, {143, 139},
                          {166, 162}, {167, kUnknownSnvt}, {168, 163}, {0, kUnknownSnvt}, {255, kUnknownSnvt}};
    for (const Case& c : cases) {
        QByteArray buffer(kBufferSize, '\0');
        // Byte 1053 is the record count and byte 6 the SNVT number of the first record.
        buffer[1053] = 1;
        buffer[6] = static_cast<char>(c.number);
        LonProject p;
        ASSERT_TRUE(TakeOverImage(buffer, list, false, p));
        EXPECT_EQ(p.records[0].snvtIndex, c.position) << int(c.number);
    }
}

TEST(NvImage, UploadWithImpossibleCountChangesNothing)
{
    // Zero records and counts from 63 up are tried; 255 also shows that the byte is not read as -1
    // and let through.
    for (int n : {0, 63, 255}) {
        QByteArray buffer(kBufferSize, '\0');
        buffer[1053] = static_cast<char>(n);
        LonProject p = makeProject("keep", {{"x", 1, true}});
        // A full copy, so the comparison covers the name and the records, not just the count.
        const LonProject before = p;
        EXPECT_FALSE(TakeOverImage(buffer, shippedSnvtList(), true, p));
        EXPECT_EQ(p, before);
    }
}
