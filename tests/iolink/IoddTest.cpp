// The IODD reader: catalogue scan, full parse with the standard definitions, menus, validation and
// import.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QWidget>

#include "IoddFixture.h"
#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/iodd/IoddParser.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "support/FullDisk.h"
#include "support/Growth.h"
#include "support/WindowLateness.h"

using namespace tvk;
using namespace tvk::iolink;
using namespace tvk::test;

namespace {

const IOLINKVARIABLE* variable(const IOLINKDEVICEDESCRIPTION& d, const char* id)
{
    for (const IOLINKVARIABLE& v : d.variables)
        if (v.id == QLatin1String(id))
            return &v;
    return nullptr;
}

QStringList ids(const IOLINKDEVICEDESCRIPTION& d)
{
    QStringList out;
    for (const IOLINKVARIABLE& v : d.variables)
        out << v.id;
    return out;
}

} // namespace

class IoLinkCatalog : public IoddFolderFixture {};

TEST_F(IoLinkCatalog, ScansEveryVariantOfTheUsableFiles)
{
    install({QStringLiteral("actuator-v11.xml"), QStringLiteral("broken.xml"), QStringLiteral("sensor-v101.xml"),
             QStringLiteral("IODD-StandardDefinitions1.0.1.xml")});
    // Scanned after the sensor: a file without logo and a variant without pictures.
    installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("zz-valve.xml"),
                  {{QStringLiteral(" deviceIcon=\"../outside.png\""), QString()}, {QStringLiteral("deviceId=\"515\""), QStringLiteral("deviceId=\"516\"")}});
    // Files whose codes would overflow are left out like other unusable files.
    installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("slow.xml"), {{QStringLiteral("minCycleTime=\"10000\""), QStringLiteral("minCycleTime=\"544000\"")}});
    installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("wide.xml"), {{QStringLiteral("bitLength=\"24\">"), QStringLiteral("bitLength=\"264\">")}});
    installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("short-revision.xml"), {{QStringLiteral("\"V1.1\""), QStringLiteral("\"1.1\"")}});

    DeviceCatalog catalog(folder);
    catalog.LoadCatalog();
    QStringList products;
    for (const auto& d : catalog.catalog)
        products << d.productName;
    EXPECT_EQ(products, (QStringList{QStringLiteral("dig in"), QStringLiteral("dig out"), QStringLiteral("Sim Actuator A3"),
                                     QStringLiteral("Sim Sensor S1"), QStringLiteral("Sim Sensor S2"),
                                     QStringLiteral("Sim Sensor S3"), QStringLiteral("Sim Actuator A3")}));
    EXPECT_EQ(catalog.catalog[0].vendorId, kStdIoVendorId);
    EXPECT_EQ(catalog.catalog[0].pdInLengthCode, 1);
    EXPECT_EQ(catalog.catalog[1].pdOutLengthCode, 1);

    const auto& actuator = catalog.catalog[2];
    EXPECT_EQ(actuator.fileName, QStringLiteral("actuator-v11.xml"));
    EXPECT_EQ(actuator.vendorId, 0x123u);
    EXPECT_EQ(actuator.deviceId, 515u);
    EXPECT_EQ(actuator.ioLinkRevision, 0x11);
    EXPECT_EQ(actuator.minCycleTimeCode, 0x49);
    EXPECT_EQ(actuator.pdInLengthCode, 2);
    EXPECT_EQ(actuator.pdOutLengthCode, 0x82);
    EXPECT_EQ(actuator.isduSupported, 1);
    EXPECT_EQ(actuator.deviceFamily, QStringLiteral("Valves"));
    EXPECT_TRUE(actuator.deviceIconPath.isEmpty());   // "../outside.png" leaves the folder
    EXPECT_TRUE(actuator.variables.empty());

    const auto& s1 = catalog.catalog[3];
    EXPECT_EQ(s1.deviceId, 0x0A0B0Cu);
    EXPECT_EQ(s1.ioLinkRevision, 0x10);
    EXPECT_EQ(s1.minCycleTimeCode, 23);
    EXPECT_EQ(s1.pdInLengthCode, 0x50);   // 16 bits with SIO
    EXPECT_EQ(s1.pdOutLengthCode, 0);
    EXPECT_EQ(s1.vendorLogoPath, folder + QStringLiteral("sim-logo.png"));
    EXPECT_EQ(s1.deviceIconPath, folder + QStringLiteral("s1-icon.png"));
    EXPECT_EQ(s1.deviceSymbolPath, folder + QStringLiteral("s1-symbol.png"));
    // Pictures belong to their own variant and file.
    EXPECT_TRUE(catalog.catalog[4].deviceIconPath.isEmpty());
    EXPECT_EQ(catalog.catalog[4].deviceSymbolPath, folder + QStringLiteral("s2-symbol.png"));
    EXPECT_TRUE(catalog.catalog[5].deviceSymbolPath.isEmpty());
    EXPECT_TRUE(catalog.catalog[6].vendorLogoPath.isEmpty());
    EXPECT_EQ(catalog.catalog[6].deviceId, 516u);
}

// A "minCycleTime" that is no unsigned number, or too long a time for a code, leaves its file out;
// it never becomes the code of another time.
TEST_F(IoLinkCatalog, ACycleTimeWithoutACodeLeavesTheFileOut)
{
    install({QStringLiteral("actuator-v11.xml")});
    const char* const texts[] = {"-2300", "2147483648", "4294967296", "4294969596", "1000000"};
    int n = 0;
    for (const char* text : texts)
        installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("cycle-%1.xml").arg(n++),
                      {{QStringLiteral("minCycleTime=\"10000\""), QStringLiteral("minCycleTime=\"%1\"").arg(QLatin1String(text))}});
    DeviceCatalog catalog(folder);
    catalog.LoadCatalog();
    ASSERT_EQ(catalog.catalog.size(), 3u);
    EXPECT_EQ(catalog.catalog[2].fileName, QStringLiteral("actuator-v11.xml"));
    EXPECT_EQ(catalog.catalog[2].minCycleTimeCode, 0x49);
}

TEST_F(IoLinkCatalog, FindByIdsCompletesTheDescription)
{
    install({QStringLiteral("sensor-v101.xml"), QStringLiteral("IODD-StandardDefinitions1.0.1.xml")});
    DeviceCatalog catalog(folder);
    IOLINKDEVICEDESCRIPTION d;
    d.vendorId = kStdIoVendorId;
    d.productName = QStringLiteral("unchanged");
    EXPECT_FALSE(catalog.FindByIds(d));
    EXPECT_EQ(d.productName, QStringLiteral("unchanged"));

    d.vendorId = 291;
    d.deviceId = 0x0A0B0C;
    d.portSetting = 0x1234;
    EXPECT_TRUE(catalog.FindByIds(d));
    EXPECT_EQ(d.productName, QStringLiteral("Sim Sensor S1"));
    EXPECT_EQ(d.portSetting, 0x1234);
    EXPECT_FALSE(d.variables.empty());
}

class IoLinkParse : public IoddFolderFixture {
protected:
    IOLINKDEVICEDESCRIPTION parse(const QString& file)
    {
        IOLINKDEVICEDESCRIPTION d;
        d.fileName = file;
        d.productName = QStringLiteral("kept");
        ParseIoddDescription(nullptr, d, folder);
        return d;
    }
};

TEST_F(IoLinkParse, VariablesComeFromTheStandardDefinitionsThenTheDevice)
{
    install({QStringLiteral("sensor-v101.xml"), QStringLiteral("IODD-StandardDefinitions1.0.1.xml")});
    const IOLINKDEVICEDESCRIPTION d = parse(QStringLiteral("sensor-v101.xml"));
    EXPECT_EQ(d.productName, QStringLiteral("kept"));
    EXPECT_EQ(ids(d), (QStringList{QStringLiteral("V_VendorName"), QStringLiteral("V_ApplicationSpecificTag"),
                                   QStringLiteral("V_SystemCommand"), QString(), QStringLiteral("V_Status"),
                                   QStringLiteral("V_Levels"), QStringLiteral("V_Key")}));

    const IOLINKVARIABLE& vendor = d.variables[0];
    EXPECT_EQ(vendor.index, 16);
    EXPECT_EQ(vendor.name, QStringLiteral("Vendor Name"));
    EXPECT_EQ(vendor.items.at(0).typeName, QStringLiteral("String"));
    EXPECT_EQ(vendor.items.at(0).accessRights, QStringLiteral("ro"));

    const IOLINKVARIABLE& tag = d.variables[1];
    EXPECT_EQ(tag.items.at(0).bitLength, 128);
    EXPECT_EQ(tag.byteLength, 16);
    EXPECT_EQ(tag.items.at(0).value, QStringLiteral("tag"));

    // Only the referenced standard values, in the order of the references, then the device's own.
    std::vector<std::pair<int, QString>> values;
    for (const auto& v : d.variables[2].items.at(0).singleValues)
        values.emplace_back(v.value, v.text);
    EXPECT_EQ(values, (std::vector<std::pair<int, QString>>{{130, QStringLiteral("Restore factory settings")},
                                                            {128, QStringLiteral("Device reset")},
                                                            {160, QStringLiteral("Teach")}}));

    // The process-data reference is a copy of the input process data.
    const IOLINKVARIABLE& pd = d.variables[3];
    EXPECT_EQ(pd.index, 40);
    EXPECT_EQ(pd.name, QStringLiteral("Process data in"));
    EXPECT_EQ(pd.items.size(), 2u);
}

TEST_F(IoLinkParse, DatatypesFlattenIntoItems)
{
    install({QStringLiteral("sensor-v101.xml")});   // without standard definitions: only the device's own
    const IOLINKDEVICEDESCRIPTION d = parse(QStringLiteral("sensor-v101.xml"));
    ASSERT_EQ(ids(d), (QStringList{QStringLiteral("V_Status"), QStringLiteral("V_Levels"), QStringLiteral("V_Key")}));

    const IOLINKVARIABLE& status = d.variables[0];
    EXPECT_EQ(status.index, 0x40);   // the low 16 bits of 0x10040
    EXPECT_EQ(status.name, QStringLiteral("Status"));   // the first text of that id
    EXPECT_EQ(status.byteLength, 3);
    struct Item { int subindex; int offset; const char* type; int bits; const char* value; const char* access; const char* name; };
    const Item expected[] = {{3, 23, "BOOL", 1, "1", "rw s", "Alarm"},
                             {1, 0, "UINT8", 8, "7", "ro s", "Level"},
                             {2, 8, "UINT12", 12, "TRUE", "rw s", "Mode"}};
    ASSERT_EQ(status.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const IOLINKDATAITEM& it = status.items[i];
        EXPECT_EQ(it.subindex, expected[i].subindex);
        EXPECT_EQ(it.bitOffset, expected[i].offset);
        EXPECT_EQ(it.typeName, QLatin1String(expected[i].type));
        EXPECT_EQ(it.bitLength, expected[i].bits);
        EXPECT_EQ(it.value, QLatin1String(expected[i].value));
        EXPECT_EQ(it.defaultValue, it.value);
        EXPECT_EQ(it.accessRights, QLatin1String(expected[i].access));
        EXPECT_EQ(it.name, QLatin1String(expected[i].name));
    }
    ASSERT_EQ(status.items[0].singleValues.size(), 2u);
    EXPECT_EQ(status.items[0].singleValues[0].text, QStringLiteral("On"));
    EXPECT_EQ(status.items[0].singleValues[0].value, 1);
    EXPECT_EQ(status.items[0].singleValues[1].text, QStringLiteral("false"));
    EXPECT_EQ(status.items[0].singleValues[1].value, 0);
    EXPECT_EQ(status.items[2].singleValues.at(1).value, 16);

    const IOLINKVARIABLE& levels = d.variables[1];
    ASSERT_EQ(levels.items.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(levels.items[i].subindex, i + 1);
        EXPECT_EQ(levels.items[i].bitOffset, 24 - 8 * i);
        EXPECT_EQ(levels.items[i].name, QStringLiteral("Levels"));
    }
    EXPECT_EQ(levels.byteLength, 4);

    const IOLINKVARIABLE& key = d.variables[2];
    EXPECT_EQ(key.items.at(0).defaultValue, QStringLiteral("01 02"));
    EXPECT_EQ(key.items.at(0).bitLength, 24);
    EXPECT_TRUE(key.name.isEmpty());   // its text id is missing

    // Only the first process data, a record of 16 bits.
    EXPECT_EQ(d.processDataIn.index, 40);
    EXPECT_EQ(d.processDataIn.byteLength, 2);
    ASSERT_EQ(d.processDataIn.items.size(), 2u);
    EXPECT_EQ(d.processDataIn.items[0].typeName, QStringLiteral("UINT12"));
    EXPECT_EQ(d.processDataIn.items[0].accessRights, QStringLiteral("RO"));
    EXPECT_TRUE(d.processDataOut.items.empty());
}

TEST_F(IoLinkParse, BothVersionsReadAlike)
{
    install({QStringLiteral("actuator-v11.xml"), QStringLiteral("IODD-StandardDefinitions1.0.1.xml")});
    const IOLINKDEVICEDESCRIPTION d = parse(QStringLiteral("actuator-v11.xml"));
    ASSERT_EQ(ids(d), (QStringList{QStringLiteral("V_VendorName"), QStringLiteral("V_Record")}));
    const IOLINKVARIABLE& record = d.variables[1];
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].typeName, QStringLiteral("BOOL"));
    EXPECT_EQ(record.items[0].bitOffset, 23);
    EXPECT_EQ(record.items[1].accessRights, QStringLiteral("rw s"));
    EXPECT_EQ(d.processDataIn.byteLength, 1);   // a boolean without bitLength
    EXPECT_EQ(d.processDataIn.items.at(0).typeName, QStringLiteral("BOOL"));
    EXPECT_EQ(d.processDataOut.byteLength, 3);
    EXPECT_EQ(d.processDataOut.index, 41);
    EXPECT_EQ(d.processDataOut.items.at(0).accessRights, QStringLiteral("WO"));
}

TEST_F(IoLinkParse, MenusOfTheRoles)
{
    install({QStringLiteral("sensor-v101.xml")});
    const IOLINKDEVICEDESCRIPTION d = parse(QStringLiteral("sensor-v101.xml"));
    ASSERT_EQ(d.roleMenus.observer.size(), 1u);
    const IOLINKMENU& main = d.roleMenus.observer[0];
    EXPECT_EQ(main.name, QStringLiteral("Main"));
    ASSERT_EQ(main.refs.size(), 2u);
    EXPECT_EQ(main.refs[0].subindex, 0);
    EXPECT_EQ(main.refs[0].gradient, 0.0);
    EXPECT_EQ(main.refs[1].subindex, 2);
    EXPECT_EQ(main.refs[1].unitText, QStringLiteral("°C"));
    EXPECT_DOUBLE_EQ(main.refs[1].gradient, 0.1);
    EXPECT_DOUBLE_EQ(main.refs[1].offset, -40.0);
    ASSERT_EQ(main.subMenus.size(), 1u);
    EXPECT_EQ(main.subMenus[0].conditionVariableId, QStringLiteral("V_Status"));
    EXPECT_EQ(main.subMenus[0].conditionSubindex, 2);
    EXPECT_EQ(main.subMenus[0].conditionValue, 5);
    EXPECT_TRUE(main.subMenus[0].refs.at(0).unitText.isEmpty());
    EXPECT_EQ(main.subMenus[0].refs.at(0).buttonValue, QStringLiteral("1"));
    EXPECT_EQ(d.roleMenus.maintenance.size(), 1u);   // a menu id without menu adds nothing

    // A menu that refers to itself nests eleven levels deep, then stops.
    const IOLINKMENU* m = &d.roleMenus.specialist.at(0);
    int levels = 1;
    while (!m->subMenus.empty() && m->subMenus[0].id == QLatin1String("M_Loop")) {
        EXPECT_EQ(m->refs.size(), 1u);
        ASSERT_EQ(m->subMenus.size(), 2u);
        EXPECT_EQ(m->subMenus[1].id, QStringLiteral("M_Leaf"));
        m = &m->subMenus[0];
        ++levels;
    }
    EXPECT_EQ(levels, 11);
    EXPECT_TRUE(m->subMenus.empty());
    EXPECT_EQ(m->refs.size(), 1u);
}

TEST_F(IoLinkParse, BrokenAndMissingFiles)
{
    install({QStringLiteral("broken.xml")});
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    IOLINKDEVICEDESCRIPTION d = parse(QStringLiteral("missing.xml"));
    EXPECT_TRUE(recorder.messages().isEmpty());
    d = parse(QStringLiteral("broken.xml"));
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.messages()[0].text.startsWith(QStringLiteral("Error parsing descriptions! 'broken.xml'\nXML parsing error: ")));
    EXPECT_EQ(recorder.messages()[0].title, QStringLiteral("Error Parsing Xml"));
    EXPECT_TRUE(d.variables.empty());
    // A name that is not a plain file of the folder is not read.
    d = parse(QStringLiteral("../IOLink/broken.xml"));
    EXPECT_EQ(recorder.messages().size(), 1);
}

class IoLinkValidation : public IoddFolderFixture {};

TEST_F(IoLinkValidation, EachVersionAgainstItsSchema)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    EXPECT_EQ(ValidateIodd(ioddData(QStringLiteral("sensor-v101.xml")), folder), QString());
    EXPECT_EQ(ValidateIodd(ioddData(QStringLiteral("actuator-v11.xml")), folder), QString());
    const QString refused = ValidateIodd(ioddData(QStringLiteral("invalid-v11.xml")), folder);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Error parsing descriptions! 'invalid-v11.xml'\nXML parsing error: "))) << refused.toStdString();
    EXPECT_EQ(ValidateIodd(ioddData(QStringLiteral("broken.xml")), folder), QStringLiteral("Cant access IODD"));
    EXPECT_EQ(ValidateIodd(ioddData(QStringLiteral("IODD-StandardDefinitions1.0.1.xml")), folder),
              QStringLiteral("Error: unknown Schema: "));
}

TEST_F(IoLinkValidation, MissingSchema)
{
    install({QStringLiteral("IODD1.0.1.xsd")});
    // The schema's place in the file is no place on this machine: the message names the folder the
    // schema file belongs in.
    const QStringList lines = ValidateIodd(ioddData(QStringLiteral("actuator-v11.xml")), folder).split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Error: Can't read IO-Link Schema: urn:tarvik:test:iodd:1.1 IODD1.1.xsd"));
    EXPECT_EQ(lines[1], QStringLiteral("The schema file IODD1.1.xsd belongs in the folder %1, which does not hold it.")
                            .arg(QDir::toNativeSeparators(folder)));
}

// Many pictures refused for one reason come in one line that names the first and counts the rest,
// so that the box stays a few lines long; a picture that is a link leading out of the IODD's folder
// (to a device file) is named, not passed over.
TEST_F(IoLinkValidation, ManyRefusedPicturesAreCountedAndALinkOutIsNamed)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    const QString source = root() + QStringLiteral("/source/");
    QDir().mkpath(source);
    QFile in(ioddData(QStringLiteral("sensor-v101.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray variants;
    for (int i = 0; i < 2000; ++i)
        variants += "<DeviceVariant productId=\"V" + QByteArray::number(i) + "\" deviceIcon=\"icon" + QByteArray::number(i)
                    + ".txt\"><ProductName textId=\"TI_S1\"/></DeviceVariant>";
    const QByteArray text = in.readAll()
                                .replace("\"s1-icon.png\"", "\"zero.png\"")
                                .replace("<DeviceVariant productId=\"S3\">", variants + "<DeviceVariant productId=\"S3\">");
    QFile out(source + QStringLiteral("sensor.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), source + QStringLiteral("zero.png")));

    const QStringList lines = importIoddFile(source + QStringLiteral("sensor.xml"), folder).split(u'\n');
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Error: The IODD names 'zero.png' as a picture; it was not copied: it is a link "
                                                 "that leads out of the IODD's folder or nowhere."),
                                  QStringLiteral("Error: The IODD names 2000 pictures that were not copied, each because it is no "
                                                 "picture file: 'icon0.txt', 'icon1.txt', 'icon2.txt', 'icon3.txt', 'icon4.txt' "
                                                 "and 1995 more.")}));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("zero.png")));
}

TEST_F(IoLinkValidation, ImportCopiesOnlyPicturesBesideTheFile)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    const QString source = root() + QStringLiteral("/source/");
    QDir().mkpath(source);
    QFile::copy(ioddData(QStringLiteral("sensor-v101.xml")), source + QStringLiteral("sensor.xml"));
    // The logo names a file outside the IODD's folder; the icon and symbol lie beside it.
    QFile f(source + QStringLiteral("sensor.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray text = f.readAll().replace("sim-logo.png", "..\\..\\secret.png").replace("s2-symbol.png", "../secret.png");
    f.resize(0);
    f.write(text);
    f.close();
    for (const char* name : {"s1-icon.png", "s1-symbol.png"}) {
        QFile p(source + QLatin1String(name));
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("picture");
    }
    QFile secret(root() + QStringLiteral("/secret.png"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();

    // The names that leave the folder are refused by name.
    EXPECT_EQ(importIoddFile(source + QStringLiteral("sensor.xml"), folder).split(u'\n'),
              (QStringList{QStringLiteral("Error: The IODD names '..\\..\\secret.png' as a picture; it was not copied: it is no "
                                          "plain file name beside the IODD."),
                           QStringLiteral("Error: The IODD names '../secret.png' as a picture; it was not copied: it is no plain "
                                          "file name beside the IODD.")}));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("sensor.xml")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("s1-icon.png")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("s1-symbol.png")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("secret.png")));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/IOLink/../secret.png.copy")));
    EXPECT_EQ(QDir(root()).entryList(QDir::Files), QStringList{QStringLiteral("secret.png")});

    // A file that its schema refuses is not copied.
    EXPECT_FALSE(importIoddFile(ioddData(QStringLiteral("invalid-v11.xml")), folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("invalid-v11.xml")));
}

// Device variants that all name one picture as their icon and symbol: the import copied the
// picture once per name (400 variants of a 10 MB picture: 800 copies, 18.8 s). Each file is copied
// once; with the variants and the picture growing together the import stays linear. The variants are
// many enough that they, not the schema's check of the rest of the file, are what the measure sees.
TEST_F(IoLinkValidation, AnImportCopiesAPictureNamedManyTimesOnce)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    QFile in(ioddData(QStringLiteral("sensor-v101.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    const QByteArray firstVariant = "<DeviceVariant productId=\"S1\"";
    ASSERT_TRUE(text.contains(firstVariant));
    int made = 0;
    const auto make = [&](int n) {
        const QString source = root() + QStringLiteral("/source%1/").arg(made++);
        QDir().mkpath(source);
        QByteArray variants;
        for (int i = 0; i < n; ++i)
            variants += "<DeviceVariant productId=\"V" + QByteArray::number(i)
                        + "\" deviceIcon=\"one.png\" deviceSymbol=\"one.png\"><ProductName textId=\"TI_S1\"/></DeviceVariant>";
        QByteArray edited = text;
        edited.replace(firstVariant, variants + firstVariant);
        QFile iodd(source + QStringLiteral("sensor.xml"));
        EXPECT_TRUE(iodd.open(QIODevice::WriteOnly));
        iodd.write(edited);
        QFile picture(source + QStringLiteral("one.png"));
        EXPECT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(qsizetype(n) * 4 * 1024, 'p'));
        return source + QStringLiteral("sensor.xml");
    };
    QString error;
    const tvk::test::GrowthBound bound(1000 * kTimeAllowance);
    const tvk::test::Growth g = tvk::test::measureGrowth(1000, make, [&](const QString& path) {
        error = importIoddFile(path, folder);
    });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("one.png")).size(), 4000 * 4 * 1024);
    tvk::test::expectLinear(g);
    EXPECT_LT(g.msAt4N, 1000 * kTimeAllowance);
}

namespace {

// An IODD beside n distinct pictures: each of its n variants names an icon and a symbol of its own.
QString ioddOfManyPictures(const QString& source, int n)
{
    QDir().mkpath(source);
    QFile in(ioddData(QStringLiteral("sensor-v101.xml")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    const QByteArray firstVariant = "<DeviceVariant productId=\"S1\"";
    QByteArray variants;
    for (int i = 0; i < n; ++i) {
        const QByteArray number = QByteArray::number(i);
        variants += "<DeviceVariant productId=\"V" + number + "\" deviceIcon=\"i" + number + ".png\" deviceSymbol=\"s" + number
                    + ".png\"><ProductName textId=\"TI_S1\"/></DeviceVariant>";
        for (const QByteArray& name : {"i" + number + ".png", "s" + number + ".png"}) {
            QFile picture(source + QString::fromLatin1(name));
            EXPECT_TRUE(picture.open(QIODevice::WriteOnly));
            picture.write("picture " + name);
        }
    }
    text.replace(firstVariant, variants + firstVariant);
    QFile iodd(source + QStringLiteral("sensor.xml"));
    EXPECT_TRUE(iodd.open(QIODevice::WriteOnly));
    iodd.write(text);
    return source + QStringLiteral("sensor.xml");
}

} // namespace

// An IODD of many pictures: each copy listed the whole IODD folder to clear stale temporary files
// (1,000 pictures 5.3 s, 4,000 32.8 s). The folder is cleared once for the import, a stale file of
// an ended write still goes, and the work grows with the pictures.
TEST_F(IoLinkValidation, AnImportOfManyPicturesGrowsWithTheirNumber)
{
    int made = 0;
    QString target;
    const auto make = [&](int n) {
        // Each import into a folder of its own, holding the schemas and a temporary file left by a
        // write whose process is gone.
        target = root() + QStringLiteral("/into%1/").arg(made);
        QDir().mkpath(target);
        for (const QString& schema : {QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")})
            EXPECT_TRUE(QFile::copy(ioddData(schema), target + schema));
        QFile stale(target + QStringLiteral(".i0.png.99999999.0badcafe"));
        EXPECT_TRUE(stale.open(QIODevice::WriteOnly));
        return ioddOfManyPictures(root() + QStringLiteral("/from%1/").arg(made++), n);
    };
    QString error;
    int lastDone = 0;
    int lastTotal = 0;
    int calls = 0;
    const tvk::test::GrowthBound bound(1000 * kTimeAllowance);
    const tvk::test::Growth g = tvk::test::measureGrowth(250, make, [&](const QString& path) {
        calls = 0;
        error = importIoddFile(path, target, [&](int done, int total) {
            ++calls;
            lastDone = done;
            lastTotal = total;
        });
    });
    EXPECT_EQ(error, QString());
    tvk::test::expectLinear(g);
    EXPECT_LT(g.msAt4N, 1000 * kTimeAllowance);
    // The IODD and its 2,000 pictures, each told as it was copied.
    EXPECT_EQ(lastTotal, 2001);
    EXPECT_EQ(lastDone, 2001);
    EXPECT_EQ(calls, 2001);
    EXPECT_EQ(QFile(target + QStringLiteral("s999.png")).size(), qint64(strlen("picture s999.png")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".i0.png.99999999.0badcafe")));
    // Nothing of the copies is left behind.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 2001 + 2);
}

// The interactive import runs beside the window: the window keeps answering while thousands of
// pictures are copied, the progress is shown, and what went wrong is told when it ends.
TEST_F(IoLinkValidation, TheImportDoesNotHoldTheWindow)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    const QString path = ioddOfManyPictures(root() + QStringLiteral("/from/"), 3000);
    {
        QFile iodd(path);
        ASSERT_TRUE(iodd.open(QIODevice::ReadWrite));
        QByteArray text = iodd.readAll();
        text.replace("deviceSymbol=\"s7.png\"", "deviceSymbol=\"../s7.png\"");
        iodd.resize(0);
        iodd.write(text);
    }
    QWidget page;
    page.show();
    forms::MsgBoxRecorder told;
    tvk::test::WindowLateness lateness;
    QPointer<QProgressDialog> progress = startImport(&page, path, folder);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->objectName(), QStringLiteral("dlgImportProgress"));
    int shownMost = 0;
    QElapsedTimer waited;
    waited.start();
    while (progress && waited.elapsed() < 120000) {
        shownMost = std::max(shownMost, progress->value());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    lateness.stop();
    ASSERT_FALSE(progress) << "the import did not end";
    tvk::test::expectWindowAnswered(lateness, "through the import");
    EXPECT_GT(shownMost, 0) << "the progress was shown";
    ASSERT_EQ(told.messages().size(), 1);
    EXPECT_TRUE(told.messages().front().text.contains(QStringLiteral("'../s7.png'"))) << told.messages().front().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("s2999.png")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("sensor.xml")));
}

// An IODD names files of the folder as its pictures: the schema, the standard definitions, another
// device's IODD, a device file. None of them is replaced; each name is refused by name, the
// pictures beside it are copied, and an IODD named as the standard definitions is not imported.
TEST_F(IoLinkValidation, AnImportReplacesNoFileOfTheFolderThatIsNoPicture)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd"), QStringLiteral("IODD-StandardDefinitions1.0.1.xml"),
             QStringLiteral("actuator-v11.xml")});
    const QString source = root() + QStringLiteral("/source/");
    QDir().mkpath(source);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    QFile in(ioddData(QStringLiteral("sensor-v101.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll()
                                .replace("\"sim-logo.png\"", "\"IODD1.1.xsd\"")
                                .replace("\"s1-icon.png\"", "\"IODD-StandardDefinitions1.0.1.xml\"")
                                .replace("\"s1-symbol.png\"", "\"actuator-v11.xml\"")
                                .replace("\"s2-symbol.png\"", "\"S2.PNG\"");
    write(source + QStringLiteral("sensor.xml"), text);
    for (const char* name : {"IODD1.1.xsd", "IODD-StandardDefinitions1.0.1.xml", "actuator-v11.xml", "S2.PNG"})
        write(source + QLatin1String(name), QByteArray("from the import: ") + name);
    QMap<QString, QByteArray> before;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[name] = f.readAll();
    }

    const QStringList lines = importIoddFile(source + QStringLiteral("sensor.xml"), folder).split(u'\n');
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Error: The IODD names 'IODD1.1.xsd' as a picture; it was not copied: it is no picture file."),
                                  QStringLiteral("Error: The IODD names 'IODD-StandardDefinitions1.0.1.xml' as a picture; it was not "
                                                 "copied: it is no picture file."),
                                  QStringLiteral("Error: The IODD names 'actuator-v11.xml' as a picture; it was not copied: it is no "
                                                 "picture file.")}));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile f(folder + it.key());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("sensor.xml")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("S2.PNG")));

    // A valid IODD under the name of the standard definitions is not imported.
    write(source + QStringLiteral("IODD-StandardDefinitions1.0.1.xml"), text);
    EXPECT_TRUE(importIoddFile(source + QStringLiteral("IODD-StandardDefinitions1.0.1.xml"), folder)
                    .startsWith(QStringLiteral("Error: 'IODD-StandardDefinitions1.0.1.xml' is not imported")));
    QFile standard(folder + QStringLiteral("IODD-StandardDefinitions1.0.1.xml"));
    ASSERT_TRUE(standard.open(QIODevice::ReadOnly));
    EXPECT_EQ(standard.readAll(), before.value(QStringLiteral("IODD-StandardDefinitions1.0.1.xml")));
}

// A copy that cannot be finished (here files may grow to a few bytes only, as on a full disk)
// leaves the installed IODD and picture as they were, and the import says what it could not copy.
TEST_F(IoLinkValidation, AFailedImportKeepsTheInstalledFilesAndSaysSo)
{
    install({QStringLiteral("IODD1.0.1.xsd"), QStringLiteral("IODD1.1.xsd")});
    const QString source = root() + QStringLiteral("/source/");
    QDir().mkpath(source);
    ASSERT_TRUE(QFile::copy(ioddData(QStringLiteral("sensor-v101.xml")), source + QStringLiteral("sensor.xml")));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(source + QStringLiteral("s1-icon.png"), QByteArray(200, 'n'));
    write(folder + QStringLiteral("sensor.xml"), "old");
    write(folder + QStringLiteral("s1-icon.png"), "old");
    const QStringList installed = QDir(folder).entryList(QDir::Files, QDir::Name);

    tvk::test::ScopedFileSizeLimit full(16);
    ASSERT_TRUE(full.active());
    const QString error = importIoddFile(source + QStringLiteral("sensor.xml"), folder);
    full.release();

    EXPECT_TRUE(error.contains(QStringLiteral("Can't copy 'sensor.xml'"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Can't copy 's1-icon.png'"))) << error.toStdString();
    for (const char* name : {"sensor.xml", "s1-icon.png"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(f.readAll(), QByteArray("old")) << name;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), installed) << "no unfinished copy is left";
}

// The IODD folder is the user's data folder's "IOLink/", whether or not the program's own folder
// can be written: an import never writes into the installation.
TEST(IoLinkFolder, TheFolderLiesInTheUsersDataFolder)
{
    setIoddFolder(QString());
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath()).isWritable());
    EXPECT_EQ(ioddFolder(), paths::userDataFolder() + QStringLiteral("/IOLink/"));
    EXPECT_FALSE(ioddFolder().startsWith(QCoreApplication::applicationDirPath()));
}

// A folder that earlier versions kept beside the program is taken over once, whole: its files are
// copied into the data folder, the folder beside the program is left as it was, and an IODD folder
// the data folder already has is never replaced.
TEST(IoLinkFolder, AFolderBesideTheProgramIsTakenOverOnceAndWhole)
{
    QTemporaryDir temp;
    const QString beside = temp.filePath(QStringLiteral("bin/IOLink/"));
    ASSERT_TRUE(QDir().mkpath(beside));
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(beside + kSchema11, "<xs:schema/>");
    put(beside + QStringLiteral("Vendor-Device-IODD1.1.xml"), "<IODevice/>");
    const QString folder = temp.filePath(QStringLiteral("data/IOLink/"));

    EXPECT_TRUE(adoptFolderBesideProgram(beside, folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({kSchema11, QStringLiteral("Vendor-Device-IODD1.1.xml")}));
    EXPECT_EQ(QDir(beside).entryList(QDir::Files).size(), 2) << "the folder beside the program stays";
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("data/IOLink.part"))));

    // Taken over once: a file the user removed from the data folder does not come back.
    ASSERT_TRUE(QFile::remove(folder + kSchema11));
    EXPECT_FALSE(adoptFolderBesideProgram(beside, folder));
    EXPECT_FALSE(QFileInfo::exists(folder + kSchema11));

    // A copy cut short (a full disk) leaves no IODD folder behind that lacks files.
    put(beside + QStringLiteral("Large-IODD1.1.xml"), QByteArray(64 * 1024, 'x'));
    const QString second = temp.filePath(QStringLiteral("other/IOLink/"));
    {
        ScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(adoptFolderBesideProgram(beside, second));
    }
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("other"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// IODD files, schemas and standard definitions that a developer put into the IODD folder beside
// the test programs.
TEST(IoLinkInstalledFiles, ValidateAndParse)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/IOLink/");
    if (!QFileInfo::exists(folder + kSchema101) && !QFileInfo::exists(folder + kSchema11))
        GTEST_SKIP() << "no IODD schemas installed in " << folder.toStdString();
    DeviceCatalog catalog(folder);
    catalog.LoadCatalog();
    for (const auto& entry : catalog.catalog) {
        if (entry.fileName.isEmpty())
            continue;
        EXPECT_EQ(ValidateIodd(folder + entry.fileName, folder), QString()) << entry.fileName.toStdString();
        IOLINKDEVICEDESCRIPTION d = entry;
        ParseIoddDescription(nullptr, d, folder);
    }
}
