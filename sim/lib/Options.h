#pragma once
// The Option elements of a station file (of the coupler or of a terminal) read as numbers.
#include <cstdint>
#include <map>
#include <optional>
#include <QString>

namespace tvk::sim {

using Options = std::map<QString, QString>;

// The option as a whole number, "0x" hexadecimal or else decimal, blanks around it ignored;
// nullopt when the option is absent or not such a number.
std::optional<uint32_t> optionNumber(const Options& options, const QString& name);
// The option as a real number; nullopt when it is absent or not a number.
std::optional<double> optionReal(const Options& options, const QString& name);

} // namespace tvk::sim
