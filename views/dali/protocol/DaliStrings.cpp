/*
 * Supplies the texts of the DALI views in English or German and joins some of them into messages
 * that tell what a failed send means for a device or a lamp. A fixed table maps a numeric id to a
 * pair of texts, and one flag shared by the whole program picks the half of the pair. The flag is
 * read afresh at each lookup that names no language. The message functions take a result code and,
 * where the outcome depends on it, whether the frame reached the terminal; from these they choose
 * a reason and a consequence by id and join them with punctuation.
 */
#include "views/dali/protocol/DaliStrings.h"

#include <map>
#include <utility>

#include "platform/registry/RegAccess.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "interfaces/Language.h"

namespace tvk::dali {

namespace {

// Starts as false, so lookups give German until readLanguage or setEnglish has run. A change
// reaches only later lookups: texts handed out before are separate QStrings and keep their
// language, so a window has to fetch its captions again.
bool g_english = false;

// Built on the first call and kept until the program ends. The map sorts by id, so the order of
// the rows has no effect, but an id has to be unique: of two rows with the same id only one is
// kept, with no error. The functions below name their ids as plain numbers, so renumbering a row
// means changing them too. Rows such as 5909, 5910 and 5927 are sentence parts without a closing
// full stop, because the joining code adds ": ", "; " and "." itself. Rows with %1 or %2 are
// templates that the caller fills.
const std::map<int, std::pair<const char*, const char*>>& table()
{
    // id: English, German
    static const std::map<int, std::pair<const char*, const char*>> t{
        {110, {"Pos", "Pos"}},
        {111, {"Type", "Typ"}},
        {112, {"Channel", "Kanal"}},
        {113, {"Offset", "Offset"}},
        {5000, {"Device settings", "Geräte Einstellungen"}},
        {5001, {"Addressing", "Adressierung"}},
        {5014, {"Devices", "Geräte"}},
        {5015, {"Device", "Gerät"}},
        {5016, {"Variables", "Variablen"}},
        {5017, {"Groups", "Gruppen"}},
        {5018, {"Scenes", "Szenen"}},
        {5011, {"Answer", "Antwort"}},
        {5019, {"Broadcast", "Broadcast"}},
        {5020, {"Refresh", "Aktualisieren"}},
        {5002, {"DALI Commands", "DALI-Kommandos"}},
        {5003, {"DSI Commands", "DSI-Kommandos"}},
        {5004, {"Address type", "Adresstyp"}},
        {5005, {"Group", "Gruppe"}},
        {5006, {"short Addr.", "Kurzadr."}},
        {5007, {"Command and Data", "Kommando und Daten"}},
        {5008, {"Command", "Kommando"}},
        {5009, {"Data", "Daten"}},
        {5010, {"Send DALI command", "DALI-Kommando senden"}},
        {5012, {"Send DSI command", "DSI-Kommando senden"}},
        {5013, {"Data (Light-Level)", "Daten (Lichtstärke)"}},
        {5021, {"Group", "Gruppe"}},
        {5022, {"Direct Arc Power Control", "direkte Steuerung der Lampenleistung"}},
        {5033, {"Reset", "Rücksetzen"}},
        {5034, {"Store actual level in DTR", "aktuellen Wert in DTR speichern"}},
        {5050, {"By placing a checkmark next to the group text you may assign the device to one or more of 16 groups. "
                "To remove the device from a group just remove the checkmark.",
                "Sie können ein Gerät zu einer oder mehreren der 16 Gruppen hinzufügen, in dem sie das Häkchen neben "
                "dem Gruppentext aktivieren. Zum Entfernen des Gerätes aus einer Gruppe, deaktivieren sie einfach das "
                "Häkchen."}},
        {5051, {"Value", "Wert"}},
        {5052, {"Actual Dim Level", "aktueller Dimmwert"}},
        {5053, {"Power On Level", "Stromversorgung-Ein Wert"}},
        {5054, {"System Failure Level", "Systemfehler Wert"}},
        {5055, {"Min Level", "min Wert"}},
        {5056, {"Max Level", "max Wert"}},
        {5057, {"Fade Rate", "Stufengeschwindigkeit"}},
        {5058, {"Fade Time", "Stufenzeit"}},
        {5059, {"Random Address", "Direktadresse"}},
        {5060, {"Status Information", "Statusinformationen"}},
        {5061, {"Version Number", "Versionsnummer"}},
        {5062, {"Physical Min Level", "phy. kleinst möglicher Wert"}},
        {5063, {"Save to device", "Im Gerät speichern"}},
        {5064, {"Variable", "Variable"}},
        {5123, {"The QT6481 is not in the DSI-Mode", "Die QT6481 befindet sich nicht im DSI-Modus"}},
        {5134, {"With this command you will reset all devices to their default values. Also you delete all groups and "
                "scenes settings. Are you sure",
                "Mit diesem Kommando werden alle Geräte auf ihre Grundeinstellungen zurückgesetzt. Dabei werden auch "
                "alle Gruppen- und Szeneneinstellungen gelöscht. Sind Sie sicher"}},
        {5137, {"Device Type", "Gerätetyp"}},
        {5023, {"Off", "Ausschalten"}},
        {5024, {"Up", "Heller"}},
        {5025, {"Down", "Dunkler"}},
        {5026, {"Step Up", "eine Stufe heller"}},
        {5027, {"Step Down", "eine Stufe dunkler"}},
        {5028, {"Recall MAX LEVEL", "Abruf von MAX WERT"}},
        {5029, {"Recall MIN LEVEL", "Abruf von MIN WERT"}},
        {5030, {"Step Down and Off", "eine Stufe dunkler und Ausschalten"}},
        {5031, {"On and Step Up", "Einschalten und eine Stufe heller"}},
        {5032, {"Go to Scene", "gehe zu Szene"}},
        {5035, {"Direct Light Control", "Direkte Lichtsteuerung"}},
        {5036, {"Indirect Light Control", "Indirekte Lichtsteuerung"}},
        {5037, {"Light Level", "Lichtstärke"}},
        {5038, {"Query", "Abfrage"}},
        {5039, {"Scene", "Szene"}},
        {5040, {"Query Ballast", "Abfrage Vorschaltgerät"}},
        {5041, {"Query Lamp Failure", "Abfrage Lampenausfall"}},
        {5042, {"Query Lamp Power On", "Abfrage Stromvers. Lampe eingeschaltet"}},
        {5043, {"Query Limit Error", "Abfrage Grenzwertfehler"}},
        {5044, {"Query Reset State", "Abfrage Rücksetzzustand"}},
        {5045, {"Query Missing Short Address", "Abfrage Kurzadresse fehlt"}},
        {5046, {"Query Content DTR", "Abfrage Inhalt DTR"}},
        {5047, {"Query Device Type", "Abfrage Gerätetyp"}},
        {5048, {"Query Power Failure", "Abfrage Störung der Stromversorgung"}},
        {5049, {"Send Query", "Abfrage senden"}},
        {5065, {"Yes", "Ja"}},
        {5066, {"No", "Nein"}},
        {5067, {"Operation mode", "Betriebsart"}},
        {5068, {"Power Supply Unit", "Netzteil"}},
        {5069, {"active", "aktiv"}},
        {5070, {"Options", "Optionen"}},
        {5071, {"Scan Devices", "Geräte suchen"}},
        {5072, {"By using this method devices are addressed by removing and reinserting the lamp. Addresses will be "
                "assigned in the same order the lamps are removed and reinserted.",
                "Bei dieser Methode werden die Geräte dadurch adressiert, in dem das Leuchtmittel aus der Lampe "
                "entfernt und anschließend wieder eingebaut wird. Die Adressen werden in der gleichen Reihenfolge "
                "vergeben, wie die Leuchtmittel aus- und wieder eingebaut wurden."}},
        {5073, {"By using this method devices are addressed by accident. The user has no influence on the order of "
                "the addresses.",
                "Bei dieser Methode werden die Adressen per Zufall vergeben. Der Bediener hat keinen Einfluss auf "
                "die Reihenfolge der Adressen."}},
        {5074, {"By using this method all devices at the terminal will get the new address. The address 255 (MASK) "
                "will remove the address from the device.",
                "Bei dieser Methode bekommen alle Geräte, die an der Busklemme angeschlossen sind, die neue Adresse. "
                "Durch die Adresse 255 (MASKE) wird die Adresse aus dem Gerät gelöscht."}},
        {5075, {"Start", "Start"}},
        {5076, {"Cancel", "Abbrechen"}},
        {5077, {"Short Address", "Kurzaddresse"}},
        {5078, {"No.", "Nr."}},
        {5079, {"Start physical selection", "Starte physikalische Auswahl"}},
        {5080, {"Start randomize addressing", "Starte zufällige Adressierung"}},
        {5081, {"Waiting for a device to be selected, remove lamp", "Warte auf Auswahl eines Gerätes, Leuchtmittel entfernen"}},
        {5082, {"The device has been programmed, waiting for reinsertion of the lamp",
                "Das Gerät wurde programmiert, warte auf das Wiedereinsetzen des Leuchtmittels"}},
        {5083, {"The programmed device should now blink three times", "Das programmierte Gerät sollte jetzt dreimal blinken"}},
        {5085, {"complete new installation (all addresses will be removed)",
                "komplette Neuinstallation (alle Adressen werden zuvor gelöscht)"}},
        {5086, {"delete all group assignments", "alle Gruppenzuordungen löschen"}},
        {5087, {"Start with address", "Beginne bei Adresse"}},
        {5088, {"new address", "neue Adresse"}},
        {5089, {"Physical selection", "physikalische Auswahl"}},
        {5090, {"Random addressing", "zufällige Adressierung"}},
        {5091, {"Single assignment", "Einzelzuweisung"}},
        {5092, {"MASK", "MASKE"}},
        {5094, {"Count DALI Devices ", "DALI-Geräte zählen"}},
        {5096, {"All devices will be set to the following address", "Alle Geräte erhalten die folgende Adresse"}},
        {5097, {"Are you sure", "Sind Sie sicher"}},
        {5098, {"Information", "Hinweis"}},
        {5099, {"The short address will be delete on all devices", "Die Kurzadresse wird in allen Geräten gelöscht"}},
        {5100, {"optical selection feedback", "optische Auswahlrückmeldung"}},
        {5101, {"Change address", "Adressen ändern"}},
        {5102, {"Addr.", "Adr."}},
        {5103, {"new addr.", "neue Adr."}},
        {5104, {"the following address is double", "die folgende Adresse ist doppelt vergeben"}},
        {5105, {"delete all scene definitions", "alle Szenendefinitionen löschen"}},
        {5106, {"delete all used addresses", "lösche alle benutzten Adressen"}},
        {5107, {"Start address changing", "Starte Adressänderung"}},
        {5108, {"searching free address", "suche freie Adresse"}},
        {5109, {"change addresses", "ändere Adressen"}},
        {5110, {"no free address", "keine freie Adresse"}},
        {5111, {"All addresses were changed", "Alle Adressen wurden geändert"}},
        {5112, {"Exclamation", "Fehler"}},
        {5113, {"System failure", "Systemfehler"}},
        {5114, {"The maximal address (63) was reached", "Die höchste Adresse (63) wurde erreicht"}},
        {5115, {"The addressing will be terminate", "Die Adressierung wird beendet"}},
        {5116, {"Firmware version", "Firmware Version"}},
        {5117, {"randomise new random addresses", "neue Zufallsadressen werden erzeugt"}},
        {5118, {"program and verify short address", "programmiere und prüfe Kurzadresse"}},
        {5119, {"compare random address with search address", "vergleiche Zufallsadresse mit Suchadresse"}},
        {5120, {"Select the device in the right list where do you want to change the address. With the select box "
                "next to the list you may change it. Press 'Start' after choosing the new addresses.",
                "Markieren sie in der rechten Liste das Gerät, bei der sie die Adresse ändern möchten. Über die "
                "Auswahlbox neben der Liste, können sie dem Gerät eine neue Adresse zuweisen.  Drücken sie auf "
                "'Start', nachdem sie alle gewünschten Adressen neu vergeben haben."}},
        {5121, {"Note: There must be at least one unused address in the DALI network to change the address.",
                "Anmerkung: Damit die Adressen geändert werden können, muss mindestens eine unbenutzte Adresse im "
                "DALI-Netzwerk vorhanden sein."}},
        {5122, {"The QT6481 is not in the DALI-Mode", "Die QT6481 befindet sich nicht im DALI-Modus"}},
        {5124, {"This function will not be supported by this firmware. Update the terminal.",
                "Diese Funktion wird von dieser Firmware nicht unterstützt. Aktualisieren Sie die Busklemme."}},
        {5125, {"Archiv", "Archiv"}},
        {5126, {"To get more information about the options, read the manual of the QT6481.",
                "Mehr Informationen zu den Optionen finden sie in der Anleitung zu der QT6481."}},
        {5130, {"Upload", "Upload"}},
        {5131, {"Download", "Download"}},
        {5132, {"Open", "Öffnen"}},
        {5133, {"Save", "Speichern"}},
        {5135, {"The process image of the QT6481 has not been determined.",
                "Das Prozessabbild der QT6481 wurde nicht ermittelt."}},
        {5136, {"Is the option 'Enable setup mode' under the menu 'Options' active?",
                "Ist die Option 'Online Monitoring' im Menü 'Optionen' aktiviert?"}},
        {5138, {"optical feedback", "optische Rückmeldung"}},
        {5095, {"internal error", "interner Fehler"}},
        {5139, {"Random addressing is active", "Zufällige Adressierung ist aktiv"}},
        {5140, {"Account of addressed ballasts", "Anzahl der adressierten Geräte"}},
        {5142, {"Two ballast have the same short address", "Zwei Geräte haben dieselbe Kurzadresse"}},
        {5143, {"selected ballast don't reply after the COMPARE command", "Das ausgewählte Gerät antwortet nicht auf das COMPARE-Kommando"}},
        {5144, {"no free short address available", "keine freie Kurzadresse verfügbar"}},
        {5145, {"after the assignment of the short address the ballast don't reply",
                "nach der Zuweisung der Kurzadresse antwortet das Gerät nicht"}},
        {5146, {"internal error (Statemachine)", "interner Fehler (Zustandsautomat)"}},
        {5141, {"Random addressing is active...retry later", "Zufällige Adressierung ist aktiv...später wiederholen"}},
        // Texts of this program's own: reports of failures the line or the terminal gave.
        {5900, {"The terminal did not acknowledge the command", "Die Busklemme hat das Kommando nicht quittiert"}},
        {5901, {"The coupler refused the access to the process image", "Der Koppler hat den Zugriff auf das Prozessabbild abgelehnt"}},
        {5902, {"The terminal did not start its random addressing", "Die Busklemme hat die zufällige Adressierung nicht gestartet"}},
        {5903, {"The verification of the short address failed", "Die Prüfung der Kurzadresse ist fehlgeschlagen"}},
        {5904, {"The random addressing is not possible while offline", "Die zufällige Adressierung ist offline nicht möglich"}},
        {5905, {"The terminal did not answer", "Die Busklemme hat nicht geantwortet"}},
        {5906, {"No lamp was removed in time", "Es wurde nicht rechtzeitig eine Lampe entfernt"}},
        {5907, {"The lamp was not reinserted in time", "Die Lampe wurde nicht rechtzeitig wieder eingesetzt"}},
        {5908, {"The station does not answer", "Die Station antwortet nicht"}},
        {5909, {"the operation was stopped; nothing after this was read from the DALI line or sent to it",
                "der Vorgang wurde abgebrochen; danach wurde nichts mehr von der DALI-Leitung gelesen oder an sie gesendet"}},
        {5910, {"the command may have gone out on the DALI line, but nothing confirms it",
                "das Kommando ist vielleicht auf die DALI-Leitung gegangen, aber nichts bestätigt es"}},
        {5911, {"%1 or %2", "%1 oder %2"}},
        {5912, {"no address", "keine Adresse"}},
        {5913, {"The device at %1 may now answer at %2", "Das Gerät an %1 antwortet jetzt vielleicht an %2"}},
        {5914, {"The device at %1 may have given up its short address",
                "Das Gerät an %1 hat seine Kurzadresse vielleicht aufgegeben"}},
        {5915, {"the next Start first asks where it answers", "der nächste Start fragt zuerst, wo es antwortet"}},
        {5916, {"Changed before the stop", "Vor dem Abbruch geändert"}},
        {5917, {"No address was changed", "Keine Adresse wurde geändert"}},
        {5918, {"No device answers at %1 or %2; it was taken from the list",
                "An %1 und %2 antwortet kein Gerät; es wurde aus der Liste genommen"}},
        {5921, {"the command was not sent", "das Kommando wurde nicht gesendet"}},
        {5919, {"Every device of the line may now answer at %1; the list was not changed",
                "Jedes Gerät der Leitung antwortet jetzt vielleicht an %1; die Liste wurde nicht geändert"}},
        {5920, {"Every device of the line may have given up its short address; the list was not changed",
                "Jedes Gerät der Leitung hat seine Kurzadresse vielleicht aufgegeben; die Liste wurde nicht geändert"}},
        {5922, {"the operation was stopped; nothing after it was read from the DALI line or sent to it",
                "der Vorgang wurde abgebrochen; danach wurde nichts mehr von der DALI-Leitung gelesen oder an sie gesendet"}},
        {5930, {"The terminal's feature register R32 could not be read (%1)",
                "Das Feature-Register R32 der Busklemme konnte nicht gelesen werden (%1)"}},
        {5931, {"The terminal's firmware version R9 could not be read (%1)",
                "Die Firmware-Version R9 der Busklemme konnte nicht gelesen werden (%1)"}},
        {5932, {"The terminal's status byte could not be read (%1)",
                "Das Statusbyte der Busklemme konnte nicht gelesen werden (%1)"}},
        {5933, {"nothing more was read. The view's pages stay grey until the terminal has been read: "
                "\"Read again\" reads it once more.",
                "danach wurde nichts mehr gelesen. Die Seiten der Ansicht bleiben grau, bis die Busklemme "
                "gelesen wurde: \"Erneut lesen\" liest sie noch einmal."}},
        {5934, {"Read again", "Erneut lesen"}},
        {5935, {"The run had removed the short address of every device of the line: the devices it addressed "
                "before the stop are in the list with their new addresses; every other device has no short address.",
                "Der Lauf hatte die Kurzadresse jedes Geräts der Leitung gelöscht: die Geräte, die er vor dem "
                "Abbruch adressiert hat, stehen mit ihren neuen Adressen in der Liste; jedes andere Gerät hat keine "
                "Kurzadresse."}},
        {5936, {"The run may have removed the short address of every device of the line: the devices it "
                "addressed before the stop are in the list with their new addresses; any other device may have no "
                "short address.",
                "Der Lauf hat die Kurzadresse jedes Geräts der Leitung vielleicht gelöscht: die Geräte, die er vor "
                "dem Abbruch adressiert hat, stehen mit ihren neuen Adressen in der Liste; jedes andere Gerät hat "
                "vielleicht keine Kurzadresse."}},
        {5937, {"A new addressing without \"complete new installation\" gives addresses to the devices without one "
                "and leaves the others as they are.",
                "Eine neue Adressierung ohne \"komplette Neuinstallation\" gibt den Geräten ohne Kurzadresse eine "
                "und lässt die anderen, wie sie sind."}},
        {5923, {"The DALI line reported a collision", "Die DALI-Leitung meldete eine Kollision"}},
        {5924, {"The DALI line reported a corrupt frame", "Die DALI-Leitung meldete einen gestörten Rahmen"}},
        {5925, {"The view is offline", "Die Ansicht ist offline"}},
        {5926, {"The device has no valid address", "Das Gerät hat keine gültige Adresse"}},
        {5927, {"the device keeps what it held", "das Gerät behält, was es hatte"}},
        {5928, {"what the device holds is not known until it is read again (Refresh)",
                "was das Gerät hält, ist bis zum erneuten Lesen (Aktualisieren) nicht bekannt"}},
        {5929, {"the lamp's level is not known until a level is set", "die Lichtstärke der Lampe ist nicht bekannt, bis eine gesetzt wird"}},
        {5938, {"the lamp keeps its level", "die Lampe behält ihre Lichtstärke"}},
        {5939, {"The groups and scenes of the devices could not be deleted",
                "Die Gruppen und Szenen der Geräte konnten nicht gelöscht werden"}},
        {5940, {"The addressing was not started: the devices keep their short addresses.",
                "Die Adressierung wurde nicht gestartet: die Geräte behalten ihre Kurzadressen."}},
        {5941, {"%1 of the device at %2", "%1 des Geräts an %2"}},
        {5942, {"when %1 was sent: it may not have reached every device, and the run stops here",
                "beim Senden von %1: es hat vielleicht nicht jedes Gerät erreicht, und der Lauf hält hier an"}},
    };
    // The reference stays valid after the return because the map is static; callers look up in the
    // one map and no copy is made.
    return t;
}

} // namespace

// Looks up one text in the language asked for, whatever the shared flag says. Place markers come
// back unfilled: id 5930 still holds its %1, and the caller has to apply arg() to it.
QString daliText(int id, bool en)
{
    const auto& t = table();
    // find is used because the map is const, so operator[] is not available, and because an
    // unknown id is an expected case here that must not throw as at() would.
    const auto it = t.find(id);
    if (it == t.end())
        return QStringLiteral("#%1").arg(id);
    // The first text of the pair is English, the second German. The decoding expects the literals
    // of the table to be stored as UTF-8; in another encoding the umlauts would come out wrong,
    // while plain ASCII texts would not show the difference. The result holds its own characters
    // and does not refer to the table.
    return QString::fromUtf8(en ? it->second.first : it->second.second);
}

// The lookup that the message functions below use. Since it reads the shared flag on each call,
// they follow a change of language without being told of it.
QString daliText(int id)
{
    return daliText(id, g_english);
}

// Text for an operation that stops because a result tells nothing about the ballasts. It is meant
// for results that stationSilent() accepts: kNoAcknowledge names the terminal, and every other
// code is worded as a station that does not answer, so kCollision passed here would be reported
// wrongly. With kDeviceError (263) in English it gives "The station does not answer: the operation
// was stopped; nothing after this was read from the DALI line or sent to it."
QString stationSilentText(int16_t result)
{
    return daliText(result == kNoAcknowledge ? 5900 : 5908) + QStringLiteral(": ") + daliText(5909) + QLatin1Char('.');
}

// Counterpart of stationSilentText for a stop at a command whose frame may already be on the line.
// It has no parameter for that, so the caller must have established it, for example through
// frameHandedOver(); for a frame that was not handed over the sentence would claim too much.
QString stationSilentAfterSendText(int16_t result)
{
    // Uses 5922 and not 5909 because a clause about the command now stands before it: the English
    // "nothing after it" refers back to that command, where 5909 says "nothing after this". The
    // German texts of the two ids are the same, so a change to one probably belongs in the other
    // as well.
    return daliText(result == kNoAcknowledge ? 5900 : 5908) + QStringLiteral(": ") + daliText(5910) + QStringLiteral("; ")
        + daliText(5922) + QLatin1Char('.');
}

// Turns a result code into the bare reason, without a full stop and without saying what became of
// the device, so that sendFailedText and lampSendFailedText can each add their own consequence
// after a colon.
QString sendFailedReason(int16_t result)
{
    // There is no case for kOk: it would fall to the default and read as a silent station, so only
    // the code of a failed send belongs here.
    switch (result) {
    case kNoAcknowledge: return daliText(5900);
    case kCollision: return daliText(5923);
    case kCorruptFrame: return daliText(5924);
    case kOffline: return daliText(5925);
    // The three address results share one text, since the message speaks of the device's address
    // as a whole and not of which part was refused.
    case kBadAddrType:
    case kBadAddress:
    case kBadGroup: return daliText(5926);
    // Takes kErrorShown and kDeviceError, and also kNoAnswer and any code without a case of its
    // own. A result added to the enum later is reported as a silent station until it gets a case
    // here.
    default: return daliText(5908);
    }
}

// Message for a failed command that changes what a device stores. handedOver must describe the
// same send as result; the link's frameHandedOver() speaks only of the last send, so it has to be
// read before another frame is sent. With kNoAcknowledge and false the English text is "The
// terminal did not acknowledge the command: the command was not sent; the device keeps what it
// held."
QString sendFailedText(int16_t result, bool handedOver)
{
    // The same result code can end either way, so the code alone does not decide the wording:
    // kDeviceError before the toggle write gives NotSent, after it NotKnown.
    const SendFate fate = sendFate(result, handedOver);
    // Only NotKnown is tested, so Done takes the "not sent" wording along with NotSent; kOk must
    // therefore not be passed in. The parentheses around the choice are needed because + binds
    // tighter than ?:. For kDeviceError with true the second half warns that the command may have
    // gone out and that the device has to be read again.
    return sendFailedReason(result) + QStringLiteral(": ")
        + (fate == SendFate::NotKnown ? daliText(5910) + QStringLiteral("; ") + daliText(5928)
                                      : daliText(5921) + QStringLiteral("; ") + daliText(5927))
        + QLatin1Char('.');
}

// Puts the changed value and the device's address in front of sendFailedText, for places where
// several values or devices could be meant. With "Max Level" and address 5 the English message
// begins "Max Level of the device at 5: ". The address is printed as it is passed, with no range
// check.
QString changeFailedText(const QString& what, int address, int16_t result, bool handedOver)
{
    // The two arg() calls run one after the other, each filling the lowest-numbered marker it
    // finds. The name therefore must not contain a marker itself: with "Level %1" the second call
    // would put the address into the name and leave %2 standing in the text.
    return daliText(5941).arg(what).arg(address) + QStringLiteral(": ") + sendFailedText(result, handedOver);
}

// Message for a failed command that acts on the lamp's light and stores nothing in the device. It
// differs from sendFailedText in its consequence: the lamp keeps its level when nothing was sent,
// or its level is unknown until one is set. Reading the device again is not offered as the remedy
// here. As there, result must be a failure and handedOver must belong to the same send.
QString lampSendFailedText(const QString& operation, int16_t result, bool handedOver)
{
    const SendFate fate = sendFate(result, handedOver);
    // Raises the first letter because the operation's name opens the sentence and several texts of
    // the table start in lower case: "gehe zu Szene" becomes "Gehe zu Szene". Only the first
    // character is changed, so capitals further on, as in "Recall MAX LEVEL", stay. An empty name
    // raises no error, but the message then starts with ": ".
    return operation.left(1).toUpper() + operation.mid(1) + QStringLiteral(": ") + sendFailedReason(result) + QStringLiteral(": ")
        + (fate == SendFate::NotKnown ? daliText(5910) + QStringLiteral("; ") + daliText(5929)
                                      : daliText(5921) + QStringLiteral("; ") + daliText(5938))
        + QLatin1Char('.');
}

// Lets code outside this namespace block's private flag choose its own wording or formats in step
// with daliText(id).
bool english()
{
    return g_english;
}

// Takes the flag from the language that LanguageHelper reports at this moment. Nothing here
// repeats the call, so a later change of language takes effect only when it is called again. It
// overwrites whatever setEnglish chose before.
void readLanguage()
{
    g_english = lang::isEnglish(LanguageHelper::current());
}

// Sets the language directly, without asking LanguageHelper. The choice holds for every later
// lookup without an explicit language, until the next call of this function or of readLanguage.
// Code that switches it for a short while should keep the value of english() and put it back
// afterwards.
void setEnglish(bool on)
{
    g_english = on;
}

} // namespace tvk::dali
