/*
 * Turns station files into test parameters and drives a logged-in program window through their
 * views. A test takes a station from the list, gets the registry values of its channel, and after
 * login collects the tree entries to double-click. The opened document window then yields the
 * widget that the view steps act on. The steps find their controls by object name and wait with a
 * time limit, reporting failures through gtest. The scan steps depend on order: start the scan,
 * wait for its end, then open the sub-views of the devices it found.
 */
#include "StationWalk.h"

#include <algorithm>
#include <cctype>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/shell/frmMain.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "support/Growth.h"

namespace tvk::test {

namespace {

// The DALI station with the other DALI master, QT6401.
const char kDali6401[] = TVK_SOURCE_DIR "/tests/screens/stations/dali-qt6401.xml";

// Compares the key with the user data of column 0, exactly and case-sensitively, so the displayed
// text plays no part. A missing tree and a missing key both give null.
QTreeWidgetItem* daliNode(QWidget* view, const char* key)
{
    auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("treeDevices"));
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String(key))
            return *it;
    }
    return nullptr;
}

} // namespace

std::vector<Station> walkedStations()
{
    std::vector<Station> out;
    const QDir shipped(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations"));
    // entryList gives bare file names, which keeps these stations relative to the shipped folder.
    // Sorting by name keeps the order of the test cases stable.
    for (const QString& file : shipped.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        out.push_back({file, file.startsWith(QLatin1String("panel-"))});
    out.push_back({QLatin1String(kDali6401)});
    return out;
}

std::string stationCaseName(const Station& station)
{
    std::string name = QFileInfo(station.file).completeBaseName().toStdString();
    for (char& c : name) {
        // gtest accepts only letters, digits and underscores in a case name. The cast matters
        // because isalnum is undefined for negative char values, which bytes of non-ASCII names
        // can be.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

void PrintTo(const Station& s, std::ostream* os)
{
    *os << QFileInfo(s.file).fileName().toStdString() << (s.language == 0 ? " de" : " en");
}

QList<QPair<QString, QString>> channelTo(const Station& station, const SimProcess& sim)
{
    return station.panelLink ? nelmChannelTo(sim, QStringLiteral("2")) : serialChannelTo(sim);
}

std::vector<QTreeWidgetItem*> viewEntries(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> entries;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const app::ViewPtr view = app::modTreeView::viewOf(*it);
        // Entries without a view record, or whose record has no ProgID, are passed over.
        if (view && !view->progId().isEmpty())
            entries.push_back(*it);
    }
    return entries;
}

QString treePath(const QTreeWidgetItem* entry)
{
    QStringList path;
    for (const QTreeWidgetItem* i = entry; i; i = i->parent()) {
        QString text = i->text(0).trimmed();
        if (!i->parent()) {
            // Only the top entry loses its description: "Pos 1: X  (text)" becomes "Pos 1: X".
            // Without a match indexOf gives -1 and the text stays whole.
            const qsizetype description = text.indexOf(QStringLiteral("  ("));
            if (description > 0)
                text.truncate(description);
        }
        path.prepend(text);
    }
    return path.join(QStringLiteral(" > "));
}

QList<QMdiSubWindow*> viewWindows(const ProgramSession& session)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* s : session.window()->documentWindows()) {
        if (s->property(app::frmMain::kTagProperty).toString() != QLatin1String(app::frmMain::kStationGraphTag))
            windows << s;
    }
    return windows;
}

QWidget* viewIn(QMdiSubWindow* sub)
{
    if (auto* doc = qobject_cast<app::frmDocument*>(sub->widget()))
        return doc->oControl();
    return sub->widget();
}

void memoryRead(QWidget* view)
{
    EXPECT_TRUE(QTest::qWaitFor([view] {
        // Several grids may carry this name; one that is hidden or still empty does not end the
        // wait.
        for (auto* grid : view->findChildren<QTreeWidget*>(QStringLiteral("ListView1"))) {
            if (grid->isVisible() && grid->topLevelItemCount() > 0)
                return true;
        }
        return false;
    }, 5000)) << "the memory is shown";
}

void scanning(QWidget* view)
{
    auto* scan = view->findChild<QAbstractButton*>(QStringLiteral("cmdScanDevices"));
    ASSERT_TRUE(scan);
    scan->click();
    auto* progress = view->findChild<QProgressBar*>(QStringLiteral("prgState"));
    ASSERT_TRUE(progress);
    // Waiting for the bar here lets the later wait for its disappearance mean the end of the scan,
    // not a scan that has yet to begin.
    EXPECT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }, static_cast<int>(2000 * kTimeAllowance)))
        << "the scan shows its progress";
}

void scanned(QWidget* view)
{
    auto* progress = view->findChild<QProgressBar*>(QStringLiteral("prgState"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(QTest::qWaitFor([progress] { return !progress->isVisible(); }, 60000)) << "the scan ends";
}

bool hasSubView(QWidget* view, const char* key)
{
    return daliNode(view, key) != nullptr;
}

ViewStep subViewOf(const char* key)
{
    // The step keeps the pointer, not a copy of the text, so the key must outlive it, as a string
    // literal does.
    return [key](QWidget* view) {
        auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("treeDevices"));
        ASSERT_TRUE(tree);
        QTreeWidgetItem* item = daliNode(view, key);
        ASSERT_TRUE(item) << key;
        // An item under a collapsed parent has no visible rectangle, and the click below would
        // miss it.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QCoreApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        auto* area = view->findChild<QWidget*>(QStringLiteral("subViewArea"));
        ASSERT_TRUE(area);
        EXPECT_TRUE(QTest::qWaitFor([area] {
            const auto shown = area->findChildren<QWidget*>();
            return std::any_of(shown.begin(), shown.end(), [](const QWidget* w) {
                return w->objectName().startsWith(QLatin1String("config")) && w->isVisible();
            });
        }, 2000)) << key << ": the sub-view is shown";
    };
}

} // namespace tvk::test
