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

} // namespace

bool takeFocusedEntry(QWidget* scope)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (scope && scope != focus && !scope->isAncestorOf(focus)))
        return false;
    if (auto [view, editor] = gridEditorOf(focus); view) {
        // The grid's own slots, as when its editor loses the focus: the text goes to the model,
        // which takes or refuses it, and the editor closes.
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        return true;
    }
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
    takeFocusedEntry(scope);
    if (!scope)
        return true;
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
