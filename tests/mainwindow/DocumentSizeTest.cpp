// A document window opens at a size that shows its view's content, within the main window's area:
// the declaration generator's grid shows each column whole and its rows as far as the area has room. Against the demo station
// scanned through the in-process device object.
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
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

} // namespace tvk::test
