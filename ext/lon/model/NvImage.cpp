/*
 * Translates between a project and the byte image of a terminal slot. BuildImage writes a part of
 * varying length from offset 5, then the configuration block at fixed offsets, and last the CRC
 * over both. TakeOverImage goes the other way and relies on the same offsets, so a change in one
 * needs the same change in the other. It takes back types, directions, names and the model number,
 * while the polled, sync and spare flags become 0. The image holds SNVT numbers but the project
 * holds list positions, and the SNVT list converts between them.
 */
#include "ext/lon/model/NvImage.h"

#include <cstring>

#include "ext/lon/model/SnvtList.h"

namespace tvk::lon {

namespace {

constexpr uint8_t kConfigConstants[] = {0x25, 0x2E, 0x08, 0x05, 0x0C, 0x0E, 0x0F};

} // namespace

uint16_t ImageCrc(std::span<const uint8_t> bytes)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        // Each byte enters at the top of the register, as the bits are taken highest first.
        crc ^= static_cast<uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return static_cast<uint16_t>(~crc);
}

std::vector<QString> selfDocTexts(const LonProject& project)
{
    std::vector<QString> out;
    bool firstOut = true;
    bool firstIn = true;
    // One counter serves both directions: out, in, out, in gives "@0|1", "@0|3", "@0#100",
    // "@0#101".
    int counter = 100;
    for (const NvRecord& r : project.used()) {
        if (r.isOutput() && firstOut) {
            out.push_back(QStringLiteral("@0|1"));
            firstOut = false;
        } else if (!r.isOutput() && firstIn) {
            out.push_back(QStringLiteral("@0|3"));
            firstIn = false;
        } else {
            out.push_back(QStringLiteral("@0#%1").arg(counter++));
        }
    }
    return out;
}

bool allTypesKnown(const LonProject& project, const SnvtList& snvt)
{
    for (const NvRecord& r : project.used()) {
        if (!snvt.at(r.snvtIndex))
            return false;
    }
    return true;
}

void BuildImage(LonProject& project, const SnvtList& snvt, QByteArray& buffer, bool withNames)
{
    if (buffer.size() < kBufferSize)
        buffer.resize(kBufferSize, '\0');
    // Starts as zeros, so that gaps between the parts, and the CRC bytes until the CRC is known,
    // are 0.
    std::array<uint8_t, kImageSize> img{};
    const int n = project.count;
    // The type bytes begin behind a head of five bytes, whose length field can be filled only when
    // the end is known.
    int p = 5;
    auto append = [&](const QByteArray& bytes) {
        std::memcpy(img.data() + p, bytes.constData(), static_cast<size_t>(bytes.size()));
        p += static_cast<int>(bytes.size());
    };
    for (const NvRecord& r : project.used()) {
        const SnvtEntry* e = snvt.at(r.snvtIndex);
        // A plain variable gives 0x8E, a sync one 0xCE, a polled one 0xAE and one with both 0xEE.
        img[static_cast<size_t>(p)] = static_cast<uint8_t>(0x8E | (r.sync ? 0x40 : 0) | (r.polled ? 0x20 : 0));
        img[static_cast<size_t>(p + 1)] = e ? e->number : 0;
        p += 2;
    }
    // These two texts are 7 and 9 characters long, which puts the project name at 5 + 2n + 16 = 21
    // + 2n. TakeOverImage looks for it there, so their lengths must not change alone.
    append("&3.2@5;");
    append("QT6251 - ");
    for (int i = 0; i < kNameLength && project.name[static_cast<size_t>(i)] != 0; ++i)
        img[static_cast<size_t>(p++)] = project.name[static_cast<size_t>(i)];
    img[static_cast<size_t>(p++)] = 0;
    for (const QString& text : selfDocTexts(project)) {
        // A variable takes at most 8 bytes here ("@0#100" and two more), so even 62 of them end
        // well before offset 1024.
        img[static_cast<size_t>(p++)] = 0x10;
        append(text.toLatin1());
        img[static_cast<size_t>(p++)] = 0;
    }
    img[static_cast<size_t>(p++)] = '~';
    img[0] = static_cast<uint8_t>(p >> 8);
    img[1] = static_cast<uint8_t>(p & 0xFF);
    img[2] = static_cast<uint8_t>(n & 0x3F);

    // The model number is put aside because assigning the prefix overwrites all eight bytes.
    const uint8_t model = project.model();
    project.programId = kProgramIdPrefix;
    project.setModel(model);
    img[1024] = static_cast<uint8_t>(28 + n);
    img[1025] = 8;
    std::memcpy(img.data() + 1028, project.programId.data(), 8);
    std::memcpy(img.data() + 1036, kConfigConstants, sizeof kConfigConstants);
    img[1044] = 0x04;
    img[1052] = 0x1F;
    img[1053] = static_cast<uint8_t>(n & 0x3F);
    for (int i = 0; i < n; ++i) {
        const NvRecord& r = project.records[static_cast<size_t>(i)];
        const SnvtEntry* e = snvt.at(r.snvtIndex);
        img[static_cast<size_t>(1054 + i)] = r.isOutput() ? 0x40 : 0;
        img[static_cast<size_t>(1152 + 2 * i)] = e ? e->length : 0;
        img[static_cast<size_t>(1153 + 2 * i)] = static_cast<uint8_t>((r.isOutput() ? 0x01 : 0) | (r.spare ? 0x02 : 0)
                                                                     | (r.polled ? 0x04 : 0) | (r.sync ? 0x08 : 0));
    }
    // Runs while bytes 1026 and 1027 are still 0, so a comparison must clear them first. The names
    // lie behind the image and are not covered.
    const uint16_t crc = ImageCrc(img);
    img[1026] = static_cast<uint8_t>(crc >> 8);
    img[1027] = static_cast<uint8_t>(crc & 0xFF);

    std::memcpy(buffer.data(), img.data(), img.size());
    if (withNames) {
        for (int i = 0; i < n; ++i)
            std::memcpy(buffer.data() + kNamesOffset + 16 * i, project.records[static_cast<size_t>(i)].name.data(), 16);
    }
}

bool TakeOverImage(const QByteArray& buffer, const SnvtList& snvt, bool withNames, LonProject& project)
{
    if (buffer.size() < kBufferSize)
        return false;
    auto byte = [&](int at) { return static_cast<uint8_t>(buffer[at]); };
    const int n = byte(1053);
    // Both refusals come before the first write to the project, which is thus left as it was.
    if (n == 0 || n > kMaxNv)
        return false;
    project.records = {};
    for (int i = 0; i < n; ++i) {
        NvRecord& r = project.records[static_cast<size_t>(i)];
        r.id = static_cast<uint32_t>(i);
        if (withNames)
            std::memcpy(r.name.data(), buffer.constData() + kNamesOffset + 16 * i, 16);
        else
            r.name = TextToName(QStringLiteral("NV%1").arg(i));
        r.snvtIndex = snvt.positionOfNumber(byte(6 + 2 * i)).value_or(kUnknownSnvt);
        r.direction = (byte(1054 + i) & 0x40) ? 1 : 0;
    }
    project.name = {};
    // With 3 variables the name starts at 27: 5 bytes of head, 6 of types and 16 of fixed text.
    const int nameAt = 21 + 2 * n;
    for (int i = 0; i < kNameLength && byte(nameAt + i) != 0; ++i)
        project.name[static_cast<size_t>(i)] = byte(nameAt + i);
    // This is the eighth byte of the program ID at 1028. The first seven are neither compared nor
    // taken over.
    project.setModel(byte(1035));
    project.count = static_cast<uint16_t>(n);
    return true;
}

} // namespace tvk::lon
