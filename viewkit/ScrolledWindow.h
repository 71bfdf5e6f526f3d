#pragma once
// The scrolled container that holds all the controls of a view or dialog (ScrolledWindow1 in the
// views). The controls go on contents(); when they reach beyond the container, a horizontal and/or
// a vertical scroll bar appears and scrolling shifts the contents. Lengths are in twips.
//
// Bar values are 16-bit (0 to 32767). Within that range one bar step is one twip, so an offset is
// the negated bar value; contents that reach further are scrolled in coarser steps (several twips
// per bar step) rather than cut off.
#include <cstdint>
#include <QRect>
#include <QWidget>

#include "viewkit/RoomGiving.h"

class QScrollBar;
class QFrame;

namespace tvk {

// The bar layout for a container size and a contents extent, as a plain computation.
struct ScrollLayout {
    struct Input {
        int scaleWidth = 0;        // the container's inner size, twips
        int scaleHeight = 0;
        bool hasContents = false;  // false: no contained control at all
        int right = 0;             // extent of the contents, unshifted, twips
        int bottom = 0;
        int vbarWidth = 255;       // the bars' fixed thickness, twips
        int hbarHeight = 255;
        int hbarBottomGap = 0;     // twips between the horizontal bar and the bottom edge
    };
    struct Bar {
        bool needed = false;
        bool place = false;        // false: length 0 or less, the bar is left as it was
        QRect rect;                // twips
        int maximumTwips = 0;      // how far the contents can be scrolled, twips
        int unit = 1;              // twips per bar step (1 within the 16-bit range)
        int maximum = 0;           // bar values, 16-bit
        int pageStep = 1;
        int singleStep = 60;
    };
    Bar hbar;
    Bar vbar;
    bool cornerShown = false;
    QRect corner;                  // twips

    static constexpr int kSmallChange = 60;
    static constexpr int kBarLimit = 32767;

    static ScrollLayout compute(const Input& in);
};

class ScrolledWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScrolledWindow(QWidget* parent = nullptr);

    // The container of a view or dialog: named ScrolledWindow1, on host at its top left corner and
    // fitted to it less marginTwips at the right and at the bottom.
    static ScrolledWindow* createIn(QWidget* host, int marginTwips = 0);
    // Fits the container to its host again (the host calls it when it is resized).
    void fitToHost();

    // The surface on which the host places its controls (at their unshifted design places).
    QWidget* contents() const { return m_contents; }

    // Lays out the bars and the corner for the current size and contents; call it after changing
    // the contained controls.
    void ArrangeConstituentControls();
    // Widens the contained controls whose text does not fit (forms::growToText) and lays out the
    // bars again; returns how many pixels the contents grew.
    int growToText();
    // How far the contents are shifted now, twips (0 or negative).
    float GetXOffset() const { return m_xOffset; }
    float GetYOffset() const { return m_yOffset; }

    // Gap between the horizontal bar and the bottom edge, twips (0: the bar touches the edge).
    void setHBarBottomGap(int twips);
    int hbarBottomGap() const { return m_hbarBottomGap; }

    // The contents' extent as they were built (before any room they give), unshifted, twips: what
    // a window shows them whole at. False when there is no contained control.
    bool contentsExtent(int& right, int& bottom) const;

    // The parts of the contents that give room when the container is shorter than they are (none
    // unless the view names them). Contents that fit stay as built; else the container takes as
    // much as keeps them in sight with the margin below them that they keep above them, and no more
    // than they can give; for the rest it scrolls.
    RoomGiving& roomGiving() { return m_giving; }
    const RoomGiving& roomGiving() const { return m_giving; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ScrollContents();
    // The contents' extent as they stand now (asBuilt: less any room given), pixels.
    bool extent(int& right, int& bottom, bool asBuilt) const;
    void giveRoom();
    void applyBar(QScrollBar* bar, const ScrollLayout::Bar& layout, bool horizontal);

    QWidget* m_contents = nullptr;
    QFrame* picCorner = nullptr;
    QScrollBar* vbarWindow = nullptr;
    QScrollBar* hbarWindow = nullptr;
    float m_xOffset = 0;
    float m_yOffset = 0;
    int m_hUnit = 1;
    int m_vUnit = 1;
    int m_hMaxTwips = 0;
    int m_vMaxTwips = 0;
    int m_hbarBottomGap = 0;
    int m_hostMargin = 0;          // twips, see createIn
    bool m_painted = false;
    bool m_arranging = false;
    RoomGiving m_giving;
};

} // namespace tvk
