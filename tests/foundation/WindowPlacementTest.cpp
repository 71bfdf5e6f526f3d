// Windows fitted into the screen's available area and placed over their owner.
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/forms/WindowPlacement.h"

using namespace tvk::forms;

namespace {

TEST(WindowPlacement, FitsIntoTheAvailableArea)
{
    const QRect area(0, 0, 1920, 1000);   // a 1080-line screen less its panel
    struct Case {
        const char* name;
        QRect wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"the first start's 20000 twips square", {67, 67, 1333, 1333}, {67, 0, 1333, 1000}},
        {"fits as it is", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"off to the right", {1800, 50, 400, 300}, {1520, 50, 400, 300}},
        {"above and left of the screen", {-500, -40, 400, 300}, {0, 0, 400, 300}},
        {"wider and taller than the screen", {10, 10, 4000, 3000}, {0, 0, 1920, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitIntoArea(c.wanted, area), c.expected) << c.name;
    // A second screen to the left of the first (negative coordinates).
    EXPECT_EQ(fitIntoArea({-2000, 0, 800, 600}, QRect(-1920, 0, 1920, 1080)), QRect(-1920, 0, 800, 600));
    EXPECT_EQ(fitIntoArea({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10)) << "no screen: unchanged";
}

TEST(WindowPlacement, OverTheOwnerAndOnTheScreen)
{
    const QRect area(0, 0, 1600, 900);
    // Centred over the main window.
    EXPECT_EQ(placeOverArea({0, 0, 600, 600}, {100, 100, 1000, 700}, area), QRect(300, 150, 600, 600));
    // An owner near the edge: the window stays whole on the screen.
    EXPECT_EQ(placeOverArea({0, 0, 600, 600}, {1300, 600, 300, 300}, area), QRect(1000, 300, 600, 600));
    // Without an owner only the fitting.
    EXPECT_EQ(placeOverArea({2000, 0, 600, 600}, QRect(), area), QRect(1000, 0, 600, 600));
}

} // namespace

// A window placed over a control of another window (a dialog a view opens) stands over that
// window, wherever the control lies in it, never at the screen's corner.
TEST(WindowPlacement, OverTheWindowOfAControlThatOwnsIt)
{
    QWidget top;
    top.setGeometry(300, 200, 800, 600);
    auto* host = new QWidget(&top);
    host->setGeometry(0, 0, 400, 300);
    auto* control = new QWidget(host);
    control->setGeometry(10, 10, 100, 100);
    top.show();
    QWidget dialog;
    dialog.resize(200, 150);
    placeOver(&dialog, control);
    const QRect placed = dialog.frameGeometry();
    EXPECT_TRUE(top.frameGeometry().contains(placed.center()))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}
