#pragma once
// The window texts of the table synchroniser and the offline editor, English and German pairs
// addressed by number, and the headings of the restore's closing lists in the log. Other messages and
// log texts are English only and stand where they are used.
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
    TxtPairCount
};

// Language index: 0 English, 1 German.
QString text(int pair, int language);
// The language index of a host's LanguageId: German only for 7.
inline int languageOf(int languageId) { return lang::isGerman(languageId) ? 1 : 0; }

// What a restore says when the coupler refused its tables because its write protection is on: where
// the user lifts it (the coupler's service functions), in the language of the index.
QString couplerProtectionHint(int language);

// Caption of every message box of the table synchroniser.
inline QString caption() { return QStringLiteral("TableSync"); }

} // namespace tvk::offline::sync
