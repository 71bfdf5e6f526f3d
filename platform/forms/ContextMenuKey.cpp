/*
 * An event filter on the application sees key presses before the widgets do and turns the two menu
 * keys into a context menu event for the widget with the focus. The filter object is a child of
 * the application and lives as long as it does.
 */
#include "platform/forms/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>
#include "platform/forms/KeyModifiers.h"

namespace tvk::forms {

namespace {

class ContextMenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One key press passes through the window object before it reaches a widget; taking only
        // the widget's turn keeps the menu from opening twice.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = commandModifiers(key->modifiers());
        const bool menuKey = (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)
            || (key->key() == Qt::Key_Menu && mods == Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        // An open popup keeps its keys, and a control with NoContextMenu gets the key press
        // unchanged.
        if (!menuKey || !focus || QApplication::activePopupWidget() || focus->contextMenuPolicy() == Qt::NoContextMenu)
            return QObject::eventFilter(watched, event);
        // Where a click on the current entry or at the caret would have been.
        QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // An entry scrolled out of view gives a point outside the control; the middle is taken
        // then, (100, 50) for 200 by 100.
        if (!focus->rect().contains(at))
            at = QPoint(focus->width() / 2, focus->height() / 2);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key->modifiers());
        QApplication::sendEvent(focus, &menu);
        // The key is used up even when no menu came of it.
        return true;
    }
};

} // namespace

void installContextMenuKeys(QCoreApplication* application)
{
    // The object name is what a second call finds, so it must match the one set below.
    if (!application || application->findChild<ContextMenuKeys*>(QStringLiteral("ContextMenuKeys"), Qt::FindDirectChildrenOnly))
        return;
    auto* keys = new ContextMenuKeys(application);
    keys->setObjectName(QStringLiteral("ContextMenuKeys"));
    application->installEventFilter(keys);
}

} // namespace tvk::forms
