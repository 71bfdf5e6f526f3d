// The rules of the address fields: net id and IP checks, typed keys, the devices-to-connect rows.
#include <gtest/gtest.h>

#include "app/channels/ChannelRules.h"

using namespace tvk::channels;

namespace {

// One input for checkNetId or checkIpAddress. The valid flag decides what result is compared with:
// the text handed back when the input passes, the message when it is refused. The other member of
// the FieldCheck is not looked at for that row.
struct CheckCase {
    const char* text;
    bool valid;
    const char* result;   // the normalised text, or the message
};

TEST(ChannelRules, NetIdCheck)
{
    // The rows fix which complaint wins. A text of 23 characters is refused as a whole although it
    // has six octets, while one of 21 characters still gets as far as its fourth octet. An empty
    // octet keeps its place, so 1..3.4.1.1 is told as a wrong second octet and not as a wrong
    // count. Zero is taken in the first four octets but not in the last two, and leading zeros are
    // dropped: 010.000 becomes 10.0.
    const CheckCase cases[] = {
        {"010.000.1.2.3.4", true, "10.0.1.2.3.4"},
        {"127.0.0.1.1.1", true, "127.0.0.1.1.1"},
        {"0.0.0.0.1.1", true, "0.0.0.0.1.1"},
        {"255.255.255.255.255.255", false, "PexilNetID is not valid!"},   // 23 characters
        {"1.2.3.4.5", false, "PexilNetID contains too many or too few octets!"},
        {"1.2.3.4.5.6.7", false, "PexilNetID contains too many or too few octets!"},
        {"000", false, "PexilNetID contains too many or too few octets!"},
        {"", false, "PexilNetID contains too many or too few octets!"},
        {"1.2.3.4.0.1", false, "5.octet of PexilNetID is not valid."},
        {"1.2.3.4.1.0", false, "6.octet of PexilNetID is not valid."},
        {"256.0.0.1.1.1", false, "1.octet of PexilNetID is not valid."},
        {"1..3.4.1.1", false, "2.octet of PexilNetID is not valid."},
        {"1.2.x.4.1.1", false, "3.octet of PexilNetID is not valid."},   // pasted letters
        {"1.2.3.-4.1.1", false, "4.octet of PexilNetID is not valid."},
        {"1.2.3.4. 1.1", false, "5.octet of PexilNetID is not valid."},
        {"1.2.3.99999999999.1.1", false, "4.octet of PexilNetID is not valid."},   // beyond 32 bits, 21 chars
    };
    for (const CheckCase& c : cases) {
        // No language is passed, so the expected messages are the English ones; the German ones
        // are asked for with 7 in TypedKeys.
        const FieldCheck r = checkNetId(QString::fromLatin1(c.text));
        EXPECT_EQ(r.valid, c.valid) << c.text;
        EXPECT_EQ(c.valid ? r.text : r.message, QString::fromLatin1(c.result)) << c.text;
    }
}

TEST(ChannelRules, IpAddressCheck)
{
    // The IP rules differ from those of the net id: the first octet may be 10 but not 9, and the
    // last may not be 0. The longest regular form, four octets of three digits, still passes, and
    // the last row is refused for the whole text before its octets are judged.
    const CheckCase cases[] = {
        {"10.0.0.1", true, "10.0.0.1"},
        {"010.001.000.001", true, "10.1.0.1"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"9.1.1.1", false, "1.octet of IP address is not valid."},
        {"10.1.1.0", false, "4.octet of IP address is not valid."},
        {"10.256.1.1", false, "2.octet of IP address is not valid."},
        {"10.1..1", false, "3.octet of IP address is not valid."},
        {"10.1.1", false, "IP address contains too many or too few octets!"},
        {"10.1.1.1.1", false, "IP address contains too many or too few octets!"},
        {"0010.0001.0001.01", false, "IP address is not valid!"},   // 16 characters
    };
    for (const CheckCase& c : cases) {
        const FieldCheck r = checkIpAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(r.valid, c.valid) << c.text;
        EXPECT_EQ(c.valid ? r.text : r.message, QString::fromLatin1(c.result)) << c.text;
    }
}

TEST(ChannelRules, TypedKeys)
{
    using Label = KeyAction::Label;
    // What one key should lead to. The member reaches is the character the field gets, which may
    // differ from the key pressed; it is compared only when the key is not discarded.
    struct KeyCase {
        AddressField field;
        QChar key;
        bool discard;
        QChar reaches;
        Label label;
        const char* message;
        bool check;
    };
    // A comma becomes a point in both fields, but only the IP field tells the user: the net id row
    // expects Keep, which leaves the label as it is. A letter or a blank is passed on unchanged
    // with a message, so refusing it is left to the later check.
    const KeyCase cases[] = {
        {AddressField::NetId, QLatin1Char('7'), false, QLatin1Char('7'), Label::Hide, "", false},
        {AddressField::NetId, QChar(8), false, QChar(8), Label::Hide, "", false},      // backspace
        {AddressField::NetId, QChar(22), false, QChar(22), Label::Hide, "", false},    // paste
        {AddressField::NetId, QLatin1Char('.'), false, QLatin1Char('.'), Label::Hide, "", false},
        {AddressField::NetId, QLatin1Char(','), false, QLatin1Char('.'), Label::Keep, "", false},
        {AddressField::IpAddress, QLatin1Char(','), false, QLatin1Char('.'), Label::Show,
         "Input error: the comma was changed to a point.", false},
        {AddressField::NetId, QLatin1Char('a'), false, QLatin1Char('a'), Label::Show,
         "\"a\" is not allowed: digits and points only", false},
        {AddressField::IpAddress, QLatin1Char(' '), false, QLatin1Char(' '), Label::Show,
         "\" \" is not allowed: digits and points only", false},
        {AddressField::IpAddress, QChar(13), true, QChar(13), Label::Hide, "", true},   // Enter checks
    };
    for (const KeyCase& c : cases) {
        const KeyAction a = filterAddressKey(c.field, c.key);
        const QString what = QStringLiteral("key %1").arg(c.key.unicode());
        EXPECT_EQ(a.discard, c.discard) << qPrintable(what);
        if (!c.discard)
            EXPECT_EQ(a.key, c.reaches) << qPrintable(what);
        EXPECT_EQ(a.label, c.label) << qPrintable(what);
        EXPECT_EQ(a.message, QString::fromLatin1(c.message)) << qPrintable(what);
        EXPECT_EQ(a.check, c.check) << qPrintable(what);
        // The white background is demanded only for keys that reach the field without showing a
        // message, which here are the Hide and Keep rows; for the others the flag may have either
        // value.
        EXPECT_TRUE(a.whiteBackground || c.discard || c.label == Label::Show) << qPrintable(what);
    }
    // The colour tells a corrected key from one that is not allowed: light blue for the replaced
    // comma, red for the letter.
    EXPECT_EQ(filterAddressKey(AddressField::IpAddress, QLatin1Char(',')).messageColour, QColor(128, 128, 255));
    EXPECT_EQ(filterAddressKey(AddressField::NetId, QLatin1Char('x')).messageColour, QColor(255, 0, 0));
    // In German the same, in German.
    EXPECT_EQ(filterAddressKey(AddressField::NetId, QLatin1Char('x'), 7).message,
              QString::fromUtf8("\"x\" ist nicht erlaubt: nur Ziffern und Punkte"));
    EXPECT_EQ(filterAddressKey(AddressField::IpAddress, QLatin1Char(','), 7).message,
              QString::fromUtf8("Eingabefehler: Komma durch Punkt ersetzt."));
    EXPECT_EQ(checkNetId(QStringLiteral("1.2.3"), 7).message, QString::fromUtf8("PexilNetID enthält zu viele oder zu wenige Oktette!"));
    EXPECT_EQ(checkNetId(QStringLiteral("1.2.3.4.0.1"), 7).message, QString::fromUtf8("5. Oktett der PexilNetID ist ungültig."));
    EXPECT_EQ(checkIpAddress(QStringLiteral("10.1"), 7).message,
              QString::fromUtf8("IP-Adresse enthält zu viele oder zu wenige Oktette!"));
    EXPECT_EQ(checkIpAddress(QStringLiteral("9.1.1.1"), 7).message, QString::fromUtf8("1. Oktett der IP-Adresse ist ungültig."));
}

TEST(ChannelRules, DevicesToConnectGivePortByName)
{
    struct RowCase {
        bool userDefined;
        const char* name;
        const char* netId;
        const char* port;
    };
    // The port follows from the start of the name, compared with its case: VK-Press and VW-Line
    // give 28928, while vk-Press and Press VK stay at 100.
    const RowCase cases[] = {
        {true, "User-Defined", "10.0.0.1.1.1", "100"},
        {false, "VK-Press", "5.1.2.3.1.1", "28928"},
        {false, "VW-Line", "5.1.2.3.1.1", "28928"},
        {false, "vk-Press", "5.1.2.3.1.1", "100"},   // capitals only
        {false, "Press VK", "5.1.2.3.1.1", "100"},
    };
    for (const RowCase& c : cases) {
        const ConnectFields f = connectFields(c.userDefined, QString::fromLatin1(c.name), QString::fromLatin1(c.netId));
        EXPECT_EQ(f.netId, c.userDefined ? QStringLiteral("10.0.0.1.1.1") : QString::fromLatin1(c.netId)) << c.name;
        EXPECT_EQ(f.port, QString::fromLatin1(c.port)) << c.name;
    }
}

TEST(ChannelRules, RouteKinds)
{
    // Saving has a default: exactly "Gantrix 2" goes to the registry, and any other kind tried
    // here, even one with a trailing blank, goes to the file.
    EXPECT_EQ(saveTarget(QStringLiteral("Gantrix 2")), tvk::devcom::RouteSource::Registry);
    for (const char* other : {"Gantrix 3", "", "Gantrix 2 "})
        EXPECT_EQ(saveTarget(QString::fromLatin1(other)), tvk::devcom::RouteSource::File) << other;
    // Deleting is stricter than saving. "Gantrix 2 " with a trailing blank would be saved to the
    // file, yet as a kind to delete it names no store, so a mistyped kind takes nothing away.
    const struct {
        const char* kind;
        DeleteTarget target;
    } deletes[] = {{"Gantrix 3", DeleteTarget::File}, {"", DeleteTarget::File}, {"Gantrix", DeleteTarget::File},
                   {"Gantrix 2", DeleteTarget::Registry}, {"Gantrix 2 ", DeleteTarget::None},
                   {"gantrix 2", DeleteTarget::None}, {"Router", DeleteTarget::None}};
    for (const auto& c : deletes)
        EXPECT_EQ(deleteTarget(QString::fromLatin1(c.kind)), c.target) << c.kind;
}

} // namespace
