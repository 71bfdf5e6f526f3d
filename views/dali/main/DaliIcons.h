#pragma once
// The pictures of the device tree and the addressing lists, drawn by the program: "DALI",
// "LampDALI", "Lamp", "LampFade", "Groups", "Scenes", "LampDALIError" (16 x 16).
#include <QIcon>
#include <QString>

namespace tvk::dali {

QIcon daliIcon(const QString& key);
// The DALI logo of the header (161 x 60): the word DALI over a line of lit lamps.
QPixmap daliLogo();

} // namespace tvk::dali
