// The main window's panes: the tree and the document area sized to the window, and the splitter
// between them moved by the mouse.
#include "app/shell/frmMain.h"

#include <algorithm>
#include <QMdiArea>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "app/shell/frmMainShared.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"

namespace tvk::app {

using forms::pixelsToTwips;
using forms::twipsToPixels;

namespace {

// In twips, like the pane fields: how near the splitter bar may come to either side of the window.
constexpr int kSplitterMargin = 500;

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout.

int frmMain::outerWidthTw() const
{
    return pixelsToTwips(frameGeometry().width());
}

int frmMain::picMDIHeightTw() const
{
    return pixelsToTwips(m_picMDI->height());
}

// Puts the twips kept in m_pane onto the widgets. The handlers change m_pane first and call this
// afterwards, so a field changed without the call does not show.
void frmMain::applyPaneGeometry()
{
    m_picMDI->setFixedWidth(std::max(0, twipsToPixels(m_pane.picMDIWidth)));
    forms::placeTwips(m_tvTreeView, m_pane.treeLeft, m_pane.treeTop, m_pane.treeWidth, m_pane.treeHeight);
    forms::placeTwips(m_imgSplitter, m_pane.stripLeft, m_pane.stripTop, m_pane.stripWidth, m_pane.stripHeight);
    forms::placeTwips(m_picSplitter, m_pane.barLeft, m_pane.barTop, m_pane.barWidth, m_pane.barHeight);
    m_picSplitter->setVisible(m_pane.barVisible);
    if (m_pane.barVisible)
        m_picSplitter->raise();
}

// Takes the fixed part and each visible bar off the outer height, all in twips: 9000 less 900
// fixed, 300 status and 400 toolbar, with the report hidden, gives 7400. Zero is still a height;
// below zero there is none.
std::optional<int> frmMain::treeHeightFor(int outerHeight, int fixedPart, bool statusVisible, int statusHeight,
                                          bool toolbarVisible, int toolbarHeight, bool reportVisible, int reportHeight)
{
    int h = outerHeight - fixedPart;
    if (statusVisible)
        h -= statusHeight;
    if (toolbarVisible)
        h -= toolbarHeight;
    if (reportVisible)
        h -= reportHeight;
    if (h < 0)
        return std::nullopt;
    return h;
}

// In a window 12000 wide, 200 becomes 500 and 11800 becomes 11500.
int frmMain::clampSplitter(int position, int windowWidth)
{
    if (position < kSplitterMargin)
        return kSplitterMargin;
    if (position > windowWidth - kSplitterMargin)
        return windowWidth - kSplitterMargin;
    return position;
}

void frmMain::MDIForm_Resize()
{
    // A pending layout runs now, so that the bar heights read below are current.
    if (QLayout* l = layout())
        l->activate();
    // The fixed part of the frame: caption, borders and menu bar.
    const int outer = pixelsToTwips(frameGeometry().height());
    const int menu = menuBar()->isHidden() ? 0 : menuBar()->height();
    const int fixed = pixelsToTwips(frameGeometry().height() - height() + menu);
    const std::optional<int> h =
        treeHeightFor(outer, fixed, !statusBar()->isHidden(), pixelsToTwips(statusBar()->height()),
                      !m_tbToolBar->isHidden(), pixelsToTwips(m_tbToolBar->height()), !m_picMDIHor->isHidden(),
                      pixelsToTwips(m_picMDIHor->height()));
    // With no room left, the tree and strip keep their last height.
    if (h) {
        m_pane.stripHeight = *h;
        m_pane.treeHeight = *h;
        applyPaneGeometry();
    }
    m_imgSplitterHor->resize(std::max(0, twipsToPixels(outerWidthTw())), m_imgSplitterHor->height());
    m_txtLogBox->resize(m_picMDIHor->width(), m_picMDIHor->height());
}

void frmMain::picMDIHor_Resize()
{
    m_txtLogBox->resize(m_picMDIHor->width(), m_picMDIHor->height());
    // The report box's height is part of the tree's sum, so the tree is measured again.
    MDIForm_Resize();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMain::imgSplitter_MouseDown(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    m_pane.barLeft = m_pane.stripLeft;
    m_pane.barTop = m_pane.stripTop;
    m_pane.barWidth = m_pane.stripWidth / 2;
    m_pane.barHeight = m_pane.stripHeight - 20;
    m_pane.barVisible = true;
    // Move and release do nothing until this is set.
    m_moving = true;
    applyPaneGeometry();
}

void frmMain::imgSplitter_MouseMove(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)y;
    if (!m_moving)
        return;
    // x counts from the strip's own left edge, so the strip follows the mouse unclamped and only
    // the bar is held within the margins. The release places the strip anew.
    const int position = m_pane.stripLeft + x;
    m_pane.stripLeft = position;
    m_pane.barLeft = clampSplitter(position, outerWidthTw());
    applyPaneGeometry();
}

void frmMain::imgSplitter_MouseUp(int button, int shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    if (!m_moving)
        return;
    m_pane.picMDIWidth = m_pane.barLeft;
    // From now on a tree refresh keeps this width instead of setting kTreePaneWidth.
    m_paneWidthByUser = true;
    // The full pane width, from which fSizeTreePane takes the strip: a bar at 5000 gives a tree of
    // 4900 with the strip at 4900.
    m_pane.treeWidth = m_pane.barLeft;
    fSizeTreePane();
    m_pane.barVisible = false;
    m_moving = false;
    applyPaneGeometry();
}

void frmMain::moveSplitterBy(int twips)
{
    if (m_moving)
        return;
    m_pane.barLeft = clampSplitter(m_pane.picMDIWidth + twips, outerWidthTw());
    // The release handler does the rest, and would return at once without this flag. The bar stays
    // hidden throughout.
    m_moving = true;
    imgSplitter_MouseUp(1, 0, 0, 0);
}

void frmMain::fSizeTreePane()
{
    m_pane.treeLeft = 0;
    // Each call takes the strip off again, so treeWidth must be set to the whole pane's width
    // beforehand.
    m_pane.treeWidth -= kStripWidth;
    m_pane.stripWidth = kStripWidth;
    m_pane.stripLeft = m_pane.treeWidth;
    m_pane.stripTop = 0;
    m_pane.stripHeight = picMDIHeightTw();
    applyPaneGeometry();
}
} // namespace tvk::app
