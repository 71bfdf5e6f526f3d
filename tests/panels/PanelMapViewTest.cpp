// The panel device map against the simulated panel: status, widgets polled from the dual-port
// memory, keys, dragging on the grid and Apply.
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include <QTimer>

using namespace tvk;

namespace {

// Opens the device map and works it as a user would. Widgets are found by their kind's array name
// and a number that matches the device's place in the description, counted from 1. Ticks and mouse
// moves call the map's handlers directly, so a test never waits for the timer, and with the
// station's queue set inline a poll is finished when tick() returns.
class PanelMap : public test::PanelFixture {
protected:
    void openMap(bool online = true)
    {
        open(QStringLiteral("clsVDDevicesView"), online);
        // A plain pointer to the view that m_view owns, so it has to be taken again after each
        // open.
        m_map = m_view.get();
    }
    QWidget* widget(const QString& name) const { return ctl<QWidget>(name); }
    // Whether the map holds that widget (kind's array, number).
    bool exists(const QString& name) const { return m_view->findChild<QWidget*>(name) != nullptr; }
    int left(const QString& name) const { return widget(name)->property("leftTwips").toInt(); }
    int top(const QString& name) const { return widget(name)->property("topTwips").toInt(); }
    bool refused(const QString& name) const { return widget(name)->property("refused").toBool(); }
    bool polling() const { return ctl<QTimer>("Timer1")->isActive(); }
    // Qt finds the handler by name and argument types at run time. If either no longer matches,
    // nothing is called and the result is not looked at here, so the move would silently do
    // nothing.
    void mouseMove(int x, int y) { QMetaObject::invokeMethod(m_map, "PanelFrame_MouseMove", Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, x), Q_ARG(int, y)); }
    QColor led(const QString& key) const
    {
        return widget(key)->findChild<QWidget*>(QStringLiteral("LedShape"))->property("fillColor").value<QColor>();
    }
    bool keyShown(const QString& key) const
    {
        return widget(key)->findChild<QCheckBox*>(QStringLiteral("chkButton"))->isChecked();
    }
    void doubleClick(const QString& name)
    {
        QWidget* frame = widget(name)->findChild<QWidget*>(QStringLiteral("DeviceFrame"));
        QTest::mouseDClick(frame, Qt::LeftButton);
    }
    // Runs the handler even when the timer is stopped, so a test that cares whether polling goes
    // on must ask polling() as well.
    void tick() { QMetaObject::invokeMethod(m_map, "Timer1_Timer"); }

    QWidget* m_map = nullptr;
};

} // namespace

TEST_F(PanelMap, ShowsThePanelsStatusAndNetId)
{
    openMap();
    EXPECT_EQ(text("lblValueType"), "VD9590-0000     (Bedienpanel mit USV)");
    EXPECT_EQ(text("lblValueFirmware"), "VD9590 V2.04");
    EXPECT_EQ(text("lblValueAddress"), "0x1234");
    EXPECT_EQ(text("lblValueIdentSwitch"), "0x21");
    EXPECT_TRUE(ticked("chkMailboxSupport"));
    EXPECT_TRUE(ticked("chkPLCInterfaceSupport"));
    EXPECT_FALSE(ticked("chkConfErr"));
    EXPECT_EQ(text("editPexilNetId"), "5.1.200.7.1.0");
    EXPECT_TRUE(ctl<QPushButton>("cmdApply")->isEnabled());
    EXPECT_TRUE(polling());
}

TEST_F(PanelMap, AKeyPressedOnThePanelShowsOnTheMapAndMonitoringWritesNothing)
{
    openMap();
    tick();
    EXPECT_FALSE(keyShown("clsDeviceVDButtonX_1"));
    panel(QStringLiteral("key 0 0 on"));
    tick();
    EXPECT_TRUE(keyShown("clsDeviceVDButtonX_1"));
    EXPECT_FALSE(keyShown("clsDeviceVDButtonX_2"));
    // The LED follows the panel's output bit, not the key.
    EXPECT_EQ(led("clsDeviceVDButtonX_1"), QColor(0x80, 0, 0));
    // Byte 16 is the output side of the same key, bit 0 again. The LED goes from the dark red 0x80
    // to the full red 0xFF.
    panel(QStringLiteral("key 16 0 on"));
    tick();
    EXPECT_EQ(led("clsDeviceVDButtonX_1"), QColor(0xFF, 0, 0));
    panel(QStringLiteral("key 0 0 off"));
    tick();
    EXPECT_FALSE(keyShown("clsDeviceVDButtonX_1"));
    // The counter stays at 0 although byte 16 has changed, so changes made from the console are
    // not counted, only writes that came over the link.
    EXPECT_EQ(panel(QStringLiteral("get dpramwrites")), "0");
    EXPECT_EQ(dpram(16), 0x01);   // the output byte as the panel set it
    EXPECT_TRUE(polling());
}

TEST_F(PanelMap, ClickingAKeyWritesItsOutputBitOnly)
{
    // The upper four bits are set beforehand so that a click that wrote the key's bit alone would
    // show, as 0x02 in place of 0xF2.
    panel(QStringLiteral("poke 16 0xF0"));
    openMap();
    QCheckBox* key = widget("clsDeviceVDButtonX_2")->findChild<QCheckBox*>(QStringLiteral("chkButton"));
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(dpram(16), 0xF2);   // bit 1 set, the other bits as they were
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(dpram(16), 0xF0);
}

TEST_F(PanelMap, TheLofoAndTheDualPortWindowFollowThePanel)
{
    panel(QStringLiteral("poke 1023 0x7E"));
    openMap();
    tick();
    auto* lofo = widget("clsDeviceVDLOFOX_5")->findChild<QCheckBox*>(QStringLiteral("chkLOFO"));
    EXPECT_TRUE(lofo->isChecked());
    auto* list = widget("clsDeviceVDDPRAMX_6")->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // 64 rows of 16 bytes cover the 1024 bytes. Row 48 starts at 768, so its second half starts at
    // 776, and row 63 ends with byte 1023.
    ASSERT_EQ(list->topLevelItemCount(), 64);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0x0000   ");
    EXPECT_EQ(list->topLevelItem(48)->text(1), "00  00  00  00  01  80  00  00    0C  03  00  03  12  00  02  12    ");
    // Offset 1023 is read like every other.
    EXPECT_TRUE(list->topLevelItem(63)->text(1).endsWith("7E    "));
    EXPECT_EQ(widget("clsDeviceVDDPRAMX_6")->findChild<QLabel*>(QStringLiteral("lblPDErrorsValue"))->text(), "3");
    // Kept to compare after the next tick: a list that was cleared and filled again would have a
    // new item in this row.
    QTreeWidgetItem* first = list->topLevelItem(0);
    panel(QStringLiteral("poke 261 0"));
    panel(QStringLiteral("poke 0 0x0A"));
    tick();
    EXPECT_FALSE(lofo->isChecked());
    EXPECT_EQ(list->topLevelItem(0), first);   // updated in place
    EXPECT_TRUE(first->text(1).startsWith("0A  "));
}

TEST_F(PanelMap, DraggingOnTheGridAndApplyStoreThePositionsAndLeaveThePanelsMemory)
{
    openMap();
    panel(QStringLiteral("poke 10 0x55"));   // the panel changes a byte after the view read its image
    doubleClick("clsDeviceVDButtonX_3");
    // Positions snap to the nearest hundred: 1249 goes down to 1200 and 451 up to 500.
    mouseMove(1249, 451);
    EXPECT_EQ(left("clsDeviceVDButtonX_3"), 1200);
    EXPECT_EQ(top("clsDeviceVDButtonX_3"), 500);
    // The first double click picks the widget up and the second lets it go, so the next move must
    // not reach it.
    doubleClick("clsDeviceVDButtonX_3");
    mouseMove(4000, 4000);   // released: it stays
    EXPECT_EQ(left("clsDeviceVDButtonX_3"), 1200);
    click("cmdApply");
    EXPECT_EQ(listElement(3).attribute("DevicePosX"), "1200");
    EXPECT_EQ(listElement(3).attribute("DevicePosY"), "500");
    EXPECT_EQ(listElement(1).attribute("DevicePosX"), "240");
    // Had Apply written back the image read at opening, the old byte would have replaced 0x55.
    EXPECT_EQ(dpram(10), 0x55);
    EXPECT_EQ(panel(QStringLiteral("get dpramwrites")), "0");
}

TEST_F(PanelMap, WriteProtectionKeepsTheWidgetsInPlace)
{
    for (const char* protection : {"1", "01", "yes"}) {
        // Set before the map is opened, once for each spelling; "01" and "yes" protect just as "1"
        // does.
        devices().setAttribute("WriteProtection", protection);
        openMap();
        EXPECT_FALSE(ctl<QPushButton>("cmdApply")->isEnabled()) << protection;
        doubleClick("clsDeviceVDButtonX_1");
        // The double click still captures the widget under protection. It is the move that is
        // ignored, so captured alone does not tell whether a widget can be dragged.
        EXPECT_TRUE(widget("clsDeviceVDButtonX_1")->property("captured").toBool());
        mouseMove(3000, 3000);
        EXPECT_EQ(left("clsDeviceVDButtonX_1"), 240) << protection;
    }
}

TEST_F(PanelMap, AWidgetWithUnusableSettingsIsRefusedAndTheOthersKeepPolling)
{
    // A byte has bits 0 to 7, so offset 8 is unusable. Device 3 is left as it was, to show that
    // polling still reaches it.
    listElement(1).setAttribute("InBitOff", "8");
    listElement(2).setAttribute("Color", "7");
    openMap();
    EXPECT_TRUE(refused("clsDeviceVDButtonX_1"));
    EXPECT_TRUE(refused("clsDeviceVDButtonX_2"));
    panel(QStringLiteral("key 0 2 on"));
    tick();
    EXPECT_TRUE(polling());
    EXPECT_TRUE(keyShown("clsDeviceVDButtonX_3"));
}

TEST_F(PanelMap, UnknownKindsAreSkippedAndAFailingLinkStopsPolling)
{
    listElement(2).setAttribute("DeviceTypeID", "7");
    openMap();
    EXPECT_FALSE(exists("clsDeviceVDButtonX_2"));
    // The skipped device keeps its number: the one after it is still 3 and not moved up to 2.
    EXPECT_TRUE(exists("clsDeviceVDButtonX_3"));
    tick();
    EXPECT_TRUE(polling());
    click("cmdApply");
    // Apply passes over the device without a widget and leaves its stored position alone.
    EXPECT_EQ(listElement(2).attribute("DevicePosX"), "840");
    ASSERT_EQ(m_link->PortClose(), ComErrNo);
    // The first poll that fails on the closed link stops the timer, so the map does not go on
    // asking a dead link.
    tick();
    EXPECT_FALSE(polling());
}

TEST_F(PanelMap, OfflineTheMapShowsTheDesignAndApplyStoresPositions)
{
    openMap(false);
    EXPECT_EQ(text("lblValueFirmware"), "Firmware");
    EXPECT_EQ(text("editPexilNetId"), "0.0.0.0.0.0");
    // Without a device a tick has nothing to read, and the keys stay as designed.
    tick();
    EXPECT_FALSE(keyShown("clsDeviceVDButtonX_1"));
    doubleClick("clsDeviceVDLOFOX_5");
    // 5050 lies halfway between two grid points and goes down to 5000; 2449 goes to 2400.
    mouseMove(5050, 2449);
    click("cmdApply");
    EXPECT_EQ(listElement(5).attribute("DevicePosX"), "5000");
    EXPECT_EQ(listElement(5).attribute("DevicePosY"), "2400");
}

TEST_F(PanelMap, AMissingPositionEndsTheListThere)
{
    // Unlike an unknown kind, which costs only its own widget, a missing position stops the
    // loading: device 2 is there, but 3 and those after it are not.
    listElement(3).removeAttribute("DevicePosY");
    openMap();
    EXPECT_TRUE(exists("clsDeviceVDButtonX_2"));
    EXPECT_FALSE(exists("clsDeviceVDButtonX_3"));
    EXPECT_FALSE(exists("clsDeviceVDLOFOX_5"));
    EXPECT_EQ(text("lblValueFirmware"), "Firmware");   // the status is not read
}
