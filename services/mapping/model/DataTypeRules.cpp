// Comparison, names, layout signature and archive form of the data types.
#include "services/mapping/archive/Archive.h"
#include "services/mapping/model/DataTypes.h"

namespace tvk::mapping {

namespace {

// The first '#' must stand exactly nine places from the end with something before it:
// "Motor#1A2B3C4D" qualifies, "#1A2B3C4D" does not. The eight characters after it are not
// examined.
bool hasSuffix(const QString& display)
{
    return display.size() > 9 && display.indexOf(QLatin1Char('#')) == display.size() - 9;
}

// Bytes above 127 count as negative on every platform because of the cast to signed char: 0xE4
// adds -28. The order of the letters has no effect, so "AB" and "BA" both give 131.
uint32_t characterSum(const QString& text)
{
    uint32_t sum = 0;
    for (char c : text.toLatin1())
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return sum;
}

// Adds the upper half to the lower and drops the carry: 0x00012345 becomes 0x2346.
uint32_t fold(uint32_t h)
{
    return ((h >> 16) + h) & 0xFFFFu;
}

uint32_t scalarSignature(int code)
{
    switch (code) {
    case 1: return 11;
    case 2: return 16;
    case 3: return 17;
    case 4: return 2;
    case 5: return 18;
    case 6: return 3;
    case 7: return 19;
    case 8: return 20;
    case 9: return 21;
    case 10: return 4;
    case 11: return 5;
    case 31: return 11;
    default: return 0;
    }
}

// Nested types deeper than this are a cycle in the catalogue, not a layout.
constexpr int kMaxTypeDepth = 32;

// The upper 16 bits tell the kind and count, 0x2000 plus the dimensions or 0x1000 plus the
// members, and the lower 16 a folded sum. Dimensions are tested first, so a type that also has
// members counts as an array.
uint32_t signatureAt(const DataType& type, const TypeCatalogue& types, bool nested, int depth)
{
    if (depth > kMaxTypeDepth)
        return 0;
    if (type.dimensions >= 1) {
        const uint32_t high = static_cast<uint32_t>(type.dimensions + 0x2000) << 16;
        uint32_t h = 0;
        if (const DataType* element = types.find(type.elementType))
            h = characterSum(element->displayName()) + signatureAt(*element, types, true, depth + 1);
        // The index is mixed in so that the order of the dimensions matters. One dimension 0..9
        // with an element type that is not found gives 0x20010009.
        for (int i = 0; i < std::min(type.dimensions, 4); ++i)
            h = (static_cast<uint32_t>(i) ^ h) + static_cast<uint32_t>(type.upperBounds[i])
                + static_cast<uint32_t>(type.lowerBounds[i]);
        return high + fold(h);
    }
    if (!type.members.empty()) {
        const uint32_t high = static_cast<uint32_t>(type.members.size() + 0x1000) << 16;
        uint32_t h = 0;
        for (size_t i = 0; i < type.members.size(); ++i) {
            const TypeMember& m = type.members[i];
            h ^= static_cast<uint32_t>(i);
            h += characterSum(m.name);
            // A member whose type is not found still counts with its name: a single member "A"
            // then gives 0x10010041. The type's name goes in without its suffix, whereas an
            // array's element counts with its full display name.
            if (const DataType* t = types.find(m.type)) {
                h += characterSum(t->baseName());
                h += signatureAt(*t, types, true, depth + 1);
            }
        }
        return high + fold(h);
    }
    // A scalar has a signature only as part of another type; asked for directly, it gives 0.
    return nested ? scalarSignature(type.code) : 0;
}

} // namespace

QString DataType::baseName() const
{
    const QString display = displayName();
    return hasSuffix(display) ? display.left(display.size() - 9) : display;
}

QString DataType::nameSuffix() const
{
    const QString display = displayName();
    return hasSuffix(display) ? display.right(8) : QString();
}

// Name, offset and flags are not compared, so renamed members still count as equal.
bool membersEqual(const TypeMember& a, const TypeMember& b)
{
    return a.type == b.type && a.bits == b.bits;
}

// Compares all four bounds, including those beyond the type's dimensions, so unused bounds must
// match too.
static bool sameLayout(const DataType& a, const DataType& b)
{
    if (a.flags != b.flags || a.elementType != b.elementType || a.dimensions != b.dimensions
        || a.attribute != b.attribute || a.bits != b.bits || a.members.size() != b.members.size())
        return false;
    for (int i = 0; i < 4; ++i)
        if (a.lowerBounds[i] != b.lowerBounds[i] || a.upperBounds[i] != b.upperBounds[i])
            return false;
    for (size_t i = 0; i < a.members.size(); ++i)
        if (!membersEqual(a.members[i], b.members[i]))
            return false;
    return true;
}

// Compares the code but not the declaration text; isSameDefinition does the reverse.
bool DataType::isEqual(const DataType& other) const
{
    return name == other.name && code == other.code && sameLayout(*this, other);
}

bool DataType::isSameDefinition(const DataType& other) const
{
    return name == other.name && declaration == other.declaration && sameLayout(*this, other);
}

uint32_t typeSignature(const DataType& type, const TypeCatalogue& types, bool nested)
{
    return signatureAt(type, types, nested, 0);
}

// Fields must be read in the order they are written. Records of schema 1 and 2 have no flags, so
// the member keeps the value it came with.
void serializeMember(TypeMember& m, Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeI32(m.type);
        ar.writeI32(m.bits);
        ar.writeI32(m.offset);
        ar.writeI32(m.flags);
        ar.writeText(m.name);
        return;
    }
    const int schema = ar.readSchema("a structure member");
    m.type = ar.readI32();
    m.bits = ar.readI32();
    m.offset = ar.readI32();
    if (schema > 2)
        m.flags = ar.readI32();
    m.name = ar.readText();
    // Schema 1 has 40 more bytes here. They are read and dropped so that the next record starts in
    // the right place.
    if (schema == 1) {
        ar.readI32();
        ar.readI32();
        ar.readBytes(32);
    }
}

void DataType::serialize(Archive& ar)
{
    // Handles both directions, so the bounds are stored and loaded in the same order.
    auto bounds = [&ar](int (&values)[4]) {
        if (ar.isStoring()) {
            for (int v : values)
                ar.writeI32(v);
        } else {
            for (int& v : values)
                v = ar.readI32();
        }
    };
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeI32(code);
        ar.writeI32(bits);
        ar.writeText(name);
        ar.writeI32(attribute);
        ar.writeI32(dimensions);
        ar.writeI32(elementType);
        ar.writeText(declaration);
        ar.writeText(iecName);
        ar.writeI32(flags);
        bounds(lowerBounds);
        bounds(upperBounds);
        ar.writeI32(static_cast<int32_t>(members.size()));
        for (TypeMember& m : members)
            serializeMember(m, ar);
        return;
    }
    // Fields that came with later schemas get a substitute when absent: empty texts, and 1 for the
    // flags.
    const int schema = ar.readSchema("a data type");
    code = ar.readI32();
    bits = ar.readI32();
    name = ar.readText();
    attribute = ar.readI32();
    dimensions = ar.readI32();
    elementType = ar.readI32();
    declaration = schema > 3 ? ar.readText() : QString();
    iecName = schema > 4 ? ar.readText() : QString();
    flags = schema > 1 ? ar.readI32() : 1;
    // Before schema 3, bit 2 is kept only for names starting with "HIDDEN_", which always get it;
    // for others it moves to bit 4, so flags 3 become 5. The name must have been read by now.
    if (schema < 3) {
        if (name.startsWith(QLatin1String("HIDDEN_")))
            flags |= 2;
        else if (flags & 2)
            flags = (flags & ~2) | 4;
    }
    bounds(lowerBounds);
    bounds(upperBounds);
    // The bounds arrays have four places, so a count outside 0 to 4 is reported as an archive
    // failure.
    if (dimensions < 0 || dimensions > 4)
        ar.fail(ArchiveError::Generic, QStringLiteral("type %1 with %2 dimensions").arg(name).arg(dimensions));
    members.clear();
    const int count = ar.readRecordCount(5 * 4 + 1, "structure members");
    for (int i = 0; i < count; ++i) {
        TypeMember m;
        serializeMember(m, ar);
        members.push_back(m);
    }
}

} // namespace tvk::mapping
