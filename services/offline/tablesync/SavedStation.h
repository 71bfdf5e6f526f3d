#pragma once
// A saved station: the register tables of a station's coupler and the user registers of its
// terminals, with the station's device-type list and coupler type as read when it was saved.
// The device records are the offline model's DeviceImage: idNumber holds the device's type,
// idText its name and idNumber2 its position (-1: undefined).
#include <cstdint>
#include <vector>

#include "services/offline/model/RegisterImage.h"

namespace tvk::offline::sync {

inline int32_t typeOf(const DeviceImage& d) { return d.idNumber; }
inline int32_t posOf(const DeviceImage& d) { return d.idNumber2; }
inline const QString& nameOf(const DeviceImage& d) { return d.idText; }

inline DeviceImage savedDevice(const QString& name, int32_t pos, int32_t type)
{
    DeviceImage d;
    d.idText = name;
    d.idNumber2 = pos;
    d.idNumber = type;
    return d;
}

// A table record as a reader starts it: no cells, length 0, number -1, no name.
inline RegisterTable emptyTable() { return RegisterTable(0); }

struct SavedStation {
    static constexpr int kTypeListTable = 9;
    static constexpr int kCouplerTypeLength = 248;

    RegisterTable deviceTypes = RegisterTable(0);   // number 9, cells 0..length-1 the types in bus order
    RegisterTable couplerType = RegisterTable(0);   // cells 245..247 and, for class 2, 201
    int32_t version = 1;
    std::vector<DeviceImage> devices;

    int tableCount() const
    {
        int n = 0;
        for (const DeviceImage& d : devices)
            n += static_cast<int>(d.tables.size());
        return n;
    }
    // Same devices with the same tables (the names compared exactly).
    bool sameDevices(const SavedStation& other) const { return devices == other.devices; }
};

} // namespace tvk::offline::sync
