// A login over the panel link to the simulated control-panel station: the panel joins the tree below
// the coupler with its views, its device map opens from the tree, and a key pressed on the panel shows.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "ProgramSession.h"
#include "app/station/PanelDevice.h"
#include "app/station/frmDocument.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/TypedKeys.h"

using namespace tvk;
using namespace tvk::test;

namespace {

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

// Logs in over the panel link and returns the panel's item of the tree, or null with the reason
// reported as a failure.
QTreeWidgetItem* loginToPanel(ProgramSession& session)
{
    session.start();
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    if (!session.clickOnlineItem(1) || !session.online()) {
        ADD_FAILURE() << "no login: " << session.reportLines().join(QLatin1Char('\n')).toStdString();
        return nullptr;
    }
    QTreeWidgetItem* coupler = session.tree()->topLevelItem(0);
    if (!coupler) {
        ADD_FAILURE() << "no coupler in the tree";
        return nullptr;
    }
    QTreeWidgetItem* panel = childNamed(coupler, QStringLiteral("Pos 0: VD9590-0000  (Control panel with UPS)"));
    if (!panel)
        ADD_FAILURE() << ProgramSession::childTexts(coupler).join(QLatin1Char('|')).toStdString() << "\n"
                      << session.reportLines().join(QLatin1Char('\n')).toStdString();
    return panel;
}

TEST(PanelSession, LoginOverThePanelLinkShowsThePanelAndItsMap)
{
    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("panel-vd9590.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(nelmChannelTo(sim, QStringLiteral("2")));
    QTreeWidgetItem* panel = loginToPanel(session);
    ASSERT_TRUE(panel);
    EXPECT_EQ(ProgramSession::childTexts(panel),
              (QStringList{"Control panel", "Settings", "UPS settings", "Data key"}));

    session.doubleClick(panel->child(0));
    const auto docs = session.viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0]->progId(), QStringLiteral("TvkPanelViews.clsVDDevicesView"));
    QWidget* map = docs[0]->oControl();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->findChild<QLabel*>(QStringLiteral("lblValueFirmware"))->text(), QStringLiteral("VD9590 V2.04"));
    QWidget* key = map->findChild<QWidget*>(QStringLiteral("clsDeviceVDButtonX_1"));
    ASSERT_TRUE(key);
    auto* shown = key->findChild<QCheckBox*>(QStringLiteral("chkButton"));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isChecked());
    ASSERT_TRUE(sim.command(QStringLiteral("panel key 0 0 on")).startsWith(QLatin1String("ok")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->isChecked(); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));

    // Every view of the panel opens from the tree (pictures to TARVIK_SCREENSHOT_DIR when it is set).
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    for (int i = 0; i < panel->childCount(); ++i) {
        session.doubleClick(panel->child(i));
        const auto open = session.viewDocuments();
        ASSERT_EQ(open.size(), 1) << i;
        ASSERT_TRUE(open[0]->oControl()) << i;
        if (!pictures.isEmpty())
            open[0]->window()->grab().save(QDir(pictures).filePath(QStringLiteral("panel-%1.png").arg(i)));
    }

    ASSERT_TRUE(session.clickOnlineItem(2));
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    qunsetenv("TARVIK_NELM_TCP_PORT");
}

// The data-key view refuses an offset that is no whole number when "Read key" is clicked: its box,
// a real window closed by Enter, says so, nothing reaches the panel, and the focus is back in the field with the refused
// text still there, for the user to mend it. With a window manager the main window is activated
// again as the box goes; without one (headless) nobody does, and the test activates it as the
// user's next click would.
TEST(PanelSession, DataKeyRefusalLeavesTheFocusInTheField)
{
    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("panel-vd9590.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(nelmChannelTo(sim, QStringLiteral("2")));
    QTreeWidgetItem* panel = loginToPanel(session);
    ASSERT_TRUE(panel);
    QTreeWidgetItem* dataKey = childNamed(panel, QStringLiteral("Data key"));
    ASSERT_TRUE(dataKey);
    QWidget* window = session.window();

    // What the panel took: its memory and mailbox writes.
    const auto written = [&sim] {
        return sim.command(QStringLiteral("panel get dpramwrites")) + QLatin1Char('|')
            + sim.command(QStringLiteral("panel get mailboxwrites"));
    };

    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        session.doubleClick(dataKey);
        const auto docs = session.viewDocuments();
        ASSERT_EQ(docs.size(), 1);
        auto* offset = docs[0]->findChild<QLineEdit*>(QStringLiteral("editReadOffset"));
        ASSERT_TRUE(offset);
        const QString before = written();
        ASSERT_TRUE(before.startsWith(QLatin1String("ok"))) << before.toStdString();
        ASSERT_TRUE(typeKeysAndStay(offset, QStringLiteral("12x")));

        // The box shown as a window of its own, closed by Enter once it is up.
        int boxes = 0;
        QString boxText;
        forms::ScopedMsgBoxAnswer answers([&](const QString& text, const QString& title, forms::MsgBox::Icon,
                                              forms::MsgBox::Buttons) -> std::optional<forms::MsgBox::Result> {
            ++boxes;
            boxText = text;
            QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
            // Enter once the box has the keyboard (on a loaded machine it may take a while to come
            // up; a key pressed before would go to the window below), to the box's own focus.
            QTimer enter;
            int tries = 0;
            QObject::connect(&enter, &QTimer::timeout, &box, [&] {
                QWidget* focus = QApplication::focusWidget();
                const bool boxHasKeyboard = box.isVisible() && focus && (focus == &box || box.isAncestorOf(focus));
                if (!boxHasKeyboard && ++tries < 200)
                    return;
                enter.stop();
                if (!boxHasKeyboard) {
                    ADD_FAILURE() << "the box never had the keyboard";
                    box.reject();
                    return;
                }
                QTest::keyClick(focus, Qt::Key_Return);
                if (windowManager)
                    window->activateWindow();
            });
            enter.start(50);
            box.exec();
            return forms::MsgBox::Result::Ok;
        });
        auto* read = docs[0]->findChild<QAbstractButton*>(QStringLiteral("ReadKeyCommand"));
        ASSERT_TRUE(read);
        QTest::mouseClick(read, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(boxes, 1) << "no refusal box";
        EXPECT_TRUE(boxText.contains(QLatin1String("Offset"))) << boxText.toStdString();
        QCoreApplication::processEvents();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, offset) << (focus ? focus->objectName().toStdString() : std::string("none"));
        EXPECT_EQ(offset->text(), QStringLiteral("12x"));
        EXPECT_EQ(written(), before) << "the panel was written";
        session.window()->fCloseDocuments();
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(session.clickOnlineItem(2));
    qunsetenv("TARVIK_NELM_TCP_PORT");
}

// The description found for a panel type: only a panel type picks a file, and a file that is no
// panel description attaches nothing.
TEST(PanelDescription, TypeAndDescriptionChecks)
{
    const struct {
        const char* firmware;
        const char* type;
    } types[] = {{"VD9590 V2.04", "VD9590"}, {"VD9500", "VD9500"}, {"  VD9590 V1", "VD9590"},
                 {"VD959", ""},               {"../VD9590", ""},  {"VD9590x V1", ""}, {"", ""}};
    for (const auto& c : types)
        EXPECT_EQ(station::PanelDevice::panelType(QString::fromLatin1(c.firmware)), QString::fromLatin1(c.type))
            << c.firmware;

    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Panels")));
    auto write = [&](const char* name, const char* text) {
        QFile file(folder.path() + QStringLiteral("/Panels/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("VD9500.xml", "<Device Name=\"VD9500-0000\"><Desc1031>a</Desc1031><Desc1033>b</Desc1033></Device>");
    write("VD9501.xml", "<Device Name=\"VD9501");

    xml::Document station;
    ASSERT_TRUE(station.loadXML(QStringLiteral("<Station><Devices><Device Name=\"x\" Pos=\"0\"/></Devices></Station>")));
    xml::Node coupler = station.selectSingleNode(QStringLiteral("Station/Devices/Device"));
    // Each refusal says why: a broken description with the parser's reason and where it stopped.
    const struct {
        const char* type;
        const char* why;
    } refused[] = {{"VD9500", "not a panel description"}, {"VD9501", "(line 1, column "},
                   {"VD9502", "no description Panels/VD9502.xml"}, {"../x", "is no panel type"}};
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(station::PanelDevice::attach(coupler, folder.path(), QString::fromLatin1(c.type), &error)) << c.type;
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << c.type << ": " << error.toStdString();
        EXPECT_FALSE(error.trimmed().endsWith(QLatin1Char(':'))) << error.toStdString();
    }
    EXPECT_FALSE(coupler.selectSingleNode(QStringLiteral("SubDevice/Device")));

    // The shipped description, attached twice, stands there once.
    QString error;
    ASSERT_TRUE(station::PanelDevice::attach(coupler, QStringLiteral(TVK_SHARE_DIR), QStringLiteral("VD9590"), &error))
        << error.toStdString();
    ASSERT_TRUE(station::PanelDevice::attach(coupler, QStringLiteral(TVK_SHARE_DIR), QStringLiteral("VD9590"), &error));
    EXPECT_EQ(coupler.selectNodes(QStringLiteral("SubDevice/Device")).size(), 1u);
    EXPECT_TRUE(coupler.selectSingleNode(QStringLiteral("SubDevice/Device/CfgTool/Devices")));
}

} // namespace
