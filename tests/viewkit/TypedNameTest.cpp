// What a user types for a name of one-byte characters: taken whole, or refused with its length or
// the character that cannot be kept; never cut.
#include <gtest/gtest.h>

#include "viewkit/TypedName.h"

using namespace tvk;

TEST(TypedName, ANameIsTakenWholeOrRefusedWithItsLengthOrCharacter)
{
    const struct {
        const char* text;
        int maxChars;
        TypedName::Outcome outcome;
        int language;
        const char* message;   // the refusal for the field "Name"
    } cases[] = {
        {"Pumpe-1", 19, TypedName::Outcome::Taken, 7, ""},
        {"", 19, TypedName::Outcome::Taken, 7, ""},
        {"ABCDEFGHIJKLMNOPQRS", 19, TypedName::Outcome::Taken, 9, ""},
        {"Pump\u00E9", 16, TypedName::Outcome::Taken, 9, ""},
        {"ABCDEFGHIJKLMNOPQRST", 19, TypedName::Outcome::TooLong, 7,
         "Name: \"ABCDEFGHIJKLMNOPQRST\" hat 20 Zeichen; das Gerät speichert höchstens 19. Es wurde nichts geschrieben."},
        {"Project-with-a-long-name", 16, TypedName::Outcome::TooLong, 9,
         "Name: \"Project-with-a-long-name\" has 24 characters; the device holds at most 16. Nothing was written."},
        {"nvo\u20ACLamp", 16, TypedName::Outcome::BadCharacter, 9,
         "Name: \"nvo\u20ACLamp\" holds \"\u20AC\", which the device cannot store (one-byte characters, Latin-1, only). "
         "Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedName n = TypedName::read(QString::fromUtf8(c.text), c.maxChars);
        EXPECT_EQ(n.outcome(), c.outcome);
        EXPECT_EQ(n.ok(), c.outcome == TypedName::Outcome::Taken);
        EXPECT_EQ(n.refusal(QStringLiteral("Name"), c.language), QString::fromUtf8(c.message));
        EXPECT_EQ(n.text(), QString::fromUtf8(c.text)) << "kept as typed";
    }
    // A 0 byte would end the name early: it cannot be kept either.
    EXPECT_EQ(TypedName::read(QStringLiteral("ab") + QChar(0) + QStringLiteral("c"), 16).outcome(),
              TypedName::Outcome::BadCharacter);
}
