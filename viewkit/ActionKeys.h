#pragma once
// The keys that start actions, watched for the whole application (one event filter of it, made by
// the first view or main window that asks for it):
//   - An access key (Alt and a letter) pressed inside a view or a dialog presses that part's own
//     button, check box or option with that letter, even where the main window's menu bar has the
//     same letter: the part the user works in comes first. Outside a document window (the tree, the
//     report box) the menu bar keeps its letters. The button is pressed as a click presses it: the
//     focus moves to it, so that the field left takes or refuses what was typed, and a grid's open
//     editor hands its text over, before the button acts.
//   - A shortcut of a menu command, and a click on a button that takes no focus, first take the
//     entry being typed in the field with the focus (takeFocusedEntry), which stays where it is.
//   - An access key that presses nothing is not typed into the field as a letter.
//   - A grid cell being typed is taken when the focus moves to a button (its click); an entry its
//     model refuses stays in the editor, which gets the focus back, and the key or click that
//     wanted to act does nothing; any entry refused while a click moves the focus stops the click.
//     A cell's editor keeps what was typed while its window is not active (a box, another
//     program) and while the focus is outside its view (the tree, the frame of its document
//     window): leaving transfers nothing. A command that closes windows, and a view's own button
//     that closes it (marked with markClosingAction), drop the entry instead.
#include <QObject>

class QAbstractButton;
class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace tvk {

class ActionKeys : public QObject {
public:
    // Watches the application's keys from now on; once, however often it is called.
    static void watch();

    // The part of the window a widget belongs to: its document window inside the main window's
    // document area, otherwise its window.
    static QWidget* partOf(QWidget* w);

    // The one button of part that the access key presses; null when none or more than one has it.
    static QAbstractButton* buttonFor(QWidget* part, const QKeyEvent* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool pressOwnButton(QWidget* focus, QKeyEvent* key);
    // A grid cell's editor losing the focus: true when the event was handled here.
    bool leaveCell(QObject* watched, QFocusEvent* event);

    int m_swallowKey = 0;
    bool m_clickMovesFocus = false;   // a click's focus change, until it presses
    int m_refusalsBeforeClick = 0;
};

} // namespace tvk
