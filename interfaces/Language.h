#pragma once
// The interface language an id names, one rule for the whole program: 9 is English and every other
// id German, as the forms' captions are German and English texts are set only for 9. Numbers follow
// the same rule (a decimal comma in German), but for 0, which names no language.
#include <cstdint>

namespace tvk::lang {

inline constexpr int32_t German = 7;
inline constexpr int32_t English = 9;

inline constexpr bool isEnglish(int32_t languageId) { return languageId == English; }
inline constexpr bool isGerman(int32_t languageId) { return !isEnglish(languageId); }

// 0 names no interface language: a number of a file or a default, written with a decimal point.
inline constexpr int32_t None = 0;

// Whether numbers of the language take a decimal comma: the German interface's do.
inline constexpr bool usesDecimalComma(int32_t languageId) { return languageId != None && isGerman(languageId); }

} // namespace tvk::lang
