/*
 * Holds captions by numeric id and builds each library's table in two layers. The shared table is
 * created once and handed out by reference; libraryViewStrings() copies it and lays the library's
 * own entries over the copy, so one library's wording does not reach another's.
 */
#include "viewkit/ViewStrings.h"

namespace tvk {

const StringTable& sharedViewStrings()
{
    // Built on the first call rather than at program start, so static initialisers elsewhere may
    // call this without depending on initialisation order. The ids have gaps, such as 105 and 108,
    // and a text may stand under two ids, as "OK" does under 103 and 106.
    static const StringTable table{
        {101, QStringLiteral("Actions")},
        {102, QStringLiteral("State")},
        {103, QStringLiteral("OK")},
        {104, QStringLiteral("&Cancel")},
        {106, QStringLiteral("OK")},
        {107, QStringLiteral("Result: ")},
        {109, QStringLiteral("&Apply")},
        {110, QStringLiteral("Pos:")},
        {111, QStringLiteral("Type:")},
        {112, QStringLiteral("Channel:")},
        {300, QStringLiteral("Write protection abolished")},
        {301, QStringLiteral("Write protection set")},
        {302, QStringLiteral("Reboot")},
        {303, QStringLiteral("Reset YBus")},
        {304, QStringLiteral("Factory settings")},
        {305, QStringLiteral("Get Checksum")},
        {400, QStringLiteral("Request for: ")},
        {401, QStringLiteral("Set Protection...")},
        {402, QStringLiteral("Abolish Protection...")},
        {403, QStringLiteral("Reboot...")},
        {404, QStringLiteral("Checksum...")},
        {405, QStringLiteral("Reset Terminal-Bus (Y-Bus)...")},
        {406, QStringLiteral("Set factory settings...")},
        {2855, QStringLiteral("Cycletime")},
        {2870, QStringLiteral("Take settings for all channels of this terminal")},
        {2900, QStringLiteral("User scaling active")},
        {2901, QStringLiteral("Manufacturer scaling active")},
        {2902, QStringLiteral("Watchdog timer active")},
        {2903, QStringLiteral("Signed amount representation")},
        {2904, QStringLiteral("Siemens output format")},
        {2905, QStringLiteral("Overrange protection")},
        {2909, QStringLiteral("Signed representation")},
        {2950, QStringLiteral("User activation value")},
        {3444, QStringLiteral("Baud rate")},
        {3450, QStringLiteral("Operating mode")},
        {3514, QStringLiteral("Register values")},
    };
    return table;
}

StringTable libraryViewStrings(std::initializer_list<std::pair<int, QString>> own)
{
    StringTable table = sharedViewStrings();
    // Own entries must come after the copy to win: an own {110, "Position:"} replaces "Pos:" in
    // this table only.
    for (const auto& [id, text] : own)
        table.insert(id, text);
    return table;
}

} // namespace tvk
