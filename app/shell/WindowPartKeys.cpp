#include "app/shell/WindowPartKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/shell/frmMain.h"
#include "platform/forms/KeyModifiers.h"

namespace tvk::app {

namespace {

// The controls of a part that Tab stops at, in the order of the window's focus chain (a document
// window's frame is none of them).
QList<QWidget*> tabStops(QWidget* part)
{
    QList<QWidget*> stops;
    QWidget* w = part;
    do {
        if (w != part && part->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops << w;
        w = w->nextInFocusChain();
    } while (w && w != part);
    return stops;
}

// Whether the widget lies inside a grid: the editor of a cell being edited (its key goes to the
// cell first).
bool editingCell(const QWidget* w)
{
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

bool isStationGraphics(const QMdiSubWindow* sub)
{
    return sub && sub->property(frmMain::kTagProperty).toString() == QLatin1String(frmMain::kStationGraphTag);
}

} // namespace

WindowPartKeys::WindowPartKeys(QWidget* window, QWidget* tree, QMdiArea* area, QWidget* reportBox)
    : QObject(window), m_window(window), m_tree(tree), m_area(area), m_report(reportBox)
{
    setObjectName(QStringLiteral("WindowPartKeys"));
    qApp->installEventFilter(this);
}

void WindowPartKeys::showFocusFrame(QWidget* part)
{
    const QString type = QString::fromLatin1(part->metaObject()->className());
    part->setStyleSheet(QStringLiteral("%1 { border: 2px solid palette(mid); } %1:focus { border: 2px solid palette(highlight); }")
                            .arg(type));
}

bool WindowPartKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && handle(static_cast<QKeyEvent*>(event))) {
        // The focus moved by a key: the control it reached draws its focus mark, as after Tab.
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QMdiSubWindow* WindowPartKeys::documentOf(const QWidget* w) const
{
    for (; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->mdiArea() == m_area)
            return const_cast<QMdiSubWindow*>(sub);
    }
    return nullptr;
}

WindowPartKeys::Part WindowPartKeys::partOf(const QWidget* w) const
{
    if (!w)
        return Part::None;
    if (w == m_tree || m_tree->isAncestorOf(w))
        return Part::Tree;
    if (w == m_report || m_report->isAncestorOf(w))
        return Part::Report;
    if (documentOf(w))
        return Part::Documents;
    return Part::None;
}

QMdiSubWindow* WindowPartKeys::frontDocument() const
{
    if (QMdiSubWindow* active = m_area->activeSubWindow())
        return active;
    const QList<QMdiSubWindow*> stacked = m_area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

bool WindowPartKeys::handle(const QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    // An open menu or popup takes its own keys (Esc closes it, and is no way back to the tree).
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || !focus || focus->window() != m_window)
        return false;
    const Part part = partOf(focus);
    if (part == Part::None)
        return false;
    const Qt::KeyboardModifiers mods = forms::commandModifiers(key->modifiers());
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);

    // Ctrl+Tab, Ctrl+F6: the next document window in front, with the focus in it.
    if ((tab || key->key() == Qt::Key_F6) && (mods & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        const QList<QMdiSubWindow*> docs = m_area->subWindowList();
        if (docs.isEmpty())
            return true;
        if (part == Part::Documents) {
            if (back)
                m_area->activatePreviousSubWindow();
            else
                m_area->activateNextSubWindow();
        }
        focusDocument(frontDocument(), true);
        return true;
    }
    // Ctrl+F4: the document window in front closes, as its title bar's close button closes it (a
    // window that would lose what was typed asks first, and may stay).
    if (key->key() == Qt::Key_F4 && mods == Qt::ControlModifier) {
        if (QMdiSubWindow* sub = frontDocument()) {
            sub->close();
            if (part == Part::Documents && !QApplication::focusWidget())
                m_tree->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() == Qt::Key_F6) {
        enterPart(part, !back);
        return true;
    }
    if (key->key() == Qt::Key_Escape && part == Part::Documents && isStationGraphics(documentOf(focus))) {
        m_tree->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Esc in a view closes its document window, as Ctrl+F4 does; a cell being edited in a grid
    // takes the key first (it drops what was typed there).
    if (key->key() == Qt::Key_Escape && part == Part::Documents && mods == Qt::NoModifier && !editingCell(focus)) {
        if (QPointer<QMdiSubWindow> sub = documentOf(focus); sub && sub->close())
            m_tree->setFocus(Qt::OtherFocusReason);   // back where the view was opened
        return true;
    }
    if (!tab)
        return false;
    // Tab inside a part moves through its controls; at the last (Shift+Tab: the first) it moves on to
    // the next part, where a document window would take it round inside itself.
    // A grid that moves between its cells by Tab keeps the key up to its last (Shift+Tab: first) cell.
    if (auto* grid = qobject_cast<QAbstractItemView*>(focus); grid && grid->tabKeyNavigation() && grid->model()) {
        const QModelIndex current = grid->currentIndex();
        const int rows = grid->model()->rowCount(grid->rootIndex());
        const int columns = grid->model()->columnCount(grid->rootIndex());
        const bool atEnd = current.isValid() && (back ? current.row() == 0 && current.column() == 0
                                                      : current.row() == rows - 1 && current.column() == columns - 1);
        if (rows > 0 && columns > 0 && !atEnd)
            return false;
    }
    QWidget* partWidget = part == Part::Tree ? m_tree : part == Part::Report ? m_report : documentOf(focus);
    const QList<QWidget*> stops = tabStops(partWidget);
    const qsizetype at = stops.indexOf(focus);
    if (at < 0 || (back ? at == 0 : at == stops.size() - 1)) {
        enterPart(part, !back);
        return true;
    }
    return false;
}

void WindowPartKeys::enterPart(Part from, bool forward)
{
    static const Part order[] = {Part::Tree, Part::Documents, Part::Report};
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == from)
            at = i;
    }
    for (int step = 1; step <= 3; ++step) {
        const Part next = order[(at + (forward ? step : 3 - step)) % 3];
        if (focusPart(next, forward))
            return;
    }
}

bool WindowPartKeys::focusPart(Part part, bool forward)
{
    switch (part) {
    case Part::Tree:
        if (!m_tree->isVisible())
            return false;
        m_tree->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    case Part::Report:
        if (!m_report->isVisible())
            return false;
        m_report->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    case Part::Documents: {
        QMdiSubWindow* sub = frontDocument();
        // A document window without a control (an empty document) is no stop: nothing in it
        // could show the focus.
        if (!sub || tabStops(sub).isEmpty())
            return false;
        focusDocument(sub, forward);
        return true;
    }
    case Part::None:
        break;
    }
    return false;
}

void WindowPartKeys::focusDocument(QMdiSubWindow* sub, bool forward)
{
    if (!sub)
        return;
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (m_area->activeSubWindow() != sub)
        m_area->setActiveSubWindow(sub);
    const QList<QWidget*> stops = tabStops(sub);
    if (stops.isEmpty()) {
        sub->setFocus(Qt::OtherFocusReason);
        return;
    }
    stops.value(forward ? 0 : stops.size() - 1)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace tvk::app
