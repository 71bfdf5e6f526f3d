/*
 * Supplies the window texts of the table synchroniser in English or German. One table holds the
 * pairs, and a lookup picks the row by TextPair number and the column by language index. An
 * unknown number gives an empty string and an unknown language gives English, so a lookup never
 * fails loudly. The longer hint about the coupler's write protection is kept outside the table as
 * a function of its own.
 */
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

// Safe to call with a pair number outside the table. text(TxtRestore, 1) reads row 15, column 1,
// and returns "Übertragen " with its trailing blank, which is part of the text.
QString text(int pair, int language)
{
    // The rows are matched to TextPair by position alone, so a new text needs its row at the same
    // place as its enumerator, before TxtPairCount. A row too many does not compile, but a row too
    // few or two swapped rows do, and then show an empty or a wrong text.
    static const char* const kTexts[TxtPairCount][2] = {
        {"Pos", "Pos"},
        {"Type", "Typ"},
        {"Channel", "Kanal"},
        {"XML Files (*.xml)", "XML Dateien (*.xml)"},
        {"&Cancel", "&Abbrechen"},
        {"Save Station", "Station speichern"},
        {"Saving Station...", "Station speichern..."},
        {"Save register", "Speichern Register"},
        {"Appending ", "Anfügen "},
        {"&Close", "&Schließen"},
        {"Table", "Tabelle"},
        {"Offline - Settings", "Offline - Einstellungen"},
        {"Reboot to take settings", "Reboot um Einstellungen zu übernehmen"},
        {"Restore Station", "Station wiederherstellen"},
        {"Restore Station...", "Station wiederherstellen..."},
        {"Restore ", "Übertragen "},
        {"Restore Coupler", "Koppler wiederherstellen"},
        {"Coupler Properties", "Eigenschaften Koppler"},
        {"Restore Terminal", "Klemme wiederherstellen"},
        {"Terminal Properties", "Eigenschaften Klemme"},
        {"Restore Table", "Tabelle wiederherstellen"},
        {"Table Properties", "Eigenschaften Tabelle"},
        {"Restore Channel", "Kanal wiederherstellen"},
        {"Channel Properties", "Eigenschaften Kanal"},
        {"Restore Coupler...", "Koppler wiederherstellen..."},
        {"Restore Terminal...", "Klemme wiederherstellen..."},
        {"Length", "Länge"},
        {"Number", "Nummer"},
        {"Saved to ", "Gespeichert in "},
        {"Not saved.", "Nicht gespeichert."},
        {"Restore failed: the station refused these writes:",
         "Wiederherstellen fehlgeschlagen: die Station hat diese Schreibzugriffe abgelehnt:"},
        {"Restore not confirmed: the station gave no usable answer (is the link lost?):",
         "Wiederherstellen nicht bestätigt: die Station gab keine verwertbare Antwort (ist die Verbindung unterbrochen?):"},
        {"The write protection of these terminal channels stays lifted:",
         "Der Schreibschutz dieser Klemmenkanäle bleibt aufgehoben:"},
        {"Not restored: these devices were skipped:", "Nicht wiederhergestellt: diese Geräte wurden übersprungen:"},
        {"Nothing was written.", "Es wurde nichts geschrieben."},
        {"Save Station File", "Stationsdatei speichern"},
        {"Open Station File", "Stationsdatei öffnen"},
        {"These registers kept a value of their own (the device sets them itself); the rest was written:",
         "Diese Register behielten einen eigenen Wert (das Gerät setzt sie selbst); der Rest wurde geschrieben:"},
        {"The write protection of these terminal channels may stay lifted (the answer to its closing was lost):",
         "Der Schreibschutz dieser Klemmenkanäle bleibt vielleicht aufgehoben (die Antwort auf das Schließen ging "
         "verloren):"},
        {"The file is incomplete: these tables were not read:",
         "Die Datei ist unvollständig: diese Tabellen wurden nicht gelesen:"},
    };
    // TxtPairCount itself is refused too, as it is the number of rows and not a row.
    if (pair < 0 || pair >= TxtPairCount)
        return {};
    // The umlauts in the literals are decoded as UTF-8, so the source has to stay in that
    // encoding. Only index 1 selects German; 0 and every other value select English.
    return QString::fromUtf8(kTexts[pair][language == 1 ? 1 : 0]);
}

// The quoted menu path and button caption are fixed copies, so they have to be changed here
// whenever the menu or the button is renamed.
QString couplerProtectionHint(int language)
{
    // The menu path and the button caption of the coupler's service functions, as they read.
    if (language == 1)
        return QStringLiteral("Der Schreibschutz des Kopplers ist gesetzt. Heben Sie ihn unter Online > Koppler > Dienste "
                              "mit der Schaltfläche \"Reset Schreibschutz\" auf und übertragen Sie dann erneut.");
    return QStringLiteral("The coupler's write protection is on. Lift it under Online > Coupler > Services... with the "
                          "button \"Write protection abolished\", then restore again.");
}

} // namespace tvk::offline::sync
