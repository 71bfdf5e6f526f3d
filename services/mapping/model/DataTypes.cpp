/*
 * Holds one fixed table of built-in types and answers lookups by type code, both there and in a
 * document's catalogue. Three small builders fill the table on first use, and initBuiltIn copies
 * it into the catalogue, where further types can join it. Types name their elements and members by
 * code, not by pointer. Sizes and offsets count bits throughout.
 */
#include "services/mapping/model/DataTypes.h"

namespace tvk::mapping {

namespace {

DataType scalar(int code, const char* name, int bits, const char* declaration, const char* iec, int flags = 1)
{
    DataType t;
    t.code = code;
    t.name = QLatin1String(name);
    t.bits = bits;
    // The rows spell the tab as two characters, a backslash and a t; this makes one real tab of
    // them and leaves the %s in place.
    t.declaration = QString::fromLatin1(declaration).replace(QLatin1String("\\t"), QLatin1String("\t"));
    t.iecName = QLatin1String(iec);
    t.flags = flags;
    return t;
}

// upper is the last index, not the count: the lower bound stays 0, so UINT8ARR4 with upper 3 has
// four 8-bit elements, the 32 bits its row states. Nothing checks that product, so a new row must
// get it right.
DataType array(int code, const char* name, int bits, int element, int upper, const char* declaration,
               const char* iec)
{
    DataType t = scalar(code, name, bits, declaration, iec);
    t.dimensions = 1;
    t.elementType = element;
    t.upperBounds[0] = upper;
    return t;
}

// The size is the sum of the members, so four 16-bit members make 64 bits, while the offsets are
// kept as the row gives them.
DataType structure(int code, const char* name, std::vector<TypeMember> members)
{
    DataType t;
    t.code = code;
    t.name = QLatin1String(name);
    for (const TypeMember& m : members)
        t.bits += m.bits;
    t.members = std::move(members);
    return t;
}

// Member rows give type code, bits, offset, flags and name. Codes must stay unique: for a
// duplicate, findBuiltInDataType would return the first row but initBuiltIn would keep the last.
std::vector<DataType> buildTable()
{
    return {
        scalar(1, "BIT", 1, "unsigned char\\t%s\\t: 1", "BOOL"),
        scalar(2, "INT8", 8, "char\\t%s", "SINT"),
        scalar(3, "UINT8", 8, "unsigned char\\t%s", "BYTE"),
        scalar(4, "INT16", 16, "short\\t%s", "INT"),
        scalar(5, "UINT16", 16, "unsigned short\\t%s", "UINT"),
        scalar(90, "ENUM", 16, "unsigned short\\t%s", ""),
        scalar(6, "INT32", 32, "long\\t%s", "DINT"),
        scalar(7, "UINT32", 32, "unsigned long\\t%s", "UDINT"),
        scalar(8, "INT64", 64, "__int64\\t%s", ""),
        scalar(9, "UINT64", 64, "__int64\\t%s", ""),
        scalar(10, "FLOAT", 32, "float\\t%s", "REAL"),
        scalar(11, "DOUBLE", 64, "double\\t%s", "LREAL"),
        scalar(21, "INT24", 24, "char[3]\\t%s", ""),
        scalar(22, "UINT24", 24, "unsigned char[3]\\t%s", ""),
        scalar(31, "BIT8", 8, "unsigned char\\t%s", ""),
        scalar(33, "HIDDEN_BYTE", 8, "unsigned char\\t%s", "BYTE", 3),
        array(32, "BITARR8", 8, 1, 7, "unsigned char\\t%s", "BYTE"),
        array(34, "BITARR16", 16, 1, 15, "unsigned short\\t%s", "WORD"),
        array(35, "BITARR32", 32, 1, 31, "unsigned long\\t%s", "DWORD"),
        array(36, "UINT16ARR2", 32, 5, 1, "unsigned short\\t%s[2]", "UDINT"),
        array(37, "UINT32ARR2", 64, 7, 1, "unsigned long\\t%s[2]", ""),
        array(38, "UINT8ARR2", 16, 3, 1, "unsigned char\\t%s[2]", "UINT"),
        array(39, "UINT8ARR4", 32, 3, 3, "unsigned char\\t%s[4]", "UDINT"),
        array(81, "VARTYPE_VGXXXX_DEBUG", 128, 5, 7, "unsigned short\\t%s[8]", ""),
        structure(82, "VARTYPE_VGXXXX_CDL",
                  {{38, 16, 0, 1, QStringLiteral("cdlStarted")}, {5, 16, 16, 2, QStringLiteral("nReserved2_HIDDEN")},
                   {38, 16, 32, 1, QStringLiteral("error")}, {38, 16, 48, 1, QStringLiteral("actionCounter")}}),
        array(83, "VARTYPE_VGXXXX_CDL_ARRAY", 1024, 82, 15, "unsigned short\\t%s[8]", ""),
        structure(84, "VARTYPE_VGXXXX_CDLINFO",
                  {{3, 8, 0, 2, QStringLiteral("cdlStarted")}, {3, 8, 8, 2, QStringLiteral("nReserved_HIDDEN")},
                   {5, 16, 16, 1, QStringLiteral("cycleCounter")}, {3, 8, 32, 1, QStringLiteral("error")},
                   {3, 8, 40, 2, QStringLiteral("actionCounter")}, {5, 16, 48, 1, QStringLiteral("actualCycleTime")}}),
        array(85, "VARTYPE_VGXXXX_GLOBALSTATE", 64, 5, 3, "unsigned short\\t%s[8]", ""),
        structure(101, "VARTYPE_VG385X_PARA_DESC_IND",
                  {{5, 16, 0, 1, QStringLiteral("paraNumber")}, {3, 8, 8, 1, QStringLiteral("subindex")},
                   {3, 8, 16, 1, QStringLiteral("size")}, {7, 32, 32, 1, QStringLiteral("data")}}),
        array(102, "VARTYPE_VG385X_PARA_DESC_IND_ARRAY", 1920, 101, 29, "unsigned short\\t%s[8]", ""),
        structure(100, "VARTYPE_VG385X_PARA_IND",
                  {{3, 8, 0, 1, QStringLiteral("service")}, {3, 8, 8, 1, QStringLiteral("invokeId")},
                   {102, 1920, 16, 1, QStringLiteral("para")}}),
        structure(104, "VARTYPE_VG385X_PARA_DESC_RES",
                  {{5, 16, 0, 1, QStringLiteral("status")}, {5, 16, 16, 1, QStringLiteral("size")},
                   {7, 32, 32, 1, QStringLiteral("data")}}),
        array(105, "VARTYPE_VG385X_PARA_DESC_RES_ARRAY", 1920, 104, 29, "unsigned short\\t%s[8]", ""),
        structure(103, "VARTYPE_VG385X_PARA_RES",
                  {{3, 8, 0, 1, QStringLiteral("service")}, {3, 8, 8, 1, QStringLiteral("invokeId")},
                   {105, 1920, 16, 1, QStringLiteral("para")}}),
    };
}

} // namespace

const std::vector<DataType>& builtInDataTypes()
{
    // Built once and constant afterwards, so pointers into it stay valid until the program ends.
    static const std::vector<DataType> table = buildTable();
    return table;
}

const DataType* findBuiltInDataType(int code)
{
    for (const DataType& t : builtInDataTypes())
        if (t.code == code)
            return &t;
    return nullptr;
}

void TypeCatalogue::initBuiltIn()
{
    // These are copies, so later changes in the catalogue do not reach the shared table; an entry
    // already under a built-in code is overwritten.
    for (const DataType& t : builtInDataTypes())
        m_types[t.code] = t;
}

// out is left untouched when the code is absent.
bool TypeCatalogue::lookup(int code, DataType& out) const
{
    auto it = m_types.find(code);
    if (it == m_types.end())
        return false;
    out = it->second;
    return true;
}

// The pointer leads into the map itself: adding other types keeps it valid, clear() does not.
const DataType* TypeCatalogue::find(int code) const
{
    auto it = m_types.find(code);
    return it == m_types.end() ? nullptr : &it->second;
}

void appendStructMember(DataType& type, const TypeMember& member)
{
    // The caller's offset is ignored in favour of the current size: a 16-bit member added to a
    // 24-bit type gets offset 24, and the type grows to 40.
    TypeMember m = member;
    m.offset = type.bits;
    type.members.push_back(m);
    type.bits += m.bits;
}

bool removeStructMember(DataType& type, int index)
{
    if (index < 0 || index >= static_cast<int>(type.members.size()))
        return false;
    type.members.erase(type.members.begin() + index);
    // The remaining members are all placed anew without gaps: with sizes 8, 16 and 32, removing
    // index 1 leaves offsets 0 and 8 and a total of 40.
    type.bits = 0;
    for (TypeMember& m : type.members) {
        m.offset = type.bits;
        type.bits += m.bits;
    }
    return true;
}

} // namespace tvk::mapping
