// The station graphics by the keyboard alone: the keys that scroll and zoom, the keys that pick an
// output lamp and switch it (what reaches the station), and the lamps faded while the values are
// not current.
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "native/gfx/ATLGfxObj.h"
#include "native/gfx/GfxModule.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;

namespace {

class GraphicsKeys : public test::GraphicsTest {
protected:
    static void key(CATLGfxObj& ctl, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&ctl, k, mods);
    }

    // Whether the rectangle (in the pictures' pixels) lies inside the window as it is scrolled and zoomed.
    static bool inSight(CATLGfxObj& ctl, const Rect& r)
    {
        const double z = ctl.view().zoom();
        return (r.left + ctl.view().scrollX()) * z >= 0 && (r.right + ctl.view().scrollX()) * z <= ctl.width()
               && (r.top + ctl.view().scrollY()) * z >= 0 && (r.bottom + ctl.view().scrollY()) * z <= ctl.height();
    }
};

} // namespace

// Each scroll and zoom key from the start position: where the pictures stand after it.
TEST_F(GraphicsKeys, TheArrowPageHomeAndZoomKeysMoveThePictures)
{
    auto ctl = open(2);
    ctl->resize(400, 170);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int scrollX, scrollY;
        double zoom;
    } cases[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, -40, 0, 1.0},
        {"Left", Qt::Key_Left, Qt::NoModifier, 40, 0, 1.0},
        {"Down", Qt::Key_Down, Qt::NoModifier, 0, -40, 1.0},
        {"Up", Qt::Key_Up, Qt::NoModifier, 0, 40, 1.0},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, -(400 - 80), 0, 1.0},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 400 - 80, 0, 1.0},
        {"+", Qt::Key_Plus, Qt::NoModifier, 0, 0, 1.25},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 0, 0, 1.25},
        {"-", Qt::Key_Minus, Qt::NoModifier, 0, 0, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ctl->view().scrollTo(0, 0);
        ctl->view().setZoom(1.0);
        key(*ctl, c.key, c.mods);
        EXPECT_EQ(ctl->view().scrollX(), c.scrollX);
        EXPECT_EQ(ctl->view().scrollY(), c.scrollY);
        EXPECT_DOUBLE_EQ(ctl->view().zoom(), c.zoom);
    }
    // Home goes back to the start, 0 to the pictures' own size; End brings the last picture's right
    // edge to the window's right edge.
    key(*ctl, Qt::Key_Plus);
    key(*ctl, Qt::Key_Right);
    key(*ctl, Qt::Key_Home);
    EXPECT_EQ(ctl->view().scrollX(), 0);
    EXPECT_EQ(ctl->view().scrollY(), 0);
    key(*ctl, Qt::Key_0);
    EXPECT_DOUBLE_EQ(ctl->view().zoom(), 1.0);
    key(*ctl, Qt::Key_End);
    const Rect extent = ctl->view().screenExtent();
    ASSERT_GT(extent.right, 400) << "the demo station is wider than the window";
    EXPECT_EQ(extent.right + ctl->view().scrollX(), 400);
    // The zoom stays within its bounds however often the key is pressed.
    for (int i = 0; i < 20; ++i)
        key(*ctl, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(ctl->view().zoom(), CGfxView::kMinZoom);
}

// A click at a lamp hits the lamp also when the pictures are zoomed: Pos 2 channel 1 switches.
TEST_F(GraphicsKeys, AClickOnAZoomedLampSwitchesThatLamp)
{
    auto ctl = open(2);
    ASSERT_TRUE(ctl->monitoring());
    key(*ctl, Qt::Key_Plus);
    key(*ctl, Qt::Key_Plus);
    const double z = ctl->view().zoom();
    const QPoint unzoomed = lamp(*ctl, 2, 0);
    const QPoint at(static_cast<int>(unzoomed.x() * z), static_cast<int>(unzoomed.y() * z));
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(peek(110, 4), 0x0100);
}

// Ctrl+Right picks the first output lamp and Space switches it, Ctrl+Right the next and Enter
// switches that one; Ctrl+Left from the first wraps round to the last. A lamp picked out of sight
// (the window narrower than the pictures) is scrolled into it.
TEST_F(GraphicsKeys, TheKeysPickAnOutputLampAndSwitchIt)
{
    auto ctl = open(2);
    ctl->resize(90, 170);
    ASSERT_TRUE(ctl->monitoring());
    focus(*ctl, true);
    gfxModule().measure().Tick();
    const auto spots = ctl->view().switches();
    ASSERT_EQ(spots.size(), 4u) << "the four output lamps of Pos 2";
    ASSERT_EQ(ctl->pickedSwitch(), -1);
    ASSERT_FALSE(inSight(*ctl, spots[0].spot.rect));

    key(*ctl, Qt::Key_Space);
    EXPECT_EQ(peek(110, 4), 0) << "nothing picked: Space switches nothing";

    key(*ctl, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(ctl->pickedSwitch(), 0);
    EXPECT_EQ(spots[0].picture, 2u);
    EXPECT_TRUE(inSight(*ctl, spots[0].spot.rect));
    key(*ctl, Qt::Key_Space);
    EXPECT_EQ(peek(110, 4), 0x0100) << "Pos 2 channel 1";
    gfxModule().measure().Tick();
    key(*ctl, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), 1);
    key(*ctl, Qt::Key_Return);
    EXPECT_EQ(peek(110, 4), 0x0300) << "channel 2 is bit 4.9; channel 1 stays on";
    gfxModule().measure().Tick();

    key(*ctl, Qt::Key_Left, Qt::ControlModifier);
    key(*ctl, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), 3);
    EXPECT_TRUE(inSight(*ctl, spots[3].spot.rect));
}

// Ctrl+Down and Ctrl+Up go from device to device: to the first output lamp of the next or the
// previous device with outputs, round from the last to the first.
TEST_F(GraphicsKeys, CtrlDownAndUpGoFromDeviceToDevice)
{
    openStation(QStringLiteral("bench64.xml"));
    native::CHvCfgData data;
    ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [](int, int, int) { return false; });
    auto ctl = open(2);
    const auto spots = ctl->view().switches();
    std::vector<int> firsts;   // the first lamp of each device with outputs
    for (size_t i = 0; i < spots.size(); ++i)
        if (i == 0 || spots[i].picture != spots[i - 1].picture)
            firsts.push_back(static_cast<int>(i));
    ASSERT_GE(firsts.size(), 3u);

    key(*ctl, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), firsts[0]);
    key(*ctl, Qt::Key_Right, Qt::ControlModifier);   // into the first device's lamps
    key(*ctl, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), firsts[1]);
    key(*ctl, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), firsts[2]);
    key(*ctl, Qt::Key_Right, Qt::ControlModifier);
    key(*ctl, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), firsts[1]) << "back to the first lamp of the device before";
    key(*ctl, Qt::Key_Up, Qt::ControlModifier);
    key(*ctl, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ctl->pickedSwitch(), firsts.back()) << "round to the last device";
}
