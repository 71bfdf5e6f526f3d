/*
 * Turns typed keys, route kind texts and device rows into plain results, without a window or any
 * kept state. filterAddressKey judges one key at a time and returns a KeyAction for the caller to
 * carry out; it does not see the field's whole text. The other functions translate between the
 * kind texts shown and the route stores, and choose the net id and port for a connection.
 */
#include "app/channels/ChannelRules.h"

#include <QStringList>
#include "viewkit/Captions.h"

namespace tvk::channels {

KeyAction filterAddressKey(AddressField field, QChar key, int32_t languageId)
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
        // Typing "10,0" thus gives "10.0". The IP address field says so; in the net id field the
        // change is silent and the label stays as it was.
        a.key = QLatin1Char('.');
        a.whiteBackground = true;
        if (field == AddressField::IpAddress) {
            a.label = KeyAction::Label::Show;
            a.message = lang::pick(languageId, QStringLiteral("Eingabefehler: Komma durch Punkt ersetzt."),
                                   QStringLiteral("Input error: the comma was changed to a point."));
            a.messageColour = kMessageHint;
        }
    } else if (key == QLatin1Char('.')) {
        a.whiteBackground = true;
        a.label = KeyAction::Label::Hide;
    } else {
        // The field keeps what was typed, and the message names it; the check refuses it when it is
        // taken.
        a.label = KeyAction::Label::Show;
        a.message = lang::pick(languageId, QStringLiteral("\"%1\" ist nicht erlaubt: nur Ziffern und Punkte"),
                               QStringLiteral("\"%1\" is not allowed: digits and points only"))
                        .arg(key);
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

DeleteTarget deleteTarget(const QString& kind)
{
    // The given text is looked for inside the file's text, not the reverse: "Gantrix" alone gives
    // File, while "Gantrix 2" does not occur in "Gantrix 3" and goes on to the exact comparison.
    if (kKindFile.contains(kind))
        return DeleteTarget::File;
    return kind == kKindRegistry ? DeleteTarget::Registry : DeleteTarget::None;
}

ConnectFields connectFields(bool userDefinedRow, const QString& name, const QString& netId)
{
    if (userDefinedRow)
        return {kUserDefinedNetId, QStringLiteral("100")};
    // Capitals matter: "VK12" gives port 28928, "vk12" gives 100.
    const bool vk = name.startsWith(QLatin1String("VK")) || name.startsWith(QLatin1String("VW"));
    return {netId, vk ? QStringLiteral("28928") : QStringLiteral("100")};
}

} // namespace tvk::channels
