// The deliverable: HvMapping registers HvIntf by ProgID and class id, the object answers both
// interfaces, and the module's version is the one its caller accepts.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "interfaces/HResult.h"
#include "interfaces/HvIntf.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/version/ComponentVersion.h"
#include "sim/lib/Station.h"

using namespace tvk;

namespace {

TEST(MappingComponent, RegisteredAndVersioned)
{
    QTemporaryDir data;
    // Both folders are set before the library is loaded, so code that looks them up at load,
    // creation or mapping time finds them. The temporary folder is checked for mapping.txt at the
    // end.
    qputenv("TARVIK_RESOURCE_DIR", TVK_RESOURCES_DIR);
    qputenv("TARVIK_DATA_DIR", data.path().toLocal8Bit());
    auto& registry = com::ComponentRegistry::instance();
    QString error;
    ASSERT_TRUE(registry.loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/libHvMapping.so"), &error)) << error.toStdString();
    ASSERT_TRUE(registry.isRegistered(QStringLiteral("HvMapping.HvIntf.1")));

    std::unique_ptr<QObject> object(registry.create(clsid::kHvIntf, &error));
    ASSERT_TRUE(object) << error.toStdString();
    // These are cross-casts from QObject, which succeed only if the concrete class also derives
    // from both interfaces. Both pointers borrow from object, which stays the owner until the test
    // ends.
    auto* intf = dynamic_cast<IHvIntf*>(object.get());
    auto* module = dynamic_cast<IConfigTermModule*>(object.get());
    ASSERT_NE(intf, nullptr);
    ASSERT_NE(module, nullptr);
    std::unique_ptr<QObject> byProgId(registry.create(QStringLiteral("HvMapping.HvIntf"), &error));
    EXPECT_TRUE(byProgId);

    int32_t handle = 0;
    ASSERT_EQ(module->GetModuleInstance(&handle), S_OK);
    // The path comes from the module's own handle, so the version read next belongs to the library
    // that was really loaded, not to a path the test put together.
    const QString file = module->GetModuleFileName(handle);
    ASSERT_TRUE(file.endsWith(QLatin1String("libHvMapping.so"))) << file.toStdString();
    const auto version = version::readFileVersion(file);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1);
    EXPECT_EQ(version->minor, 2);

    // The object maps with the shipped catalogue and writes its trace into the user's data folder.
    auto t = test::CouplerTables::coupler(1, 3880, {0x8401});
    // The capacity of 16 passed to CreateTerminals2 is the size of this vector, so the two must
    // change together.
    std::vector<mapping::MapInfo> records(16);
    int32_t n = 0;
    QString stationError;
    std::shared_ptr<sim::Station> station(sim::Station::fromXml(
        QStringLiteral("<Station name=\"s\"><Coupler type=\"3880\"/></Station>"), &stationError));
    const DevComPtr device = std::make_shared<sim::SimDeviceObj>(station);
    EXPECT_EQ(intf->CreateTerminals2(device, 1033, 16, records.data(), t.t0.data(), 256, nullptr, 0, nullptr, 0, nullptr,
                                     0, nullptr, 0, t.t9.data(), 256, nullptr, 0, nullptr, 0, &n),
              S_OK);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("mapping.txt"))));
    // The temporary folder is deleted when data goes out of scope, so a variable left set would
    // point later tests of this process at a folder that is gone.
    qunsetenv("TARVIK_RESOURCE_DIR");
    qunsetenv("TARVIK_DATA_DIR");
}

} // namespace
