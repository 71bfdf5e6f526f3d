/*
 * Writes the process-data objects of one port into the slave's ProcessData element.
 * WritePortObjects removes the port's former objects, finds where the new ones belong and calls
 * writeObject for each direction that has a length. writeObject fills an object through
 * ObjectEntries, whose entries end in AppendPdoEntry, where plcTypeOf chooses the PLC type. A
 * length without a type comes back through this chain as false, and the data are then written as
 * one octet array. The PdoPlaces are the caller's, so the insertion points carry over from one
 * port to the next.
 */
#include "ext/iolink/host/ProcessDataObjects.h"

#include <algorithm>
#include <optional>
#include <QRegularExpression>

#include "ext/iolink/host/HostXml.h"
#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/master/PortSetting.h"

namespace tvk::iolink {

namespace {

// The limit is compared with the length after widening to whole bytes, so the shortest array that
// is split has 256 bits and leaves 16 for the second entry.
constexpr int kSplitAbove = 248;   // longer octet arrays are split
constexpr int kSplitFirst = 240;

bool isSigned(const QString& typeName)
{
    // Anchored at both ends: INT and INT16 match, UINT16 and DINT do not.
    static const QRegularExpression re(QStringLiteral("^INT[0-9]*$"));
    return re.match(typeName).hasMatch();
}

// The entries of one object of a port, after the object element has been written.
class ObjectEntries {
public:
    ObjectEntries(xml::Node object, uint32_t entryIndex, const QString& dataName)
        : m_object(std::move(object)), m_index(entryIndex), m_dataName(dataName) {}

    bool entry(int subindex, int bits, const QString& name, const QString& typeName)
    {
        return AppendPdoEntry(m_object, m_index, subindex, bits, name, typeName);
    }
    // A gap has index 0 and no type name, so its length alone decides: 1 to 8, 16, 24, 32 and 64
    // bits find a type, while 12 bits return false.
    bool gap(int bits) { return AppendPdoEntry(m_object, 0, 0, bits, QString(), QString()); }

    // Every entry goes, and the data become one octet array of t bits.
    void octetArray(int subindex, int t)
    {
        // The entries written so far describe part of the same data; left in place, they would
        // count those bits twice.
        hostxml::removeChildElements(m_object, QStringLiteral("Entry"));
        AppendPdoEntry(m_object, m_index, subindex, t, m_dataName, QStringLiteral("ARRAY"));
    }

    const QString& dataName() const { return m_dataName; }

private:
    xml::Node m_object;
    uint32_t m_index;
    QString m_dataName;
};

// Record items with bit positions, in the order of their bytes; returns the length covered. The
// items are put in that order once (by position, the first of a position first); an item that lies
// before what is written already is passed over.
int writeRecord(ObjectEntries& out, const std::vector<IOLINKDATAITEM>& items, int counter, int l, int t)
{
    struct Placed {
        int64_t p;   // 8 * byte + lowest bit, counted from the start of the object
        size_t item;
    };
    std::vector<Placed> placed;
    placed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const IOLINKDATAITEM& item = items[i];
        // Offsets count from the last byte of the data and entries from the first, so the byte
        // with the item's highest bit is mirrored. With t = 32, an item of 16 bits at offset 16
        // has top = 3, q = 0 and p = 0; one of 8 bits at offset 0 has top = 0, q = 3 and p = 24.
        const int top = (item.bitOffset + item.bitLength - 1) / 8;
        const int q = (t - top * 8 - 8) / 8;
        const int low = ((item.bitOffset % 8) + 8) % 8;
        placed.push_back({8 * static_cast<int64_t>(q) + low, i});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.p < b.p; });
    int64_t pos = 0;
    for (const Placed& c : placed) {
        if (c.p < pos)
            continue;
        if (c.p != pos) {
            // A hole of, say, 12 bits has no type. The record cannot be laid out then, and the
            // length returned is t because the array has whole bytes.
            if (!out.gap(static_cast<int>(c.p - pos))) {
                out.octetArray(1, t);
                return t;
            }
            pos = c.p;
        }
        const IOLINKDATAITEM& item = items[c.item];
        if (!out.entry(counter++, item.bitLength, item.name, item.typeName)) {
            out.octetArray(1, t);
            return t;
        }
        pos += item.bitLength;
    }
    if (pos < l && !out.gap(static_cast<int>(l - pos))) {
        // The closing gap finds no type: the data become one octet array, and the padding and
        // everything after this object still follow.
        out.octetArray(1, t);
        return t;
    }
    return l;
}

void writeObject(xml::Node object, int port, bool input, const IOLINKDEVICEDESCRIPTION& d, int l)
{
    const int32_t s = d.portSetting;
    ObjectEntries out(object, static_cast<uint32_t>((input ? 0x6000 : 0x7000) + 16 * port),
                      QStringLiteral("Port%1: process data").arg(port + 1));
    // The length rounded up to whole bytes, 12 bits giving 16. Octet arrays are written with t,
    // and l is set to it wherever one replaces the single values, so that the padding below fits
    // what was written.
    const int t = (l + 7) / 8 * 8;
    int counter = 1;
    // The timestamp takes subindex 1 and moves the data to 2. Its 64 bits are four whole words, so
    // the padding at the end can be worked out from l alone.
    if (input && (s & port::timestampInput)) {
        out.entry(1, 64, QStringLiteral("Port%1: Timestamp").arg(port + 1), QStringLiteral("ULINT"));
        counter = 2;
    }
    const std::vector<IOLINKDATAITEM>& items = input ? d.processDataIn.items : d.processDataOut.items;
    if (items.empty() || (s & port::onlyOctetString)) {
        // Without items the data are first tried as one plain value: 16 bits become a UINT, while
        // 12 bits find no type and become an array of t = 16 bits. The onlyOctetString setting
        // skips the attempt.
        if ((s & port::onlyOctetString) || !out.entry(counter, l, out.dataName(), QString())) {
            out.entry(counter, t, out.dataName(), QStringLiteral("ARRAY"));
            l = t;
        }
    } else if (items.front().bitOffset == -1) {
        // An offset of -1 in the first item, as readDataItems sets it when BitOffs is absent,
        // means items without positions. They follow one another in list order, and the sum of
        // their lengths replaces l.
        int written = 0;
        bool fellBack = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const IOLINKDATAITEM& item = items[i];
            if (!out.entry(counter + static_cast<int>(i), item.bitLength, item.name, item.typeName)) {
                out.octetArray(counter, t);
                fellBack = true;
                break;
            }
            written += item.bitLength;
        }
        l = fellBack ? t : written;
    } else {
        l = writeRecord(out, items, counter, l, t);
    }
    if (l % 8 != 0)
        out.gap(8 - l % 8);
    // rest is taken from l as it was before the gap above. l = 4 got 4 bits there, and rest = 12
    // adds 8 more to reach 16; l = 12 got 4 bits and rest = 4 adds none; l = 16 gives rest = 16
    // and needs nothing.
    const int rest = 16 - l % 16;
    if (rest >= 8 && rest <= 15)
        out.gap(8);
}

} // namespace

PlcType plcTypeOf(int bitLength, const QString& typeName)
{
    // Tested before the switch because an array is not bound to the lengths listed there: 12 bits
    // give 2 bytes, ARRAY [0..1] OF USINT and a length of 16.
    if (typeName.contains(QLatin1String("ARRAY"))) {
        const int bytes = (bitLength + 7) / 8;
        return {QStringLiteral("ARRAY [0..%1] OF USINT").arg(bytes - 1), QStringLiteral("0"), bytes * 8};
    }
    const bool sign = isSigned(typeName);
    switch (bitLength) {
    case 1: return {QStringLiteral("BOOL"), QStringLiteral("0"), 1};
    case 2: case 3: case 4: case 5: case 6: case 7:
        return {QStringLiteral("BIT%1").arg(bitLength), QStringLiteral("0"), bitLength};
    case 8: return {QStringLiteral("BYTE"), QStringLiteral("0"), 8};
    case 16: return {sign ? QStringLiteral("INT") : QStringLiteral("UINT"), QStringLiteral("1"), 16};
    case 24: return {QStringLiteral("UINT24"), QStringLiteral("0"), 24};
    case 32: return {sign ? QStringLiteral("DINT") : QStringLiteral("UDINT"), QStringLiteral("3"), 32};
    case 64: return {sign ? QStringLiteral("LINT") : QStringLiteral("ULINT"), QStringLiteral("3"), 64};
    default: return {};
    }
}

bool AppendPdoEntry(xml::Node object, uint32_t index, int subindex, int bitLength, const QString& name,
                    const QString& typeName)
{
    const PlcType type = plcTypeOf(bitLength, typeName);
    if (type.dataType.isEmpty())
        return false;
    // The first entry's DataType still names the whole array: 256 bits give BitLen 240 with ARRAY
    // [0..31] OF USINT, followed by an entry of index 0 with the other 16 bits.
    const bool split = typeName.contains(QLatin1String("ARRAY")) && type.bitLength > kSplitAbove;
    xml::Node entry = object.appendElement(QStringLiteral("Entry"));
    hostxml::hex(entry, QStringLiteral("Index"), index);
    hostxml::decimal(entry, QStringLiteral("SubIndex"), subindex);
    hostxml::decimal(entry, QStringLiteral("BitLen"), split ? kSplitFirst : type.bitLength);
    if (!name.isEmpty())
        hostxml::text(entry, QStringLiteral("Name"), name);
    xml::Node dataType = hostxml::text(entry, QStringLiteral("DataType"), type.dataType);
    dataType.setAttribute(QStringLiteral("SwapData"), type.swapData);
    if (split) {
        xml::Node rest = object.appendElement(QStringLiteral("Entry"));
        hostxml::hex(rest, QStringLiteral("Index"), 0);
        hostxml::decimal(rest, QStringLiteral("BitLen"), type.bitLength - kSplitFirst);
    }
    return true;
}

void WritePortObjects(xml::Node processData, int port, const IOLINKDEVICEDESCRIPTION& d, PdoPlaces& places)
{
    const int64_t txIndex = 0x1A00 + port;
    const int64_t rxIndex = 0x1600 + port;
    const auto indexOf = [](const xml::Node& child) -> std::optional<int64_t> {
        const xml::Node indexNode = child.childElement(QStringLiteral("Index"));
        if (indexNode.isNull())
            return std::nullopt;
        return ParseNumberText(indexNode.text());
    };
    // The port's former objects go in one pass, holding no more than the object at hand (a removal
    // looks at every node still held); then the places of the new ones are found among the objects
    // that stay.
    for (xml::Node child = processData.firstChild(); !child.isNull();) {
        // Fetched before the removal, since a removed node no longer leads to its former sibling.
        xml::Node next = child.nextSibling();
        const std::optional<int64_t> index = indexOf(child);
        if (index && (*index == txIndex || *index == rxIndex))
            processData.removeChild(child);
        child = std::move(next);
    }
    // The last match in document order wins. For port 1 with 0x1A00, 0x1A02 and 0x1600 present in
    // that order, the input goes behind 0x1A00, and the output is placed behind 0x1A02 first and
    // then behind 0x1600.
    for (const xml::Node& child : processData.childNodes()) {
        const std::optional<int64_t> index = indexOf(child);
        if (!index)
            continue;
        const xml::Node after = child.nextSibling();
        if (*index >= 0x1A04) {
            places.input = after;
            places.output = after;
        } else if (*index >= 0x1A00 && *index < txIndex) {
            places.input = after;
        } else if (*index > txIndex && *index <= 0x1A03) {
            places.output = after;
        } else if (*index >= 0x1600 && *index < rxIndex) {
            places.output = after;
        }
    }
    const int inBits = lengthCodeBits(d.pdInLengthCode);
    const int outBits = lengthCodeBits(d.pdOutLengthCode);
    auto object = [&](bool input, int bits) {
        // A direction of length 0 gets no object; its former one has been removed above.
        if (bits == 0)
            return;
        xml::Node o = hostxml::insertBefore(processData, input ? places.input : places.output,
                                            input ? QStringLiteral("TxPdo") : QStringLiteral("RxPdo"));
        o.setAttribute(QStringLiteral("Sm"), input ? QStringLiteral("3") : QStringLiteral("2"));
        hostxml::hex(o, QStringLiteral("Index"), static_cast<uint32_t>(input ? txIndex : rxIndex));
        hostxml::text(o, QStringLiteral("Name"), QStringLiteral("IO-Link Port%1").arg(port + 1));
        writeObject(o, port, input, d, bits);
    };
    // Input comes first: where both places are the same node, each object is inserted before it,
    // and the TxPdo ends up ahead of the RxPdo.
    object(true, inBits);
    object(false, outBits);
}

} // namespace tvk::iolink
