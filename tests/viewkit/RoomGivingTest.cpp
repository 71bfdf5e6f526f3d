// A scrolled window shorter than its contents: the parts that can be shorter give room, the
// controls below them rise, and the window scrolls only for what they cannot give.
#include <functional>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "platform/forms/Twips.h"
#include "viewkit/RoomGiving.h"
#include "viewkit/ScrolledWindow.h"

using namespace tvk;

namespace {

template <class W>
W* place(QWidget* parent, const char* name, QRect r)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

// In pixels: a header, and below it a frame holding a list with a note beside it and a button
// under it. The contents end at 356 and begin 8 below the top. The forms' margin is 8 pixels.
class ShortWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        sw.resize(300, 400);
        QWidget* c = sw.contents();
        place<QLabel>(c, "header", {8, 8, 200, 40});
        frame = place<QWidget>(c, "frame", {8, 56, 280, 300});
        list = place<QListWidget>(frame, "list", {8, 8, 200, 240});
        place<QLabel>(frame, "note", {216, 8, 56, 20});
        button = place<QPushButton>(frame, "button", {8, 256, 100, 30});
        RoomGiving& room = sw.roomGiving();
        room.shrinks(frame);
        room.shrinks(list, forms::pixelsToTwips(120));
        room.rises(button);
        room.setOnGiven([this] { ++told; });
        sw.show();
        sw.ArrangeConstituentControls();
    }
    bool barShown() { return sw.findChild<QScrollBar*>(QStringLiteral("vbarWindow"))->isVisible(); }

    ScrolledWindow sw;
    QWidget* frame = nullptr;
    QListWidget* list = nullptr;
    QPushButton* button = nullptr;
    int told = 0;
};

} // namespace

TEST_F(ShortWindow, TheListsGiveWhatTheWindowLacksAndTheButtonsRise)
{
    struct Step {
        const char* what;
        int height;
        int given;
        bool scrolls;
    };
    // In this order: each step starts from the one before.
    const Step steps[] = {
        {"taller than the contents: as built", 400, 0, false},
        {"just as tall: as built", 356, 0, false},
        {"16 short: 16 and the margin below", 340, 24, false},
        {"far too short: the list down to its least, the rest scrolls", 200, 120, true},
        {"tall again: as built", 400, 0, false},
    };
    int changes = 0;
    int before = 0;
    for (const Step& s : steps) {
        sw.resize(300, s.height);
        changes += s.given != before ? 1 : 0;
        before = s.given;
        EXPECT_EQ(sw.roomGiving().given(), s.given) << s.what;
        EXPECT_EQ(list->geometry(), QRect(8, 8, 200, 240 - s.given)) << s.what;
        EXPECT_EQ(frame->geometry(), QRect(8, 56, 280, 300 - s.given)) << s.what;
        EXPECT_EQ(button->geometry(), QRect(8, 256 - s.given, 100, 30)) << s.what;
        EXPECT_EQ(sw.findChild<QWidget*>(QStringLiteral("note"))->geometry(), QRect(216, 8, 56, 20)) << s.what;
        EXPECT_EQ(barShown(), s.scrolls) << s.what;
        // A window fitted to the contents still learns how tall they were built.
        int right = 0;
        int bottom = 0;
        ASSERT_TRUE(sw.contentsExtent(right, bottom));
        EXPECT_EQ(bottom, forms::pixelsToTwips(356)) << s.what;
        EXPECT_EQ(told, changes) << s.what << ": the listener hears of every change, and only then";
    }
}

TEST_F(ShortWindow, WhatStaysInPlaceBoundsTheRoom)
{
    struct Case {
        const char* what;
        std::function<void(QWidget* frame)> add;
        int most;
    };
    const Case cases[] = {
        {"the list's least", [](QWidget*) {}, 240 - 120},
        {"a control above the button: the button stays the margin below it",
         [](QWidget* f) { place<QLabel>(f, "above", {120, 200, 80, 20}); }, 256 - 220 - 8},
        {"a control beside the button: the frame keeps it and the margin below it",
         [](QWidget* f) { place<QLabel>(f, "low", {216, 260, 56, 30}); }, 300 - 290 - 8},
    };
    for (const Case& c : cases) {
        c.add(frame);
        EXPECT_EQ(sw.roomGiving().most(), c.most) << c.what;
        for (const char* name : {"above", "low"})
            delete sw.findChild<QWidget*>(QLatin1String(name));
    }
    // Given, the room is still measured against the places as built.
    sw.resize(300, 300);
    EXPECT_GT(sw.roomGiving().given(), 0);
    EXPECT_EQ(sw.roomGiving().most(), 120);
}

// A tab control gets shorter as far as every page keeps the controls on it that stay in place.
TEST(RoomGiving, ATabControlKeepsThePagesControlsWhole)
{
    ScrolledWindow sw;
    sw.resize(300, 400);
    auto* tabs = place<QTabWidget>(sw.contents(), "tabs", {8, 8, 280, 300});
    auto* roomy = new QWidget;
    auto* list = place<QListWidget>(roomy, "list", {8, 8, 200, 200});
    auto* fixed = new QWidget;
    auto* low = place<QLabel>(fixed, "low", {8, 150, 100, 20});
    low->setText(QStringLiteral("stays"));
    tabs->addTab(roomy, QStringLiteral("list"));
    tabs->addTab(fixed, QStringLiteral("fixed"));
    sw.roomGiving().shrinks(tabs);
    sw.roomGiving().shrinks(list);
    sw.show();
    sw.resize(300, 100);
    EXPECT_GT(sw.roomGiving().given(), 0);
    EXPECT_LT(sw.roomGiving().given(), 150);
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixed->rect().contains(low->geometry())) << "the label stays inside its page";
    EXPECT_GE(fixed->height() - low->geometry().bottom() - 1, forms::twipsToPixels(120) - 2) << "with the margin below it";
}
