// The main window's own registry helpers.
#include <gtest/gtest.h>

#include "app/shell/RegistryHelpers.h"
#include "platform/registry/RegAccess.h"
#include "support/TempDir.h"

using namespace tvk;

namespace {

// Path below the hive, which each call passes separately. The first test works two levels beneath
// this key, the second puts its values directly in it.
const QString kKey = QStringLiteral("Software\\Halvren\\Tarvik_v4\\Common");

TEST(RegistryHelpers, StoringCreatesTheKeyAndReadingGivesTheText)
{
    test::ScopedRegistry registry;
    const QString deep = kKey + QStringLiteral("\\New\\Deeper");
    // The key must be absent beforehand; otherwise the read below would not prove that storing
    // creates the missing levels.
    EXPECT_FALSE(RegAccess().KeyExists(HKEY_CURRENT_USER, deep));
    app::fStringSpeichern(HKEY_CURRENT_USER, deep, QStringLiteral("TreeView"), QStringLiteral("0"));
    EXPECT_EQ(app::fWertLesen(HKEY_CURRENT_USER, deep, QStringLiteral("TreeView")), QStringLiteral("0"));
    // Key paths and value names do not depend on letter case.
    EXPECT_EQ(app::fWertLesen(HKEY_CURRENT_USER, deep.toUpper(), QStringLiteral("Treeview")), QStringLiteral("0"));
}

TEST(RegistryHelpers, ValuesByType)
{
    test::ScopedRegistry registry;
    RegAccess reg;
    reg.WriteRegString(HKEY_CURRENT_USER, kKey, QStringLiteral("Text"), QStringLiteral("shown"));
    reg.WriteRegDWord(HKEY_CURRENT_USER, kKey, QStringLiteral("Number"), 1);
    // Bytes fe ff, low byte first, make 0xFFFE: 65534 if read unsigned, -2 as signed 16-bit, so
    // this value tells the two readings apart.
    reg.WriteRegBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Word"), QByteArray::fromHex("feff"));
    reg.WriteRegBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Byte"), QByteArray::fromHex("07"));
    // Four bytes must give empty text, not a number cut from the first two (0x0201 = 513).
    reg.WriteRegBinary(HKEY_CURRENT_USER, kKey, QStringLiteral("Long"), QByteArray::fromHex("01020304"));
    // Five characters with the zero in third place; the read has to stop there and drop "cd".
    reg.WriteRegString(HKEY_CURRENT_USER, kKey, QStringLiteral("Zero"), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));

    // An empty key column means kKey. Empty expected text covers an unsupported type or size as
    // well as a missing value or key, so a caller cannot tell these apart by the result.
    const struct {
        const char* key;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "Text", "shown"},
        {"", "Number", ""},   // a 32-bit value
        {"", "Word", "-2"},   // signed 16-bit, low byte first
        {"", "Byte", "7"},
        {"", "Long", ""},     // does not fit 16 bits
        {"", "Zero", "ab"},   // the text before the first zero character
        {"", "Missing", ""},
        {"Software\\Nobody\\Here", "Text", ""},   // a missing key
    };
    for (const auto& c : cases) {
        const QString key = *c.key ? QString::fromLatin1(c.key) : kKey;
        EXPECT_EQ(app::fWertLesen(HKEY_CURRENT_USER, key, QString::fromLatin1(c.name)), QString::fromLatin1(c.expected))
            << c.name;
    }
}

} // namespace
