#pragma once
// The records that cross between the mapping service (HvMapping) and its caller: one MapInfo per
// process variable that CreateTerminals2 writes, one RegInfo per intelligent terminal whose feature
// registers the caller read beforehand. Both are plain structs laid out byte for byte as the
// records travel: little-endian, no padding.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tvk::mapping {

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory");

// 68 bytes: 17 little-endian 32-bit words, the last ten holding the two character fields.
struct MapInfo {
    uint32_t terminalNo = 0;       // position on the terminal bus minus 1 (0 = first terminal)
    uint32_t channelNo = 0;        // 0-based channel
    uint32_t varDir = 0;           // VARDIR_ code
    uint32_t varType = 0;          // VARTYPE_ code
    uint32_t offset = 0;           // bit offset in the table: register = offset / 16, bit = offset % 16
    uint32_t table = 0;            // 110/112 outputs, 114/116 inputs (byte-/word-oriented)
    uint32_t motorolaFormat = 0;   // 1: Motorola byte order
    char varName[32] = {};         // at most 31 characters, NUL-terminated
    char terminalName[8] = {};     // at most 7 characters, NUL in the last byte
};
static_assert(sizeof(MapInfo) == 68);
static_assert(offsetof(MapInfo, offset) == 16);
static_assert(offsetof(MapInfo, motorolaFormat) == 24);
static_assert(offsetof(MapInfo, varName) == 28);
static_assert(offsetof(MapInfo, terminalName) == 60);

// 12 bytes, one per intelligent terminal (at most 255).
struct RegInfo {
    uint32_t position = 0;   // index into table 9, 1..255
    uint16_t feature1 = 0;   // R32 of channel 0, for type numbers 1751 and 5551
    uint16_t feature2 = 0;   // R34 of channel 0, for type numbers 6551, 6581 and 6501
    uint16_t feature3 = 0;   // R35 of channel 0, same types; only the low byte is used
    uint16_t reserved = 0;   // 0
};
static_assert(sizeof(RegInfo) == 12);
static_assert(offsetof(RegInfo, feature1) == 4);
static_assert(offsetof(RegInfo, feature3) == 8);

// Direction codes.
enum VarDir : uint32_t {
    VARDIR_INPUT = 1,
    VARDIR_OUTPUT = 2,
    VARDIR_DIAGNOSTIC = 3,
    VARDIR_STATUS = 4,
    VARDIR_CONTROL = 5,
    VARDIR_HIDDEN_INPUT = 6,
    VARDIR_HIDDEN_OUTPUT = 7,
};

// Data type codes (the model's VarTypeCode numbers).
enum VarType : uint32_t {
    VARTYPE_BIT = 1,
    VARTYPE_INT8 = 2,
    VARTYPE_UINT8 = 3,
    VARTYPE_INT16 = 4,
    VARTYPE_UINT16 = 5,
    VARTYPE_INT32 = 6,
    VARTYPE_UINT32 = 7,
    VARTYPE_INT64 = 8,
    VARTYPE_UINT64 = 9,
    VARTYPE_FLOAT = 10,
    VARTYPE_DOUBLE = 11,
    VARTYPE_INT24 = 21,
    VARTYPE_UINT24 = 22,
    VARTYPE_BIT2 = 23,
    VARTYPE_BIT3 = 24,
    VARTYPE_BIT4 = 25,
    VARTYPE_BIT5 = 26,
    VARTYPE_BIT6 = 27,
    VARTYPE_BIT7 = 28,
    VARTYPE_BITARR4 = 29,
    VARTYPE_BIT8 = 31,
    VARTYPE_BITARR8 = 32,
    VARTYPE_HIDDENBYTE = 33,
    VARTYPE_BITARR16 = 34,
    VARTYPE_BITARR32 = 35,
    VARTYPE_UINT16ARR2 = 36,
    VARTYPE_UINT32ARR2 = 37,
    VARTYPE_UINT8ARR2 = 38,
    VARTYPE_UINT8ARR4 = 39,
};

// Process-image tables.
enum ImageTable : uint32_t {
    kOutputBytes = 110,
    kOutputWords = 112,
    kInputBytes = 114,
    kInputWords = 116,
};

} // namespace tvk::mapping
