/*
 * Looks up station file options by name and turns their text into numbers, with nullopt for
 * whatever doesn't convert.
 */
#include "sim/lib/Options.h"

namespace tvk::sim {

std::optional<uint32_t> optionNumber(const Options& options, const QString& name)
{
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    const QString text = it->second.trimmed();
    bool ok = false;
    // "0x1F" gives 31 and "010" gives 10, since a leading zero doesn't mean octal; "-1" and
    // "4294967296" are out of range and give nullopt.
    const uint32_t value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                     : text.toUInt(&ok, 10);
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
}

std::optional<double> optionReal(const Options& options, const QString& name)
{
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    bool ok = false;
    const double value = it->second.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace tvk::sim
