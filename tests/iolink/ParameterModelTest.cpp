// The rules of the parameter page without a window: the tree by role, the value texts of the list,
// scaling, and the checks of edited values.
#include <gtest/gtest.h>

#include "ext/iolink/master/ParameterModel.h"

using namespace tvk::iolink;

namespace {

IOLINKDATAITEM item(const char* name, int subindex, const char* type, const char* value, const char* access = "rw")
{
    IOLINKDATAITEM i;
    i.name = QString::fromLatin1(name);
    i.subindex = subindex;
    i.typeName = QString::fromLatin1(type);
    i.value = QString::fromLatin1(value);
    i.accessRights = QString::fromLatin1(access);
    return i;
}

// A device with one record variable (a signed temperature and a mode with named values) and a
// command variable, arranged in an observer menu with a scaled reference and a button.
IOLINKDEVICEDESCRIPTION device()
{
    IOLINKDEVICEDESCRIPTION d;
    IOLINKVARIABLE rec;
    rec.name = QStringLiteral("Record");
    rec.id = QStringLiteral("V_Rec");
    rec.index = 0x40;
    rec.byteLength = 3;
    rec.items = {item("Temperature", 1, "INT16", "123"), item("Mode", 2, "UINT8", "1")};
    rec.items[1].singleValues = {{0, QStringLiteral("Off")}, {1, QStringLiteral("On")}};
    IOLINKVARIABLE cmd;
    cmd.name = QStringLiteral("Command");
    cmd.id = QStringLiteral("V_Cmd");
    cmd.index = 2;
    cmd.items = {item("Command", 0, "UINT8", "0", "wo")};
    cmd.items[0].singleValues = {{130, QStringLiteral("Factory")}};
    d.variables = {rec, cmd};
    IOLINKMENU menu;
    menu.name = QStringLiteral("Main");
    IOLINKMENUREF temp;
    temp.variableId = QStringLiteral("V_Rec");
    temp.subindex = 1;
    temp.gradient = 0.1;
    temp.unitText = QStringLiteral("°C");
    IOLINKMENUREF mode = temp;
    mode.subindex = 2;
    mode.gradient = 0;
    mode.unitText.clear();
    mode.accessRightRestriction = QStringLiteral("ro");
    IOLINKMENUREF button;
    button.variableId = QStringLiteral("V_Cmd");
    button.displayFormat = QStringLiteral("Button");
    button.buttonValue = QStringLiteral("0x82");
    menu.refs = {temp, mode, button};
    d.roleMenus.observer = {menu};
    return d;
}

} // namespace

TEST(IoLinkParameterModel, TreeByRoleAndListRows)
{
    IOLINKDEVICEDESCRIPTION d = device();
    ParameterModel model(d);
    std::vector<TreeEntry> all = model.buildTree();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(model.entryText(all[0]), QStringLiteral("(0x0040) Record"));
    EXPECT_EQ(model.fillList(0, 1).size(), 2u);

    model.mode = ViewMode::Observer;
    const std::vector<TreeEntry> tree = model.buildTree();
    // The menu, one entry for both references of the record (same index), one for the command.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(model.entryText(tree[0]), QStringLiteral("Main"));
    EXPECT_EQ(tree[0].data, -1);
    EXPECT_EQ(tree[1].parent, 0);
    EXPECT_EQ(model.entryText(tree[2]), QStringLiteral("(0x0002) Command"));
    // Selecting the menu entry shows nothing.
    EXPECT_TRUE(model.fillList(-1, 1).empty());

    const std::vector<ListRow> rows = model.fillList(0, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, QStringLiteral("123"));
    EXPECT_EQ(rows[1].value, QStringLiteral("On"));
    EXPECT_EQ(rows[1].access, QStringLiteral("ro")) << "the reference restricts the access";

    model.scaledView = true;
    EXPECT_EQ(model.fillList(0, 2)[0].value, QStringLiteral("12.3000 °C"));

    const std::vector<ListRow> command = model.fillList(1, 3);
    ASSERT_EQ(command.size(), 1u);
    EXPECT_TRUE(command[0].button);
    EXPECT_EQ(command[0].value, QStringLiteral("0x82"));
    EXPECT_EQ(command[0].buttonCaption, QStringLiteral("Factory")) << "the named value of the button's number";
}

TEST(IoLinkParameterModel, HexViewRewritesIntegersInTheModel)
{
    IOLINKDEVICEDESCRIPTION d = device();
    d.variables[0].items[0].value = QStringLiteral("-2");
    d.variables[0].items[0].typeName = QStringLiteral("UINT16");
    d.variables[0].items[0].value = QStringLiteral("255");
    ParameterModel model(d);
    model.hexView = true;
    EXPECT_EQ(model.fillList(0, 1)[0].value, QStringLiteral("0xFF"));
    EXPECT_EQ(d.variables[0].items[0].value, QStringLiteral("0xFF"));
    model.hexView = false;
    model.fillList(0, 1);
    EXPECT_EQ(d.variables[0].items[0].value, QStringLiteral("255"));
}

TEST(IoLinkParameterModel, ScaledTexts)
{
    EXPECT_EQ(ScaledText(QStringLiteral("123"), QStringLiteral("INT16"), 0.1, 0, QString()), QStringLiteral("12.3000"));
    EXPECT_EQ(ScaledText(QStringLiteral("5"), QStringLiteral("UINT8"), 2, -40, QStringLiteral("mA")), QStringLiteral("-30.0000 mA"));
    EXPECT_EQ(ScaledText(QStringLiteral("ab"), QStringLiteral("String"), 2, 0, QStringLiteral("m")), QStringLiteral("ab m"));
}

// An edited value is taken as typed within its type's range, or refused with a message naming the
// item and the range while the value stays; so is an emptied cell (only a string may be empty).
namespace {

#define TVK_FLOAT_RANGE(low, high) \
    "float-value have to be a decimal number in range of " low " to " high ", or one of inf, -inf, nan and nan(0x7FC00001)"
constexpr const char* kFloatRefusal = "Speed: " TVK_FLOAT_RANGE("-3.40282e+38", "3.40282e+38");
constexpr const char* kTagFloatRefusal = "Tag: " TVK_FLOAT_RANGE("-3.40282e+38", "3.40282e+38");
// The German interface writes the range with its decimal comma.
constexpr const char* kTagFloatRefusalGerman =
    "Tag: Float-Wert muss eine Dezimalzahl zwischen -3,40282e+38 und 3,40282e+38 sein oder einer von inf, -inf, nan und "
    "nan(0x7FC00001)";
#undef TVK_FLOAT_RANGE

} // namespace

TEST(IoLinkParameterModel, EditedValuesAreChecked)
{
    const struct {
        const char* type;
        int bits;             // the item's bitLength; 0 where the type name alone gives the range
        const char* text;
        const char* stored;   // null: refused, the value stays
        const char* message;
    } cases[] = {
        {"UINT8", 0, "255", "255", ""},
        {"UINT8", 0, "256", nullptr, "Speed: unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "-1", nullptr, "Speed: unsigned int-value have to be in range of 0 to 255"},
        // A text that is no number is told so, not as a number out of range.
        {"UINT8", 0, "abc", nullptr, "Speed: \"abc\" is no number; unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "12abc", nullptr, "Speed: \"12abc\" is no number; unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "1 0x5", nullptr, "Speed: \"1 0x5\" is no number; unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "", nullptr, "Speed: unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "  ", nullptr, "Speed: unsigned int-value have to be in range of 0 to 255"},
        {"UINT32", 0, "4294967295", "4294967295", ""},
        {"UINT64", 0, "18446744073709551615", "18446744073709551615", ""},
        {"UINT64", 0, "18446744073709551616", nullptr,
         "Speed: unsigned int-value have to be in range of 0 to 18446744073709551615"},
        {"UINT8", 0, "0x1F", "31", ""},
        {"UINT8", 0, "#x1f", "31", ""},
        {"UINT8", 0, "0x100", nullptr, "Speed: unsigned int-value have to be in range of 0 to 255"},
        // A record item narrower than its type name: the bits it has in the record decide.
        {"UINT16", 12, "4095", "4095", ""},
        {"UINT16", 12, "4096", nullptr, "Speed: unsigned int-value have to be in range of 0 to 4095"},
        {"INT16", 0, "-32768", "-32768", ""},
        {"INT16", 0, "-32769", nullptr, "Speed: int-value have to be in range of -32768 to 32767"},
        {"INT16", 0, "abc", nullptr, "Speed: \"abc\" is no number; int-value have to be in range of -32768 to 32767"},
        {"INT16", 0, "", nullptr, "Speed: int-value have to be in range of -32768 to 32767"},
        // The hexadecimal view shows a negative number as its 64 bits; taken back unchanged.
        {"INT8", 0, "0xFFFFFFFFFFFFFFFF", "-1", ""},
        {"INT8", 0, "0xFF", nullptr, "Speed: int-value have to be in range of -128 to 127"},
        {"BOOL", 0, "TRUE", "1", ""},
        {"BOOL", 0, "is true", "1", ""},
        {"BOOL", 0, "1", "1", ""},
        {"BOOL", 0, "False", "0", ""},
        {"BOOL", 0, "0x0", "0", ""},
        {"BOOL", 0, "2", nullptr, "Speed: bool-value have to be 0 or 1"},
        {"BOOL", 0, "abc", nullptr, "Speed: bool-value have to be 0 or 1"},
        {"BOOL", 0, "", nullptr, "Speed: bool-value have to be 0 or 1"},
        {"Float32", 0, "1.5", "1.500000", ""},
        {"Float32", 0, "-0.25", "-0.250000", ""},
        {"Float32", 0, "abc", nullptr, kFloatRefusal},
        {"Float32", 0, "1000000000000000000000000000000000000000", nullptr,
         kFloatRefusal},
        {"Float32", 0, "", nullptr, kFloatRefusal},
        {"String", 24, "abc", "abc", ""},
        {"String", 24, "", "", ""},
        {"String", 24, "abcd", nullptr, "Speed: string-value have to be at most 3 characters of Latin-1"},
        {"String", 24, "a\u20AC", nullptr, "Speed: string-value have to be at most 3 characters of Latin-1"},
        {"OctetString", 0, "89 Ab 5F", "89 Ab 5F", ""},
        {"OctetString", 16, "01 02", "01 02", ""},
        {"OctetString", 16, "01 02 ", "01 02 ", ""},
        {"OctetString", 16, "01 02 03", nullptr, "Speed: OctetString have to be 2 bytes (3 typed)"},
        // Fewer bytes than the item's would reach the device padded with bytes not typed.
        {"OctetString", 32, "01 02 03", nullptr, "Speed: OctetString have to be 4 bytes (3 typed)"},
        {"OctetString", 32, "01 02 03 04", "01 02 03 04", ""},
        {"OctetString", 16, "01 0", nullptr,
         "Speed: Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, f.e.: 89 Ab 5F"},
        {"OctetString", 0, "8G 00", nullptr,
         "Speed: Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, f.e.: 89 Ab 5F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\"");
        IOLINKDATAITEM i = item("Speed", 1, c.type, "old");
        i.bitLength = c.bits;
        const CommitResult r = commitValue(i, QString::fromUtf8(c.text));
        EXPECT_EQ(r.error, QString::fromLatin1(c.message));
        EXPECT_EQ(i.value, c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("old"));
        // A value taken is the user's, written as it stands; a refused one leaves the item as it was.
        EXPECT_EQ(i.current, c.stored != nullptr);
    }
}

// In the scaled view the text is the scaled value, with or without its unit: it is read as a
// decimal number, checked against the item's range as scaled, and stored unscaled.
TEST(IoLinkParameterModel, ScaledEditsAreCheckedAsTyped)
{
    IOLINKMENUREF ref;
    ref.gradient = 0.1;
    ref.unitText = QStringLiteral("°C");
    const struct {
        const char* text;
        const char* stored;   // null: refused
        bool number = true;   // refused as a number out of range, or as no number at all
    } cases[] = {
        {"12.5", "125"},
        {"12.3000 °C", "123"},
        {"-3276.8", "-32768"},
        {"3276.7", "32767"},
        {"3276.74", nullptr},
        {"4000", nullptr},
        {"abc", nullptr, false},
        {"12.5 mA", nullptr, false},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IOLINKDATAITEM i = item("Temperature", 1, "INT16", "old");
        const CommitResult r = commitValue(i, QString::fromUtf8(c.text), &ref);
        if (c.stored) {
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
            EXPECT_EQ(i.value, QLatin1String(c.stored));
        } else {
            EXPECT_EQ(r.error, QStringLiteral("Temperature: ")
                                   + (c.number ? QString() : QStringLiteral("\"%1\" is no number; ").arg(QString::fromUtf8(c.text)))
                                   + QStringLiteral("int-value have to be in range of -3276.8 to 3276.7"));
            EXPECT_EQ(i.value, QStringLiteral("old"));
        }
    }
    // A text between two steps of the scale is refused with them, never taken as one of them.
    IOLINKMENUREF half;
    half.gradient = 0.5;
    for (const char* type : {"INT16", "UINT16"}) {
        IOLINKDATAITEM scaled = item("Offset", 1, type, "old");
        const char* typed = std::string(type) == "INT16" ? "-5.25" : "5.25";
        EXPECT_EQ(commitValue(scaled, QLatin1String(typed), &half).error.toStdString(),
                  std::string(type) == "INT16" ? "Offset: \"-5.25\" lies between two steps of the scale: -5.5 or -5"
                                               : "Offset: \"5.25\" lies between two steps of the scale: 5 or 5.5");
        EXPECT_EQ(scaled.value, QStringLiteral("old"));
        EXPECT_TRUE(commitValue(scaled, QStringLiteral("5.5"), &half).error.isEmpty());
        EXPECT_EQ(scaled.value, QStringLiteral("11"));
    }
    // In German the refusal is German, its numbers written as they are typed there: with a comma.
    IOLINKDATAITEM german = item("Temperature", 1, "INT16", "old");
    EXPECT_EQ(commitValue(german, QStringLiteral("4000"), &ref, 7, QLocale::c()).error,
              QStringLiteral("Temperature: Ganzzahl-Wert muss zwischen -3276,8 und 3276,7 liegen"));
    EXPECT_EQ(commitValue(german, QStringLiteral("5,25"), &half, 7, QLocale::c()).error,
              QStringLiteral("Temperature: \"5,25\" liegt zwischen zwei Stufen der Skala: 5 oder 5,5"));
    // Without a gradient only the unit goes.
    IOLINKMENUREF unitOnly;
    unitOnly.unitText = QStringLiteral("mA");
    IOLINKDATAITEM i = item("Current", 1, "UINT8", "old");
    EXPECT_TRUE(commitValue(i, QStringLiteral("5 mA"), &unitOnly).error.isEmpty());
    EXPECT_EQ(i.value, QStringLiteral("5"));
}

TEST(IoLinkParameterModel, SetToDefaultResetsEveryValue)
{
    IOLINKDEVICEDESCRIPTION d = device();
    d.variables[0].items[0].defaultValue = QStringLiteral("20");
    setToDefault(d);
    EXPECT_EQ(d.variables[0].items[0].value, QStringLiteral("20"));
    EXPECT_TRUE(d.variables[1].items[0].value.isEmpty());
}

// A string is taken in the encoding its datatype declares, its length bound in bytes; a decimal
// number in the interface's language (the comma in German), as every decimal field of the program.
TEST(IoLinkParameterModel, StringsAndDecimalsAreTakenAsTheirItemAndLanguageWantThem)
{
    const struct {
        const char* type;
        int bits;
        const char* encoding;
        int language;
        const char* text;
        const char* stored;   // null: refused, the value stays
        const char* message;
    } cases[] = {
        {"String", 64, "UTF-8", 9, "M\u00fcller", "M\u00fcller", ""},
        {"String", 48, "UTF-8", 9, "\u20acuro", "\u20acuro", ""},
        {"String", 40, "UTF-8", 9, "\u20acuro", nullptr, "Tag: string-value have to be at most 5 bytes of UTF-8"},
        {"String", 48, "US-ASCII", 9, "M\u00fcller", nullptr, "Tag: string-value have to be at most 6 characters of US-ASCII"},
        {"String", 48, "US-ASCII", 9, "Miller", "Miller", ""},
        {"String", 48, "", 9, "M\u00fcller", "M\u00fcller", ""},
        {"Float32", 32, "", 7, "1,5", "1.500000", ""},
        {"Float32", 32, "", 7, "-0,25", "-0.250000", ""},
        {"Float32", 32, "", 9, "1.5", "1.500000", ""},
        {"Float32", 32, "", 9, "1,5", nullptr, kTagFloatRefusal},
        {"Float32", 32, "", 7, "1.5", nullptr, kTagFloatRefusalGerman},
        // "-nan" is none of the texts a float is shown as: refused, naming the forms it takes.
        {"Float32", 32, "", 9, "-nan", nullptr, kTagFloatRefusal},
        {"Float32", 32, "", 7, "-nan", nullptr, kTagFloatRefusalGerman},
        {"Float32", 32, "", 9, "nan", "nan", ""},
        // A value too small for six decimals keeps what single precision holds of it.
        {"Float32", 32, "", 9, "0.0000001", "1.00000001e-07", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.encoding + " \"" + c.text + "\" in " + std::to_string(c.language));
        IOLINKDATAITEM i = item("Tag", 0, c.type, "old");
        i.bitLength = c.bits;
        i.encoding = QString::fromLatin1(c.encoding);
        const CommitResult r = commitValue(i, QString::fromUtf8(c.text), nullptr, c.language, QLocale::c());
        EXPECT_EQ(r.error, QString::fromUtf8(c.message));
        EXPECT_EQ(i.value, c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("old"));
    }
    // The scaled view reads its decimals alike.
    IOLINKMENUREF scale;
    scale.gradient = 0.5;
    IOLINKDATAITEM offset = item("Offset", 0, "INT8", "old");
    EXPECT_EQ(commitValue(offset, QStringLiteral("2,5"), &scale, 7, QLocale::c()).error, QString());
    EXPECT_EQ(offset.value, QStringLiteral("5"));
    // The interface's language decides, not the machine's number settings: a point in German and a
    // comma in English are group separators there, never a decimal point.
    EXPECT_NE(commitValue(offset, QStringLiteral("1.000"), &scale, 7, QLocale::c()).error, QString());
    EXPECT_NE(commitValue(offset, QStringLiteral("1,000"), &scale, 9, QLocale(QLocale::German, QLocale::Germany)).error,
              QString());
    EXPECT_EQ(offset.value, QStringLiteral("5"));
    EXPECT_EQ(commitValue(offset, QStringLiteral("1.5"), &scale, 9, QLocale(QLocale::German, QLocale::Germany)).error,
              QString());
    EXPECT_EQ(offset.value, QStringLiteral("3"));
}

// An unsigned 64-bit value of 2^63 and more is shown as the number it is, in either notation, and
// its named value is found by the whole number (a value none names shows its number).
TEST(IoLinkParameterModel, LargeUnsignedValuesAndNamedValuesAreShownAsTheyAre)
{
    IOLINKDEVICEDESCRIPTION d;
    IOLINKVARIABLE v;
    v.id = QStringLiteral("V");
    v.items = {item("Limit", 0, "UINT64", "18446744073709551615"), item("Mode", 1, "UINT32", "4294967295"),
               item("Level", 2, "UINT64", "4294967301"), item("Shift", 3, "INT8", "-1")};
    v.items[1].singleValues = {{-1, QStringLiteral("All")}};
    v.items[2].singleValues = {{5, QStringLiteral("Five")}};
    d.variables = {v};
    ParameterModel model(d);
    std::vector<ListRow> rows = model.fillList(0, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(rows[1].value, QStringLiteral("All"));
    EXPECT_EQ(rows[2].value, QStringLiteral("4294967301")) << "5 only in its low 32 bits";
    EXPECT_EQ(singleValueIndex(d.variables[0].items[2], QStringLiteral("5")), 0);
    EXPECT_EQ(singleValueIndex(d.variables[0].items[2], QStringLiteral("abc")), -1);
    model.hexView = true;
    rows = model.fillList(0, 0);
    EXPECT_EQ(rows[0].value, QStringLiteral("0xFFFFFFFFFFFFFFFF"));
    EXPECT_EQ(rows[3].value, QStringLiteral("0xFFFFFFFFFFFFFFFF"));
    model.hexView = false;
    rows = model.fillList(0, 0);
    EXPECT_EQ(rows[0].value, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(rows[3].value, QStringLiteral("-1"));
}

// The hexadecimal view and the scaled view together scale the item's number: -11 of a signed item
// shown as 0xFFFFFFFFFFFFFFF5 is -1.1 °C scaled, and goes back as -11.
TEST(IoLinkParameterModel, AScaledValueInTheHexViewIsTheItemsNumberScaled)
{
    IOLINKDEVICEDESCRIPTION d = device();
    d.variables[0].items[0].typeName = QStringLiteral("INT8");
    d.variables[0].items[0].bitLength = 8;
    d.variables[0].items[0].value = QStringLiteral("-11");
    ParameterModel model(d);
    model.mode = ViewMode::Observer;
    model.buildTree();
    model.hexView = true;
    model.scaledView = true;
    EXPECT_EQ(model.fillList(0, 2)[0].value, QStringLiteral("-1.1000 °C"));
    model.scaledView = false;
    EXPECT_EQ(model.fillList(0, 2)[0].value, QStringLiteral("0xFFFFFFFFFFFFFFF5"));
}

// In German floats and scaled values are shown with the comma, as they are typed; the model keeps
// the value as it is written back.
TEST(IoLinkParameterModel, FractionsAreShownWithTheInterfacesSeparator)
{
    IOLINKDEVICEDESCRIPTION d = device();
    d.variables[1].items[0] = item("Hysteresis", 0, "Float", "2.500000");
    d.variables[1].items[0].bitLength = 32;
    ParameterModel model(d);
    model.languageId = 7;
    EXPECT_EQ(model.fillList(1, 1)[0].value, QStringLiteral("2,500000"));
    EXPECT_EQ(d.variables[1].items[0].value, QStringLiteral("2.500000"));
    model.mode = ViewMode::Observer;
    model.buildTree();
    model.scaledView = true;
    EXPECT_EQ(model.fillList(0, 2)[0].value, QStringLiteral("12,3000 °C"));
    EXPECT_TRUE(commitValue(d.variables[1].items[0], QStringLiteral("3,25"), nullptr, 7).error.isEmpty());
    EXPECT_EQ(d.variables[1].items[0].value, QStringLiteral("3.250000"));
    model.languageId = 9;
    model.scaledView = false;
    EXPECT_EQ(model.fillList(0, 2)[0].value, QStringLiteral("123"));
}

// A refusal is in the interface's language: German unless the language is English, with the same
// parts (the item, the text that is no number, the range) in both.
TEST(IoLinkParameterModel, RefusalsAreInTheInterfacesLanguage)
{
    const struct {
        const char* type;
        int bits;
        const char* text;
        const char* german;
        const char* english;
    } cases[] = {
        {"UINT8", 0, "abc", "Speed: \"abc\" ist keine Zahl; Wert ohne Vorzeichen muss zwischen 0 und 255 liegen",
         "Speed: \"abc\" is no number; unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", 0, "256", "Speed: Wert ohne Vorzeichen muss zwischen 0 und 255 liegen",
         "Speed: unsigned int-value have to be in range of 0 to 255"},
        {"INT8", 0, "x1", "Speed: \"x1\" ist keine Zahl; Ganzzahl-Wert muss zwischen -128 und 127 liegen",
         "Speed: \"x1\" is no number; int-value have to be in range of -128 to 127"},
        {"BOOL", 0, "2", "Speed: Bool-Wert muss 0 oder 1 sein", "Speed: bool-value have to be 0 or 1"},
        {"String", 24, "abcd", "Speed: String-Wert darf höchstens 3 Zeichen aus Latin-1 haben",
         "Speed: string-value have to be at most 3 characters of Latin-1"},
        {"OctetString", 16, "01 02 03", "Speed: OctetString muss 2 Bytes haben (3 eingegeben)",
         "Speed: OctetString have to be 2 bytes (3 typed)"},
        {"OctetString", 16, "8G 00",
         "Speed: Falsches Format für OctetString!\n Nur die Zeichen 0..9, a..f und A..F sind erlaubt, z. B.: 89 Ab 5F",
         "Speed: Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, f.e.: 89 Ab 5F"},
    };
    for (const auto& c : cases) {
        for (const int32_t language : {7, 9}) {
            SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\" in " + std::to_string(language));
            IOLINKDATAITEM i = item("Speed", 1, c.type, "old");
            i.bitLength = c.bits;
            EXPECT_EQ(commitValue(i, QString::fromUtf8(c.text), nullptr, language, QLocale::c()).error.toStdString(),
                      language == 7 ? c.german : c.english);
            EXPECT_EQ(i.value, QStringLiteral("old"));
        }
    }
}
