#pragma once
// A page's buttons in a column of their own beside its scrolled area, so that they stay in view
// however far the page is scrolled: the column stands beside the contents (and beside the vertical
// bar of contents taller than the page) where the page has room, else at the page's right edge, and
// the scrolled area ends where it begins. The column is as wide as its shown controls' texts need
// (no narrower than the design's button), so that on a small screen the page keeps as much room as
// it can for its contents.
#include <QSize>
#include <QString>

class QWidget;

namespace tvk {

class ScrolledWindow;

class ButtonColumn {
public:
    // The column on the page, widthTwips wide (until it is fitted) and heightTwips high; its
    // controls go on widget() at the left margin of 120 twips.
    ButtonColumn(QWidget* page, int widthTwips, int heightTwips);
    QWidget* widget() const { return m_column; }
    // Each shown control as wide as its text needs and at least minWidthTwips, and the column as
    // wide as its widest control and its margins.
    void fitToTexts(int minWidthTwips);
    // Places the column beside the scrolled area's contents (or at the page's right edge) and
    // ends the scrolled area where it begins.
    void place(QWidget* page, ScrolledWindow* sw) const;
    // The page's size that shows its contents and the column beside them.
    QSize pageSize(const ScrolledWindow* sw) const;

private:
    QWidget* m_column;
};

} // namespace tvk
