#pragma once
// The key tables of the terminal description catalogue: fieldbus keys (the index is a coupler's
// fieldbus index), terminal groups with their family flags and format classes, and the data type
// texts of catalogue variables.
#include <array>
#include <QString>

namespace tvk::mapping {

inline constexpr int kFieldbusCount = 10;
// "raylink", "profibus", "interbus", "serial", "canopen", "devicenet", "vd-ybus", "ethernet",
// "sercos", "usb".
const std::array<QString, kFieldbusCount>& fieldbusKeys();

// Family flags of the groups.
enum GroupFamily : int {
    kFamilyTerminal = 1,
    kFamilyController = 2,
    kFamilyVirtual = 4,
    kFamilyBox = 8,
    kFamilyBoxDeviceNet = 0x10,
    kFamilyBoxController = 0x20,
};

struct GroupRow {
    int number;
    const char* key;
    int family;
};

// The group table: 56 rows (numbers 30 and 50 have none).
const std::array<GroupRow, 56>& groupTable();
// Row by number or key; null when there is none.
const GroupRow* findGroup(int number);
const GroupRow* findGroup(const QString& key);
// The group's family flags, 0 for a number without a row.
int groupFamily(int number);

// Format class of a group: 2, 1 or 0.
int groupClass(int number);
// Controller terminal groups: 10 to 19, 21 and 42 to 55.
bool isControllerGroup(int number);

// The data type code of a catalogue variable's type text; 0 for an unknown text.
int typeCodeFromText(const QString& text);
// The text written for a code: one that typeCodeFromText reads back as the same code.
QString typeTextForCode(int code);

} // namespace tvk::mapping
