#pragma once
// A panel view created by its ProgID, on the device node of the shipped panel description, against
// the simulated station's panel reached through the panel-link device object; the simulated
// station's console tells what reached the panel.
#include <memory>
#include <QCoreApplication>
#include <QTest>

#include "native/support/poll/StationQueue.h"
#include "platform/devcom/PanelLinkDeviceObj.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/ViewFixture.h"

namespace tvk::test {

class PanelFixture : public ViewFixture {
protected:
    // The time-out of the link while the panel is made to lose answers: short, as each lost answer
    // waits it out, and long enough for an answer from a loaded machine or a slow build.
    static int lossTimeoutMs() { return static_cast<int>(250 * kTimeAllowance); }

    static void SetUpTestSuite() { loadComponents(QStringLiteral(TVK_PANELVIEWS_LIBRARY)); }

    void SetUp() override
    {
        // The device map's polls and key writes go through the station's queue: here at once, so that
        // a tick or a click is done when it returns (a test of the window's lateness turns it off).
        native::DYN_CStation::setInline(true);
        m_sim = std::make_unique<SimProcess>(QStringLiteral("panel-vd9590.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
        m_link = std::make_shared<devcom::PanelLinkDeviceObj>();
        m_link->params().setNetId(QStringLiteral("127.0.0.1.1.1"));
        m_link->params().setPort(100);
        m_link->params().setTimeout(2000);
        ASSERT_EQ(m_link->PortOpen(), 1) << m_link->lastOpenError().toStdString();
        loadDescription();
    }

    void TearDown() override
    {
        m_view.reset();
        native::DYN_CStation::setInline(false);
        if (m_link)
            EXPECT_EQ(m_link->PortClose(), ComErrNo);
        qunsetenv("TARVIK_NELM_TCP_PORT");
    }

    // The shipped description of the panel as the device node.
    void loadDescription()
    {
        m_doc = std::make_shared<xml::Document>();
        ASSERT_TRUE(m_doc->load(QStringLiteral(TVK_SHARE_DIR "/Panels/VD9590.xml")));
        m_node = m_doc->documentElement();
    }
    xml::Node devices() const { return m_node.selectSingleNode(QStringLiteral("CfgTool/Devices")); }
    xml::Node listElement(int i) const { return m_node.selectNodes(QStringLiteral("CfgTool/Devices/Device"))[static_cast<size_t>(i - 1)]; }

    // Creates the view and calls RefreshData (online unless told).
    template <class View = QWidget>
    View* open(const QString& className, bool online = true, int languageId = 7, const QString& userData = {})
    {
        hostView(QStringLiteral("TvkPanelViews.") + className, m_node, online ? DevComPtr(m_link) : DevComPtr(),
                 paramsText(languageId, userData));
        return dynamic_cast<View*>(m_view.get());
    }

    // The simulated panel's console: "panel ..." answered "ok VALUE".
    QString panel(const QString& command)
    {
        const QString answer = m_sim->command(QStringLiteral("panel ") + command);
        EXPECT_TRUE(answer.startsWith(QLatin1String("ok"))) << answer.toStdString();
        return answer.mid(3);
    }
    int dpram(int address) { return panel(QStringLiteral("peek %1").arg(address)).toInt(); }

    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<devcom::PanelLinkDeviceObj> m_link;
    std::shared_ptr<xml::Document> m_doc;
    xml::Node m_node;
};

} // namespace tvk::test
