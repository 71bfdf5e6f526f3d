#pragma once
// The program's own English string table (language 1033): texts by number. German texts are
// literals of the code. Ids are added here as the program's windows need them.
#include <QString>

#include "viewkit/StringTable.h"

namespace tvk::app {

const StringTable& appStrings();

// The text of an id; the empty text when the table lacks it.
QString appString(int id);

} // namespace tvk::app
