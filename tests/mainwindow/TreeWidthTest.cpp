// The tree's entries of the shipped stations fit the tree's default width at 1280 x 800, in German
// and in English: no entry is cut off at the right until the user widens the pane.
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"

namespace tvk::test {
namespace {

class TreeWidth : public DemoStationWindow {
protected:
    void relogin(const QString& file)
    {
        app::clsProject::instance().setOnline(false);
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + file);
        ASSERT_TRUE(m_dev);
        app::globals().gobjDevCom = m_dev;
        m_station = StationScan(QStringLiteral(TVK_SHARE_DIR)).scan(m_dev.get());
        ASSERT_TRUE(m_station);
        login();
    }
};

TEST_F(TreeWidth, TheShippedStationsEntriesFitTheDefaultWidth)
{
    window.resize(1280, 800);
    for (const char* file : {"demo.xml", "drives.xml", "dali.xml", "measure.xml", "terminals.xml", "serial.xml"}) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(file) + (language ? " English" : " German"));
            window.mnuLanguageItem_Click(language);
            ASSERT_NO_FATAL_FAILURE(relogin(QString::fromLatin1(file)));
            QTreeWidget* tree = window.tvTreeView();
            tree->expandAll();
            QCoreApplication::processEvents();
            int widest = 0;
            QString entry;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QRect r = tree->visualItemRect(*it);
                const int need = r.left() + tree->iconSize().width() + 12
                    + tree->fontMetrics().horizontalAdvance((*it)->text(0));
                if (need > widest) {
                    widest = need;
                    entry = (*it)->text(0);
                }
            }
            EXPECT_LE(widest, tree->viewport()->width()) << entry.toStdString();
        }
    }
}

} // namespace
} // namespace tvk::test
