/*
 * Turns an order number into a picture index by comparing it with a fixed list of masks, and falls
 * back to kIconUnknownDevice when none fits.
 */
#include "native/support/list/DeviceIcons.h"

#include <array>

namespace tvk::native {

namespace {
struct Mask {
    const char* mask;
    int icon;
};
constexpr std::array<Mask, 12> kMasks{{
    {"NH****-****", 56}, {"Q*9***-****", 32}, {"Q*4***-****", 34}, {"Q*3***-****", 33},
    {"Q*2***-****", 31}, {"Q*1***-****", 7},  {"R*4***-****", 70}, {"R*3***-****", 69},
    {"R*2***-****", 67}, {"R*1***-****", 66}, {"HV****-****", 5},  {"NW****-****", 55},
}};
} // namespace

bool matchesDeviceMask(const QString& name, const QString& mask)
{
    // Only the common length is compared, so text past the mask's end is ignored and a shorter
    // name can match: "NH1" fits "NH****-****" and gets 56.
    const int n = static_cast<int>(std::min(name.size(), mask.size()));
    for (int i = 0; i < n; ++i) {
        const QChar m = mask[i];
        if (m == QLatin1Char('*') || m == QLatin1Char('-'))
            continue;
        if (name[i] != m)
            return false;
    }
    return true;
}

int deviceIconOf(const QString& orderNumber)
{
    if (orderNumber.size() < 3)
        return kIconUnknownDevice;
    for (const Mask& m : kMasks)
        if (matchesDeviceMask(orderNumber, QLatin1String(m.mask)))
            return m.icon;
    return kIconUnknownDevice;
}

} // namespace tvk::native
