#include "app/tools/firmware/FirmwareDialogRules.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include "viewkit/Captions.h"

namespace tvk::app::firmware {

Mode modeFromUserData(const QString& userData)
{
    return userData.toUpper() == QLatin1String("FIRMWARE_LOAD") ? Mode::Load : Mode::Update;
}

bool isFirmwareFile(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > slash && path.mid(dot + 1).toUpper() == QLatin1String("HEX");
}

bool isNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\"));
}

QString folderOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash);
}

QString progressText(int sector, int total)
{
    if (total <= 0)
        return {};
    const int percent = static_cast<int>(static_cast<double>(sector) / total * 100.0 + 0.5);
    return QStringLiteral("%1 %").arg(percent, 2, 10, QLatin1Char('0'));
}

int32_t multiPointFrom(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

QString resultText(int32_t status)
{
    return status == 0 ? QStringLiteral(" OK ") : QStringLiteral(" Error ") + QString::number(status);
}

bool imageFileReadable(const QString& path)
{
    // A regular file only: opening a pipe would wait for a writer.
    QFile file(path);
    return !path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

namespace {

struct Refusal {
    int32_t code;
    const char* german;
    const char* english;
};

// The firmware service's codes of the steps before anything is sent: the image file and its reader,
// the serial-number file of the load, and the UDP path's own checks before its first datagram.
const Refusal kRefusals[] = {
    {kImageFileUnreadable, "die Image-Datei kann nicht geöffnet werden", "the image file cannot be opened"},
    {4865, "HEX-Datei, zweiter Durchlauf: ein Datensatz länger als 32 Bytes",
     "HEX file, second pass: a record longer than 32 bytes"},
    {4866, "HEX-Datei, zweiter Durchlauf: falsche Prüfsumme", "HEX file, second pass: checksum error"},
    {4867, "HEX-Datei, zweiter Durchlauf: eine erweiterte Segmentadresse, die kein Vielfaches von 64 KiB ist",
     "HEX file, second pass: an extended segment address that is not a multiple of 64 KiB"},
    {4868, "ungültiges erstes Zeichen eines Hexadezimalpaares", "invalid first character of a hexadecimal pair"},
    {4869, "ungültiges zweites Zeichen eines Hexadezimalpaares", "invalid second character of a hexadecimal pair"},
    {4870, "HEX-Datei: ein Datensatz länger als 32 Bytes", "HEX file: a record longer than 32 bytes"},
    {4871, "HEX-Datei: falsche Prüfsumme", "HEX file: checksum error"},
    {4872, "HEX-Datei: ein Datensatz in einem Segment über 31", "HEX file: a data record in a segment above 31"},
    {4873, "HEX-Datei: eine erweiterte Segmentadresse, die kein Vielfaches von 64 KiB ist",
     "HEX file: an extended segment address that is not a multiple of 64 KiB"},
    {4874, "Dump-Datei: eine Zeile unter der ersten oder mehr als 0x1FFFFF darüber",
     "dump file: a line below the first one or more than 0x1FFFFF above it"},
    {4875, "Dump-Datei, zweiter Durchlauf: eine Zeile unter der ersten oder mehr als 0x1FFFFF darüber",
     "dump file, second pass: a line below the first one or more than 0x1FFFFF above it"},
    {4876, "ein Datensatz oder eine Zeile reicht über das Ende des 2-MiB-Abbilds",
     "a record or line reaches past the end of the 2 MiB image"},
    {4877, "ein Adressdatensatz ohne seine zwei Bytes", "an extended address record without its two bytes"},
    {4878, "das Image nennt einen Flash-Typ ohne Flash- und Sektorgröße",
     "the image names a flash type without flash and sector size"},
    {4879, "die Seriennummer-Datei enthält keine reine Zahl", "the serial-number file holds no plain number"},
    {4881, "die HEX-Datei endet vor ihrem Ende-Datensatz (sie ist abgeschnitten)",
     "the HEX file ends before its end record (it is cut off)"},
    {4882, "die Image-Datei ist größer als 64 MB", "the image file is larger than 64 MB"},
    {8706, "der UDP-Socket kann nicht geöffnet werden", "the UDP socket cannot be opened"},
    {8709, "das Image ist nicht für einen Flash, den der Koppler selbst löscht",
     "the image is not for a flash that the coupler erases itself"},
};

} // namespace

std::optional<QString> refusedBeforeSending(int32_t status, int32_t languageId)
{
    for (const Refusal& r : kRefusals) {
        if (r.code == status)
            return lang::pick(languageId, QString::fromUtf8(r.german), QString::fromUtf8(r.english));
    }
    return std::nullopt;
}

QString nothingSentText(int32_t status, int32_t languageId)
{
    QString text = lang::pick(languageId, QStringLiteral("Es wurde nichts zum Koppler gesendet, ein Neustart ist nicht nötig."),
                              QStringLiteral("Nothing was sent to the coupler, so no reboot is needed."));
    if (const std::optional<QString> reason = refusedBeforeSending(status, languageId))
        text += lang::pick(languageId, QStringLiteral(" Grund: %1 (%2)."), QStringLiteral(" Reason: %1 (%2)."))
                    .arg(*reason)
                    .arg(status);
    return text;
}

} // namespace tvk::app::firmware
