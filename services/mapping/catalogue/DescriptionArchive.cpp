/*
 * Turns terminal descriptions into archive bytes and back. The serialize functions nest: a
 * terminal record holds channel records, which hold variable records, and each function covers
 * both directions, choosing by ar.isStoring(). The order of the fields is the format, so a change
 * in a storing branch needs its match in the reading branch. Records are written as version 260,
 * while serializeTermDesc still reads older layouts by branching on the version it finds. Read
 * errors travel as ArchiveError up to readDescriptionFileBytes, which turns them into a null
 * result and a text.
 */
#include "services/mapping/catalogue/DescriptionArchive.h"

#include <QFile>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "services/mapping/catalogue/TermDescriptions.h"

namespace tvk::mapping {

namespace {

// The least a variable record takes: the version, an empty text array and five numbers.
constexpr int kMinVarRecordBytes = 4 + 2 + 5 * 4;
// Only the support number is certain: the channel record behind it is left out when a terminal has
// no channels.
constexpr int kMinBusEntryBytes = 4;

} // namespace

void serializeVarDesc(VarDesc& v, Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeTextArray(v.names);
        ar.writeI32(v.size);
        ar.writeI32(v.inOut);
        ar.writeI32(v.offs);
        ar.writeI32(v.type);
        ar.writeI32(v.flags);
        return;
    }
    ar.readSchema("a variable description");
    v.names = ar.readTextArray();
    v.size = ar.readI32();
    v.inOut = ar.readI32();
    v.offs = ar.readI32();
    v.type = ar.readI32();
    v.flags = ar.readI32();
}

void serializeChannelDesc(ChannelDesc& c, Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeTextArray(c.names);
        ar.writeI32(c.sizeIn);
        ar.writeI32(c.sizeOut);
        ar.writeI32(static_cast<int32_t>(c.variables.size()));
        for (VarDesc& v : c.variables)
            serializeVarDesc(v, ar);
        ar.writeI32(static_cast<int32_t>(c.parameter.size()));
        ar.writeBytes(c.parameter);
        return;
    }
    ar.readSchema("a channel description");
    c.names = ar.readTextArray();
    c.sizeIn = ar.readI32();
    c.sizeOut = ar.readI32();
    c.variables.clear();
    const int count = ar.readRecordCount(kMinVarRecordBytes, "variable descriptions");
    for (int i = 0; i < count; ++i) {
        VarDesc v;
        serializeVarDesc(v, ar);
        c.variables.push_back(v);
    }
    // Only a positive length assigns parameter; otherwise it keeps its old content, so the caller
    // must hand in a fresh ChannelDesc, as serializeTermDesc does.
    const int32_t length = ar.readI32();
    if (length >= 1)
        c.parameter = ar.readBytes(length);
}

void serializeTermDesc(TermDesc& d, Archive& ar, BusLayout layout)
{
    if (ar.isStoring()) {
        const int buses = layout == BusLayout::FiveBuses ? 5 : kFieldbusCount;
        ar.writeI32(260);
        ar.writeTextArray(d.names);
        ar.writeText(d.abbreviation);
        ar.writeU32(d.typeWord);
        ar.writeI32(d.bitTerm);
        ar.writeI32(d.group);
        ar.writeI32(d.channelCount);
        ar.writeI32(d.image);
        ar.writeU16(d.table9Word(false));
        ar.writeI32(buses);
        for (int b = 0; b < buses; ++b) {
            ar.writeI32(d.busSupported[static_cast<size_t>(b)]);
            // Without channels an entry is just its support number. The reader repeats this test
            // on channelCount, so that field must come before the entries.
            if (d.channelCount > 0)
                serializeChannelDesc(d.busChannels[static_cast<size_t>(b)], ar);
        }
        return;
    }
    const int version = ar.readSchema("a terminal description");
    d.names = ar.readTextArray();
    d.abbreviation = ar.readText();
    d.typeWord = ar.readU32();
    d.bitTerm = ar.readI32();
    d.group = ar.readI32();
    d.channelCount = ar.readI32();
    d.image = ar.readI32();
    if (version > 3)
        d.table9Entry = ar.readU16();
    // Version 2 has one more number here; it is read and dropped so that the entry count behind it
    // is read from the right position.
    if (version == 2)
        ar.readI32();
    // The whole word is compared, so a word with higher bits set stays as it is. 1752 becomes 1751
    // with bit 24 set, 16778967, which no other row matches.
    if (version < 3) {
        static const std::pair<uint32_t, uint32_t> renamed[] = {
            {1752, 1751}, {5552, 5551}, {6555, 6551}, {6585, 6581}, {6505, 6501}};
        for (const auto& [from, to] : renamed)
            if (d.typeWord == from)
                d.typeWord = to | (1u << 24);
    }
    const int buses = ar.readRecordCount(kMinBusEntryBytes, "fieldbus entries");
    if (buses > kFieldbusCount)
        ar.fail(ArchiveError::Generic, QStringLiteral("%1 fieldbus entries, at most %2 are known").arg(buses).arg(kFieldbusCount));
    // A record may hold fewer entries, five with BusLayout::FiveBuses; the rest then stay at 0
    // with empty channels.
    d.busSupported.fill(0);
    d.busChannels.fill(ChannelDesc());
    for (int b = 0; b < buses; ++b) {
        d.busSupported[static_cast<size_t>(b)] = ar.readI32();
        // Records before version 5 carry a channel record in each entry, even for a terminal
        // without channels.
        if (version < 5 || d.channelCount > 0)
            serializeChannelDesc(d.busChannels[static_cast<size_t>(b)], ar);
    }
    // Compared only once all fields are read. A stored entry that equals table9Word(true) is not
    // kept but goes back to 0.
    if (d.table9Entry != 0 && d.table9Entry == d.table9Word(true))
        d.table9Entry = 0;
}

QByteArray catalogueArchive(const TermDescriptions& catalogue, BusLayout layout)
{
    Archive ar(nullptr);
    ar.writeI32(260);
    ar.writeI32(static_cast<int32_t>(catalogue.size()));
    for (const auto& d : catalogue.terminals())
        serializeTermDesc(*d, ar, layout);
    return ar.data();
}

// The version appears twice, here for the file and again at the start of the record;
// readDescriptionFileBytes reads both in that order.
QByteArray descriptionFileBytes(TermDesc& desc, BusLayout layout)
{
    Archive ar(nullptr);
    ar.writeU32(260);
    serializeTermDesc(desc, ar, layout);
    return ar.data();
}

bool writeDescriptionFile(const QString& path, TermDesc& desc, BusLayout layout, QString* error)
{
    QString why;
    if (!files::writeWholeFile(path, descriptionFileBytes(desc, layout), &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

std::unique_ptr<TermDesc> readDescriptionFileBytes(const QByteArray& bytes, QString* error)
{
    auto desc = std::make_unique<TermDesc>();
    Archive ar(bytes, nullptr);
    try {
        ar.readSchema("a terminal description file");
        serializeTermDesc(*desc, ar);
    } catch (const ArchiveError& e) {
        // The reader raises only this error; the partly read description is dropped.
        if (error)
            *error = e.text();
        return nullptr;
    }
    return desc;
}

std::unique_ptr<TermDesc> readDescriptionFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!files::readBoundedFile(path, kMaxDescriptionFileBytes, bytes, error))
        return nullptr;
    auto desc = readDescriptionFileBytes(bytes, error);
    // The parser knows no path, so it is added here; a failure of readBoundedFile has already
    // returned with its own text.
    if (!desc && error)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return desc;
}

} // namespace tvk::mapping
