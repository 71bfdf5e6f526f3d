#pragma once
// The English string table that the view libraries share. Every view library's table starts from
// these ids and adds its own; where a library's text differs for a shared id, its own entry wins.
// There is no German table: German texts are the forms' captions and the German literals of code.
#include <initializer_list>
#include <utility>
#include <QString>

#include "viewkit/StringTable.h"

namespace tvk {

// The ids every view library carries: header and button texts, the coupler service texts and the
// feature texts that several views load.
const StringTable& sharedViewStrings();

// A library's table: the shared ids, then the library's own entries.
StringTable libraryViewStrings(std::initializer_list<std::pair<int, QString>> own);

} // namespace tvk
