#include "NativeFixture.h"

#include <QDir>

#include "native/support/poll/StationQueue.h"
#include "platform/com/ComponentRegistry.h"

namespace tvk::test {

void NativeTest::SetUpTestSuite()
{
    static QTemporaryDir data;
    qputenv("TARVIK_DATA_DIR", data.path().toLocal8Bit());
    qputenv("TARVIK_RESOURCE_DIR", QByteArray(TVK_SHARE_DIR));
    // The live views' transfers run at once on the test's thread: a step or a click is done when it
    // returns. The tests that watch the window's thread through a stall run them on their own.
    native::DYN_CStation::setInline(true);
    QString error;
    ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/libHvMapping.so"), &error))
        << error.toStdString();
}

void NativeTest::openStation(const QString& file)
{
    m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/") + file);
    ASSERT_TRUE(m_sim) << file.toStdString();
    m_dev = m_sim;
    m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
    m_station = m_scan->scan(m_dev.get());
    ASSERT_FALSE(m_station.isNull()) << file.toStdString();
}

QString processDataOf(const xml::Node& station)
{
    QString out;
    const xml::Document doc = station.ownerDocument();
    for (const xml::Node& g : doc.selectNodes(QStringLiteral("/Station/Devices/ProcessDataGlobal")))
        out += g.xml() + QLatin1Char('\n');
    for (const xml::Node& d : doc.selectNodes(QStringLiteral("/Station/Devices//Device"))) {
        out += QStringLiteral("Device Pos=%1 Name=%2\n").arg(d.attribute(QStringLiteral("Pos")), d.attribute(QStringLiteral("Name")));
        for (const xml::Node& pd : d.childElements(QStringLiteral("ProcessData")))
            for (const xml::Node& c : pd.childElements(QStringLiteral("Channel"))) {
                out += QStringLiteral(" Channel %1\n").arg(c.attribute(QStringLiteral("Number")));
                for (const xml::Node& v : c.childElements(QStringLiteral("Variable")))
                    out += QStringLiteral("  ") + v.xml().trimmed() + QLatin1Char('\n');
            }
    }
    return out;
}

} // namespace tvk::test
