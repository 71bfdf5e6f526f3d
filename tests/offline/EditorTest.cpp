// The offline editor headless: composing a station through its context menus and the count
// dialog, the device image pane, the register grid, and the station kept from one use to the next.
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "OfflineFixture.h"
#include "platform/forms/ContextMenuKey.h"
#include "platform/forms/MsgBox.h"
#include "services/offline/editor/CountDialog.h"
#include "services/offline/editor/DeviceImagePane.h"
#include "services/offline/editor/Editor.h"
#include "services/offline/editor/HexWindow.h"

namespace {

using namespace tvk;
using namespace tvk::offline;

// Chooses menu items by their object names, one list per menu shown, and counts the menus.
class MenuScript {
public:
    // Puts its own chooser in place of the one the editor asks for a menu item, so no menu has to
    // be clicked. The lambda holds this object's address, so the object must stay alive and in
    // place until the destructor puts the previous chooser back.
    MenuScript()
    {
        m_previous = Editor::setMenuChooser([this](QMenu& menu) -> QAction* {
            ++shown;
            lastMenu.clear();
            // The search goes down into the submenus too, so an item inside a group's menu is
            // recorded and can be chosen without opening that group. Actions without an object
            // name, such as separators, are left out.
            for (QAction* a : menu.findChildren<QAction*>())
                if (!a->objectName().isEmpty())
                    lastMenu << a->objectName();
            for (QMenu* m : menu.findChildren<QMenu*>())
                lastMenu << m->objectName();
            // Runs before a choice is taken and before the chooser returns, while the editor still
            // counts the menu as open. A test can use it to send a second request in the middle of
            // the first.
            if (onShow)
                onShow();
            // No choice left means the menu is closed without an item. Tests that only want to
            // look at lastMenu rely on this.
            if (choices.isEmpty())
                return nullptr;
            // Each menu uses up one name. A name the menu does not hold gives null, which looks to
            // the editor just like a dismissed menu, so a misspelt choice shows up only in the
            // checks that follow.
            return menu.findChild<QAction*>(choices.takeFirst());
        });
    }
    ~MenuScript() { Editor::setMenuChooser(m_previous); }

    QStringList choices;
    QStringList lastMenu;
    int shown = 0;
    std::function<void()> onShow;

private:
    Editor::MenuChooser m_previous;
};

// Answers the next count dialog: types the text into the field and clicks OK (or Cancel).
void answerCount(const QString& text, bool ok = true, QString* caption = nullptr, QString* label = nullptr)
{
    // The answer is queued, not carried out: it runs once the dialog's own event loop is turning.
    // So this must be called before the right click that opens the dialog, and the strings behind
    // caption and label must live until that click returns.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<CountDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test that queued it.
        ASSERT_TRUE(dialog);
        if (caption)
            *caption = dialog->windowTitle();
        if (label)
            *label = dialog->findChild<QLabel*>(QStringLiteral("lblTerminal"))->text();
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("txtMultiple"));
        // Selecting first makes the typed text replace what the field holds. With an empty text
        // nothing is typed and the old content would stay.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? QStringLiteral("cmdOK") : QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    });
}

// Each test gets a fresh fixture. The editors are locals of the test bodies, so they are closed,
// and save their station, before the registry, the message box answers and the menu script below
// are taken down.
class EditorTest : public testing::Test {
protected:
    // The window gets a fixed size and is shown, so that its rows have real rectangles for the
    // mouse clicks in select().
    std::unique_ptr<Editor> open()
    {
        auto editor = std::make_unique<Editor>();
        editor->resize(700, 500);
        editor->show();
        return editor;
    }
    // Returns null when the editor could not be created, which
    // WithoutACatalogueTheEditorStaysEmpty checks. The other helpers need a list that exists.
    static QTreeWidget* list(Editor& e) { return e.findChild<QTreeWidget*>(QStringLiteral("HvOfflineList")); }
    static QStringList rows(Editor& e, int column)
    {
        QStringList texts;
        for (int i = 0; i < list(e)->topLevelItemCount(); ++i)
            texts << list(e)->topLevelItem(i)->text(column);
        return texts;
    }
    // Clicks the middle of the row as a user would. The rectangle is in viewport coordinates, so
    // the click goes to the viewport and not to the tree. Nothing is scrolled here, so the row has
    // to be in view.
    static void select(Editor& e, int row)
    {
        QTreeWidget* l = list(e);
        const QRect r = l->visualItemRect(l->topLevelItem(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The event is sent, not posted: the call comes back only after the menu was answered and a
    // count dialog or message box it led to was closed. Choices and answers must therefore be
    // queued beforehand. The point is fixed, since the menu follows the selected row and not the
    // place of the click.
    static void rightClick(Editor& e)
    {
        QTreeWidget* l = list(e);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), l->viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(l->viewport(), &event);
    }
    // A client's read through the editor's device interface.
    static int32_t read(Editor& e, int position, int table, int reg)
    {
        // The detour over QObject makes this a lookup at run time, the way a caller that knows
        // only the object would get at the device interface.
        auto* device = dynamic_cast<IHvDeviceObj*>(static_cast<QObject*>(&e));
        EXPECT_TRUE(device);
        // Starts at -1 so that a read which reports success but stores nothing cannot pass for a
        // register holding 0.
        int32_t cell = -1;
        EXPECT_EQ(device->VbRegSyncReadReq(position, table, reg, 1, &cell), ComErrNo);
        return cell;
    }

    test::OfflineRegistry registry;
    forms::ScopedMsgBoxAnswer boxes;
    MenuScript menus;
};

TEST_F(EditorTest, FirstUseShowsTheDefaultStation)
{
    auto editor = open();
    ASSERT_TRUE(editor->isCreated());
    EXPECT_EQ(rows(*editor, 0), (QStringList{"HV3800", "QT1854", "QT2894", "QT9580"}));
    EXPECT_EQ(rows(*editor, 1), (QStringList{"0", "1", "2", "3"}));
    // The header has only moved the column on screen. The logical numbers stay, so rows() still
    // finds the type in column 0 and the position in column 1.
    EXPECT_EQ(list(*editor)->header()->logicalIndex(0), 1) << "\"Pos\" is shown first";
    EXPECT_EQ(list(*editor)->headerItem()->text(1), QStringLiteral("Pos"));
    // Register 0 of table 9 at position 0 holds the type of the coupler; the registers after it
    // hold the terminals by position.
    EXPECT_EQ(read(*editor, 0, 9, 0), 3800);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Builds a station, writes to it as a client, changes it again and closes the editor at the end of
// the inner block. What is checked after that block comes from the stored value alone.
TEST_F(EditorTest, ComposedStationWithAnEditedRegisterSurvivesReopening)
{
    {
        auto editor = open();
        menus.choices = {"mnuNewBox_1"};
        boxes.push(forms::MsgBox::Result::Yes);   // replace the default station
        rightClick(*editor);
        EXPECT_EQ(rows(*editor, 0), QStringList{"HV8850"});
        // The order inside the loop matters: the menu choice and the dialog's answer must wait
        // before the right click starts, because that call blocks until both are used. Each pass
        // adds one terminal behind the last.
        for (const char* order : {"mnuTerm_QT3102", "mnuTerm_QT4132", "mnuTerm_QT1082"}) {
            menus.choices = {QString::fromLatin1(order)};
            answerCount(QStringLiteral("1"));
            rightClick(*editor);
        }
        EXPECT_EQ(rows(*editor, 0), (QStringList{"HV8850", "QT3102", "QT4132", "QT1082"}));
        EXPECT_EQ(rows(*editor, 1), (QStringList{"0", "1", "2", "3"}));
        EXPECT_EQ(read(*editor, 0, 9, 0), 8850);
        EXPECT_EQ(read(*editor, 0, 9, 1), 3102);
        // The type entry is not the printed number for every terminal: QT3102 reads back as 3102,
        // QT1082 as 0x8405. Both kinds are checked here.
        EXPECT_EQ(read(*editor, 0, 9, 3), 0x8405);

        // A client writes a register of the first analog terminal; the grid shows it.
        auto* device = dynamic_cast<IHvDeviceObj*>(static_cast<QObject*>(editor.get()));
        const int32_t value = 0xAB;
        // Position 1 is QT3102, since position 0 is the coupler. The write goes through the
        // client's interface and not through the grid, so the pane opened afterwards must take the
        // value from the shared image.
        ASSERT_EQ(device->VbRegSyncWriteReq(1, 1, 5, 1, &value), ComErrNo);
        select(*editor, 1);
        auto* pane = editor->findChild<DeviceImagePane*>(QStringLiteral("CDeviceImageWindow"));
        ASSERT_TRUE(pane);
        auto* tables = pane->findChild<QComboBox*>(QStringLiteral("cboTable"));
        EXPECT_EQ(tables->count(), 2);
        tables->setCurrentIndex(1);
        auto* grid = pane->findChild<HexWindow*>(QStringLiteral("CHexWindow"));
        // A cell shows four hex digits, so 0xAB becomes 00AB. A register that was never given a
        // value shows question marks.
        EXPECT_EQ(grid->cellText(5), QStringLiteral("00AB"));
        EXPECT_EQ(grid->cellText(4), QStringLiteral("????"));

        // Rebuilding the image after a change forgets what was written, the pane shows the new image.
        select(*editor, 0);
        // With the coupler selected the terminal is appended; with a terminal selected it would be
        // inserted before it. This station has no end terminal yet, so QT9580 is accepted.
        menus.choices = {"mnuTerm_QT9580"};
        answerCount(QStringLiteral("1"));
        rightClick(*editor);
        // The value 0xAB written above is gone, and a client reading a register without a value
        // gets 0 where the grid shows question marks.
        EXPECT_EQ(read(*editor, 1, 1, 5), 0);
        EXPECT_EQ(read(*editor, 0, 9, 0), 8850);
        // The pane is looked up again and not reused: the earlier pointer belonged to the
        // terminal's pane, and both the selection and the image have changed since.
        pane = editor->findChild<DeviceImagePane*>(QStringLiteral("CDeviceImageWindow"));
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->findChild<QComboBox*>(QStringLiteral("cboTable"))->count(), 128);
    }
    QByteArray saved;
    // Must come after the inner block, because the editor stores its station when it closes.
    EXPECT_TRUE(RegAccess().ReadRegBinary(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), saved));
    auto again = open();
    EXPECT_EQ(rows(*again, 0), (QStringList{"HV8850", "QT3102", "QT4132", "QT1082", "QT9580"}));
    // The coupler type is the number at the end of the menu name: mnuNewBox_1 gave the HV8850.
    EXPECT_EQ(again->station()->couplerType, 1u);
    // The terminals are counted without the coupler, so index 1 is QT4132, which stands at
    // position 2.
    EXPECT_EQ(again->station()->terminals[1].layout, 1048);
    EXPECT_EQ(read(*again, 0, 9, 2), 4132);
    EXPECT_EQ(boxes.texts().size(), 1) << "only the question before the new box";
}

TEST_F(EditorTest, InsertedCopiesStandBeforeTheSelectedTerminal)
{
    auto editor = open();
    select(*editor, 2);   // QT2894 of [QT1854, QT2894, QT9580]
    menus.choices = {"mnuTerm_QT3102"};
    QString caption, label;
    answerCount(QStringLiteral("2"), true, &caption, &label);
    rightClick(*editor);
    EXPECT_EQ(caption, QStringLiteral("Insert Terminal"));
    EXPECT_EQ(label, QStringLiteral("QT3102"));
    EXPECT_EQ(rows(*editor, 0), (QStringList{"HV3800", "QT1854", "QT3102", "QT3102", "QT2894", "QT9580"}));
    EXPECT_EQ(rows(*editor, 1), (QStringList{"0", "1", "2", "3", "4", "5"}));
    // The selection stays with QT2894 and not with its row number: two copies in front of it move
    // it from row 2 to row 4.
    EXPECT_EQ(editor->selectedRow(), 4);
    EXPECT_EQ(read(*editor, 0, 9, 2), 3102);

    // Nothing is selected anew, so the deletion hits QT2894 in row 4 and thereby confirms where
    // the selection went.
    menus.choices = {"mnuDeleteTerm"};
    rightClick(*editor);
    EXPECT_EQ(rows(*editor, 0), (QStringList{"HV3800", "QT1854", "QT3102", "QT3102", "QT9580"}));
    EXPECT_EQ(rows(*editor, 1), (QStringList{"0", "1", "2", "3", "4"}));
    // Five rows but four terminals, as the coupler has a row and is not in the list of terminals.
    EXPECT_EQ(editor->station()->terminals.size(), 4u);
}

// The end terminal closes the row: terminals appended to a station that ends with one stand in front
// of it (appended after it, table 9 held their types behind its 0, a station that cannot exist).
TEST_F(EditorTest, AppendedTerminalsStandBeforeTheEndTerminal)
{
    auto editor = open();
    // The coupler's menu appends. The end terminal stands at position 3 before; the two copies
    // take 3 and 4 and push it to 5.
    select(*editor, 0);
    menus.choices = {"mnuTerm_QT3102"};
    QString caption;
    answerCount(QStringLiteral("2"), true, &caption);
    rightClick(*editor);
    EXPECT_EQ(caption, QStringLiteral("Append Terminal"));
    EXPECT_EQ(rows(*editor, 0), (QStringList{"HV3800", "QT1854", "QT2894", "QT3102", "QT3102", "QT9580"}));
    EXPECT_EQ(rows(*editor, 1), (QStringList{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(read(*editor, 0, 9, 3), 3102);
    EXPECT_EQ(read(*editor, 0, 9, 4), 3102);
    EXPECT_EQ(read(*editor, 0, 9, 5), 0) << "the end terminal last";
    // A second end terminal is refused, appended or inserted: it would end the row early (appended,
    // the next terminal appended went in front of the last one, after the first).
    const QStringList before = rows(*editor, 0);
    select(*editor, 0);
    // No count dialog is answered here, as the refusal comes before one would open. The first try
    // goes through the coupler's menu (append), the second through a terminal's menu (insert).
    menus.choices = {"mnuTerm_QT9580"};
    rightClick(*editor);
    select(*editor, 2);
    menus.choices = {"mnuTerm_QT9580"};
    rightClick(*editor);
    EXPECT_EQ(rows(*editor, 0), before) << "nothing added";
    // The messages add up over the whole test, so the later checks look at index 2 and a total of
    // 3.
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_EQ(boxes.messages()[0].text,
              QStringLiteral("Die Station endet schon mit ihrer Endklemme (QT9580 an Position 5): eine zweite beendete "
                             "die Reihe der Klemmen vorzeitig. Es wurde keine Klemme hinzugefügt."));
    // Without one, the end terminal is appended last, and inserting one is refused with the way to do it.
    select(*editor, 5);
    menus.choices = {"mnuDeleteTerm"};
    rightClick(*editor);
    select(*editor, 1);
    menus.choices = {"mnuTerm_QT9580"};
    rightClick(*editor);
    ASSERT_EQ(boxes.messages().size(), 3);
    EXPECT_EQ(boxes.messages()[2].text,
              QStringLiteral("Eine Endklemme (QT9580) schließt die Reihe der Klemmen: mit „Append Term“ wird sie ans Ende "
                             "gestellt. Es wurde keine Klemme hinzugefügt."));
    select(*editor, 0);
    menus.choices = {"mnuTerm_QT9580"};
    answerCount(QStringLiteral("1"));
    rightClick(*editor);
    // The appended end terminal lands at position 5 again, so the rows equal those noted before it
    // was removed.
    EXPECT_EQ(rows(*editor, 0), before);
}

// The count is taken as typed or refused by name: a text that is no whole number, an empty field
// and a count beyond the room left add nothing, the dialog stays open with the text, and the
// number typed after it is what is added; in English and German.
TEST_F(EditorTest, TheCountIsTakenAsTypedOrRefusedByName)
{
    struct Case {
        const char* typed;
        const char* english;
        const char* german;
    };
    // Each case starts from the default station of three terminals: room for 252 more.
    const Case cases[] = {
        {"300", "Multiple: \"300\" is not a whole number from 1 to 252; no terminal was added.",
         "Multiple: \"300\" ist keine ganze Zahl von 1 bis 252; es wurde keine Klemme hinzugefügt."},
        {"0", "Multiple: \"0\" is not a whole number from 1 to 252; no terminal was added.",
         "Multiple: \"0\" ist keine ganze Zahl von 1 bis 252; es wurde keine Klemme hinzugefügt."},
        {"2,5", "Multiple: \"2,5\" is not a whole number from 1 to 252; no terminal was added.",
         "Multiple: \"2,5\" ist keine ganze Zahl von 1 bis 252; es wurde keine Klemme hinzugefügt."},
        {"abc", "Multiple: \"abc\" is not a whole number from 1 to 252; no terminal was added.",
         "Multiple: \"abc\" ist keine ganze Zahl von 1 bis 252; es wurde keine Klemme hinzugefügt."},
        {"", "Multiple: nothing typed; enter a whole number from 1 to 252.",
         "Multiple: kein Wert eingegeben; erwartet wird eine ganze Zahl von 1 bis 252."},
    };
    // The language is set for the thread and outlasts an editor, so it is noted here and put back
    // after the loop.
    const int32_t before = LanguageHelper::current();
    // 9 selects the English texts and 7 the German ones.
    for (const int language : {9, 7}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(language));
            // Without this each editor would reopen the station the case before it saved. That one
            // has 3 + 2 = 5 terminals, so the room would be 250 and the expected texts with 252
            // would no longer match.
            RegAccess().DeleteValue(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName());
            auto editor = open();
            const size_t count = editor->station()->terminals.size();
            menus.choices = {"mnuTerm_QT1082"};
            bool stayedOpen = false;
            QString kept;
            // answerCount() does not fit here, because the dialog has to be used twice: a refused
            // OK, then a good number. Capturing by reference works since the right click below
            // returns only after the dialog has closed.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<CountDialog*>(QApplication::activeModalWidget());
                ASSERT_TRUE(dialog);
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("txtMultiple"));
                field->selectAll();
                // The explicit Delete is for the case with an empty text: typing nothing over a
                // selection would leave the old number in the field.
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
                // Noted right after the first OK and before the second one, which does close the
                // dialog.
                stayedOpen = dialog->isVisible();
                kept = field->text();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("2"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            });
            rightClick(*editor);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(kept, QString::fromLatin1(c.typed)) << "the field keeps what was typed";
            ASSERT_FALSE(boxes.texts().isEmpty());
            // The last text is compared because the message box answers of the fixture gather the
            // texts of all cases.
            EXPECT_EQ(boxes.texts().constLast().toStdString(), language == 9 ? c.english : c.german);
            EXPECT_EQ(editor->station()->terminals.size(), count + 2) << "the number typed after it";
        }
    }
    LanguageHelper().SetThreadLanguage(before, 1);
    auto editor = open();
    // This editor opens with the station left by the last case of the loop, so the count is taken
    // fresh and not assumed to be three.
    const size_t count = editor->station()->terminals.size();
    menus.choices = {"mnuTerm_QT1082"};
    answerCount(QStringLiteral("3"), false);
    rightClick(*editor);
    EXPECT_EQ(editor->station()->terminals.size(), count) << "Cancel adds nothing";
}

TEST_F(EditorTest, NewBoxAsksBeforeItReplacesAStationWithTerminals)
{
    // An editor that is made and destroyed without being shown already saves the default station.
    // These bytes are the starting point of each case and the measure for whether a station was
    // changed.
    const QByteArray before = [] {
        // The default station, saved by a first use.
        { Editor first; }
        QByteArray saved;
        RegAccess().ReadRegBinary(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), saved);
        return saved;
    }();
    ASSERT_FALSE(before.isEmpty());
    const struct {
        forms::MsgBox::Result answer;
        QStringList rows;
    } cases[] = {
        {forms::MsgBox::Result::No, {"HV3800", "QT1854", "QT2894", "QT9580"}},
        {forms::MsgBox::Result::Yes, {"HV8850"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Puts the default station back, since the case before may have saved another one.
        RegAccess().WriteRegBinary(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), before);
        // Takes the questions of this case only, so that exactly one message can be expected
        // below.
        forms::ScopedMsgBoxAnswer answers{c.answer};
        {
            auto editor = open();
            select(*editor, 2);
            menus.choices = {"mnuNewBox_1"};
            // The last click counts: New Box is in the coupler's menu and not in a terminal's, so
            // row 0 has to be selected when the menu opens.
            select(*editor, 0);
            rightClick(*editor);
            EXPECT_EQ(rows(*editor, 0), c.rows);
            ASSERT_EQ(answers.messages().size(), 1);
            const forms::MsgBoxMessage& asked = answers.messages()[0];
            EXPECT_EQ(asked.title, Editor::moduleName());
            EXPECT_EQ(asked.buttons, forms::MsgBox::Buttons::YesNo);
            EXPECT_EQ(asked.icon, forms::MsgBox::Icon::Question);
            EXPECT_TRUE(asked.text.contains(QStringLiteral("3 Klemmen"))) << asked.text.toStdString();
        }
        // Closing saves what the window holds: after No the station as it was.
        QByteArray saved;
        // Read only after the block above has closed the editor. After No the bytes equal the
        // starting ones; after Yes the coupler alone was saved, so they must differ.
        RegAccess().ReadRegBinary(HKEY_CURRENT_USER, ArchiveStore::key(), ArchiveStore::valueName(), saved);
        EXPECT_EQ(saved == before, c.answer == forms::MsgBox::Result::No);
    }

    // A station without terminals loses nothing: no question.
    forms::ScopedMsgBoxAnswer answers;
    auto editor = open();
    menus.choices = {"mnuNewBox_0"};
    // The last case left an HV8850 without terminals in the registry, and this editor starts from
    // it. The Yes is queued so that a question at this first step would not stop the test; the
    // check proper is the second change of box.
    answers.push(forms::MsgBox::Result::Yes);
    rightClick(*editor);
    ASSERT_EQ(rows(*editor, 0), QStringList{"HV3800"});
    // Only messages from here on matter, so the number so far is kept for comparison.
    const int asked = answers.messages().size();
    menus.choices = {"mnuNewBox_1"};
    rightClick(*editor);
    EXPECT_EQ(rows(*editor, 0), QStringList{"HV8850"});
    EXPECT_EQ(answers.messages().size(), asked);
}

TEST_F(EditorTest, AFullStationTakesNoFurtherTerminal)
{
    auto editor = open();
    menus.choices = {"mnuTerm_QT1082"};
    // 252 is exactly the room left by the three default terminals (255 - 3), so this also shows
    // that the upper bound itself is accepted. The copies take positions 3 to 254 and the end
    // terminal moves to 255.
    answerCount(QStringLiteral("252"));
    rightClick(*editor);
    ASSERT_EQ(editor->station()->terminals.size(), 255u);
    EXPECT_EQ(read(*editor, 0, 9, 254), 0x8405) << "the last terminal appended has its place in table 9";
    EXPECT_EQ(read(*editor, 0, 9, 255), 0) << "the end terminal closes the row";
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Neither Append nor Insert opens the count dialog; the message says why.
    bool dialogOpened = false;
    // Looks for a count dialog that should not appear. If one does, it is noted and closed, as
    // otherwise its event loop would keep the test waiting for ever. It has to be queued before
    // each right click.
    auto guard = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<CountDialog*>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                dialog->reject();
            }
        });
    };
    guard();
    menus.choices = {"mnuTerm_QT1082"};
    // Row 0 tries the append path, row 3 below the insert path.
    select(*editor, 0);
    rightClick(*editor);
    guard();
    menus.choices = {"mnuTerm_QT1854"};
    select(*editor, 3);
    // The language is switched only around the second refusal, so the two messages show the German
    // and the English text.
    LanguageHelper().SetThreadLanguage(9, 1);
    rightClick(*editor);
    LanguageHelper().SetThreadLanguage(7, 1);
    QCoreApplication::processEvents();   // a guard that found no dialog ends here
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(editor->station()->terminals.size(), 255u);
    // 255 terminals and the coupler.
    EXPECT_EQ(list(*editor)->topLevelItemCount(), 256);
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_EQ(boxes.messages()[0].text,
              QStringLiteral("Die Station ist voll: sie enthält 255 Klemmen, so viele wie ein Koppler adressiert. "
                             "Es wurde keine Klemme hinzugefügt."));
    EXPECT_EQ(boxes.messages()[0].title, Editor::moduleName());
    EXPECT_EQ(boxes.messages()[1].text,
              QStringLiteral("The station is full: it holds 255 terminals, as many as a coupler addresses. "
                             "No terminal was added."));

    // With one place left, a count of 5 is refused by name (the dialog stays open with it); 1 adds one.
    menus.choices = {"mnuDeleteTerm"};
    rightClick(*editor);
    menus.choices = {"mnuTerm_QT1854"};
    select(*editor, 0);
    // The same dialog is answered twice, first with 5, which is above the limit of 1, then with 1.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CountDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("txtMultiple"));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("5"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    rightClick(*editor);
    EXPECT_EQ(boxes.messages().constLast().text,
              QStringLiteral("Multiple: \"5\" ist keine ganze Zahl von 1 bis 1; es wurde keine Klemme hinzugefügt."));
    EXPECT_EQ(editor->station()->terminals.size(), 255u);
}

// A catalogue of 26,000 terminals in one group made a menu that took seconds to open: a group's
// menu lists at most kMaxMenuTerminals and counts the rest in one line.
TEST_F(EditorTest, AGroupMenuListsABoundedNumberOfTerminals)
{
    // The directory is deleted together with this object, so it is declared before the editor that
    // uses the catalogue in it.
    QTemporaryDir dir;
    QByteArray text = "<terminalDescriptions><groups><group><name>qt_dig_in</name><desc>Digital inputs</desc>"
                      "<image>33</image></group></groups><terminals>";
    const int count = 3000;
    // Gives the types 10000 to 12999, so the first terminal of the group is QX10000.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<terminal><type>%1</type><abbreviation>QX%1</abbreviation><name>T %1</name>"
                               "<group>qt_dig_in</group></terminal>")
                    .arg(10000 + i)
                    .toUtf8();
    text += "</terminals></terminalDescriptions>";
    QFile file(dir.filePath(QStringLiteral("GxTerminals.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what is still buffered; the catalogue would otherwise be read incomplete.
    file.close();
    // The catalogue is found through this registry value, so pointing it at the temporary
    // directory replaces the usual one.
    RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), dir.path());
    // The catalogue is shared and stays loaded between editors. Dropping it makes the next editor
    // read the file just written.
    TerminalCatalogue::module().unload();
    auto editor = open();
    select(*editor, 0);
    rightClick(*editor);
    // The anchored pattern takes the terminals and leaves out the line with the prefix
    // mnuMoreTerms_.
    const QStringList terms = menus.lastMenu.filter(QRegularExpression(QStringLiteral("^mnuTerm_")));
    EXPECT_EQ(terms.size(), int(Editor::kMaxMenuTerminals));
    EXPECT_TRUE(terms.contains(QStringLiteral("mnuTerm_QX10000")));
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuMoreTerms_qt_dig_in")));
    bool counted = false;
    QRect groupMenu;
    bool scrolls = false;
    menus.onShow = nullptr;
    menus.choices.clear();
    // The script above records only names, but the text of the last line and the size of the
    // group's menu need the menu itself. This chooser looks at both and picks nothing.
    Editor::MenuChooser look = [&](QMenu& menu) -> QAction* {
        if (QAction* more = menu.findChild<QAction*>(QStringLiteral("mnuMoreTerms_qt_dig_in")))
            counted = !more->isEnabled()
                      && more->text() == QStringLiteral("... and %1 more terminals, not listed").arg(count - int(Editor::kMaxMenuTerminals));
        if (auto* group = menu.findChild<QMenu*>(QStringLiteral("mnuGroup_qt_dig_in"))) {
            scrolls = group->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, group) != 0;
            // popup() returns at once where exec() would wait for a choice. It also lays the menu
            // out, so the geometry is read after it and before the menu is hidden.
            group->popup(QPoint(0, 0));
            groupMenu = group->geometry();
            if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOT_DIR"))
                group->grab().save(qEnvironmentVariable("TARVIK_SCREENSHOT_DIR") + QStringLiteral("/offline-group-menu.png"));
            group->hide();
        }
        return nullptr;
    };
    const Editor::MenuChooser before = Editor::setMenuChooser(look);
    rightClick(*editor);
    // Put back before the test goes on, as the chooser refers to local variables of this test.
    Editor::setMenuChooser(before);
    EXPECT_TRUE(counted);
    // The 257 lines stood in columns side by side, wider than a 1280 x 800 screen: the menu scrolls
    // in one column within the screen's height.
    EXPECT_TRUE(scrolls);
    // Half the width of a 1280 pixel screen: a single column fits in it, several side by side do
    // not.
    EXPECT_LT(groupMenu.width(), 640) << groupMenu.width();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_LE(groupMenu.height(), std::min(800, screen->availableGeometry().height())) << groupMenu.height();
}

TEST_F(EditorTest, MenusFollowTheSelectedRow)
{
    auto editor = open();
    select(*editor, 0);
    rightClick(*editor);
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuNewBox")));
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuAppendTerm")));
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuGroup_qt_dig_in")));
    EXPECT_FALSE(menus.lastMenu.contains(QStringLiteral("mnuDeleteTerm")));
    select(*editor, 1);
    rightClick(*editor);
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuInsertTerm")));
    EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuDeleteTerm")));
    EXPECT_FALSE(menus.lastMenu.contains(QStringLiteral("mnuNewBox")));

    // A second request while a menu is open does nothing.
    menus.shown = 0;
    // The nested request comes from within the chooser. If the editor accepted it, the chooser
    // would run again and shown would go past 1.
    menus.onShow = [&] { rightClick(*editor); };
    rightClick(*editor);
    EXPECT_EQ(menus.shown, 1);
}

// Shift+F10 and the menu key open the list's menu from the keyboard, for the row that has the
// focus, and the row with the focus stands in the highlight colour (selected), not in a faint frame.
TEST_F(EditorTest, TheKeyboardReachesTheListsMenuAndSeesItsCurrentRow)
{
    forms::installContextMenuKeys(QCoreApplication::instance());
    auto editor = open();
    editor->activateWindow();
    // A widget gets the keyboard focus only in the active window, so the test waits for that
    // before setting the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QTreeWidget* l = list(*editor);
    l->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(l->hasFocus());
    ASSERT_NE(l->currentItem(), nullptr);
    EXPECT_TRUE(l->currentItem()->isSelected()) << "the current row is not marked";
    QTest::keyClick(l, Qt::Key_Down);
    EXPECT_TRUE(l->currentItem()->isSelected());
    // The focus alone made the first row current, so one step down leads to row 1, a terminal.
    EXPECT_EQ(l->indexOfTopLevelItem(l->currentItem()), 1);
    for (const auto& [key, mods] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                    std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(key);
        menus.shown = 0;
        menus.lastMenu.clear();
        QTest::keyClick(l, key, mods);
        EXPECT_EQ(menus.shown, 1);
        // Delete is offered for a terminal and not for the coupler, so its presence proves that
        // the menu belongs to the current row and not to the first one.
        EXPECT_TRUE(menus.lastMenu.contains(QStringLiteral("mnuDeleteTerm"))) << "the menu of the second row";
    }
}

TEST_F(EditorTest, PaneShowsTheTablesOfTheSelectedDevice)
{
    auto editor = open();
    select(*editor, 1);   // a bit terminal
    EXPECT_FALSE(editor->findChild<DeviceImagePane*>());
    select(*editor, 0);
    auto* pane = editor->findChild<DeviceImagePane*>(QStringLiteral("CDeviceImageWindow"));
    ASSERT_TRUE(pane);
    auto* tables = pane->findChild<QComboBox*>(QStringLiteral("cboTable"));
    ASSERT_EQ(tables->count(), 128);
    EXPECT_EQ(tables->itemText(0), QStringLiteral("Table 0"));
    EXPECT_EQ(tables->itemText(127), QStringLiteral("Table 127"));
    tables->setCurrentIndex(9);
    auto* grid = pane->findChild<HexWindow*>(QStringLiteral("CHexWindow"));
    // 0ED8 is 3800 in hex, the coupler's type. The default station fills registers 0 to 3 of this
    // table, one for each position, so register 4 has no value.
    EXPECT_EQ(grid->cellText(0), QStringLiteral("0ED8"));
    EXPECT_EQ(grid->cellText(4), QStringLiteral("????"));
    select(*editor, 2);
    EXPECT_FALSE(editor->findChild<DeviceImagePane*>());
}

TEST_F(EditorTest, WithoutACatalogueTheEditorStaysEmpty)
{
    // The value exists but is stored as binary data, so reading it as a string fails and the
    // editor has no catalogue to start from.
    RegAccess().WriteRegBinary(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), QByteArray(1, '\1'));
    auto editor = open();
    EXPECT_FALSE(editor->isCreated());
    EXPECT_FALSE(list(*editor));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("QueryStrValue failed")));
    int32_t cell = 0;
    EXPECT_EQ(editor->VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrRegResponse) << "an empty image answers 13";
}

// ---- The register grid ----------------------------------------------------------------------------

class GridTest : public testing::Test {
protected:
    // A width that holds exactly `columns` cells.
    int widthFor(int columns) const
    {
        // Each column after the first costs one cell and one gap: 8 columns need 8 cell widths and
        // 7 gaps, besides the label area and half a gap on the left.
        const GridGeometry& g = grid.geometryRules();
        return g.cellAreaLeft() + g.gap / 2 + g.cellWidth + (columns - 1) * (g.cellWidth + g.gap);
    }
    void show(int length, int columns, int rows)
    {
        table = RegisterTable(length);
        grid.setTable(&table);
        // Room for the scroll bar is added only when the cells do not all fit, or the bar would
        // take the width of a column. With 8 columns and 4 rows, 32 cells are fewer than 256, so
        // it is added; 8 rows for 64 cells need none.
        grid.resize(widthFor(columns) + (rows * columns < length ? grid.scrollBar()->sizeHint().width() : 0),
                    rows * grid.geometryRules().cellHeight);
        grid.show();
    }
    QPoint cellCentre(int index) const
    {
        const GridGeometry& g = grid.geometryRules();
        return {g.cellX(index) + g.cellWidth / 2, g.cellY(index) + g.cellHeight / 2};
    }
    // The grid keeps a pointer to this table, as values set after show() appear in its cells. The
    // table is declared first so that it is destroyed last.
    RegisterTable table;
    HexWindow grid;
};

TEST_F(GridTest, AChannelInEightColumnsShowsEightLabelledRows)
{
    show(64, 8, 8);
    EXPECT_EQ(grid.geometryRules().columns, 8);
    EXPECT_EQ(grid.geometryRules().visibleRows, 8);
    QStringList labels;
    for (int row = 0; row < 8; ++row)
        labels << grid.rowLabel(row);
    // A label is the index of the row's first cell in hex: row 2 starts at cell 16, so it reads
    // 10.
    EXPECT_EQ(labels, (QStringList{"00", "08", "10", "18", "20", "28", "30", "38"}));
    EXPECT_FALSE(grid.scrollBar()->isVisible()) << "everything fits";
    table.set(3, 0x0ED8);
    EXPECT_EQ(grid.cellText(3), QStringLiteral("0ED8"));
    EXPECT_EQ(grid.cellText(2), QStringLiteral("????"));
}

TEST_F(GridTest, ShiftClickSelectsARangeAndARepeatedClickDoesNotRepaint)
{
    show(64, 8, 8);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(3));
    EXPECT_EQ(grid.selectionAnchor(), 3);
    EXPECT_EQ(grid.selectionEnd(), 3);
    // Shift keeps the anchor at 3 and moves only the end. The range runs by index and not as a
    // rectangle: cells 3 to 7 of the first row and 8 to 12 of the second, both ends included.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, cellCentre(12));
    EXPECT_EQ(grid.caret(), 12);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(grid.isSelected(i), i >= 3 && i <= 12) << i;
    // This first click does change the selection and may repaint. The count is taken after it, so
    // only the repeated click is measured.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(5));
    const int repaints = grid.repaintCount();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(5));
    EXPECT_EQ(grid.repaintCount(), repaints);
}

TEST_F(GridTest, DownOnTheLastVisibleRowScrollsAndTheCaretStaysAtTheEnd)
{
    show(256, 8, 4);
    ASSERT_TRUE(grid.scrollBar()->isVisible());
    // 256 cells in 8 columns make 32 rows; with 4 in view the first row can be 28 at most.
    EXPECT_EQ(grid.scrollBar()->maximum(), 32 - 4);
    grid.setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    // Down moves by one row of 8 cells: 0, 8, 16, 24. Cell 24 is in the fourth row, the last one
    // visible, so nothing has scrolled yet.
    EXPECT_EQ(grid.caret(), 24);
    EXPECT_EQ(grid.geometryRules().firstRow, 0);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.caret(), 32);
    // Cell 32 is in row 4, just below the view, which moves by only as much as is needed to show
    // it.
    EXPECT_EQ(grid.geometryRules().firstRow, 1);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.caret(), 255);
    EXPECT_EQ(grid.geometryRules().firstRow, 28);
    QTest::keyClick(&grid, Qt::Key_Down);   // last row: nothing further to show
    EXPECT_EQ(grid.caret(), 255);
    EXPECT_EQ(grid.geometryRules().firstRow, 28);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.caret(), 0);
    EXPECT_EQ(grid.geometryRules().firstRow, 0);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    // A page is the 4 visible rows of 8 cells. The view moves along by those 4 rows, unlike the
    // step of one row after Down.
    EXPECT_EQ(grid.caret(), 32);
    EXPECT_EQ(grid.geometryRules().firstRow, 4);
}

TEST(CountText, TakesAWholeNumberWithinItsBoundsOrNothing)
{
    EXPECT_EQ(countFromText(QStringLiteral("300"), 1, 255), std::nullopt);
    EXPECT_EQ(countFromText(QStringLiteral("0"), 1, 255), std::nullopt);
    // Blanks around the number are ignored, and the next line shows that the upper bound itself is
    // allowed.
    EXPECT_EQ(countFromText(QStringLiteral(" 17 "), 1, 255), 17);
    EXPECT_EQ(countFromText(QStringLiteral("255"), 1, 255), 255);
    // Twenty digits do not fit an integer; the text must be refused and not wrapped or cut to
    // something within the bounds.
    EXPECT_EQ(countFromText(QStringLiteral("99999999999999999999"), 1, 255), std::nullopt);
    EXPECT_EQ(countFromText(QStringLiteral("-4"), 1, 255), std::nullopt);
    EXPECT_EQ(countFromText(QStringLiteral("2,5"), 1, 255), std::nullopt);
    // The value 3 would be within the bounds, so it is the sign itself that is refused.
    EXPECT_EQ(countFromText(QStringLiteral("+3"), 1, 255), std::nullopt);
}

} // namespace
