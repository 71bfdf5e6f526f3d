// The application's action keys on a small form: an access key takes the field being typed before
// its button acts, a grid's open editor hands its text over even to a button that takes no focus,
// an access key that presses nothing is no letter typed, two buttons with one letter are left to
// move between as before, and a menu command's key takes what is being typed before it runs.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "viewkit/ActionKeys.h"
#include "viewkit/TypedEntries.h"

namespace tvk {
namespace {

class Form : public QDialog {
public:
    Form()
    {
        ActionKeys::watch();
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(10, 10, 120, 24);
        connect(field, &QLineEdit::editingFinished, this, [this] { taken << field->text(); });
        apply = new QPushButton(QStringLiteral("&Apply"), this);
        apply->setGeometry(140, 10, 80, 24);
        connect(apply, &QPushButton::clicked, this, [this] { pressed << (taken.isEmpty() ? QString() : taken.back()); });
        save = new QPushButton(QStringLiteral("Speichern"), this);
        save->setGeometry(230, 10, 80, 24);
        model = new QStandardItemModel(2, 1, this);
        grid = new QTableView(this);
        grid->setModel(model);
        grid->setGeometry(10, 40, 200, 100);
        tool = new QToolButton(this);
        tool->setText(QStringLiteral("&Write"));
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setGeometry(230, 40, 80, 24);
        connect(tool, &QToolButton::clicked, this, [this] { written << model->index(0, 0).data().toString(); });
        resize(330, 150);
        show();
        activateWindow();
    }

    QLineEdit* field;
    QPushButton* apply;
    QPushButton* save;
    QStandardItemModel* model;
    QTableView* grid;
    QToolButton* tool;
    QStringList taken;
    QStringList pressed;
    QStringList written;
};

// A grid model that refuses every entry, as a register table refuses a text that is no number.
class RefusingModel : public QStandardItemModel {
public:
    RefusingModel() : QStandardItemModel(1, 1) {}
    bool setData(const QModelIndex&, const QVariant&, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        noteEntryRefused();
        return false;
    }
};

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Opens the grid's first cell with the focus in its editor and types text there; the editor, or
// nullptr when none opened.
QLineEdit* typeIntoFirstCell(Form& form, const QString& text)
{
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model->index(0, 0));
    form.grid->edit(form.model->index(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor)
        QTest::keyClicks(editor, text);
    return editor;
}

TEST(ActionKeys, AnAccessKeyTakesTheFieldBeingTypedBeforeItsButtonActs)
{
    Form form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    typeInto(form.field, QStringLiteral("42"));
    QTest::keyClick(form.field, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_EQ(form.pressed, QStringList{QStringLiteral("42")});
    EXPECT_EQ(form.field->text(), QStringLiteral("42"));

    // An access key that presses nothing is not typed; Alt+S with "Speichern" no access key.
    typeInto(form.field, QString());
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_C, Qt::Key_5})
        QTest::keyClick(form.field, key, Qt::AltModifier);
    EXPECT_EQ(form.field->text(), QStringLiteral("42"));
    EXPECT_EQ(form.pressed.size(), 1);
}

TEST(ActionKeys, AGridsOpenEditorHandsItsTextToAButtonWithoutFocus)
{
    Form form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* editor = typeIntoFirstCell(form, QStringLiteral("555"));
    ASSERT_NE(editor, nullptr);
    // By its access key and by a click: the button takes no focus, the editor would stay open.
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_EQ(form.written, QStringList{QStringLiteral("555")});

    form.grid->edit(form.model->index(0, 0));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::mouseClick(form.tool, Qt::LeftButton);
    EXPECT_EQ(form.written, (QStringList{QStringLiteral("555"), QStringLiteral("7")}));
}

TEST(ActionKeys, TwoButtonsWithOneLetterAreNotPressed)
{
    Form form;
    auto* second = new QPushButton(QStringLiteral("&Add"), &form);
    second->setGeometry(10, 110, 60, 24);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(ActionKeys::buttonFor(&form, std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier).get()),
              nullptr);
    typeInto(form.field, QStringLiteral("1"));
    QTest::keyClick(form.field, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_TRUE(form.pressed.isEmpty());
}

// A menu command's key (a shortcut of the window, no button) takes the entry being typed before the
// command runs: the field's text is read by its own reader, a grid's open editor hands its text to
// the grid; the command sees both.
TEST(ActionKeys, AMenuCommandsKeyTakesTheEntryBeingTypedFirst)
{
    Form form;
    QStringList seen;
    auto* command = new QAction(&form);
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    form.addAction(command);
    QObject::connect(command, &QAction::triggered, &form, [&] {
        seen << (form.taken.isEmpty() ? QStringLiteral("-") : form.taken.back()) << form.model->index(0, 0).data().toString();
    });
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    typeInto(form.field, QStringLiteral("42"));
    QTest::keyClick(form.field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("42"), QString()})) << "the field's text taken first";
    EXPECT_EQ(QApplication::focusWidget(), form.field) << "the focus stays where it was";

    seen.clear();
    auto* editor = typeIntoFirstCell(form, QStringLiteral("555"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 2) << "the command ran once";
    EXPECT_EQ(seen[1], QStringLiteral("555")) << "the grid's open editor handed its text over first";

    // A cell the grid refuses stays in its editor as typed, and the command does not run.
    RefusingModel refusing;
    form.grid->setModel(&refusing);
    form.grid->setFocus();
    form.grid->setCurrentIndex(refusing.index(0, 0));
    form.grid->edit(refusing.index(0, 0));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("bad"));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seen.size(), 2) << "the command ran over a refused cell";
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the editor stays open";
    EXPECT_EQ(editor->text(), QStringLiteral("bad"));
    form.grid->setModel(form.model);
}

} // namespace
} // namespace tvk
