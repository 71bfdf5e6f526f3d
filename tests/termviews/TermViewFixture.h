#pragma once
// A terminal view created by its ProgID from the view library, on a station of the in-process
// simulated device, and the controls it is driven by (found by objectName).
#include <memory>
#include <vector>
#include <QCheckBox>
#include <QRadioButton>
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
struct Opening {
    QString progId;
    int position = 1;
    int channel = 0;
    int languageId = 7;
    QString deviceName;                 // NameCompID1; empty: "QT" + the ProgID's type + "-0000"
    bool online = true;
    bool withPos = true;
    QString params;                     // empty: the full Params text
};

class TermViewTest : public ViewFixture {
protected:
    static void SetUpTestSuite() { loadComponents(QStringLiteral(TVK_TERMVIEWS_LIBRARY)); }

    // A station of one coupler and the given terminals (Terminal elements).
    void station(const QString& terminals)
    {
        const QString text = QStringLiteral("<Station name=\"test\"><Coupler type=\"3880\"/>") + terminals
            + QStringLiteral("</Station>");
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }

    // A terminal's Device node as the station builder writes it.
    xml::Node deviceNode(const Opening& o)
    {
        m_doc = std::make_shared<xml::Document>();
        xml::Node d = m_doc->createRoot(QStringLiteral("Device"));
        const QString name = o.deviceName.isEmpty() ? QStringLiteral("QT") + o.progId.right(4) + QStringLiteral("-0000")
                                                    : o.deviceName;
        d.setAttribute(QStringLiteral("Name"), name);
        if (o.withPos)
            d.setAttribute(QStringLiteral("Pos"), QString::number(o.position));
        d.appendElement(QStringLiteral("NameCompID1"), name);
        d.appendElement(QStringLiteral("NameCompID2"), QStringLiteral("Orvenne: ") + name);
        d.appendElement(QStringLiteral("NameCompID3"), QStringLiteral("I/O-Velkator: ") + name);
        d.appendElement(QStringLiteral("SelCompID"), QStringLiteral("0"));
        d.appendElement(QStringLiteral("Desc1031"), QStringLiteral("Klemme"));
        d.appendElement(QStringLiteral("Desc1033"), QStringLiteral("Terminal"));
        return d;
    }

    // Creates the view by ProgID and calls RefreshData.
    QWidget* open(const Opening& o)
    {
        xml::Node node = deviceNode(o);
        const QString params = o.params.isEmpty() ? paramsText(o.languageId, QString::number(o.channel)) : o.params;
        return hostView(o.progId, node, o.online ? DevComPtr(m_dev) : DevComPtr(), params, QSize(900, 600));
    }

    uint16_t reg(int position, int channel, int r) const
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(position, channel, r, v));
        return v;
    }
    void poke(int position, int channel, int r, uint16_t v) { ASSERT_TRUE(m_dev->station().poke(position, channel, r, v)); }

    std::vector<sim::SimDeviceObj::Call> writes() const { return m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")); }
    std::vector<sim::SimDeviceObj::Call> reads() const { return m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")); }
    // The values of the last write of the register window that begins at first.
    std::vector<int32_t> lastWindowWrite(int first) const
    {
        const auto w = writes();
        for (auto it = w.rbegin(); it != w.rend(); ++it) {
            if (it->first == first)
                return it->data;
        }
        return {};
    }

    ScopedRegistry m_registry;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::shared_ptr<xml::Document> m_doc;
};

} // namespace tvk::test
