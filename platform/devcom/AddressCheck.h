#pragma once
// The checks of the router's address texts, shared by the route store (which refuses what they
// refuse and stores what they normalise) and the channel dialog's fields (which show their
// messages): the six-part net id and the four-part IP address.
#include <cstdint>
#include <QString>

namespace tvk::devcom {

// Outcome of a check: valid with the normalised text, or invalid with the message for the field's
// message label.
struct FieldCheck {
    bool valid = false;
    QString text;
    QString message;
};

inline const QString kNetIdNotValid = QStringLiteral("PexilNetID is not valid!");

// Six parts, 22 characters at most; parts 1 to 4 whole numbers 0..255, parts 5 and 6 1..255.
// "010.000.1.2.3.4" gives "10.0.1.2.3.4". The message is in the interface language (languageId 9:
// English, otherwise German).
FieldCheck checkNetId(const QString& text, int32_t languageId = 9);
// Four parts, 15 characters at most; part 1 10..255, parts 2 and 3 0..255, part 4 1..255.
FieldCheck checkIpAddress(const QString& text, int32_t languageId = 9);

} // namespace tvk::devcom
