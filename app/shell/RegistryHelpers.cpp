#include "app/shell/RegistryHelpers.h"

#include "platform/registry/RegAccess.h"

namespace tvk::app {

void fStringSpeichern(uint32_t hKey, const QString& sPath, const QString& sValue, const QString& iData)
{
    RegAccess reg;
    reg.CreateRegString(hKey, sPath, sValue, iData);
}

QString fWertLesen(uint32_t hKey, const QString& sPath, const QString& sValue)
{
    RegAccess reg;
    if (!reg.KeyExists(hKey, sPath))
        return QString();
    return fRegAbfrageWert(hKey, sPath, sValue);
}

QString fRegAbfrageWert(uint32_t hKey, const QString& sPath, const QString& sValueName)
{
    RegAccess reg;
    QString text;
    QByteArray bytes;
    const bool isText = reg.ReadRegString(hKey, sPath, sValueName, text);
    const bool isBytes = reg.ReadRegBinary(hKey, sPath, sValueName, bytes);
    if (isText && !isBytes) {
        // A string value: the text before the first zero character.
        const qsizetype zero = text.indexOf(QChar(0));
        return zero < 0 ? text : text.left(zero);
    }
    if (isBytes && !isText) {
        // A binary value is read as one signed 16-bit number. A value that does not fit (more
        // than two bytes) or holds nothing gives the empty text instead of a truncated number.
        if (bytes.isEmpty() || bytes.size() > 2)
            return QString();
        uint16_t raw = static_cast<uint8_t>(bytes.at(0));
        if (bytes.size() == 2)
            raw |= static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(1))) << 8;
        return QString::number(static_cast<int16_t>(raw));
    }
    // Missing, or a 32-bit value (it reads both as text and as bytes).
    return QString();
}

} // namespace tvk::app
