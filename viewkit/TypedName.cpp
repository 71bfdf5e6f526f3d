/*
 * Checks a typed name against a character limit and the one-byte range, and words the reason when
 * it does not fit. read() stores text and limit before testing them, so a refused name still
 * carries what rule() and refusal() quote.
 */
#include "viewkit/TypedName.h"

#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk {

TypedName TypedName::read(const QString& text, int maxChars)
{
    TypedName n;
    n.m_text = text;
    n.m_maxChars = maxChars;
    // Length is tested first, so a text that is also too long never reports its bad character.
    // With maxChars 19, 19 characters go on and 20 are refused.
    if (text.size() > maxChars) {
        n.m_outcome = Outcome::TooLong;
        return n;
    }
    for (const QChar c : text) {
        // A character beyond 0xFFFF arrives as two surrogates; the first already fails here.
        if (c.unicode() == 0 || c.unicode() > 0xFF) {
            n.m_outcome = Outcome::BadCharacter;
            n.m_bad = c;
            return n;
        }
    }
    return n;
}

QString TypedName::rule(int32_t languageId) const
{
    switch (m_outcome) {
    case Outcome::Taken:
        break;
    case Outcome::TooLong:
        return lang::pick(languageId, QStringLiteral("hat %1 Zeichen; das Gerät speichert höchstens %2"),
                          QStringLiteral("has %1 characters; the device holds at most %2"))
            .arg(m_text.size())
            .arg(m_maxChars);
    case Outcome::BadCharacter:
        return lang::pick(languageId,
                          QStringLiteral("enthält \"%1\", das das Gerät nicht speichern kann (nur Zeichen mit "
                                         "einem Byte, Latin-1)"),
                          QStringLiteral("holds \"%1\", which the device cannot store (one-byte characters, "
                                         "Latin-1, only)"))
            .arg(m_bad.unicode() == 0 ? QStringLiteral("\\0") : QString(m_bad));
    }
    return {};
}

QString TypedName::refusal(const QString& field, int32_t languageId) const
{
    if (ok())
        return {};
    // The two-argument arg() fills both places in one pass, so a typed "%2" stays as text.
    return refusalText(captionedText(field, QStringLiteral("\"%1\" %2").arg(m_text, rule(languageId))), languageId);
}

} // namespace tvk
