#include "app/tools/firmware/FirmwareDialogRules.h"

#include <algorithm>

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

} // namespace tvk::app::firmware
