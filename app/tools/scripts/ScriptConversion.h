#pragma once
// Conversion of the old INI register scripts into XML scripts, in the exact layout the XML
// readers and the users' stored files know:
// - a terminal script "*.tsi": keys Init1..Init1001 of section "Initialisierung";
// - a coupler script "*.csi": every section but "Init" is a table whose number is the section name
//   from its fifth character on, with keys Init1..Init5.
// A key's value is "register,value"; a missing key or the value "Unbekannt" is skipped. Offset and
// value texts are copied as they stand (their meaning is the reader's); characters that XML text
// cannot hold as they are ("&", "<", ">") are written as entities. The script's name goes into a
// comment as well, with a blank between two hyphens ("--" would end the comment). Lines end in
// CR LF; the last line has none (saving adds it).
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "app/tools/scripts/IniProfile.h"

namespace tvk::tools::scripts {

// The build stamp of a converted script: the date and the time in the locale's short formats,
// joined by a blank.
QString buildStamp(const QDateTime& when, const QLocale& locale);

// The script's name: the path's last part (after the last "/" or "\") up to its first point.
QString scriptName(const QString& path);

QString convertTerminalScript(const IniProfile& ini, const QString& name, const QString& stamp);
QString convertCouplerScript(const IniProfile& ini, const QString& name, const QString& stamp);

// The longest line the conversion window's text box shows as one: an offset is copied as it stands,
// so one register of a large file can make a line of megabytes, and a text box lays out and colours
// a line whole (at every key typed into it, too), which grows with the line: a line of 1,024
// characters of markup costs a key a few milliseconds, five times that under a sanitizer.
inline constexpr qsizetype kLongestShownLine = 1024;

// A converted text as the text box shows it: lines end in "\n", and a line longer than longest
// characters goes on in a line of its own after every longest characters (never between the two
// halves of a character). The saved file keeps the conversion as it is.
QString shownText(const QString& converted, qsizetype longest = kLongestShownLine);

} // namespace tvk::tools::scripts
