// The IO-Link readers cost in proportion to what they are given: each shape that resolves many
// references (texts, datatypes, record item infos, standard variables and their named values, menu
// references, the variables of a role's menus, the process data of the host's description) is read
// at n and at 4n, and the larger one (about 2.5 MB) is read in well under a second with its peak
// memory bounded.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/Growth.h"
#include "StandInHost.h"
#include "ext/iolink/host/ProcessDataObjects.h"
#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/ParameterModel.h"
#include "platform/forms/MsgBox.h"

using namespace tvk;
using namespace tvk::iolink;
using namespace tvk::test;

namespace {

// Generous, for slow builds: the quadratic readers took from 4 s to minutes on these sizes.
constexpr double kMaxMs = 3000;
constexpr double kMaxPeakMiB = 256;

QString repeated(int count, const std::function<QString(int)>& part)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += part(i);
    return out;
}

QByteArray deviceFile(const QString& identityBody, const QString& function, const QString& texts)
{
    return QStringLiteral("<IODevice xmlns=\"urn:g\" xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\"><ProfileBody>"
                          "<DeviceIdentity vendorId=\"1\" deviceId=\"2\" vendorName=\"V\"><DeviceFamily textId=\"t\"/>%1"
                          "</DeviceIdentity><DeviceFunction>%2</DeviceFunction></ProfileBody>"
                          "<CommNetworkProfile iolinkRevision=\"V1.1\"><TransportLayers><PhysicalLayer minCycleTime=\"2300\"/>"
                          "</TransportLayers></CommNetworkProfile><ExternalTextCollection><PrimaryLanguage>"
                          "<Text id=\"t\" value=\"T\"/>%3</PrimaryLanguage></ExternalTextCollection></IODevice>")
        .arg(identityBody, function, texts)
        .toUtf8();
}

QByteArray standardFile(const QString& variables)
{
    return QStringLiteral("<IODDStandardDefinitions xmlns=\"urn:g\" xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\">"
                          "<VariableCollection>%1</VariableCollection><ExternalTextCollection><PrimaryLanguage>"
                          "<Text id=\"t\" value=\"T\"/></PrimaryLanguage></ExternalTextCollection></IODDStandardDefinitions>")
        .arg(variables)
        .toUtf8();
}

class IoLinkGrowth : public ::testing::Test {
protected:
    // A folder of its own for the shape at n: the device's IODD and, when given, the standard
    // definitions.
    QString folderWith(int n, const QByteArray& device, const QByteArray& standard = {})
    {
        const QString folder = m_dir.path() + QStringLiteral("/%1/").arg(n);
        QDir().mkpath(folder);
        write(folder + QStringLiteral("device.xml"), device);
        if (!standard.isEmpty())
            write(folder + kStandardDefinitions, standard);
        return folder;
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static qint64 sizeOf(const QString& folder)
    {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }

    // The full parse of the folder's device; the messages it showed.
    static IOLINKDEVICEDESCRIPTION parse(const QString& folder, QStringList* messages = nullptr)
    {
        forms::ScopedMsgBoxAnswer answer;
        forms::MsgBoxRecorder recorder;
        IOLINKDEVICEDESCRIPTION d;
        d.fileName = QStringLiteral("device.xml");
        ParseIoddDescription(nullptr, d, folder);
        if (messages)
            *messages = recorder.texts();
        return d;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Each variant's product name is a text of its own: the catalogue looks every one up.
TEST_F(IoLinkGrowth, TheCatalogueLooksUpTheNamesOfManyVariants)
{
    const std::function<QString(int)> build = [&](int n) {
        const QString variants = repeated(n, [](int i) {
            return QStringLiteral("<DeviceVariant productId=\"p%1\"><ProductName textId=\"t%2\"/></DeviceVariant>").arg(i).arg(2 * i + 1);
        });
        const QString texts = repeated(2 * n, [](int i) { return QStringLiteral("<Text id=\"t%1\" value=\"Product %1\"/>").arg(i); });
        return folderWith(n, deviceFile(QStringLiteral("<DeviceVariantCollection>%1</DeviceVariantCollection>").arg(variants), {}, texts));
    };
    size_t entries = 0;
    expectLinearGrowth<QString>("catalogue", 4000, build,
                                [&](const QString& folder) {
                                    DeviceCatalog catalog(folder);
                                    catalog.besideWindow = false;   // the reading itself, on this thread
                                    catalog.LoadCatalog();
                                    entries = catalog.catalog.size();
                                },
                                kMaxMs, kMaxPeakMiB);
    EXPECT_GT(sizeOf(m_dir.path() + QStringLiteral("/16000")), 2'000'000);
    EXPECT_EQ(entries, 16002u);
    DeviceCatalog catalog(m_dir.path() + QStringLiteral("/4000"));
    catalog.LoadCatalog();
    ASSERT_EQ(catalog.catalog.size(), 4002u);
    EXPECT_EQ(catalog.catalog.back().productName, QStringLiteral("Product 7999"));
}

// Each variable names its datatype by reference, half of them one the collection does not have.
TEST_F(IoLinkGrowth, DatatypeReferencesAreLookedUp)
{
    const std::function<QString(int)> build = [&](int n) {
        const QString datatypes = repeated(n, [](int i) {
            return QStringLiteral("<Datatype id=\"d%1\" x:type=\"UIntegerT\" bitLength=\"8\"/>").arg(i);
        });
        const QString variables = repeated(n, [n](int i) {
            return QStringLiteral("<Variable id=\"v%1\" index=\"%1\" accessRights=\"rw\"><DatatypeRef datatypeId=\"%2\"/>"
                                  "<Name textId=\"t\"/></Variable>")
                .arg(i)
                .arg(i % 2 ? QStringLiteral("missing%1").arg(i) : QStringLiteral("d%1").arg(n - 1 - i));
        });
        return folderWith(n, deviceFile({}, QStringLiteral("<DatatypeCollection>%1</DatatypeCollection><VariableCollection>%2"
                                                     "</VariableCollection>").arg(datatypes, variables), {}));
    };
    expectLinearGrowth<QString>("datatype references", 3750, build, [](const QString& folder) { parse(folder); }, kMaxMs,
                                kMaxPeakMiB);
    EXPECT_GT(sizeOf(m_dir.path() + QStringLiteral("/15000")), 2'000'000);
    const IOLINKDEVICEDESCRIPTION d = parse(m_dir.path() + QStringLiteral("/3750/"));
    ASSERT_EQ(d.variables.size(), 3750u);
    EXPECT_EQ(d.variables[0].items.size(), 1u) << "the last datatype of the collection";
    EXPECT_EQ(d.variables[0].items[0].typeName, QStringLiteral("UINT8"));
    EXPECT_TRUE(d.variables[1].items.empty()) << "a datatype the collection does not have";
}

// A record of as many items as an ISDU carries, and a variable with many record item infos, most
// of them for subindices the record does not have.
TEST_F(IoLinkGrowth, RecordItemInfosAreLookedUpBySubindex)
{
    const std::function<QString(int)> build = [&](int k) {
        const int items = 464 * k;
        const QString record = repeated(items, [](int j) {
            return QStringLiteral("<RecordItem subindex=\"%1\" bitOffset=\"%2\"><SimpleDatatype x:type=\"BooleanT\"/>"
                                  "<Name textId=\"t\"/></RecordItem>").arg(j + 1).arg(j);
        });
        const QString infos = repeated(12500 * k, [](int j) {
            // Every hundredth for an odd subindex of the record, the others for none of its.
            return QStringLiteral("<RecordItemInfo subindex=\"%1\" defaultValue=\"1\"/>").arg(j % 100 == 0 ? 2 * (j / 100) + 1 : 100000 + j);
        });
        return folderWith(k, deviceFile({}, QStringLiteral("<DatatypeCollection><Datatype id=\"r\" x:type=\"RecordT\" bitLength=\"%1\">%2"
                                                     "</Datatype></DatatypeCollection><VariableCollection><Variable id=\"v\" "
                                                     "index=\"64\" accessRights=\"rw\" defaultValue=\"0\"><DatatypeRef datatypeId=\"r\"/>"
                                                     "%3<Name textId=\"t\"/></Variable></VariableCollection>")
                                          .arg(items)
                                          .arg(record, infos),
                                  {}));
    };
    expectLinearGrowth<QString>("record item infos", 1, build, [](const QString& folder) { parse(folder); }, kMaxMs,
                                kMaxPeakMiB);
    EXPECT_GT(sizeOf(m_dir.path() + QStringLiteral("/4")), 2'000'000);
    const IOLINKDEVICEDESCRIPTION d = parse(m_dir.path() + QStringLiteral("/4/"));
    ASSERT_EQ(d.variables.size(), 1u);
    ASSERT_EQ(d.variables[0].items.size(), 1856u);
    EXPECT_EQ(d.variables[0].items[0].defaultValue, QStringLiteral("1")) << "subindex 1 has an info";
    EXPECT_EQ(d.variables[0].items[1].defaultValue, QStringLiteral("0")) << "subindex 2 has none";
    EXPECT_EQ(d.variables[0].items[1].value, QStringLiteral("0"));
}

// Many references to standard variables, half of them to ones the standard definitions lack.
TEST_F(IoLinkGrowth, StandardVariablesAreLookedUp)
{
    const std::function<QString(int)> build = [&](int n) {
        const QString standard = repeated(n, [](int i) {
            return QStringLiteral("<Variable id=\"V_S%1\" index=\"%1\" accessRights=\"rw\"><Datatype x:type=\"UIntegerT\" "
                                  "bitLength=\"8\"/><Name textId=\"t\"/></Variable>").arg(i);
        });
        const QString refs = repeated(n, [n](int i) {
            return QStringLiteral("<StdVariableRef id=\"V_%1\"/>").arg(i % 2 ? QStringLiteral("X%1").arg(i) : QStringLiteral("S%1").arg(n - 1 - i));
        });
        return folderWith(n, deviceFile({}, QStringLiteral("<VariableCollection>%1</VariableCollection>").arg(refs), {}),
                          standardFile(standard));
    };
    expectLinearGrowth<QString>("standard variables", 4000, build, [](const QString& folder) { parse(folder); }, kMaxMs,
                                kMaxPeakMiB);
    EXPECT_GT(sizeOf(m_dir.path() + QStringLiteral("/16000")), 2'000'000);
    const IOLINKDEVICEDESCRIPTION d = parse(m_dir.path() + QStringLiteral("/4000/"));
    ASSERT_EQ(d.variables.size(), 2000u);
    EXPECT_EQ(d.variables[0].id, QStringLiteral("V_S3999"));
    EXPECT_EQ(d.variables[0].index, 3999);
}

// A standard variable with many named values, and a reference that keeps many of them, most of
// them values the variable does not name.
TEST_F(IoLinkGrowth, TheNamedValuesAReferenceKeepsAreLookedUp)
{
    const std::function<QString(int)> build = [&](int n) {
        const QString named = repeated(n, [](int i) { return QStringLiteral("<SingleValue value=\"%1\"/>").arg(i); });
        const QString kept = repeated(n, [](int i) {
            return QStringLiteral("<StdSingleValueRef value=\"%1\"/>").arg(i % 1000 == 0 ? i : 1000000 + i);
        });
        return folderWith(n, deviceFile({}, QStringLiteral("<VariableCollection><StdVariableRef id=\"V_C\">%1</StdVariableRef>"
                                                     "</VariableCollection>").arg(kept), {}),
                          standardFile(QStringLiteral("<Variable id=\"V_C\" index=\"2\" accessRights=\"wo\"><Datatype "
                                                             "x:type=\"UIntegerT\" bitLength=\"32\">%1</Datatype>"
                                                             "<Name textId=\"t\"/></Variable>").arg(named)));
    };
    expectLinearGrowth<QString>("named values kept", 9000, build, [](const QString& folder) { parse(folder); }, kMaxMs,
                                kMaxPeakMiB);
    EXPECT_GT(sizeOf(m_dir.path() + QStringLiteral("/36000")), 2'000'000);
    const IOLINKDEVICEDESCRIPTION d = parse(m_dir.path() + QStringLiteral("/9000/"));
    ASSERT_EQ(d.variables.size(), 1u);
    const std::vector<IOLINKSINGLEVALUE>& values = d.variables[0].items.at(0).singleValues;
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[1].value, 1000);
    EXPECT_EQ(values[8].value, 8000);
}

// Menu references that name no menu, followed over and over: each counts, so the file is refused
// at the bound, whatever it asks for.
TEST_F(IoLinkGrowth, MenuReferencesToNoMenuCountAgainstTheBound)
{
    const std::function<QString(int)> build = [&](int n) {
        const QString toNothing = repeated(n, [](int) { return QStringLiteral("<MenuRef menuId=\"none\"/>"); });
        const QString toA = repeated(n, [](int) { return QStringLiteral("<MenuRef menuId=\"a\"/>"); });
        return folderWith(n, deviceFile({}, QStringLiteral("<UserInterface><MenuCollection><Menu id=\"a\">%1</Menu><Menu id=\"b\">%2"
                                                     "</Menu></MenuCollection><ObserverRoleMenuSet><X menuId=\"b\"/>"
                                                     "</ObserverRoleMenuSet></UserInterface>").arg(toNothing, toA), {}));
    };
    QStringList messages;
    expectLinearGrowth<QString>("menu references to no menu", 8000, build,
                                [&](const QString& folder) { parse(folder, &messages); }, kMaxMs, kMaxPeakMiB);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("too many references from menus to menus"))) << messages[0].toStdString();
    // The file holds a few thousand references; what passed the bound is how often they were followed, and
    // the message says so rather than that the file holds that many.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("The file's menus lead to too many"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("following them "))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("The file holds"))) << messages[0].toStdString();
}

// The variables of a specialist's menus: many references, half of them to variables the device
// does not have; the tree of the role is built at each switch of the view.
TEST_F(IoLinkGrowth, TheMenusOfARoleLookUpTheirVariables)
{
    const std::function<IOLINKDEVICEDESCRIPTION(int)> build = [](int n) {
        IOLINKDEVICEDESCRIPTION d;
        IOLINKMENU menu;
        for (int i = 0; i < n; ++i) {
            IOLINKVARIABLE v;
            v.id = QStringLiteral("v%1").arg(i);
            v.name = QStringLiteral("Variable %1").arg(i);
            v.index = i;
            d.variables.push_back(v);
            IOLINKMENUREF r;
            r.variableId = i % 2 ? QStringLiteral("missing%1").arg(i) : QStringLiteral("v%1").arg(n - 1 - i);
            menu.refs.push_back(r);
        }
        d.roleMenus.specialist = {menu};
        return d;
    };
    size_t entries = 0;
    // The lookups allocate nothing of their own, so the time tells how they grow. The model at 4n
    // (35 MiB) no longer fits the caches the one at n fits: even on an idle machine the linear
    // lookups take 6 times as long, and a loaded one pushed that past 8. A lookup that walked the
    // variables would take 16 times as long and seconds at 4n (kMaxMs); the bound is 12.
    expectLinearGrowth<IOLINKDEVICEDESCRIPTION>("menus of a role", 25000, build,
                                                [&](const IOLINKDEVICEDESCRIPTION& shape) {
                                                    IOLINKDEVICEDESCRIPTION d = shape;
                                                    ParameterModel model(d);
                                                    model.mode = ViewMode::Specialist;
                                                    entries = model.buildTree().size();
                                                },
                                                kMaxMs, kMaxPeakMiB, 12.0);
    EXPECT_EQ(entries, 50000u);
}

// A menu that names a variable of many items over and over: the list shows at most kMaxListRows
// rows, and says so.
TEST_F(IoLinkGrowth, AListShowsABoundedNumberOfRows)
{
    const std::function<IOLINKDEVICEDESCRIPTION(int)> build = [](int n) {
        IOLINKDEVICEDESCRIPTION d;
        IOLINKVARIABLE v;
        v.id = QStringLiteral("v");
        v.index = 64;
        for (int i = 0; i < 1856; ++i) {
            IOLINKDATAITEM item;
            item.subindex = i + 1;
            item.typeName = QStringLiteral("BOOL");
            item.bitLength = 1;
            item.value = QStringLiteral("0");
            v.items.push_back(item);
        }
        d.variables = {v};
        IOLINKMENU menu;
        IOLINKMENUREF r;
        r.variableId = QStringLiteral("v");
        menu.refs.assign(static_cast<size_t>(n), r);
        d.roleMenus.observer = {menu};
        return d;
    };
    std::vector<ListRow> rows;
    bool cut = false;
    // The work is bounded and small: each measure makes the list a few times, so that it stands well
    // above what a clock and a busy machine can tell apart.
    expectLinearGrowth<IOLINKDEVICEDESCRIPTION>("rows of a list", 2500, build,
                                                [&](const IOLINKDEVICEDESCRIPTION& shape) {
                                                    for (int again = 0; again < 4; ++again) {
                                                        IOLINKDEVICEDESCRIPTION d = shape;
                                                        ParameterModel model(d);
                                                        model.mode = ViewMode::Observer;
                                                        model.buildTree();
                                                        rows = model.fillList(0, 1);
                                                        cut = model.rowsCut;
                                                    }
                                                },
                                                kMaxMs, kMaxPeakMiB);
    EXPECT_EQ(rows.size(), static_cast<size_t>(kMaxListRows));
    EXPECT_TRUE(cut);
}

// The process data of a port with many items at bit positions (as the host's description may hold
// them), written into the slave's process-data objects; and a slave with many former objects of
// the port: both are written in time linear in them.
TEST_F(IoLinkGrowth, TheHostsProcessDataIsWrittenInLinearTime)
{
    const std::function<IOLINKDEVICEDESCRIPTION(int)> items = [](int n) {
        // Input data of 32 bytes; each item a byte further on than the one before (beyond the
        // data, as a broken description may have it).
        IOLINKDEVICEDESCRIPTION d;
        d.pdInLengthCode = 0x9F;
        for (int i = 0; i < n; ++i) {
            IOLINKDATAITEM item;
            item.name = QStringLiteral("b%1").arg(i);
            item.typeName = QStringLiteral("BOOL");
            item.bitLength = 1;
            item.bitOffset = 248 - 8 * i;
            d.processDataIn.items.push_back(item);
        }
        return d;
    };
    const auto objects = [](const IOLINKDEVICEDESCRIPTION& d) {
        xml::Document doc;
        doc.loadXML(QStringLiteral("<ProcessData/>"));
        PdoPlaces places;
        WritePortObjects(doc.documentElement(), 0, d, places);
        return doc;
    };
    expectLinearGrowth<IOLINKDEVICEDESCRIPTION>("process-data items", 10000, items,
                                                [&](const IOLINKDEVICEDESCRIPTION& d) { objects(d); }, kMaxMs,
                                                kMaxPeakMiB);
    // Each item an entry of the input object, at its place.
    const QString written = objects(items(40000)).xml();
    EXPECT_EQ(written.count(QStringLiteral("<Name>b")), 40000);
    EXPECT_LT(written.indexOf(QStringLiteral("<Name>b0<")), written.indexOf(QStringLiteral("<Name>b1<")));

    const auto write = [](const QString& text) {
        StandInTreeItem item(text);
        CGxExtPP master;
        master.hostMode = true;
        master.hostTreeItem = &item;
        master.ReadTreeItemXml();
        master.ports[0].portSetting |= port::portChanged;
        master.WriteTreeItemXml();
        return item.text;
    };
    const std::function<QString(int)> former = [&](int n) {
        const QString objects = repeated(n, [](int) { return QStringLiteral("<TxPdo><Index>#x1a00</Index></TxPdo>"); });
        return slaveXml(QStringLiteral("<Xml><Port/><Port/><Port/><Port/></Xml>"),
                        QStringLiteral("<ProcessData>%1<TxPdo><Index>#x1a01</Index></TxPdo></ProcessData>").arg(objects));
    };
    QString rewritten;
    expectLinearGrowth<QString>("former objects of a port", 15000, former, [&](const QString& text) { rewritten = write(text); },
                                kMaxMs, kMaxPeakMiB);
    EXPECT_EQ(rewritten.count(QStringLiteral("#x1a00")), 0) << "port 1 has no input data now";
    EXPECT_EQ(rewritten.count(QStringLiteral("#x1a01")), 1);
}
