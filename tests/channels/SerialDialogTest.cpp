// The serial channel dialog: settings and defaults, the port scan, OK, and the Test against the
// simulated station.
#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "CountingDevice.h"
#include "support/SimProcess.h"
#include "support/TypedKeys.h"
#include "app/channels/SerialPortList.h"
#include "app/channels/frmParamHvDcCOM.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/NumericEdit.h"

using namespace tvk;
using channels::frmParamHvDcCOM;
using forms::MsgBox;
using forms::ScopedMsgBoxAnswer;

namespace {

// Tests arrange the machine first (mapped ports, stored settings, m_present) and then call open(),
// because loading the dialog runs the port scan and reads the settings. Anything set up later
// would not show in the port list.
class SerialDialog : public test::ChannelDialogFixture<frmParamHvDcCOM, devcom::SerialDeviceObj> {
protected:
    // Maps the COM ports to the simulated station's line.
    void serveStationOn(std::initializer_list<int> ports)
    {
        startStation();
        // A fatal assertion inside startStation() only leaves that function, so it has to be asked
        // for here. Without this return the loop would use m_sim although no station came up.
        if (HasFatalFailure())
            return;
        // All the given numbers lead to the same line, so one simulated station can stand behind
        // several COM ports.
        for (int n : ports)
            mapComPort(n, m_sim->linkPath());
    }

    void SetUp() override
    {
        // The lambda reads m_present each time it is called, so a test may still fill the list
        // after SetUp, as long as it does so before open().
        ChannelDialogFixture::SetUp();
        // The machine's own serial devices stay out of the list unless a test names some.
        channels::setPresentSerialDevicesSource([this] { return m_present; });
    }
    void TearDown() override
    {
        // The source set in SetUp captured this fixture. It is replaced before the fixture goes
        // away, so that nothing can call it on a destroyed object.
        channels::setPresentSerialDevicesSource(nullptr);
        ChannelDialogFixture::TearDown();
    }
    // The list entry of a port that leads to the station's line.
    QString stationEntry(int n) const { return QStringLiteral("COM%1 (%2)").arg(n).arg(m_sim->linkPath()); }

    // The index follows the dialog's control array: 0 port, 1 baud, 2 data bits, 3 parity, 4 stop
    // bits, 5 HVx type.
    QComboBox* combo(int i) { return control<QComboBox>("comboSelPort", i); }
    QStringList items(QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    // Empty unless a test fills it, and then the port list holds only what the scan opened.
    QStringList m_present;
};

TEST_F(SerialDialog, LoadingWritesTheDefaultsAndListsTheStationsPort)
{
    // COM2 is also the default port, so here the stored port opens and the scan has no reason to
    // choose another.
    serveStationOn({2});
    open();
    // Loading writes parity as the word "Even", while OK stores the short "E", as the next test
    // expects. Code that reads the setting meets both forms.
    const std::pair<const char*, const char*> defaults[] = {
        {"Port", "2"},     {"Baud", "19200"}, {"Parity", "Even"}, {"DataBits", "8"},
        {"StopBits", "1"}, {"HVxType", "RS232"}, {"Timeout", "500"}, {"MultiPoint", "0"}};
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(common(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    // isNull() rather than isEmpty(), since an empty value that had been written would pass the
    // latter.
    EXPECT_TRUE(common(QStringLiteral("Device")).isNull());   // only saving selects the channel

    EXPECT_EQ(items(combo(0)), QStringList{stationEntry(2)});
    EXPECT_EQ(combo(0)->currentText(), stationEntry(2));
    EXPECT_EQ(combo(1)->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(combo(5)->currentText(), QStringLiteral("RS232"));
    EXPECT_EQ(control<forms::NumericEdit>("fpLITimeOut")->text(), QStringLiteral("500"));
    EXPECT_EQ(control<forms::NumericEdit>("fpLImultiPoint")->text(), QStringLiteral("0"));
    // The two null entries keep the array index equal to the combo index. The loop starts at 2 and
    // never reads them.
    const char* fixed[] = {nullptr, nullptr, "8", "Even", "1"};
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(combo(i)->currentText(), QString::fromLatin1(fixed[i])) << i;
        EXPECT_FALSE(combo(i)->isEnabled()) << i;
    }
    EXPECT_EQ(control<QLabel>("lblSelectedPort", 0)->text(), QStringLiteral("Schnittstelle:"));
    EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), QStringLiteral("&Abbruch"));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Kommunikationskanal via COM"));
    // The scan leaves the stored port set and the line closed; the caller keeps its object.
    EXPECT_EQ(m_channel->params().port(), 2);
    EXPECT_FALSE(m_channel->isOpen());
    // Compares the pointers: the dialog has to work on the caller's own object, not on a copy.
    EXPECT_EQ(m_dialog->device().get(), m_channel.get());
    EXPECT_FALSE(control<QProgressBar>("Animation1")->isVisible());
}

TEST_F(SerialDialog, StoredPortThatDoesNotOpenGivesWayToTheFirstThatDoes)
{
    // The stored port 5 is left unmapped on purpose, so the choice must fall on 3, the lower of
    // the two that open.
    serveStationOn({3, 7});
    setCommon(QStringLiteral("Port"), QStringLiteral("5"));
    setCommon(QStringLiteral("Baud"), QStringLiteral("38400"));
    setCommon(QStringLiteral("MultiPoint"), QStringLiteral("4"));
    open();
    EXPECT_EQ(items(combo(0)), (QStringList{stationEntry(3), stationEntry(7)}));
    EXPECT_EQ(combo(0)->currentText(), stationEntry(3));
    // The two stores differ at this point: the channel object already has the port that was found,
    // while the settings keep 5 until OK.
    EXPECT_EQ(m_channel->params().port(), 3);
    EXPECT_EQ(common(QStringLiteral("Port")), QStringLiteral("5"));   // until the user saves

    // OK stores what is shown and hands it to the channel object.
    combo(0)->setCurrentText(stationEntry(7));
    control<forms::NumericEdit>("fpLITimeOut")->setText(QStringLiteral("250"));
    // Cleared so that the check at the end proves that OK writes the identification word, and does
    // not just find an old one.
    m_channel->params().setIdentWord(0);
    control<QPushButton>("cmdOK")->click();
    settle();
    EXPECT_TRUE(m_dialog.isNull());
    // Port 7 and time-out 250 come from the edits above, baud 38400 and multipoint 4 from the
    // settings stored before open(). OK must therefore write the untouched fields as well.
    const std::pair<const char*, const char*> stored[] = {
        {"Device", "0"}, {"Port", "7"}, {"Baud", "38400"}, {"Parity", "E"}, {"DataBits", "8"},
        {"StopBits", "1"}, {"HVxType", "RS232"}, {"Timeout", "250"}, {"MultiPoint", "4"}};
    for (const auto& [name, value] : stored)
        EXPECT_EQ(common(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(m_channel->params().port(), 7);
    EXPECT_EQ(m_channel->params().baud(), 38400);
    EXPECT_EQ(m_channel->params().timeout(), 250);
    EXPECT_EQ(m_channel->params().multiPoint(), 4);
    EXPECT_EQ(m_channel->params().identWord(), family::kIdentWord);
}

// Test stores what the dialog shows and tries the channel with it; Cancel afterwards puts back what
// stood before, in the settings and in the channel object: the login uses the channel as it was.
TEST_F(SerialDialog, TestReadsTheStationAndCancelPutsBackWhatStoodBefore)
{
    serveStationOn({4});
    setCommon(QStringLiteral("Timeout"), QStringLiteral("500"));
    // The dialog gets the counting wrapper, while the parameters are still checked on m_channel,
    // the object it wraps.
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    open(counting);
    // Taken after open(), because loading writes the defaults. The station is on COM4 only, so the
    // shown port differs from the stored one and the Test has something to change that Cancel must
    // undo.
    const QString portBefore = common(QStringLiteral("Port"));
    control<forms::NumericEdit>("fpLITimeOut")->setValue(300);
    // Must exist before the click: the report comes up while click() is still running, and without
    // a prepared answer it would wait for a user.
    ScopedMsgBoxAnswer answers;
    control<QPushButton>("cmdTest")->click();
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(answers.messages().size(), 1);
    expectTestSucceeded(answers.messages()[0]);
    EXPECT_EQ(counting->reads, 1);
    for (const char* b : {"cmdTest", "cmdOK", "cmdCancel"})
        EXPECT_TRUE(control<QPushButton>(b)->isEnabled()) << b;
    EXPECT_EQ(common(QStringLiteral("Port")), QStringLiteral("4")) << "the Test tries the shown port";
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("300"));

    control<QPushButton>("cmdCancel")->click();
    settle();
    EXPECT_TRUE(m_dialog.isNull());
    // The channel selection is not put back to unset: loading alone leaves Device null, but after
    // a Test and Cancel it reads 0.
    EXPECT_EQ(common(QStringLiteral("Device")), QStringLiteral("0"));
    EXPECT_EQ(common(QStringLiteral("Port")), portBefore);
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("500"));
    EXPECT_EQ(m_channel->params().timeout(), 500);
}

// The largest time-out the dialog takes works: typed key by key, it is stored and handed to the
// channel, and the Test's read waits out a station stalled for a moment instead of failing at once
// (the deadline used to wrap around and the read to fail before it was sent).
TEST_F(SerialDialog, TheLargestTimeOutTheDialogTakesWorks)
{
    serveStationOn({4});
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    open(counting);
    auto* timeout = control<forms::NumericEdit>("fpLITimeOut");
    // The typed digits must replace the number already in the field, not be added to it.
    timeout->selectAll();
    // 2147483647 is 2^31 - 1, the largest 32-bit signed integer. Adding anything to it in that
    // type overflows, so deadlines need a wider type.
    QTest::keyClicks(timeout, QStringLiteral("2147483647"));
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 300")).startsWith(QLatin1String("ok")));
    ScopedMsgBoxAnswer answers;
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>("cmdTest")->click();
    ASSERT_EQ(answers.messages().size(), 1);
    expectTestSucceeded(answers.messages()[0]);
    EXPECT_EQ(counting->reads, 1);
    // The stall begins before the timer starts, so the bound is 250 and not the full 300. Together
    // with the single read above it shows that one read waited, not that a retry got through.
    EXPECT_GE(timer.elapsed(), 250) << "the read waited for the stalled station";
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("2147483647"));
    EXPECT_EQ(m_channel->params().timeout(), 2147483647);
}

TEST_F(SerialDialog, SilentStationFailsAfterFourReadsWithTheCode)
{
    serveStationOn({1});
    // The fault is active before the scan, yet the Test still gets as far as reading: a port is
    // listed because it opens, not because a station answers.
    ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer")).startsWith(QLatin1String("ok")));
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    open(counting);
    // Each of the four reads runs into the time-out, so a short one keeps the test quick.
    control<forms::NumericEdit>("fpLITimeOut")->setValue(100);
    // While the report shows, the buttons still wait and the busy indicator has stopped.
    bool buttonsWaited = false;
    // Both flags start as false, so the checks below also fail if the handler is never called.
    // They are declared before the answer object, which refers to them.
    bool busyStopped = false;
    // Runs inside click(), at the moment the message box would be on screen. That is the only
    // point where the state during the report can be seen, and the returned Ok stands for the user
    // closing it.
    ScopedMsgBoxAnswer answers([&](const QString&, const QString&, MsgBox::Icon, MsgBox::Buttons) {
        buttonsWaited = !control<QPushButton>("cmdOK")->isEnabled() && !control<QPushButton>("cmdTest")->isEnabled()
            && !control<QPushButton>("cmdCancel")->isEnabled();
        busyStopped = !control<QProgressBar>("Animation1")->isVisible();
        return MsgBox::Result::Ok;
    });
    control<QPushButton>("cmdTest")->click();
    EXPECT_EQ(counting->reads, 4);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrTimeout1));
    EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Test communication"));
    EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Critical);
    EXPECT_TRUE(buttonsWaited);
    EXPECT_TRUE(busyStopped);
    EXPECT_TRUE(control<QPushButton>("cmdTest")->isEnabled());
}

TEST_F(SerialDialog, PortThatDoesNotOpenIsAFailedTest)
{
    // No station is started and no port is mapped, so the scan ends with an empty list.
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    const int portBefore = m_channel->params().port();
    open(counting);
    EXPECT_EQ(combo(0)->count(), 0);
    EXPECT_EQ(m_channel->params().port(), portBefore) << "with no port listed the channel's stays";
    ScopedMsgBoxAnswer answers;
    control<QPushButton>("cmdTest")->click();
    // A port that fails to open ends the Test before the first read. The four attempts apply only
    // to an open line, and the code reported is ComErrNotSent instead of ComErrTimeout1.
    EXPECT_EQ(counting->reads, 0);
    ASSERT_EQ(answers.messages().size(), 1);
    // Only the start is compared, so further text may follow the code.
    EXPECT_TRUE(answers.messages()[0].text.startsWith(
        QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrNotSent)));
    EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Critical);
    // With no port listed the stored port stays.
    EXPECT_EQ(common(QStringLiteral("Port")), QStringLiteral("2"));
    EXPECT_EQ(m_channel->params().port(), 2);
}

TEST_F(SerialDialog, PresentDevicesAreListedWithAFreeNumberThatIsMappedWhenChosen)
{
    serveStationOn({2});
    // The station's line is reached through COM2 already; the other device has no COM port yet.
    const QString usb = m_data.path() + QStringLiteral("/ttyUSB0");
    // The station's path is found twice, by the scan and as a present device, but must be listed
    // once. No file is created for the second path: a present device is listed without being
    // opened.
    m_present = {m_sim->linkPath(), usb};
    open();
    // COM2 is taken, so the new device gets the lowest free number, 1. It still stands after the
    // scanned port, as the list is not sorted by number.
    EXPECT_EQ(items(combo(0)), (QStringList{stationEntry(2), QStringLiteral("COM1 (%1)").arg(usb)}));
    EXPECT_EQ(combo(0)->currentText(), stationEntry(2));

    combo(0)->setCurrentIndex(1);
    control<QPushButton>("cmdOK")->click();
    settle();
    EXPECT_EQ(common(QStringLiteral("Port")), QStringLiteral("1"));
    // Choosing the entry is not enough. The mapping of COM1 to the device is written when OK
    // saves.
    EXPECT_EQ(common(QStringLiteral("SerialDevice1")), usb);
    EXPECT_TRUE(common(QStringLiteral("SerialDevice2")).isNull()) << "a port that led there is not remapped";
}

// The port box shows each entry whole, with the device path the list promises, and stands clear of
// the buttons beside its frame, in either language.
TEST_F(SerialDialog, ThePortBoxShowsTheDevicePathWhole)
{
    serveStationOn({2});
    m_present = {m_sim->linkPath(), m_data.path() + QStringLiteral("/ttyUSB0")};
    open();
    QComboBox* ports = combo(0);
    // Both kinds of entry have to be there, or the loop below would measure too little and still
    // pass.
    ASSERT_GE(ports->count(), 2);
    QStyleOptionComboBox option;
    option.initFrom(ports);
    // Asks the style for the text area alone, without the arrow and the border, since the whole
    // width of the box would hide a cut-off path.
    const QRect field = ports->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ports);
    for (const QString& entry : items(ports))
        EXPECT_LE(ports->fontMetrics().horizontalAdvance(entry), field.width()) << entry.toStdString();
    auto* frame = control<QWidget>("fraDummy");
    EXPECT_LE(ports->geometry().right(), frame->width()) << "inside its frame";
    // The frame and the buttons may have different parents, so both rectangles are converted to
    // dialog coordinates before they are compared.
    const QRect frameRect(frame->mapTo(m_dialog.data(), QPoint(0, 0)), frame->size());
    for (const char* button : {"cmdTest", "cmdOK", "cmdCancel"}) {
        auto* b = control<QWidget>(button);
        const QRect rect(b->mapTo(m_dialog.data(), QPoint(0, 0)), b->size());
        EXPECT_FALSE(rect.intersects(frameRect)) << button;
    }
}

TEST(SerialPortList, EntriesAndFreeNumbers)
{
    // COM numbers start at 1 and the device numbers at 0, so COM5 leads to /nowhere/ttyS4. The
    // third case relies on this: the device keeps COM5 and needs no mapping, although COM1 is
    // free.
    const auto pathOf = [](int n) { return QStringLiteral("/nowhere/ttyS%1").arg(n - 1); };
    struct Case {
        const char* name;
        QList<int> scanned;
        QStringList present;
        QStringList expected;
        QList<bool> mapped;
    };
    const Case cases[] = {
        {"scanned only", {1, 3}, {}, {"COM1 (/nowhere/ttyS0)", "COM3 (/nowhere/ttyS2)"}, {false, false}},
        {"present device after the scanned", {1}, {"/dev/ttyUSB0"}, {"COM1 (/nowhere/ttyS0)", "COM2 (/dev/ttyUSB0)"},
         {false, true}},
        {"a port already leads there", {}, {"/nowhere/ttyS4"}, {"COM5 (/nowhere/ttyS4)"}, {false}},
        {"a device reached by a scanned port is not repeated", {2}, {"/nowhere/ttyS1"}, {"COM2 (/nowhere/ttyS1)"},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the highest COM number that may be given out. Eight leaves room in
        // all the cases, while the check after the loop uses 2 to run out.
        const auto entries = channels::serialPortEntries(c.scanned, c.present, pathOf, 8);
        QStringList texts;
        QList<bool> mapped;
        for (const auto& e : entries) {
            texts << channels::portEntryText(e);
            mapped << e.needsMapping;
        }
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(mapped, c.mapped);
    }
    // Every number taken: the device is left out rather than shadowing a port.
    EXPECT_TRUE(channels::serialPortEntries({1, 2}, {"/dev/ttyACM0"}, pathOf, 2).size() == 2);
    // The number ends at the blank: the 0 of ttyUSB0 must not get into it, and an entry without a
    // path works too.
    EXPECT_EQ(channels::portOfEntry(QStringLiteral("COM12 (/dev/ttyUSB0)")), QStringLiteral("12"));
    EXPECT_EQ(channels::portOfEntry(QStringLiteral("COM3")), QStringLiteral("3"));
}

TEST_F(SerialDialog, EnglishCaptions)
{
    // The middle value is the control index, -1 for a control that has none. Labels are numbered
    // differently from the combos: label 5 is the time-out, while combo 5 is the HVx type, whose
    // label is 7.
    expectEnglishCaptions("Communication channel via COM",
                          {{"lblSelectedPort", 0, "COM-Port"},
                           {"lblSelectedPort", 1, "Baud"},
                           {"lblSelectedPort", 2, "Databits"},
                           {"lblSelectedPort", 3, "Parity"},
                           {"lblSelectedPort", 4, "Stopbits"},
                           {"lblSelectedPort", 5, "Timeout"},
                           {"lblSelectedPort", 6, "Multipoint"},
                           {"lblSelectedPort", 7, "HVx Type"},
                           {"cmdTest", -1, "&Test..."},
                           {"cmdOK", -1, "&OK"},
                           {"cmdCancel", -1, "&Cancel"}});
}

TEST_F(SerialDialog, EveryButtonHasAnAccessKeyOfItsOwnOnItsPage)
{
    // The access key is the letter after the ampersand in a caption, such as T in "&Test...". Two
    // buttons sharing one would make the key ambiguous, so a new or translated caption must choose
    // a free letter.
    expectEveryButtonHasAnAccessKeyOfItsOwn();
}

} // namespace
