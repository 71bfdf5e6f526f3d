#pragma once
// Frames, boxes and rows that several hardware pages share, for their register maps.
#include "views/termhw/pagebase/RegisterMap.h"

namespace tvk::termhw::parts {

inline FrameDef modeFrame(int column = 0) { return {0, {QStringLiteral("Betriebsmodus"), 4001, {}}, column}; }
inline FrameDef registersFrame(int index = 1, int column = 1)
{
    return {index, {QStringLiteral("Registerwerte"), 4024, {}}, column};
}

inline BoxDef userScalingBox() { return {0, 0, false, {QStringLiteral("Anwender Skalierung aktiv"), 2900, {}}}; }
inline BoxDef makerScalingBox() { return {1, 1, false, {QStringLiteral("Hersteller Skalierung aktiv"), 2901, {}}}; }
// The watchdog bit switches the watchdog off: its box is checked while the bit is clear.
inline BoxDef watchdogBox(int index = 2, int englishId = 2902)
{
    return {index, 2, true, {QStringLiteral("Watchdog Timer aktiv"), englishId, {}}};
}
inline BoxDef signedAmountBox(const QString& suffix = {})
{
    return {3, 3, false, {QStringLiteral("Betrags-Vorzeichen Darstellung"), 2903, suffix}};
}
inline BoxDef userOnValueBox(int index = 8)
{
    return {index, 8, false, {QStringLiteral("Anwender Einschaltwert aktiv"), 0, QStringLiteral("User on value active")}};
}

inline FieldSpec signedField(int reg) { return {reg, {}, -32768, 32767, 1, 0, true}; }
inline FieldSpec plainField(int reg, int min = 0, int max = 65535, const QString& unit = {}, int initial = 0)
{
    FieldSpec f{reg, {}, min, max, 1, initial, false};
    f.scale.unit = unit;
    return f;
}
// A field shown as value / divisor with a number of decimals and a unit; typed numbers x divisor.
inline FieldSpec scaledField(int reg, double divisor, int decimals, const QString& unit = {}, int max = 65535)
{
    FieldSpec f{reg, {}, 0, max, 1, 0, false};
    f.scale.display = 1.0 / divisor;
    f.scale.decimals = decimals;
    f.scale.unit = unit;
    f.scale.entry = divisor;
    return f;
}

inline RowDef userOffsetRow(int index = 0) { return {index, {QStringLiteral("Anwender Offset"), 4159, {}}, signedField(33)}; }
inline RowDef userGainRow(int index, FieldSpec field) { return {index, {QStringLiteral("Anwender Gain"), 4160, {}}, field}; }
inline RowDef userOnValueRow(int index, int reg)
{
    return {index, {QStringLiteral("Anwender Einschaltwert"), 0, QStringLiteral("User switch on value")}, signedField(reg)};
}

// The type test of the pages: the order number begins with the prefix (case-sensitive).
inline bool hasPrefix(const QString& desc, const QString& prefix) { return desc.startsWith(prefix, Qt::CaseSensitive); }

} // namespace tvk::termhw::parts
