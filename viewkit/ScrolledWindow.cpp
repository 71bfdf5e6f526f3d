/*
 * Shows a surface of child controls through a window that may be smaller, with two scroll bars and
 * a corner between them. Each arrangement runs one path: the contents first give what height they
 * can, the children are measured in pixels and converted to twips, compute() decides on the bars
 * without touching a widget, applyBar() carries that out, and ScrollContents() moves the surface.
 * A bar's value counts steps of its unit, so range and unit belong together. Controls added or
 * moved later show in the bars only after another arrangement.
 */
#include "viewkit/ScrolledWindow.h"

#include <algorithm>
#include <QFrame>
#include <QScrollBar>

#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"

namespace tvk {

namespace {

// Bar steps for a scrollable length: one twip per step while it fits the 16-bit range, else as
// few twips per step as make it fit.
void fitBar(ScrollLayout::Bar& bar, int length)
{
    // Rounded up, so that the step count stays within kBarLimit: a length one twip above the limit
    // already gives a unit of 2.
    bar.unit = std::max(1, (bar.maximumTwips + ScrollLayout::kBarLimit - 1) / ScrollLayout::kBarLimit);
    // Rounded up as well, or the last twips could not be reached: 40001 twips at a unit of 2 make
    // 20001 steps.
    bar.maximum = (bar.maximumTwips + bar.unit - 1) / bar.unit;
    bar.pageStep = std::clamp((length + bar.unit / 2) / bar.unit, 1, ScrollLayout::kBarLimit);
    bar.singleStep = std::max(1, (ScrollLayout::kSmallChange + bar.unit / 2) / bar.unit);
}

int twips(int pixels) { return forms::pixelsToTwips(pixels); }

} // namespace

ScrollLayout ScrollLayout::compute(const Input& in)
{
    ScrollLayout out;
    int w = in.scaleWidth;
    int h = in.scaleHeight;
    if (in.hasContents) {
        // Each bar takes room from the other direction, so the order matters. With a window of
        // 1000 by 1000, bars of 255 and contents of 900 by 1100, the width fits at first; the
        // vertical bar then leaves 745, so the horizontal one is needed too. The scrollable
        // lengths become 155 and 355.
        out.hbar.needed = in.right > w;
        if (out.hbar.needed)
            h -= in.hbarHeight;
        out.vbar.needed = in.bottom > h;
        if (out.vbar.needed) {
            w -= in.vbarWidth;
            if (!out.hbar.needed && in.right > w) {
                out.hbar.needed = true;
                h -= in.hbarHeight;
            }
        }
    }
    if (out.hbar.needed) {
        const int length = in.scaleWidth - (out.vbar.needed ? in.vbarWidth : 0);
        // In a window too small for the bar, needed stays true while place stays false, and
        // applyBar() tells the two apart.
        if (length > 0) {
            out.hbar.place = true;
            out.hbar.rect = QRect(0, in.scaleHeight - in.hbarHeight - in.hbarBottomGap, length, in.hbarHeight);
            out.hbar.maximumTwips = std::max(0, in.right - w);
            fitBar(out.hbar, length);
        }
    }
    if (out.vbar.needed) {
        const int length = in.scaleHeight - (out.hbar.needed ? in.hbarHeight : 0);
        if (length > 0) {
            out.vbar.place = true;
            out.vbar.rect = QRect(in.scaleWidth - in.vbarWidth, 0, in.vbarWidth, length);
            out.vbar.maximumTwips = std::max(0, in.bottom - h);
            fitBar(out.vbar, length);
        }
    }
    out.cornerShown = out.hbar.needed && out.vbar.needed;
    if (out.cornerShown)
        out.corner = QRect(in.scaleWidth - in.vbarWidth, in.scaleHeight - in.hbarHeight, in.vbarWidth, in.hbarHeight);
    return out;
}

ScrolledWindow* ScrolledWindow::createIn(QWidget* host, int marginTwips)
{
    // The host owns the window as its Qt parent. The margin has to be stored before fitToHost()
    // reads it.
    auto* window = new ScrolledWindow(host);
    window->setObjectName(QStringLiteral("ScrolledWindow1"));
    window->m_hostMargin = marginTwips;
    window->fitToHost();
    return window;
}

void ScrolledWindow::fitToHost()
{
    const QWidget* host = parentWidget();
    if (!host)
        return;
    const int margin = forms::twipsToPixels(m_hostMargin);
    setGeometry(0, 0, std::max(0, host->width() - margin), std::max(0, host->height() - margin));
}

ScrolledWindow::ScrolledWindow(QWidget* parent) : QWidget(parent)
{
    m_contents = new QWidget(this);
    m_contents->setObjectName(QStringLiteral("contents"));

    picCorner = new QFrame(this);
    picCorner->setObjectName(QStringLiteral("picCorner"));
    picCorner->setFrameShape(QFrame::NoFrame);
    picCorner->setAutoFillBackground(true);
    forms::placeTwips(picCorner, 2040, 1800, 375, 375);

    vbarWindow = new QScrollBar(Qt::Vertical, this);
    vbarWindow->setObjectName(QStringLiteral("vbarWindow"));
    forms::placeTwips(vbarWindow, 2280, 120, 255, 1575);

    hbarWindow = new QScrollBar(Qt::Horizontal, this);
    hbarWindow->setObjectName(QStringLiteral("hbarWindow"));
    forms::placeTwips(hbarWindow, 0, 1920, 1815, 255);

    for (QScrollBar* bar : {vbarWindow, hbarWindow}) {
        bar->setRange(0, 0);
        bar->setSingleStep(ScrollLayout::kSmallChange);
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollContents(); });
    }
    resize(forms::twipsSize(2895, 2640));
    // Qt holds back the resize event of a hidden widget until it is shown, so the surface gets its
    // first size here.
    m_contents->setGeometry(rect());
}

void ScrolledWindow::setHBarBottomGap(int twipsGap)
{
    m_hbarBottomGap = twipsGap;
    ArrangeConstituentControls();
}

// Measures in pixels, relative to the surface, so the scroll position has no influence. Hidden
// children count too, separate windows do not. With asBuilt, the height given is added back: a
// button built with its bottom at 500 and raised by 40 still measures 500. Returns false when
// there is no child.
bool ScrolledWindow::extent(int& right, int& bottom, bool asBuilt) const
{
    right = 0;
    bottom = 0;
    bool any = false;
    for (QObject* child : m_contents->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        any = true;
        const QRect g = w->geometry();
        right = std::max(right, g.x() + g.width());
        bottom = std::max(bottom, g.y() + g.height() + (asBuilt && m_giving.moves(w) ? m_giving.given() : 0));
    }
    return any;
}

bool ScrolledWindow::contentsExtent(int& right, int& bottom) const
{
    const bool any = extent(right, bottom, true);
    right = twips(right);
    bottom = twips(bottom);
    return any;
}

void ScrolledWindow::giveRoom()
{
    if (m_giving.empty())
        return;
    // Twice: what a view fits to the room given may widen the contents until the horizontal bar
    // takes a part of the height.
    for (int pass = 0; pass < 2; ++pass) {
        int right = 0;
        int bottom = 0;
        if (!extent(right, bottom, true))
            return;
        int top = bottom;
        for (QObject* child : m_contents->children()) {
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                top = std::min(top, w->y());
        }
        // Contents that fit stay as built; contents that do not are given the room they lack and
        // the margin below them that they keep above them.
        const int hbar = right > width() ? hbarWindow->height() : 0;
        // Measured against the contents as built, so the result does not depend on what was given
        // before. With a bottom of 600, a height of 500, no horizontal bar and a top of 10, 100
        // pixels are missing and 110 are asked for, limited by most().
        const int missing = bottom - (height() - hbar);
        m_giving.give(missing > 0 ? std::min(missing + std::max(0, top), m_giving.most()) : 0);
    }
}

void ScrolledWindow::ArrangeConstituentControls()
{
    // Has to come before the measuring below, which takes the controls as they stand after giving
    // room; only what is still too long gets a vertical bar.
    giveRoom();
    ScrollLayout::Input in;
    in.scaleWidth = twips(width());
    in.scaleHeight = twips(height());
    int right = 0;
    int bottom = 0;
    in.hasContents = extent(right, bottom, false);
    in.right = twips(right);
    in.bottom = twips(bottom);
    in.vbarWidth = twips(vbarWindow->width());
    in.hbarHeight = twips(hbarWindow->height());
    in.hbarBottomGap = m_hbarBottomGap;
    const ScrollLayout layout = ScrollLayout::compute(in);

    applyBar(hbarWindow, layout.hbar, true);
    applyBar(vbarWindow, layout.vbar, false);
    if (layout.cornerShown) {
        picCorner->setGeometry(forms::twipsRect(layout.corner.x(), layout.corner.y(), layout.corner.width(),
                                                layout.corner.height()));
        picCorner->show();
        picCorner->raise();
    } else {
        picCorner->hide();
    }
    // Needed even when no bar value changed: valueChanged stays silent then, and the surface would
    // keep the size it had before the resize.
    ScrollContents();
}

void ScrolledWindow::applyBar(QScrollBar* bar, const ScrollLayout::Bar& layout, bool horizontal)
{
    if (!layout.needed) {
        // Scrolls back to the start before the bar goes, or the contents would stay shifted with
        // no bar to bring them back.
        bar->setValue(0);
        bar->hide();
        return;
    }
    if (!layout.place)
        return;
    // The unit first: a range change below moves the value and so scrolls at once.
    (horizontal ? m_hUnit : m_vUnit) = layout.unit;
    (horizontal ? m_hMaxTwips : m_vMaxTwips) = layout.maximumTwips;
    bar->setGeometry(forms::twipsRect(layout.rect.x(), layout.rect.y(), layout.rect.width(), layout.rect.height()));
    bar->setRange(0, layout.maximum);
    bar->setPageStep(layout.pageStep);
    bar->setSingleStep(layout.singleStep);
    bar->show();
    bar->raise();
}

void ScrolledWindow::ScrollContents()
{
    // The contents move as one surface, so a control keeps its place among the others whether it
    // is visible or not.
    // Coarse steps may overshoot the scrollable length by less than a step: stop at its end.
    const auto offset = [](int value, int unit, int maxTwips) {
        // At a unit of 2 and 40001 twips, the last step 20001 gives 40002 and is cut to 40001.
        return unit > 1 ? -std::min(value * unit, maxTwips) : -value;
    };
    const int x = offset(hbarWindow->value(), m_hUnit, m_hMaxTwips);
    const int y = offset(vbarWindow->value(), m_vUnit, m_vMaxTwips);
    m_xOffset = static_cast<float>(x);
    m_yOffset = static_cast<float>(y);
    int right = 0;
    int bottom = 0;
    extent(right, bottom, false);
    // At least as large as the window, so that the surface fills it when the contents are smaller.
    const QSize size(std::max(width(), right), std::max(height(), bottom));
    m_contents->setGeometry(QRect(QPoint(forms::twipsToPixels(x), forms::twipsToPixels(y)), size));
    m_contents->lower();
}

void ScrolledWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeConstituentControls();
}

void ScrolledWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Controls placed on the surface after the last resize are taken in at the first paint. The
    // flag keeps later paints from arranging again.
    if (!m_painted) {
        m_painted = true;
        ArrangeConstituentControls();
    }
}

int ScrolledWindow::growToText()
{
    const int dx = forms::growToText(m_contents);
    // Changes inside the surface bring this window no resize event, so the bars are fitted here.
    ArrangeConstituentControls();
    return dx;
}

} // namespace tvk
