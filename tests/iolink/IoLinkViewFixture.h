#pragma once
// The IO-Link master view against the simulated station "stations/iolink.xml" (the QT6004 at
// position 2), opened from its scanned tree entry in a document window as the program opens it, with
// an IODD folder of the test's own (empty until the test installs files) and the controls it is
// driven by, found by objectName.
#include <memory>
#include <QPushButton>
#include <QTreeWidget>

#include "IoddFixture.h"
#include "app/station/frmDocument.h"
#include "ext/iolink/view/GxExtPPControl.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/IoLinkMaster.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "viewkit/Params.h"

namespace tvk::test {

inline void selectTreeItem(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    tree->setCurrentItem(found.front());
}

class IoLinkViewFixture : public IoddFolderFixture {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_IOLINK_LIBRARY), &error))
            << error.toStdString();
    }

    // Scans the simulated station; the test installs its IODD files before.
    void scanStation()
    {
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/iolink.xml"));
        StationScan scan{QStringLiteral(TVK_SHARE_DIR)};
        m_station = scan.scan(m_dev.get());
        ASSERT_TRUE(m_station);
        m_node = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='2']"));
        ASSERT_TRUE(m_node);
    }

    iolink::GxExtPP* open(xml::Node node)
    {
        const xml::Node entry = m_node.selectSingleNode(QStringLiteral(".//View[@ProgID='GxSmIOLinkExtension.GxExtPP']"));
        EXPECT_TRUE(entry) << "the terminal's tree entry names the IO-Link view";
        m_doc = std::make_unique<app::frmDocument>();
        m_doc->setAttribute(Qt::WA_DeleteOnClose, false);
        DevComPtr dev = m_dev;
        m_doc->fKonstructor(node, dev, QStringLiteral("GxSmIOLinkExtension.GxExtPP"), Params().fullText());
        auto* view = qobject_cast<iolink::GxExtPP*>(m_doc->oControl());
        EXPECT_NE(view, nullptr);
        return view;
    }

    template <class T = QPushButton>
    static T* control(QWidget* page, const char* name)
    {
        T* c = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The text in a column of the list row whose item is named so ("<none>" without one).
    static QString cell(QTreeWidget* list, const QString& name, int column)
    {
        const auto found = list->findItems(name, Qt::MatchExactly, 2);
        return found.isEmpty() ? QStringLiteral("<none>") : found.front()->text(column);
    }

    sim::IoLinkMasterTerminal& terminal() { return *sim::findIoLinkMaster(m_dev->station()); }
    sim::SimDeviceObj& dev() { return *m_dev; }

    ScopedRegistry m_registry;
    forms::ScopedMsgBoxAnswer m_answers;   // no window opens
    forms::MsgBoxRecorder m_messages;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    xml::Node m_station;
    xml::Node m_node;
    std::unique_ptr<app::frmDocument> m_doc;
};

} // namespace tvk::test
