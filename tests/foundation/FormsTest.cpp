// The forms helpers: twips, control names, the message box, hourglass, spin button, numeric edit.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <climits>
#include <memory>
#include <gtest/gtest.h>

#include "platform/forms/ControlNames.h"
#include "platform/forms/ElidedTextTips.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/MsgBoxWindow.h"
#include "platform/forms/NumericEdit.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "platform/paths/AppPaths.h"

using namespace tvk::forms;
using R = MsgBox::Result;

// ---- twips ----------------------------------------------------------------------------------

static_assert(twipsToPixels(1440) == 96);
static_assert(pixelsToTwips(96) == 1440);

TEST(Twips, ConvertsToNearestPixel)
{
    const struct { int twips; int pixels; } cases[] = {
        {0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {1440, 96}, {-7, 0}, {-8, -1}, {-15, -1},
        {-23, -2}, {INT_MAX, INT_MAX / 15}, {INT_MIN, -(INT_MAX / 15) - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
}

TEST(Twips, RectanglesKeepNeighboursTouching)
{
    EXPECT_EQ(twipsRect(120, 240, 1215, 315), QRect(8, 16, 81, 21));
    // 100 twips = 6.67 px: rounding edges (not sizes) leaves neither gap nor overlap.
    for (int left = 0; left < 1000; left += 100) {
        const QRect a = twipsRect(left, 0, 100, 100);
        const QRect b = twipsRect(left + 100, 0, 100, 100);
        EXPECT_EQ(a.right() + 1, b.left()) << left;
    }
    EXPECT_EQ(twipsRect(0, 0, -300, 0).size(), QSize(0, 0));
    EXPECT_EQ(twipsRect(INT_MAX - 10, 0, 1000, 0).width(), 0); // no wrap-around
    EXPECT_EQ(twipsSize(4800, 3600), QSize(320, 240));

    QWidget parent;
    QLabel label(&parent);
    placeTwips(&label, 150, 300, 1500, 285);
    EXPECT_EQ(label.geometry(), QRect(10, 20, 100, 19));
}

// ---- control names --------------------------------------------------------------------------

TEST(TextFit, AGrownTextTakesTheRoomTheDesignLeavesBeforeItsNeighboursMove)
{
    // Two rows of a text wider than its box of 40 px, each followed by a neighbour: with room
    // enough in the first row nothing moves; with 4 px in the second the neighbour and the control
    // behind it move just far enough to stay clear, keeping their distance.
    QWidget form;
    form.resize(800, 100);
    const QString text = QStringLiteral("Definierte IP");
    auto* roomy = new QRadioButton(text, &form);
    roomy->setGeometry(0, 0, 40, 20);
    const int needed = textWidthNeeded(roomy);
    ASSERT_GT(needed, 40);
    auto* far = new QRadioButton(QStringLiteral("x"), &form);
    far->setGeometry(needed + 10, 0, 40, 20);
    auto* tight = new QRadioButton(text, &form);
    tight->setGeometry(0, 40, 40, 20);
    auto* near = new QLineEdit(&form);
    near->setGeometry(44, 40, 50, 20);
    auto* behind = new QLineEdit(&form);
    behind->setGeometry(100, 40, 20, 20);

    growToText(&form);
    EXPECT_EQ(roomy->width(), needed);
    EXPECT_EQ(far->x(), needed + 10) << "the design left room: the neighbour keeps its place";
    EXPECT_EQ(near->x(), needed + 4) << "the neighbour keeps its design gap from the grown text";
    EXPECT_EQ(behind->x() - near->x(), 56) << "the control behind it moves along";
}

TEST(ControlNames, IndexSuffix)
{
    const struct { const char* name; int index; const char* base; } cases[] = {
        {"chkFeature_3", 3, "chkFeature"}, {"chkFeature", -1, "chkFeature"}, {"opt_Mode", -1, "opt_Mode"},
        {"txt_", -1, "txt_"}, {"_3", -1, "_3"}, {"lbl_12_40", 40, "lbl_12"}, {"cmd_-1", -1, "cmd_-1"},
        {"cmd_99999999999", -1, "cmd_99999999999"}, {"", -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controlIndex(QString::fromLatin1(c.name)), c.index) << c.name;
        EXPECT_EQ(controlBase(QString::fromLatin1(c.name)), QString::fromLatin1(c.base)) << c.name;
    }
    EXPECT_EQ(controlName("chkFeature", 3), "chkFeature_3");
    EXPECT_EQ(controlName("chkFeature", 0), "chkFeature_0");
    EXPECT_EQ(controlName("cmdOk", -1), "cmdOk");
}

TEST(ControlNames, MakeAndFindControls)
{
    QWidget form;
    auto* frame = makeControl<QFrame>(&form, "fraFeatures", 120, 120, 3000, 2000);
    EXPECT_EQ(frame->parent(), &form);
    EXPECT_EQ(frame->geometry(), QRect(8, 8, 200, 133));
    for (int i : {2, 0, 1})
        makeControl<QCheckBox>(frame, controlName("chkFeature", i), 120, 240 + 300 * i, 2000, 255);
    makeControl<QCheckBox>(frame, "chkFeatureAll", 0, 0, 10, 10);
    makeControl<QLabel>(frame, "chkFeature_7", 0, 0, 10, 10); // same base, other class

    QCheckBox* second = findControl<QCheckBox>(&form, "chkFeature", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->objectName(), "chkFeature_1");
    EXPECT_EQ(second->geometry().top(), twipsToPixels(540));
    EXPECT_EQ(findControl<QFrame>(&form, "fraFeatures"), frame);
    EXPECT_EQ(findControl<QCheckBox>(&form, "chkFeature", 3), nullptr);
    EXPECT_EQ(findControl<QCheckBox>(&form, "chkFeature", 7), nullptr);
    EXPECT_EQ(findControl<QCheckBox>(nullptr, "chkFeature", 0), nullptr);

    const auto array = findControlArray<QCheckBox>(&form, "chkFeature");
    ASSERT_EQ(array.size(), 3u);
    int expected = 0;
    for (const auto& [index, box] : array) {
        EXPECT_EQ(index, expected++);
        EXPECT_EQ(box->objectName(), controlName("chkFeature", index));
    }
}

// ---- message box ----------------------------------------------------------------------------

TEST(MsgBox, ScopedAnswersInOrderRecordAndRestore)
{
    QStringList outerSeen;
    MsgBox::Hook before = MsgBox::setHook([&](const QString& text, const QString&, MsgBox::Icon, MsgBox::Buttons) {
        outerSeen << text;
        return R::Retry;
    });
    {
        ScopedMsgBoxAnswer answers{R::Yes, R::No};
        EXPECT_EQ(MsgBox::show(nullptr, "Save changes?", "Editor", MsgBox::Icon::Question, MsgBox::Buttons::YesNo),
                  R::Yes);
        EXPECT_EQ(MsgBox::show(nullptr, "Overwrite?", "Editor", MsgBox::Icon::Exclamation,
                               MsgBox::Buttons::YesNoCancel),
                  R::No);
        // The queue is empty: the box's default button, no window.
        EXPECT_EQ(MsgBox::show(nullptr, "Again?", "Editor", MsgBox::Icon::Question, MsgBox::Buttons::YesNoCancel,
                               MsgBox::Default::Second),
                  R::No);
        EXPECT_EQ(answers.remaining(), 0);
        EXPECT_EQ(answers.unanswered(), 1);
        ASSERT_EQ(answers.messages().size(), 3);
        EXPECT_EQ(answers.texts(), QStringList({"Save changes?", "Overwrite?", "Again?"}));
        EXPECT_EQ(answers.messages()[1].title, "Editor");
        EXPECT_EQ(answers.messages()[1].icon, MsgBox::Icon::Exclamation);
        EXPECT_EQ(answers.messages()[1].buttons, MsgBox::Buttons::YesNoCancel);
        EXPECT_EQ(answers.messages()[2].result, R::No);
        EXPECT_TRUE(outerSeen.isEmpty());
    }
    // The outer hook answers again.
    EXPECT_EQ(MsgBox::show(nullptr, "Device does not answer.", "Link", MsgBox::Icon::Critical,
                           MsgBox::Buttons::RetryCancel),
              R::Retry);
    EXPECT_EQ(outerSeen, QStringList{"Device does not answer."});
    MsgBox::setHook(std::move(before));
}

// A box with a short text is as wide as its title and a title bar's icon and buttons need: the
// channel test's "Test communication" is shown whole above "No communication with coupler!", in
// the fonts of the run (an Arial-compatible one where the run names it).
TEST(MsgBox, TheWindowHoldsItsTitleWhole)
{
    const struct {
        const char* title;
        const char* text;
    } cases[] = {
        {"Test communication", "No communication with coupler!\n\nCode: 0"},
        {"Communication channel via Nelm", "OK"},
        {"Koppler neu starten", "Reboot um Einstellungen zu übernehmen ?"},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromUtf8(c.title);
        std::unique_ptr<QMessageBox> box(forms::buildMsgBoxWindow(nullptr, QString::fromUtf8(c.text), title,
                                                                 MsgBox::Icon::Critical, MsgBox::Buttons::Ok, R::Ok));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // The title, an icon and three buttons of about a line and a half each beside it.
        EXPECT_GE(box->width(), metrics.horizontalAdvance(title) + 6 * metrics.height());
    }
}

// A word wider than a box can be (a name or a path of thousands of characters) ran past the box's
// edge, with no sign that it went on: it is cut in its middle with "…", its start and its end
// shown, and the box stays within the screen, at n characters as at 4n. Words that fit, the
// spaces and line breaks between them, and rich text stay as they are.
TEST(MsgBox, AWordWiderThanTheBoxIsCutInItsMiddle)
{
    const int widest = forms::msgBoxWidestWord();
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // Names of a line's width (156 characters ran off a box of 790 pixels) and far past it; a name
    // joined by no-break spaces is one word.
    for (const int n : {156, 285, 12500, 50000}) {
        SCOPED_TRACE(n);
        const QString word = QStringLiteral("Start") + QString(n, u'x') + QStringLiteral("End");
        const QString text = QStringLiteral("The variable \"") + word + QStringLiteral("\" (index 0x0040) is too long.\nSee the file.");
        std::unique_ptr<QMessageBox> box(forms::buildMsgBoxWindow(nullptr, text, QStringLiteral("Error"), MsgBox::Icon::None,
                                                                 MsgBox::Buttons::Ok, R::Ok));
        const QString shown = box->text();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The variable \"Startxx"))) << shown.left(80).toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("xxEnd\" (index 0x0040) is too long.\nSee the file."))) << shown.right(80).toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_LT(shown.size(), 300);
        EXPECT_EQ(box->detailedText(), text) << "the whole text stays at hand";
        for (const QString& part : shown.split(QRegularExpression(QStringLiteral("\\s+"))))
            EXPECT_LE(metrics.horizontalAdvance(part), widest) << part.toStdString();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_LE(box->width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    }
    const struct {
        const char* what;
        QString text;
    } kept[] = {
        {"words that fit", QStringLiteral("Port 2: no answer   (0x8000)\n\nTry again.")},
        {"a path that fits", QStringLiteral("/home/user/IOLink/sensor.xml could not be read")},
        {"rich text", QStringLiteral("<b>") + QString(5000, u'x') + QStringLiteral("</b>")},
    };
    for (const auto& c : kept)
        EXPECT_EQ(forms::msgBoxShownText(c.text, widest), c.text) << c.what;
    // Pieces joined by no-break spaces stand on one line: they are one word, cut as one.
    const QString joined = QStringLiteral("ab\u00A0").repeated(400);
    EXPECT_TRUE(forms::msgBoxShownText(joined, widest).contains(QChar(0x2026)));
}

TEST(MsgBox, HookSeesTheBoxAndEmptyTitleIsApplicationName)
{
    MsgBox::Icon seenIcon = MsgBox::Icon::None;
    MsgBox::Buttons seenButtons = MsgBox::Buttons::Ok;
    QString seenTitle;
    MsgBoxRecorder outer;
    ScopedMsgBoxAnswer answers([&](const QString&, const QString& title, MsgBox::Icon icon, MsgBox::Buttons buttons) {
        seenTitle = title;
        seenIcon = icon;
        seenButtons = buttons;
        return R::Ignore;
    });
    EXPECT_EQ(MsgBox::show(nullptr, "Checksum error", {}, MsgBox::Icon::Critical, MsgBox::Buttons::AbortRetryIgnore),
              R::Ignore);
    EXPECT_EQ(seenTitle, QCoreApplication::applicationName());
    EXPECT_EQ(seenIcon, MsgBox::Icon::Critical);
    EXPECT_EQ(seenButtons, MsgBox::Buttons::AbortRetryIgnore);
    ASSERT_EQ(outer.messages().size(), 1); // every live recorder sees the message
    EXPECT_EQ(outer.messages()[0].result, R::Ignore);
}

TEST(MsgBox, DefaultButtonOfEachSet)
{
    const struct { MsgBox::Buttons buttons; MsgBox::Default def; R result; } cases[] = {
        {MsgBox::Buttons::Ok, MsgBox::Default::First, R::Ok},
        {MsgBox::Buttons::Ok, MsgBox::Default::Third, R::Ok}, // past the end: the first
        {MsgBox::Buttons::OkCancel, MsgBox::Default::Second, R::Cancel},
        {MsgBox::Buttons::AbortRetryIgnore, MsgBox::Default::Third, R::Ignore},
        {MsgBox::Buttons::YesNoCancel, MsgBox::Default::Third, R::Cancel},
        {MsgBox::Buttons::YesNo, MsgBox::Default::Second, R::No},
        {MsgBox::Buttons::RetryCancel, MsgBox::Default::First, R::Retry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgBox::defaultResult(c.buttons, c.def), c.result) << int(c.buttons) << "/" << int(c.def);
}

TEST(MsgBox, HeadlessWithoutHookReturnsDefaultWithoutBlocking)
{
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    MsgBox::Hook saved = MsgBox::setHook({});
    // Should a window open after all, close it so the test fails instead of hanging.
    bool windowOpened = false;
    QTimer watchdog;
    watchdog.setInterval(50);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windowOpened = true;
            modal->close();
        }
    });
    watchdog.start();

    MsgBoxRecorder recorder;
    EXPECT_EQ(MsgBox::show(nullptr, "Delete the channel?", "Channels", MsgBox::Icon::Question,
                           MsgBox::Buttons::YesNoCancel, MsgBox::Default::Third),
              R::Cancel);
    EXPECT_EQ(MsgBox::show(nullptr, "Done."), R::Ok);
    EXPECT_FALSE(windowOpened);
    EXPECT_EQ(recorder.texts(), QStringList({"Delete the channel?", "Done."}));
    MsgBox::setHook(std::move(saved));
}

// ---- hourglass ------------------------------------------------------------------------------

TEST(Hourglass, NestsAndRestores)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        Hourglass outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            Hourglass inner;
            inner.release();
            inner.release(); // once only
            EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- spin button ----------------------------------------------------------------------------

class SpinButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spin->setRange(0, 10);
        spin->setIncrement(3);
        spin->setBuddy(buddy);
    }
    void clickUp() { QTest::mouseClick(spin->upButton(), Qt::LeftButton); }
    void clickDown() { QTest::mouseClick(spin->downButton(), Qt::LeftButton); }

    QWidget form;
    QLineEdit* buddy = new QLineEdit(&form);
    SpinButton* spin = new SpinButton(&form);
    QSignalSpy changes{spin, &SpinButton::valueChanged};
};

TEST_F(SpinButtonTest, ArrowsStepWithinRangeIntoBuddy)
{
    EXPECT_EQ(buddy->text(), "0");
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        clickUp();
        texts << buddy->text();
    }
    EXPECT_EQ(texts, QStringList({"3", "6", "9", "10", "10"}));
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(changes.count(), 4); // no signal at the end
    clickDown();
    EXPECT_EQ(buddy->text(), "7");
    QTest::keyClick(buddy, Qt::Key_Down);
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(buddy->text(), "4");
}

TEST_F(SpinButtonTest, WrapGoesAround)
{
    spin->setWrap(true);
    spin->setValue(9);
    clickUp();
    EXPECT_EQ(spin->value(), 0);
    clickDown();
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(buddy->text(), "10");
}

TEST_F(SpinButtonTest, BuddyTextDrivesValue)
{
    buddy->clear();
    QTest::keyClicks(buddy, "7");
    EXPECT_EQ(spin->value(), 7);
    EXPECT_EQ(changes.takeLast().at(0).toInt(), 7);

    buddy->setText("abc"); // no number: the value stays
    EXPECT_EQ(spin->value(), 7);

    buddy->clear();
    QTest::keyClicks(buddy, "50"); // out of range: the value stops at the end, the text stays
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(buddy->text(), "50");
    clickDown();
    EXPECT_EQ(buddy->text(), "7");

    // The limits bind the arrows, never the text: narrowing the range (as a field that bounds
    // this one does when it changes) leaves what the buddy holds, and the arrows go on from it.
    spin->setRange(0, 5);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(buddy->text(), "7");
    spin->setRange(0, 10);
    EXPECT_EQ(spin->value(), 7) << "the value is the buddy's number again";
    EXPECT_EQ(buddy->text(), "7");
    spin->setMaximum(3);
    clickDown();
    EXPECT_EQ(buddy->text(), "0") << "an arrow writes the value it stepped to";
}

TEST_F(SpinButtonTest, NoOverflowAtTheEndsOfInt)
{
    spin->setRange(INT_MAX - 4, INT_MAX);
    spin->setIncrement(100);
    clickUp();
    EXPECT_EQ(spin->value(), INT_MAX);
    spin->setRange(INT_MIN, INT_MIN + 4);
    clickDown();
    EXPECT_EQ(spin->value(), INT_MIN);
    spin->setIncrement(0);
    EXPECT_EQ(spin->increment(), 1);
}

// A buddy destroyed while the spin button still watches it (every view close) sends its last
// events through the spin button's filter; the undefined-behaviour sanitizer flagged the filter's
// look at the half-destroyed buddy. Run under the sanitizers this catches it; in any build the spin
// button goes on without its buddy.
TEST_F(SpinButtonTest, BuddyDestroyedWhileWatchedLeavesTheSpinButtonWorking)
{
    form.show();
    buddy->setFocus();
    QTest::keyClick(buddy, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 3);
    delete buddy;
    EXPECT_EQ(spin->buddy(), nullptr);
    clickUp();
    EXPECT_EQ(spin->value(), 6);

    // And the other way round: the spin button goes first, the buddy's keys are its own again.
    auto* second = new QLineEdit(&form);
    spin->setBuddy(second);
    delete spin;
    second->setText(QStringLiteral("1"));
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_EQ(second->text(), QStringLiteral("1"));
}

// ---- where file dialogs open -------------------------------------------------------------------

TEST(FileDialogs, OpenInTheLastFolderChosenAndFirstInTheUsersDataFolder)
{
    tvk::forms::forgetChosenFolder();
    const QString data = tvk::paths::userDataFolder();
    EXPECT_EQ(tvk::forms::dialogFolder(), data);
    EXPECT_EQ(tvk::forms::inDialogFolder(QStringLiteral("Snap.bmp")), data + QStringLiteral("/Snap.bmp"));
    EXPECT_EQ(tvk::forms::inDialogFolder(QStringLiteral("*.xml")), data + QStringLiteral("/*.xml"));
    EXPECT_EQ(tvk::forms::inDialogFolder(), data);
    EXPECT_EQ(tvk::forms::inDialogFolder(QStringLiteral("/srv/station.xml")), QStringLiteral("/srv/station.xml"));

    // A dialog the caller builds opens there and notes the folder of the file chosen in it.
    QTemporaryDir other;
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        tvk::forms::openInDialogFolder(dialog, QStringLiteral("Mapping.xml"));
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), data);
        emit dialog.fileSelected(other.filePath(QStringLiteral("Mapping.xml")));
    }
    EXPECT_EQ(tvk::forms::dialogFolder(), QDir(other.path()).absolutePath());
    EXPECT_EQ(tvk::forms::inDialogFolder(QStringLiteral("Snap.bmp")), QDir(other.path()).filePath(QStringLiteral("Snap.bmp")));
    {
        // A caller's own place wins.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        tvk::forms::openInDialogFolder(dialog, QString(), data);
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), data);
    }

    // A folder that is gone is no place to open in.
    const QString gone = other.path();
    other.remove();
    EXPECT_EQ(tvk::forms::dialogFolder(), data) << gone.toStdString();
    tvk::forms::forgetChosenFolder();
}

// A save is proposed where the user can write and never in the installation, whose shipped files
// the program only reads: a file chosen there (a shipped sample opened) leaves the data folder as
// the save's folder, the name kept.
TEST(FileDialogs, ASaveIsProposedInTheDataFolderWhereTheInstallationOrAnUnwritableFolderWasLast)
{
    tvk::forms::forgetChosenFolder();
    const QString data = tvk::paths::userDataFolder();
    QTemporaryDir mine;
    QTemporaryDir shipped;   // a shipped folder a setting names
    tvk::forms::noteShippedFolder(shipped.path());
    const QString program = tvk::paths::programFolder();
    const QString own = QDir(mine.path()).canonicalPath();
    const struct {
        const char* what;
        QString lastChosen;
        QString proposed;
        QString expected;
    } cases[] = {
        {"nothing chosen yet, a bare name", QString(), QStringLiteral("Snap.bmp"), data + QStringLiteral("/Snap.bmp")},
        {"a file of the user's chosen", own + QStringLiteral("/a.xml"), QStringLiteral("*.xml"), own + QStringLiteral("/*.xml")},
        {"a shipped sample opened", program + QStringLiteral("/Scripts/Terminal/DemoQT2752.tsi"), QStringLiteral("*.xml"),
         data + QStringLiteral("/*.xml")},
        {"a file of a shipped folder named by a setting", shipped.filePath(QStringLiteral("s.xml")), QString(), data},
        {"a path in the installation proposed", QString(), program + QStringLiteral("/Scripts/Terminal/DemoQT2752.xml"),
         data + QStringLiteral("/DemoQT2752.xml")},
        {"a path in a folder that is gone", QString(), QStringLiteral("/nonexistent/folder/t.xml"), data + QStringLiteral("/t.xml")},
        {"a path of the user's own", QString(), own + QStringLiteral("/t.xml"), own + QStringLiteral("/t.xml")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tvk::forms::forgetChosenFolder();
        tvk::forms::rememberChosenFile(c.lastChosen);
        EXPECT_EQ(tvk::forms::proposedSaveFile(c.proposed).toStdString(), c.expected.toStdString());
    }
    // An open dialog may well open in the installation, where the samples are.
    tvk::forms::rememberChosenFile(program + QStringLiteral("/Scripts/Terminal/DemoQT2752.tsi"));
    EXPECT_EQ(tvk::forms::dialogFolder(), QDir(program + QStringLiteral("/Scripts/Terminal")).canonicalPath());
    EXPECT_EQ(tvk::forms::printFileProposal(QStringLiteral("Mapping")), data + QStringLiteral("/Mapping.pdf"));
    EXPECT_EQ(tvk::forms::printFileProposal(QStringLiteral("Tarvik - StationGraph")), data + QStringLiteral("/Tarvik - StationGraph.pdf"));
    EXPECT_EQ(tvk::forms::printFileProposal(QStringLiteral("report.txt")), data + QStringLiteral("/report.pdf"));
    EXPECT_EQ(tvk::forms::printFileProposal(QString()), data + QStringLiteral("/print.pdf"));
    {
        // A save dialog built by its caller opens there too.
        QFileDialog dialog;
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        tvk::forms::openInDialogFolder(dialog, QStringLiteral("Mapping.xml"));
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), data);
    }
    tvk::forms::forgetChosenFolder();
}

// ---- tooltips of cut entries ------------------------------------------------------------------

TEST(ElidedTextTips, AnEntryCutAtTheViewsWidthShowsItsWholeTextAsItsTooltip)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setColumnCount(1);
    auto* tips = ElidedTextTips::install(&tree);
    const QString longText = QStringLiteral("Pos 1: QT3912-0000  (2 Kanal analoge Eingänge mit Oszilloskopfunktion)");
    auto* cut = new QTreeWidgetItem(&tree, QStringList{longText});
    auto* whole = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Register")});
    tree.resize(200, 120);
    tree.show();
    QCoreApplication::processEvents();
    const QModelIndex cutIndex = tree.indexFromItem(cut);
    const QModelIndex wholeIndex = tree.indexFromItem(whole);
    EXPECT_TRUE(tips->isCut(&tree, cutIndex));
    EXPECT_FALSE(tips->isCut(&tree, wholeIndex));

    const auto tipAt = [&](const QModelIndex& index) {
        QToolTip::hideText();
        const QPoint at = tree.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(wholeIndex), QString());   // first: a tip once shown fades out only after a while
    EXPECT_EQ(tipAt(cutIndex), longText);

    // Wide enough, the entry shows whole and has no tooltip.
    tree.resize(900, 120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tips->isCut(&tree, cutIndex));
    QToolTip::hideText();
}

// ---- numeric edit ---------------------------------------------------------------------------

TEST(NumericEdit, FiltersTypingAndClampsWhenEditingFinishes)
{
    const struct {
        qint64 min, max;
        const char* typed;
        const char* shown;     // while typing
        const char* committed; // after Return
        qint64 value;
    } cases[] = {
        {0, 1000, "12a-3", "123", "123", 123},
        {0, 1000, "-5", "5", "5", 5},
        {-100, 100, "-5", "-5", "-5", -5},
        {-100, 100, "5-", "5", "5", 5},
        {-100, 100, "-", "-", "0", 0},
        {10, 100, "250", "250", "100", 100},
        {10, 100, "3", "3", "10", 10},
        {-100, -10, "-5", "-5", "-10", -10},
        {0, 1000, "", "", "0", 0},
        {10, 100, "", "", "10", 10},
        {1, 50, " 4x", "4", "4", 4},
        {0, LLONG_MAX, "123456789012345678901", "1234567890123456789", "1234567890123456789", 1234567890123456789LL},
        {0, LLONG_MAX, "9999999999999999999", "9999999999999999999", "9223372036854775807", LLONG_MAX},
        {LLONG_MIN, 0, "-9999999999999999999", "-9999999999999999999", "-9223372036854775808", LLONG_MIN},
    };
    for (const auto& c : cases) {
        NumericEdit edit;
        edit.setRange(c.min, c.max);
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.typed;
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), c.committed) << c.typed;
        EXPECT_EQ(edit.value(), c.value) << c.typed;
    }
}

// A field whose text becomes a value keeps every character typed: a keystroke that would be
// dropped ("," or "-" where the minimum is 0, a letter) would leave another number than the one
// typed ("12,5" as 125, "-1" as 1); its reader refuses what does not fit.
TEST(NumericEdit, AFieldThatKeepsItsTypedTextIsNeitherClampedNorFilledIn)
{
    const struct {
        qint64 min, max;
        const char* typed;
    } cases[] = {
        {-32768, 65535, "70000"}, {-32768, 65535, ""}, {-32768, 65535, "-1"}, {-32768, 65535, "0"},
        {0, 65535, "12,5"},       {0, 65535, "12.5"},  {1, 12, "-1"},         {0, 65535, "1a2"},
        {0, 65535, "1 000"},      {0, LLONG_MAX, "123456789012345678901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        NumericEdit edit;
        edit.setRange(c.min, c.max);
        edit.keepTypedText();
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), c.typed);
        edit.setRange(0, 65535);   // a new range does not rewrite it either
        EXPECT_EQ(edit.text(), c.typed);
    }
    NumericEdit shown;
    shown.keepTypedText();
    shown.setValue(42);
    EXPECT_EQ(shown.text(), QStringLiteral("42"));
}

TEST(NumericEdit, ValueFollowsTextAndSignals)
{
    NumericEdit edit;
    edit.setRange(0, 500);
    QSignalSpy spy(&edit, &NumericEdit::valueChanged);
    edit.clear();
    QTest::keyClicks(&edit, "42");
    EXPECT_EQ(edit.value(), 42); // readable before editing finishes
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 2); // 4, 42
    EXPECT_EQ(spy.last().at(0).toLongLong(), 42);

    edit.setValue(9000);
    EXPECT_EQ(edit.text(), "500");
    EXPECT_EQ(edit.value(), 500);

    edit.setRange(-50, 100); // the text is brought into the new range
    EXPECT_EQ(edit.text(), "100");
    edit.setMinValue(200); // raises the maximum as well
    EXPECT_EQ(edit.maxValue(), 200);
    EXPECT_EQ(edit.text(), "200");
}
