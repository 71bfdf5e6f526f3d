// The router's route stores: registry routes and the static-routes file.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "platform/devcom/AddressCheck.h"
#include "platform/devcom/NelmRoutes.h"
#include "platform/devcom/RouteStore.h"
#include "platform/paths/AppPaths.h"
#include "platform/xml/Xml.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

// Each route is a subkey of this key named after the route, so the tests reach the raw values of a
// route as kRemote plus "\\Press". The path is relative to HKEY_LOCAL_MACHINE.
const QString kRemote = QStringLiteral("Software\\Halvren\\Gantrix\\Remote");

// The tests drive m_store and look past it in two ways: at the raw registry through m_reg, and at
// the raw XML file through the helpers here. This lets them set up states the store itself refuses
// to write and check what a refusal left behind.
class RouteStoreTest : public test::ChannelFixture {
protected:
    // The name is decoded as UTF-8 because some tests pass characters outside ASCII in narrow
    // literals. Net id and address go through Latin-1, and neither is checked here, so malformed
    // ones reach the store unchanged.
    static Route route(const char* name, const char* netId, const char* address, RouteSource source)
    {
        return {QString::fromUtf8(name), QString::fromLatin1(netId), QString::fromLatin1(address), source};
    }
    // A file that is missing or cannot be opened gives the same empty array as an empty file, so
    // tests that care about the difference ask QFile::exists.
    QByteArray fileBytes() const
    {
        QFile f(m_store.staticRoutesPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The folder is made first because a test may write the file before the store has saved
    // anything. QFile closes and flushes when it goes out of scope, so the store sees the complete
    // bytes after the call. A failed ASSERT leaves only this helper, and the calling test goes on.
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_store.staticRoutesPath()).absolutePath());
        QFile f(m_store.staticRoutesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Names come in the order the store lists them, with duplicates kept, so a comparison also
    // checks the order and number of routes.
    QStringList fileNames() const
    {
        QStringList names;
        for (const Route& r : m_store.fileRoutes())
            names << r.name;
        return names;
    }

    // One store serves a whole test. Its file path follows registry changes made after it was
    // constructed, which the test with the installed suite depends on.
    RouteStore m_store;
};

// A route saved where the registry reaches its bound is stored whole or not at all: whatever room
// is left, it is either listed with its net id or not listed, never as a half route.
TEST_F(RouteStoreTest, ARegistryRouteAtTheRegistrysBoundIsWrittenWholeOrNotAtAll)
{
    const QString padKey = QStringLiteral("Software\\Pad");
    // The longest padding that fits: the registry then has no room left.
    int fits = 2 * 1024 * 1024 - 4096;
    // The starting length of 2093056 characters has to fit, because the search that follows only
    // grows from it.
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, padKey, QStringLiteral("Pad"), QString(fits, QLatin1Char('p'))))
        << m_reg.lastError().toStdString();
    // Each step is added until a write is refused, then halved, down to 1. If 1500 more characters
    // fitted, the search would take 1024, refuse 512, take 256, 128 and 64, refuse 32, take 16, 8
    // and 4, and refuse 2 and 1. At the end one more character is refused.
    for (int step = 1024; step >= 1; step /= 2)
        while (m_reg.WriteRegString(HKEY_LOCAL_MACHINE, padKey, QStringLiteral("Pad"), QString(fits + step, QLatin1Char('p'))))
            fits += step;
    int whole = 0;
    int none = 0;
    // The sweep makes 21 rounds, from no room at all to 240 characters in steps of 12, so that the
    // space can run out at different points while the route's values are being written.
    for (int room = 0; room <= 240; room += 12) {
        SCOPED_TRACE(room);
        // Shortening the padding by room characters gives back exactly that much space. It is
        // rewritten in every round so that no round depends on what the one before left.
        ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, padKey, QStringLiteral("Pad"), QString(fits - room, QLatin1Char('p'))));
        const bool saved = m_store.saveRegistryRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry));
        const QList<Route> listed = m_store.registryRoutes();
        if (saved) {
            ++whole;
            // This stops the test before listed[0] is read from an empty list.
            ASSERT_EQ(listed.size(), 1);
            EXPECT_EQ(listed[0].netId, QStringLiteral("5.1.2.3.1.1"));
            uint32_t word = 0;
            // The listing does not carry the transport type, so it is read from the key directly
            // to show that the save got beyond net id and address.
            EXPECT_TRUE(m_reg.ReadRegDWord(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Press"), QStringLiteral("TransportType"), word));
        } else {
            ++none;
            // The streamed text is evaluated only when the expectation fails, that is when the
            // list has an entry, so listed[0] is not touched on an empty list.
            EXPECT_TRUE(listed.isEmpty()) << "a half route: " << listed[0].address.toStdString();
            // An unlisted route is not enough: a refused save must also leave no key behind.
            EXPECT_FALSE(m_reg.KeyExists(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Press")));
        }
        // The next round has to create the route anew. A key left from a successful save would
        // turn that round into an overwrite and make a refused save look like a half route.
        m_reg.DeleteKey(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Press"));
    }
    // Both outcomes must occur in the sweep. Otherwise the padding missed the bound and the loop
    // checked just one of its branches.
    EXPECT_GT(whole, 0);
    EXPECT_GT(none, 0);
}

// A half route an older registry left (its address without a net id) is listed with the empty net
// id and can be deleted as listed; a route whose fields differ from the store's, or a name that is
// no route key, deletes nothing.
TEST_F(RouteStoreTest, AHalfRouteAsListedCanBeDeleted)
{
    // The address is written through m_reg because saveRegistryRoute refuses an empty net id and
    // could not produce this state.
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Half"), QStringLiteral("Address"),
                                     QStringLiteral("10.0.0.7")));
    ASSERT_TRUE(m_store.saveRegistryRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry)));
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other"), QStringLiteral("Kept"),
                                     QStringLiteral("1")));
    const QList<Route> listed = m_store.registryRoutes();
    ASSERT_EQ(listed.size(), 2);
    // The half route is picked by name, so the test does not depend on the order of the listing.
    const Route half = listed[0].name == QLatin1String("Half") ? listed[0] : listed[1];
    ASSERT_EQ(half.netId, QString());

    const struct {
        const char* what;
        Route route;
        RouteStore::DeleteResult result;
    } refused[] = {
        {"other address", route("Half", "", "10.0.0.8", RouteSource::Registry), RouteStore::DeleteResult::NotFound},
        {"other net id", route("Press", "5.1.2.3.1.2", "10.0.0.5", RouteSource::Registry), RouteStore::DeleteResult::NotFound},
        {"no such route", route("None", "", "10.0.0.7", RouteSource::Registry), RouteStore::DeleteResult::NotFound},
        {"a path", route("..\\..\\Other", "", "", RouteSource::Registry), RouteStore::DeleteResult::Failed},
        {"no name", route("", "", "", RouteSource::Registry), RouteStore::DeleteResult::Failed},
    };
    for (const auto& c : refused) {
        QString why;
        EXPECT_EQ(m_store.deleteRegistryRoute(c.route, &why), c.result) << c.what;
        EXPECT_EQ(m_store.registryRoutes().size(), 2) << c.what;
        // A reason is filled in for Failed and stays empty for NotFound, so callers must not
        // expect a text with every unsuccessful delete.
        EXPECT_EQ(why.isEmpty(), c.result != RouteStore::DeleteResult::Failed) << c.what;
    }
    EXPECT_TRUE(m_reg.KeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other")));

    // The route goes back just as it was listed, so its empty net id has to match the missing
    // value in the registry.
    EXPECT_EQ(m_store.deleteRegistryRoute(half), RouteStore::DeleteResult::Deleted);
    ASSERT_EQ(m_store.registryRoutes().size(), 1);
    EXPECT_EQ(m_store.registryRoutes()[0].name, QStringLiteral("Press"));
    EXPECT_EQ(m_store.deleteRegistryRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry)),
              RouteStore::DeleteResult::Deleted);
    EXPECT_TRUE(m_store.registryRoutes().isEmpty());
}

// The first half pins the raw registry form of a route. The second half saves under the same name
// and expects one updated route, since the name is the key.
TEST_F(RouteStoreTest, RegistryRouteEncodesTheNetIdAndIsOverwrittenBySecondSave)
{
    ASSERT_TRUE(m_store.saveRegistryRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry)));
    const QString key = kRemote + QStringLiteral("\\Press");
    QByteArray bytes;
    ASSERT_TRUE(m_reg.ReadRegBinary(HKEY_LOCAL_MACHINE, key, QStringLiteral("PexilNetId"), bytes));
    // The net id is stored as one byte per part, in reading order: 5.1.2.3.1.1 becomes 05 01 02 03
    // 01 01.
    EXPECT_EQ(bytes, QByteArray::fromHex("050102030101"));
    // The start value differs from the expected 2000, and each later read expects a number other
    // than the one before it, so a read that left the variable alone would show.
    uint32_t word = 99;
    ASSERT_TRUE(m_reg.ReadRegDWord(HKEY_LOCAL_MACHINE, key, QStringLiteral("Timeout"), word));
    EXPECT_EQ(word, 2000u);
    ASSERT_TRUE(m_reg.ReadRegDWord(HKEY_LOCAL_MACHINE, key, QStringLiteral("TransportType"), word));
    EXPECT_EQ(word, 1u);
    ASSERT_TRUE(m_reg.ReadRegDWord(HKEY_LOCAL_MACHINE, key, QStringLiteral("Flags"), word));
    EXPECT_EQ(word, 0u);
    // A value of the suite's own stays when the route is saved again.
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Comment"), QStringLiteral("kept")));

    // Net id and address both change, so a field left over from the first save would be noticed.
    ASSERT_TRUE(m_store.saveRegistryRoute(route("Press", "6.1.2.3.1.2", "10.0.0.6", RouteSource::Registry)));
    const QList<Route> routes = m_store.registryRoutes();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].name, QStringLiteral("Press"));
    EXPECT_EQ(routes[0].netId, QStringLiteral("6.1.2.3.1.2"));
    EXPECT_EQ(routes[0].address, QStringLiteral("10.0.0.6"));
    EXPECT_EQ(routes[0].source, RouteSource::Registry);
    QString comment;
    EXPECT_TRUE(m_reg.ReadRegString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Comment"), comment));

    // A route whose net id the suite wrote short is listed with an empty net id.
    ASSERT_TRUE(m_reg.WriteRegBinary(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Short"), QStringLiteral("PexilNetId"),
                                     QByteArray::fromHex("0102")));
    ASSERT_EQ(m_store.registryRoutes().size(), 2);
    // Only two of the six bytes are there, and the route is still listed rather than skipped. The
    // index relies on "Short" being listed after "Press".
    EXPECT_EQ(m_store.registryRoutes()[1].netId, QString());
    EXPECT_EQ(m_store.registryRoutes()[1].address, QString());
}

TEST_F(RouteStoreTest, RefusedNamesAndNetIdsLeaveTheStoresAlone)
{
    // A backslash separates registry keys, so "Line\\Sub" would otherwise name a nested key. The
    // file store has to refuse the same names, although a backslash means nothing in XML.
    const char* badNames[] = {"", "   ", "..\\..\\Tarvik", "Line\\Sub", "Tab\there", "Line\uFFFE", "\uFFFF"};
    for (const char* name : badNames) {
        QString why;
        EXPECT_FALSE(m_store.saveRegistryRoute(route(name, "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry), &why))
            << name;
        EXPECT_FALSE(why.isEmpty()) << name;
        EXPECT_FALSE(m_store.appendFileRoute(route(name, "5.1.2.3.1.1", "10.0.0.5", RouteSource::File))) << name;
    }
    // In turn: five parts instead of six, a part that does not fit in a byte, an empty text, and
    // letters.
    for (const char* netId : {"5.1.2.3.1", "5.1.2.3.1.256", "", "a.b.c.d.e.f"}) {
        QString why;
        EXPECT_FALSE(m_store.saveRegistryRoute(route("Press", netId, "10.0.0.5", RouteSource::Registry), &why)) << netId;
        EXPECT_TRUE(why.contains(QStringLiteral("not a net id"))) << netId;
    }
    // Addresses by the dialog's rule for an IP address.
    for (const char* address : {"", "10.0.0", "9.0.0.1", "10.0.0.0", "10.0.256.1", "10.0.0.1 ", "host", "10.0.0.1.1"}) {
        QString why;
        EXPECT_FALSE(m_store.saveRegistryRoute(route("Press", "5.1.2.3.1.1", address, RouteSource::Registry), &why))
            << address;
        EXPECT_TRUE(why.contains(QStringLiteral("not an IP address"))) << address;
        EXPECT_FALSE(m_store.appendFileRoute(route("Press", "5.1.2.3.1.1", address, RouteSource::File))) << address;
    }
    EXPECT_TRUE(m_reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote).isEmpty());
    // From the Remote key, "..\\..\\Tarvik" would lead up past Gantrix to Software\Halvren\Tarvik,
    // so that is where an escaped write would show.
    EXPECT_FALSE(m_reg.KeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Tarvik")));
    EXPECT_FALSE(QFile::exists(m_store.staticRoutesPath()));
}

TEST_F(RouteStoreTest, MissingFileIsCreatedAndSecondSaveAddsASecondRoute)
{
    // Without the suite the file lives in the user's data folder.
    EXPECT_EQ(m_store.staticRoutesPath(), paths::userDataFolder() + QStringLiteral("/Gantrix3/Target/StaticRoutes.xml"));
    ASSERT_FALSE(QFile::exists(m_store.staticRoutesPath()));
    // A missing file counts as a file without routes.
    EXPECT_TRUE(m_store.fileRoutes().isEmpty());

    ASSERT_TRUE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File)));
    xml::Document doc;
    ASSERT_TRUE(doc.load(m_store.staticRoutesPath()));
    EXPECT_TRUE(QString::fromUtf8(fileBytes()).startsWith(QStringLiteral("<?xml version")));
    const xml::NodeList routes = doc.selectNodes(QStringLiteral("/GxConfig/RemoteConnections/Route"));
    ASSERT_EQ(routes.size(), 1u);
    QStringList children;
    // Folding each child into "name=text" lets one comparison cover the element names, their order
    // and their contents. Type is not part of the Route passed in; the store adds it.
    for (const xml::Node& child : routes[0].childElements())
        children << child.nodeName() + QLatin1Char('=') + child.text();
    EXPECT_EQ(children, (QStringList{"Name=Line", "Address=10.0.0.7", "NetId=10.0.0.7.1.1", "Type=TCP_IP"}));

    // Unlike the registry, the file does not treat the name as a key: saving the same route twice
    // gives two entries.
    ASSERT_TRUE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File)));
    EXPECT_EQ(fileNames(), (QStringList{"Line", "Line"}));
}

TEST_F(RouteStoreTest, FileKeepsWhatItDoesNotKnowAndListsEveryType)
{
    writeFile("<?xml version='1.0' encoding='UTF-8'?>\n<GxConfig version=\"3\"><Other a=\"1\">x</Other>"
              "<RemoteConnections><Route><Name>Serial</Name><Address>10.0.0.9</Address><NetId>10.0.0.9.1.1</NetId>"
              "<Type>RS232</Type></Route><Route><Name>NoAddress</Name><NetId>10.0.0.8.1.1</NetId></Route>"
              "</RemoteConnections></GxConfig>");
    // The RS232 route is listed although the store itself writes TCP_IP, and a route without an
    // Address element is listed with an empty address.
    const QList<Route> routes = m_store.fileRoutes();
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0].name, QStringLiteral("Serial"));
    EXPECT_EQ(routes[0].source, RouteSource::File);
    EXPECT_EQ(routes[1].address, QString());
    // Appending must carry over the foreign element, the root's version attribute and the existing
    // routes, and put the new route last.
    ASSERT_TRUE(m_store.appendFileRoute(route("Neu", "10.0.0.10.1.1", "10.0.0.10", RouteSource::File)));
    xml::Document doc;
    ASSERT_TRUE(doc.load(m_store.staticRoutesPath()));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("/GxConfig/Other/@a")).nodeValue(), QStringLiteral("1"));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("version")), QStringLiteral("3"));
    EXPECT_EQ(fileNames(), (QStringList{"Serial", "NoAddress", "Neu"}));
}

TEST_F(RouteStoreTest, UnreadableFileIsNeitherListedNorOverwritten)
{
    const QByteArray broken = "<GxConfig><RemoteConnections><Route><Name>Broken";
    writeFile(broken);
    EXPECT_TRUE(m_store.fileRoutes().isEmpty());
    QString why;
    EXPECT_FALSE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be read")));
    // The result is Failed rather than NotFound, because without a readable document nobody can
    // tell whether the route is in it.
    EXPECT_EQ(m_store.deleteFileRoute(route("Broken", "", "", RouteSource::File)), RouteStore::DeleteResult::Failed);
    EXPECT_EQ(fileBytes(), broken);

    // This file is well-formed but has no RemoteConnections element. The store creates that
    // element only along with a missing file; in an existing one it refuses and leaves the bytes
    // as they are.
    writeFile("<GxConfig><Elsewhere/></GxConfig>");
    EXPECT_FALSE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("RemoteConnections")));
    EXPECT_EQ(fileBytes(), QByteArray("<GxConfig><Elsewhere/></GxConfig>"));
}

TEST_F(RouteStoreTest, DeleteMatchesTheFieldsExactly)
{
    // Two of the three routes are identical, and the first has an address that begins with theirs.
    // This tells an exact match from a prefix match and shows how many duplicates one delete
    // removes.
    for (const char* address : {"10.0.0.10", "10.0.0.1", "10.0.0.1"})
        ASSERT_TRUE(m_store.appendFileRoute(route("Line", "10.0.0.1.1.1", address, RouteSource::File)));
    ASSERT_TRUE(m_store.appendFileRoute(route("Line 2", "10.0.0.2.1.1", "10.0.0.2", RouteSource::File)));

    struct DeleteCase {
        const char* name;
        const char* netId;
        const char* address;
        RouteStore::DeleteResult result;
    };
    // Empty fields are no wildcards, and a partial value is no match: "10.0.0" begins all three
    // addresses stored under "Line" and still finds nothing.
    const DeleteCase misses[] = {
        {"", "", "", RouteStore::DeleteResult::NotFound},                          // empty fields
        {"Lin", "10.0.0.1.1.1", "10.0.0.1", RouteStore::DeleteResult::NotFound},    // part of a name
        {"line", "10.0.0.1.1.1", "10.0.0.1", RouteStore::DeleteResult::NotFound},   // letter case
        {"Line", "10.0.0.1.1", "10.0.0.1", RouteStore::DeleteResult::NotFound},     // part of a net id
        {"Line", "10.0.0.1.1.1", "10.0.0", RouteStore::DeleteResult::NotFound},
    };
    for (const DeleteCase& c : misses)
        EXPECT_EQ(m_store.deleteFileRoute(route(c.name, c.netId, c.address, RouteSource::File)), c.result) << c.name;
    EXPECT_EQ(m_store.fileRoutes().size(), 4);

    // "10.0.0.1" is not "10.0.0.10": the second route goes, the first stays; net ids compare by number.
    EXPECT_EQ(m_store.deleteFileRoute(route("Line", "010.0.0.1.1.1", " 10.0.0.1", RouteSource::File)),
              RouteStore::DeleteResult::Deleted);
    // Only one of the two identical routes is gone. The leading zero in "010" and the blank before
    // the address did not prevent the match.
    QStringList addresses;
    for (const Route& r : m_store.fileRoutes())
        addresses << r.address;
    EXPECT_EQ(addresses, (QStringList{"10.0.0.10", "10.0.0.1", "10.0.0.2"}));

    ASSERT_TRUE(QFile::remove(m_store.staticRoutesPath()));
    // A missing file has a result of its own, apart from NotFound, and the attempt must not create
    // the file.
    EXPECT_EQ(m_store.deleteFileRoute(route("Line", "10.0.0.1.1.1", "10.0.0.1", RouteSource::File)),
              RouteStore::DeleteResult::NoFile);
    EXPECT_FALSE(QFile::exists(m_store.staticRoutesPath()));
}

TEST_F(RouteStoreTest, FileOfTheInstalledSuiteAndNetIdResolution)
{
    // The suite's folder decides where the file lies, and the device object resolves through it.
    const QString suite = m_data.path() + QStringLiteral("/suite");
    ASSERT_TRUE(m_reg.CreateRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Halvren\\Gantrix3"),
                                      QStringLiteral("GantrixDir"), suite));
    EXPECT_EQ(m_store.staticRoutesPath(), suite + QStringLiteral("/Target/StaticRoutes.xml"));
    ASSERT_TRUE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File)));
    EXPECT_TRUE(QFile::exists(suite + QStringLiteral("/Target/StaticRoutes.xml")));
    ASSERT_TRUE(m_store.saveRegistryRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::Registry)));

    // resolveNetId is given no store, so it has to find the routes by itself. "Line" is only in
    // the file and "Press" only in the registry, so each lookup proves one of the two sources.
    const auto line = resolveNetId(*nelm::parseNetId(QStringLiteral("10.0.0.7.1.1")));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->host, QStringLiteral("10.0.0.7"));
    const auto press = resolveNetId(*nelm::parseNetId(QStringLiteral("5.1.2.3.1.1")));
    ASSERT_TRUE(press);
    EXPECT_EQ(press->host, QStringLiteral("10.0.0.5"));

    // A relative folder is not taken.
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Halvren\\Gantrix3"),
                                     QStringLiteral("GantrixDir"), QStringLiteral("suite")));
    EXPECT_EQ(m_store.staticRoutesPath(), paths::userDataFolder() + QStringLiteral("/Gantrix3/Target/StaticRoutes.xml"));
}

// The table holds checkNetId and both stores to one verdict and one spelling, so a change to the
// accepted net ids has to reach all three.
TEST_F(RouteStoreTest, StoreRefusesWhatTheDialogRefusesAndStoresTheNormalisedNetId)
{
    struct Case {
        const char* netId;
        const char* stored;   // nullptr: refused
    };
    // Leading zeros are dropped part by part, so 010.000.1.2.3.4 is stored as 10.0.1.2.3.4. The
    // last entry has six valid parts but 24 characters, and is refused for its length alone.
    const Case cases[] = {
        {"010.000.1.2.3.4", "10.0.1.2.3.4"}, {"5.1.2.3.1.1", "5.1.2.3.1.1"}, {"005.001.002.003.01.1", "5.1.2.3.1.1"},
        {"1.2.3.4.0.1", nullptr},             // part 5 must be 1..255
        {"1.2.3.4.1.0", nullptr},             // part 6 as well
        {"1.2.3.4.5", nullptr}, {"1.2.3.4.5.6.7", nullptr}, {"1.2.3.4.+5.6", nullptr}, {" 1.2.3.4.5.6", nullptr},
        {"0001.002.003.004.005.006", nullptr},   // longer than 22 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netId);
        const FieldCheck field = checkNetId(QString::fromLatin1(c.netId));
        EXPECT_EQ(field.valid, c.stored != nullptr);
        QString why;
        const bool saved = m_store.saveRegistryRoute(route("Press", c.netId, "10.0.0.5", RouteSource::Registry), &why);
        EXPECT_EQ(saved, c.stored != nullptr);
        EXPECT_EQ(m_store.appendFileRoute(route("Line", c.netId, "10.0.0.7", RouteSource::File)), saved);
        if (!saved) {
            // The store's reason must contain the field check's own message, so the user reads the
            // same explanation in both places.
            EXPECT_TRUE(why.contains(field.message)) << why.toStdString();
            continue;
        }
        EXPECT_EQ(field.text, QString::fromLatin1(c.stored));
        EXPECT_EQ(m_store.registryRoutes().value(0).netId, field.text);
        // The file gains a route with each accepted case, so the newest is the last one. The
        // registry keeps a single "Press" that each accepted case overwrites, so the first entry
        // is enough there.
        EXPECT_EQ(m_store.fileRoutes().last().netId, field.text);
    }
}

} // namespace

// One route name with U+FFFE once made the static-routes file unreadable (the writer wrote what the
// reader refuses), and every route of the file was gone from the lists.
TEST_F(RouteStoreTest, NameThatNoFileCanHoldIsRefusedAndTheFileStaysReadable)
{
    ASSERT_TRUE(m_store.appendFileRoute(route("Line", "10.0.0.7.1.1", "10.0.0.7", RouteSource::File)));
    const QByteArray before = fileBytes();
    QString half = QStringLiteral("Half");
    // A lone high surrogate cannot be written as an escape in a literal, so it is appended as a
    // QChar. The names in this loop are already QStrings and go into the Route directly, without
    // the UTF-8 helper.
    half += QChar(0xD800);
    for (const QString& name : {QStringLiteral("Cell\uFFFE"), QStringLiteral("\uFFFF"), half}) {
        QString why;
        EXPECT_FALSE(m_store.appendFileRoute({name, QStringLiteral("10.0.0.8.1.1"), QStringLiteral("10.0.0.8"),
                                              RouteSource::File}, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("U+FFFE")));
        // nameProblem gives the same text as a refused save, so a caller can check a name
        // beforehand and show the same reason.
        EXPECT_EQ(RouteStore::nameProblem(name), why);
    }
    EXPECT_EQ(fileBytes(), before);
    // A pair of surrogates is one character and fine.
    ASSERT_TRUE(m_store.appendFileRoute(route("Zelle \xF0\x9F\x98\x80", "10.0.0.8.1.1", "10.0.0.8", RouteSource::File)));

    // A file that already holds such a name by a character reference (written by hand) still reads,
    // and saving it again keeps it readable with every route.
    QByteArray text = fileBytes();
    // The character reference is put in as plain ASCII bytes. If the writer spelled the element
    // differently, nothing would be replaced and the comparison of names at the end would fail.
    text.replace("<Name>Line</Name>", "<Name>Line&#xFFFE;</Name>");
    writeFile(text);
    ASSERT_EQ(m_store.fileRoutes().size(), 2);
    ASSERT_TRUE(m_store.appendFileRoute(route("Press", "10.0.0.9.1.1", "10.0.0.9", RouteSource::File)));
    // The reference is listed as the character it stands for, and it survives the rewrite that
    // adds "Press".
    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral("Line\uFFFE"), QStringLiteral("Zelle \U0001F600"),
                                        QStringLiteral("Press")}));
}

// A setting that names a device as the static-routes file (/dev/zero, a pipe): the file is not read
// (it never ends), the routes of the file are none, and a route to add is refused with the reason,
// naming the file; nothing is written to the device.
TEST_F(RouteStoreTest, AStaticRoutesFileThatIsNoFileIsNotRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("routes.xml"));
    // No process writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The store has to notice the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& named : {QStringLiteral("/dev/zero"), pipe}) {
        SCOPED_TRACE(named.toStdString());
        setCommon(QStringLiteral("StaticRoutesFile"), named);
        // A new store is made after the setting is changed, so each round works with the path
        // named in that round.
        const RouteStore store;
        ASSERT_EQ(store.staticRoutesPath(), named);
        EXPECT_TRUE(store.fileRoutes().isEmpty());
        QString why;
        EXPECT_FALSE(store.appendFileRoute(route("Press", "5.1.2.3.1.1", "10.0.0.5", RouteSource::File), &why));
        // The path appears twice in the message; a single arg() call replaces both places, because
        // it fills every occurrence of the lowest-numbered marker.
        EXPECT_EQ(why, QStringLiteral("The static-routes file %1 cannot be read: \"%1\" is not a regular file (a device or a pipe)")
                           .arg(named));
    }
}
