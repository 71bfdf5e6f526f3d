#include "viewkit/TypedEntries.h"

#include <utility>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace tvk {

namespace {

// The function a view registered for its own in-place editor, kept as a child of the view.
class EntryTaker : public QObject {
public:
    static constexpr const char* kName = "EntryTaker";
    EntryTaker(QObject* owner, std::function<bool()> take) : QObject(owner), m_take(std::move(take))
    {
        setObjectName(QLatin1String(kName));
    }
    bool take() const { return !m_take || m_take(); }
    void replace(std::function<bool()> take) { m_take = std::move(take); }

private:
    std::function<bool()> m_take;
};

bool isTextEntry(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// The grid whose open editor w is (or lies in), with the editor itself. Only a field is an entry
// being typed: a button or box a grid shows in a cell for good is left alone.
std::pair<QAbstractItemView*, QWidget*> gridEditorOf(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        auto* view = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
        if (view && view->viewport() == parent) {
            if (isTextEntry(w) || qobject_cast<QComboBox*>(w))
                return {view, w};
            return {nullptr, nullptr};
        }
    }
    return {nullptr, nullptr};
}

// Whether the grid has a cell editor open (its state, which the grid keeps to itself).
struct GridState : QAbstractItemView {
    static bool editing(const QAbstractItemView* view)
    {
        return view && (view->*(&GridState::state))() == EditingState;
    }
};

// How many entries the grids' models refused so far (noteEntryRefused).
int g_refusals = 0;

const char kRefusedText[] = "tvkRefusedText";
const char kClosingAction[] = "tvkClosingAction";

bool inScope(QWidget* scope, QWidget* w)
{
    return w && (!scope || scope == w || scope->isAncestorOf(w));
}

QString editorText(const QWidget* editor)
{
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(editor))
        return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(editor))
        return s->text();
    return {};
}

// While a cell's entry is handed to its model, the editor ignores losing the focus: the box that
// refuses it would otherwise make the grid take the text a second time and close the editor.
class FocusLossIgnored : public QObject {
public:
    explicit FocusLossIgnored(QWidget* editor) : QObject(editor), m_editor(editor) { editor->installEventFilter(this); }
    ~FocusLossIgnored() override
    {
        if (m_editor)
            m_editor->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::FocusOut; }

private:
    QPointer<QWidget> m_editor;
};

void closeCellEditor(QAbstractItemView* view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, hint));
}

// Hands the editor's text to the grid's model; refused, the editor stays open with it.
CellEntry commitCell(QAbstractItemView* view, QWidget* editor)
{
    const int before = g_refusals;
    QPointer<QWidget> kept = editor;
    {
        auto* ignore = new FocusLossIgnored(editor);
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        delete ignore;
    }
    if (!kept)
        return CellEntry::Taken;
    if (g_refusals != before) {
        editor->setProperty(kRefusedText, editorText(editor));
        return CellEntry::Refused;
    }
    editor->setProperty(kRefusedText, QVariant());
    closeCellEditor(view, editor, QAbstractItemDelegate::NoHint);
    return CellEntry::Taken;
}

// Every open cell editor of the grids in scope whose entry was refused and that still stands.
QList<std::pair<QAbstractItemView*, QWidget*>> refusedEditors(QWidget* scope)
{
    QList<std::pair<QAbstractItemView*, QWidget*>> found;
    QList<QAbstractItemView*> views = scope->findChildren<QAbstractItemView*>();
    if (auto* self = qobject_cast<QAbstractItemView*>(scope))
        views.prepend(self);
    for (QAbstractItemView* view : views) {
        if (!GridState::editing(view))
            continue;
        for (QWidget* w : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && w->property(kRefusedText).isValid())
                found.append({view, w});
        }
    }
    return found;
}

// Every open cell editor of the grids in scope.
QList<std::pair<QAbstractItemView*, QWidget*>> openEditors(QWidget* scope)
{
    QList<std::pair<QAbstractItemView*, QWidget*>> found;
    QList<QAbstractItemView*> views = scope->findChildren<QAbstractItemView*>();
    if (auto* self = qobject_cast<QAbstractItemView*>(scope))
        views.prepend(self);
    for (QAbstractItemView* view : views) {
        if (!GridState::editing(view))
            continue;
        // The editor of the cell being edited (the current one), not one a grid shows for good.
        QWidget* w = view->indexWidget(view->currentIndex());
        if (w && gridEditorOf(w).second == w)
            found.append({view, w});
    }
    return found;
}

} // namespace

QWidget* cellEditorOf(QWidget* w)
{
    auto [view, editor] = gridEditorOf(w);
    return view && GridState::editing(view) ? editor : nullptr;
}

CellEntry takeFocusedCell(QWidget* scope)
{
    QWidget* focus = QApplication::focusWidget();
    if (!inScope(scope, focus))
        return CellEntry::None;
    auto [view, editor] = gridEditorOf(focus);
    if (!view || !GridState::editing(view))
        return CellEntry::None;
    // The grid's own slots, as when its editor loses the focus: the text goes to the model, which
    // takes it (the editor closes) or refuses it (the editor stays, with the focus).
    return commitCell(view, editor);
}

CellEntry takeCellEditor(QWidget* editor)
{
    auto [view, found] = gridEditorOf(editor);
    if (!view || found != editor || !GridState::editing(view))
        return CellEntry::None;
    return commitCell(view, editor);
}

void noteEntryRefused()
{
    ++g_refusals;
}

int entriesRefused()
{
    return g_refusals;
}

void dropTypedEntries(QWidget* scope)
{
    if (!scope)
        return;
    // Every cell editor still open in scope, with the focus or not (left for the tree, the window's
    // frame, another window: it keeps its text until it is taken or dropped).
    QList<std::pair<QAbstractItemView*, QWidget*>> open = openEditors(scope);
    for (const auto& [view, editor] : open) {
        // Closed without handing its text over: the cell keeps its value.
        QPointer<QAbstractItemView> v = view;
        if (v && GridState::editing(v))
            closeCellEditor(view, editor, QAbstractItemDelegate::RevertModelCache);
    }
}

namespace {

class DropOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType())
            dropTypedEntries(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void dropTypedEntriesOnClose(QWidget* window)
{
    window->installEventFilter(new DropOnClose(window));
}

void markClosingAction(QObject* action)
{
    action->setProperty(kClosingAction, true);
}

bool isClosingAction(const QObject* action)
{
    return action && action->property(kClosingAction).toBool();
}

bool takeFocusedEntry(QWidget* scope)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (scope && scope != focus && !scope->isAncestorOf(focus)))
        return false;
    if (takeFocusedCell(scope) != CellEntry::None)
        return true;
    if (gridEditorOf(focus).first)
        return false;   // a cell whose grid no longer edits it
    if (!isTextEntry(focus) && !(focus->parentWidget() && focus->parentWidget()->focusProxy() == focus
                                 && isTextEntry(focus->parentWidget())))
        return false;
    // Left as if by Tab, without moving the focus: the field's reader (its editingFinished, a
    // view's own handler of the focus leaving) takes or refuses the entry. A spin box or an
    // editable list whose text field stands for it hears it too, as when the focus really leaves.
    for (QWidget* w = focus, *proxied = nullptr; w; proxied = w, w = w->parentWidget()) {
        if (proxied && w->focusProxy() != proxied)
            break;
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    return true;
}

bool takeTypedEntries(QWidget* scope)
{
    if (takeFocusedCell(scope) == CellEntry::Refused)
        return false;
    takeFocusedEntry(scope);
    if (!scope)
        return true;
    // A cell editor left open with an entry its model refused: unchanged, it still stands, and the
    // action stops with the focus back in it; changed since, its new text is taken or refused.
    for (const auto& [view, editor] : refusedEditors(scope)) {
        if (editorText(editor) == editor->property(kRefusedText).toString()) {
            editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (commitCell(view, editor) == CellEntry::Refused) {
            editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    for (QObject* o : scope->findChildren<QObject*>(QLatin1String(EntryTaker::kName))) {
        auto* taker = dynamic_cast<EntryTaker*>(o);
        if (taker && !taker->take())
            return false;
    }
    return true;
}

void setEntryTaker(QWidget* owner, std::function<bool()> take)
{
    for (QObject* o : owner->findChildren<QObject*>(QLatin1String(EntryTaker::kName), Qt::FindDirectChildrenOnly)) {
        if (auto* own = dynamic_cast<EntryTaker*>(o)) {
            own->replace(std::move(take));
            return;
        }
    }
    new EntryTaker(owner, std::move(take));
}

} // namespace tvk
