#include "app/channels/ChannelRules.h"

#include <initializer_list>

#include <QStringList>

namespace tvk::channels {

namespace {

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
    if (parts.size() != static_cast<qsizetype>(ranges.size())) {
        result.message = partCount;
        return result;
    }
    QStringList numbers;
    int n = 0;
    for (const PartRange& range : ranges) {
        const QString& part = parts[n++];
        bool ok = !part.isEmpty();
        for (const QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int value = ok ? part.toInt(&ok, 10) : 0;
        if (!ok || value < range.min || value > range.max) {
            result.message = QString::number(n) + partSuffix;
            return result;
        }
        numbers << QString::number(value);
    }
    result.valid = true;
    result.text = numbers.join(QLatin1Char('.'));
    return result;
}

} // namespace

FieldCheck checkNetId(const QString& text)
{
    return checkParts(text, 22, kNetIdNotValid, QStringLiteral("PexilNetID contains too many or not much octets!"),
                      QStringLiteral(".octet of PexilNetID is not valid."),
                      {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {1, 255}, {1, 255}});
}

FieldCheck checkIpAddress(const QString& text)
{
    return checkParts(text, 15, QStringLiteral("IP address is not valid!"),
                      QStringLiteral("IP address contains too many or not much octets!"),
                      QStringLiteral(".octet of IP address is not valid."),
                      {{10, 255}, {0, 255}, {0, 255}, {1, 255}});
}

KeyAction filterAddressKey(AddressField field, QChar key)
{
    KeyAction a;
    a.key = key;
    const ushort code = key.unicode();
    const bool isDigit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (isDigit || code == 3 || code == 8 || code == 13 || code == 22) {
        a.whiteBackground = true;
        a.label = KeyAction::Label::Hide;
        if (code == 13) {   // Enter checks the field instead of reaching it
            a.discard = true;
            a.check = true;
        }
    } else if (key == QLatin1Char(',')) {
        a.key = QLatin1Char('.');
        a.whiteBackground = true;
        if (field == AddressField::IpAddress) {
            a.label = KeyAction::Label::Show;
            a.message = QStringLiteral("Inputerror: Comma is automatic changed to point!");
            a.messageColour = kMessageHint;
        }
    } else if (key == QLatin1Char('.')) {
        a.whiteBackground = true;
        a.label = KeyAction::Label::Hide;
    } else {
        a.discard = true;
        a.label = KeyAction::Label::Show;
        a.message = QStringLiteral("Letters and special characters are not allowed");
        a.messageColour = kMessageRed;
    }
    return a;
}

QString kindText(devcom::RouteSource source)
{
    return source == devcom::RouteSource::Registry ? kKindRegistry : kKindFile;
}

devcom::RouteSource saveTarget(const QString& kind)
{
    return kind == kKindRegistry ? devcom::RouteSource::Registry : devcom::RouteSource::File;
}

bool deletesFromFile(const QString& kind)
{
    return kKindFile.contains(kind);
}

ConnectFields connectFields(bool userDefinedRow, const QString& name, const QString& netId)
{
    if (userDefinedRow)
        return {kUserDefinedNetId, QStringLiteral("100")};
    const bool vk = name.startsWith(QLatin1String("VK")) || name.startsWith(QLatin1String("VW"));
    return {netId, vk ? QStringLiteral("28928") : QStringLiteral("100")};
}

} // namespace tvk::channels
