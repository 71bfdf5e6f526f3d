// A document window opens at a size that shows its view's content, within the main window's area:
// the declaration generator's grid shows each column whole and its rows as far as the area has room;
// the IO-Link master's window grows with its parameter page, whose names are known once it is shown.
// Against the demo station and the IO-Link station scanned through the in-process device object.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "app/station/clsView.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/paths/AppPaths.h"

namespace tvk::test {
namespace {

class DocumentSize : public DemoStationWindow {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLCVARS_LIBRARY), &error))
            << error.toStdString();
        DemoStationWindow::SetUp();
    }
};

} // namespace

TEST_F(DocumentSize, TheDeclarationGridOpensShowingItsRowsAndColumns)
{
    // The generator reads the station the last scan kept: four terminals of four inputs.
    QString devices;
    for (int pos = 1; pos <= 4; ++pos) {
        devices += QStringLiteral("<Device Name=\"QT1554-0000\" Pos=\"%1\"><ProcessData>").arg(pos);
        for (int ch = 0; ch < 4; ++ch)
            devices += QStringLiteral("<Channel Number=\"%1\"><Variable Name=\"Input\" Dir=\"INPUT\" Type=\"BIT\" "
                                      "Offset=\"%2.%3\" Table=\"114\"/></Channel>")
                           .arg(ch)
                           .arg(4 + pos / 2)
                           .arg((pos % 2) * 4 + ch);
        devices += QStringLiteral("</ProcessData></Device>");
    }
    QFile kept(paths::userDataFile(QStringLiteral("test2b.xml")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(QStringLiteral("<?xml version=\"1.0\" ?><Station Name=\"Plant\"><Comment/><Devices>"
                              "<ProcessDataGlobal EndianFormat=\"INTEL\"/><Device Name=\"HV3880-0000\" Pos=\"0\"/>%1"
                              "</Devices></Station>")
                   .arg(devices)
                   .toUtf8());
    kept.close();
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    window.mnuOnlineItem_Click(17);
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* grid = sub->findChild<QTableWidget*>(QStringLiteral("gridChannels"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->rowCount(), 10);
    QCoreApplication::processEvents();
    const QRect viewport = grid->viewport()->rect();
    const QRect last = grid->visualRect(grid->model()->index(grid->rowCount() - 1, grid->columnCount() - 1));
    // Every column whole; every row, or as many as the window of the area's whole height shows.
    const QSize area = window.mdiArea()->viewport()->size();
    EXPECT_GT(viewport.width(), last.right()) << viewport.width() << " shows the columns to " << last.right();
    EXPECT_TRUE(viewport.height() > last.bottom() || sub->height() >= area.height())
        << "the rows reach " << last.bottom() << ", the grid shows " << viewport.height() << " in a window of "
        << sub->height() << " of " << area.height();
    // Within the main window's area.
    EXPECT_TRUE(QRect(QPoint(0, 0), window.mdiArea()->viewport()->size()).contains(sub->geometry()));
}

namespace {

// The IO-Link master of the shipped IO-Link station in the main window.
class IoLinkDocumentSize : public DemoStationWindow {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_IOLINK_LIBRARY), &error))
            << error.toStdString();
        DemoStationWindow::SetUp();
    }
    // The shipped description of the sensor on port 1, where the program looks for it.
    void beforeLogin() override
    {
        const QString folder = env.programFolder() + QStringLiteral("/IOLink/");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_SHARE_DIR "/IOLink/SimDevices-SimSensorS1-IODD1.1.xml"),
                                folder + QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml")));
    }
    QString stationFile() const override { return QStringLiteral("iolink.xml"); }
};

} // namespace

TEST_F(IoLinkDocumentSize, TheParameterPageShowsItsNamesWholeAndItsWindowGrowsToShowIt)
{
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    QTreeWidgetItem* entry = nullptr;
    for (const auto& view : app::gcolViews().items())
        if (view->progId() == QLatin1String("GxSmIOLinkExtension.GxExtPP"))
            entry = view->TreeNode;
    ASSERT_NE(entry, nullptr);
    window.tvTreeView()->setCurrentItem(entry);
    window.tvTreeView_DblClick();
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* pages = sub->findChild<QTreeWidget*>(QStringLiteral("treePages"));
    ASSERT_NE(pages, nullptr);
    // Port 1's parameters: the sensor's variables by name, known once the page is shown.
    const auto found = pages->findItems(QStringLiteral("Parameter"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    pages->setCurrentItem(found.front());
    QTest::qWait(100);
    QWidget* page = nullptr;
    for (auto* p : sub->findChildren<QWidget*>(QStringLiteral("Port1::Parameter")))
        if (p->isVisible())
            page = p;
    ASSERT_NE(page, nullptr);
    auto* names = page->findChild<QTreeWidget*>(QStringLiteral("treeVariables"));
    auto* list = page->findChild<QTreeWidget*>(QStringLiteral("lstItems"));
    ASSERT_TRUE(names && list);
    ASSERT_GT(names->topLevelItemCount(), 0) << "the sensor's description was read";
    // The window grows once the page has filled and laid itself out: on a busy machine after a while.
    const auto splitterRect = [&] { return QRect(names->parentWidget()->mapTo(sub, QPoint(0, 0)), names->parentWidget()->size()); };
    (void)QTest::qWaitFor([&] { return sub->contentsRect().contains(splitterRect()); }, 10000);
    // Every name whole in its pane, the list beside it, the page within what the window shows, and
    // the window within the main window's area.
    int widest = 0;
    for (QTreeWidgetItemIterator it(names); *it; ++it)
        widest = std::max(widest, names->visualItemRect(*it).left() + names->fontMetrics().horizontalAdvance((*it)->text(0)));
    EXPECT_LE(widest, names->viewport()->width()) << "a name reaches " << widest;
    const QRect splitter = splitterRect();
    EXPECT_TRUE(sub->contentsRect().contains(splitter))
        << "the names and the list reach " << splitter.right() << ", the window shows " << sub->contentsRect().right();
    EXPECT_TRUE(QRect(QPoint(0, 0), window.mdiArea()->viewport()->size()).contains(sub->geometry()));
}

} // namespace tvk::test
