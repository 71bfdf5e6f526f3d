#pragma once
// The picture index of a device row, chosen by its order number: the masks are tried in order; a
// mask character "*" or "-" stands for any character, any other character for itself.
#include <QString>

namespace tvk::native {

inline constexpr int kIconUnknownDevice = 95;

bool matchesDeviceMask(const QString& name, const QString& mask);
int deviceIconOf(const QString& orderNumber);

} // namespace tvk::native
