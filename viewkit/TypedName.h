#pragma once
// What a user types for a name that a device or a file keeps in a fixed number of one-byte
// characters. The field keeps the text as typed, however long and whatever it holds; the name is
// checked when it is taken (the button that writes or saves it, or leaving the field where that
// takes it): it is taken whole, or it is refused with a message that names the field, the text,
// its length and the most the name may have (or the character that cannot be kept), and nothing
// is written. Nothing is ever cut to the length or a character dropped.
#include <cstdint>
#include <QString>

namespace tvk {

class TypedName {
public:
    enum class Outcome {
        Taken,          // at most maxChars characters, each one byte (Latin-1, not 0)
        TooLong,        // more characters than the name holds
        BadCharacter,   // a character that is no one-byte character
    };

    static TypedName read(const QString& text, int maxChars);

    Outcome outcome() const { return m_outcome; }
    bool ok() const { return m_outcome == Outcome::Taken; }
    const QString& text() const { return m_text; }
    int maxChars() const { return m_maxChars; }
    // The name's bytes (Latin-1), for a name taken.
    QByteArray bytes() const { return m_text.toLatin1(); }

    // Why the name is refused, in the language (7 German, 9 English), without the field:
    // `hat 25 Zeichen; das Gerät speichert höchstens 19` or `enthält "€", das das Gerät nicht
    // speichern kann (nur Zeichen mit einem Byte, Latin-1)`. Empty for a name taken.
    QString rule(int32_t languageId) const;
    // The whole message: `<field>: "<text>" <rule>. Es wurde nichts geschrieben.` (English: "Nothing
    // was written."). Empty for a name taken.
    QString refusal(const QString& field, int32_t languageId) const;

private:
    Outcome m_outcome = Outcome::Taken;
    QString m_text;
    int m_maxChars = 0;
    QChar m_bad;
};

} // namespace tvk
