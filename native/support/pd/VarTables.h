#pragma once
// The vocabulary of process data: the directions (VARDIR_) and the data types (VARTYPE_) with
// their names, bit sizes and IEC 61131-3 texts. The codes are those of the mapping records
// (interfaces/MapInfo.h); the sizes are the mapping model's own wherever its type table knows the
// code.
#include <QString>

namespace tvk::native {

struct VarDirRow {
    const char* name;
    int code;
    int output;   // 1 for the directions the system writes
};

struct VarTypeRow {
    const char* name;
    int code;
    int bits;
    const char* iec;
};

// Exact (case-sensitive) lookups; -1 when unknown.
int varDirByName(const QString& name);
const VarDirRow* varDirByCode(int code);
int outputFlagOf(int dirCode);   // 0, 1, or -1 for an unknown direction

int varTypeByName(const QString& name);
const VarTypeRow* varTypeByCode(int code);
int bitSizeOf(int typeCode);   // -1 for an unknown type

// The rows in table order.
const VarDirRow* varDirTable(int& count);
const VarTypeRow* varTypeTable(int& count);

// Value families of the typed value operations.
enum class ValueFamily { None, Bit, Nibble, Byte, Word, DWord, Unsupported };
ValueFamily familyOf(int typeCode);
bool isSignedType(int typeCode);

} // namespace tvk::native
