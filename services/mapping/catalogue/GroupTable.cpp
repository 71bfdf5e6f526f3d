/*
 * Holds the fixed numbers and texts of the catalogue and the lookups on them. The findGroup
 * functions and groupFamily search groupTable, whereas groupClass and isControllerGroup judge by
 * the number alone, so a new group may need a place in each of them. The type texts work as a
 * pair: typeCodeFromText tries names and then plain numbers, and typeTextForCode asks it back
 * before handing out a name, so that a written text returns to its code. The tables are built on
 * first use and not changed afterwards.
 */
#include "services/mapping/catalogue/GroupTable.h"

#include <map>

#include "services/mapping/model/DataTypes.h"

namespace tvk::mapping {

// kFieldbusCount also sets how many entries serializeTermDesc writes and accepts, so a new key
// changes the archive too, and inserting one in the middle shifts the indices behind it.
const std::array<QString, kFieldbusCount>& fieldbusKeys()
{
    static const std::array<QString, kFieldbusCount> keys{
        QStringLiteral("raylink"), QStringLiteral("profibus"), QStringLiteral("interbus"),
        QStringLiteral("serial"),  QStringLiteral("canopen"),  QStringLiteral("devicenet"),
        QStringLiteral("vd-ybus"), QStringLiteral("ethernet"), QStringLiteral("sercos"),
        QStringLiteral("usb")};
    return keys;
}

// Position and group number part after 29: index 30 holds 31 and index 49 holds 51. Look rows up
// with findGroup instead of indexing by number.
const std::array<GroupRow, 56>& groupTable()
{
    static const std::array<GroupRow, 56> rows{{
        {0, "qt_dig_in", 1},        {1, "qt_dig_out", 1},       {2, "qt_ana_in_x", 1},
        {3, "qt_ana_out_x", 1},     {4, "qt_measuring", 1},     {5, "qt_comm_x", 1},
        {6, "qt_system", 1},        {7, "qt_ana_in_c", 1},      {8, "qt_ana_out_c", 1},
        {9, "qt_comm_c", 1},        {10, "qtnw_dig_in", 2},     {11, "qtnw_dig_out", 2},
        {12, "qtnw_ana_in_x", 2},   {13, "qtnw_ana_out_x", 2},  {14, "qtnw_measuring", 2},
        {15, "qtnw_comm_x", 2},     {16, "qtnw_system", 2},     {17, "qtnw_ana_in_c", 2},
        {18, "qtnw_ana_out_c", 2},  {19, "qtnw_comm_c", 2},     {20, "qt_custom", 1},
        {21, "qtnw_custom", 2},     {22, "virtual", 4},         {23, "fb_dig_in", 8},
        {24, "fb_dig_out", 8},      {25, "fb_dig_combi", 8},    {26, "fb_ana_in_x", 8},
        {27, "fb_ana_out_x", 8},    {28, "fb_measuring", 8},    {29, "fb_comm_x", 8},
        {31, "fb_ana_in_c", 8},     {32, "fb_ana_out_c", 8},    {33, "fb_comm_c", 8},
        {34, "fb_counter", 8},      {35, "fb_pwm", 8},          {36, "fb_dig_in_dn", 16},
        {37, "fb_dig_out_dn", 16},  {38, "fb_dig_combi_dn", 16}, {39, "fb_ana_in_c_dn", 16},
        {40, "fb_ana_out_c_dn", 16}, {41, "qt_power", 1},       {42, "qtnw_power", 2},
        {43, "fbnw_dig_in", 32},    {44, "fbnw_dig_out", 32},   {45, "fbnw_dig_combi", 32},
        {46, "fbnw_ana_in_x", 32},  {47, "fbnw_ana_out_x", 32}, {48, "fbnw_measuring", 32},
        {49, "fbnw_comm_x", 32},    {51, "fbnw_ana_in_c", 32},  {52, "fbnw_ana_out_c", 32},
        {53, "fbnw_comm_c", 32},    {54, "fbnw_counter", 32},   {55, "fbnw_pwm", 32},
        {56, "qt_3party", 1},       {57, "qtnw_3party", 2},
    }};
    return rows;
}

// The pointer goes into the static table, so it stays valid and is not the caller's to free.
const GroupRow* findGroup(int number)
{
    for (const GroupRow& row : groupTable())
        if (row.number == number)
            return &row;
    return nullptr;
}

// The key must match exactly, case included.
const GroupRow* findGroup(const QString& key)
{
    for (const GroupRow& row : groupTable())
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

// The 0 for a missing row has no flag set, so a test with & against any family fails for it.
int groupFamily(int number)
{
    const GroupRow* row = findGroup(number);
    return row ? row->family : 0;
}

// The class does not follow from the family: groups 2 and 7 both have family 1, yet give 1 and 0.
// A number not listed here also gives 0, whether it has a row or not.
int groupClass(int number)
{
    switch (number) {
    case 0: case 1: case 4: case 10: case 11: case 14: case 16: case 20: case 23: case 24: case 25:
    case 28: case 34: case 35: case 36: case 37: case 38: case 41: case 43: case 44: case 45: case 48:
    case 50: case 54: case 55:
        return 2;
    case 2: case 3: case 5: case 12: case 13: case 15: case 26: case 27: case 29: case 46: case 47:
    case 49:
        return 1;
    default:
        return 0;
    }
}

bool isControllerGroup(int number)
{
    // 20 and 41 are left out because qt_custom and qt_power have the plain terminal family, 1.
    return (number >= 10 && number <= 19) || number == 21 || (number >= 42 && number <= 55);
}

namespace {

// The texts that files written elsewhere use (IEC names and a few array names), then the model's
// own type names, so that every built-in code has a text that reads back as itself.
const std::map<QString, int>& typeTexts()
{
    // Filled once by the lambda, so the map itself can be const. Texts may share a code, as BYTE
    // and USINT share 3, so the map alone does not say which text to write for a code.
    static const std::map<QString, int> texts = [] {
        std::map<QString, int> t{
            {QStringLiteral("BOOL"), 1},     {QStringLiteral("SINT"), 2},     {QStringLiteral("BYTE"), 3},
            {QStringLiteral("USINT"), 3},    {QStringLiteral("INT"), 4},      {QStringLiteral("UINT"), 5},
            {QStringLiteral("WORD"), 5},     {QStringLiteral("DINT"), 6},     {QStringLiteral("UDINT"), 7},
            {QStringLiteral("DWORD"), 7},    {QStringLiteral("LINT"), 8},     {QStringLiteral("ULINT"), 9},
            {QStringLiteral("LWORD"), 9},    {QStringLiteral("REAL"), 10},    {QStringLiteral("LREAL"), 11},
            {QStringLiteral("BITARR16"), 34}, {QStringLiteral("BITARR32"), 35}, {QStringLiteral("UINT16ARR2"), 36},
            {QStringLiteral("UINT32ARR2"), 37}, {QStringLiteral("UINT8ARR2"), 38}, {QStringLiteral("UINT8ARR4"), 39},
        };
        for (const DataType& type : builtInDataTypes())
            t.emplace(type.name, type.code);   // never replaces one of the texts above
        return t;
    }();
    return texts;
}

} // namespace

// Names go first and must match exactly, case included. Failing that, "1000" gives 1000 without a
// check that such a type exists, while "-5" and "0" give 0, the mark for unknown.
int typeCodeFromText(const QString& text)
{
    const auto& texts = typeTexts();
    auto it = texts.find(text);
    if (it != texts.end())
        return it->second;
    // A code written as a number (a code without a name of its own).
    bool ok = false;
    const int code = text.toInt(&ok);
    return ok && code > 0 ? code : 0;
}

QString typeTextForCode(int code)
{
    if (const DataType* type = findBuiltInDataType(code)) {
        // A name counts only if it reads back as this code. Since emplace keeps the earlier entry,
        // a type whose name already stands for another code is passed over here.
        if (!type->iecName.isEmpty() && typeCodeFromText(type->iecName) == code)
            return type->iecName;
        if (typeCodeFromText(type->name) == code)
            return type->name;
    }
    // Reached by codes without a built-in type and by types whose names both lead elsewhere; the
    // number still reads back through toInt in typeCodeFromText.
    return code > 0 ? QString::number(code) : QString();
}

} // namespace tvk::mapping
