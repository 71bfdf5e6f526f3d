#pragma once
// A coupler view created by its ProgID from the view library, on a station of the in-process
// simulated device, and the controls it is driven by (found by objectName).
#include <memory>
#include <vector>
#include <QString>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"
#include "support/ViewFixture.h"
#include "viewkit/ViewBase.h"

namespace tvk::test {

// What the view is opened for.
struct CouplerOpening {
    QString progId;
    QString deviceName;                 // NameCompID1
    int tableLength = 256;              // Length of table 100 in the description; -1: no table 100
    bool lengthGiven = true;            // false: table 100 is listed without its Length
    int languageId = 7;
    bool online = true;
    bool withPos = true;
};

class CouplerViewTest : public ViewFixture {
protected:
    static void SetUpTestSuite() { loadComponents(QStringLiteral(TVK_TERMVIEWS_LIBRARY)); }

    // A station of one coupler of the given type (and further Coupler attributes and children).
    void station(int type, const QString& attributes = {}, const QString& children = {})
    {
        const QString text = QStringLiteral("<Station name=\"test\"><Coupler type=\"%1\" %2>%3</Coupler>"
                                            "<Terminal word=\"0x8401\"/></Station>")
                                 .arg(type)
                                 .arg(attributes, children);
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }

    // The coupler's Device node as the station builder writes it.
    xml::Node deviceNode(const CouplerOpening& o)
    {
        m_doc = std::make_shared<xml::Document>();
        xml::Node d = m_doc->createRoot(QStringLiteral("Device"));
        d.setAttribute(QStringLiteral("Name"), o.deviceName);
        if (o.withPos)
            d.setAttribute(QStringLiteral("Pos"), QStringLiteral("0"));
        d.appendElement(QStringLiteral("NameCompID1"), o.deviceName);
        d.appendElement(QStringLiteral("NameCompID2"), QStringLiteral("Orvenne: ") + o.deviceName);
        d.appendElement(QStringLiteral("NameCompID3"), QStringLiteral("I/O-Velkator: ") + o.deviceName);
        d.appendElement(QStringLiteral("SelCompID"), QStringLiteral("0"));
        d.appendElement(QStringLiteral("Desc1031"), QStringLiteral("Buskoppler"));
        d.appendElement(QStringLiteral("Desc1033"), QStringLiteral("Bus coupler"));
        xml::Node tables = d.appendElement(QStringLiteral("Tables"));
        if (o.tableLength >= 0) {
            xml::Node t = tables.appendElement(QStringLiteral("Table"));
            t.setAttribute(QStringLiteral("Number"), QStringLiteral("100"));
            if (o.lengthGiven)
                t.setAttribute(QStringLiteral("Length"), QString::number(o.tableLength));
        }
        return d;
    }

    QWidget* open(const CouplerOpening& o)
    {
        xml::Node node = deviceNode(o);
        return hostView(o.progId, node, o.online ? DevComPtr(m_dev) : DevComPtr(), paramsText(o.languageId, QStringLiteral("100")),
                        QSize(900, 600));
    }

public:
    uint16_t reg(int r) const
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(0, family::kParameterTable, r, v)) << "R" << r;
        return v;
    }
    void poke(int r, uint16_t v) { ASSERT_TRUE(m_dev->station().poke(0, family::kParameterTable, r, v)); }
    void pokeAll(const std::vector<uint16_t>& values)
    {
        for (size_t r = 0; r < values.size(); ++r)
            poke(static_cast<int>(r), values[r]);
    }
    std::vector<uint16_t> regs(int count) const
    {
        std::vector<uint16_t> v;
        for (int r = 0; r < count; ++r)
            v.push_back(reg(r));
        return v;
    }

protected:
    ScopedRegistry m_registry;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::shared_ptr<xml::Document> m_doc;
};

} // namespace tvk::test
