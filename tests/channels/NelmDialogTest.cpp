// The device-access channel dialog: settings, the devices to connect, the address fields, the
// router tab's routes, and the Test against the simulated station.
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "support/TypedKeys.h"
#include "CountingDevice.h"
#include "support/SimProcess.h"
#include <QFile>
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/RouteStore.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/NumericEdit.h"

using namespace tvk;
using channels::frmParamHvDcNelmGX3;
using devcom::Route;
using devcom::RouteSource;
using forms::MsgBox;
using forms::ScopedMsgBoxAnswer;

namespace {

// The background a checked address field gets when its text passes; the next permitted key turns
// it white again.
const QColor kGreen{102, 255, 0};
// Marks a field that failed its check, and is also the colour of the message text that goes with
// it.
const QColor kRed{255, 0, 0};

// Adds to the dialog fixture the fields and lists of the device-access dialog, and helpers that
// work them by mouse and keyboard. Routes, common values and a station's port belong in place
// before open, because the dialog reads its settings and both route stores while loading. A
// ScopedMsgBoxAnswer must be alive around each click that can bring up a message box.
class NelmDialog : public test::ChannelDialogFixture<frmParamHvDcNelmGX3, devcom::NelmDeviceObj> {
protected:
    // Starts the station and tells the channel by environment variable which TCP port it listens
    // on. The base TearDown removes the variable again.
    void serveStation(const QString& stationFile = QStringLiteral("demo.xml"))
    {
        startStation(stationFile);
        // A failed ASSERT in startStation returns from that function only, so the failure has to
        // be asked for here before m_sim is used.
        if (HasFatalFailure())
            return;
        qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
    }

    // Net id and port belong to the same control array: index 0 is the net id, index 4 the port.
    QLineEdit* netIdField() { return control<QLineEdit>("editIpAddr", 0); }
    QLineEdit* portField() { return control<QLineEdit>("editIpAddr", 4); }
    // The index is the place in the control array, not the order on the tab: 0 is the net id, 1
    // the name and 2 the IP address.
    QLineEdit* routeField(int i) { return control<QLineEdit>("editIpAddrPexil", i); }
    QTreeWidget* connectList() { return control<QTreeWidget>("listViewRoutedDevicesToConnect"); }
    QTreeWidget* routerList() { return control<QTreeWidget>("listViewRoutedDevices"); }
    void showTab(int i) { control<QTabWidget>("SSTab1")->setCurrentIndex(i); }

    static QStringList rows(QTreeWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            texts << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
        }
        return texts;
    }
    // Looks in the name column for the whole text and gives null when no row has it, which the
    // delete tests use to show that a row is gone.
    static QTreeWidgetItem* rowNamed(QTreeWidget* list, const QString& name)
    {
        const auto found = list->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Clicks a row as the user does.
    void clickRow(QTreeWidget* list, const QString& name)
    {
        QTreeWidgetItem* item = rowNamed(list, name);
        ASSERT_TRUE(item) << qPrintable(name);
        // The click goes to a point in the viewport, so a row scrolled out of sight must be
        // brought into view first or the click would miss it.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Goes through real key events, so the field's key filter sees each character; setText would
    // bypass it. With enter set, the closing Return also sets off the check.
    static void type(QLineEdit* field, const QString& text, bool enter = false)
    {
        field->clear();
        QTest::keyClicks(field, text);
        if (enter)
            QTest::keyClick(field, Qt::Key_Return);
    }
    static QColor background(QLineEdit* field) { return field->palette().color(QPalette::Base); }
    // Types the station's net id and a time-out of 300 ms and presses Test, which reaches the station.
    void testTheStationsNetId(const ScopedMsgBoxAnswer& answers)
    {
        type(netIdField(), QStringLiteral("127.0.0.1.1.1"));
        control<forms::NumericEdit>("fpLITimeOut")->setValue(300);
        control<QPushButton>("cmdTest")->click();
        // Counts from an empty list, so the caller has to pass an answerer that has not caught a
        // box yet. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, because this ASSERT leaves
        // the helper only.
        ASSERT_EQ(answers.messages().size(), 1);
        expectTestSucceeded(answers.messages()[0]);
    }
    // Fills the router fields without key events, so no key filter runs and nothing is checked
    // until a button is pressed.
    void setRouteFields(const char* kind, const char* name, const char* netId, const char* address)
    {
        // The edit text may be a kind that names no store, which the delete tests need for
        // "Gantrix 4" and "Router".
        control<QComboBox>("cmbRoute")->setEditText(QString::fromLatin1(kind));
        // The name is read as UTF-8 because one test passes a character outside Latin-1.
        routeField(1)->setText(QString::fromUtf8(name));
        routeField(0)->setText(QString::fromLatin1(netId));
        routeField(2)->setText(QString::fromLatin1(address));
    }
    // Two routes for each store. The registry names differ in the case of their first letters,
    // VK-Press and vk-cell, which decides the port when one of them is chosen. It has to run
    // before open for the dialog to list them while loading.
    void addRoutes()
    {
        devcom::RouteStore store;
        ASSERT_TRUE(store.appendFileRoute({QStringLiteral("Line"), QStringLiteral("10.0.0.7.1.1"),
                                           QStringLiteral("10.0.0.7"), RouteSource::File}));
        ASSERT_TRUE(store.appendFileRoute({QStringLiteral("Cell"), QStringLiteral("10.0.0.8.1.1"),
                                           QStringLiteral("10.0.0.8"), RouteSource::File}));
        ASSERT_TRUE(store.saveRegistryRoute({QStringLiteral("VK-Press"), QStringLiteral("5.1.2.3.1.1"),
                                             QStringLiteral("10.0.0.5"), RouteSource::Registry}));
        ASSERT_TRUE(store.saveRegistryRoute({QStringLiteral("vk-cell"), QStringLiteral("5.1.2.3.1.2"),
                                             QStringLiteral("10.0.0.6"), RouteSource::Registry}));
    }
};

TEST_F(NelmDialog, LoadingWritesTheDefaultsAndListsBothStores)
{
    addRoutes();
    // Creates the value under the Gantrix key before the dialog looks at it; with it in place the
    // first of the three installation boxes is expected to be ticked and the other two not.
    ASSERT_TRUE(m_reg.CreateRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Halvren\\Gantrix"),
                                      QStringLiteral("InstallationPath"), QString()));
    open();
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("500"));
    EXPECT_EQ(common(QStringLiteral("MultiPoint")), QStringLiteral("0"));
    EXPECT_EQ(common(QStringLiteral("NelmPexilNetId")), QStringLiteral("127.0.0.1.1.1"));
    EXPECT_EQ(common(QStringLiteral("NelmPexilPort")), QStringLiteral("100"));
    // Opening fills in missing defaults but must not choose a channel: Device stays absent until
    // Test or OK stores it.
    EXPECT_TRUE(common(QStringLiteral("Device")).isNull());
    EXPECT_EQ(control<forms::NumericEdit>("fpLITimeOut")->text(), QStringLiteral("500"));
    EXPECT_EQ(control<forms::NumericEdit>("fpLImultiPoint")->text(), QStringLiteral("0"));
    EXPECT_EQ(portField()->text(), QStringLiteral("100"));
    EXPECT_EQ(netIdField()->text(), QStringLiteral("000"));   // the stored net id is not shown

    // File routes come first in the order they were added, then those of the registry.
    // User-Defined is listed among the latter although addRoutes did not store it.
    const QStringList expected{"Line|10.0.0.7.1.1|10.0.0.7|Gantrix 3", "Cell|10.0.0.8.1.1|10.0.0.8|Gantrix 3",
                               "User-Defined|10.0.0.1.1.1|10.0.0.1|Gantrix 2",
                               "VK-Press|5.1.2.3.1.1|10.0.0.5|Gantrix 2", "vk-cell|5.1.2.3.1.2|10.0.0.6|Gantrix 2"};
    EXPECT_EQ(rows(connectList()), expected);
    EXPECT_EQ(rows(routerList()), expected);
    // The colour of a row tells its store: row 0 comes from the file and is green, rows 2 and 3
    // count as registry routes and are blue.
    EXPECT_EQ(connectList()->topLevelItem(0)->foreground(0).color(), QColor(0, 204, 51));
    EXPECT_EQ(connectList()->topLevelItem(2)->foreground(0).color(), QColor(51, 102, 255));
    EXPECT_EQ(routerList()->topLevelItem(3)->foreground(0).color(), QColor(51, 102, 255));
    EXPECT_EQ(routerList()->headerItem()->text(3), QStringLiteral("Route"));

    // The frame as a whole is disabled, so the user cannot change what its controls show.
    EXPECT_FALSE(control<QGroupBox>("fraConnectionAvailability")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>("chkIsInstalledGantrix", 0)->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkIsInstalledGantrix", 1)->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkIsInstalledGantrix", 2)->isChecked());
    EXPECT_EQ(control<QComboBox>("cmbRoute")->currentText(), QStringLiteral("Gantrix 2"));
    EXPECT_FALSE(control<QLabel>("lblMessagePexilNetId")->isVisible());
    EXPECT_EQ(control<QGroupBox>("fraDummyPexil")->title(), QStringLiteral("Remote Geräte"));
    // The German form's own captions.
    EXPECT_EQ(control<QTabWidget>("SSTab1")->tabText(0), QStringLiteral("Nelm Verbindung"));
    EXPECT_EQ(control<QPushButton>("cmdDeleteRoute")->text(), QStringLiteral("&Löschen"));
}

TEST_F(NelmDialog, WrongNetIdOrPortStopsOkAndTestWithoutStoring)
{
    open();
    ScopedMsgBoxAnswer answers;
    // 000 has one octet where six are needed, so an untouched field stops OK and Test alike, each
    // with its own box.
    control<QPushButton>("cmdOK")->click();   // the field still shows "000"
    control<QPushButton>("cmdTest")->click();
    ASSERT_EQ(answers.messages().size(), 2);
    for (const auto& m : answers.messages().mid(0, 2)) {
        EXPECT_EQ(m.text, QStringLiteral("PexilNetID is not valid!"));
        EXPECT_EQ(m.title, QStringLiteral("Test communication"));
        EXPECT_EQ(m.icon, MsgBox::Icon::Critical);
    }
    // Told beside the field, on its own tab, not on the hidden router tab.
    EXPECT_EQ(control<QLabel>("lblMessageNetId")->text(), QStringLiteral("PexilNetID enthält zu viele oder zu wenige Oktette!"));
    EXPECT_TRUE(control<QLabel>("lblMessagePexilNetId")->text().isEmpty());
    // The dialog remembers the outcome of the last net id check; after two refusals it must say
    // no.
    EXPECT_FALSE(m_dialog->lastNetIdValid());

    // A good net id from here on, so that the refusals below can come only from the port.
    netIdField()->setText(QStringLiteral("127.0.0.1.1.1"));
    // The port is refused by its name, the text typed and the range, in the interface language.
    const struct {
        const char* typed;
        const char* button;
        const char* message;
    } ports[] = {
        {"70000", "cmdOK", "NelmPort: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"-1", "cmdTest", "NelmPort: \"-1\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"port", "cmdOK",
         "NelmPort: \"port\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"", "cmdOK",
         "NelmPort: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und 65535. Es wurde nichts geschrieben."},
    };
    // All rows use the same open dialog, which works only because a refused OK leaves it open. The
    // row with the emptied field must stay last, since the check after the loop looks at what that
    // row left behind.
    for (const auto& p : ports) {
        SCOPED_TRACE(p.typed);
        // The two net id boxes are already in the list, so each row counts from the number before
        // its click.
        const qsizetype before = answers.messages().size();
        test::typeOver(portField(), QString::fromLatin1(p.typed));
        control<QPushButton>(p.button)->click();
        ASSERT_EQ(answers.messages().size(), before + 1);
        EXPECT_EQ(answers.messages().last().text, QString::fromLatin1(p.message));
        EXPECT_EQ(answers.messages().last().title, QStringLiteral("Falsche Eingabe"));
        // The focus goes back to the wrong field. Where the window system never makes the dialog
        // active, focus cannot be observed, so the check gives way.
        EXPECT_TRUE(portField()->hasFocus() || !m_dialog->isActiveWindow());
    }
    EXPECT_EQ(portField()->text(), QStringLiteral("100")) << "an emptied port shows the stored one again";

    settle();
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(common(QStringLiteral("Device")).isNull());
    // A refused Test must not leave its button disabled, or the user could not try again after
    // correcting the field.
    EXPECT_TRUE(control<QPushButton>("cmdTest")->isEnabled());
    EXPECT_EQ(m_channel->params().netId(), QStringLiteral("127.0.0.1.1.1"));   // the object's own default, untouched
}

TEST_F(NelmDialog, ChoosingADeviceToConnectSetsNetIdAndPort)
{
    addRoutes();
    open();
    struct Pick {
        const char* row;
        const char* netId;
        const char* port;
    };
    // User-Defined follows VK-Press so that the port has to go back from 28928 to 100; a port left
    // over from the row before would show. Line comes last because OK then stores what that click
    // put into the fields.
    const Pick picks[] = {{"VK-Press", "5.1.2.3.1.1", "28928"},
                          {"User-Defined", "10.0.0.1.1.1", "100"},
                          {"vk-cell", "5.1.2.3.1.2", "100"},
                          {"Line", "10.0.0.7.1.1", "100"}};
    for (const Pick& p : picks) {
        clickRow(connectList(), QString::fromLatin1(p.row));
        EXPECT_EQ(netIdField()->text(), QString::fromLatin1(p.netId)) << p.row;
        EXPECT_EQ(portField()->text(), QString::fromLatin1(p.port)) << p.row;
    }

    // OK stores the chosen device and hands it to the channel object, which the caller keeps.
    control<forms::NumericEdit>("fpLITimeOut")->setValue(750);
    // No Test is needed before OK: the choice is checked, stored under the common key and applied
    // to the channel object in one step.
    control<QPushButton>("cmdOK")->click();
    settle();
    EXPECT_TRUE(m_dialog.isNull());
    EXPECT_EQ(common(QStringLiteral("Device")), QStringLiteral("1"));
    EXPECT_EQ(common(QStringLiteral("NelmPexilNetId")), QStringLiteral("10.0.0.7.1.1"));
    EXPECT_EQ(common(QStringLiteral("NelmPexilPort")), QStringLiteral("100"));
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("750"));
    EXPECT_EQ(m_device.get(), m_channel.get());
    // The object itself must carry the new settings, not just the registry, because the running
    // program goes on using this object.
    EXPECT_EQ(m_channel->params().netId(), QStringLiteral("10.0.0.7.1.1"));
    EXPECT_EQ(m_channel->params().port(), 100);
    EXPECT_EQ(m_channel->params().timeout(), 750);
}

TEST_F(NelmDialog, AddressFieldsFilterKeysAndCheckOnEnter)
{
    open();
    showTab(1);
    QLineEdit* netId = routeField(0);
    QLineEdit* ip = routeField(2);
    QLabel* netIdMessage = control<QLabel>("lblMessagePexilNetId");
    QLabel* ipMessage = control<QLabel>("lblMessageIpAddress");

    // Typed with a comma and leading zeros to see two separate steps: the comma is changed while
    // typing, the zeros go only with Enter, which leaves 10.0.1.2.3.4.
    type(netId, QStringLiteral("010,000.1.2.3.4"));
    EXPECT_EQ(netId->text(), QStringLiteral("010.000.1.2.3.4"));   // the comma became a point, no hint
    EXPECT_FALSE(netIdMessage->isVisible());
    QTest::keyClick(netId, Qt::Key_Return);
    EXPECT_EQ(netId->text(), QStringLiteral("10.0.1.2.3.4"));
    EXPECT_EQ(background(netId), kGreen);

    // Six octets, but the fifth is 0, which is allowed only in the first four; the message
    // therefore names the octet and not the count.
    type(netId, QStringLiteral("1.2.3.4.0.1"), true);
    EXPECT_EQ(netIdMessage->text(), QStringLiteral("5. Oktett der PexilNetID ist ungültig."));
    EXPECT_TRUE(netIdMessage->isVisible());
    EXPECT_EQ(netIdMessage->palette().color(QPalette::WindowText), kRed);
    EXPECT_EQ(background(netId), kRed);
    type(netId, QStringLiteral("1.2.3.4.5"), true);
    EXPECT_EQ(netIdMessage->text(), QStringLiteral("PexilNetID enthält zu viele oder zu wenige Oktette!"));

    // A letter stays as typed, told at once; the check refuses it.
    QTest::keyClick(netId, Qt::Key_A);
    EXPECT_EQ(netId->text(), QStringLiteral("1.2.3.4.5a"));
    EXPECT_EQ(netIdMessage->text(), QStringLiteral("\"a\" ist nicht erlaubt: nur Ziffern und Punkte"));
    EXPECT_TRUE(netIdMessage->isVisible());
    // Once the letter is gone, the next permitted key hides the message and turns the field white,
    // although 1.2.3.4.57 still has too few octets: the verdict waits for the next check.
    QTest::keyClick(netId, Qt::Key_Backspace);
    QTest::keyClick(netId, Qt::Key_7);
    EXPECT_EQ(netId->text(), QStringLiteral("1.2.3.4.57"));
    EXPECT_FALSE(netIdMessage->isVisible());
    EXPECT_EQ(background(netId), QColor(255, 255, 255));

    type(ip, QStringLiteral("9.1.1.1"), true);
    EXPECT_EQ(ipMessage->text(), QStringLiteral("1. Oktett der IP-Adresse ist ungültig."));
    type(ip, QStringLiteral("10.1.1.0"), true);
    EXPECT_EQ(ipMessage->text(), QStringLiteral("4. Oktett der IP-Adresse ist ungültig."));
    // Unlike in the net id field, the replaced comma is told here, in light blue, since it is a
    // hint and not a refusal.
    type(ip, QStringLiteral("10,1"));
    EXPECT_EQ(ip->text(), QStringLiteral("10.1"));
    EXPECT_EQ(ipMessage->text(), QStringLiteral("Eingabefehler: Komma durch Punkt ersetzt."));
    EXPECT_EQ(ipMessage->palette().color(QPalette::WindowText), QColor(128, 128, 255));
    type(ip, QStringLiteral("010.1.1.1"), true);
    EXPECT_EQ(ip->text(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(background(ip), kGreen);

    // Leaving a router field by Tab checks both router fields; a wrong one takes the focus back once.
    QApplication::setActiveWindow(m_dialog);
    // Typed without Enter, so the field is still unchecked; its green background further down can
    // come only from the check that leaving the other field sets off.
    type(ip, QStringLiteral("10.0.0.1"));
    type(netId, QStringLiteral("1.2"));
    netId->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(netId->hasFocus());
    QTest::keyClick(netId, Qt::Key_Tab);
    // The focus may come back through events that wait in the queue. Several rounds let it settle
    // and would also show two fields taking it from each other.
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_EQ(background(netId), kRed);
    EXPECT_EQ(background(ip), kGreen);
    EXPECT_TRUE(netId->hasFocus());
    // The wrong text comes back selected, so that typing replaces it at once.
    EXPECT_EQ(netId->selectedText(), QStringLiteral("1.2"));

    // The connection tab's net id keeps a typed letter and tells it on its own tab, where the
    // field is; Enter refuses it there and does not press a button.
    showTab(0);
    QLabel* connectionMessage = control<QLabel>("lblMessageNetId");
    // The x does not stop the digits and points after it from arriving. Enter then finds six
    // octets and names the first one, because 127x is no number.
    type(netIdField(), QStringLiteral("127x.0.0.1.1.1"), true);
    EXPECT_EQ(netIdField()->text(), QStringLiteral("127x.0.0.1.1.1"));
    EXPECT_EQ(background(netIdField()), kRed);
    EXPECT_TRUE(connectionMessage->isVisible());
    EXPECT_EQ(connectionMessage->text(), QStringLiteral("1. Oktett der PexilNetID ist ungültig."));
    type(netIdField(), QStringLiteral("127.0.0.1.1.1"), true);
    EXPECT_EQ(background(netIdField()), kGreen);
    EXPECT_FALSE(connectionMessage->isVisible());
    // Had Enter pressed OK or Test with the good net id, Device would now be stored.
    EXPECT_TRUE(common(QStringLiteral("Device")).isNull());
}

TEST_F(NelmDialog, SavingRoutesChecksThemAndKeepsTheConnectionEdits)
{
    open();
    // Edits of the connection tab that are not stored yet.
    control<forms::NumericEdit>("fpLITimeOut")->setValue(750);
    control<forms::NumericEdit>("fpLImultiPoint")->setValue(3);
    portField()->setText(QStringLiteral("28928"));
    netIdField()->setText(QStringLiteral("5.1.2.3.1.1"));
    showTab(1);

    ScopedMsgBoxAnswer answers;
    // The name becomes a key below Remote, which is read back further down.
    setRouteFields("Gantrix 2", "VK-Press", "5.1.2.3.1.1", "10.0.0.5");
    control<QPushButton>("cmdSavePexil")->click();
    EXPECT_TRUE(answers.messages().isEmpty());
    QByteArray bytes;
    ASSERT_TRUE(m_reg.ReadRegBinary(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Gantrix\\Remote\\VK-Press"),
                                    QStringLiteral("PexilNetId"), bytes));
    // The registry holds the net id as six bytes, one for each octet: 5.1.2.3.1.1 becomes 05 01 02
    // 03 01 01.
    EXPECT_EQ(bytes, QByteArray::fromHex("050102030101"));
    setRouteFields("Gantrix 3", "Line", "10.0.0.7.1.1", "10.0.0.7");
    control<QPushButton>("cmdSavePexil")->click();
    EXPECT_TRUE(answers.messages().isEmpty());

    // Line was saved second but stands first, because the lists show the file's routes before
    // those of the registry. Both lists are filled again after a save, the one on the other tab
    // too.
    const QStringList expected{"Line|10.0.0.7.1.1|10.0.0.7|Gantrix 3", "User-Defined|10.0.0.1.1.1|10.0.0.1|Gantrix 2",
                               "VK-Press|5.1.2.3.1.1|10.0.0.5|Gantrix 2"};
    EXPECT_EQ(rows(routerList()), expected);
    EXPECT_EQ(rows(connectList()), expected);
    EXPECT_EQ(control<forms::NumericEdit>("fpLITimeOut")->text(), QStringLiteral("750"));
    EXPECT_EQ(control<forms::NumericEdit>("fpLImultiPoint")->text(), QStringLiteral("3"));
    EXPECT_EQ(portField()->text(), QStringLiteral("28928"));
    EXPECT_EQ(netIdField()->text(), QStringLiteral("5.1.2.3.1.1"));
    // Still the default written while loading: saving a route must not store the 750 typed on the
    // connection tab.
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("500"));

    // A wrong net id or address is marked in its field, a name that would leave the route key is
    // refused: nothing is stored.
    setRouteFields("Gantrix 2", "Press", "5.1.2.3.0.1", "10.0.0.5");
    control<QPushButton>("cmdSavePexil")->click();
    EXPECT_EQ(background(routeField(0)), kRed);
    EXPECT_EQ(control<QLabel>("lblMessagePexilNetId")->text(), QStringLiteral("5. Oktett der PexilNetID ist ungültig."));
    // This time the net id is good and the address begins with 9, below the least first octet of
    // 10.
    setRouteFields("Gantrix 3", "Press", "5.1.2.3.1.1", "9.0.0.5");
    control<QPushButton>("cmdSavePexil")->click();
    EXPECT_EQ(background(routeField(2)), kRed);
    // Wrong octets are told at the field, without a box; boxes are kept for what the store itself
    // refuses, as with the names that follow.
    EXPECT_TRUE(answers.messages().isEmpty());
    // The backslashes would make the first name a path that climbs out of Remote, and the empty
    // one would name no key of its own.
    for (const char* name : {"..\\..\\Tarvik_V4", ""}) {
        setRouteFields("Gantrix 2", name, "5.1.2.3.1.1", "10.0.0.5");
        control<QPushButton>("cmdSavePexil")->click();
    }
    // A name the static-routes file cannot hold (once it made the file unreadable).
    setRouteFields("Gantrix 3", "Line\uFFFE", "10.0.0.8.1.1", "10.0.0.8");
    control<QPushButton>("cmdSavePexil")->click();
    // One box for each refused name: the path, the empty one and the one with U+FFFE.
    ASSERT_EQ(answers.messages().size(), 3);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Ein Routenname darf kein \"\\\" enthalten."));
    EXPECT_EQ(answers.messages()[1].text, QStringLiteral("Die Route braucht einen Namen."));
    EXPECT_TRUE(answers.messages()[2].text.contains(QStringLiteral("U+FFFE")));
    // Checks the stores and not just the messages: the refused names left neither a key below
    // Remote nor a route in the file, which still holds Line alone.
    EXPECT_EQ(m_reg.EnumSubKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Gantrix\\Remote")),
              QStringList{QStringLiteral("VK-Press")});
    EXPECT_EQ(devcom::RouteStore().fileRoutes().size(), 1);
}

TEST_F(NelmDialog, DeletingARouteOfTheFile)
{
    addRoutes();
    open();
    showTab(1);
    ScopedMsgBoxAnswer answers;

    // Choosing a route fills the router fields and checks them.
    clickRow(routerList(), QStringLiteral("Line"));
    EXPECT_EQ(routeField(1)->text(), QStringLiteral("Line"));
    EXPECT_EQ(routeField(0)->text(), QStringLiteral("10.0.0.7.1.1"));
    EXPECT_EQ(routeField(2)->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(control<QComboBox>("cmbRoute")->currentText(), QStringLiteral("Gantrix 3"));
    // The check runs as part of the choice: both fields are green without Enter having been
    // pressed.
    EXPECT_EQ(background(routeField(0)), kGreen);
    EXPECT_EQ(background(routeField(2)), kGreen);

    // The delete works on what the fields hold, which the click on the row has just filled in. A
    // route of the file goes without a box, unlike one of the registry.
    control<QPushButton>("cmdDeleteRoute")->click();
    EXPECT_TRUE(answers.messages().isEmpty());
    const QStringList rest{"Cell|10.0.0.8.1.1|10.0.0.8|Gantrix 3", "User-Defined|10.0.0.1.1.1|10.0.0.1|Gantrix 2",
                           "VK-Press|5.1.2.3.1.1|10.0.0.5|Gantrix 2", "vk-cell|5.1.2.3.1.2|10.0.0.6|Gantrix 2"};
    EXPECT_EQ(rows(routerList()), rest);
    EXPECT_EQ(rows(connectList()), rest);

    // Empty fields match no route of the file.
    setRouteFields("Gantrix 3", "", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Keine Route der Datei der statischen Routen hat diesen Namen, "
                                                         "diese PexilNetId und diese IP-Adresse: nichts gelöscht."));
    EXPECT_EQ(rows(routerList()), rest);
}

// A registry route goes as the fields show it, a half route (no readable net id) included; the
// lists follow the registry. What matches no registry route, or names no route key, deletes
// nothing and says why.
TEST_F(NelmDialog, DeletingARegistryRoute)
{
    addRoutes();
    const QString remote = QStringLiteral("Software\\Halvren\\Gantrix\\Remote");
    // An address without a net id, written straight into the registry because the dialog's Save
    // insists on a valid net id.
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, remote + QStringLiteral("\\Half"), QStringLiteral("Address"),
                                     QStringLiteral("10.0.0.9")));
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Kept"),
                                     QStringLiteral("Value"), QStringLiteral("1")));
    open();
    showTab(1);
    ScopedMsgBoxAnswer answers;
    // Reads the registry anew at each call and sorts the names, so that the comparisons do not
    // depend on the order in which keys are listed.
    const auto registryKeys = [&] {
        QStringList keys = m_reg.EnumSubKeys(HKEY_LOCAL_MACHINE, remote);
        keys.sort();
        return keys;
    };
    ASSERT_EQ(registryKeys(), QStringList({"Half", "VK-Press", "vk-cell"}));

    // A whole registry route is not deleted: the form's own box, nothing taken away.
    const QString notHere = QStringLiteral("'Gantrix 2 Routen löschen' nicht implementiert");
    clickRow(routerList(), QStringLiteral("VK-Press"));
    ASSERT_EQ(control<QComboBox>("cmbRoute")->currentText(), QStringLiteral("Gantrix 2"));
    control<QPushButton>("cmdDeleteRoute")->click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, notHere);
    EXPECT_EQ(registryKeys(), QStringList({"Half", "VK-Press", "vk-cell"}));

    // A half route (its address only) is.
    clickRow(routerList(), QStringLiteral("Half"));
    // The missing net id is shown as an empty field, and the delete that follows has to match the
    // route with that field left empty.
    ASSERT_EQ(routeField(0)->text(), QString());
    control<QPushButton>("cmdDeleteRoute")->click();
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[1].text, QStringLiteral("Die Route \"Half\" ist aus der Registry gelöscht."));
    EXPECT_EQ(answers.messages()[1].icon, MsgBox::Icon::Information);
    EXPECT_EQ(registryKeys(), QStringList({"VK-Press", "vk-cell"}));
    // Both lists must lose the row, also the one on the connection tab, which is hidden at this
    // moment.
    EXPECT_FALSE(rowNamed(routerList(), QStringLiteral("Half")));
    EXPECT_FALSE(rowNamed(connectList(), QStringLiteral("Half")));

    // Refused: an address the registry does not hold for the name, a name that would leave the route
    // key, no name, and a kind that names no store.
    setRouteFields("Gantrix 2", "vk-cell", "", "10.0.0.16");
    control<QPushButton>("cmdDeleteRoute")->click();
    setRouteFields("Gantrix 2", "..\\Kept", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    setRouteFields("Gantrix 2", "", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    // Name, net id and address all fit vk-cell here, so the unknown kind is the one thing that
    // prevents the delete.
    setRouteFields("Gantrix 4", "vk-cell", "5.1.2.3.1.2", "10.0.0.6");
    control<QPushButton>("cmdDeleteRoute")->click();
    ASSERT_EQ(answers.messages().size(), 6);
    EXPECT_EQ(answers.messages()[2].text,
              QStringLiteral("Keine Route der Registry hat diesen Namen, diese PexilNetId und diese IP-Adresse: nichts gelöscht."));
    EXPECT_EQ(answers.messages()[3].text, QStringLiteral("\"..\\Kept\" benennt keine Route der Registry."));
    EXPECT_EQ(answers.messages()[4].text, QStringLiteral("\"\" benennt keine Route der Registry."));
    EXPECT_EQ(answers.messages()[5].text,
              QStringLiteral("Die Routenart \"Gantrix 4\" ist weder \"Gantrix 2\" noch \"Gantrix 3\": nichts gelöscht."));
    // The first two boxes belong to the deletes of whole and half routes above; from the third on
    // each is a refusal and carries the exclamation mark.
    for (int i = 2; i < answers.messages().size(); ++i)
        EXPECT_EQ(answers.messages()[i].icon, MsgBox::Icon::Exclamation) << i;
    // After four refusals the registry holds the same two routes as before them, and the key
    // outside Remote and both routes of the file are still there as well.
    EXPECT_EQ(registryKeys(), QStringList({"VK-Press", "vk-cell"}));
    EXPECT_TRUE(m_reg.KeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvren\\Kept")));
    EXPECT_EQ(devcom::RouteStore().fileRoutes().size(), 2);
}

TEST_F(NelmDialog, RouteDeleteSpeaksEnglishInEnglish)
{
    addRoutes();
    const QString remote = QStringLiteral("Software\\Halvren\\Gantrix\\Remote");
    ASSERT_TRUE(m_reg.WriteRegString(HKEY_LOCAL_MACHINE, remote + QStringLiteral("\\Half"), QStringLiteral("Address"),
                                     QStringLiteral("10.0.0.9")));
    // Set before open, so that the dialog is built and speaks in English from the start.
    LanguageHelper().SetThreadLanguage(9, 1);
    open();
    showTab(1);
    ScopedMsgBoxAnswer answers;
    clickRow(routerList(), QStringLiteral("Half"));
    control<QPushButton>("cmdDeleteRoute")->click();
    // The fields still hold Half after the first delete, so pressing the button again asks for a
    // route that no longer exists.
    control<QPushButton>("cmdDeleteRoute")->click();
    setRouteFields("Router", "vk-cell", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    setRouteFields("Gantrix 3", "", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    // The store's own refusals: a name that would leave the route key, and one it cannot save.
    setRouteFields("Gantrix 2", "..\\Kept", "", "");
    control<QPushButton>("cmdDeleteRoute")->click();
    setRouteFields("Gantrix 2", "", "5.1.2.3.1.1", "10.0.0.5");
    control<QPushButton>("cmdSavePexil")->click();
    // The boxes stand in the order of the clicks: Half deleted, Half not found, the unknown kind,
    // the empty file route, the name with a path, and the route saved without a name. The checks
    // below go by index and not in that order.
    ASSERT_EQ(answers.messages().size(), 6);
    EXPECT_EQ(answers.messages()[3].text,
              QStringLiteral("No route of the static-routes file has this name, PexilNetId and IP address: nothing deleted."));
    EXPECT_EQ(answers.messages()[4].text, QStringLiteral("\"..\\Kept\" names no registry route."));
    EXPECT_EQ(answers.messages()[5].text, QStringLiteral("The route needs a name."));
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("The route \"Half\" is deleted from the registry."));
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("No registry route has this name, PexilNetId and IP address: nothing deleted."));
    EXPECT_EQ(answers.messages()[2].text,
              QStringLiteral("The route kind \"Router\" is neither \"Gantrix 2\" nor \"Gantrix 3\": nothing deleted."));
}

TEST_F(NelmDialog, TestReachesTheStationDirectlyAndThroughARoute)
{
    // The station has to be up and its port in the environment before Test opens the channel.
    serveStation();
    open();
    ScopedMsgBoxAnswer answers;
    ASSERT_NO_FATAL_FAILURE(testTheStationsNetId(answers));
    // Test stores the settings as well, so that the channel is tried with them; OK has not been
    // pressed here.
    EXPECT_EQ(common(QStringLiteral("Device")), QStringLiteral("1"));
    EXPECT_EQ(common(QStringLiteral("NelmPexilNetId")), QStringLiteral("127.0.0.1.1.1"));
    EXPECT_EQ(common(QStringLiteral("Timeout")), QStringLiteral("300"));
    EXPECT_EQ(m_channel->params().timeout(), 300);

    // The station answers to its own port only: another one fails end to end, told as not sent (the
    // router delivers the request nowhere).
    type(portField(), QStringLiteral("28928"));
    control<QPushButton>("cmdTest")->click();
    // A failed Test may show more than one box, so only the last, which carries the code, is
    // compared.
    ASSERT_GE(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages().last().text, QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrNotSent));
}

// The dialog opens with the focus in the net id field, where its caret shows it, and Tab goes on
// to the port below it.
TEST_F(NelmDialog, OpensWithTheFocusInTheNetIdField)
{
    open();
    // Without an active window the application reports no focus widget at all, so the check has to
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.data()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus, netIdField()) << focus->objectName().toStdString();
    EXPECT_TRUE(focus->isVisible());
    QTest::keyClick(focus, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), portField());
}

// Tab goes through the "Pexil Router" tab's rows as they stand: route, name, net id, IP address.
TEST_F(NelmDialog, TabFollowsTheRouterRowsAsTheyStand)
{
    open();
    showTab(1);
    m_dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.data()));
    // The walk starts at the route kind, which is therefore not part of the list collected below.
    control<QComboBox>("cmbRoute")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cmbRoute"));
    QStringList walked;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    // The expected order is 1, 0, 2: the tab order follows the rows on the screen and not the
    // indices of the control array.
    EXPECT_EQ(walked, QStringList({forms::controlName(QStringLiteral("editIpAddrPexil"), 1),
                                   forms::controlName(QStringLiteral("editIpAddrPexil"), 0),
                                   forms::controlName(QStringLiteral("editIpAddrPexil"), 2)}));
}

// Test stores what the dialog shows, so that the channel is tried with it. Closed without OK (Cancel,
// Esc, the window's close) after a Test, the dialog leaves the channel as it was: the serial channel
// the Options menu still shows stays the one a login uses, with the settings it had; OK keeps what
// was tested.
TEST_F(NelmDialog, ClosingWithoutOkAfterATestLeavesTheChannelAsItWas)
{
    serveStation();
    // Three ways of leaving without OK and, as the counterpart, OK itself; kept tells whether the
    // tested settings remain.
    const struct {
        const char* how;
        bool kept;
    } cases[] = {{"Cancel", false}, {"Escape", false}, {"close", false}, {"OK", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Written again in each round, and each value differs from what the Test will store, so
        // both keeping and putting back can be seen.
        setCommon(QStringLiteral("Device"), QStringLiteral("0"));
        setCommon(QStringLiteral("NelmPexilNetId"), QStringLiteral("10.0.0.1.1.1"));
        setCommon(QStringLiteral("Timeout"), QStringLiteral("500"));
        open();
        ScopedMsgBoxAnswer answers;
        ASSERT_NO_FATAL_FAILURE(testTheStationsNetId(answers));
        EXPECT_EQ(common(QStringLiteral("Device")), QStringLiteral("1")) << "the Test tries the shown settings";

        const QString how = QLatin1String(c.how);
        if (how == QLatin1String("Cancel"))
            control<QPushButton>("cmdCancel")->click();
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(m_dialog.data(), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            m_dialog->close();
        else
            control<QPushButton>("cmdOK")->click();
        // The closed dialog is deleted through the event loop; until that has run, m_dialog is not
        // null.
        settle();
        EXPECT_TRUE(m_dialog.isNull());
        EXPECT_EQ(common(QStringLiteral("Device")), c.kept ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(common(QStringLiteral("NelmPexilNetId")), c.kept ? QStringLiteral("127.0.0.1.1.1") : QStringLiteral("10.0.0.1.1.1"));
        EXPECT_EQ(common(QStringLiteral("Timeout")), c.kept ? QStringLiteral("300") : QStringLiteral("500"));
        // The channel object is shared by all rounds and has to follow the registry: without OK it
        // ends with the net id 10.0.0.1.1.1 and the time-out 500 stored before the dialog opened.
        EXPECT_EQ(m_channel->params().netId(), c.kept ? QStringLiteral("127.0.0.1.1.1") : QStringLiteral("10.0.0.1.1.1"));
        EXPECT_EQ(m_channel->params().timeout(), c.kept ? 300 : 500);
        // If a dialog failed to close, it is removed here so that the next round starts with a
        // dialog of its own.
        if (m_dialog)
            delete m_dialog.data();
    }
}

// The README's first steps name the net id and port to type over the dialog's "000": typed key by
// key, they reach the simulated station.
TEST_F(NelmDialog, TheNetIdTheReadmeNamesReachesTheSimulatedStation)
{
    QFile readme(QStringLiteral(TVK_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // Runs of blanks and line breaks become one blank each, so the sentence is found even where
    // the text wraps in the middle of it.
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("answers as ([0-9.]+), port ([0-9]+)")).match(text);
    // Stops here when the sentence has changed, since the captures below would be empty and the
    // Test would fail for a misleading reason.
    ASSERT_TRUE(named.hasMatch()) << "the README names the net id to type";
    serveStation();
    open();
    EXPECT_EQ(netIdField()->text(), QStringLiteral("000"));
    type(netIdField(), named.captured(1));
    // The port is typed from the text too, not left at the dialog's default, so a wrong port in
    // the instructions is noticed as well.
    type(portField(), named.captured(2));
    ScopedMsgBoxAnswer answers;
    control<QPushButton>("cmdTest")->click();
    ASSERT_EQ(answers.messages().size(), 1);
    expectTestSucceeded(answers.messages()[0]);
}

TEST_F(NelmDialog, TheStationAnswersOnlyToItsOwnNetIdFoundThroughARoute)
{
    // A station with a net id of its own, on this machine's address.
    const QString file = m_data.path() + QStringLiteral("/remote.xml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is complete once f goes out of scope and closes it, which has to happen before
        // the simulator reads it.
        f.write("<Station><Coupler type=\"3880\" netId=\"5.1.2.3.1.1\"/></Station>");
    }
    serveStation(file);
    open();
    control<forms::NumericEdit>("fpLITimeOut")->setValue(300);
    // This net id leads to the right machine but is not the station's own, so the request arrives
    // and is refused, told by ComErrRegResponse and not by a time-out.
    type(netIdField(), QStringLiteral("127.0.0.1.1.1"));
    ScopedMsgBoxAnswer answers;
    control<QPushButton>("cmdTest")->click();
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_EQ(answers.messages().last().text,
              QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrRegResponse));
    // The number of boxes of the failed Test is not fixed, so the next Test is counted from here.
    const qsizetype refused = answers.messages().size();

    // A route saved on the router tab is what the channel object finds the station by.
    showTab(1);
    // The route ties the station's net id to this machine's address; the channel needs it to find
    // 5.1.2.3.1.1 at all.
    setRouteFields("Gantrix 3", "Station", "5.1.2.3.1.1", "127.0.0.1");
    control<QPushButton>("cmdSavePexil")->click();
    showTab(0);
    // The row must already be in the connection tab's list, without the dialog being opened again.
    // The name Station begins with neither VK nor VW, so the port is 100.
    clickRow(connectList(), QStringLiteral("Station"));
    EXPECT_EQ(netIdField()->text(), QStringLiteral("5.1.2.3.1.1"));
    control<QPushButton>("cmdTest")->click();
    ASSERT_EQ(answers.messages().size(), refused + 1);
    EXPECT_EQ(answers.messages().last().text, QStringLiteral("Communication with coupler successful"));
    EXPECT_EQ(m_channel->params().netId(), QStringLiteral("5.1.2.3.1.1"));
}

TEST_F(NelmDialog, SilentStationReportsNoCommunicationAndTheCode)
{
    serveStation();
    // The station stays connected but no longer answers, so the Test has to run into its
    // time-outs.
    ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer")).startsWith(QLatin1String("ok")));
    // Wraps the fixture's channel, so the dialog works as usual while the test can count what it
    // calls.
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    open(counting);
    type(netIdField(), QStringLiteral("127.0.0.1.1.1"));
    // Kept short because the time-out is waited out again for each repeated read.
    control<forms::NumericEdit>("fpLITimeOut")->setValue(100);
    bool routerButtonsWaited = false;
    // Called for each box while the Test is still running, the one moment at which the disabled
    // buttons can be seen. The flag is overwritten each time, so it tells the state at the last
    // box.
    ScopedMsgBoxAnswer answers([&](const QString&, const QString&, MsgBox::Icon, MsgBox::Buttons) {
        routerButtonsWaited = !control<QPushButton>("cmdSavePexil")->isEnabled()
            && !control<QPushButton>("cmdDeleteRoute")->isEnabled() && !control<QPushButton>("cmdOK")->isEnabled();
        return MsgBox::Result::Ok;
    });
    control<QPushButton>("cmdTest")->click();
    // An unanswered read is repeated until four have been made; the count covers both kinds of
    // register read.
    EXPECT_EQ(counting->reads, 4);
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("No communication!"));
    EXPECT_EQ(answers.messages()[0].title, QCoreApplication::applicationName());   // no title of its own
    EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Critical);
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrTimeout1));
    EXPECT_EQ(answers.messages()[1].title, QStringLiteral("Test communication"));
    EXPECT_TRUE(routerButtonsWaited);
    // The buttons have to come back after a failed Test, not just after a good one.
    EXPECT_TRUE(control<QPushButton>("cmdSavePexil")->isEnabled());
}

TEST_F(NelmDialog, NetIdWithoutRouteIsAFailedTest)
{
    auto counting = std::make_shared<test::CountingDevice>(m_channel);
    open(counting);
    // A well-formed net id, so the field check lets it pass; what is lacking is a route that says
    // where it is.
    type(netIdField(), QStringLiteral("9.9.9.9.1.1"));
    ScopedMsgBoxAnswer answers;
    control<QPushButton>("cmdTest")->click();
    // The Test ends at the one attempt to open the channel: with no way to the net id there is no
    // read and no wait for a time-out.
    EXPECT_EQ(counting->opens, 1);
    EXPECT_EQ(counting->reads, 0);
    ASSERT_EQ(answers.messages().size(), 1);
    // Only the beginning is compared, so the message may go on after the code.
    EXPECT_TRUE(answers.messages()[0].text.startsWith(
        QStringLiteral("No communication with coupler!\n\nCode: %1").arg(ComErrNotSent)));
    EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Critical);
}

TEST_F(NelmDialog, EnglishCaptions)
{
    // Captions of both tabs are compared without switching between them, because the controls are
    // found by name even on a hidden page. An index of -1 stands for a control outside an array.
    expectEnglishCaptions("Communication channel via Nelm",
                          {{"fraConnectionAvailability", -1, "Connection Availability"},
                           {"lblSelectedPort", 5, "Timeout"},
                           {"lblSelectedPort", 6, "Multipoint"},
                           {"lblSelectedPort", 0, "PexilServerNetId"},
                           {"cmdTest", -1, "&Test..."},
                           {"cmdCancel", -1, "&Cancel"},
                           {"lblSelectedPortPexil", 3, "IP-address:"},
                           {"cmdSavePexil", -1, "&Save"},
                           {"cmdCancelPexil", -1, "&Cancel"},
                           {"cmdDeleteRoute", -1, "&Delete"},
                           {"fraDummyPexil", -1, "Remote devices"}});
    // The title of a tab is no control of its own and cannot be given in the list above.
    EXPECT_EQ(control<QTabWidget>("SSTab1")->tabText(0), QStringLiteral("Nelm Connection"));

    // The router tab's Cancel closes the dialog as well.
    control<QPushButton>("cmdCancelPexil")->click();
    settle();
    EXPECT_TRUE(m_dialog.isNull());
}

TEST_F(NelmDialog, EveryButtonHasAnAccessKeyOfItsOwnOnItsPage)
{
    expectEveryButtonHasAnAccessKeyOfItsOwn();
}

// A letter typed key by key into the net id field of the connection tab stays as typed and the
// message beside the field names it; Enter names what is wrong with the net id, in the interface's
// language, in plain words.
TEST_F(NelmDialog, ALetterInTheNetIdIsNamedAndTheMessagesSayItPlainlyInBothLanguages)
{
    const struct {
        int language;
        const char* letter;
        const char* parts;
    } cases[] = {
        {9, "\"x\" is not allowed: digits and points only", "PexilNetID contains too many or too few octets!"},
        {7, "\"x\" ist nicht erlaubt: nur Ziffern und Punkte", "PexilNetID enthält zu viele oder zu wenige Oktette!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        open();
        QLineEdit* netId = netIdField();
        QLabel* message = control<QLabel>("lblMessageNetId");
        // Selecting the 000 first lets the typed text replace it, as a user would do, instead of
        // clearing the field from outside.
        netId->setFocus();
        netId->selectAll();
        QTest::keyClicks(netId, QStringLiteral("1.2.3x"));
        EXPECT_EQ(netId->text(), QStringLiteral("1.2.3x")) << "the field keeps what was typed";
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), QString::fromUtf8(c.letter));
        // Takes away only the x. The 1.2.3 left has permitted characters throughout but three
        // octets instead of six, so Enter must tell the count and no longer the letter.
        QTest::keyClick(netId, Qt::Key_Backspace);
        QTest::keyClick(netId, Qt::Key_Return);
        EXPECT_EQ(message->text(), QString::fromUtf8(c.parts));
        EXPECT_TRUE(control<QLabel>("lblMessagePexilNetId")->text().isEmpty()) << "nothing on the hidden router tab";
        // The dialog has to be gone before the next round opens another one in the other language,
        // since m_dialog follows just one.
        m_dialog->close();
        settle();
    }
    LanguageHelper().SetThreadLanguage(7, 1);
}

} // namespace
