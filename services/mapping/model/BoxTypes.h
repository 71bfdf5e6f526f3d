#pragma once
// The box types the model knows: identifier, model name, fieldbus number and category.
#include <QString>

namespace tvk::mapping {

struct BoxTypeRow {
    int boxType;
    const char* name;
    int fieldbus;   // 1 Raylink, 2 PROFIBUS, 3 Interbus, 5 SERCOS, 6/8 serial, 7 CANopen, 9 DeviceNet, ...
    int category;   // 1 coupler or controller, 0 generic slave, 2 VEQ module, 3 drive profile
};

// The table in its order; one row per box type.
const BoxTypeRow* boxTypeRows(int* count);
// The row of a box type; null for an unknown one.
const BoxTypeRow* findBoxType(int boxType);
// The text a tree shows as the type of a box of this row.
QString boxTypeDescription(const BoxTypeRow& row);

} // namespace tvk::mapping
