/*
 * Supplies the English captions of this library's pages by numeric id, handing its own entries to
 * libraryViewStrings and keeping the resulting table for the life of the program.
 */
#include "views/termhw/pagebase/HwStrings.h"

#include "viewkit/ViewStrings.h"

namespace tvk::termhw {

const StringTable& hwStrings()
{
    // Built once, on the first call, even when several threads arrive together, so the returned
    // reference stays valid until static objects are destroyed at exit. The ids have gaps: 4012,
    // for example, is followed by 4015.
    static const StringTable table = libraryViewStrings({
        {4001, QStringLiteral("Operation mode")},
        {4002, QStringLiteral("Right motion enabled")},
        {4003, QStringLiteral("Left motion enabled")},
        {4004, QStringLiteral("Watchdog timer active")},
        {4005, QStringLiteral("Single phase analysis")},
        {4006, QStringLiteral("Fast shut off at")},
        {4007, QStringLiteral("Asymmetric load")},
        {4008, QStringLiteral("Phase error")},
        {4009, QStringLiteral("Overvoltage")},
        {4010, QStringLiteral("Undervoltage")},
        {4011, QStringLiteral("Overload")},
        {4012, QStringLiteral("Underload")},
        {4015, QStringLiteral("Rated current")},
        {4016, QStringLiteral("Switch-on threshold")},
        {4017, QStringLiteral("Max. current difference")},
        {4018, QStringLiteral("Tripping class")},
        {4019, QStringLiteral("Measuring time")},
        {4020, QStringLiteral("&Transfer")},
        {4021, QStringLiteral("&Cancel")},
        {4024, QStringLiteral("Register values")},
        {4159, QStringLiteral("User offset")},
        {4160, QStringLiteral("User gain")},
    });
    return table;
}

} // namespace tvk::termhw
