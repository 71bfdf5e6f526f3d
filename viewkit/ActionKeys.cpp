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
    // As a click: the focus moves to the button first, so that the field left takes or refuses
    // what was typed and a grid's open editor hands its text over; a button that takes no focus
    // has the entry taken where it stands.
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    takeFocusedEntry(part);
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
        // A menu command's key (or an access key Qt resolves itself): the entry being typed first.
        if (QWidget* focus = QApplication::focusWidget())
            takeFocusedEntry(partOf(focus));
        break;
    case QEvent::MouseButtonPress:
        // A click on a button that takes no focus leaves the field where it is: the entry is taken.
        if (auto* b = qobject_cast<QAbstractButton*>(watched); b && !(b->focusPolicy() & Qt::ClickFocus))
            takeFocusedEntry(b->window());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tvk
