// The main window's document windows: each view's window added, cascaded and fitted to its
// contents, and the focus handed back to the tree as one closes.
#include "app/shell/frmMain.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "app/shell/DocumentPlacement.h"
#include "app/shell/frmMainShared.h"
#include "app/station/frmDocument.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/TypedEntries.h"

namespace tvk::app {

namespace {

// A view's document window that closes with the focus in it hands the focus to the tree, where the
// view was opened, by every way it closes (its close button, Ctrl+F4, Esc, the view's own Exit or
// Cancel): never to the next document window, which the area would activate.
class FocusToTreeOnClose : public QObject {
public:
    FocusToTreeOnClose(QWidget* sub, QWidget* tree) : QObject(sub), m_tree(tree) { sub->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && m_tree && m_tree->isVisible()) {
            auto* sub = static_cast<QMdiSubWindow*>(watched);
            QWidget* focus = QApplication::focusWidget();
            const bool graphics = isStationGraphWindow(sub) || isStationGraphWindow(sub->widget());
            if (!graphics)
                holdStationGraphicsInactive(sub);
            if (!graphics && focus && (focus == sub || sub->isAncestorOf(focus))) {
                m_tree->setFocus(Qt::OtherFocusReason);
                // The area activates the next document window as this one goes: the tree again.
                QTimer::singleShot(0, m_tree, [tree = m_tree] {
                    if (tree && tree->isVisible() && tree->window()->isActiveWindow())
                        tree->setFocus(Qt::OtherFocusReason);
                });
            }
        }
        return false;
    }

private:
    // The area activates the next document window as a view's window goes (before any handler of
    // ours could move the focus), and the station graphics activated take the focus and start
    // polling. A disabled sub-window is never activated: the graphics are disabled until the close
    // has run through, whichever way it came.
    static void holdStationGraphicsInactive(QMdiSubWindow* closing)
    {
        QMdiArea* area = closing->mdiArea();
        if (!area)
            return;
        for (QMdiSubWindow* other : area->subWindowList()) {
            if (other == closing || !other->isEnabled()
                || !(isStationGraphWindow(other) || isStationGraphWindow(other->widget())))
                continue;
            // Graphics that have the keyboard already keep it.
            if (QWidget* focus = QApplication::focusWidget(); focus && (focus == other || other->isAncestorOf(focus)))
                continue;
            other->setEnabled(false);
            QTimer::singleShot(0, other, [other] { other->setEnabled(true); });
        }
    }

    QPointer<QWidget> m_tree;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Documents.

QMdiSubWindow* frmMain::addDocument(QWidget* widget, const QString& caption)
{
    // Sized first and then placed: the area would place a window of its small natural size beside
    // the others, and growing it there would push most of it out of sight.
    const int openBefore = static_cast<int>(documentWindows().size());
    auto* sub = new QMdiSubWindow;
    // Closing a view writes nothing that was not transferred: a cell being typed is dropped first.
    dropTypedEntriesOnClose(sub);
    new FocusToTreeOnClose(sub, m_tvTreeView);
    // Its own close command (Ctrl+F4) drops what is being typed too.
    if (QMenu* system = sub->systemMenu()) {
        for (QAction* a : system->actions()) {
            if (!a->shortcut().isEmpty() && QKeySequence::keyBindings(QKeySequence::Close).contains(a->shortcut()))
                markClosingAction(a);
        }
    }
    sub->setWidget(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    widget->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    const QSize area = m_mdiArea->viewport()->size();
    sub->resize(DocumentPlacement::initialSize(area));
    m_mdiArea->addSubWindow(sub);
    sub->setGeometry(DocumentPlacement::cascade(area, sub->size(), openBefore, cascadeStep(sub)));
    sub->show();
    return sub;
}

int frmMain::cascadeStep(const QWidget* sub) const
{
    return sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
}

void frmMain::fitDocumentToContents(QWidget* document)
{
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = document; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow*>(w);
    if (!sub || !document)
        return;
    // The hosted view fitted to its window again (a view may have changed its own size while it
    // loaded); then its scrolled container tells how far its contents reach.
    if (auto* doc = qobject_cast<frmDocument*>(document))
        doc->fResizeControl();
    auto* scrolled = document->findChild<ScrolledWindow*>();
    int right = 0;
    int bottom = 0;
    const int bar = forms::twipsToPixels(ScrollLayout::Input{}.vbarWidth);
    if (scrolled && scrolled->isVisible() && scrolled->contentsExtent(right, bottom)) {
        const QSize contents(forms::twipsToPixels(right), forms::twipsToPixels(bottom));
        sub->setGeometry(DocumentPlacement::grownToContents(m_mdiArea->viewport()->size(), sub->geometry(),
                                                            scrolled->size(), contents, bar));
        return;
    }
    // A view without a scrolled container places its controls itself: the window grows until they
    // show, with the margin on the right and at the bottom that they keep on the left and at the top.
    auto* doc = qobject_cast<frmDocument*>(document);
    QWidget* view = doc ? doc->oControl() : nullptr;
    if (!view || view->findChild<ScrolledWindow*>())
        return;
    const QRect used = view->childrenRect();
    if (used.isEmpty())
        return;
    QSize contents =
        QSize(used.right() + 1 + std::max(0, used.left()), used.bottom() + 1 + std::max(0, used.top()))
            .expandedTo(view->minimumSize());
    // A view laid out by a layout fills its window whatever its size: it asks for what it needs.
    if (view->layout())
        contents = contents.expandedTo(view->sizeHint());
    // What of the view its window shows (a view kept at its least size reaches beyond it).
    const QSize shown = QRect(view->geometry()).intersected(QRect(QPoint(0, 0), document->size())).size();
    sub->setGeometry(DocumentPlacement::grownToContents(m_mdiArea->viewport()->size(), sub->geometry(), shown,
                                                        contents, bar));
    doc->fResizeControl();
}

frmDocument* frmMain::newDocumentWindow(const QString& caption)
{
    auto* doc = new frmDocument;
    addDocument(doc, caption);
    return doc;
}

void frmMain::fNewDocument()
{
    ++m_documentCounter;
    newDocumentWindow(QStringLiteral("Document ") + QString::number(m_documentCounter));
}

} // namespace tvk::app
