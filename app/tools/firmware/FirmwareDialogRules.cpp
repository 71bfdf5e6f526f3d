/*
 * Turns the raw values of a firmware dialog, such as user data, paths, sector counts and status
 * codes, into decisions and texts, and keeps no state. Status codes are explained from two
 * constant tables: single codes for failures before anything is sent, and ranges of codes for the
 * steps that reach the coupler. codeMeaning looks in the first table through refusedBeforeSending
 * and then in the second, and resultText builds on it. nothingSentText uses the first table alone.
 * The explanations are picked in German or English by the language id that is passed in.
 */
#include "app/tools/firmware/FirmwareDialogRules.h"

#include <algorithm>

#include "interfaces/FirmwareCodes.h"
#include "platform/files/BoundedRead.h"
#include "viewkit/Captions.h"

namespace tvk::app::firmware {

namespace code = tvk::firmware::code;

Mode modeFromUserData(const QString& userData)
{
    // The comparison ignores case. Anything else, an empty text included, means Update.
    return userData.toUpper() == QLatin1String("FIRMWARE_LOAD") ? Mode::Load : Mode::Update;
}

bool isFirmwareFile(const QString& path)
{
    // The last dot counts only if it comes after the last separator, so a dot in a folder name is
    // not taken for an extension. In "C:\fw.v2\image" the dot is at 5 and the separator at 8,
    // which gives false. Without a dot the position is -1, which is never greater than the
    // separator's. "image.hex" passes with 5 against -1.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > slash && path.mid(dot + 1).toUpper() == QLatin1String("HEX");
}

bool isNetworkPath(const QString& path)
{
    // Judged by the text alone, without touching the file system: two leading backslashes make a
    // network path, and a drive letter does not, whatever lies behind it.
    return path.startsWith(QLatin1String("\\\\"));
}

QString folderOf(const QString& path)
{
    // Both kinds of separator are accepted, and the later one wins in a mixed path. The separator
    // itself is left out: "C:\fw\a.hex" gives "C:\fw". A bare file name gives an empty text.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash);
}

QString progressText(int sector, int total)
{
    // Without a known total there is no percentage, and the division below would have no meaning,
    // so the text stays empty.
    if (total <= 0)
        return {};
    // The division is done in double, since an integer division would give 0 until the last
    // sector. Adding 0.5 before the cut rounds to the nearest number: 2 of 3 gives 66.67 + 0.5,
    // cut to 67. The value is not limited, so sector is expected between 0 and total.
    const int percent = static_cast<int>(static_cast<double>(sector) / total * 100.0 + 0.5);
    // Padded with zeros to two digits, so 1 of 64 shows as "02 %" and the full count as "100 %".
    return QStringLiteral("%1 %").arg(percent, 2, 10, QLatin1Char('0'));
}

int32_t multiPointFrom(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // Text that is no decimal number, is empty or does not fit an int gives 0, so the caller
    // cannot tell it from a typed 0. " 12 " gives 12, while "0x10" gives 0.
    return ok ? v : 0;
}

QString resultText(int32_t status, int32_t languageId)
{
    // Success is settled before the tables are consulted, so 0 needs no entry in them.
    if (status == 0)
        return QStringLiteral(" OK ");
    // The number is shown in any case and the meaning follows in brackets if there is one, so an
    // unlisted code can still be reported by its number.
    QString text = QStringLiteral(" Error ") + QString::number(status);
    if (const std::optional<QString> meaning = codeMeaning(status, languageId))
        text += QStringLiteral(" (") + *meaning + u')';
    return text;
}

QString silenceText(int seconds, int32_t languageId)
{
    // The language is picked first and the seconds are filled in afterwards, so both texts must
    // contain %1.
    return lang::pick(languageId, QStringLiteral("Der Koppler antwortet seit %1 s nicht."),
                      QStringLiteral("The coupler has not answered for %1 s."))
        .arg(seconds);
}

namespace {

// One exact code with its two texts. An entry here has a consequence beyond the wording:
// refusedBeforeSending takes it as the reason why nothing was sent. A code that can also occur
// after the first byte went out belongs in the range table instead.
struct Refusal {
    int32_t code;
    // Both texts are read as UTF-8 by the lookup, which the German umlauts need. They are parts of
    // a sentence, without a capital at the start or a full stop at the end, because callers put
    // them in brackets or after "Reason:".
    const char* german;
    const char* english;
};

// The firmware service's codes of the steps before anything is sent: the image file and its reader,
// the serial-number file of the load, and the UDP path's own checks before its first datagram.
const Refusal kRefusals[] = {
    {code::kFileMissingUdp, "die Image-Datei kann nicht geöffnet werden", "the image file cannot be opened"},
    {code::kHexLength2, "HEX-Datei, zweiter Durchlauf: ein Datensatz länger als 32 Bytes",
     "HEX file, second pass: a record longer than 32 bytes"},
    {code::kHexChecksum2, "HEX-Datei, zweiter Durchlauf: falsche Prüfsumme", "HEX file, second pass: checksum error"},
    {code::kHexSegment2,
     "HEX-Datei, zweiter Durchlauf: eine erweiterte Segmentadresse, die kein Vielfaches von 64 KiB ist",
     "HEX file, second pass: an extended segment address that is not a multiple of 64 KiB"},
    {code::kHexDigit1, "ungültiges erstes Zeichen eines Hexadezimalpaares",
     "invalid first character of a hexadecimal pair"},
    {code::kHexDigit2, "ungültiges zweites Zeichen eines Hexadezimalpaares",
     "invalid second character of a hexadecimal pair"},
    {code::kHexLength1, "HEX-Datei: ein Datensatz länger als 32 Bytes", "HEX file: a record longer than 32 bytes"},
    {code::kHexChecksum1, "HEX-Datei: falsche Prüfsumme", "HEX file: checksum error"},
    {code::kHexHighSegment, "HEX-Datei: ein Datensatz in einem Segment über 31",
     "HEX file: a data record in a segment above 31"},
    {code::kHexSegment1, "HEX-Datei: eine erweiterte Segmentadresse, die kein Vielfaches von 64 KiB ist",
     "HEX file: an extended segment address that is not a multiple of 64 KiB"},
    {code::kDumpRange1, "Dump-Datei: eine Zeile unter der ersten oder mehr als 0x1FFFFF darüber",
     "dump file: a line below the first one or more than 0x1FFFFF above it"},
    {code::kDumpRange2, "Dump-Datei, zweiter Durchlauf: eine Zeile unter der ersten oder mehr als 0x1FFFFF darüber",
     "dump file, second pass: a line below the first one or more than 0x1FFFFF above it"},
    {code::kBeyondImage, "ein Datensatz oder eine Zeile reicht über das Ende des 2-MiB-Abbilds",
     "a record or line reaches past the end of the 2 MiB image"},
    {code::kAddressRecord, "ein Adressdatensatz ohne seine zwei Bytes",
     "an extended address record without its two bytes"},
    {code::kFlashTypeUnsized, "das Image nennt einen Flash-Typ ohne Flash- und Sektorgröße",
     "the image names a flash type without flash and sector size"},
    {code::kSerialNumberFile, "die Seriennummer-Datei enthält keine reine Zahl oder kann nicht gelesen werden",
     "the serial-number file holds no plain number or cannot be read"},
    {code::kSerialNumberNotRecorded, "die Seriennummer kann nicht in der Seriennummer-Datei festgehalten werden",
     "the serial number cannot be recorded in the serial-number file"},
    {code::kHexNoEndRecord, "die HEX-Datei endet vor ihrem Ende-Datensatz (sie ist abgeschnitten)",
     "the HEX file ends before its end record (it is cut off)"},
    {code::kImageTooLarge, "die Image-Datei ist größer als %1", "the image file is larger than %1"},
    {code::kSocket, "der UDP-Socket kann nicht geöffnet werden", "the UDP socket cannot be opened"},
    {code::kUdpFlashType, "das Image ist nicht für einen Flash, den der Koppler selbst löscht",
     "the image is not for a flash that the coupler erases itself"},
};

} // namespace

namespace {

// The codes of the steps that reach the coupler, as ranges of one meaning each.
struct Meaning {
    // Both ends belong to the range, and a single code has the same value in first and last.
    int32_t first;
    int32_t last;
    const char* german;
    const char* english;
};

// Searched from the top, so the first range that contains a code decides. A range covers whatever
// numbers lie between its ends, so a new code with a number in between takes over that meaning
// without an entry of its own. One entry holds one unbroken run of numbers, which is why some
// texts appear more than once.
const Meaning kMeanings[] = {
    {code::kReplyHead, code::kReplyHead, "die Image-Datei fehlt, oder der Koppler hat nicht geantwortet",
     "the image file is missing, or the coupler did not answer"},
    {code::kReplyRest, code::kReplyShort, "die Antwort des Kopplers kam nicht ganz an oder ist verfälscht",
     "the coupler's answer did not arrive whole or is corrupted"},
    {code::kReplyStart, code::kReplyStart, "die Antwort des Kopplers beginnt nicht wie eine Antwort",
     "the coupler's answer does not begin as one"},
    {code::kReplyRefused, code::kReplyRefused, "der Koppler hat das Lesen abgelehnt", "the coupler refused the read"},
    {code::kBootTimeout, code::kBootTimeout, "der Boot-Loader hat sich nicht rechtzeitig bereit gemeldet",
     "the boot loader did not report ready in time"},
    {code::kBootUnexpected, code::kBootNoHash, "der Boot-Loader hat mit einem unerwarteten Zeichen geantwortet",
     "the boot loader answered with an unexpected character"},
    {code::kBootEchoW, code::kBootAck, "die Antwort an den Boot-Loader konnte nicht gesendet werden",
     "the answer to the boot loader could not be sent"},
    {code::kBootNoAnswer, code::kBootNoAnswer, "der Boot-Loader hat nicht geantwortet",
     "the boot loader did not answer"},
    {code::kBootNoManufacturer, code::kBootNoManufacturer, "der Boot-Loader hat den Flash-Hersteller nicht gemeldet",
     "the boot loader did not report the flash manufacturer"},
    {code::kCancelled, code::kCancelled, "vom Benutzer abgebrochen, bevor der Flash beschrieben wurde",
     "cancelled by the user before the flash was written"},
    {code::kCancelledDownload, code::kCancelledDownload,
     "vom Benutzer während des Schreibens abgebrochen; der Flash ist unvollständig",
     "cancelled by the user while the flash was written; the flash is incomplete"},
    {code::kCancelledErase, code::kCancelledErase,
     "vom Benutzer abgebrochen, nachdem das Löschen des Flashs angestoßen war; der Flash ist vielleicht gelöscht",
     "cancelled by the user after the erase of the flash was asked for; the flash may be erased"},
    {code::kBootLoaderWaits, code::kBootLoaderWaits,
     "der Koppler wartet noch in seinem Boot-Loader vom letzten Download; es wurde nichts gesendet",
     "the coupler still waits in its boot loader from the last download; nothing was sent"},
    {code::kRangeOdd, code::kTableFull, "die Bereichs- oder Download-Tabelle passt nicht",
     "the range or download table does not fit"},
    {code::kHeaderAddr0, code::kHeaderAddr2,
     "der Kopf eines Sektors konnte nicht gesendet werden oder blieb ohne Antwort",
     "a sector's header could not be sent or got no answer"},
    {code::kTableBytesA, code::kImageBytesB,
     "die Daten eines Sektors konnten nicht gesendet werden oder blieben ohne Antwort",
     "a sector's data could not be sent or got no answer"},
    {code::kReplyMissing, code::kReplyMissing, "keine Antwort nach einem Sektor", "no answer after a sector"},
    {code::kFlashErrorAlone, code::kFlashError, "der Flash hat einen Fehler gemeldet", "the flash reported an error"},
    {code::kReplyUnexpected, code::kDeviceErrorBytes, "unerwartete oder unvollständige Antwort nach einem Sektor",
     "an unexpected or incomplete answer after a sector"},
    {code::kWriteError, code::kWriteError, "der Koppler hat einen Schreibfehler gemeldet",
     "the coupler reported a write error"},
    {code::kReplySecondUnexpected, code::kReplySecondUnexpected, "unerwartete Antwort nach einem Sektor",
     "an unexpected answer after a sector"},
    {code::kRangeTableFull, code::kRangeTableFull, "die Bereichstabelle ist voll", "the range table is full"},
    {code::kEnd0, code::kEnd2, "das Ende des Downloads konnte nicht gesendet werden",
     "the end of the download could not be sent"},
    {code::kTableBytesB, code::kTableBytesB,
     "die Daten eines Sektors konnten nicht gesendet werden oder blieben ohne Antwort",
     "a sector's data could not be sent or got no answer"},
    {code::kHeaderPrefix, code::kHeaderPrefix,
     "der Kopf eines Sektors konnte nicht gesendet werden oder blieb ohne Antwort",
     "a sector's header could not be sent or got no answer"},
    {code::kReadStart0, code::kReadStartNotS, "das Zurücklesen konnte nicht beginnen", "the readback could not start"},
    {code::kStrapSend0, code::kStrapLoaderC, "das Laden über den Boot-Strap-Loader ist fehlgeschlagen",
     "the load through the boot-strap loader failed"},
    {code::kLoaderProgramMissing, code::kLoaderProgramMissing, "das Loader-Programm der Gerätefamilie fehlt",
     "the loader program of the device family is missing"},
    {code::kReadHeaderAddr0, code::kReadBytesD, "das Zurücklesen ist fehlgeschlagen", "the readback failed"},
    {code::kReadbackMismatch, code::kReadbackMismatch, "der Flash enthält andere Bytes als das Image",
     "the flash holds other bytes than the image"},
    {code::kFramingPending, code::kFramingCount, "Fehler der UDP-Rahmenbildung", "an error of the UDP framing"},
    {code::kFramingFrame, code::kFramingFrame, "ein Download-Datagramm blieb ohne Antwort",
     "a download datagram got no answer"},
    {code::kEmulationCount1, code::kEmulationIdle, "Fehler der UDP-Rahmenbildung", "an error of the UDP framing"},
    {code::kUnknownCoupler, code::kUnknownCoupler, "der Koppler ist kein bekannter Ethernet-Koppler",
     "the coupler is no known Ethernet coupler"},
    {code::kBadAddress, code::kBadAddress, "die Adresse des Kanals ist keine IPv4-Adresse",
     "the channel's address is no IPv4 address"},
    {code::kStartDownload, code::kStartDownload, "der Start des Downloads bekam keine passende Antwort des Kopplers",
     "the start of the download got no fitting answer from the coupler"},
    {code::kErase, code::kErase, "der Koppler hat das Löschen nicht passend beantwortet oder nicht beendet",
     "the coupler did not answer the erase fittingly or did not finish it"},
};

} // namespace

std::optional<QString> codeMeaning(int32_t status, int32_t languageId)
{
    // The exact codes go first, so an entry there wins over a range that happens to include the
    // same number.
    if (const std::optional<QString> reason = refusedBeforeSending(status, languageId))
        return reason;
    for (const Meaning& m : kMeanings) {
        if (status >= m.first && status <= m.last)
            return lang::pick(languageId, QString::fromUtf8(m.german), QString::fromUtf8(m.english));
    }
    // No value, rather than an empty text, tells the caller to leave out the brackets.
    return std::nullopt;
}

std::optional<QString> refusedBeforeSending(int32_t status, int32_t languageId)
{
    // A plain search from the top. The result answers two questions at once: whether the code
    // belongs to a step before sending, and what it means.
    for (const Refusal& r : kRefusals) {
        if (r.code != status)
            continue;
        QString text = lang::pick(languageId, QString::fromUtf8(r.german), QString::fromUtf8(r.english));
        // Only this entry has a place marker. The size comes from the constant for the largest
        // image file, so the text follows when that limit changes. The other texts skip arg, which
        // would warn about a missing marker.
        if (status == code::kImageTooLarge)
            text = text.arg(files::boundText(tvk::firmware::kMaxImageFileBytes));
        return text;
    }
    return std::nullopt;
}

QString restartQuestion(const QString& left, int32_t languageId)
{
    // The inserted text lands in the middle of a sentence, between a colon and a full stop, so it
    // should come without a full stop of its own. The question is worded so that Yes means the
    // coupler was switched off and on.
    return lang::pick(languageId,
                      QStringLiteral("Der Koppler wartet vielleicht noch in seinem Boot-Loader: %1. Ein Update erreicht "
                                     "ihn erst, wenn er aus- und wieder eingeschaltet wurde.\n\nWurde der Koppler "
                                     "seitdem aus- und wieder eingeschaltet?"),
                      QStringLiteral("The coupler may still wait in its boot loader: %1. An update reaches it only once "
                                     "it was switched off and on.\n\nWas the coupler switched off and on since?"))
        .arg(left);
}

QString nothingSentText(int32_t status, int32_t languageId)
{
    // This sentence is written for any status, so the caller must already know that nothing was
    // sent. The status only decides whether a reason follows.
    QString text = lang::pick(languageId, QStringLiteral("Es wurde nichts zum Koppler gesendet, ein Neustart ist nicht nötig."),
                              QStringLiteral("Nothing was sent to the coupler, so no reboot is needed."));
    // The reason comes back with its own marker filled, and that matters here: arg replaces the
    // lowest marker, so a %1 left in the reason would receive the status number instead of %2. A
    // code outside the first table adds no reason, even if codeMeaning could explain it.
    if (const std::optional<QString> reason = refusedBeforeSending(status, languageId))
        text += lang::pick(languageId, QStringLiteral(" Grund: %1 (%2)."), QStringLiteral(" Reason: %1 (%2)."))
                    .arg(*reason)
                    .arg(status);
    return text;
}

} // namespace tvk::app::firmware
