#pragma once
// The external interface file (XIF 3.1) of a project, with which a network tool installs the node.
#include <QDateTime>
#include <QString>

#include "ext/lon/model/LonProject.h"

namespace tvk::lon {

class SnvtList;

// The file's text with LF line ends; fileName is the chosen name without folder (line 1).
QString xifText(const LonProject& project, const SnvtList& snvt, const QString& fileName, const QDateTime& when);

// The path a XIF file is saved under: ".xif" is appended unless the extension is "xif" or "XIF".
QString xifSavePath(const QString& chosen);

} // namespace tvk::lon
