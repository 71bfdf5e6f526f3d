// The scrolled container: the bar layout as a computation, and the widget scrolling its contents.
#include <QLabel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

using namespace tvk;

TEST(ScrollLayout, WhichBarsAndWhere)
{
    struct Case {
        const char* what;
        int right, bottom, gap;
        bool h, v;
        QRect hRect, vRect;
        int hMax, vMax;
    };
    // A 3000 x 3000 twips container with bars 255 twips thick.
    const Case cases[] = {
        {"fits", 2000, 2000, 0, false, false, {}, {}, 0, 0},
        {"exactly fits", 3000, 3000, 0, false, false, {}, {}, 0, 0},
        {"wider only", 4000, 1000, 0, true, false, {0, 2745, 3000, 255}, {}, 1000, 0},
        {"wider only, bar raised", 4000, 1000, 50, true, false, {0, 2695, 3000, 255}, {}, 1000, 0},
        {"wider, the bar makes it too high", 4000, 2900, 0, true, true, {0, 2745, 2745, 255}, {2745, 0, 255, 2745}, 1255, 155},
        {"higher, the bar makes it too wide", 2800, 5000, 0, true, true, {0, 2745, 2745, 255}, {2745, 0, 255, 2745}, 55, 2255},
        {"higher only", 2700, 5000, 0, false, true, {}, {2745, 0, 255, 3000}, 0, 2000},
    };
    for (const Case& c : cases) {
        ScrollLayout::Input in;
        in.scaleWidth = in.scaleHeight = 3000;
        in.hasContents = true;
        in.right = c.right;
        in.bottom = c.bottom;
        in.hbarBottomGap = c.gap;
        const ScrollLayout l = ScrollLayout::compute(in);
        EXPECT_EQ(l.hbar.needed, c.h) << c.what;
        EXPECT_EQ(l.vbar.needed, c.v) << c.what;
        EXPECT_EQ(l.cornerShown, c.h && c.v) << c.what;
        if (c.h) {
            EXPECT_EQ(l.hbar.rect, c.hRect) << c.what;
            EXPECT_EQ(l.hbar.maximum, c.hMax) << c.what;
            EXPECT_EQ(l.hbar.pageStep, c.hRect.width()) << c.what;
            EXPECT_EQ(l.hbar.singleStep, 60) << c.what;
        }
        if (c.v) {
            EXPECT_EQ(l.vbar.rect, c.vRect) << c.what;
            EXPECT_EQ(l.vbar.maximum, c.vMax) << c.what;
        }
        if (c.h && c.v) {
            EXPECT_EQ(l.corner, QRect(2745, 2745, 255, 255)) << c.what;
        }
    }
}

TEST(ScrollLayout, EdgesOfTheRanges)
{
    ScrollLayout::Input in;
    in.scaleWidth = in.scaleHeight = 3000;
    EXPECT_FALSE(ScrollLayout::compute(in).hbar.needed);   // no contained control at all

    // Contents beyond the 16-bit range are scrolled in coarser steps, all the way to their end.
    in.hasContents = true;
    in.right = 100000;
    in.bottom = 100;
    const ScrollLayout wide = ScrollLayout::compute(in);
    EXPECT_EQ(wide.hbar.maximumTwips, 97000);
    EXPECT_LE(wide.hbar.maximum, 32767);
    EXPECT_GE(wide.hbar.maximum * wide.hbar.unit, 97000);
    EXPECT_GE(wide.hbar.singleStep, 1);

    // A container too small for a bar leaves the bar as it was.
    in.scaleWidth = 200;
    in.scaleHeight = 5000;
    in.right = 1000;
    in.bottom = 9000;
    const ScrollLayout narrow = ScrollLayout::compute(in);
    EXPECT_TRUE(narrow.hbar.needed);
    EXPECT_FALSE(narrow.hbar.place);
}

namespace {

class ScrolledWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sw.resize(200, 200);   // 3000 x 3000 twips
        sw.show();
        wide = makeLabel("wide", 150, 150, 6000, 300);
        small = makeLabel("small", 150, 750, 600, 300);
        sw.ArrangeConstituentControls();
    }
    QLabel* makeLabel(const char* name, int l, int t, int w, int h)
    {
        auto* label = new QLabel(QString::fromLatin1(name), sw.contents());
        label->setObjectName(QString::fromLatin1(name));
        forms::placeTwips(label, l, t, w, h);
        return label;
    }
    QScrollBar* bar(const char* name) { return sw.findChild<QScrollBar*>(QString::fromLatin1(name)); }
    // Where a control appears in the container, pixels.
    QPoint shownAt(QWidget* w) { return w->mapTo(&sw, QPoint(0, 0)); }

    ScrolledWindow sw;
    QLabel* wide = nullptr;
    QLabel* small = nullptr;
};

} // namespace

TEST_F(ScrolledWindowTest, WideContentsGetTheHorizontalBarAcrossTheBottom)
{
    QScrollBar* h = bar("hbarWindow");
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->isHidden());
    EXPECT_TRUE(bar("vbarWindow")->isHidden());
    EXPECT_TRUE(sw.findChild<QWidget*>(QStringLiteral("picCorner"))->isHidden());
    EXPECT_EQ(h->geometry(), QRect(0, 183, 200, 17));   // touches the bottom edge
    EXPECT_EQ(h->maximum(), 6150 - 3000);
    EXPECT_EQ(sw.GetXOffset(), 0.0f);

    sw.setHBarBottomGap(50);
    EXPECT_LT(h->geometry().bottom() + 1, 200);
    EXPECT_EQ(h->geometry().bottom() + 1, forms::twipsToPixels(3000 - 50));
}

TEST_F(ScrolledWindowTest, ScrollingMovesTheContentsAndSmallerContentsUndoIt)
{
    QScrollBar* h = bar("hbarWindow");
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);   // the arrow: 60 twips
    EXPECT_EQ(h->value(), 60);
    EXPECT_EQ(sw.GetXOffset(), -60.0f);
    EXPECT_EQ(shownAt(wide), QPoint(10 - 4, 10));
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);     // beside the thumb: the visible length
    EXPECT_EQ(h->value(), 3060);
    EXPECT_EQ(sw.GetXOffset(), -3060.0f);
    EXPECT_EQ(shownAt(small), QPoint(10 - 204, 50));

    // The container grows until everything fits: the bar goes and the contents return.
    sw.resize(500, 200);
    EXPECT_TRUE(h->isHidden());
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(sw.GetXOffset(), 0.0f);
    EXPECT_EQ(shownAt(wide), QPoint(10, 10));
}

TEST_F(ScrolledWindowTest, BothBarsAndTheCorner)
{
    makeLabel("tall", 150, 150, 300, 9000);
    sw.ArrangeConstituentControls();
    QScrollBar* v = bar("vbarWindow");
    EXPECT_FALSE(v->isHidden());
    EXPECT_FALSE(bar("hbarWindow")->isHidden());
    EXPECT_FALSE(sw.findChild<QWidget*>(QStringLiteral("picCorner"))->isHidden());
    EXPECT_EQ(v->geometry(), QRect(183, 0, 17, 183));
    v->setValue(600);
    EXPECT_EQ(sw.GetYOffset(), -600.0f);
    EXPECT_EQ(shownAt(small), QPoint(10, 50 - 40));
}

// A control hidden while the contents are scrolled keeps its place among the others, so that it
// shows where it belongs when it is shown again after further scrolling.
TEST_F(ScrolledWindowTest, HiddenControlKeepsItsPlaceAmongTheOthers)
{
    QScrollBar* h = bar("hbarWindow");
    h->setValue(600);
    small->hide();
    h->setValue(0);
    small->show();
    EXPECT_EQ(shownAt(small), QPoint(10, 50));
    EXPECT_EQ(shownAt(wide), QPoint(10, 10));
}

TEST(ScrolledWindow, EmptyContainerShowsNoBar)
{
    ScrolledWindow sw;
    sw.resize(20, 20);
    sw.ArrangeConstituentControls();
    EXPECT_TRUE(sw.findChild<QScrollBar*>(QStringLiteral("hbarWindow"))->isHidden());
    EXPECT_TRUE(sw.findChild<QScrollBar*>(QStringLiteral("vbarWindow"))->isHidden());
    EXPECT_TRUE(sw.findChild<QWidget*>(QStringLiteral("picCorner"))->isHidden());
}

TEST(ScrolledWindow, FilledIntoAHostLessTheMarginAndFollowsIt)
{
    QWidget host;
    host.resize(400, 300);
    ScrolledWindow* window = ScrolledWindow::createIn(&host, 120);
    const int margin = forms::twipsToPixels(120);
    EXPECT_EQ(window->objectName(), QStringLiteral("ScrolledWindow1"));
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 400 - margin, 300 - margin));

    host.resize(500, 200);
    window->fitToHost();
    EXPECT_EQ(window->geometry(), QRect(0, 0, 500 - margin, 200 - margin));
    // A host smaller than the margin leaves an empty container, never a negative size.
    host.resize(margin / 2, margin / 2);
    window->fitToHost();
    EXPECT_EQ(window->size(), QSize(0, 0));

    // Without a margin the container covers the host.
    QWidget view;
    view.resize(321, 123);
    EXPECT_EQ(ScrolledWindow::createIn(&view)->geometry(), QRect(0, 0, 321, 123));
}
