// The register table's columns in the main window, whatever room the document area leaves: opened
// after the tree's pane was widened, every HEX and BIN value shows whole (the grid scrolls sideways);
// with more room (the pane narrowed, the window maximised) the columns take it.
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "app/station/clsView.h"
#include "app/tools/frmTable.h"
#include "app/tools/rules/RegisterTableRules.h"

namespace tvk::test {
namespace {

using R = tools::RegisterTableRules;

class RegisterTableColumns : public DemoStationWindow {
protected:
    // The tree's pane wider (or narrower) by Ctrl+Shift+Right (Left), as often as told.
    void movePane(Qt::Key key, int times)
    {
        QTreeWidget* tree = window.tvTreeView();
        tree->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(tree, key, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }

    // The cells of a value column whose text is wider than the column leaves it.
    static QStringList cutCells(const QTableView* grid, int column)
    {
        QStringList cut;
        const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString text = grid->model()->index(r, column).data().toString();
            if (grid->fontMetrics().horizontalAdvance(text) + margin > grid->columnWidth(column))
                cut << QStringLiteral("R%1 \"%2\"").arg(r).arg(text);
        }
        return cut;
    }
};

} // namespace

TEST_F(RegisterTableColumns, HexAndBinShowWholeAndTheColumnsTakeTheRoomGiven)
{
    const int area = window.mdiArea()->width();
    movePane(Qt::Key_Right, 6);
    ASSERT_LT(window.mdiArea()->width(), area) << "the pane was widened";
    tools::frmTable* table = openChannelTable();
    ASSERT_NE(table, nullptr);
    auto* grid = table->findChild<QTableView*>(QStringLiteral("tdbgData"));
    ASSERT_NE(grid, nullptr);
    // Values of every width: the widest hexadecimal and binary texts.
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(r, R::Unsigned), QStringLiteral("65535"), Qt::EditRole));
    for (int column : {int(R::Hex), int(R::Bits), int(R::Unsigned)}) {
        SCOPED_TRACE(column);
        const QStringList cut = cutCells(grid, column);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString() << " in a column of " << grid->columnWidth(column);
    }

    const int description = grid->columnWidth(R::Description);
    movePane(Qt::Key_Left, 12);
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    QCoreApplication::processEvents();
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += grid->columnWidth(c);
    EXPECT_GE(sum, grid->viewport()->width() - 5) << "the columns leave room unused";
    EXPECT_GT(grid->columnWidth(R::Description), description) << "the room goes to the columns";
    EXPECT_TRUE(cutCells(grid, R::Bits).isEmpty());
}

} // namespace tvk::test
