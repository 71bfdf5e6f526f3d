// The device tree at the main window's default width on a screen of 1280 x 800, in German and in
// English, logged in to the demo station (its longest entry names a terminal with its whole
// description): every entry shows whole, or it is cut with "…" at the pane's edge and its tooltip
// holds its whole text. The pictures go to TARVIK_SCREENSHOT_DIR when it is set.
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "platform/forms/ElidedTextTips.h"

namespace tvk::test {
namespace {

class TreeEntries : public DemoStationWindow, public testing::WithParamInterface<int> {
protected:
    void beforeLogin() override { window.mnuLanguageItem_Click(GetParam()); }
};

// The tooltip the tree shows when the mouse rests on the entry.
QString tipOf(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QToolTip::hideText();
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

} // namespace

TEST_P(TreeEntries, EachEntryShowsWholeOrCutWithItsWholeTextAsTooltip)
{
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    QTreeWidget* tree = window.tvTreeView();
    tree->expandAll();
    QCoreApplication::processEvents();
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        window.grab().save(QDir(pictures).filePath(QStringLiteral("TreeEntries-%1.png").arg(GetParam() ? "en" : "de")));

    auto* tips = qobject_cast<forms::ElidedTextTips*>(tree->itemDelegate());
    ASSERT_NE(tips, nullptr);
    // A cut entry ends in "…" where it is in sight: at the pane's edge, or where the pane scrolls to.
    EXPECT_EQ(tree->textElideMode(), Qt::ElideRight);
    const int columnRight = tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0);
    EXPECT_TRUE(columnRight <= tree->viewport()->width() || tree->horizontalScrollBar()->maximum() > 0)
        << "the entries are drawn " << columnRight << " px wide in a pane of " << tree->viewport()->width();

    const QFontMetrics fm = tree->fontMetrics();
    int cut = 0;
    QStringList unreadable;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString text = item->text(0);
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        const QModelIndex index = tree->indexFromItem(item);
        const bool fits = rect.left() + fm.horizontalAdvance(text) <= tree->viewport()->width();
        if (fits && !tips->isCut(tree, index))
            continue;
        ++cut;
        if (!tips->isCut(tree, index) || tipOf(tree, item) != text)
            unreadable << text;
    }
    EXPECT_TRUE(unreadable.isEmpty()) << "cut without its whole text as tooltip:\n"
                                      << unreadable.join(QLatin1Char('\n')).toStdString();
    // The demo station's longest entry does not fit the pane's default width in either language.
    EXPECT_GT(cut, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, TreeEntries, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "English" : "German"; });

} // namespace tvk::test
