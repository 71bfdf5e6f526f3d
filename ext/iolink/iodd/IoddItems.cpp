// The datatype layer of the IODD reader: a datatype resolved from its reference, a data item filled
// from its datatype with its named values and record items.
#include "ext/iolink/iodd/IoddItems.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "ext/iolink/iodd/Encodings.h"

namespace tvk::iolink {

namespace ioddread {

// Turns a datatype element of an IODD into one data item, chosen by a position that counts from 0.
// FillDataItem builds the lookups for texts, datatypes and record defaults, and fillItem does the
// work: it first steps from a record or array down to the element at the position, then sets type
// name, bit length and default by that element's simple type. The step down goes through resolve,
// where a datatype written inside the element wins over a DatatypeRef, which is looked up by its
// id. An empty node from resolve makes fillItem return false.
xml::Node resolve(const IoddSelector& my, const xml::Node& element, const DatatypeIndex* datatypes)
{
    if (!element)
        return {};
    if (const xml::Node d = my.one(element, QStringLiteral("my:Datatype")))
        return d;
    if (const xml::Node d = my.one(element, QStringLiteral("my:SimpleDatatype")))
        return d;
    if (!datatypes || !datatypes->given())
        return {};
    const xml::Node ref = my.one(element, QStringLiteral("my:DatatypeRef"));
    if (!ref)
        return {};
    return datatypes->find(attr(ref, "datatypeId"));
}

// An element without a Name gives an empty text; readSingleValues instead falls back to the raw
// value.
QString nameText(const IoddSelector& my, const xml::Node& n, const TextTable& texts)
{
    const xml::Node name = my.one(n, QStringLiteral("my:Name"));
    return name ? texts.lookup(attr(name, "textId")) : QString();
}

// Signed reading comes first. A number that only fits unsigned keeps its 64 bits, so
// 18446744073709551615 is stored as -1.
int64_t namedNumber(const QString& text)
{
    const NumberEntry n = ReadNumberEntry(text);
    if (n.isNumber()) {
        if (const std::optional<int64_t> v = n.asSigned())
            return *v;
        if (const std::optional<uint64_t> u = n.asUnsigned())
            return static_cast<int64_t>(*u);
    }
    return ParseNumberText(text);
}

// "true" counts in any case and anywhere in the text, otherwise only the number 1 does: "TRUE" and
// "1" are true, "2" is not.
bool isTrueText(const QString& text)
{
    return text.toLower().contains(QLatin1String("true")) || ParseNumberText(text) == 1;
}

// Appends to item.singleValues without clearing it; fillItem empties the list beforehand.
void readSingleValues(const IoddSelector& my, const xml::Node& datatype, const TextTable& texts, bool boolean,
                      IOLINKDATAITEM& item)
{
    for (const xml::Node& sv : my.all(datatype, QStringLiteral("my:SingleValue"))) {
        IOLINKSINGLEVALUE v;
        const QString value = attr(sv, "value");
        v.text = value;
        if (const xml::Node name = my.one(sv, QStringLiteral("my:Name")))
            v.text = texts.lookup(attr(name, "textId"));
        v.value = boolean ? (isTrueText(value) ? 1 : 0) : namedNumber(value);
        item.singleValues.push_back(v);
    }
}

// A missing attribute means that access by subindex is supported; only an explicit "false", in any
// case, refuses it.
bool accessBySubindexRefused(const xml::Node& datatype)
{
    return has(datatype, "subindexAccessSupported") && attr(datatype, "subindexAccessSupported").toLower() == QLatin1String("false");
}

// Position must not be negative, as it indexes the record list. With records null the record items
// are selected from the datatype here; a caller that walks through the positions can pass the list
// to save that selection each time. On false the item may already be partly overwritten, so its
// content must not be used.
bool fillItem(const IoddSelector& my, int position, const xml::Node& datatypeIn, const xml::NodeList* records,
              const TextTable& texts, const DatatypeIndex* datatypes, const RecordDefaults* recordDefaults,
              const QString& defaultValue, const QString& accessRights, IOLINKDATAITEM& item)
{
    item.singleValues.clear();
    if (!datatypeIn)
        return false;
    xml::Node datatype = datatypeIn;
    QString type = xsiAttribute(datatype, QStringLiteral("type"));
    item.subindex = 0;
    item.bitOffset = 0;
    item.accessRights = accessRights;
    item.encoding.clear();
    bool composite = false;
    bool array = false;
    int64_t count = 0;
    QString def = defaultValue;

    if (type == QLatin1String("RecordT")) {
        // Declared outside the inner block because records may point to it until the record item
        // has been read.
        xml::NodeList own;
        if (!records) {
            own = my.all(datatype, QStringLiteral("my:RecordItem"));
            records = &own;
        }
        if (position >= static_cast<int>(records->size()))
            return false;
        const xml::Node& record = (*records)[static_cast<size_t>(position)];
        item.subindex = number(record, "subindex");
        item.bitOffset = number(record, "bitOffset");
        // The record item's own restriction replaces the caller's access rights, before the " s"
        // mark is added: "ro" becomes "ro s".
        if (has(record, "accessRightRestriction"))
            item.accessRights = attr(record, "accessRightRestriction");
        // A default given for this subindex takes precedence over defaultValue, which stays in
        // force when there is none.
        if (recordDefaults) {
            if (const QString* given = recordDefaults->find(item.subindex))
                def = *given;
        }
        // Must be read before datatype is replaced by the record item's own, since the attribute
        // stands on the record.
        if (accessBySubindexRefused(datatype))
            item.accessRights += QStringLiteral(" s");
        item.name = nameText(my, record, texts);
        datatype = resolve(my, record, datatypes);
        if (!datatype)
            return false;
        type = xsiAttribute(datatype, QStringLiteral("type"));
        composite = true;
    } else if (type == QLatin1String("ArrayT")) {
        count = ParseNumberText(attr(datatype, "count"));
        if (position >= count)
            return false;
        if (accessBySubindexRefused(datatype))
            item.accessRights += QStringLiteral(" s");
        datatype = resolve(my, datatype, datatypes);
        if (!datatype)
            return false;
        type = xsiAttribute(datatype, QStringLiteral("type"));
        // Array subindexes count from 1, so position 0 is subindex 1.
        item.subindex = position + 1;
        composite = true;
        array = true;
    }
    // A simple datatype is a single item, found at position 0 only.
    if (position != 0 && !composite)
        return false;

    if (type == QLatin1String("BooleanT")) {
        item.typeName = QStringLiteral("BOOL");
        item.bitLength = 1;
        // An empty default stays empty, so that "no default" is not turned into "0".
        if (!def.isEmpty())
            def = isTrueText(def) ? QStringLiteral("1") : QStringLiteral("0");
        readSingleValues(my, datatype, texts, true, item);
    } else if (type.contains(QLatin1String("IntegerT"))) {
        // Matches signed and unsigned integers alike; the leading U decides the name, so a
        // UIntegerT of 12 bits becomes "UINT12".
        item.bitLength = number(datatype, "bitLength");
        item.typeName = (type.startsWith(QLatin1Char('U')) ? QStringLiteral("UINT") : QStringLiteral("INT"))
                        + QString::number(item.bitLength);
        readSingleValues(my, datatype, texts, false, item);
    } else if (type == QLatin1String("Float32T")) {
        item.typeName = QStringLiteral("Float");
        item.bitLength = 32;
    } else if (type == QLatin1String("StringT")) {
        item.typeName = QStringLiteral("String");
        item.bitLength = octetBits(ParseNumberText(attr(datatype, "fixedLength")));
        // "UTF-8" or "US-ASCII": the bytes of the value are read and written in it.
        item.encoding = attr(datatype, "encoding").trimmed();
    } else if (type == QLatin1String("OctetStringT")) {
        item.typeName = QStringLiteral("OctetString");
        item.bitLength = octetBits(ParseNumberText(attr(datatype, "fixedLength")));
        // Leaves bare hex octets parted by blanks: "0x01,0x02" becomes "01 02".
        def.remove(QStringLiteral("0x")).remove(QStringLiteral("0X")).replace(QLatin1Char(','), QLatin1Char(' '));
    } else if (type == QLatin1String("TimeT")) {
        item.typeName = QStringLiteral("Time");
        item.bitLength = 64;
        def.clear();
    } else if (type == QLatin1String("TimeSpanT")) {
        item.typeName = QStringLiteral("Timespan");
        item.bitLength = 64;
        def.clear();
    } else if (type.contains(QLatin1String("ProcessDataInUnionT")) || type.contains(QLatin1String("ProcessDataOutUnionT"))) {
        if (position != 0)
            return false;
        item.typeName = QStringLiteral("OctetString");
        def.clear();
    } else {
        // Also reached by a record or array nested in another one: only one level is unfolded.
        return false;
    }
    item.defaultValue = def;
    item.value = def;
    // Done last because the element's bit length is known only now. The first element lies at the
    // highest offset: with 4 elements of 8 bits, subindex 1 gets (4 - 1) * 8 = 24 and subindex 4
    // gets 0.
    if (array) {
        // Both factors kept within 32 bits, so that a count from a broken file cannot overflow the product.
        const int64_t before = std::min<int64_t>(count - item.subindex, std::numeric_limits<int32_t>::max());
        item.bitOffset = bitsMember(before * item.bitLength);
    }
    return true;
}

} // namespace ioddread

using ioddread::DatatypeIndex;
using ioddread::RecordDefaults;

// Builds an index for this one call; code that resolves many elements can share one index through
// resolve.
xml::Node ResolveDatatype(const IoddSelector& my, const xml::Node& element, const xml::NodeList* datatypes)
{
    const DatatypeIndex index(datatypes);
    return resolve(my, element, &index);
}

bool FillDataItem(const IoddSelector& my, int position, const xml::Node& datatype, const xml::NodeList& texts,
                  const xml::NodeList* datatypes, const xml::NodeList* recordItemInfos, const QString& defaultValue,
                  const QString& accessRights, IOLINKDATAITEM& item)
{
    const DatatypeIndex index(datatypes);
    // Without recordItemInfos a null pointer is passed on, and record items then take
    // defaultValue.
    const std::optional<RecordDefaults> defaults = recordItemInfos ? std::optional<RecordDefaults>(RecordDefaults(*recordItemInfos))
                                                                   : std::nullopt;
    return fillItem(my, position, datatype, nullptr, TextTable(texts), &index, defaults ? &*defaults : nullptr,
                    defaultValue, accessRights, item);
}

} // namespace tvk::iolink
