/*
 * Builds the cyclic value lists of a SERCOS coupler from its placed terminals, sizes both process
 * images from them and archives them. updateItem drives this: the base class runs first,
 * buildCyclicLists then refills cyclicLists, and the image sizes are summed from the fresh lists.
 * The flags of a value decide what survives a rebuild. Loading ends in the same updateItem,
 * provided the coupler has a document and an owner.
 */
#include "services/mapping/model/couplers/Sercos.h"

#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/Ethernet.h"
#include "services/mapping/model/couplers/ModelRows.h"

namespace tvk::mapping {

namespace {

constexpr int kValueBytes = 48;

void putU16(QByteArray& b, int at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

uint16_t getU16(const QByteArray& b, int at)
{
    // Both bytes go through uint8_t because char may be signed: a low byte of 0x80 would otherwise
    // sign-extend and overwrite the high byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

void writeValues(Archive& ar, const std::vector<SercosValue>& list)
{
    ar.writeCount(static_cast<uint32_t>(list.size()));
    for (const SercosValue& v : list)
        ar.writeBytes(v.pack());
}

std::vector<SercosValue> readValues(Archive& ar)
{
    const uint32_t n = ar.readArrayCount(kValueBytes, "SERCOS values");
    std::vector<SercosValue> list;
    list.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        list.push_back(SercosValue::unpack(ar.readBytes(kValueBytes)));
    return list;
}

} // namespace

// The ident lies at byte 0, the type at 8, the flags at 10 and the name from 16, with zeros
// between. The name is cut to 31 bytes, so byte 47 stays zero and ends it.
QByteArray SercosValue::pack() const
{
    QByteArray b(kValueBytes, '\0');
    putU16(b, 0, ident);
    putU16(b, 8, type);
    b[10] = static_cast<char>(flags);
    const QByteArray text = name.left(31);
    for (int i = 0; i < text.size(); ++i)
        b[16 + i] = text[i];
    return b;
}

SercosValue SercosValue::unpack(const QByteArray& b)
{
    SercosValue v;
    v.ident = getU16(b, 0);
    v.type = getU16(b, 8);
    v.flags = static_cast<uint8_t>(b[10]);
    const QByteArray text = b.mid(16, 32);
    const qsizetype end = text.indexOf('\0');
    v.name = end < 0 ? text.left(31) : text.left(std::min<qsizetype>(end, 31));
    return v;
}

SercosCoupler::SercosCoupler(DevBoxDef* device, int type, const QString& name_, const QString& comment_, int)
    : CouplerDef(device, type, name_, comment_)
{
    static const ModelRow rows[] = {{3011, 5, 0, 1, 1}, {3012, 57, 0, 0, 1}, {3013, 5, 0, 1, 1}};
    applyModel(*this, rows, type);
    legacy = 1;
    storedWords = {1, 1};
    // An end terminal for which no description was found is destroyed with its unique_ptr, and the
    // constructor then inserts nothing.
    if (!name.isEmpty() && !(featureFlags & kEmptyListAllowed)) {
        auto end = std::make_unique<TermDef>(this, 9580, QStringLiteral("End Term"), QString(), 0);
        if (end->description)
            insertTerminal(0, std::move(end));
    }
    updateAddresses();
}

SercosCoupler::SercosCoupler() = default;

int SercosCoupler::cyclicByteSize(int direction) const
{
    int bytes = 0;
    for (const SercosValue& v : cyclicLists[direction == 0 ? 0 : 1]) {
        if (v.type == 4 || v.type == 5 || v.type == 34)
            bytes += 2;
        else if (v.type == 6 || v.type == 7 || v.type == 35)
            bytes += 4;
    }
    return bytes;
}

int SercosCoupler::deviceHeaderBits(int group) const
{
    if (group < 0 || group >= static_cast<int>(groups().size()))
        return 0;
    int bits = 0;
    for (const auto& v : groups()[static_cast<size_t>(group)]->variables())
        bits += v->bitSize;
    return bits;
}

void SercosCoupler::buildCyclicLists()
{
    std::array<std::vector<SercosValue>, 2> aside;
    for (int d = 0; d < 2; ++d) {
        // Values that were not generated here, and generated ones that carry a mark, are copied
        // before the list is cleared. The former return as they are; of the latter only the mark
        // is carried over, further down.
        for (const SercosValue& v : cyclicLists[d])
            if (!(v.flags & SercosValue::kGenerated) || (v.flags & SercosValue::kMarked))
                aside[d].push_back(v);
        cyclicLists[d].clear();
    }

    int n = 0;
    auto value = [&](int d, int type, const QString& text, int extra) {
        SercosValue v;
        // Channel numbers are 10 idents apart, which leaves room for a second value of the same
        // channel. With base 0x2000, channel 1 has its data at 0x200A and its control/status value
        // at 0x200F.
        v.ident = static_cast<uint16_t>(cyclicIdentBase + 10 * n + extra);
        v.type = static_cast<uint16_t>(type);
        v.flags = SercosValue::kGenerated;
        v.name = text.toLatin1().left(31);
        cyclicLists[d].push_back(v);
    };
    auto pair = [&](int type, const QString& text, int extra) {
        value(0, type, text, extra);
        value(1, type, text, extra);
    };
    int digitalIn = 0;
    int digitalOut = 0;
    for (const auto& t : terminals()) {
        if (!isPlaced(t.get()))
            continue;
        const int i = terminalBits(*t, 0);
        const int o = terminalBits(*t, 1);
        const int c = t->description->channelCount;
        if (t->description->bitTerm) {
            digitalIn += i;
            digitalOut += o;
            continue;
        }
        auto text = [&](const char* format) { return QString::asprintf(format, n, t->name.toLatin1().constData()); };
        // The order of these tests matters. A terminal of 2 channels with 64 bits each way also
        // meets the even-channel test, and only the empty branch before it keeps it out of the
        // lists.
        if (c == 1 && i == 48 && o == 48) {
            pair(5, text("Chn %d: '%s' C/S"), 5);
            pair(7, text("Chn %d: '%s' Data"), 0);
            ++n;
        } else if (i == o && i % 32 == 0 && o % 32 == 0 && c == i / 32) {
            // one 32-bit value per channel that the drive exchanges on its own
        } else if (c % 2 == 0 && i % 32 == 0 && o % 32 == 0) {
            // A value may span channels here: 4 channels with 64 bits each way give two 32-bit
            // pairs. With unequal sizes the outputs are numbered after the inputs.
            if (i == o) {
                for (int k = 0; k < i / 32; ++k, ++n)
                    pair(7, text("Chn %d: '%s'"), 0);
            } else {
                for (int k = 0; k < i / 32; ++k, ++n)
                    value(0, 7, text("Chn %d: '%s'"), 0);
                for (int k = 0; k < o / 32; ++k, ++n)
                    value(1, 7, text("Chn %d: '%s'"), 0);
            }
        } else if (c == 1 && i == o && i >= 96 && i % 16 == 0) {
            for (int k = 0; k < i / 16; ++k, ++n)
                pair(5, text("Word %d: '%s'"), 0);
        } else {
            // The type follows from the bits per channel: one channel of 16 bits takes type 5, one
            // of 24 bits takes type 7.
            const int typeIn = i <= 16 * c ? 5 : 7;
            const int typeOut = o <= 16 * c ? 5 : 7;
            for (int ch = 0; ch < c; ++ch) {
                if (i == o && i > 0) {
                    pair(typeIn, text("Chn %d: '%s'"), 0);
                    ++n;
                } else if (i != o) {
                    if (i > 0) {
                        value(0, typeIn, text("Chn %d: '%s'"), 0);
                        ++n;
                    }
                    if (o > 0) {
                        value(1, typeOut, text("Chn %d: '%s'"), 0);
                        ++n;
                    }
                }
            }
        }
    }
    // The bits of all bit terminals are packed into 32-bit values, rounded up: 40 input bits need
    // two, 0 bits need none.
    for (int k = 0; k < (digitalIn + 31) / 32; ++k, ++n)
        value(0, 7, QString::asprintf("Chn %d: digital inputs", n), 0);
    for (int k = 0; k < (digitalOut + 31) / 32; ++k, ++n)
        value(1, 7, QString::asprintf("Chn %d: digital outputs", n), 0);

    for (int d = 0; d < 2; ++d) {
        // Walking backwards while inserting at the front keeps the original order: A, B is
        // inserted as B, then A before it. A marked generated value is not inserted again; its
        // mark moves to the new value with the same ident and is lost if no such value arises.
        for (auto it = aside[d].rbegin(); it != aside[d].rend(); ++it) {
            if (!(it->flags & SercosValue::kGenerated)) {
                cyclicLists[d].insert(cyclicLists[d].begin(), *it);
                continue;
            }
            for (SercosValue& v : cyclicLists[d])
                if ((v.flags & SercosValue::kGenerated) && v.ident == it->ident)
                    v.flags |= SercosValue::kMarked;
        }
    }
}

void SercosCoupler::updateItem(int flag)
{
    CouplerDef::updateItem(0);
    buildCyclicLists();
    int* sizes[2] = {&inputImageSize, &outputImageSize};
    for (int d = 0; d < 2; ++d) {
        // Each image counts 16 bits before its first value. A type the document does not know adds
        // nothing, and without a document the size stays at 16.
        int bits = 16;
        for (const SercosValue& v : cyclicLists[d]) {
            const DataType* type = document ? document->types().find(v.type) : nullptr;
            bits += type ? type->bits : 0;
        }
        *sizes[d] = bits;
    }
    (void)flag;   // the devices of the model recompute nothing
}

void SercosCoupler::updateAddresses()
{
    for (const auto& g : groups()) {
        int bits = 0;
        for (const auto& v : g->variables()) {
            v->setBitOffset(bits);
            bits += v->bitSize;
        }
    }
    CouplerDef::updateAddresses();
}

void SercosCoupler::trimOwnVariables()
{
    if (groups().empty())
        return;
    VarGrpDef& g = *groups()[0];
    // Removing from the front leaves the last variable of the first group; the other groups are
    // not touched.
    while (g.variables().size() > 1)
        g.removeVariable(g.variables().front().get());
}

int SercosCoupler::terminalBitOffset(int direction, const TermDef* terminal) const
{
    return byteOrientedFirstOffset(*this, direction, terminal);
}

void SercosCoupler::serialize(Archive& ar)
{
    TreeItem::serialize(ar);
    if (ar.isStoring()) {
        ar.writeI32(333);
        ar.writeU16(sercosAddress);
        ar.writeU16(archivedWord);
        writeValues(ar, parameterList);
        writeValues(ar, cyclicLists[0]);
        writeValues(ar, cyclicLists[1]);
        // Format setting 440 selects version 325, whose data ends before the two ident bases; the
        // reader tests the same limit before it reads them.
        const int version = document && document->formatSetting() == 440 ? 325 : 452;
        ar.writeI32(version);
        if (version > 325) {
            ar.writeU16(paramIdentBase);
            ar.writeU16(cyclicIdentBase);
        }
        return;
    }
    ar.readSchema("SERCOS slave data");
    sercosAddress = ar.readU16();
    archivedWord = ar.readU16();
    parameterList = readValues(ar);
    cyclicLists[0] = readValues(ar);
    cyclicLists[1] = readValues(ar);
    const int version = ar.readSchema("SERCOS coupler");
    if (version > 325) {
        paramIdentBase = ar.readU16();
        cyclicIdentBase = ar.readU16();
    }
    // The lists have to be read in any version, since the fields after them follow in the stream.
    // Below 452 their content is then dropped, marks and values not generated here included, so
    // the rebuild starts from empty lists.
    if (version < 452) {
        cyclicLists[0].clear();
        cyclicLists[1].clear();
    }
    if (document && owner)
        updateItem(0);
}

} // namespace tvk::mapping
