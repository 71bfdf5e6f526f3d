#pragma once
// Where a document window opens in the main window's document area, and how large. A new document
// is sized first and then placed wholly inside the visible area, cascaded from the top left by one
// step for each document already open; a view whose contents reach beyond the window is then grown
// to show them whole, as far as the area has room, and kept inside.
#include <QRect>
#include <QSize>

namespace tvk::app {

class DocumentPlacement {
public:
    // The size a new document starts with: three quarters of the area, at least 320 x 240, never
    // more than the area.
    static QSize initialSize(QSize area);

    // The place of a document of that size when `openBefore` documents are open: `openBefore` steps
    // right and down from the top left, moved back left and up as far as it takes to lie inside
    // the area (to the top left corner when it is as large as the area).
    static QRect cascade(QSize area, QSize size, int openBefore, int step);

    // A window grown by what its contents need beyond the part that shows (`shown`, the size of the
    // view's visible container; `contents`, the extent of its contents), each side no larger than
    // the area and never smaller than it was; then moved back inside the area. A side that cannot
    // grow far enough keeps its scroll bar, `bar` thick, and the other side makes room for it.
    static QRect grownToContents(QSize area, QRect window, QSize shown, QSize contents, int bar);

    // The rectangle moved left and up as far as it takes to lie inside the area, its size cut to the
    // area's.
    static QRect keptInside(QSize area, QRect window);
};

} // namespace tvk::app
