/*
 * Holds the fixed tables of variable directions and types and answers lookups by name and by code.
 * The document parser uses the name lookups to turn attribute texts into codes, and the value code
 * uses familyOf to choose how many bits to access. The type table is built on first use, because
 * the bit sizes come from the mapping model; after that nothing changes it, so row pointers stay
 * valid.
 */
#include "native/support/pd/VarTables.h"

#include <array>
#include <vector>

#include "interfaces/MapInfo.h"
#include "services/mapping/model/DataTypes.h"

namespace tvk::native {

namespace {

using namespace tvk::mapping;

// The last column is the output flag. The array size has to match the rows: a larger one would add
// zeroed rows without a name, which a search for code 0 could return.
constexpr std::array<VarDirRow, 7> kDirs{{
    {"INPUT", VARDIR_INPUT, 0},
    {"OUTPUT", VARDIR_OUTPUT, 1},
    {"DIAGNOSTIC", VARDIR_DIAGNOSTIC, 0},
    {"STATUS", VARDIR_STATUS, 0},
    {"CONTROL", VARDIR_CONTROL, 1},
    {"HIDDEN_INPUT", VARDIR_HIDDEN_INPUT, 0},
    {"HIDDEN_OUTPUT", VARDIR_HIDDEN_OUTPUT, 1},
}};

// A source row for types(), which settles the bit size and copies the rest.
struct Named {
    const char* name;
    int code;
    int ownBits;   // used only where the mapping model's table has no such code (the bit groups)
    const char* iec;
};

constexpr std::array<Named, 29> kTypeNames{{
    {"BIT", VARTYPE_BIT, 0, "BOOL"},
    {"INT8", VARTYPE_INT8, 0, "SINT"},
    {"UINT8", VARTYPE_UINT8, 0, "USINT"},
    {"INT16", VARTYPE_INT16, 0, "INT"},
    {"UINT16", VARTYPE_UINT16, 0, "UINT"},
    {"INT32", VARTYPE_INT32, 0, "DINT"},
    {"UINT32", VARTYPE_UINT32, 0, "UDINT"},
    {"INT64", VARTYPE_INT64, 0, "LINT"},
    {"UINT64", VARTYPE_UINT64, 0, "ULINT"},
    {"FLOAT", VARTYPE_FLOAT, 0, "REAL"},
    {"DOUBLE", VARTYPE_DOUBLE, 0, "LREAL"},
    {"INT24", VARTYPE_INT24, 0, "n/a"},
    {"UINT24", VARTYPE_UINT24, 0, "n/a"},
    {"BIT2", VARTYPE_BIT2, 2, "ARRAY [1..2] OF BOOL"},
    {"BIT3", VARTYPE_BIT3, 3, "ARRAY [1..3] OF BOOL"},
    {"BIT4", VARTYPE_BIT4, 4, "ARRAY [1..4] OF BOOL"},
    {"BIT5", VARTYPE_BIT5, 5, "ARRAY [1..5] OF BOOL"},
    {"BIT6", VARTYPE_BIT6, 6, "ARRAY [1..6] OF BOOL"},
    {"BIT7", VARTYPE_BIT7, 7, "ARRAY [1..7] OF BOOL"},
    {"BIT8", VARTYPE_BIT8, 0, "ARRAY [1..8] OF BOOL"},
    {"BITARR4", VARTYPE_BITARR4, 4, "ARRAY [0..3] OF BOOL"},
    {"BITARR8", VARTYPE_BITARR8, 0, "BYTE"},
    {"HIDDENBYTE", VARTYPE_HIDDENBYTE, 0, "HIDDENBYTE"},
    {"BITARR16", VARTYPE_BITARR16, 0, "WORD"},
    {"BITARR32", VARTYPE_BITARR32, 0, "DWORD"},
    {"UINT16ARR2", VARTYPE_UINT16ARR2, 0, "ARRAY [1..2] OF UINT"},
    {"UINT32ARR2", VARTYPE_UINT32ARR2, 0, "ARRAY [1..2] OF UDINT"},
    {"UINT8ARR2", VARTYPE_UINT8ARR2, 0, "ARRAY [1..2] OF USINT"},
    {"UINT8ARR4", VARTYPE_UINT8ARR4, 0, "ARRAY [1..4] OF USINT"},
}};

// Built inside a function-local static, so it runs once, also with several threads, and not before
// the first lookup. The model's size wins over ownBits; the rows keep the order of kTypeNames.
const std::vector<VarTypeRow>& types()
{
    static const std::vector<VarTypeRow> rows = [] {
        std::vector<VarTypeRow> r;
        for (const Named& n : kTypeNames) {
            const DataType* model = findBuiltInDataType(n.code);
            r.push_back({n.name, n.code, model ? model->bits : n.ownBits, n.iec});
        }
        return r;
    }();
    return rows;
}

} // namespace

// The comparison is exact, including case; an unknown name gives -1.
int varDirByName(const QString& name)
{
    for (const VarDirRow& d : kDirs)
        if (name == QLatin1String(d.name))
            return d.code;
    return -1;
}

const VarDirRow* varDirByCode(int code)
{
    for (const VarDirRow& d : kDirs)
        if (d.code == code)
            return &d;
    return nullptr;
}

// An unknown direction gives -1 rather than 0, so it counts neither as input nor as output;
// zeroedOnLeave, for one, asks for exactly 1.
int outputFlagOf(int dirCode)
{
    const VarDirRow* d = varDirByCode(dirCode);
    return d ? d->output : -1;
}

int varTypeByName(const QString& name)
{
    for (const VarTypeRow& t : types())
        if (name == QLatin1String(t.name))
            return t.code;
    return -1;
}

const VarTypeRow* varTypeByCode(int code)
{
    for (const VarTypeRow& t : types())
        if (t.code == code)
            return &t;
    return nullptr;
}

// Tells an unknown type (-1) from a known one whose size was found nowhere (0).
int bitSizeOf(int typeCode)
{
    const VarTypeRow* t = varTypeByCode(typeCode);
    return t ? t->bits : -1;
}

// The rows are static and belong to this table; callers must not free them.
const VarDirRow* varDirTable(int& count)
{
    count = static_cast<int>(kDirs.size());
    return kDirs.data();
}

const VarTypeRow* varTypeTable(int& count)
{
    count = static_cast<int>(types().size());
    return types().data();
}

// Decides how DYN_CAccess and DYN_CValue treat a type. BIT8 counts as a whole byte, while BIT2 to
// BIT7 have no family of their own.
ValueFamily familyOf(int typeCode)
{
    switch (typeCode) {
    case VARTYPE_BIT: return ValueFamily::Bit;
    case VARTYPE_BITARR4: return ValueFamily::Nibble;
    case VARTYPE_INT8: case VARTYPE_UINT8: case VARTYPE_BIT8: case VARTYPE_BITARR8: case VARTYPE_HIDDENBYTE:
        return ValueFamily::Byte;
    case VARTYPE_INT16: case VARTYPE_UINT16: case VARTYPE_BITARR16: case VARTYPE_UINT8ARR2:
        return ValueFamily::Word;
    case VARTYPE_INT32: case VARTYPE_UINT32: case VARTYPE_BITARR32: case VARTYPE_UINT16ARR2: case VARTYPE_UINT8ARR4:
        return ValueFamily::DWord;
    default:
        // Unsupported means that the type is in the table but cannot be accessed as a cell, such
        // as INT64 or FLOAT; None means that the code is not in the table. Init logs the two
        // differently.
        return varTypeByCode(typeCode) ? ValueFamily::Unsupported : ValueFamily::None;
    }
}

// Covers just the signed types that have a value family; INT24 and INT64 are left out, since
// ScanVal refuses them before the sign matters.
bool isSignedType(int typeCode)
{
    return typeCode == VARTYPE_INT8 || typeCode == VARTYPE_INT16 || typeCode == VARTYPE_INT32;
}

} // namespace tvk::native
