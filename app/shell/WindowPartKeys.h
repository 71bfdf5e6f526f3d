#pragma once
// The keys that move between the parts of the main window, as in every multiple-document program:
// the tree, the document windows (the station graphics and the open view) and the report box.
//   Tab / Shift+Tab   move through the controls of a part and on out to the next (previous) part,
//                     where a document window would otherwise take them round inside itself (a
//                     grid that moves between its cells by Tab keeps the key up to its last cell);
//   F6 / Shift+F6     move to the next (previous) part at once;
//   Ctrl+Tab / Ctrl+F6 (with Shift: backwards)  bring the next document window to the front, with
//                     the focus in it;
//   Ctrl+F4           closes the document window in front (as its close button does);
//   Esc               in the station graphics, back to the tree; in another document window, closes
//                     it as Ctrl+F4 does (a grid's cell being edited takes the key first).
// Each key that moves the focus lets the control it reaches draw its focus mark; a document window
// without a control is no stop.
// The tree's Tab goes into the document in front (the open view), not into whichever document its
// controls were created first. Keys of a modal dialog or another window are left alone.
#include <QObject>

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tvk::app {

class WindowPartKeys : public QObject {
public:
    // Watches the keys of the application (as an event filter of it) for the window's parts.
    WindowPartKeys(QWidget* window, QWidget* tree, QMdiArea* area, QWidget* reportBox);

    // Frames a part (a list or text box) in the highlight colour while it has the focus, and in a
    // quiet colour of the same width otherwise, so that nothing moves when the focus comes.
    static void showFocusFrame(QWidget* part);

    // Moves the focus into the document window's first (or last) control, the window in front.
    void focusDocument(QMdiSubWindow* sub, bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Part { None, Tree, Documents, Report };
    Part partOf(const QWidget* w) const;
    QMdiSubWindow* documentOf(const QWidget* w) const;
    QMdiSubWindow* frontDocument() const;
    bool handle(const QKeyEvent* key);
    // Moves the focus into the next (or previous) part after `from` that can take it.
    void enterPart(Part from, bool forward);
    bool focusPart(Part part, bool forward);

    QWidget* m_window;
    QWidget* m_tree;
    QMdiArea* m_area;
    QWidget* m_report;
};

} // namespace tvk::app
