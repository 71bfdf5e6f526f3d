/*
 * Checks dotted address texts and brings them to a normal form. Both public checks pass their
 * length limit, their messages in the chosen language and one range per part to checkParts, which
 * stops at the first failure. A result carries either the normalised text or a message, never
 * both.
 */
#include "platform/devcom/AddressCheck.h"

#include <initializer_list>

#include <QStringList>
#include "interfaces/Language.h"

namespace tvk::devcom {

namespace {

// Both bounds are inclusive.
struct PartRange {
    int min;
    int max;
};

// The dotted text checked part by part; names the first failing part in its message.
FieldCheck checkParts(const QString& text, int maxLength, const QString& tooLong, const QString& partCount,
                      const QString& partSuffix, std::initializer_list<PartRange> ranges)
{
    FieldCheck result;
    if (text.size() > maxLength) {
        result.message = tooLong;
        return result;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    // The number of ranges is also the number of parts required.
    if (parts.size() != static_cast<qsizetype>(ranges.size())) {
        result.message = partCount;
        return result;
    }
    QStringList numbers;
    int n = 0;
    for (const PartRange& range : ranges) {
        const QString& part = parts[n++];
        bool ok = !part.isEmpty();
        // Only the digits 0 to 9 pass, so signs and blanks, which toInt would accept, are refused,
        // as is an empty part.
        for (const QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // toInt clears ok when the number is too large for an int.
        const int value = ok ? part.toInt(&ok, 10) : 0;
        if (!ok || value < range.min || value > range.max) {
            result.message = QString::number(n) + partSuffix;
            return result;
        }
        // Writing the number back drops leading zeros.
        numbers << QString::number(value);
    }
    result.valid = true;
    result.text = numbers.join(QLatin1Char('.'));
    return result;
}

} // namespace

namespace {

QString inLanguage(int32_t languageId, const char* german, const char* english)
{
    return QString::fromUtf8(lang::isEnglish(languageId) ? english : german);
}

} // namespace

FieldCheck checkNetId(const QString& text, int32_t languageId)
{
    return checkParts(text, 22, lang::isEnglish(languageId) ? kNetIdNotValid : QStringLiteral("PexilNetID ist ungültig!"),
                      inLanguage(languageId, "PexilNetID enthält zu viele oder zu wenige Oktette!",
                                 "PexilNetID contains too many or too few octets!"),
                      inLanguage(languageId, ". Oktett der PexilNetID ist ungültig.", ".octet of PexilNetID is not valid."),
                      {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {1, 255}, {1, 255}});
}

FieldCheck checkIpAddress(const QString& text, int32_t languageId)
{
    // Four parts of three digits and three dots make 15 characters.
    return checkParts(text, 15, inLanguage(languageId, "IP-Adresse ist ungültig!", "IP address is not valid!"),
                      inLanguage(languageId, "IP-Adresse enthält zu viele oder zu wenige Oktette!",
                                 "IP address contains too many or too few octets!"),
                      inLanguage(languageId, ". Oktett der IP-Adresse ist ungültig.", ".octet of IP address is not valid."),
                      {{10, 255}, {0, 255}, {0, 255}, {1, 255}});
}

} // namespace tvk::devcom
