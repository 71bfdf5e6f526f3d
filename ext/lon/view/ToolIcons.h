#pragma once
// The pictures of the LON view's tool buttons, drawn by the view itself.
#include <QIcon>
#include <QString>

namespace tvk::lon {

// The 20 x 20 picture of the tool button of that objectName ("cmdNew", "cmdOpen", ...; Help and
// About for any other name).
QIcon toolIcon(const QString& name);

} // namespace tvk::lon
