#pragma once
// Typing into a view's fields as the user does: key by key, in the field's active window, and
// leaving the field by moving the focus on.
#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tvk::test {

// Types a text over what a field holds, key by key (its text selected first; no key at all: the
// field is emptied), without moving the focus.
inline void typeOver(QLineEdit* field, const QString& text)
{
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Types a text into a field key by key as the user does and stays in it, for an action pressed
// while the entry is still being typed: the field's tab is brought up and its window made active,
// entering the field empties it or selects its text (as the page has it), and the keys type over
// what is left selected (no key at all: the field is emptied). False when the field could not take
// the focus.
inline bool typeKeysAndStay(QLineEdit* field, const QString& text)
{
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(field))
                    tabs->setCurrentIndex(i);
            }
        }
    }
    QWidget* window = field->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the window does not become active";
        return false;
    }
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    if (!field->hasFocus()) {
        ADD_FAILURE() << field->objectName().toStdString() << " takes no focus";
        return false;
    }
    typeOver(field, text);
    return true;
}

// Types a text into a field key by key as the user does, and leaves it for the page's Apply button
// without pressing it (see typeKeysAndStay).
inline bool typeKeysAndLeave(QLineEdit* field, const QString& text)
{
    if (!typeKeysAndStay(field, text))
        return false;
    QWidget* apply = field->window()->findChild<QWidget*>(QStringLiteral("cmdApply"));
    if (!apply) {
        ADD_FAILURE() << "no Apply button";
        return false;
    }
    apply->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    return !field->hasFocus();
}

// The controls of a window that carry the access key of that caption ("&Test..." : Alt+T), by
// their names: a key carried by more than one is pressed by none for sure.
inline QStringList controlsWithAccessKeyOf(QWidget* window, const QString& caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    QStringList found;
    if (key.isEmpty())
        return found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            text = box->title();
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            text = label->text();
        if (!text.isEmpty() && QKeySequence::mnemonic(text) == key)
            found << w->objectName();
    }
    return found;
}

// Presses a button by its access key (Alt and the letter) from the widget with the focus, as the
// user does, and lets its click (shown pressed for a moment first) happen.
inline void pressAccessKey(Qt::Key letter)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the focus";
        return;
    }
    QPointer<QWidget> window = focus->window();
    QTest::keyClick(focus, letter, Qt::AltModifier);
    QTest::qWait(200);
    // The button shows itself pressed until a timer clicks it: on a loaded machine the timer may come
    // later than the wait above, so the wait goes on while a button of the window is still down.
    const auto aButtonIsDown = [&window] {
        if (!window)
            return false;
        const auto buttons = window->findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
    };
    if (aButtonIsDown())
        EXPECT_TRUE(QTest::qWaitFor([&] { return !aButtonIsDown(); }, 30000)) << "the pressed button is not clicked";
}

} // namespace tvk::test
