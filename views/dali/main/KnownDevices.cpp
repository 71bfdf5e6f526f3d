/*
 * Holds device records in a map ordered by short address and carries them to and from 64 registry
 * slots per terminal. Saving puts the record filed under address n into slot n, while reading
 * takes the address from the stored value, whatever the slot's number. The new short address and
 * the run's start address are not stored; a record read back starts with its new address equal to
 * its short one.
 */
#include "views/dali/main/KnownDevices.h"

#include <cmath>

namespace tvk::dali {

bool KnownDevices::add(const clsDevice& device)
{
    // emplace leaves an existing record untouched. The key is taken from the record here and does
    // not follow later changes to its address.
    return m_devices.emplace(device.m_nShortAddress, device).second;
}

clsDevice* KnownDevices::find(int shortAddress)
{
    const auto it = m_devices.find(shortAddress);
    // The pointer leads into the map: it stays valid while other records come and go, until this
    // one is removed or the list is cleared.
    return it == m_devices.end() ? nullptr : &it->second;
}

bool KnownDevices::remove(int shortAddress)
{
    return m_devices.erase(shortAddress) != 0;
}

std::vector<clsDevice> KnownDevices::list() const
{
    std::vector<clsDevice> out;
    for (const auto& [key, d] : m_devices)
        out.push_back(d);
    return out;
}

// Gives pointers to the stored records, not copies. Changing a short address through one does not
// move the record to another key, so find still answers to the old address.
std::vector<clsDevice*> KnownDevices::records()
{
    std::vector<clsDevice*> out;
    for (auto& [key, d] : m_devices)
        out.push_back(&d);
    return out;
}

clsDevice KnownDevices::at(int shortAddress, bool conflict)
{
    clsDevice d;
    d.m_nShortAddress = d.m_nNewShortAddress = static_cast<int16_t>(shortAddress);
    d.m_bDALIConflict = conflict;
    return d;
}

QString DeviceStore::settingsRoot()
{
    return QStringLiteral("Software\\Tarvik\\Views");
}

QString DeviceStore::settingsKey() const
{
    return settingsRoot() + QLatin1Char('\\') + m_title + QStringLiteral("\\Settings\\");
}

QString DeviceStore::slotKey(int position, int slot) const
{
    // The slot is padded to two digits: position 1, slot 5 ends in "Terminal_1\Devices\05".
    return settingsRoot() + QLatin1Char('\\') + m_title + QStringLiteral("\\Terminal_") + QString::number(position)
        + QStringLiteral("\\Devices\\") + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

void DeviceStore::readLogging(LoggingSwitches& switches)
{
    const std::pair<const char*, bool*> values[] = {{"EnableLoggingMappingData", &switches.mappingData},
                                                    {"EnableLoggingUserData", &switches.userData},
                                                    {"EnableLoggingAddressing", &switches.addressing}};
    for (const auto& [name, flag] : values) {
        QString text;
        if (!m_reg.ReadRegString(HKEY_CURRENT_USER, settingsKey(), QString::fromLatin1(name), text))
            continue;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // The value is rounded before the test: "0.4" leaves the switch as it was, "0.5" and "-1"
        // set it.
        if (ok && std::lround(v) != 0)
            *flag = true;
    }
}

bool DeviceStore::read(int position, KnownDevices& list, QString* error)
{
    list.clear();
    for (int n = 0; n <= 63; ++n) {
        const QString key = slotKey(position, n);
        QString text;
        if (!m_reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Short Address"), text))
            continue;
        bool ok = false;
        const int address = text.trimmed().toInt(&ok);
        // Empty slots are saved as "-1" and are passed over here. An unreadable address skips just
        // its slot, whereas an unreadable random address or conflict value ends the whole read.
        if (!ok || address < 0 || address > 63)
            continue;
        clsDevice d = KnownDevices::at(address);
        if (m_reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Random Address"), text)) {
            d.m_nRandomAddress = text.trimmed().toInt(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("Slot %1: \"Random Address\" is not a number: %2").arg(n).arg(text);
                return false;
            }
        }
        if (m_reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("DALI Conflict"), text)) {
            const int conflict = text.trimmed().toInt(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("Slot %1: \"DALI Conflict\" is not a number: %2").arg(n).arg(text);
                return false;
            }
            d.m_bDALIConflict = conflict != 0;
        }
        if (m_reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Maybe Short Address"), text)) {
            // Written by this program only; anything else than an address or 255 counts as sure.
            const int maybe = text.trimmed().toInt(&ok);
            // For address 5, "9" and "255" are taken over, while "5" names no second place and
            // leaves the record at -1, as does the "-1" of a sure address.
            if (ok && ((maybe >= 0 && maybe <= 63 && maybe != address) || maybe == 255))
                d.m_nMaybeShortAddress = static_cast<int16_t>(maybe);
        }
        list.add(d);   // a second slot naming the same address is passed over
    }
    return true;
}

void DeviceStore::save(int position, const KnownDevices& list)
{
    // find is not const, so the lookups go to a copy.
    KnownDevices copy = list;
    // Slots without a device are written too; otherwise a removed device would come back at the
    // next read.
    for (int n = 0; n <= 63; ++n) {
        const QString key = slotKey(position, n);
        const clsDevice* d = copy.find(n);
        m_reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("Short Address"),
                              d ? QString::number(d->m_nShortAddress) : QStringLiteral("-1"));
        m_reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("Random Address"),
                              d ? QString::number(d->m_nRandomAddress) : QStringLiteral("0"));
        m_reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("DALI Conflict"),
                              d && d->m_bDALIConflict ? QStringLiteral("1") : QStringLiteral("0"));
        m_reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("Maybe Short Address"),
                              d ? QString::number(d->m_nMaybeShortAddress) : QStringLiteral("-1"));
    }
}

} // namespace tvk::dali
