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
    EXPECT_EQ(all[0].text, QStringLiteral("(0x0040) Record"));
    EXPECT_EQ(model.fillList(0, 1).size(), 2u);

    model.mode = ViewMode::Observer;
    const std::vector<TreeEntry> tree = model.buildTree();
    // The menu, one entry for both references of the record (same index), one for the command.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].text, QStringLiteral("Main"));
    EXPECT_EQ(tree[0].data, -1);
    EXPECT_EQ(tree[1].parent, 0);
    EXPECT_EQ(tree[2].text, QStringLiteral("(0x0002) Command"));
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

TEST(IoLinkParameterModel, ScalingBothWays)
{
    EXPECT_EQ(ScaledText(QStringLiteral("123"), QStringLiteral("INT16"), 0.1, 0, QString()), QStringLiteral("12.3000"));
    EXPECT_EQ(ScaledText(QStringLiteral("5"), QStringLiteral("UINT8"), 2, -40, QStringLiteral("mA")), QStringLiteral("-30.0000 mA"));
    EXPECT_EQ(ScaledText(QStringLiteral("ab"), QStringLiteral("String"), 2, 0, QStringLiteral("m")), QStringLiteral("ab m"));
    EXPECT_EQ(InverseScaledText(QStringLiteral("12.5"), QStringLiteral("INT16"), 0.1, 0), QStringLiteral("125"));
    EXPECT_EQ(InverseScaledText(QStringLiteral("12.3000 °C"), QStringLiteral("INT16"), 0.1, 0), QStringLiteral("123"));
    EXPECT_EQ(InverseScaledText(QStringLiteral("7"), QStringLiteral("INT16"), 0, 0), QStringLiteral("7"));
}

TEST(IoLinkParameterModel, EditedValuesAreChecked)
{
    const struct {
        const char* type;
        const char* text;
        const char* stored;   // null: refused
        const char* message;
    } cases[] = {
        {"UINT8", "255", "255", ""},
        {"UINT8", "256", nullptr, "unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", "", nullptr, "unsigned int-value have to be in range of 0 to 255"},
        {"UINT8", "-1", nullptr, "unsigned int-value have to be in range of 0 to 255"},
        {"UINT32", "4294967295", "4294967295", ""},
        {"UINT64", "18446744073709551615", "18446744073709551615", ""},
        {"UINT8", "0x1F", "31", ""},
        {"INT16", "-32768", "-32768", ""},
        {"INT16", "-32769", nullptr, "int-value have to be in range of -32768 to 32767"},
        {"BOOL", "TRUE", "1", ""},
        {"BOOL", "is true", "1", ""},
        {"BOOL", "1", "1", ""},
        {"BOOL", "False", "0", ""},
        {"BOOL", "2", nullptr, "bool-value have to be 0 or 1"},
        {"Float32", "1.5", "1.500000", ""},
        {"String", "abc", "abc", ""},
        {"OctetString", "89 Ab 5F", "89 Ab 5F", ""},
        {"OctetString", "8G 00", nullptr,
         "Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, f.e.: 89 Ab 5F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        IOLINKDATAITEM i = item("x", 1, c.type, "old");
        const CommitResult r = commitValue(i, QString::fromLatin1(c.text));
        if (c.stored) {
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
            EXPECT_EQ(i.value, QLatin1String(c.stored));
        } else {
            EXPECT_EQ(r.error, QLatin1String(c.message));
            EXPECT_EQ(i.value, QStringLiteral("old"));
        }
    }
}

TEST(IoLinkParameterModel, SetToDefaultResetsEveryValue)
{
    IOLINKDEVICEDESCRIPTION d = device();
    d.variables[0].items[0].defaultValue = QStringLiteral("20");
    setToDefault(d);
    EXPECT_EQ(d.variables[0].items[0].value, QStringLiteral("20"));
    EXPECT_TRUE(d.variables[1].items[0].value.isEmpty());
}
