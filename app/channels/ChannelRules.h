#pragma once
// The rules of the channel dialogs' address fields, without a window: the net id and IP address
// checks with their messages, what a typed key does to such a field, the settings that a row of the
// devices-to-connect list gives, and the route kinds.
#include <cstdint>
#include <QColor>
#include <QString>

#include "platform/devcom/AddressCheck.h"
#include "platform/devcom/RouteStore.h"

namespace tvk::channels {

// The address checks live with the route store, which refuses what they refuse.
using devcom::checkIpAddress;
using devcom::checkNetId;
using devcom::FieldCheck;
using devcom::kNetIdNotValid;

// Field colours and message colours.
inline const QColor kFieldWhite{255, 255, 255};
inline const QColor kFieldValid{102, 255, 0};
inline const QColor kFieldInvalid{255, 0, 0};
inline const QColor kMessageRed{255, 0, 0};
inline const QColor kMessageHint{128, 128, 255};

enum class AddressField { NetId, IpAddress };

// What one typed character (key code) does to a net id or IP address field.
struct KeyAction {
    enum class Label { Keep, Hide, Show };
    bool discard = false;       // the character does not reach the field
    QChar key;                  // the character that reaches the field
    bool whiteBackground = false;
    Label label = Label::Keep;  // the field's message label
    QString message;            // for Label::Show
    QColor messageColour;
    bool check = false;         // Enter: run the field's check
};
// languageId: the interface language of the message (9: English, otherwise German).
KeyAction filterAddressKey(AddressField field, QChar key, int32_t languageId = 9);

// Route kinds as the dialog shows them.
inline const QString kKindRegistry = QStringLiteral("Gantrix 2");
inline const QString kKindFile = QStringLiteral("Gantrix 3");
QString kindText(devcom::RouteSource source);
// Saving: the text "Gantrix 2" writes a registry route, any other text a route of the file.
devcom::RouteSource saveTarget(const QString& kindText);
// Deleting: a text that occurs within "Gantrix 3" deletes from the file, "Gantrix 2" (the text that
// saves to the registry) from the registry; any other text names neither store.
enum class DeleteTarget { File, Registry, None };
DeleteTarget deleteTarget(const QString& kindText);

// The user-defined row of the route lists.
inline const QString kUserDefinedName = QStringLiteral("User-Defined");
inline const QString kUserDefinedNetId = QStringLiteral("10.0.0.1.1.1");
inline const QString kUserDefinedAddress = QStringLiteral("10.0.0.1");

// What choosing a device to connect puts into the net id and port fields: the user-defined row
// gives "10.0.0.1.1.1" and "100"; any other row its net id, with the port "28928" when its name
// begins with "VK" or "VW" (capitals) and "100" otherwise.
struct ConnectFields {
    QString netId;
    QString port;
};
ConnectFields connectFields(bool userDefinedRow, const QString& name, const QString& netId);

} // namespace tvk::channels
