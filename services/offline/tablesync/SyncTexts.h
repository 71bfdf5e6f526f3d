#pragma once
// The window texts of the table synchroniser and the offline editor, English and German pairs
// addressed by number, and the headings of the restore's closing lists in the log. The other lines
// of the log are given in both languages where they are made (pick); the message boxes are English.
#include <QString>
#include "interfaces/Language.h"

namespace tvk::offline::sync {

enum TextPair {
    TxtPos = 0, TxtType, TxtChannel, TxtXmlFilter, TxtCancel, TxtSaveStation, TxtSavingStation,
    TxtSaveRegister, TxtAppending, TxtClose, TxtTable, TxtOfflineSettings, TxtReboot, TxtRestoreStation,
    TxtRestoringStation, TxtRestore, TxtRestoreCoupler, TxtCouplerProperties, TxtRestoreTerminal,
    TxtTerminalProperties, TxtRestoreTable, TxtTableProperties, TxtRestoreChannel, TxtChannelProperties,
    TxtRestoringCoupler, TxtRestoringTerminal, TxtLength, TxtNumber, TxtSavedTo, TxtNotSaved,
    // The headings of the restore's closing lists in the log.
    TxtRestoreRefused, TxtRestoreUnanswered, TxtProtectionLifted, TxtRestoreSkipped, TxtNothingWritten,
    // The titles of the station file dialogs.
    TxtSaveStationFile, TxtOpenStationFile,
    // More headings of the restore's closing lists, and the end of a save that left tables out.
    TxtRestoreKept, TxtProtectionMayBeLifted, TxtSaveIncomplete,
    TxtPairCount
};

// Language index: 0 English, 1 German.
QString text(int pair, int language);
// The language index of a host's LanguageId: German only for 7.
inline int languageOf(int languageId) { return lang::isGerman(languageId) ? 1 : 0; }

// What a restore says when the coupler refused its tables because its write protection is on: where
// the user lifts it (the coupler's service functions), in the language of the index.
QString couplerProtectionHint(int language);

// The English or the German text by the language index.
inline QString pick(int language, const QString& english, const QString& german)
{
    return language == 1 ? german : english;
}

// Caption of every message box of the table synchroniser.
inline QString caption() { return QStringLiteral("TableSync"); }

} // namespace tvk::offline::sync
