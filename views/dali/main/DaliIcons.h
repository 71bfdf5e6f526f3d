#pragma once
// The pictures of the device tree and the addressing lists, drawn by the program: "DALI",
// "LampDALI", "Lamp", "LampFade", "Groups", "Scenes", "LampDALIError" (16 x 16).
#include <QIcon>
#include <QString>

namespace tvk::dali {

QIcon daliIcon(const QString& key);

} // namespace tvk::dali
