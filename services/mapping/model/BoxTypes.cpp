/*
 * Holds the fixed table of box types and answers lookups in it. findBoxType searches by
 * identifier, and boxTypeDescription turns a row's fieldbus and category numbers into readable
 * text. The rows are constant and live as long as the program, so callers may keep the pointers
 * they get.
 */
#include "services/mapping/model/BoxTypes.h"

#include <iterator>

namespace tvk::mapping {

namespace {

// Identifiers must stay unique, because the search returns the first match. They follow no sorted
// order, and their range does not tell the fieldbus: 2020 stands on fieldbus 10, while its
// neighbours in number use 3. The last column must lie in 0 to 3, as it indexes the category texts
// without a check.
const BoxTypeRow kRows[] = {
    {1, "HV2550", 1, 1}, {10, "HV2580", 1, 1}, {20, "HV2500", 1, 1}, {21, "NW2550", 1, 1},
    {40, "RGx-B200", 1, 1}, {41, "RHx-B200", 1, 1}, {42, "RHx-VR255", 1, 1}, {35, "VD15x1", 1, 1},
    {2, "32Bit Box", 1, 0}, {3, "WQ2250", 1, 1}, {4, "WQ3xx0", 1, 1}, {5, "WQ3800-2", 1, 1},
    {6, "WQ3800-3", 1, 1}, {7, "WQ3800-4", 1, 1}, {8, "WQ3550", 1, 1}, {12, "WQ2780", 1, 1},
    {9, "VR1800-Slave", 1, 1}, {11, "VX2550-B200", 1, 1}, {13, "Prog-CDL", 1, 1}, {31, "VEQ25", 1, 2},
    {32, "VEQ55", 1, 2}, {33, "VEQTD058", 1, 2}, {34, "VEQTD050", 1, 2},
    {1001, "HV3550", 2, 1}, {1002, "HV3850", 2, 1}, {1004, "HV3580", 2, 1}, {1005, "HV3880", 2, 1},
    {1010, "HV3800", 2, 1}, {1006, "HV3750", 2, 1}, {1009, "HV3700", 2, 1}, {1007, "NH3850", 2, 1},
    {1011, "NW3850", 2, 1}, {1030, "RGx-B3xx", 2, 1}, {1031, "RHB9xx", 2, 1}, {1032, "RHC9xx", 2, 1},
    {1003, "GSD Box", 2, 0}, {1008, "ProfiDrive MC", 2, 3}, {1012, "ProfiDrive2 MC", 2, 3},
    {1013, "ProfiDrive3 MC", 2, 3}, {1014, "ProfiDrive4 MC", 2, 3}, {1015, "ProfiDrive5 MC", 2, 3},
    {1016, "ProfiDrive6 MC", 2, 3}, {1017, "ProfiDrive7 MC", 2, 3}, {1018, "ProfiDrive8 MC", 2, 3},
    {2001, "HV4550", 3, 1}, {2004, "HV4580", 3, 1}, {2009, "HV4500", 3, 1}, {2005, "HV4750", 3, 1},
    {2006, "HV4780", 3, 1}, {2008, "NW4550", 3, 1}, {2030, "RGx-B400", 3, 1}, {2031, "RHx-B400", 3, 1},
    {2032, "RHx-VR455", 3, 1}, {2002, "IBS Box", 3, 0},
    {3002, "VX2550-B750", 5, 1}, {3011, "HV7750", 5, 1}, {3012, "HV7780", 5, 1}, {3013, "HV7700", 5, 1},
    {3021, "Sercos Box M", 5, 0}, {3001, "Sercos Drive", 5, 1}, {3031, "Sercos Slave S", 12, 1},
    {4003, "HV8550", 8, 1}, {4011, "NW8550", 8, 1}, {4030, "RGx-B800", 8, 1}, {4031, "RHx-B800", 8, 1},
    {4032, "RHx-VR855", 8, 1},
    {4001, "HV8850", 6, 1}, {4012, "NW8850", 6, 1}, {4040, "RGx-B810", 6, 1}, {4041, "RHx-B810", 6, 1},
    {4042, "RHx-VR885", 6, 1}, {4005, "VD9520", 6, 1},
    {5001, "HV5850", 7, 1}, {5002, "HV5880", 7, 1}, {5004, "HV5800", 7, 1}, {5005, "NH5850", 7, 1},
    {5030, "RGx-B51x", 7, 1}, {5031, "RHx-B51x", 7, 1}, {5032, "RHx-VR58x", 7, 1}, {5003, "CANopen Node", 7, 0},
    {5006, "CANopen Drive", 7, 1},
    {5201, "HV5050", 9, 1}, {5202, "HV5080", 9, 1}, {5204, "HV5000", 9, 1}, {5205, "NH5050", 9, 1},
    {5230, "RGx-B52x", 9, 1}, {5231, "RHx-B52x", 9, 1}, {5232, "RHx-VR50x", 9, 1}, {5203, "DN Node", 9, 0},
    {2020, "VD9500", 10, 1},
    {9001, "HV9550", 11, 1}, {9011, "NW9550", 11, 1}, {9030, "RGx-B900", 11, 1}, {9031, "RHx-B900", 11, 1},
    {9032, "RHx-VR955", 11, 1}, {9041, "RemoteTask", 11, 1},
    {9500, "HV9750", 16, 1}, {9591, "VDX4XX", 16, 1},
    {9700, "VK1850-KB", 17, 1}, {9701, "VK1850-IP", 17, 1},
};

const char* fieldbusName(int fieldbus)
{
    switch (fieldbus) {
    case 1: return "Raylink";
    case 2: return "PROFIBUS";
    case 3: return "Interbus";
    case 5: case 12: return "SERCOS";
    case 6: case 8: return "serial line";
    case 7: return "CANopen";
    case 9: return "DeviceNet";
    case 11: return "Ethernet";
    case 17: return "embedded PC";
    // Of the numbers in the table, 10 and 16 end up here. A new fieldbus number without a case of
    // its own would get this name as well.
    default: return "panel bus";
    }
}

} // namespace

const BoxTypeRow* boxTypeRows(int* count)
{
    // The count may be left out with a null pointer; it is taken from the array, so it follows
    // when rows are added.
    if (count)
        *count = static_cast<int>(std::size(kRows));
    return kRows;
}

const BoxTypeRow* findBoxType(int boxType)
{
    // A linear search, since the rows are not ordered by identifier.
    for (const BoxTypeRow& row : kRows)
        if (row.boxType == boxType)
            return &row;
    return nullptr;
}

QString boxTypeDescription(const BoxTypeRow& row)
{
    // The position in this list is the category number, so the order must not change. Type 1003
    // has fieldbus 2 and category 0 and reads "GSD Box (PROFIBUS fieldbus slave)"; type 31 with 1
    // and 2 reads "VEQ25 (Raylink box module)".
    static const char* const kinds[] = {"fieldbus slave", "bus coupler", "box module", "drive profile"};
    return QStringLiteral("%1 (%2 %3)").arg(QLatin1String(row.name), QLatin1String(fieldbusName(row.fieldbus)),
                                            QLatin1String(kinds[row.category]));
}

} // namespace tvk::mapping
