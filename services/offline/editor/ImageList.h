#pragma once
// The module's image list: the icons of the device list and the menus, by number, drawn from the
// installed pictures (icons/tree/<n>.svg); a number without a picture gives an empty icon.
#include <QIcon>

namespace tvk::offline {

QIcon imageListIcon(int index);

} // namespace tvk::offline
