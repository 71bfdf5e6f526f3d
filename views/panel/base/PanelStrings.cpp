/*
 * Maps numeric string ids to English texts for the panel views. A view's englishCaptions() pairs a
 * control name with one of these ids, and PanelViewBase::takeRefreshArguments hands both to
 * applyEnglishCaptions. The ids therefore have to agree with those lists: clsVDDevicesView ties
 * cmdCancel to 104 and lblType to 2000.
 */
#include "views/panel/base/PanelStrings.h"

#include "viewkit/ViewStrings.h"

namespace tvk::panel {

const StringTable& panelStrings()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. An &
    // marks the access key of a button.
    static const StringTable table = libraryViewStrings({
        {104, QStringLiteral("&Cancel")},
        {105, QStringLiteral("&Apply")},
        {2000, QStringLiteral("Type:")},
        {2001, QStringLiteral("Firmware:")},
        {2002, QStringLiteral("Address:")},
        {2003, QStringLiteral("Ident Switch:")},
        {2004, QStringLiteral("Error: Configuration")},
        {2005, QStringLiteral("Error: Communication")},
        {2006, QStringLiteral("Error: Y-Bus")},
        {2007, QStringLiteral("Error: Process data length")},
        {2011, QStringLiteral("UPS charger")},
        {2012, QStringLiteral("Accu not present")},
        {2013, QStringLiteral("Accu voltage OK")},
        {2014, QStringLiteral("Waiting")},
        {2015, QStringLiteral("Charged")},
        {2016, QStringLiteral("Charging")},
        {2017, QStringLiteral("Display OFF")},
        {2018, QStringLiteral("UPS activated")},
        {2019, QStringLiteral("Keyboard OFF")},
        {2020, QStringLiteral("External voltage OK")},
        {2021, QStringLiteral("Process data length")},
        {2022, QStringLiteral("VD9500 process data length")},
        {2023, QStringLiteral("UPS")},
        {2024, QStringLiteral("UPS POWER-OFF delay time:")},
        {2025, QStringLiteral("Box number:")},
    });
    return table;
}

} // namespace tvk::panel
