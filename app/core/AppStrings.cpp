/*
 * Supplies the program's fixed English texts, looked up by number: window captions, button and
 * menu labels, messages and the names of the coupler's register tables. The table is built once,
 * on the first lookup, from a literal list to which 128 computed entries are added under 3000 to
 * 3127. After that it is shared and read-only, so callers need no set-up call. A caller either
 * takes the whole table or asks for one text by its id, and an unknown id gives an empty string
 * rather than an error.
 */
#include "app/core/AppStrings.h"

namespace tvk::app {

namespace {

// 3000 + n: the names of the coupler's register tables 0..127.
QString couplerTableName(int n)
{
    // The text is read as Latin-1, so a prefix passed here must stay within that character set;
    // UTF-8 text beyond ASCII would come out garbled. The prefixes carry their own trailing blank,
    // because the number is appended directly, in decimal and without padding.
    auto numbered = [](const char* text, int number) { return QString::fromLatin1(text) + QString::number(number); };
    // The ranges tested from here on do not overlap, so the order of the tests does not affect the
    // result; only the general name at the end has to stay last. A new range must keep clear of
    // the existing ones, or the earlier test wins.
    if (n == 0)
        return QStringLiteral("Configuration Coupler");
    if (n == 1)
        return QStringLiteral("Configuration Controller");
    if (n == 8)
        return QStringLiteral("Terminal typ (user)");
    if (n == 9)
        return QStringLiteral("Terminal typ (auto)");
    // Numbering within a block starts at 1, so the amount subtracted is one less than the block's
    // first table: table 10 gives "Config local inputimage 1" and table 23 gives 14. The next
    // three blocks follow the same pattern, each with 14 tables and starting at 30, 50 and 70. If
    // a block's bounds move, its subtrahend has to move with them.
    if (n >= 10 && n <= 23)
        return numbered("Config local inputimage ", n - 9);
    if (n >= 30 && n <= 43)
        return numbered("Config PLC inputimage ", n - 29);
    if (n >= 50 && n <= 63)
        return numbered("Config local outputimage ", n - 49);
    if (n >= 70 && n <= 83)
        return numbered("Config PLC outputimage ", n - 69);
    if (n == 90)
        return QStringLiteral("Diagnostic coupler");
    if (n == 91)
        return QStringLiteral("Diagnostic processimage");
    // Four channels, 1 to 4: table 92 is channel 1 and table 95 is channel 4.
    if (n >= 92 && n <= 95)
        return numbered("Diagnostic terminal channel ", n - 91);
    if (n == 98)
        return QStringLiteral("Diagnostic Controller");
    if (n == 100)
        return QStringLiteral("Configuration coupler (fieldbus spec.)");
    // Outputs come before inputs here, the reverse of the configuration blocks above. Tables 110
    // to 113 are output images 1 to 4, and 114 to 117 restart at 1 for the inputs.
    if (n >= 110 && n <= 113)
        return numbered("Local output image ", n - 109);
    if (n >= 114 && n <= 117)
        return numbered("Local input image ", n - 113);
    // Seven tables, numbered 1 to 7; the block stops at 126 because 127 has a name of its own.
    if (n >= 120 && n <= 126)
        return numbered("Fieldbus spec. table ", n - 119);
    if (n == 127)
        return QStringLiteral("Table administration");
    // Tables in the gaps between the blocks keep their own number, not one counted from 1: table
    // 24 becomes "Table 24". A number outside 0..127 would also end here, so the function itself
    // does not reject one; the caller's loop keeps to the range.
    return numbered("Table ", n);
}

// Builds the complete table and returns it by value. It does the full work on each call, so
// lookups go through appStrings(), which keeps the one result.
StringTable makeTable()
{
    // The entries are grouped by the window that uses them, not sorted by id, so neighbouring ids
    // can lie far apart: 501 is near the top, 502 with the tool windows and 503 with the firmware
    // dialog. Search the whole list before giving out a new id. An ampersand marks the following
    // letter as the keyboard shortcut when Qt shows the text as a menu or button caption. Trailing
    // blanks, as in 511 and 760, belong to the text.
    StringTable table{
        {0, QStringLiteral("Configuration- and diagnostic software")},
        {6, QStringLiteral("Tarvik")},
        {7, QStringLiteral("Halvren")},
        {500, QStringLiteral("&OK")},
        {501, QStringLiteral("&Cancel")},
        {511, QStringLiteral("Version:  ")},
        // The about box.
        {516, QStringLiteral("About")},
        {517, QStringLiteral("Commissioning, parameterisation and diagnosis of the stations of a modular "
                             "fieldbus I/O system.")},
        {518, QStringLiteral("Connects to one station over a serial line or the device-access protocol.")},
        // The main window's captions.
        {600, QStringLiteral("&Project")},
        {601, QStringLiteral("&New...")},
        {602, QStringLiteral("&Open...")},
        {603, QStringLiteral("&Delete...")},
        {604, QStringLiteral("&Save")},
        {605, QStringLiteral("Save &As...")},
        {606, QStringLiteral("Import...")},
        {607, QStringLiteral("Export...")},
        {608, QStringLiteral("Print Properties...")},
        {609, QStringLiteral("Print...")},
        {610, QStringLiteral("E&xit")},
        {615, QStringLiteral("O&nline")},
        {616, QStringLiteral("Log&in")},
        {617, QStringLiteral("Log&out")},
        {618, QStringLiteral("&Process-image(cycl.)...")},
        {619, QStringLiteral("&Terminal")},
        {620, QStringLiteral("Co&upler")},
        {621, QStringLiteral("Dev_only")},
        {622, QStringLiteral("Script-&Init...")},
        {623, QStringLiteral("&Services...")},
        {624, QStringLiteral("&Firmware Load...")},
        {625, QStringLiteral("&Firmware Update...")},
        {629, QStringLiteral("&Options")},
        {630, QStringLiteral("&Language")},
        {633, QStringLiteral("&German")},
        {634, QStringLiteral("&English")},
        {637, QStringLiteral("&Help")},
        {638, QStringLiteral("&Help index...")},
        {639, QStringLiteral("&Info...")},
        {645, QStringLiteral("&Communication channel")},
        {646, QStringLiteral("Enable &graphical display")},
        {647, QStringLiteral("Online &Monitoring")},
        {710, QStringLiteral("Communication with coupler successful")},
        {711, QStringLiteral("Test communication")},
        {712, QStringLiteral("No communication with coupler!")},
        {713, QStringLiteral("Test...")},
        {720, QStringLiteral("&System...")},
        // The tool windows: register tables, common settings, process data.
        {405, QStringLiteral("Register")},
        {502, QStringLiteral("&Exit")},
        {701, QStringLiteral("Invalid entry")},
        {702, QStringLiteral("Original value will be recovered !")},
        {703, QStringLiteral("Offset")},
        {704, QStringLiteral("Description")},
        {790, QStringLiteral("Process image")},
        {791, QStringLiteral("Input image")},
        {792, QStringLiteral("Output image")},
        {793, QStringLiteral("Format")},
        {798, QStringLiteral("The process data view is closing.")},
        {820, QStringLiteral("Hexadecimal")},
        {821, QStringLiteral("Hex()")},
        {822, QStringLiteral("Integer (16bit)")},
        {823, QStringLiteral("Unsigned integer (16bit)")},
        {824, QStringLiteral("Binary")},
        {900, QStringLiteral("Process image activ")},
        {901, QStringLiteral("Auto configuration")},
        {902, QStringLiteral("Analyze complex terminals")},
        {903, QStringLiteral("Motorola (complex term.)")},
        {904, QStringLiteral("Motorola format (dig. term.)")},
        {905, QStringLiteral("Word alignment")},
        {906, QStringLiteral("Free run input image")},
        {908, QStringLiteral("Free run output image")},
        {909, QStringLiteral("In case of fieldbus error")},
        {910, QStringLiteral("In case of Y-bus error")},
        {911, QStringLiteral("Leave Y-bus cycle")},
        {912, QStringLiteral("Clear output")},
        {913, QStringLiteral("Output as is")},
        {914, QStringLiteral("Leave data-exchange")},
        {915, QStringLiteral("Inputs reset")},
        {916, QStringLiteral("Inputs as is")},
        {921, QStringLiteral("Device diagnostic")},
        {922, QStringLiteral("Diagnostic in process image")},
        {923, QStringLiteral("Hold time after SYNC_0")},
        {924, QStringLiteral("Hold time after SYNC_1")},
        {925, QStringLiteral("Old terminal configuration")},
        {926, QStringLiteral("Diagnostic messages via")},
        {927, QStringLiteral("fieldbus specific channel")},
        {928, QStringLiteral("Diagnostic interface")},
        {929, QStringLiteral("cyclic interface")},
        {930, QStringLiteral("Process image offset")},
        // The firmware dialog.
        {400, QStringLiteral("OK")},
        {401, QStringLiteral("Error")},
        {402, QStringLiteral("Finished ?")},
        {503, QStringLiteral("&Select...")},
        {504, QStringLiteral("St&art")},
        {505, QStringLiteral("Action canceled by user")},
        {721, QStringLiteral("Firmware Update")},
        {722, QStringLiteral("Firmware Load")},
        {723, QStringLiteral("Log")},
        {724, QStringLiteral("Starting download...please wait...")},
        {725, QStringLiteral("Please switch coupler to boot-strap-mode !")},
        {726, QStringLiteral("Yes, I did it !")},
        {727, QStringLiteral("Finished download...")},
        {728, QStringLiteral("You have to reboot to activate new settings !")},
        {729, QStringLiteral("Please switch power supply off and on again")},
        {730, QStringLiteral("Firmware")},
        {731, QStringLiteral("Select a firmware-file")},
        {732, QStringLiteral("File is not a firmware-file")},
        // The script dialogs.
        {403, QStringLiteral("Reboot ?")},
        {404, QStringLiteral("Terminal position")},
        {506, QStringLiteral("Abort")},
        {741, QStringLiteral("Script")},
        {742, QStringLiteral("Select a script-file")},
        {743, QStringLiteral("File is not a Script-file")},
        {744, QStringLiteral("Script-Init")},
        {745, QStringLiteral("Start script with terminal")},
        {746, QStringLiteral("End script with terminal")},
        {750, QStringLiteral("Abolish protection")},
        // The report of settings that cannot be stored.
        {760, QStringLiteral("The settings cannot be saved: ")},
    };
    // The bound is inclusive, giving ids 3000 to 3127. The literal ids above end at 930, so the
    // two sets cannot collide; new literal entries must stay out of this range.
    for (int n = 0; n <= 127; ++n)
        table.insert(3000 + n, couplerTableName(n));
    return table;
}

} // namespace

// Gives the shared table by reference, without copying it. The reference stays valid until static
// objects are destroyed at program exit, so destructors running that late should not rely on it.
const StringTable& appStrings()
{
    // A function-local static is built when control first gets here, so other static initialisers
    // may already call this whatever the link order. The language also guarantees a single
    // construction if several threads arrive at once.
    static const StringTable table = makeTable();
    return table;
}

// Looks up one text and returns it as a string of its own.
QString appString(int id)
{
    // An id without an entry falls back to a null QString, for which isEmpty() is true. The caller
    // gets no other sign of a mistyped id: the caption is simply blank. Code that must tell a
    // missing entry apart should query appStrings() itself.
    return appStrings().text(id).value_or(QString());
}

} // namespace tvk::app
