#pragma once
// The known DALI devices of a terminal, keyed by short address, and where they are kept: 64 slots
// per terminal in the registry, with the view's logging switches beside them.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>
#include <QString>

#include "interfaces/RegAccess.h"

namespace tvk::dali {

// One known device.
struct clsDevice {
    int16_t m_nShortAddress = 0;
    int16_t m_nNewShortAddress = 0;
    int32_t m_nRandomAddress = 0;
    bool m_bDALIConflict = false;
    // Where else the device may answer after an address change that stopped halfway: a short
    // address, 255 when it may have given up its address, -1 when its short address is sure.
    int16_t m_nMaybeShortAddress = -1;
    // Not kept: the short address the device had when an address change began its moves, -1
    // outside one.
    int16_t m_nRunStartAddress = -1;
    bool uncertain() const { return m_nMaybeShortAddress >= 0; }
};

class KnownDevices {
public:
    // False (and the list unchanged) when the short address is already there.
    bool add(const clsDevice& device);
    clsDevice* find(int shortAddress);
    bool remove(int shortAddress);
    void clear() { m_devices.clear(); }
    int count() const { return static_cast<int>(m_devices.size()); }
    // In ascending short address.
    std::vector<clsDevice> list() const;
    std::vector<clsDevice*> records();

    // A record for an address found on the line: short and new address the same.
    static clsDevice at(int shortAddress, bool conflict = false);

private:
    std::map<int, clsDevice> m_devices;
};

struct LoggingSwitches {
    bool mappingData = false;
    bool userData = false;
    bool addressing = false;
};

// The registry keys below HKEY_CURRENT_USER; title is the library's name.
class DeviceStore {
public:
    DeviceStore(IRegAccess& reg, const QString& title) : m_reg(reg), m_title(title) {}

    static QString settingsRoot();   // the key path under "Software\" that the libraries share
    QString settingsKey() const;
    QString slotKey(int position, int slot) const;

    // Sets each switch whose value is a number other than 0; never clears one.
    void readLogging(LoggingSwitches& switches);
    // Replaces the list by the stored one. False with the reason when a stored value is not a
    // number; the records read before it stay.
    bool read(int position, KnownDevices& list, QString* error = nullptr);
    // Writes all 64 slots: a record or an empty slot ("-1", "0", "0", "-1").
    void save(int position, const KnownDevices& list);

private:
    IRegAccess& m_reg;
    QString m_title;
};

} // namespace tvk::dali
