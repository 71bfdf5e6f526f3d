#include "viewkit/ActionKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "viewkit/TypedEntries.h"
#include "platform/forms/KeyModifiers.h"

namespace tvk {

namespace {

// Alt and a letter or digit, nothing else held.
bool isAccessKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = forms::commandModifiers(key->modifiers());
    if (mods != Qt::AltModifier || key->key() <= 0 || key->key() > 0xFFFF)
        return false;
    return QChar(static_cast<char16_t>(key->key())).isLetterOrNumber();
}

// A field that would type the key's letter.
bool typesText(const QObject* o)
{
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return !e->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(o))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(o))
        return !t->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(o))
        return c->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(o) != nullptr;
}

// Whether to lies in the same view as the editor: inside its document window's view, or its window.
bool insideView(QWidget* editor, QWidget* to)
{
    if (!to)
        return false;
    QWidget* part = ActionKeys::partOf(editor);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(part))
        part = sub->widget();
    return part && (part == to || part->isAncestorOf(to));
}

} // namespace

void ActionKeys::watch()
{
    static QPointer<ActionKeys> watching;
    if (watching || !qApp)
        return;
    watching = new ActionKeys(qApp);
    watching->setObjectName(QStringLiteral("ActionKeys"));
    qApp->installEventFilter(watching);
}

QWidget* ActionKeys::partOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p))
            return p;
    }
    return nullptr;
}

QAbstractButton* ActionKeys::buttonFor(QWidget* part, const QKeyEvent* key)
{
    if (!part || !isAccessKey(key))
        return nullptr;
    const QKeyCombination wanted(Qt::AltModifier, static_cast<Qt::Key>(QChar(static_cast<char16_t>(key->key())).toUpper().unicode()));
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : part->findChildren<QAbstractButton*>()) {
        // Only what the user sees of this part: not a hidden tab's, not another document window's.
        if (!b->isVisible() || !b->isEnabled() || partOf(b) != part)
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (mnemonic.isEmpty() || mnemonic[0] != wanted)
            continue;
        if (found)
            return nullptr;   // two of them: the key moves between them, as it always has
        found = b;
    }
    return found;
}

bool ActionKeys::pressOwnButton(QWidget* focus, QKeyEvent* key)
{
    QWidget* part = partOf(focus);
    QPointer<QAbstractButton> button = buttonFor(part, key);
    if (!button)
        return false;
    key->accept();
    m_swallowKey = key->key();
    // A button that closes its window (Exit) drops what is being typed: nothing is written that was
    // not transferred.
    if (isClosingAction(button)) {
        dropTypedEntries(part);
        button->animateClick();
        return true;
    }
    // A grid cell being typed is taken where it stands; refused, it stays in its editor and the
    // button is not pressed.
    if (takeFocusedCell(part) == CellEntry::Refused)
        return true;
    // As a click: the focus moves to the button first, so that the field left takes or refuses
    // what was typed and a grid's open editor hands its text over; a button that takes no focus
    // has the entry taken where it stands.
    // A field whose reader refuses what was typed (noteEntryRefused) stops the action too.
    const int refused = entriesRefused();
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    takeFocusedEntry(part);
    if (entriesRefused() != refused)
        return true;
    if (button && button->isVisible() && button->isEnabled())
        button->animateClick();
    return true;
}

bool ActionKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!watched->isWidgetType() || !isAccessKey(key) || QApplication::activePopupWidget())
            break;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // The override travels up from the focus; the part is looked for once, at its start.
        if (w != (focus ? focus : w->window()))
            break;
        // An access key held down presses its button once: the repeats press nothing.
        if (key->isAutoRepeat() && buttonFor(partOf(w), key)) {
            key->accept();
            m_swallowKey = key->key();
            return true;
        }
        if (pressOwnButton(w, key))
            return true;
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_swallowKey != 0 && key->key() == m_swallowKey) {
            // The access key pressed its button; its letter goes nowhere else.
            m_swallowKey = 0;
            return true;
        }
        if (isAccessKey(key) && typesText(watched) && watched == QApplication::focusWidget())
            return true;   // an access key that pressed nothing is no letter typed
        break;
    }
    case QEvent::Shortcut:
        // A menu command's key (or an access key Qt resolves itself): the entry being typed first;
        // refused, the command does not run. A command that closes windows drops it instead.
        if (QWidget* focus = QApplication::focusWidget()) {
            if (isClosingAction(watched)) {
                dropTypedEntries(focus->window());
                break;
            }
            if (takeFocusedCell(partOf(focus)) == CellEntry::Refused)
                return true;
            takeFocusedEntry(partOf(focus));
        }
        break;
    case QEvent::FocusOut: {
        auto* focusOut = static_cast<QFocusEvent*>(event);
        if (focusOut->reason() == Qt::MouseFocusReason && !m_clickMovesFocus) {
            // A click moves the focus before it presses: whatever the field left refuses now
            // stops the click.
            m_clickMovesFocus = true;
            m_refusalsBeforeClick = entriesRefused();
            QTimer::singleShot(0, this, [this] { m_clickMovesFocus = false; });
        }
        if (leaveCell(watched, focusOut))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        // The click whose focus change found an entry refused does nothing more.
        if (m_clickMovesFocus) {
            m_clickMovesFocus = false;
            if (entriesRefused() != m_refusalsBeforeClick)
                return true;
        }
        // A click on a button that takes no focus leaves the field where it is: the entry is taken
        // (dropped by one that closes windows); refused, the button is not pressed.
        if (auto* b = qobject_cast<QAbstractButton*>(watched); b && !(b->focusPolicy() & Qt::ClickFocus)) {
            auto* tool = qobject_cast<QToolButton*>(b);
            if (isClosingAction(b) || (tool && isClosingAction(tool->defaultAction()))) {
                dropTypedEntries(b->window());
                break;
            }
            if (takeFocusedCell(b->window()) == CellEntry::Refused)
                return true;
            takeFocusedEntry(b->window());
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ActionKeys::leaveCell(QObject* watched, QFocusEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    QWidget* editor = cellEditorOf(static_cast<QWidget*>(watched));
    if (editor != watched)
        return false;
    // The window losing the activation (a box, another program) leaves the cell being typed as it
    // is: it is neither taken nor dropped, and the editor has the focus again when the window does.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return true;
    if (event->reason() == Qt::PopupFocusReason)
        return false;
    QWidget* to = QApplication::focusWidget();
    // The focus leaving the view (for the tree, another window, or the frame of the view's own
    // window: its title bar, close button and icon) transfers nothing either: the editor stays open
    // with the text, and closing the window drops it.
    if (!insideView(editor, to))
        return true;
    // A button that closes the view (its Exit) takes nothing either: the editor stays open until the
    // button drops it with the window.
    if (isClosingAction(to))
        return true;
    if (!qobject_cast<QAbstractButton*>(to) || event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        return false;   // the grid's own way: Tab, a click elsewhere
    // The focus moves to a button (its click, its access key): the cell is taken now; refused, its
    // editor stays open with the text and gets the focus back, and the click that moved the focus
    // presses nothing.
    if (takeCellEditor(editor) != CellEntry::Refused)
        return true;
    QPointer<QWidget> back = editor;
    QTimer::singleShot(0, this, [back] {
        if (back)
            back->setFocus(Qt::OtherFocusReason);
    });
    return true;
}

} // namespace tvk
